// The structural singularity report on sage's left-hand side: the unmatched variable
// components and equations, as the analysis finds them and as given.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "../support/lu_records.h"
#include "../support/sage_system.h"
#include "../support/stops.h"
#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "lhs_of_closure.h"
#include "linear_solve/pass_system.h"
#include "linear_solve/equations_file.h"
#include "linear_solve/singularity_report.h"
#include "report_output.h"
#include "sage/linearised_equations.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/factor_storage.h"
#include "sparse_lu/mzmnz.h"
#include "model_program/run_context.h"

namespace {

using kopa_test::run_captured;
using report_output::citations;
using report_output::lines;
using report_output::on_terminal;
using report_output::without_citations;

using SingularityReport = lhs_of_closure::SageLhsTest;

// The unmatched rows and columns given by hand: the forms for a deficiency of 0, 1 and 3.
TEST_F(SingularityReport, FormsByDeficiency) {
  // The order of the square system. It also splits ikeep1: unmatched rows are stored from element
  // 1 and unmatched columns from element n + 1.
  const int32_t n = kvinc1.totrow;  // 40
  struct report_case {
    const char* what;
    int32_t strank;
    std::vector<int32_t> rows, columns;  // unmatched, in increasing order
    lines expected;                      // without the manual's references
    int topic1, topic2;
  };
  // The deficiency is totrow less strank, so 37 gives 40 - 37 = 3 and 41 gives 40 - 41 = -1. At
  // zero or below, only the rank line is printed. A deficiency of 1 has singular wording with the
  // name in quotes, and larger ones list the names one to a line.
  const report_case cases[] = {
      {"full rank", n, {}, {}, {"", " Structural rank is 40. Hence rank deficiency is 0."}, 1, 1},
      {"above full rank", n + 1, {}, {}, {"", " Structural rank is 41. Hence rank deficiency is -1."}, 1, 1},
      {"one short",
       n - 1,
       {17},
       {22},
       {"", " Structural rank is 39. Hence rank deficiency is 1.", "",
        " If the equations were used to solve for the other",
        "  39 endogenous variables, then it would not be possible", "  to solve for variable \"y(\"com1\")\".", " ",
        " ", " Equation \"E_p(\"com2\")\" would not be used.", " "},
       1,
       2},
      {"three short",
       n - 3,
       {1, 34, 40},
       {7, 39, 40},
       {"", " Structural rank is 37. Hence rank deficiency is 3.", " If the equations were used to solve for the other",
        "  37 endogenous variables, then it would not be possible", "   to solve for the following 3 variables.",
        "   z(\"com1\",\"com1\")", "   etot", "   walras", "", " The following 3 equations would not be used.",
        "  E_x(\"fac1\",\"com1\")", "  E_etot", "  E_cpi", ""},
       1,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, so a report that read entries beyond its own deficiency
    // would meet zeros and not old indices.
    std::fill(kvinc5.ikeep1.data().begin(), kvinc5.ikeep1.data().end(), 0);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      // For "three short", rows 1, 34 and 40 go to elements 1 to 3, and columns 7, 39 and 40 go to
      // elements 41 to 43.
      kvinc5.ikeep1(static_cast<int32_t>(i) + 1) = c.rows[i];
      kvinc5.ikeep1(n + static_cast<int32_t>(i) + 1) = c.columns[i];
    }
    const auto r = run_captured([&] {
      linear_solve::print_singularity_report(c.strank, kvinc1.totrow, kvinc5.ikeep1.data(),
                                             run_context_of_run().pass_run().names);
    });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    // The references are taken out of the text compared here and counted by topic below, so the
    // expected lines hold the message alone.
    EXPECT_EQ(without_citations(r.lines), on_terminal(c.expected)) << r.out;
    EXPECT_EQ(citations(r.out, "[TopicID:qdd3.15.1]"), c.topic1);
    EXPECT_EQ(citations(r.out, "[TopicID:qdd3.15.2]"), c.topic2);
  }
}

// The closure with the users' incomes e exogenous and the productivities a endogenous
// (three of each): the three income equations E_e(u), e(u) = etot, then share the one
// column etot, so the analysis finds the rank two short. The report names the unmatched
// variable components and equations as the analysis leaves them.
TEST_F(SingularityReport, NamesWhatTheAnalysisCannotMatch) {
  using sage_linear::variables::a;
  using sage_linear::variables::e;
  // Equal component counts let the two variables trade places with the number of endogenous
  // columns unchanged. Otherwise the matrix would no longer be square and the rank would fall
  // short for another reason.
  ASSERT_EQ(kvinc1.cvcncp(a), kvinc1.cvcncp(e));
  // The endogenous and exogenous counts of a variable change together, so that they still add up
  // to its component count.
  kvinc1.endcmp(e) = 0;
  kvinc1.excmp(e) = kvinc1.cvcncp(e);
  kvinc1.endcmp(a) = kvinc1.cvcncp(a);
  kvinc1.excmp(a) = 0;
  // Built only after the counts above have changed, so that the matrix is the one for the swapped
  // closure.
  const lhs_of_closure::coo m = lhs_of_closure::lhs();
  const int32_t n = kvinc1.totrow;
  ASSERT_EQ(m.cols, n);

  auto& mzmnz_vars = mzmnz::mzmnz_vars;
  const auto ne = static_cast<int32_t>(m.value.size());
  // The ne entries go to the front of the run's own arrays as value, row and column. The analysis
  // is given the first la elements of the value and row arrays, which leaves it room beyond the
  // entries, but just ne of the columns.
  std::copy(m.value.begin(), m.value.end(), mzmnz_vars.eqcoef.data().begin());
  std::copy(m.row.begin(), m.row.end(), mzmnz_vars.eqrow.data().begin());
  std::copy(m.col.begin(), m.col.end(), mzmnz_vars.eqcol.data().begin());
  const auto la = static_cast<size_t>(mzmnz_vars.mmnz48);
  // A view of ikeep1 and not a copy: what the analysis writes here is what the report reads
  // further down.
  std::span<int32_t> keep(kvinc5.ikeep1.data());
  ASSERT_GE(static_cast<int64_t>(keep.size()), sparse_lu::keep_layout::allocated(n));
  sparse_lu::ma48_controls controls;
  // Sets up the controls, so it has to come before the analysis that takes them.
  sparse_lu::ma48i(controls, mzdebg::debg);
  sparse_lu::ma48_info info;
  std::vector<int32_t> lindepj;
  sparse_lu::lu_analysis analysis;
  ma48mod::ma48a_clean(n, n, ne, 1, static_cast<int32_t>(la), std::span<float>(mzmnz_vars.eqcoef.data()).first(la),
                       std::span<int32_t>(mzmnz_vars.eqrow.data()).first(la),
                       std::span<int32_t>(mzmnz_vars.eqcol.data()).first(static_cast<size_t>(ne)),
                       keep.first(static_cast<size_t>(sparse_lu::keep_layout::allocated(n))), controls, info, lindepj,
                       analysis, kopa_test::run_reuse());
  ASSERT_EQ(info(1), -4);
  // The structural rank, 40 - 2 = 38, which is handed to the report as it stands.
  ASSERT_EQ(info(10), n - 2);

  const auto r = run_captured([&] {
    // ikeep1 is not refilled by hand here, so this also checks that the analysis leaves unmatched
    // rows and columns where the report looks for them.
    linear_solve::print_singularity_report(info(10), kvinc1.totrow, kvinc5.ikeep1.data(),
                                           run_context_of_run().pass_run().names);
  });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  // Rows 31 to 33 are the three income equations. One of them can take the column etot, here row
  // 32, and the other two are left over. Which one is matched depends on the order in which the
  // analysis works.
  EXPECT_EQ(kvinc5.ikeep1(1), 31);  // E_e("fin1")
  EXPECT_EQ(kvinc5.ikeep1(2), 33);  // E_e("fin3")
  // The two variables named are not in the income equations: they are the columns left without a
  // row once the other 38 are matched.
  EXPECT_EQ(without_citations(r.lines),
            on_terminal({"", " Structural rank is 38. Hence rank deficiency is 2.",
                         " If the equations were used to solve for the other",
                         "  38 endogenous variables, then it would not be possible",
                         "   to solve for the following 2 variables.", "   y(\"com3\")", "   d(\"com2\",\"fin3\")", "",
                         " The following 2 equations would not be used.", "  E_e(\"fin1\")", "  E_e(\"fin3\")", ""}))
      << r.out;
  EXPECT_EQ(citations(r.out, "[TopicID:qdd3.15.2]"), 2);
}

}  // namespace
