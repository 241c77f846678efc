// The approximate and accurate runs of a simulation with complementarities: the states of
// the bounded components found by the approximate run, the closure and shocks of the
// accurate run made from them, and the states checked at its end.
#include "model_program/complementarity_runs.h"
#include "model_program/complementarity_subintervals.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "coefficients/range_checks.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_program/main_program_state.h"
#include "model_program/model_setup.h"
#include "model_program/run_sequence.h"
#include "model_program/simulation_steps.h"
#include "model_tables/kvcomp.h"
#include "simulation/run_files.h"
#include "solution_files/shock_work_file.h"
#include "variables/pointer_lists.h"

namespace complementarity_runs {

namespace {

const stops::routine rn{"MZCPRUNS"};
using stops::error_class;

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }
std::string real(double v) { return std::string(m_str::str_from_re(static_cast<float>(v)).view()); }

std::string name_of(int32_t k) {
  return fixed_field::rtrim_copy(std::string_view(kvcomp_tables.cpchar(k)).substr(3, 20));
}

// The column of component c (from 1) of model variable v in the condensed system.
size_t column_of(const simulation_steps::state& s, int32_t v, int32_t c, std::string& errmes) {
  const auto it = std::find(s.model_variable.begin(), s.model_variable.end(), v);
  if (it == s.model_variable.end())
    stops::stop(rn, errmes, "E-Complementarity variable not in the condensed system", error_class::program);
  const auto k = static_cast<size_t>(it - s.model_variable.begin());
  if (c < 1 || c > kvinc1.cvcncp(static_cast<int64_t>(k) + 1))
    stops::stop(rn, errmes, "E-Complementarity component out of range", error_class::program);
  return static_cast<size_t>(s.first_column[k] + c - 1);
}

// Every component of every complementarity, free.
std::vector<component> components_of(const simulation_steps::state& s, std::string& errmes) {
  const auto& cp = kvcomp_tables;
  std::vector<component> all;
  for (int32_t k = 1; k <= cp.numcp; ++k) {
    const int32_t v = cp.cpint(1, k), kind = cp.cpint(2, k), r = cp.cpint(3, k);
    if (kind != 1 && kind != 2) stops::stop(rn, errmes, "E-Unexpected kind of complementarity bound", error_class::program);
    const auto it = std::find(s.model_variable.begin(), s.model_variable.end(), v);
    if (it == s.model_variable.end())
      stops::stop(rn, errmes, "E-Complementarity variable not in the condensed system", error_class::program);
    const int32_t n = kvinc1.cvcncp(static_cast<int64_t>(it - s.model_variable.begin()) + 1);
    for (int32_t c = 1; c <= n; ++c)
      all.push_back({k, c, column_of(s, v, c, errmes), column_of(s, r, c, errmes), cp.cpreal(1, k), kind == 1, 'f'});
  }
  return all;
}

// The level of a bounded component at the position `now` of the current subinterval.
double level(const simulation_steps::state& s, const component& c, const std::vector<double>& now) {
  return s.pre_levels[c.bounded] * std::exp((s.simulation[c.bounded] + now[c.bounded]) / 100.0);
}
bool beyond(const component& c, double v) { return c.lower ? v < c.bound : v > c.bound; }
std::string bound_word(const component& c) { return c.lower ? "lower" : "upper"; }
std::string what(const component& c) { return name_of(c.complementarity) + ", component " + std::to_string(c.number); }

}  // namespace

void closure_states(std::string& exogenous, std::string& shocked, std::string& errmes) {
  const auto& k1 = kvinc1;
  const auto& k5 = kvinc5;
  const int32_t totcol = k1.totcol, numcvc = k1.numcvc;
  const auto cvcncp = std::span<const int32_t>(k1.cvcncp.data()).first(static_cast<size_t>(numcvc));
  exogenous.assign(static_cast<size_t>(std::max(totcol, 1)), ' ');
  shocked = exogenous;
  pointer_lists::ssltc('x', 'n', std::span<const int32_t>(k1.excmp.data()).first(static_cast<size_t>(numcvc)),
                       k5.exlst.data(), cvcncp, totcol, numcvc, k5.mmlist, totcol, 1, exogenous, errmes);
  pointer_lists::ssltc('y', 'n', std::span<const int32_t>(k1.shcomp.data()).first(static_cast<size_t>(numcvc)),
                       k5.shlst.data(), cvcncp, totcol, numcvc, k5.mmlist, totcol, 1, shocked, errmes);
}

namespace {

complementarities::calculation_settings run_settings() {
  auto& ls = run_loop_state;
  return {kvinc1.method,   kvinc5.nmstsl,     std::span<int32_t>(kvinc5.mstsl), ls.ncalc,
          ls.extrap,       mzrcw1.autacc,     main_settings.svef,               mzrun1.dowr,
          model_counts.pgdods};
}

}  // namespace

void subinterval_head(state& cp, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCPHEAD");
  auto& r = mzrun1;
  auto& ms = main_settings;
  if (cplog8.cpsubtotonapprox && mzsubt1.nsubtoac > 0)
    mz_not_built("the subtotals of the approximate complementarity run (\"complementarity subtotals = accurate ;\" "
                 "works them out in the accurate run)",
                 "the complementarity runs are", errmes);
  // The approximate run keeps the closure: only the accurate run holds a bound.
  if (cplog7.cpskac)
    mz_not_built("a complementarity simulation without its accurate run", "the complementarity runs are", errmes);
  // A later subinterval starts from the states the one before left (or, redone, from those
  // it started from): components at their bounds are held there.
  if (r.ksinta > 1) carry_states(cp, run_loop_state.simulation, errmes);
  const complementarities::approx_request rq{.cpstar = ms.cpstar,
                                             .cpskac = cplog7.cpskac,
                                             .dsalls = ms.dsalls,
                                             .wtalls = ms.wtalls,
                                             .dolev = ms.dolev,
                                             .usoebc = r.usoebc,
                                             .ksinta = r.ksinta};
  complementarities::calculation_settings settings = run_settings();
  complementarities::mzcppr("approx", rq, settings, cp.saved, errmes);
  cplog1.cpdoap = true;
  cplog1.cpdoac = false;
  cplog2.cpvrsl = !mzdebg::debg[182];
  cpdbl2.cpsdon = cpdbl2.cpstot = 0.0;
  // The approximate run's steps are of equal length.
  cpdbl2.cpslen = cpdbl3.cpslenpreviousstep = 1.0 / std::max(1, kvinc5.mstsl[0]);
  cpdbl2.cpstot = cpdbl2.cpslen;
  // Subtotals are worked out in the accurate run.
  kvinc5.nsubto = 0;
}

void after_step(state& cp, const simulation_steps::state& s, std::string& errmes) {
  // The accurate run's first pass has done the writes of the simulation.
  if (cplog1.cpdoac) cplog1a.cpfstpasdoneaccrun = true;
  if (!cplog1.cpdoap) return;
  auto& r = mzrun1;
  if (cp.components.empty()) cp.components = components_of(s, errmes);
  for (component& c : cp.components) {
    // A component held at its bound from the start of the run stays there within it.
    if (c.held) continue;
    const char now = beyond(c, level(s, c, s.now)) ? 'b' : 'f';
    if (now == c.state) continue;
    c.state = now;
    if (main_settings.cprpsc)
      out(" [Complementarity " + what(c) + (now == 'b' ? ": crosses its " : ": is back within its ") + bound_word(c) +
          " bound " + real(c.bound) + " in step " + std::to_string(r.kstepa) + " of the approximate run.]");
  }
  if (cplog2.cpvrsl && r.nstep > 0) {
    cpdbl3.cpslenpreviousstep = cpdbl2.cpslen;
    cpdbl2.cpsdon = static_cast<double>(r.kstepa) / r.nstep;
    cpdbl2.cpstot = std::min(1.0, static_cast<double>(r.kstepa + 1) / r.nstep);
    if (r.kstepa < r.nstep)
      out("\\\\n Have completed " + real(cpdbl2.cpsdon) +
          " of the approximate run so far. If do not redo this next step, will have done\\\\n   " +
          real(cpdbl2.cpstot) + " by the end of this next step.");
  }
}

bool end_of_approximate_run(state& cp, simulation_steps::state& s, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCPEND");
  if (!cplog1.cpdoap) return false;
  if (cp.components.empty()) cp.components = components_of(s, errmes);
  const std::vector<double>& end = s.calculation[0];
  if (end.size() != s.kind.size()) stops::stop(rn, errmes, "E-Approximate run has no result", error_class::program);
  // The accurate run's closure is made from the user's.
  user_closure_back(cp, s, errmes);
  int32_t at_bound = 0;
  for (component& c : cp.components) {
    c.state = c.held ? held_state(cp, c, s, end, errmes) : beyond(c, level(s, c, end)) ? 'b' : 'f';
    if (c.state == 'b') ++at_bound;
  }
  out("\\\\n ===> End of approximate complementarity run: " + std::to_string(at_bound) +
      (at_bound == 1 ? " component is" : " components are") + " at its bound.");
  for (const component& c : cp.components)
    if (c.state == 'b') out("   Complementarity " + what(c) + " is at its " + bound_word(c) + " bound " + real(c.bound) + ".");
  cplog1.cpdoap = false;
  // A subtotal sums over the user's shocks; a state change replaces one by the shock to a
  // bound, which no subtotal names.
  if (at_bound > 0 && mzsubt1.nsubtoac > 0)
    mz_not_built("the subtotals of a complementarity run whose states change", "the complementarity runs are", errmes);

  // The accurate run's closure: a component at its bound exogenous and shocked to it, its
  // released component endogenous; the other shocks as the user gave them.
  std::string exogenous, shocked;
  closure_states(exogenous, shocked, errmes);
  std::vector<double> shock = subinterval_shocks(cp, s, errmes);
  for (const component& c : cp.components) {
    if (c.state != 'b') continue;
    if (exogenous[c.bounded] != 'n' || exogenous[c.released] != 'x') {
      out("\\\\n %% Complementarity " + what(c) + ": its bounded variable must be endogenous\\\\n   and its released "
          "variable exogenous in the closure.");
      stops::stop(rn, errmes, "E-Complementarity closure not as required", error_class::user);
    }
    exogenous[c.bounded] = 'x';
    shocked[c.bounded] = 'y';
    exogenous[c.released] = 'n';
    shocked[c.released] = 'n';
    const double start = s.pre_levels[c.bounded] * std::exp(s.simulation[c.bounded] / 100.0);
    if (!(start > 0.0)) stops::stop(rn, errmes, "E-Complementarity level not positive", error_class::user);
    shock[c.bounded] = 100.0 * (c.bound / start - 1.0);
  }
  release_to_path(cp, s, exogenous, shocked, shock, errmes);
  std::vector<float> shci;
  for (size_t col = 0; col < shocked.size() && col < s.kind.size(); ++col)
    if (shocked[col] == 'y') shci.push_back(static_cast<float>(shock[col]));
  auto& k1 = kvinc1;
  auto& k5 = kvinc5;
  const auto n = static_cast<size_t>(k1.numcvc);
  const auto list = [](const model_tables::column<int32_t>& c, int32_t len) {
    return std::span<const int32_t>(c.data()).first(static_cast<size_t>(std::max(len, 0)));
  };
  const auto counts = [n](const model_tables::column<int32_t>& c) { return std::span<const int32_t>(c.data()).first(n); };
  const std::span<const float> user_shocks(k5.shock.data().data(), static_cast<size_t>(k5.tshock));
  shock_work_file::write_closure(run_files::record.swkun, k1.numcvc,
                                 {counts(k1.excmp), counts(k1.endcmp), counts(k1.shcomp), list(k5.exlst, k5.texlst),
                                  list(k5.endlst, k5.tndlst), list(k5.shlst, k5.tshlst), user_shocks,
                                  std::span<const float>(shci)},
                                 mzpf1.uma28, errmes);
  for (size_t col = 0; col < s.kind.size(); ++col) {
    k5.cpxnap.set(static_cast<int64_t>(col) + 1, std::string(1, exogenous[col]));
    k5.cpshap.set(static_cast<int64_t>(col) + 1, std::string(1, shocked[col]));
  }
  complementarities::mzcpep(errmes);
  if (static_cast<int64_t>(shci.size()) > static_cast<int64_t>(k5.shock.size())) stops::stop(rn, errmes, "E-Accurate-run shocks beyond MMSHK", error_class::program);
  std::copy(shci.begin(), shci.end(), k5.shock.data().begin());
  k5.tshock = static_cast<int32_t>(shci.size());
  cplog9.cpstatechprevstep = true;

  // The accurate run: the user's settings, from the start of the subinterval.
  cplog1.cpdoac = true;
  cplog2.cpvrsl = false;
  complementarities::calculation_settings settings = run_settings();
  complementarities::mzcppr("accurate", {}, settings, cp.saved, errmes);
  k5.nsubto = mzsubt1.nsubtoac;
  simulation_steps::restart_subinterval(s, errmes);
  return true;
}

void check_accurate_run(const state& cp, const simulation_steps::state& s, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCPCHK");
  if (!cplog1.cpdoac) return;
  // The simulation at the end of the subinterval just done.
  const std::vector<double> at = at_end_of_subinterval(s);
  int32_t errors = 0;
  for (const component& c : cp.components) {
    const double v = s.pre_levels[c.bounded] * std::exp(at[c.bounded] / 100.0);
    const double tol = kvcomp_tables.cpbactol(c.complementarity) * std::max(1.0, std::abs(c.bound));
    std::string problem;
    if (c.state == 'f' && (c.lower ? v < c.bound - tol : v > c.bound + tol)) {
      problem = "not at its bound, but its level " + real(v) + " is beyond it";
    } else if (c.state == 'b') {
      // Held at its bound, the released variable moves the way that holds it there: above
      // the user's path at a lower bound, below it at an upper one.
      const double moved = released_above_path(cp, c, s, at, errmes);
      const double etol = kvcomp_tables.cpeactol(c.complementarity) * std::max(1.0, std::abs(at[c.released]));
      if (c.lower ? moved < -etol : moved > etol)
        problem = "at its bound, but its released variable moves " + real(moved) + " the other way";
    }
    if (problem.empty()) continue;
    ++errors;
    out("\\\\n %%WARNING. State/bound error: complementarity " + what(c) + " is " + problem + ".");
    termination::qdwrn("in", 1, "general");
  }
  if (errors > 0 && cplog6.cpsbef)
    stops::stop(rn, errmes, "E-State/bound errors in the accurate complementarity run", error_class::user);
}

}  // namespace complementarity_runs
