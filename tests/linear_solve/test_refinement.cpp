// The solve with iterative refinement: how the refinement ends (exact first solution, the
// iteration limit, steps that do not help), when it does not run at all, and the accuracy
// warnings about columns whose values moved by orders of magnitude.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command_file/kvinc1.h"
#include "core/fixed_field.h"
#include "core/termination.h"
#include "linear_solve/pass_system.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/equations_file.h"
#include "linear_solve/refinement.h"
#include "model_program/run_context.h"
#include "older_factors_system.h"
#include "residual_fixture.h"
#include "sage_solve.h"
#include "model_program/run_context.h"

namespace {

using kopa_test::lines_with;
using kopa_test::older_factors_system;
using kopa_test::ResidualTest;
using kopa_test::run_captured;
using kopa_test::SageSolveTest;

// The factors are those of 2, the left-hand side the check reads is m, the right-hand side
// 1: the first solution is 0.5 and each step adds (1 - m y) / 2.
TEST_F(ResidualTest, RefinementEndsByTheNbadRuleOrTheLimit) {
  struct refinement_case {
    const char* what;
    float m;
    int32_t maxit;
    bool itref, keep_going;  // keep_going: debug option 229
    float x;                 // the solution returned
    int32_t noiter;
    float last_iterate;  // y after the last step (0: not checked)
    bool scanned;        // the largest magnitudes were written
  };
  const std::vector<refinement_case> cases{
      {"exact first solution", 2.0f, 10, true, false, 0.5f, 0, 0.0f, true},
      {"limit 1", 3.0f, 1, true, false, 0.25f, 1, 0.0f, true},
      {"limit 2", 3.0f, 2, true, false, 0.375f, 2, 0.0f, true},
      {"limit 3", 3.0f, 3, true, false, 0.3125f, 3, 0.0f, true},
      // Ratio 1 before and after the first step: nbad 2, the newer iterate is not taken.
      {"a step that does not help", -1.0f, 10, true, false, 0.5f, 0, 1.25f, true},
      {"not stopped by nbad", -1.0f, 2, true, true, 2.375f, 2, 2.375f, true},
      {"no refinement asked", 3.0f, 10, false, false, 0.5f, 0, 0.0f, false},
      {"no limit from an earlier solve", 3.0f, 0, true, false, 0.5f, 0, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    older_factors_system s({2.0f}, {{1, 1, c.m}});
    s.sys.itref = c.itref;
    mzdebg::debg[mzdebg::no_stop_on_bad_iterations] = c.keep_going;
    s.sys.refinement.maxit = c.maxit;
    const std::vector<float> rhs{1.0f};
    std::vector<float> x{-9.0f};
    const auto r = run_captured([&] { linear_solve::m4828i("yl", s.sys, rhs, x, "Cumulative solution", errmes); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_EQ(x[0], c.x);
    EXPECT_EQ(s.sys.refinement.noiter, c.noiter);
    // The figures go back to the run at the pass's end, and the limit reaches the next pass.
    linear_solve::put_back(s.sys);
    EXPECT_EQ(ma28h.noiter, c.noiter);
    EXPECT_EQ(linear_solve::pass_system_of_run(run_context_of_run().pass_run()).refinement.maxit, c.maxit);
    if (c.last_iterate != 0.0f) {
      EXPECT_EQ(s.work.itrefy[0], c.last_iterate);
    }
    EXPECT_EQ(s.work.warnvalues[0], -1.0f) << "caller yl keeps the largest magnitudes";
  }
}

TEST_F(ResidualTest, AccuracyScanNeedsTheColumnsOfTheCondensedVariables) {
  // A refined solve for a caller that wants the warnings, with no condensed variables.
  older_factors_system s({2.0f}, {{1, 1, 3.0f}});
  s.sys.refinement.maxit = 2;
  const std::vector<float> rhs{1.0f};
  std::vector<float> x{0.0f};
  const auto r = run_captured([&] { linear_solve::m4828i("mzkv", s.sys, rhs, x, "Cumulative solution", errmes); });
  EXPECT_TRUE(r.stopped);
  EXPECT_NE((r.text + r.out).find("E-numTested/N mismatch"), std::string::npos) << r.text << r.out;
}

// The factors are those of the identity; the left-hand side read by the check couples each
// chosen column to the one before it with coefficient c, and the right-hand side puts big
// on the chosen column and 1 on the one before: the first solution of the chosen column is
// big, one step brings it to big - c, where it stays.
class AccuracyWarnings : public SageSolveTest {
 protected:
  struct coupled {
    int32_t column;
    float big, c;
  };
  // With `types_given`, the system carries those variable types instead of the run's.
  kopa_test::outcome solve(const std::vector<coupled>& columns, std::vector<float>& x, bool stop = true,
                           const std::vector<std::string>* types_given = nullptr) {
    const int32_t n = kvinc1.totrow;
    std::vector<float> d(static_cast<size_t>(n), 1.0f), rhs(static_cast<size_t>(n), 0.5f);
    std::vector<older_factors_system::entry> m;
    for (int32_t i = 1; i <= n; ++i) m.push_back({i, i, 1.0f});
    for (const auto& c : columns) {
      m.push_back({c.column, c.column - 1, c.c});
      rhs[static_cast<size_t>(c.column - 2)] = 1.0f;
      rhs[static_cast<size_t>(c.column - 1)] = c.big;
    }
    system_ = std::make_unique<older_factors_system>(d, m);
    if (types_given != nullptr) system_->sys.run.cvctp = *types_given;
    system_->sys.refinement.maxit = 10;
    x.assign(static_cast<size_t>(n), 0.0f);
    return run_captured([&] {
      linear_solve::m4828i("mzkv", system_->sys, rhs, x, "Cumulative solution", errmes);
      if (stop) termination::qdstop("");
    });
  }
  // The type letter of every condensed variable, and of the variable of column `column`.
  static void types(char all, int32_t column = 0, char letter = ' ') {
    int32_t first = 1;
    for (int32_t k = 1; k <= kvinc1.numcvc; ++k) {
      const bool here = column >= first && column < first + kvinc1.endcmp(k);
      kvinc1.cvctp.set(k, std::string(1, here ? letter : all));
      first += kvinc1.endcmp(k);
    }
  }
  // sage's system with the condensed variables' argument lists, so that columns have names.
  void load_named() {
    load({3, 2, 2, 1});
    std::string e;
    linear_solve::list_condensed_arguments(run_context_of_run().pass_run().names, e);
  }
  static std::string name_of(int32_t column) {
    std::string chr(160, ' '), e;
    int32_t lchar = 1;
    linear_solve::eqdvlh(column, run_context_of_run().pass_run().names, linear_solve::name_tables{}, chr, lchar, e);
    return chr.substr(0, static_cast<size_t>(lchar));
  }
  std::string errmes = std::string(60, ' ');
  std::unique_ptr<older_factors_system> system_;
};

TEST_F(AccuracyWarnings, ChangeVariableThatLostFourFigures) {
  load_named();
  // Column 2 a change variable's (7 after 7E+04), column 5 a percentage change's (0.05
  // after 500, below 0.1).
  types('c', 5, 'p');
  std::vector<float> x;
  const auto r = solve({{2, 7.0e4f, 69993.0f}, {5, 500.0f, 499.95f}}, x);
  EXPECT_EQ(x[1], 7.0f);
  EXPECT_NEAR(x[4], 0.05f, 1e-4);
  EXPECT_EQ(lines_with(r, "ITERATIVE REFINEMENT ACCURACY WARNINGS"), 1) << r.out;
  EXPECT_EQ(lines_with(r, "[Lose "), 1) << r.out;
  EXPECT_EQ(name_of(2), "x(\"fac2\",\"com1\")");
  EXPECT_EQ(lines_with(r, "  " + name_of(2) + ". Result:"), 1) << r.out;
  EXPECT_EQ(lines_with(r, "[Lose 4 figs.]"), 1) << r.out;
  EXPECT_EQ(lines_with(r, "[End of iterative refinement accuracy warnings for Cumulative solution]"), 1) << r.out;
  EXPECT_EQ(lines_with(r, "(There was 1 accuracy warning.)"), 1) << r.out;
  EXPECT_EQ(errmes, fixed_field::fit("W-Iterative refinement accuracy warnings", errmes.size()));
}

// The types come with the system the driver hands over, not from the run's records: the
// same column under a type the warnings pass over gives none.
TEST_F(AccuracyWarnings, TypesAreTheSystemsOwn) {
  load_named();
  types('c');
  const std::vector<std::string> other(static_cast<size_t>(kvinc1.numcvc), "x");
  std::vector<float> x;
  const auto r = solve({{2, 7.0e4f, 69993.0f}}, x, true, &other);
  EXPECT_EQ(x[1], 7.0f);
  EXPECT_EQ(lines_with(r, "ITERATIVE REFINEMENT ACCURACY WARNINGS"), 0) << r.out;
  const auto own = solve({{2, 7.0e4f, 69993.0f}}, x);
  EXPECT_EQ(lines_with(own, "[Lose 4 figs.]"), 1) << own.out;
}

TEST_F(AccuracyWarnings, TwelveWarningsTenShown) {
  load_named();
  types('c');
  std::vector<coupled> columns;
  for (int32_t k = 1; k <= 12; ++k) columns.push_back({2 * k, 7.0e4f, 69993.0f});
  std::vector<float> x;
  const auto r = solve(columns, x);
  EXPECT_EQ(lines_with(r, "[Lose 4 figs.]"), 10) << r.out;
  EXPECT_EQ(lines_with(r, "(%% Another 2 iterative refinement accurace warnings"), 1) << r.out;
  EXPECT_EQ(lines_with(r, "(There were 10 accuracy warnings.)"), 1) << r.out;

  // With debug option 42 all of them.
  mzdebg::debg[mzdebg::all_accuracy_warnings] = true;
  const auto all = solve(columns, x, false);
  EXPECT_EQ(lines_with(all, "[Lose 4 figs.]"), 12) << all.out;
  EXPECT_EQ(lines_with(all, "iterative refinement accurace warnings"), 0) << all.out;
}

// Factors of the identity, checked matrix [[1.25, -0.25], [2, 1.5]], right-hand side (1, 4):
// the first step lowers the sum of the ratios but raises the largest, the second raises
// the sum and lowers the largest; one each is not enough, the two end the refinement with
// the first step's iterate.
TEST_F(ResidualTest, TwoHalfBadStepsEndTheRefinement) {
  older_factors_system s({1.0f, 1.0f}, {{1, 1, 1.25f}, {1, 2, -0.25f}, {2, 1, 2.0f}, {2, 2, 1.5f}});
  s.sys.refinement.maxit = 10;
  mzdebg::debg[mzdebg::print_refinement_steps] = true;
  const std::vector<float> rhs{1.0f, 4.0f};
  std::vector<float> x(2);
  const auto r = run_captured([&] { linear_solve::m4828i("yl", s.sys, rhs, x, "Cumulative solution", errmes); });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(x, (std::vector<float>{1.75f, 0.0f}));
  EXPECT_EQ(s.sys.refinement.noiter, 1);
  EXPECT_EQ(s.work.itrefy, (std::vector<float>{0.5625f, 0.5f}));
  EXPECT_EQ(lines_with(r, "ITERATION number 1. NBAD = 1."), 1) << r.out;
  EXPECT_EQ(lines_with(r, "ITERATION number 2. NBAD = 2."), 1) << r.out;
}

}  // namespace
