// The model report after the preliminary pass: variable dimensions and strides, the rows
// and columns of the condensed system, their limit stops, and the report lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "model_tables/model_report.h"
#include "model_tables/wnmzcom1.h"
#include "small_model.h"

using testing::HasSubstr;

using namespace model_tables;
using small_model::equation;
using small_model::var;

namespace {

// The fixture adds nothing to run_state. It exists because mzapr2 reads and writes global tables,
// so the tests depend on the state handling of that base.
class ModelReport : public kopa_test::run_state {};

TEST_F(ModelReport, WithoutEquationsAllCountsAreZeroAndNothingIsPrinted) {
  mzapr2_results out;
  // The outputs are preset to 5, so the zeros below show that mzapr2 writes them itself even when
  // its second argument says there are no equations.
  out.xmnrow = out.xmcomp = 5;
  out.xmcompdouble = 5;
  std::string errmes;
  auto r = kopa_test::run_captured([&] { mzapr2("mz", false, true, out, errmes); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(out.xmnrow, 0);
  EXPECT_EQ(out.xmcomp, 0);
  EXPECT_EQ(out.xmcompdouble, 0.0);
}

TEST_F(ModelReport, CountsAndReport) {
  // With these sizes the six variables have 4 * 5 * 6 = 120, 10, 3, 4 * 5 = 20, 10 and 3 * 3 = 9
  // components, 172 together. The figures below all follow from these.
  small_model::sets({4, 5, 6, 10, 3});
  small_model::variables({var{'c', {1, 2, 3}}, var{'c', {4}}, var{'b', {5}}, var{'s', {1, 2}}, var{'B', {4}},
                          var{'o', {5, 5}}});
  small_model::equations({equation{'c', {1, 2, 3}}, equation{'c', {}}, equation{'s', {4}}});
  auto& tables = wnmzcom1::tables;
  // The 99s stand in for stale dimensions. A variable with three sets must get 1 in positions 4 to
  // 7, not keep what was there.
  for (int k = 1; k <= 7; ++k) tables.vcdim(k, 1) = 99;
  mzapr2_results out;
  std::string errmes;
  auto r = kopa_test::run_captured([&] { mzapr2("mz", true, true, out, errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  // Rows come from the two condensed blocks: 120 for the first and 1 for the one without sets. The
  // substituted block adds none.
  EXPECT_EQ(out.xmnrow, 121);
  EXPECT_EQ(out.xmnrowdouble, 121.0);
  // Columns are the components of the two 'c' variables, 120 + 10. Backsolved, substituted and
  // omitted variables have no column.
  EXPECT_EQ(out.xmncol, 130);
  EXPECT_EQ(out.xmncoldouble, 130.0);
  // This is the size of the largest condensed block, not a sum.
  EXPECT_EQ(out.xmcomp, 120);
  EXPECT_EQ(out.xmcompdouble, 120.0);
  const std::vector<int32_t> dims = {4, 5, 6, 1, 1, 1, 1};
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(tables.vcdim(k, 1), dims[static_cast<size_t>(k - 1)]) << k;
  // Strides let the first index run fastest: 1, then 4, then 4 * 5 = 20.
  EXPECT_EQ(tables.vcmult(1, 1), 1);
  EXPECT_EQ(tables.vcmult(2, 1), 4);
  EXPECT_EQ(tables.vcmult(3, 1), 20);
  // Types 's' and 'B' both count as substituted out, 20 + 10 = 30. The 154 equations equal the 121
  // condensed rows plus 3 backsolved and 30 substituted components.
  const std::vector<std::string> expected = {
      " ",
      "  ------- MODEL REPORT ------",
      "  The un-condensed model contains:",
      "      6 variables comprising 172 components",
      "  and 3 equation blocks comprising 154 separate equations.",
      " ",
      "      1 variables (comprising 3 components) will be backsolved for.",
      "      2 variables (comprising 30 components) were substituted out.",
      "      1 variables (comprising 9 components) were omitted.",
      " ",
      "  So the condensed model contains:",
      "      2 variables comprising 130 components",
      "  and 2 equation blocks comprising 121 separate equations.",
      "  ------- END OF MODEL REPORT ------",
  };
  // The length is asserted first because the loop indexes r.lines by position.
  ASSERT_GE(r.lines.size(), expected.size()) << r.out;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.lines[i], expected[i]) << i;
}

// Rows and columns drop to 0, yet xmcomp stays at 1, and the report is still printed with zero
// counts.
TEST_F(ModelReport, ModelWithEverythingSubstitutedHasNoRows) {
  small_model::sets({3});
  small_model::variables({var{'s', {1}}, var{'o', {}}});
  small_model::equations({equation{'s', {1}}, equation{'o', {}}});
  mzapr2_results out;
  std::string errmes;
  auto r = kopa_test::run_captured([&] { mzapr2("mz", true, false, out, errmes); });
  EXPECT_EQ(out.xmnrow, 0);
  EXPECT_EQ(out.xmncol, 0);
  EXPECT_EQ(out.xmcomp, 1);
  EXPECT_EQ(out.xmcompdouble, 1.0);
  EXPECT_THAT(r.out, HasSubstr("      0 variables comprising 0 components\n  and 0 equation blocks comprising 0 separate equations."))
      << r.out;
}

// Each count is tested right after it is formed; sums are 64-bit, so a count just above
// the integer range stops even while its real twin is below 1.01 times the range.
TEST_F(ModelReport, SizeLimits) {
  struct row {
    std::vector<int32_t> sizes;
    std::vector<var> vars;
    std::vector<equation> eqs;
    bool pgdsim;
    std::string errmes;  // empty: no stop
    std::string tail;
  };
  // The first row gives 46341 * 46341 = 2147488281, just over 2147483647. Later rows pair products
  // of 1.0 and 1.2 thousand million: either fits alone, but the sum of 2.2 does not, and the
  // variable types decide which count passes the limit first.
  const std::vector<row> rows = {
      {{46341}, {}, {equation{'c', {1, 1}}}, false, "E-Too many rows", " rows "},
      {{40000, 30000}, {var{'c', {1, 2}}, var{'c', {1, 2}}}, {}, false, "E-Too many columns", " columns "},
      {{40000, 30000, 25000}, {var{'c', {1, 3}}, var{'b', {1, 2}}}, {}, true,
       "E-Too many condensed+backsolved components", "condensed+backsolved variables."},
      {{40000, 30000, 25000}, {var{'c', {1, 3}}, var{'B', {1, 2}}}, {}, true,
       "E-Too many components of simulation variables", "all variables in the simulation."},
      {{40000, 30000, 25000}, {var{'c', {3}}, var{'b', {1, 2}}}, {equation{'c', {1, 3}}}, true,
       "E-Too many endog+backsolved components", "of endogenous (including backsolved) variables."},
      // Without a simulation only rows and columns are limited.
      {{40000, 30000, 25000}, {var{'c', {1, 3}}, var{'b', {1, 2}}}, {}, false, "", ""},
  };
  for (const row& t : rows) {
    // SetUp runs once per test, not per row, so the tables are cleared here before the next model
    // is built.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    small_model::sets(t.sizes);
    small_model::variables(t.vars);
    small_model::equations(t.eqs);
    mzapr2_results out;
    std::string errmes;
    auto r = kopa_test::run_captured([&] { mzapr2("mz", true, t.pgdsim, out, errmes); });
    if (t.errmes.empty()) {
      EXPECT_FALSE(r.stopped) << r.text;
      continue;
    }
    EXPECT_TRUE(r.stopped) << t.errmes;
    // Size limits end with exit code 1, and errmes names the count that was too large.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(errmes, t.errmes);
    EXPECT_THAT(r.out, HasSubstr("%% It seems that there are more than 2147483647")) << r.out;
    EXPECT_THAT(r.out, HasSubstr(t.tail)) << r.out;
    EXPECT_THAT(r.out, HasSubstr("4.1.1"));
  }
}

}  // namespace
