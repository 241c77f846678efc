// The right-hand sides of a pass on sage: the total column is the sum over the shocked
// columns of shock times column, against a dense sum of sage's own entries; subtotals
// add up to the total; the first-step right-hand sides of the other calculations; the
// Newton modes.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/sage_system.h"
#include "../support/stops.h"
#include "linear_solve/right_hand_sides.h"
#include "sage_entries.h"
#include "model_program/run_context.h"

namespace {

using testing::HasSubstr;
namespace vars = sage_linear::variables;

// The shocked components of the standard closure with their totals: (variable,
// component, shock).
struct shocked_component {
  int32_t variable, component;
  float total;
};
const shocked_component standard_shocks[] = {{vars::a, 2, 5.0f}, {vars::t, 3, -5.0f}, {vars::xbar, 1, 10.0f}};

class RightHandSides : public kopa_test::SageSystemTest {
 protected:
  void SetUp() override {
    SageSystemTest::SetUp();
    load({4, 3, 2, 7});
    all = kopa_test::entries_of(equations);
  }

  kopa_test::sage_entries all;

  // Room for `subtotals` subtotals and `calculations` calculations in the result arrays.
  void size_results(int32_t subtotals, int32_t calculations) {
    kvinc5.mmsbt = subtotals;
    kvinc5.dmstsl = calculations;
    kvinc5.mbncol = kvinc5.mmnrow;
    kvinc5.cumcol.release();
    kvinc5.mstsol.release();
    kvinc5.shenv.release();
    ASSERT_TRUE(kvinc5.cumcol.try_allocate(int64_t{kvinc5.mmnrow} * (subtotals + 1)));
    ASSERT_TRUE(kvinc5.mstsol.try_allocate(int64_t{kvinc5.mbncol} * (subtotals + 1) * calculations));
    ASSERT_TRUE(kvinc5.shenv.try_allocate(int64_t{kvinc5.mmncol} * (subtotals + 1)));
    std::fill(kvinc5.cumcol.data().begin(), kvinc5.cumcol.data().end(), -7.0f);
    std::fill(kvinc5.mstsol.data().begin(), kvinc5.mstsol.data().end(), -7.0f);
    for (auto& s : kvinc5.shenv.data()) s = "x";
  }

  // Dense sum, in double, of each given shocked component's column times its scaled shock.
  std::vector<double> expected(const std::vector<shocked_component>& shocks, double scale) const {
    std::vector<double> rhs(static_cast<size_t>(kvinc1.totrow), 0.0);
    for (const auto& s : shocks) {
      const auto column = sage_linear::first_column(equations, s.variable) + s.component - 1;
      for (size_t k = 0; k < all.value.size(); ++k)
        if (all.column[k] == column) rhs[static_cast<size_t>(all.row[k] - 1)] += double(all.value[k]) * s.total * scale;
    }
    return rhs;
  }

  // Result column j of calculation m (1: cumcol).
  std::vector<float> result(int32_t m, int32_t j) const {
    const auto& v = m == 1 ? kvinc5.cumcol.data() : kvinc5.mstsol.data();
    const int64_t start =
        m == 1 ? int64_t{j - 1} * kvinc5.mmnrow : (int64_t{m - 1} * (kvinc5.mmsbt + 1) + j - 1) * kvinc5.mbncol;
    return {v.begin() + start, v.begin() + start + kvinc1.totrow};
  }

  static void expect_near(const std::vector<float>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t r = 0; r < got.size(); ++r)
      EXPECT_NEAR(got[r], want[r], 1e-4 * (1 + std::fabs(want[r]))) << "row " << r + 1;
  }

  linear_solve::rhs_pass pass(char newtan, int32_t nstep) const {
    linear_solve::rhs_pass p;
    p.newtan = newtan;
    p.nstep = nstep;
    p.swkun = swkun;
    return p;
  }

  void build(const linear_solve::rhs_pass& p) {
    const auto r =
        kopa_test::run_captured([&] { linear_solve::mzsim1(p, linear_solve::pass_system_of_run(run_context_of_run().pass_run()), errmes); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
  }

  std::vector<shocked_component> standard() const { return {std::begin(standard_shocks), std::end(standard_shocks)}; }
};

TEST_F(RightHandSides, TotalIsTheSumOfShockedColumns) {
  size_results(0, 1);
  // As read, and split over 2 steps (at step 1 a percentage or change shock is half).
  for (const auto& [newtan, scale] : {std::pair{' ', 1.0}, std::pair{'u', 0.5}}) {
    SCOPED_TRACE(newtan);
    build(pass(newtan, 2));
    expect_near(result(1, 1), expected(standard(), scale));
  }
}

TEST_F(RightHandSides, SubtotalsAddUpToTheTotal) {
  size_results(2, 1);
  kvinc5.nsubto = 2;
  // Subtotal 1: the shocks of a and t; subtotal 2: that of xbar.
  for (const auto& s : standard_shocks) {
    const auto c = sage_linear::first_column(equations, s.variable) + s.component - 1;
    kvinc5.shenv(c) = "s";
    kvinc5.shenv(c + int64_t{kvinc5.mmncol} * (s.variable == vars::xbar ? 2 : 1)) = "s";
  }
  build(pass(' ', 1));
  const auto all_shocks = standard();
  expect_near(result(1, 1), expected(all_shocks, 1.0));
  expect_near(result(1, 2), expected({all_shocks[0], all_shocks[1]}, 1.0));
  expect_near(result(1, 3), expected({all_shocks[2]}, 1.0));
}

TEST_F(RightHandSides, FirstStepBuildsTheOtherCalculations) {
  size_results(0, 3);
  kvinc5.nmstsl = 3;
  kvinc5.mstsl = {2, 4, 8};
  build(pass('u', 2));
  expect_near(result(1, 1), expected(standard(), 0.5));
  expect_near(result(2, 1), expected(standard(), 0.25));
  expect_near(result(3, 1), expected(standard(), 0.125));
}

TEST_F(RightHandSides, WhenTheLeftHandSideIsThereNothingIsBuilt) {
  size_results(0, 2);
  kvinc5.nmstsl = 2;
  kvinc5.mstsl = {2, 4};
  auto p = pass('u', 2);
  p.lhrhdn = true;
  build(p);
  EXPECT_EQ(result(1, 1), std::vector<float>(static_cast<size_t>(kvinc1.totrow), -7.0f));
  EXPECT_EQ(result(2, 1), std::vector<float>(static_cast<size_t>(kvinc1.totrow), -7.0f));
  // ... unless the first pass's factors come from the pivot work file.
  p.rustp1 = true;
  build(p);
  expect_near(result(1, 1), expected(standard(), 0.5));
  expect_near(result(2, 1), expected(standard(), 0.25));
}

TEST_F(RightHandSides, NewtonModes) {
  // xbar named as the Newton variable: its shocked component (fac1) gets the unit shock.
  kvinc1.cvcnam.set(vars::xbar, "$del_Newton");
  size_results(0, 2);
  auto all_shocks = standard();
  const shocked_component newton{vars::xbar, 1, 1.0f};
  build(pass('n', 2));
  expect_near(result(1, 1), expected({newton}, 1.0));
  build(pass('c', 2));
  auto halves = expected({all_shocks[0], all_shocks[1]}, 0.5), unit = expected({newton}, 1.0);
  for (size_t r = 0; r < halves.size(); ++r) halves[r] += unit[r];
  expect_near(result(1, 1), halves);

  // At the first step of several calculations the correction cannot be added.
  kvinc5.nmstsl = 2;
  kvinc5.mstsl = {2, 4};
  const auto r = kopa_test::expect_captured_stop(
      [&] { linear_solve::mzsim1(pass('c', 2), linear_solve::pass_system_of_run(run_context_of_run().pass_run()), errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-NEWTAN should not be c here"));
}

}  // namespace
