// A small model filled straight into the model tables for the Solution-file tests: sets
// REG (2 elements, known), COM (size 4, elements unknown) and IND (3 elements, known, after
// REG in the element table), subsets SREG of REG and SIND of IND, and variables of 0 to 2
// arguments with every status letter. The tests run in a folder of their own and open
// their files through the file layer.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/python_tool.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "core/table_columns.h"
#include "command_file/kvinc1.h"
#include "core/fixed_field.h"
#include "files/build_identity.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "header_array/creation_info.h"
#include "header_array/file_form.h"
#include "header_array/har_files.h"
#include "header_array/header_array_hooks.h"
#include "model_tables/kvinc1_alloc.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"

namespace kopa_test {

class SolutionTables : public run_state_in_dir {
 protected:
  SolutionTables() : run_state_in_dir("solution_files") {}
  void SetUp() override {
    run_state_in_dir::SetUp();
    files_register_hooks();
    header_array_register_hooks();
    qdscmp(e);  // the build identity that the reader of binary files checks
  }

  // The three sets and two subsets.
  void fill_sets() {
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allst("p", 3, e);
    wnmzcom1::allss("p", 2, e);
    kvinc3::allel("p", 8, e);
    tables.numst = 3;
    tables.numss = 2;
    const std::vector<std::string> names{"REG", "COM", "IND"}, status{"k", "u", "k"};
    const std::vector<int32_t> sizes{2, 4, 3}, adds{1, 0, 3};
    for (int32_t s = 1; s <= 3; ++s) {
      const auto k = static_cast<size_t>(s - 1);
      tables.stnam.set(s, names[k]);
      tables.stlb.set(s, "Set " + names[k]);
      tables.ssz(s) = sizes[k];
      tables.stszub(s) = sizes[k] + 1;
      tables.stadd(s) = adds[k];
      tables.stelst.set(s, status[k]);
      tables.sttp.set(s, "n");
      tables.stistm.set(s, "");
      tables.stist(s) = 0;
      tables.stpostsim.set(s, "n");
    }
    const std::vector<std::string> elements{"north", "south", "farm", "mine", "mill"};
    for (size_t k = 0; k < elements.size(); ++k) {
      tables.stel.set(static_cast<int64_t>(k) + 1, elements[k]);
      tables.longstel.set(static_cast<int64_t>(k) + 1, "Long " + elements[k]);
    }
    // SREG = {north} in REG, SIND = {farm, mill} in IND.
    tables.ssltsn(1) = 1, tables.ssbgsn(1) = 1, tables.ssltsn(2) = 3, tables.ssbgsn(2) = 3;
    tables.ssios(1) = 0, tables.ssios(2) = 0;
    tables.ssmpst(1) = 1, tables.ssmpst(2) = 2, tables.ssmpst(3) = 4;
    tables.sspostsim.set(1, "n");
    tables.sspostsim.set(2, "n");
    kvinc6::allssm("p", 3, e);
    auto& kvinc6_vars = kvinc6::kvinc6_vars;
    kvinc6_vars.nssmp = 3;
    kvinc6_vars.ssmp(1) = 1, kvinc6_vars.ssmp(2) = 1, kvinc6_vars.ssmp(3) = 3;
  }

  // Variables p_x (c, REG x IND), q (b, no argument), r (B, COM), s (o, REG), t (b, IND),
  // with levels values for p_x only.
  void fill_variables() {
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allvc(5, e);
    kvinc1_alloc::allvcs(6, e);
    tables.numvc = 5;
    const std::vector<std::string> names{"p_x", "q", "r", "s", "t"}, status{"c", "b", "B", "o", "b"};
    const std::vector<int32_t> nind{2, 0, 1, 1, 1}, ncp{6, 1, 4, 2, 3};
    const std::vector<int32_t> sets{1, 3, 2, 1, 3};
    for (int32_t v = 1; v <= 5; ++v) {
      const auto k = static_cast<size_t>(v - 1);
      tables.vcnam.set(v, names[k]);
      tables.vcstat.set(v, status[k]);
      tables.vcnind(v) = nind[k];
      tables.ncp(v) = ncp[k];
      tables.vclb.set(v, "Variable " + names[k]);
      tables.vcvpqtype.set(v, v == 1 ? "p" : "u");
      tables.vclev(v) = v == 1 ? 7 : 0;
    }
    for (size_t k = 0; k < sets.size(); ++k) tables.vcstn(static_cast<int64_t>(k) + 1) = sets[k];
    tables.nvcstn = 5;
    // Each variable's first argument set, as the table file's reader derives it.
    for (int32_t v = 1, first = 1; v <= 5; first += tables.vcnind(v), ++v) tables.vcstnp(v) = first;
  }

  // Room for the kept variables' argument sets.
  void allbvc_lists() {
    kvinc1.dbvcsn = 3;
    model_tables::alloc_once("TEST", e, 3, kvinc1.bvcsn);
  }

  // The file `name` of the test folder opened on a new unit: kind "header", or "unformatted"
  // for a "4b" file.
  int32_t open_file(const std::string& name, std::string_view status, bool ha) {
    int32_t unit = 0;
    qduni2("new", unit, "TEST  ", e);
    bool opened = false;
    opflpn(unit, (dir_ / name).string(), status, ha ? "header" : "unformatted", opened, e);
    EXPECT_TRUE(opened) << name;
    return unit;
  }
  // A new file with its creation information and form header, as the run's opener writes them.
  int32_t create(const std::string& name, bool ha = true) {
    const int32_t unit = open_file(name, "new", ha);
    wrcref(unit, "kopa test", ha ? "header" : "unformatted", e);
    std::string form = ha ? "ha" : "4b";
    qdflwt("wr", unit, form, e);
    return unit;
  }
  int32_t open_old(const std::string& name, bool ha = true) { return open_file(name, "old", ha); }
  void close(int32_t unit) { clseq(unit, "keep", e); }
  // The independent layout checker passes the file.
  void expect_har_layout(const std::string& name) {
    EXPECT_EQ(run_python({har_layout_checker(), (dir_ / name).string()}), 0) << name;
  }

  std::string e = std::string(70, ' ');
};

inline std::string trim(const std::string& s) { return std::string(fixed_field::rtrim(s)); }

}  // namespace kopa_test
