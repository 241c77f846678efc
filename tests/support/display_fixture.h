// Displays written to a Display file in a test folder and read back line by line, over a
// small set table:
//   1 COM  food, mfg, svc      2 REG  north, south     3 YRS  4 elements, names unknown
//   4 ONE  only                5 SCOM food, svc (a subset of COM)
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "command_file/run_settings.h"
#include "core/qdrcon.h"
#include "displays/display_driver.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "model_tables/wnmzcom1.h"

namespace kopa_test {

enum set_number : int32_t { COM = 1, REG = 2, YRS = 3, ONE = 4, SCOM = 5 };

class DisplayTest : public run_state_in_dir {
 protected:
  DisplayTest() : run_state_in_dir("display") {}
  void SetUp() override {
    run_state_in_dir::SetUp();
    files_register_hooks();
    qdsefo(false, errmes);
    int32_t u = 0;
    qduni2("begin", u, std::string_view(), errmes);
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allst("p", 5, errmes);
    tables.numst = 5;
    const std::vector<std::string> names = {"COM", "REG", "YRS", "ONE", "SCOM"}, status = {"k", "k", "u", "k", "k"};
    const std::vector<int32_t> sizes = {3, 2, 4, 1, 2}, addresses = {1, 4, 0, 6, 7};
    for (int32_t i = 1; i <= 5; ++i) {
      const auto k = static_cast<size_t>(i - 1);
      tables.stnam.set(i, names[k]);
      tables.stelst(i) = status[k];
      tables.ssz(i) = sizes[k];
      tables.stadd(i) = addresses[k];
    }
    kvinc3::allel("p", 8, errmes);
    const std::vector<std::string> elements = {"food", "mfg", "svc", "north", "south", "only", "food", "svc"};
    for (int32_t p = 1; p <= 8; ++p) tables.stel.set(p, elements[static_cast<size_t>(p - 1)]);
    errmes.clear();
  }


 public:
  // An array of the given sets, displayed whole.
  static display_driver::display_array whole(std::string_view name, std::vector<int32_t> sets) {
    display_driver::display_array a;
    a.cname = name;
    a.cdim = static_cast<int32_t>(sets.size());
    for (size_t k = 0; k < sets.size(); ++k) {
      const int32_t s = sets[k];
      const int64_t size = wnmzcom1::tables.ssz(s);
      a.dimarray[k] = a.hmtowritearray[k] = size;
      a.stposarray[k] = 1;
      a.bigsetnoarray[k] = a.smallsetnoarray[k] = s;
    }
    return a;
  }

 protected:
  // The lines that fn writes to a new Display file (its unit is a.dspun when fn sets it).
  std::vector<std::string> display_lines(const std::function<void(int32_t unit)>& fn) {
    int32_t u = 0;
    qdunit("new", u, errmes);
    bool ok = false;
    const std::string name = (dir_ / ("display" + std::to_string(++files_) + ".dis")).string();
    opflpn(u, name, "new", "formatted", ok, errmes);
    EXPECT_TRUE(ok);
    fn(u);
    clseq(u, "keep", errmes);
    return read_lines(name);
  }

  // The lines of displays of the arrays, one after the other on one Display file.
  std::vector<std::string> display(std::vector<display_driver::display_array> arrays) {
    return display_lines([&](int32_t u) {
      for (auto& a : arrays) {
        a.dspun = u;
        display_driver::mzdsp(a, errmes);
      }
    });
  }

  std::string errmes;
  int files_ = 0;
};

}  // namespace kopa_test
