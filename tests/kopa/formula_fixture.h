// kopa's model tables read from its auxiliary files, with small set sizes and subset maps
// chosen by the tests, every statement flagged to run, the model's hooks registered, and
// helpers that allocate coefficients in the model's store and set or read their elements.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "../support/set_model_fixture.h"
#include "command_file/kvinc1.h"
#include "model_routines/coefficient_pointers.h"
#include "model_routines/formula_frame.h"
#include "kopa/formula_routines.h"
#include "kopa/kopa_c1.h"
#include "model_routines/postsim_flags.h"
#include "kopa/kopa_hooks.h"
#include "model_tables/kvinc6.h"
#include "statements/mzier.h"

namespace kopa_test {

inline const float nan_value = std::numeric_limits<float>::quiet_NaN();

// Set sizes by set number: COM 3, MAR 2, IND 2, OCC 2, DST 2, ORG 3, PPR 2, FINDEM 1,
// NONMAR 1, SRC 2, USER 3, FAC 4, REG 2, LOCCOM 1, DISTMAR 1.
inline constexpr std::array<int32_t, 15> small_sizes{3, 2, 2, 2, 2, 3, 2, 1, 1, 2, 3, 4, 2, 1, 1};
// Subset maps by subset number: MAR in COM {2,3}, NONMAR in COM {1}, IND in USER {1,3},
// FINDEM in USER {2}, REG in DST {2,1}, REG in ORG {3,1}, REG in PPR {2,1}, LOCCOM in COM
// {1}, DISTMAR in MAR {2}, LOCCOM in NONMAR {1}.
inline const std::vector<std::vector<int64_t>> small_maps{{2, 3}, {1}, {1, 3}, {2}, {2, 1}, {3, 1}, {2, 1}, {1}, {2}, {1}};

struct assertion_call {
  bool assok_in = false;
  std::vector<int32_t> args, sets;
};
inline std::vector<assertion_call> assertion_calls;
inline int32_t assertion_failed_calls = 0;

class FormulaTest : public SetModelTest {
 protected:
  void SetUp() override {
    SetModelTest::SetUp();
    const outcome r = load(auxwriter::load_model(kopa_description()));
    ASSERT_FALSE(r.stopped) << r.out;
    kopa_register_hooks();
    model_frame::assertion_reports.failing_position = [](bool& assok, int32_t asnarg, std::string_view,
                                                       std::span<const int32_t> args, std::span<const int32_t> sets,
                                                       std::string&) {
      const auto n = static_cast<size_t>(asnarg);
      assertion_calls.push_back({assok, {args.begin(), args.begin() + n}, {sets.begin(), sets.begin() + n}});
      EXPECT_TRUE(std::all_of(args.begin() + n, args.end(), [](int32_t a) { return a == 0; }));
      assok = false;
    };
    model_frame::assertion_reports.failed = [](std::string_view caller, std::string_view, bool& assok, std::string&) {
      EXPECT_EQ(caller, "mz");
      EXPECT_FALSE(assok);
      ++assertion_failed_calls;
    };
    fresh();
  }

  // Helpers the case tables call.
 public:
  std::string& status() { return errmes; }
  // The state of a case: no coefficient allocated, the fixture's sets and maps, every
  // statement flagged to run, no context or reports, no division defaults, no echo.
  void fresh() {
    auto& tables = wnmzcom1::tables;
    for (int32_t c = 1; c <= tables.numcs; ++c) tables.csisallocated(c) = false;
    kopa_c1::store.reset();
    aritherror::aritherror_vars.reset();
    kvinc1.zdzval = kvinc1.ndzval = 0;
    kvinc1.echo1 = false;
    sizes(small_sizes);
    maps(small_maps);
    for (int64_t ig = 1; ig <= tables.doig.size(); ++ig) tables.doig.set(ig, "y");
    assertion_calls.clear();
    assertion_failed_calls = 0;
    errmes = std::string(70, ' ');
    qdbas1_variables.qdinternalerroroccurred = 0;
  }

  static void sizes(const std::array<int32_t, 15>& n) {
    for (int32_t s = 1; s <= 15; ++s) wnmzcom1::tables.ssz(s) = n[static_cast<size_t>(s - 1)];
  }
  void maps(const std::vector<std::vector<int64_t>>& m) {
    auto& tables = wnmzcom1::tables;
    auto& kvinc6_vars = kvinc6::kvinc6_vars;
    int64_t total = 0;
    for (const auto& v : m) total += static_cast<int64_t>(v.size());
    if (kvinc6_vars.ssmp.allocated()) kvinc6_vars.ssmp.release();
    kvinc6::allssm("p", std::max<int64_t>(total, 1), errmes);
    int64_t pos = 1;
    for (size_t k = 0; k < m.size(); ++k) {
      tables.ssmpst(static_cast<int64_t>(k + 1)) = pos;
      for (int64_t e : m[k]) kvinc6_vars.ssmp(pos++) = e;
    }
  }

  // Coefficient csno allocated through the model's allocation hook, every element x.
  void with(int32_t csno, float x) {
    mzal1c(csno, errmes);
    auto& v = kopa_c1::array(csno).values;
    std::fill(v.begin(), v.end(), x);
  }
  // Coefficient csno allocated, each element i1 + 10 i2 + 100 i3 + ... of its positions.
  void coded(int32_t csno) {
    mzal1c(csno, errmes);
    const auto& a = kopa_c1::array(csno);
    for (size_t k = 0; k < a.values.size(); ++k) {
      int64_t rest = static_cast<int64_t>(k), scale = 1;
      float value = 0;
      for (int32_t j = 0; j < a.rank; ++j) {
        const int64_t e = a.extents[static_cast<size_t>(j)];
        value += static_cast<float>((rest % e + 1) * scale);
        rest /= e;
        scale *= 10;
      }
      kopa_c1::array(csno).values[k] = value;
    }
  }
  // Element (positions) of coefficient csno.
  static float& at(int32_t csno, std::initializer_list<int64_t> pos) {
    auto& a = kopa_c1::array(csno);
    int64_t off = 0, mult = 1;
    size_t j = 0;
    for (int64_t p : pos) {
      EXPECT_LE(p, a.extents[j]);
      off += (p - 1) * mult;
      mult *= a.extents[j++];
    }
    return a.values.at(static_cast<size_t>(off));
  }
  outcome run(void (*routine)(std::string&)) {
    return run_captured([&] { routine(errmes); });
  }
};

// The arithmetic-error context's active indices: (name, set, position) each.
struct active {
  std::string name;
  int32_t set;
  int32_t pos;
  bool operator==(const active&) const = default;
};
inline std::vector<active> active_indices_recorded() {
  const auto& aritherror_vars = aritherror::aritherror_vars;
  std::vector<active> v;
  for (size_t k = 1; k <= static_cast<size_t>(aritherror_vars.numactiveind); ++k)
    v.push_back({fixed_field::rtrim_copy(aritherror_vars.errorindname[k]), aritherror_vars.errorindsetno[k],
                 aritherror_vars.errorindval[k]});
  return v;
}

}  // namespace kopa_test
