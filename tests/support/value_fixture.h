// A small model for reads and writes of coefficient values, with a coefficient store of
// the test behind the storage hooks, the text-data engine registered, and a folder for
// the files written.
//
// Sets: 1 COM (c1 c2 c3), 2 REG (north south), 3 SUB (c1 c3) a subset of COM,
// 4 TOP (c3) a subset of SUB, 5 YEAR (y0 .. y3, intertemporal), 6 LATE (y2 y3) an
// intertemporal subset of YEAR at offset 2, 7 ODD (c1 c5) a subset of COM whose map
// places c5 at position 5, 8 PSUB (c2) a subset of COM declared in the post-simulation
// part.
// Coefficients: 1 V(COM,REG), 2 S scalar, 3 N(COM) integer, 4 T(COM) strings of 6,
// 5 P(YEAR), 6 BIG over COM eight times, 7 W(COM).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "../model_tables/small_model.h"
#include "../support/har_units.h"
#include "../support/python_tool.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "coefficients/coefficient_access.h"
#include "coefficients/coefficient_views.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "header_array/labelled_v3.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/coefficient_reads.h"
#include "reads_writes/value_mover.h"
#include "text_data/text_data.h"
#include "coefficients/coefficient_services.h"
#include "text_data/text_data_hooks.h"

namespace kopa_test {

// The coefficient values of a test, by coefficient number.
struct value_store {
  std::map<int32_t, std::vector<float>> reals;
  std::map<int32_t, std::vector<double>> doubles;
  std::map<int32_t, std::vector<int32_t>> ints;
  std::map<int32_t, std::vector<char>> chars;
};
inline value_store store_of_test;

class ValueTest : public run_state_in_dir {
 protected:
  ValueTest() : run_state_in_dir("values") {}
  enum set : int32_t { COM = 1, REG, SUB, TOP, YEAR, LATE, ODD, PSUB };
  enum coeff : int32_t { V = 1, S, N, T, P, BIG, W };
  static constexpr int32_t unit = 71;

  void SetUp() override {
    run_state_in_dir::SetUp();
    text_data::text_data_register_hooks();
    store_of_test = {};
    coefficient_services.mzal1c = [](int32_t c, std::string&) {
      auto& tables = wnmzcom1::tables;
      int64_t n = 1;
      for (int32_t j = 1; j <= std::min(tables.csnind(c), 7); ++j) n *= tables.csdim(j, c);
      if (tables.cstp(c) == 'i') store_of_test.ints[c].assign(static_cast<size_t>(n), 0);
      else if (tables.cstp(c) == 's') store_of_test.chars[c].assign(static_cast<size_t>(n * tables.cschlen(c)), ' ');
      else if (mzbas1::mzbas1_vars.usedoublec) store_of_test.doubles[c].assign(static_cast<size_t>(n), 0.0);
      else store_of_test.reals[c].assign(static_cast<size_t>(n), 0.0f);
      tables.csisallocated(c) = true;
    };
    coefficient_services.mzctp = [](int32_t c, coefficient_views& v, std::string&) {
      v = {};
      switch (wnmzcom1::tables.cstp(c)) {
        case 'i': v.cvip = store_of_test.ints[c]; break;
        case 's': v.cscp = store_of_test.chars[c]; break;
        default:
          if (mzbas1::mzbas1_vars.usedoublec) v.cvdp = store_of_test.doubles[c];
          else v.cvrp = store_of_test.reals[c];
      }
    };
    build_model();
  }

  void build_model() {
    auto& tables = wnmzcom1::tables;
    struct set_row {
      const char* name;
      char type;
      std::vector<std::string> elements;
    };
    const std::vector<set_row> sets = {{"COM", 'n', {"c1", "c2", "c3"}},     {"REG", 'n', {"north", "south"}},
                                       {"SUB", 'n', {"c1", "c3"}},           {"TOP", 'n', {"c3"}},
                                       {"YEAR", 'i', {"y0", "y1", "y2", "y3"}}, {"LATE", 'i', {"y2", "y3"}},
                                       {"ODD", 'n', {"c1", "c5"}},           {"PSUB", 'n', {"c2"}}};
    small_model::sets({3, 2, 2, 1, 4, 2, 2, 1});
    int32_t total = 0;
    for (const auto& s : sets) total += static_cast<int32_t>(s.elements.size());
    kvinc3::allel("p", total, errmes);
    int32_t at = 1;
    for (int32_t i = 1; i <= tables.numst; ++i) {
      const auto& s = sets[static_cast<size_t>(i - 1)];
      tables.stnam.set(i, s.name);
      tables.sttp(i) = std::string(1, s.type);
      tables.stelst(i) = "k";
      tables.stpostsim(i) = "n";
      tables.stadd(i) = at;
      for (const auto& e : s.elements) tables.stel.set(at++, e);
    }
    // SUBSET statements: small, big, map (none for an intertemporal subset), offset.
    struct subset_row {
      int32_t small, big;
      std::vector<int64_t> map;
      int64_t offset;
      char postsim;
    };
    const std::vector<subset_row> subsets = {{SUB, COM, {1, 3}, 0, 'n'},
                                             {TOP, SUB, {2}, 0, 'n'},
                                             {LATE, YEAR, {}, 2, 'n'},
                                             {ODD, COM, {1, 5}, 0, 'n'},
                                             {PSUB, COM, {2}, 0, 'y'}};
    wnmzcom1::allss("p", static_cast<int32_t>(subsets.size()), errmes);
    tables.numss = static_cast<int32_t>(subsets.size());
    kvinc6::allssm("p", 8, errmes);
    auto& kvinc6_vars = kvinc6::kvinc6_vars;
    for (int32_t k = 1; k <= tables.numss; ++k) {
      const auto& s = subsets[static_cast<size_t>(k - 1)];
      tables.ssltsn(k) = s.small;
      tables.ssbgsn(k) = s.big;
      tables.sstp(k) = "e";
      tables.sspostsim(k) = std::string(1, s.postsim);
      tables.ssios(k) = s.offset;
      tables.ssmpst(k) = s.map.empty() ? 0 : kvinc6_vars.nssmp + 1;
      for (int64_t e : s.map) kvinc6_vars.ssmp(++kvinc6_vars.nssmp) = e;
    }
    small_model::coefficients({{.type = 'r', .args = {COM, REG}},
                               {.type = 'r', .args = {}},
                               {.type = 'i', .args = {COM}},
                               {.type = 's', .args = {COM}, .chlen = 6},
                               {.type = 'r', .args = {YEAR}},
                               {.type = 'r', .args = {COM, COM, COM, COM, COM, COM, COM, COM}},
                               {.type = 'r', .args = {COM}}});
    const std::vector<std::string> names = {"V", "S", "N", "T", "P", "BIG", "W"};
    for (int32_t c = 1; c <= tables.numcs; ++c) {
      tables.csnam.set(c, names[static_cast<size_t>(c - 1)]);
      for (int32_t j = 1; j <= std::min(tables.csnind(c), 7); ++j)
        tables.csdim(j, c) = tables.ssz(wnmzcom1::cs_arg_set(c, j));
    }
  }

  std::filesystem::path file(const std::string& name) const { return dir_ / name; }

  // Allocates coefficient c and sets its real values to 1, 2, 3, ...
  void fill_reals(int32_t c) {
    coefficient_services.mzal1c(c, errmes);
    auto& v = store_of_test.reals[c];
    std::iota(v.begin(), v.end(), 1.0f);
  }

  // A whole write of coefficient c, or one restricted to sets and elements.
  static value_mover::move_request request(int32_t c, std::string_view to, int32_t on_unit = unit,
                                           std::string_view header = "") {
    value_mover::move_request r;
    r.csvcno = c;
    r.writeto = to;
    r.thiswrun = on_unit;
    r.headin = header;
    r.numsstouse = wnmzcom1::tables.numss;
    return r;
  }
  static void restrict_to(value_mover::move_request& r, std::vector<int32_t> sets, std::vector<int32_t> elements) {
    r.usearginfo = true;
    std::copy(sets.begin(), sets.end(), r.argsetno.begin());
    std::copy(elements.begin(), elements.end(), r.argeltno.begin());
  }

  // Writes with each request onto a new header-array file, closed afterwards.
  outcome write_har(const std::string& name, const std::vector<value_mover::move_request>& rs) {
    open_har(unit, file(name), true);
    outcome o = run_captured([&] {
      for (const auto& r : rs) value_mover::mzwcvva(r, errmes);
    });
    close_har(unit);
    return o;
  }

  // Reads header h of the file into coefficient c as mzrdpcu does.
  outcome read_har(const std::string& name, std::string_view h, int32_t c, std::array<int32_t, 7> sets,
                   std::array<int32_t, 7> elements = {}, std::string_view chstel = "wfnn",
                   bool postsim = false) {
    open_har(unit, file(name));
    std::string txoo = "xyz";
    outcome o = run_captured(
        [&] { mzrdpcu(unit, 'h', h, "cs", c, sets, elements, postsim, chstel, false, txoo, errmes); });
    EXPECT_EQ(txoo, "   ");
    close_har(unit);
    return o;
  }

  // Header h of the file as stored: its values, long name and labels.
  struct stored_header {
    std::vector<double> values;
    std::string lname = std::string(1024, ' ');
    qdbas1_procedures::tphasetandeltinfo labels;
  };
  stored_header read_back(const std::string& name, std::string_view h, std::initializer_list<int64_t> dims) {
    open_har(unit, file(name));
    stored_header s;
    int64_t values = 1;
    for (int64_t d : dims) values *= d;
    s.values.resize(static_cast<size_t>(values));
    getv3_args a;
    a.readunit = unit;
    a.header = h;
    a.target = std::span<double>(s.values);
    a.dimarray = putheaders::dims_of(dims);
    a.hmtoreadarray = a.dimarray;
    int32_t nd = 0;
    qdbas1_procedures::tphabasicinfo basic;
    getv3hace(a, s.lname, nd, s.labels, basic, errmes);
    close_har(unit);
    return s;
  }
  qdbas1_procedures::tphasetandeltinfo labels_of(const std::string& name, std::string_view h,
                                                 std::initializer_list<int64_t> dims) {
    return read_back(name, h, dims).labels;
  }

  bool layout_sound(const std::string& name) {
    return run_python({har_layout_checker(), file(name).string()}) == 0;
  }

  std::string errmes;
};

}  // namespace kopa_test
