// A fresh run with a folder of its own and the sets of the examples: COM = {food, mfg},
// REG = {n, s, w} (element names known), TIME of size 2 (size only). Text files are
// written and read on units of the unit table's range.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "core/unit_io.h"
#include "model_tables/wnmzcom1.h"
#include "text_data/text_data.h"

namespace kopa_test {

class TextDataTest : public run_state_in_dir {
 protected:
  TextDataTest() : run_state_in_dir("text_data") {}
  static constexpr int32_t com = 1, reg = 2, time = 3;
  static constexpr int32_t unit = 70;

  void SetUp() override {
    run_state_in_dir::SetUp();
    std::string e;
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allst("p", 3, e);
    tables.numst = 3;
    const std::vector<std::string> names = {"COM", "REG", "TIME"}, status = {"k", "k", "u"};
    const std::vector<int32_t> sizes = {2, 3, 2}, addresses = {1, 3, 0};
    for (int32_t i = 1; i <= 3; ++i) {
      tables.stnam.set(i, names[static_cast<size_t>(i - 1)]);
      tables.stelst(i) = status[static_cast<size_t>(i - 1)];
      tables.ssz(i) = sizes[static_cast<size_t>(i - 1)];
      tables.stadd(i) = addresses[static_cast<size_t>(i - 1)];
    }
    kvinc3::allel("p", 5, e);
    const std::vector<std::string> elements = {"food", "mfg", "n", "s", "w"};
    for (int32_t p = 1; p <= 5; ++p) tables.stel.set(p, elements[static_cast<size_t>(p - 1)]);
    wnmzcom1::setupeladi8(e);
  }

  std::filesystem::path file(const std::string& name = "data.txt") const { return dir_ / name; }

  // Opens the file on `unit` for writing (replacing it), runs f, closes it; the lines.
  template <class F>
  std::vector<std::string> written(F&& f, const std::string& name = "data.txt") {
    std::string iomsg;
    unit_io::open_options o;
    o.status = "replace";
    EXPECT_EQ(unit_io::open(unit, file(name).string(), o, iomsg), 0) << iomsg;
    last = run_captured(std::forward<F>(f));
    unit_io::close(unit, false);
    return read_lines(file(name));
  }
  // Writes the text to the file and opens it on `unit` for reading.
  void open_for_reading(const std::string& text, const std::string& name = "in.txt") {
    write_file(file(name), text);
    std::string iomsg;
    unit_io::open_options o;
    o.status = "old";
    o.action = "read";
    ASSERT_EQ(unit_io::open(unit, file(name).string(), o, iomsg), 0) << iomsg;
  }

  // A request for the whole array of the given dimensions.
  static text_data::text_request whole(std::string_view acttp, std::vector<int64_t> dims, std::string_view dftopt) {
    text_data::text_request q;
    q.acttp = acttp;
    q.actun = unit;
    q.csdim = static_cast<int32_t>(dims.size());
    for (size_t i = 0; i < dims.size(); ++i) q.dimarray[i] = q.hmtoreadorwritearray[i] = dims[i];
    q.dftopt = std::string(dftopt);
    return q;
  }
  // With set information: the argument sets, no fixed element.
  static void with_sets(text_data::text_request& q, std::vector<int32_t> sets, std::string_view name) {
    q.usesei = true;
    q.csname = name;
    for (size_t i = 0; i < sets.size(); ++i) q.setnoarray[i] = sets[i];
  }

  outcome last;
  std::string errmes = std::string(70, ' ');
};

inline text_data::text_array reals(std::vector<float>& v) {
  text_data::text_array a;
  a.array = std::span<float>(v);
  return a;
}
inline text_data::text_array doubles(std::vector<double>& v) {
  text_data::text_array a;
  a.array = std::span<double>(v);
  return a;
}
inline text_data::text_array ints(std::vector<int32_t>& v) {
  text_data::text_array a;
  a.array = std::span<int32_t>(v);
  return a;
}
inline text_data::text_array strings(std::vector<std::string>& v, int32_t len) {
  text_data::text_array a;
  a.array = std::span<std::string>(v);
  a.lenstringsinmemory = len;
  a.lenstringstoreadorwrite = len;
  return a;
}

}  // namespace kopa_test
