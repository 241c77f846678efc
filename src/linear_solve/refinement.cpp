/*
 * Solves the factorised system for one right-hand side and then improves the answer step by step
 * until the residuals stop getting better. m4828i gathers the debug options and runs solve_pass
 * once, or four times with different methods in test mode. solve_pass takes a first solution from
 * the factors, then repeats residual (ylrsid), judgement (nbad_step), correction solve and update,
 * and ends with the scan in accuracy_warnings. The residual check and the solves share work arrays
 * of pass_system, so each step must be done with them before the next one starts.
 */
#include "linear_solve/refinement.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/equations_file.h"
#include "linear_solve/failure_messages.h"
#include "linear_solve/residual_check.h"
#include "manref/qdmanref.h"
#include "sparse_lu/older_factors.h"
#include "sparse_lu/solve.h"

namespace linear_solve {

namespace {

constexpr std::string_view rname = "M4828I";
using m_str::str_from_int;
using m_str::str_from_re;
using qd_output::qd_to_out;

using model_tables::at;

// The debug options one pass of the solve follows.
struct pass_options {
  bool condition = false;       // 7: print the condition estimate
  bool steps = false;           // 10: print each step
  bool solver_refines = false;  // 77: MA48C refines instead
  bool no_nbad_stop = false;    // 229
  bool absolute = false;        // 231: judge by absolute residuals
};

// How much a refinement step adds to nbad: s, m the new sum and largest value, s0, m0
// those compared with.
int32_t nbad_step(double s, double m, double s0, double m0) {
  // Equal figures count as bad: a step that leaves both the sum and the maximum unchanged scores
  // 2. One figure worse and the other strictly better scores 1, e.g. s 0.012 against 0.010 with m
  // 0.003 against 0.004.
  if (s >= s0 && m >= m0) return 2;
  if ((s > s0 && m < m0) || (s < s0 && m > m0)) return 1;
  return 0;
}

// One MA48C solve with job of rhs into x (rhs is overwritten); a failure is explained.
void solve48(pass_system& sys, int32_t job, std::span<float> rhs, std::span<float> x, std::string& errmes) {
  const int32_t n = sys.totrow;
  std::array<float, 3> error{};
  sparse_lu::ma48c(n, n, sys.ludecomposetranspose, job, sys.views.mmnz48, sys.views.eqcoef, sys.views.eqrow, sys.keep,
                   sys.controls, rhs, x, error, sys.simrw, sys.iww, sys.info, sys.debg);
  if (sys.info(1) != 0)
    yliflg(" ", "ma48c", 0, sys.info, " ", 0, " ", 0, " ", 0, 0, sys.records.singular->lhsing, errmes);
}

// The older factors' solve in place in v.
void solve28(pass_system& sys, std::span<float> v) {
  sparse_lu::ma28c(sys.totrow, sys.views.eqcoef, std::min(sys.views.mmnz2, sys.views.mmnz1), sys.views.eqcol, sys.keep,
                   v, sys.simrw, 1);
}

// The accuracy-warning scan over the endogenous columns of the condensed variables.
void accuracy_warnings(const pass_system& sys, std::span<const float> x, std::string_view cldesc, std::string& errmes) {
  const int32_t n = sys.totrow;
  const bool all = sys.debg[mzdebg::all_accuracy_warnings], any_type = sys.debg[mzdebg::accuracy_warnings_all_types];
  const auto numcvc = static_cast<int32_t>(sys.run.endcmp.size());
  if (numcvc < 1 && n != 0)
    stops::stop(stops::routine{rname}, errmes, "E-numTested/N mismatch", stops::error_class::program);
  // numtested is the last column already covered. The endcmp counts split x into consecutive
  // blocks, one per condensed variable: counts 3 and 2 give columns 1 to 3, then 4 to 5.
  int32_t numtested = 0, nwarn = 0;
  bool shown = false;
  const std::string desc(fixed_field::rtrim(cldesc));
  for (int32_t k = 1; k <= numcvc; ++k) {
    const int32_t count = sys.run.endcmp[at(k)];
    // Tested before the block is read, so i stays within column n. The test after the loop catches
    // counts that add up to less than n.
    if (count > n - numtested)
      stops::stop(stops::routine{rname}, errmes, "E-numTested/N mismatch", stops::error_class::program);
    // A variable without a type gets a blank, which is neither 'p' nor 'c', so its columns are
    // reported only with any_type.
    const std::string& cvctp = at(k) < sys.run.cvctp.size() ? sys.run.cvctp[at(k)] : std::string();
    const char type = cvctp.empty() ? ' ' : cvctp[0];
    for (int32_t i = numtested + 1; i <= numtested + count; ++i) {
      const float v = std::abs(x[at(i)]);
      // Leaving out tiny results also keeps zero out of the division below.
      if (v <= 1.1920929E-07f) continue;
      const float reached = sys.itrefaccwarnvalues[at(i)];
      // Powers of ten between the largest magnitude met during refinement and the final one. With
      // reached 5 and v 0.002 the quotient is 2500 and figs about 3.4, so the column is a
      // candidate; with v 0.02 figs is about 2.4 and it is passed over.
      const float figs = std::log10(reached / v);
      if (figs < 3.0f) continue;
      if (!any_type && !((type == 'p' && v >= 0.1f) || (type == 'c' && v >= 5.0f))) continue;
      if (++nwarn == 1) {
        qd_to_out('t', 0, "\\\\n ITERATIVE REFINEMENT ACCURACY WARNINGS\\\\n --------------------------------------");
        qd_to_out('t', 0, " %%WARNING. Relatively large changes during iterative refinement indicate\\\\n   that the ",
                  desc, " results for the following variables");
        qd_to_out(
            't', 0,
            "   may not be very accurate. Please be careful when using/reporting\\\\n   results for these variables.");
        qd_to_out(
            't', 0,
            " [NOTE. If you are able to backsolve for these variables,\\\\n         you may avoid these problems.]");
        shown = true;
      }
      // Columns past the tenth are still counted, because the closing line prints nwarn - 10.
      if (nwarn > 10 && !all) continue;
      std::string name(160, ' '), e;
      int32_t lchar = 1;
      eqdvlh(i, sys.run.names, name_tables{}, name, lchar, e);
      // figs is cut to a whole number, so 3.4 prints as 3; the second text serves values above 11.
      const std::string lose = figs >= 1.0f && figs <= 11.0f
                                   ? "\\\\b [Lose " + std::to_string(static_cast<int32_t>(figs)) + " figs.]"
                                   : std::string("\\\\b [Lose at least 10 figs.]");
      qd_to_out('t', 0, "  ", name.substr(0, static_cast<size_t>(std::clamp<int32_t>(lchar, 0, 160))),
                ". Result:", str_from_re(x[at(i)]), ", \\\\bOne candidate:", str_from_re(reached), lose);
      termination::qdwrn("in", 1, "accuracy");
      fixed_field::put_result(errmes, "W-Iterative refinement accuracy warnings");
    }
    numtested += count;
  }
  if (numtested != n) stops::stop(stops::routine{rname}, errmes, "E-numTested/N mismatch", stops::error_class::program);
  if (nwarn > 10 && !all)
    qd_to_out('t', 0, " (%% Another ", str_from_int(nwarn - 10),
              " iterative refinement accurace warnings\\\\n  for this RHS have been suppressed.)");
  if (shown) {
    qd_to_out('t', 0, " [End of iterative refinement accuracy warnings for ", desc, "]\\\\n");
    std::string e;
    qdmanref::manreftt("qdd9.7.6", "[See section 7.6 of QDD-9.]", e);
  }
}

// One solve of rhs into x with refinement and the accuracy-warning scan.
void solve_pass(std::string_view caller, pass_system& sys, const lhs_entries& lhs, const residual_work& work,
                std::span<const float> rhs, std::span<float> x, std::string_view cldesc, const pass_options& o,
                std::string& errmes) {
  const auto n = static_cast<size_t>(std::max(sys.totrow, 0));
  const bool yl = fixed_field::rtrim(caller) == "yl";
  // abrd is also the array in which the residual check sums magnitudes (lhsabv), so each ylrsid
  // call overwrites it. It holds a right-hand side only between a copy and the solve that follows.
  auto r = sys.itrefr.first(n), y = sys.itrefy.first(n), abrd = sys.itrfar.first(n), xs = x.first(n);
  const auto rh = rhs.first(n);
  auto warnvalues = sys.itrefaccwarnvalues.first(n);
  int32_t nbad = 0;
  refinement_figures& figures = sys.refinement;
  figures.noiter = 0;
  figures.errmax = 0.0f;

  // The first solution.
  if (sys.use48) {
    figures.maxit = sys.controls.i(9);
    std::copy(rh.begin(), rh.end(), abrd.begin());
    // Job 4 leaves the refinement to MA48C. The loop below is then skipped, and so is the warning
    // scan, whose warnvalues have not been filled in this pass. Without sys.itref the job is 2
    // whatever the option says.
    const int32_t job = sys.itref && o.solver_refines ? 4 : 2;
    solve48(sys, job, abrd, xs, errmes);
    if (job == 4) return;
  } else {
    std::copy(rh.begin(), rh.end(), xs.begin());
    solve28(sys, xs);
  }
  if (figures.maxit == 0 || !sys.itref) return;

  // Refinement: y the iterate, x the last accepted one.
  std::copy(xs.begin(), xs.end(), y.begin());
  const auto absmax = [](std::span<const float> v) {
    float m = 0.0f;
    for (const float e : v) m = std::max(m, std::abs(e));
    return m;
  };
  const float normx = absmax(xs), normrh = absmax(rh);
  // Starts the running maxima at the first solution. Values left from an earlier right-hand side
  // would otherwise show up as changes.
  if (!yl) std::transform(xs.begin(), xs.end(), warnvalues.begin(), [](float v) { return std::abs(v); });
  if (figures.maxit < 0)
    stops::stop(stops::routine{rname}, errmes, "E-Should not reach here", stops::error_class::program);
  residual_ratios accepted;
  double sumrs0 = 0.0, maxrs0 = 0.0;
  for (int32_t iterat = 0;; ++iterat) {
    // A backstop: noiter keeps step with iterat on every pass that goes on, so the break at noiter
    // == maxit comes first. With maxit 3 the last pass is iterat 3.
    if (iterat > figures.maxit)
      stops::stop(stops::routine{rname}, errmes, "E-Should not reach here", stops::error_class::program);
    // This is the residual of the iterate y, not of x. The empty accuracy_figures is allowed
    // because its pointers are not touched when warn is false.
    const residual_ratios now = ylrsid(sys.totrow, lhs, false, cldesc, rh, y, r, work, {}, 0, sys.debg, errmes);
    double sumres = 0.0, maxres = 0.0;
    // Summed now because the correction solve below overwrites r.
    for (const float e : r) {
      const float a = std::abs(e);
      sumres += a;
      maxres = std::max(maxres, static_cast<double>(a));
    }
    if (iterat == 0) {
      // A zero residual leaves nothing to correct, so the first solution stands.
      if (maxres == 0.0) break;
      accepted = now;
    } else {
      // nbad adds up over the steps and is not reset, so two steps of score 1 end the refinement
      // just as one of score 2 does. A single mixed step is still accepted.
      nbad += o.absolute ? nbad_step(sumres, maxres, sumrs0, maxrs0)
                         : nbad_step(now.sumresidrat, now.maxresidrat, accepted.sumresidrat, accepted.maxresidrat);
      if (o.steps) {
        const auto f = [](double v) { return str_from_re(static_cast<float>(v)); };
        if (o.absolute) {
          qd_to_out('t', 0, "ITERATION number ", str_from_int(iterat), ". NBAD = ", str_from_int(nbad),
                    ". SUMRES=", f(sumres), ", SUMRS0=", f(sumrs0), ".");
          qd_to_out('t', 0, "MAXRES=", f(maxres), ", MAXRS0=", f(maxrs0), " [0 ones from previous iteration]");
        } else {
          qd_to_out('t', 0, "ITERATION number ", str_from_int(iterat), ". NBAD = ", str_from_int(nbad),
                    ". SumResidRat=", f(now.sumresidrat), ", SumResidRat0=", f(accepted.sumresidrat), ".");
          qd_to_out('t', 0, "MaxResidRat=", f(now.maxresidrat), ", MaxResidRat0=", f(accepted.maxresidrat),
                    " [0 ones from previous iteration]");
        }
      }
      // Each tested value ends up as a divisor. The estimate is the relative size of the last
      // correction over the relative residual: errmax 0.001, normx 10, maxres 1E-06 and normrh 1
      // give 1E-04 / 1E-06 = 100.
      if (maxres != 0.0 && normx != 0.0f && normrh != 0.0f) {
        const float q = figures.errmax / normx;
        const auto cond = static_cast<float>(static_cast<double>(q) / (maxres / normrh));
        if (o.condition)
          qd_to_out('t', 0, "(\"Condition\" estimate=", str_from_re(cond), ", Iteration number=", str_from_int(iterat),
                    ")");
      }
      // The break comes before the copy into x, so a rejected y is dropped and x stays at the
      // iterate accepted before it.
      if (nbad > 1 && !o.no_nbad_stop) break;
      accepted = now;
      ++figures.noiter;
      std::copy(y.begin(), y.end(), xs.begin());
      if (figures.noiter == figures.maxit || maxres == 0.0) break;
    }
    // The correction: r becomes the solution of LHS r = residual.
    if (sys.use48) {
      // solve48 overwrites its right-hand side, so the residual goes through abrd and r is free to
      // receive the correction.
      std::copy(r.begin(), r.end(), abrd.begin());
      solve48(sys, 2, abrd, r, errmes);
    } else {
      solve28(sys, r);
    }
    figures.errmax = absmax(r);
    for (size_t i = 0; i < n; ++i) {
      y[i] += r[i];
      // The maxima take in the new iterate before it is judged, so a step that is then rejected
      // still counts as a change.
      if (!yl) warnvalues[i] = std::max(warnvalues[i], std::abs(y[i]));
    }
    sumrs0 = sumres;
    maxrs0 = maxres;
  }
  // Reached from each break of the loop, so the scan compares the accepted x with the maxima even
  // when no step was needed.
  if (!yl) accuracy_warnings(sys, xs, cldesc, errmes);
}

}  // namespace

lhs_entries lhs_of_pass(const pass_system& sys) {
  lhs_entries l;
  l.lhsst = sys.lhscst;
  l.lhsnz = sys.lhsnz;
  l.coefor = sys.views.eqcoef;
  l.color = sys.views.eqcol;
  const std::span<const int32_t> rows = sys.views.eqrow;
  // ylrsid indexes rowor by k alone but coefor and color from lhsst, so only the rows are cut to
  // start at the first entry. With lhsst 101, entry 1 is coefor(101), color(101) and rowor(1).
  l.rowor = sys.use48 ? rows : rows.subspan(at(sys.lhsrst));
  l.use48 = sys.use48;
  l.keep = sys.keep;
  l.ludecomposetranspose = sys.ludecomposetranspose;
  return l;
}

// These arrays double as solver space: itrfar carries right-hand sides to MA48C and simrw is work
// for both solvers. The sums therefore last only until the next solve.
residual_work residual_work_of_pass(const pass_system& sys) { return {sys.itrfdr, sys.itrfar, sys.simrw}; }

void m4828i(std::string_view caller, pass_system& sys, std::span<const float> rhs, std::span<float> x,
            std::string_view cldesc, std::string& errmes) {
  const lhs_entries lhs = lhs_of_pass(sys);
  const residual_work work = residual_work_of_pass(sys);
  // Options 77, 229 and 231 are off once the test of the refinement methods has run.
  const auto on = [&](mzdebg::option o) { return sys.debg[o] && !sys.refinement_tested; };
  const auto options = [&] {
    return pass_options{sys.debg[mzdebg::print_condition_estimate], sys.debg[mzdebg::print_refinement_steps],
                        on(mzdebg::ma48c_refinement), on(mzdebg::no_stop_on_bad_iterations),
                        on(mzdebg::compare_residual_sums)};
  };
  if (!sys.debg[mzdebg::test_refinement_methods]) {
    solve_pass(caller, sys, lhs, work, rhs, x, cldesc, options(), errmes);
    return;
  }
  // Test mode: the same right-hand side by four methods, each followed by its residual.
  const bool no_stop_before = on(mzdebg::no_stop_on_bad_iterations);
  struct method {
    bool solver_refines, no_nbad_stop, absolute;
  };
  // Method 2 hands the refinement to MA48C; with the older factors it does the same as method 1.
  // Methods 3 and 4 judge by residual ratios, without and with the nbad stop. Method 4 runs last,
  // so its solution is the one left in x.
  const std::array<method, 4> methods{
      {{false, no_stop_before, true}, {true, no_stop_before, true}, {false, true, false}, {false, false, false}}};
  for (int32_t kpass = 1; kpass <= 4; ++kpass) {
    const method& m = methods[at(kpass)];
    pass_options o = options();
    o.solver_refines = m.solver_refines;
    o.no_nbad_stop = m.no_nbad_stop;
    o.absolute = m.absolute;
    solve_pass(caller, sys, lhs, work, rhs, x, cldesc, o, errmes);
    // Computed afresh from x, because after a pass itrefr may hold the residual of a rejected
    // iterate or, after a job 4 solve, nothing from that pass.
    const residual_ratios res = ylrsid(sys.totrow, lhs, false, cldesc, rhs, x, sys.itrefr, work, {}, 0, sys.debg, errmes);
    qd_to_out('t', 0, " KPASS=", str_from_int(kpass),
              ". SumResidRat=", str_from_re(static_cast<float>(res.sumresidrat)),
              ", MaxResidRat=", str_from_re(static_cast<float>(res.maxresidrat)));
  }
  sys.refinement_tested = true;
}

}  // namespace linear_solve
