// Sets built at run time on a model written by the auxiliary writer: the fixed elements
// loaded as at start-up, then each set's SET statement carried out in model order by
// mzst in the preliminary pass, with coefficient values held by the test.
#pragma once
#include <map>
#include <span>
#include <string>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "model_tables/work_arrays.h"
#include "set_model_fixture.h"
#include "coefficients/coefficient_access.h"
#include "coefficients/coefficient_views.h"
#include "sets/built_sets.h"
#include "sets/set_element_tables.h"
#include "sets/set_statements.h"
#include "coefficients/coefficient_services.h"

namespace kopa_test {

// Coefficient values of the test: integers and reals by coefficient number, reals of
// variables by minus their number.
struct test_values {
  std::map<int32_t, std::vector<int32_t>> ints;
  std::map<int32_t, std::vector<float>> reals;
};
inline test_values values_of_test;

class BuiltSetTest : public SetModelTest {
 protected:
  void SetUp() override {
    SetModelTest::SetUp();
    values_of_test = {};
    coefficient_services.mzal1c = [](int32_t csno, std::string&) {
      if (values_of_test.ints[csno].empty()) values_of_test.ints[csno].resize(8);
    };
    coefficient_services.mzctp = [](int32_t csno, coefficient_views& v, std::string&) {
      v.cvip = std::span<int32_t>(values_of_test.ints[csno]);
    };
    coefficient_services.mzcuvtv = [](std::string_view, std::string_view kind, int32_t n, bool, std::span<float> out,
                                      int64_t, std::span<int32_t>, int64_t, std::string&) {
      const auto& v = values_of_test.reals[kind == "cs" ? n : -n];
      std::copy_n(v.begin(), std::min(v.size(), out.size()), out.begin());
    };
  }

  // The model's tables and fixed elements.
  outcome build(const auxwriter::model& model) {
    const auto r = load(model);
    if (r.stopped) return r;
    return run_captured([&] {
      int32_t el2un = 0;
      set_elements::mzrfe(mz_auxiliary_units.axtun, el2un, errmes);
      set_elements::mztem(el2un, errmes);
      set_elements::copy_stelstorig();
      set_elements::mzmels(errmes);
    });
  }

  // The SET statement of set i, carried out by mzst in the preliminary pass.
  void set_statement(int32_t i) {
    const auto& tables = wnmzcom1::tables;
    kvinc1.prelim = true;
    for (int32_t ig = 1; ig <= tables.numig; ++ig)
      if (tables.igtp(ig) == "st" && tables.igtbn(ig) == i) return mzst("mz", ig, true, errmes);
    ADD_FAILURE() << "no SET statement for set " << i;
  }

  // The SET statements of all sets, in model order.
  outcome run_sets() {
    return run_captured([&] {
      for (int32_t i = 1; i <= wnmzcom1::tables.numst; ++i) set_statement(i);
    });
  }

  // Short (or long) names of set i, trimmed.
  static std::vector<std::string> names(int32_t i, bool long_names = false) {
    const auto& tables = wnmzcom1::tables;
    std::vector<std::string> v;
    for (int32_t k = 0; k < tables.ssz(i); ++k)
      v.push_back(trimmed(long_names ? tables.longstel(tables.stadd(i) + k) : tables.stel(tables.stadd(i) + k)));
    return v;
  }
  int32_t number(const std::string& set) const {
    for (size_t i = 0; i < m.sets.size(); ++i)
      if (m.sets[i].name == set) return static_cast<int32_t>(i) + 1;
    ADD_FAILURE() << "no set " << set;
    return 0;
  }
};

}  // namespace kopa_test
