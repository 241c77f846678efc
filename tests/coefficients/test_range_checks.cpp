// Range restrictions: the tests of each operator, two restrictions, values that are not
// numbers, the printed-warning limit with the full count, the settings that stop, warn or
// skip, values held in double precision, and the end-of-run summary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../support/table_store.h"
#include "../model_tables/small_model.h"
#include "../support/run_state.h"
#include "../support/stops.h"
#include "coefficients/coefficient_views.h"
#include "coefficients/range_checks.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/wnmzcom1.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Sets of sizes 3 and 2; coefficient 1 over both sets, 2 an integer over set 1, 3 a
// scalar; restriction texts given per test.
class RangeChecks : public kopa_test::run_state {
 protected:
  void SetUp() override {
    run_state::SetUp();
    small_model::sets({3, 2});
    small_model::coefficients({{.type = 'r', .args = {1, 2}}, {.type = 'i', .args = {1}}, {.type = 'r', .args = {}}});
    auto& tables = wnmzcom1::tables;
    for (int32_t c = 1; c <= 3; ++c) {
      tables.csnam.set(c, "COEF" + std::to_string(c));
      tables.csrangecheckedthisstep(c) = 'n';
    }
    // The coefficients of this small model are held in the tables' storage vectors.
    kopa_test::hold_coefficients_in_tables();
    std::string errmes;
    mzirwa(errmes);
  }
  // Restriction texts of the coefficients, joined into csvrst.
  static void restrict(const std::vector<std::string>& texts) {
    auto& tables = wnmzcom1::tables;
    std::string all;
    for (size_t i = 0; i < texts.size(); ++i) {
      const auto c = static_cast<int32_t>(i + 1);
      if (texts[i].empty()) {
        tables.csvrp(c) = 0;
        continue;
      }
      const bool two = texts[i].find_first_of("LG", 2) != std::string::npos;
      tables.csvrp(c) = static_cast<int32_t>(all.size() + 1) * (two ? -1 : 1);
      all += texts[i];
    }
    tables.tpcsvr = tables.dcsvrs = static_cast<int32_t>(all.size());
    tables.csvrst.release();
    ASSERT_TRUE(tables.csvrst.try_allocate(std::max<int64_t>(1, static_cast<int64_t>(all.size()))));
    for (size_t i = 0; i < all.size(); ++i) tables.csvrst.set(static_cast<int64_t>(i + 1), std::string(1, all[i]));
  }
  struct result {
    bool rtsiok = true, contsi = true;
    std::string errmes;
    kopa_test::outcome out;
  };
  template <class V>
  static result test(int32_t c, const std::vector<V>& v, char inrtst = 'y') {
    result r;
    range_test_step step;
    step.inrtst = inrtst;
    r.out = kopa_test::run_captured(
        [&] { mzcuv(c, "s", std::span<const V>(v), step, r.rtsiok, r.contsi, r.errmes); });
    return r;
  }
};

TEST_F(RangeChecks, OperatorsAndTwoRestrictions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct row {
    std::string text;
    std::vector<float> values;
    bool ok;
  };
  for (const row& w : {row{"GE0", {0, 1, nan}, true}, row{"GE0", {-1e-30f}, false}, row{"GT0", {0}, false},
                       row{"GT0", {1e-30f, nan}, true}, row{"LE1", {1}, true}, row{"LE1", {1.0000001f}, false},
                       row{"LT1.5", {1.5f}, false}, row{"LT-2", {-3}, true}, row{"GE0LE1", {0, 0.5f, 1}, true},
                       row{"GE0LE1", {0.5f, -0.1f}, false}, row{"GE0LE1", {2}, false}, row{"GT0LE1", {0}, false},
                       row{"GE0.5E1", {5}, true}, row{"GE0.5E1", {4.9f}, false}}) {
    restrict({w.text});
    const result r = test(1, w.values);
    EXPECT_EQ(r.rtsiok, w.ok) << w.text;
    EXPECT_TRUE(r.contsi);
    EXPECT_EQ(fixed_field::rtrim(r.errmes), w.ok ? "" : "W-Initial value out of range") << w.text;
  }
  // No restriction: the flags stay as the caller set them.
  restrict({""});
  result r;
  r.rtsiok = r.contsi = false;
  range_test_step step;
  mzcuv(1, "s", std::span<const float>(std::vector<float>{-1}), step, r.rtsiok, r.contsi, r.errmes);
  EXPECT_FALSE(r.rtsiok || r.contsi);
}

TEST_F(RangeChecks, BadRestrictionTextsStop) {
  for (auto [text, msg] : {std::pair{"XX0", "E-Unexpected RSTOP"}, std::pair{"GEabc", "E-Not a real"}}) {
    restrict({text});
    std::string errmes;
    bool a = true, b = true;
    range_test_step step;
    auto o = kopa_test::expect_captured_stop(
        [&] { mzcuv(1, "s", std::span<const float>(std::vector<float>{1}), step, a, b, errmes); });
    EXPECT_EQ(fixed_field::rtrim(errmes), msg);
    EXPECT_EQ(o.exit_code, 4);
  }
}

// Long value arrays are passed over a block at a time: every failure is still found and
// counted, wherever it lies against the blocks, in every type the values are held in.
TEST_F(RangeChecks, EveryFailureInALongArrayIsCounted) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct row {
    std::string text;
    std::vector<size_t> failing;  // positions given a failing value; the rest pass
  };
  for (const row& w : {row{"GE0", {}}, row{"GE0", {0}}, row{"GT0", {255, 256}}, row{"LE1", {511, 512, 999}},
                       row{"LT1", {1, 300, 767, 768, 1023}}, row{"GE0LE1", {257, 1000}}}) {
    restrict({w.text});
    const bool upper = w.text.rfind("LE") != std::string::npos || w.text.rfind("LT") != std::string::npos;
    const bool lower = w.text.rfind("GE") != std::string::npos || w.text.rfind("GT") != std::string::npos;
    std::vector<float> f(1024, 0.5f);
    for (size_t k = 0; k < f.size(); k += 97) f[k] = nan;  // not numbers: never failing
    for (size_t k : w.failing) f[k] = lower ? -1.0f : 2.0f;
    if (upper && lower && w.failing.size() > 1) f[w.failing[1]] = 2.0f;
    const std::vector<double> d(f.begin(), f.end());
    std::vector<int32_t> n(f.size(), 0);
    for (size_t k : w.failing) n[k] = lower ? -1 : 2;
    if (upper && lower && w.failing.size() > 1) n[w.failing[1]] = 2;
    const auto expect_count = [&](const result& r) {
      EXPECT_EQ(mzrcw1.ninrw, static_cast<int32_t>(w.failing.size())) << w.text;
      EXPECT_EQ(r.rtsiok, w.failing.empty()) << w.text;
      mzrcw1.ninrw = 0;
    };
    expect_count(test(1, f, 'y'));
    expect_count(test(1, d, 'y'));
    if (w.text.find("GT") == std::string::npos) expect_count(test(1, n, 'y'));  // 0 fails GT0
  }
}

// Five warnings printed in a run, every failure counted, the summary names the count.
TEST_F(RangeChecks, PrintedWarningsAreLimitedAndSummarised) {
  restrict({"GE0"});
  const result r = test(1, std::vector<float>{-1, -2, -3, -4, -5, -6}, 'w');
  EXPECT_TRUE(r.rtsiok);  // a warning only
  const result r2 = test(1, std::vector<float>{-7}, 'w');
  EXPECT_EQ(mzrcw1.ninrw, 7);
  EXPECT_EQ(kopa_test::count_lines(r.out, "  %% Test that initial values of COEF1 GE 0 fails since"), 5);
  EXPECT_THAT(r.out.out, HasSubstr("   COEF1(1,1)=-1"));
  EXPECT_THAT(r.out.out, HasSubstr("   COEF1(2,2)=-5"));  // the first argument fastest
  EXPECT_THAT(r.out.out, Not(HasSubstr("COEF1(3,2)")));   // the sixth failure: not printed
  EXPECT_THAT(r2.out.out, Not(HasSubstr("Test that")));
  mzdebg::debg[mzdebg::every_range_failure] = true;
  const result r3 = test(1, std::vector<float>{-8}, 'w');
  EXPECT_THAT(r3.out.out, HasSubstr("Test that initial values of COEF1"));
  std::string errmes;
  auto s = kopa_test::run_captured([&] { mzerwa(errmes); });
  EXPECT_THAT(s.out, HasSubstr("%%WARNING. There have been 8 range-check warnings."));
  EXPECT_EQ(mzrcw1.ninrw, 8);
  EXPECT_THAT(s.out, HasSubstr("These warnings relate to the following types of values:\n  Initial\n"));
}

TEST_F(RangeChecks, SummaryWithoutWarningsAndOfUpdatedValues) {
  std::string errmes;
  EXPECT_EQ(kopa_test::run_captured([&] { mzerwa(errmes); }).out, "");
  mzrcw1.nudrw = 2;
  mzbas1::mzbas1_vars.naswn = 1;
  mzbas1::mzbas1_vars.assertfailfilename = fixed_field::fit("run-assert-arith-fail.har", 512);
  const auto s = kopa_test::run_captured([&] { mzerwa(errmes); });
  EXPECT_THAT(s.out, HasSubstr("There have been 2 range-check warnings."));
  EXPECT_THAT(s.out, HasSubstr("types of values:\n  Updated\n"));
  EXPECT_THAT(s.out, HasSubstr("There have been 1 warnings that an assertion failed."));
  EXPECT_THAT(s.out, HasSubstr("Header Array file\n   \"run-assert-arith-fail.har\"."));
}

// mzpcuv: which settings test, which stop the caller, and each coefficient once a step.
TEST_F(RangeChecks, SettingsAndStepOfTheTest) {
  restrict({"GE0", "GT0", ""});
  struct row {
    char inrtst;
    bool csow;
    int32_t kstepa;
    bool tested, ok;
  };
  for (const row& w : {row{'y', false, 1, true, false}, row{'w', false, 1, true, true}, row{'n', false, 1, false, true},
                       row{'y', true, 1, false, true}, row{'y', false, 2, false, true}}) {
    state_registry::reset_all();
    SetUp();
    restrict({"GE0", "GT0", ""});
    std::string errmes;
    for (int32_t c : {1, 2}) wnmzcom1::all1kvvec("p", true, true, c, errmes);
    wnmzcom1::tables.kvintvectargetarr(2).vector(3) = -4;  // integer values are tested too
    wnmzcom1::tables.csow(2) = w.csow;
    range_test_step step;
    step.inrtst = w.inrtst;
    step.kstepa = w.kstepa;
    bool ok = true, cont = true;
    auto o = kopa_test::run_captured([&] { mzpcuv(2, "s", step, ok, cont, errmes); });
    EXPECT_EQ(ok, w.ok) << w.inrtst << w.csow << w.kstepa;
    EXPECT_TRUE(cont);
    EXPECT_EQ(o.out.find("(Checking that values of 'COEF2' are in the required range.)") != std::string::npos,
              w.tested);
    EXPECT_EQ(o.out.find("COEF2(3)=-4") != std::string::npos, w.tested);
  }
  // Already tested in this step: passed over.
  bool ok = true, cont = true;
  std::string errmes;
  range_test_step step;
  auto o = kopa_test::run_captured([&] { mzpcuv(2, "s", step, ok, cont, errmes); });
  auto o2 = kopa_test::run_captured([&] { mzpcuv(2, "s", step, ok, cont, errmes); });
  EXPECT_THAT(o.out, HasSubstr("Checking"));
  EXPECT_EQ(o2.out, "");
  // mzcaiv tests every restricted coefficient not tested yet.
  wnmzcom1::tables.csrangecheckedthisstep(2) = 'n';
  auto o3 = kopa_test::run_captured([&] { mzcaiv(step, ok, cont, errmes); });
  EXPECT_THAT(o3.out, HasSubstr("'COEF1'"));
  EXPECT_THAT(o3.out, HasSubstr("'COEF2'"));
  // Unallocated, or an unexpected flag.
  wnmzcom1::tables.csrangecheckedthisstep(1) = 'n';
  wnmzcom1::tables.csisallocated(1) = false;
  kopa_test::expect_captured_stop([&] { mzpcuv(1, "s", step, ok, cont, errmes); });
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Expect CSNO to be allocated");
  wnmzcom1::tables.csrangecheckedthisstep(1) = 'x';
  kopa_test::expect_captured_stop([&] { mzpcuv(1, "s", step, ok, cont, errmes); });
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Unexpected value for csRangeCheckedThisStep: x");
}

// Values held in double precision are tested as doubles: 1 + 1e-12 fails LE 1.
TEST_F(RangeChecks, DoublePrecisionValuesAreTestedAsDoubles) {
  mzbas1::mzbas1_vars.usedoublec = true;
  restrict({"LE1"});
  std::string errmes;
  wnmzcom1::all1kvvec("p", true, false, 1, errmes);
  auto& d = wnmzcom1::tables.kvdoublevectargetarr(1).vector;
  for (int64_t i = 1; i <= 6; ++i) d(i) = 1.0;
  d(4) = 1.0 + 1e-12;
  bool ok = true, cont = true;
  range_test_step step;
  auto o = kopa_test::run_captured([&] { mzpcuv(1, "s", step, ok, cont, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_THAT(o.out, HasSubstr("COEF1(1,2)="));
}

}  // namespace
