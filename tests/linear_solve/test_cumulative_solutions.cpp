// The solutions of a pass on sage's left-hand side: every way the factors may come
// (transposed, scaled, both, neither) gives the double-precision solution; all columns,
// subtotals and the first-step blocks of the other calculations are solved; the residual
// check agrees whichever storage it reads the entries from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "linear_solve/cumulative_solutions.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/refinement.h"
#include "linear_solve/residual_check.h"
#include "residual_fixture.h"
#include "sage/sage_hooks.h"
#include "sage_solve.h"

namespace {

using kopa_test::lines_with;
using kopa_test::run_captured;
using kopa_test::SageSolveTest;

constexpr double single_accuracy = 2e-5;

TEST_F(SageSolveTest, EveryFactorisationOfTheLhsGivesTheExactSolution) {
  load({4, 3, 2, 7});
  take_lhs();
  const auto want = exact(shock_rhs);
  ASSERT_FALSE(want.empty());
  mzdebg::debg[mzdebg::print_refinement_steps] =
      true;  // each step printed, and the scaled solutions checked unscaled too
  struct form {
    bool transpose, scaled;
  };
  for (const form f : {form{false, false}, form{true, false}, form{false, true}, form{true, true}}) {
    SCOPED_TRACE(testing::Message() << "transposed " << f.transpose << ", scaled " << f.scaled);
    auto sys = factorise(f.transpose, f.scaled);
    // The column holds the right-hand side as built; the system solved is LHS x = -(it).
    std::vector<float> cumcol(shock_rhs.size());
    std::transform(shock_rhs.begin(), shock_rhs.end(), cumcol.begin(), [](float v) { return -v; });
    std::string e;
    const auto r = run_captured([&] { linear_solve::mzs3c(sys, 1, 1, 1, 0, 0, cumcol, lhs.n, {}, lhs.n, e); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_LT(lu_pipeline::relative_error(cumcol, want), single_accuracy);
    EXPECT_EQ(lines_with(r, "%%WARNING"), 0) << r.out;
    EXPECT_EQ(lines_with(r, " (Cumulative solution obtained.)"), 1) << r.out;
    EXPECT_EQ(lines_with(r, "[Above relates to scaled problem, below to original.]"), f.scaled ? 1 : 0) << r.out;
    EXPECT_EQ(ylwens.nwens, 0);
  }
}

TEST_F(SageSolveTest, AllColumnsAndTheOtherCalculationsFirstStep) {
  load({3, 2, 2, 3});
  take_lhs();
  const int32_t n = lhs.n, nsubto = 2, mmsbt = 3, mbncol = n + 2, mmnrow = n + 1;
  // Column j of calculation k: the shocks' right-hand side times (k + j), with row i
  // changed by i j so that no two columns are alike.
  const auto column = [&](int32_t k, int32_t j) {
    std::vector<float> b(shock_rhs);
    for (int32_t i = 0; i < n; ++i)
      b[static_cast<size_t>(i)] =
          b[static_cast<size_t>(i)] * static_cast<float>(k + j) + 0.01f * static_cast<float>(i * j);
    return b;
  };
  struct step {
    int32_t kstepa, kmstsl, nmstsl, blocks_solved;
  };
  for (const step st : {step{1, 1, 3, 3}, step{1, 1, 2, 2}, step{2, 1, 3, 1}, step{1, 2, 3, 1}}) {
    SCOPED_TRACE(testing::Message() << "step " << st.kstepa << ", calculation " << st.kmstsl << " of " << st.nmstsl);
    auto sys = factorise(false, true);
    std::vector<float> cumcol(static_cast<size_t>(mmnrow * (nsubto + 1)), 0.0f);
    std::vector<float> mstsol(static_cast<size_t>(3 * (mmsbt + 1) * mbncol), 0.0f);
    const auto at = [&](int32_t k, int32_t j) -> float* {
      return k == 1 ? &cumcol[static_cast<size_t>((j - 1) * mmnrow)]
                    : &mstsol[static_cast<size_t>(((k - 1) * (mmsbt + 1) + j - 1) * mbncol)];
    };
    for (int32_t k = 1; k <= 3; ++k)
      for (int32_t j = 1; j <= nsubto + 1; ++j) {
        const auto b = column(k, j);
        std::transform(b.begin(), b.end(), at(k, j), [](float v) { return -v; });
      }
    std::string e;
    const auto r = run_captured([&] {
      linear_solve::mzs3c(sys, st.kstepa, st.kmstsl, st.nmstsl, nsubto, mmsbt, cumcol, mmnrow, mstsol, mbncol, e);
    });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    for (int32_t k = 1; k <= 3; ++k)
      for (int32_t j = 1; j <= nsubto + 1; ++j) {
        SCOPED_TRACE(testing::Message() << "calculation " << k << ", column " << j);
        const auto b = column(k, j);
        const std::vector<float> got(at(k, j), at(k, j) + n);
        if (k <= st.blocks_solved) {
          EXPECT_LT(lu_pipeline::relative_error(got, exact(b)), single_accuracy);
        } else {
          std::vector<float> untouched(b.size());
          std::transform(b.begin(), b.end(), untouched.begin(), [](float v) { return -v; });
          EXPECT_EQ(got, untouched);
        }
      }
    EXPECT_EQ(lines_with(r, " (Cumulative solution obtained.)"), 1) << r.out;
    EXPECT_EQ(lines_with(r, " (Second cumulative solution obtained.)"), st.blocks_solved >= 2 ? 1 : 0) << r.out;
    EXPECT_EQ(lines_with(r, " (Third cumulative solution obtained.)"), st.blocks_solved >= 3 ? 1 : 0) << r.out;
  }
}

TEST_F(SageSolveTest, ResidualsAgreeWhicheverStorageHoldsTheEntries) {
  load({4, 2, 3, 5});
  take_lhs();
  const auto n = static_cast<size_t>(lhs.n);
  // A solution under test that is not the solution: every equation has a residual.
  std::vector<float> soln(n), rhs(shock_rhs);
  for (size_t i = 0; i < n; ++i) soln[i] = static_cast<float>(std::cos(0.3 * static_cast<double>(i)));
  struct result {
    std::vector<float> resid;
    linear_solve::residual_ratios ratios;
  };
  const auto check = [&](const linear_solve::lhs_entries& l) {
    result out;
    out.resid.assign(n, 0.0f);
    std::vector<double> lhsval(n);
    std::vector<float> lhsabv(n), mxsleq(n);
    std::string e;
    out.ratios =
        linear_solve::ylrsid(lhs.n, l, false, "", rhs, soln, out.resid, {lhsval, lhsabv, mxsleq}, {}, 0, mzdebg::debg, e);
    return out;
  };
  // The coordinate arrays, from the second position of the values and columns.
  std::vector<float> value{99.0f};
  std::vector<int32_t> col{99};
  value.insert(value.end(), lhs.value.begin(), lhs.value.end());
  col.insert(col.end(), lhs.col.begin(), lhs.col.end());
  linear_solve::lhs_entries coordinates;
  coordinates.lhsst = 2;
  coordinates.lhsnz = static_cast<int32_t>(lhs.entries());
  coordinates.coefor = value;
  coordinates.color = col;
  coordinates.rowor = lhs.row;
  const result plain = check(coordinates);
  for (const bool transpose : {false, true}) {
    SCOPED_TRACE(transpose ? "factors of the transposed matrix" : "factors of the matrix");
    const auto sys = factorise(transpose, false);
    const result stored = check(linear_solve::lhs_of_pass(sys));
    for (size_t i = 0; i < n; ++i) {
      const double size = std::abs(double(rhs[i])) + 1.0;
      ASSERT_NEAR(stored.resid[i], plain.resid[i], 1e-6 * size * 8) << "row " << i + 1;
    }
    EXPECT_NEAR(stored.ratios.sumresidrat, plain.ratios.sumresidrat, 1e-5 * plain.ratios.sumresidrat);
    EXPECT_NEAR(stored.ratios.maxresidrat, plain.ratios.maxresidrat, 1e-5 * plain.ratios.maxresidrat);
  }
}

TEST_F(SageSolveTest, WarningsNameSagesEquations) {
  load({3, 2, 2, 1});
  sage_register_hooks();
  take_lhs();
  auto sys = factorise(false, false);
  // The exact solution, with the first equation's right-hand side moved away from it.
  const auto want = exact(shock_rhs);
  std::vector<float> soln(want.begin(), want.end()), rhs(shock_rhs), resid(soln.size());
  rhs[0] += 100.0f;
  std::string e(60, ' ');
  const auto r = run_captured([&] {
    linear_solve::ylrsid(lhs.n, linear_solve::lhs_of_pass(sys), true, "Cumulative solution", rhs, soln, resid,
                         linear_solve::residual_work_of_pass(sys), kopa_test::run_accuracy(), 0, mzdebg::debg, e);
  });
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_EQ(lines_with(r, "%%WARNING"), 1) << r.out;
  EXPECT_EQ(lines_with(r, "%%WARNING. Equation E_x(\"fac1\",\"com1\") is not satisfied very accurately."), 1) << r.out;
  EXPECT_EQ(lines_with(r, "Look at Map produced by program BRINX"), 0) << r.out;
}

TEST_F(SageSolveTest, CpuTimesPerColumnWithoutSubtotalsOnlyTheTotalWithThem) {
  load({3, 2, 2, 2});
  take_lhs();
  struct times {
    int32_t nsubto, per_solve, per_check, all;
  };
  for (const times t : {times{0, 1, 1, 0}, times{2, 0, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << t.nsubto << " subtotals");
    auto sys = factorise(false, false);
    sys.rcpu = true;
    std::vector<float> cumcol;
    for (int32_t j = 0; j <= t.nsubto; ++j) cumcol.insert(cumcol.end(), shock_rhs.begin(), shock_rhs.end());
    std::string e;
    const auto r =
        run_captured([&] { linear_solve::mzs3c(sys, 2, 1, 1, t.nsubto, t.nsubto, cumcol, lhs.n, {}, lhs.n, e); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_EQ(lines_with(r, " [CPU time for MA48C/MA28I is "), t.per_solve) << r.out;
    EXPECT_EQ(lines_with(r, " [CPU time for solution accuracy check is "), t.per_check) << r.out;
    EXPECT_EQ(lines_with(r, " [CPU time for solving all RH sides is "), t.all) << r.out;
  }
}

// Debug option 228 solves the same right-hand side four ways, each followed by its
// residual ratios, and leaves options 77, 229 and 231 off; option 77 alone lets the
// sparse solve refine, so that this routine neither refines nor scans.
TEST_F(SageSolveTest, TestModeAndRefinementBySparseSolve) {
  load({3, 2, 2, 2});
  take_lhs();
  const auto want = exact(shock_rhs);
  struct mode {
    const char* what;
    int option;
    int kpass_lines;
    bool refined_here;
  };
  for (const mode m : {mode{"test mode", mzdebg::test_refinement_methods, 4, true},
                       mode{"refined by the sparse solve", mzdebg::ma48c_refinement, 0, false}}) {
    SCOPED_TRACE(m.what);
    auto sys = factorise(false, false);
    mzdebg::debg[mzdebg::no_stop_on_bad_iterations] = true;
    mzdebg::debg[static_cast<size_t>(m.option)] = true;
    std::vector<float> x(shock_rhs.size());
    std::string e;
    const auto r = run_captured([&] { linear_solve::m4828i("mzkv", sys, shock_rhs, x, "Cumulative solution", e); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_LT(lu_pipeline::relative_error(x, want), single_accuracy);
    EXPECT_EQ(lines_with(r, " KPASS="), m.kpass_lines) << r.out;
    EXPECT_EQ(arrays.work.warnvalues[0] != -1.0f, m.refined_here);
    EXPECT_EQ(sys.refinement_tested, m.option == 228);
    if (m.option == 228) {
      // The options stay on in the run's records until the pass puts back what it did; a
      // second solve of the pass takes them as off already.
      EXPECT_TRUE(mzdebg::debg[mzdebg::no_stop_on_bad_iterations]);
      const auto again =
          run_captured([&] { linear_solve::m4828i("mzkv", sys, shock_rhs, x, "Cumulative solution", e); });
      ASSERT_FALSE(again.stopped) << again.text << again.out;
      EXPECT_EQ(lines_with(again, " KPASS="), 4) << again.out;
      linear_solve::put_back(sys);
      EXPECT_FALSE(mzdebg::debg[mzdebg::ma48c_refinement] || mzdebg::debg[mzdebg::no_stop_on_bad_iterations] ||
                   mzdebg::debg[mzdebg::compare_residual_sums]);
    }
    mzdebg::debg[static_cast<size_t>(m.option)] = false;
  }
}

// Row 1 is 2^24 x1 + x2 with x = (1, 1) and right-hand side 2^24: its sum of terms,
// 2^24 + 1, needs more than single precision. The factors' own storage rounds the row
// sums to single precision on the way back to equation order (residual 0); the storage of
// the transposed matrix, read by equation, keeps them in double precision (residual -1).
TEST_F(SageSolveTest, RowSumsRoundedOnlyFromTheUntransposedStorage) {
  load({3, 2, 2, 1});
  lhs = {};
  lhs.n = 2;
  lhs.add(1, 1, 16777216.0f);
  lhs.add(1, 2, 1.0f);
  lhs.add(2, 2, 1.0f);
  const std::vector<float> rhs{16777216.0f, 1.0f}, soln{1.0f, 1.0f};
  for (const bool transpose : {false, true}) {
    SCOPED_TRACE(transpose ? "transposed" : "as it is");
    const auto sys = factorise(transpose, false);
    std::vector<float> resid(2);
    std::string e;
    linear_solve::ylrsid(2, linear_solve::lhs_of_pass(sys), false, "", rhs, soln, resid,
                         linear_solve::residual_work_of_pass(sys), {}, 0, mzdebg::debg, e);
    EXPECT_EQ(resid[0], transpose ? -1.0f : 0.0f);
    EXPECT_EQ(resid[1], 0.0f);
  }
}

}  // namespace
