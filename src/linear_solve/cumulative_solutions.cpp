/*
 * Solves the right-hand-side columns of a pass in place, one after another. mzs3c multiplies the
 * columns of a block by the right-hand-side scale factors and hands the block to mzs1c, which
 * negates each column, solves it, checks its accuracy if asked and turns the result back into
 * unscaled values. Both take their scale vectors from roles, so the scaling before and after the
 * solve belongs together. The columns share the work arrays in sys, and sys.rhs holds only the
 * column in hand.
 */
#include "linear_solve/cumulative_solutions.h"

#include <algorithm>
#include <array>

#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/mzdebg.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "files/elapsed_time.h"
#include "linear_solve/failure_messages.h"
#include "linear_solve/lu_seconds.h"
#include "linear_solve/refinement.h"
#include "linear_solve/residual_check.h"

namespace linear_solve {

namespace {

constexpr std::string_view rname = "MZS1C ";
using qd_output::qd_to_out;

using model_tables::at;

// The scale factors of the right-hand side (before the solve) and of the solution (after
// it). The factorised matrix is diag(rscal) M diag(cscal) with M the left-hand side, or
// its transpose when the factors are those of the transposed matrix; solving with the
// transpose of that product swaps the roles of the two factors.
struct scale_roles {
  std::span<const float> rhs, solution;
};
scale_roles roles(const pass_system& sys) {
  if (sys.ludecomposetranspose) return {sys.cscal, sys.rscal};
  // A one-by-one example: with matrix 3, right-hand side 6, rscal 2 and cscal 5 the factorised
  // matrix is 2 * 3 * 5 = 30 and the scaled right-hand side 12. The solve gives 0.4, and 0.4 * 5 =
  // 2 is the solution of 3 x = 6.
  return {sys.rscal, sys.cscal};
}

// v may reach beyond the column: mzs3c passes everything from the start of column j onwards, and n
// alone keeps the scaling out of the columns that follow.
void scale_rows(std::span<float> v, std::span<const float> f, int32_t n) {
  for (int32_t i = 1; i <= n; ++i) v[at(i)] *= f[at(i)];
}

// The label of result column j: 64 characters, blank-padded.
std::string column_label(int32_t j) {
  if (j == 1) return fixed_field::fit("Cumulative solution", 64);
  std::string digits(12, ' '), e;
  int32_t len = 0;
  // Column 1 is the cumulative solution, so subtotal numbers lag the column by one: column 3
  // becomes "Subtotal number 2".
  qdpitc(j - 1, digits, len, e);
  return fixed_field::fit("Subtotal number " + digits.substr(0, static_cast<size_t>(len)), 64);
}

}  // namespace

void mzs1c(pass_system& sys, std::span<float> cols, int32_t ld, int32_t nsubto, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  // One clock serves two reports. Without subtotals it is restarted before the accuracy check, so
  // that solve and check are timed apart; with subtotals it runs on through the loop and gives the
  // total printed at the end.
  float start = cpu_seconds();
  const int32_t n = sys.totrow;
  const bool report_each = sys.rcpu && nsubto == 0;
  const lhs_entries lhs = lhs_of_pass(sys);
  const residual_work work = residual_work_of_pass(sys);
  const int32_t prints_refinement = sys.debg[mzdebg::print_refinement_steps] ? 1 : 0;
  for (int32_t j = 1; j <= nsubto + 1; ++j) {
    const std::string cldesc = column_label(j);
    const auto desc = fixed_field::rtrim(cldesc);
    qdaprw("before calculating " + std::string(desc), "", errmes);
    // Columns lie ld elements apart, but only their first n elements belong to the system; the
    // rest are left as they are.
    auto col = cols.subspan(static_cast<size_t>(j - 1) * static_cast<size_t>(ld), static_cast<size_t>(n));
    // The system solved is LHS x = -(right-hand side as built).
    std::transform(col.begin(), col.end(), col.begin(), [](float v) { return -v; });
    // col is about to become the solution, so the negated right-hand side is kept in sys.rhs,
    // where the accuracy checks below read it.
    std::copy(col.begin(), col.end(), sys.rhs.begin());
    if (sys.use48) std::copy(col.begin(), col.end(), sys.itrefy.begin());
    {
      const lu_seconds_scope timing(sys.lu_seconds.solves);
      m4828i("mzkv", sys, sys.rhs, col, cldesc, errmes);
    }
    if (sys.use48 && sys.info(1) != 0)
      yliflg("mzkv", "ma48c", 0, sys.info, " ", 0, " ", 0, " ", 0, 0, sys.records.singular->lhsing, errmes);
    if (report_each)
      qd_to_out('t', 0, " [CPU time for MA48C/MA28I is ", fortran_format::f12_2(cpu_seconds() - start), " seconds.]");
    if (sys.wrnens) {
      if (nsubto == 0) start = cpu_seconds();
      ylrsid(n, lhs, true, cldesc, sys.rhs, col, sys.itrefr, work, sys.records.accuracy, prints_refinement, sys.debg,
             errmes);
      if (report_each)
        qd_to_out('t', 0, " [CPU time for solution accuracy check is ", fortran_format::f12_2(cpu_seconds() - start),
                  " seconds.]");
    }
    // The check above must come before this step: until here col is still the solution of the
    // scaled system, matching the scaled right-hand side in sys.rhs. The second check runs on the
    // unscaled solution and is therefore given both scale vectors.
    if (sys.scaleq) {
      scale_rows(col, roles(sys).solution, n);
      if (sys.wrnens && sys.debg[mzdebg::print_refinement_steps])
        ylrsos(n, lhs, cldesc, sys.rhs, col, sys.itrefr, work, sys.records.accuracy, prints_refinement, sys.rscal,
               sys.cscal, sys.debg, errmes);
    }
    qdaprw("while calculating " + std::string(desc), "", errmes);
  }
  if (sys.rcpu && nsubto > 0)
    qd_to_out('t', 0, " [CPU time for solving all RH sides is ", fortran_format::f12_2(cpu_seconds() - start),
              " seconds.]");
}

void mzs3c(pass_system& sys, int32_t kstepa, int32_t kmstsl, int32_t nmstsl, int32_t nsubto, int32_t mmsbt,
           std::span<float> cumcol, int32_t mmnrow, std::span<float> mstsol, int32_t mbncol, std::string& errmes) {
  // Scales the right-hand sides of the columns from element 0 of cols, then solves them.
  const auto solve_block = [&](std::span<float> cols, int32_t ld) {
    // Scaling has to be finished before mzs1c, which copies each column to sys.rhs as it finds it.
    if (sys.scaleq)
      for (int32_t j = 1; j <= nsubto + 1; ++j)
        scale_rows(cols.subspan(static_cast<size_t>(j - 1) * static_cast<size_t>(ld)), roles(sys).rhs, sys.totrow);
    mzs1c(sys, cols, ld, nsubto, errmes);
  };
  solve_block(cumcol, mmnrow);
  qd_to_out('t', 0, " (Cumulative solution obtained.)");
  if (kstepa != 1 || kmstsl != 1) return;
  static constexpr std::array<std::string_view, 2> done{" (Second cumulative solution obtained.)",
                                                        " (Third cumulative solution obtained.)"};
  // The limit of 3 matches the two messages in done. Blocks are spaced by the capacity mmsbt + 1,
  // not by the nsubto + 1 columns in use: with mmsbt = 4 and mbncol = 1000, block 2 starts at
  // element 5000 and block 3 at 10000.
  for (int32_t k = 2; k <= std::min(nmstsl, 3); ++k) {
    solve_block(
        mstsol.subspan(static_cast<size_t>(k - 1) * static_cast<size_t>(mmsbt + 1) * static_cast<size_t>(mbncol)),
        mbncol);
    qd_to_out('t', 0, done[at(k - 1)]);
  }
}

}  // namespace linear_solve
