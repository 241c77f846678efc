// The approximate and accurate runs of a simulation with complementarities: the states of
// the bounded components followed by the approximate run (its steps redone up to a
// crossing, its closure changed from the next step on), the closure and shocks of the
// accurate run made from the states it ends in, and the states checked at the end.
#include "model_program/complementarity_runs.h"
#include "model_program/complementarity_subintervals.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "coefficients/range_checks.h"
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
size_t column_of(const simulation_steps::state& s, const run_context& rc, int32_t v, int32_t c, std::string& errmes) {
  const auto it = std::find(s.model_variable.begin(), s.model_variable.end(), v);
  if (it == s.model_variable.end())
    stops::stop(rn, errmes, "E-Complementarity variable not in the condensed system", error_class::program);
  const auto k = static_cast<size_t>(it - s.model_variable.begin());
  if (c < 1 || c > rc.variables.cvcncp(static_cast<int64_t>(k) + 1))
    stops::stop(rn, errmes, "E-Complementarity component out of range", error_class::program);
  return static_cast<size_t>(s.first_column[k] + c - 1);
}

// Every component of every complementarity, free.
std::vector<component> components_of(const simulation_steps::state& s, const run_context& rc, std::string& errmes) {
  std::vector<component> all;
  for (int32_t k = 1; k <= kvcomp_tables.numcp; ++k) {
    const int32_t v = kvcomp_tables.cpint(1, k), kind = kvcomp_tables.cpint(2, k), r = kvcomp_tables.cpint(3, k);
    if (kind != 1 && kind != 2) stops::stop(rn, errmes, "E-Unexpected kind of complementarity bound", error_class::program);
    const auto it = std::find(s.model_variable.begin(), s.model_variable.end(), v);
    if (it == s.model_variable.end())
      stops::stop(rn, errmes, "E-Complementarity variable not in the condensed system", error_class::program);
    const int32_t n = rc.variables.cvcncp(static_cast<int64_t>(it - s.model_variable.begin()) + 1);
    for (int32_t c = 1; c <= n; ++c)
      all.push_back({k, c, column_of(s, rc, v, c, errmes), column_of(s, rc, r, c, errmes), kvcomp_tables.cpreal(1, k),
                     kind == 1, 'f'});
  }
  return all;
}

// A bounded component's level at the position `at` of the current subinterval, and the
// position of a level (the state's coordinates: a percentage-change column in logs).
double level(const simulation_steps::state& s, const component& c, const std::vector<double>& at) {
  const double z = s.simulation[c.bounded] + at[c.bounded];
  return s.kind[c.bounded] == 'p' ? s.pre_levels[c.bounded] * std::exp(z / 100.0) : s.pre_levels[c.bounded] + z;
}
double position_of_level(const simulation_steps::state& s, const component& c, double v) {
  const double pre = s.pre_levels[c.bounded];
  return (s.kind[c.bounded] == 'p' ? 100.0 * std::log(v / pre) : v - pre) - s.simulation[c.bounded];
}
bool beyond(const component& c, double v) { return c.lower ? v < c.bound : v > c.bound; }
std::string bound_word(const component& c) { return c.lower ? "lower" : "upper"; }
std::string what(const component& c) { return name_of(c.complementarity) + ", component " + std::to_string(c.number); }

// The position of column `col` on its own shock path at the part `f` of the current
// subinterval, in the subinterval's coordinates (the path's position in the whole
// simulation less where the simulation stood at the subinterval's start): the shock w of
// the whole simulation applied as the steps apply it, linearly in levels for a percentage
// change.
double on_path(const simulation_steps::state& s, const run_context& rc, size_t col, double w, double f,
               std::string& errmes) {
  const double at = rc.method.sidone + f * rc.method.silen;
  return user_path(s.kind[col], w, at, rn, errmes) - s.simulation[col];
}

// How far a component is inside its state at the position `at` (the part `f` of the
// subinterval), negative when it has left it: a free one, the distance of its level from
// its bound; one at its bound, how far its released component lies from its own shock
// path in the direction that holds the bounded one there.
double inside(const state& cp, const simulation_steps::state& s, const run_context& rc, const component& c,
              const std::vector<double>& at, double f, std::string& errmes) {
  if (c.state == 'f') {
    const double d = position_of_level(s, c, c.bound) - at[c.bounded];
    return c.lower ? -d : d;
  }
  const double dev = at[c.released] - on_path(s, rc, c.released, cp.user_shock[c.released], f, errmes);
  return c.lower ? dev : -dev;
}

// The tolerance of that distance: the complementarity's variable tolerance (of the level,
// relative to at least 1) for a free component, its expression tolerance for one at its
// bound.
double tolerance(const simulation_steps::state& s, const component& c) {
  if (c.state != 'f') return kvcomp_tables.cpeactol(c.complementarity);
  const double t = kvcomp_tables.cpbactol(c.complementarity) * std::max(1.0, std::abs(c.bound));
  return s.kind[c.bounded] == 'p' && c.bound != 0.0 ? 100.0 * t / std::abs(c.bound) : t;
}

}  // namespace

void closure_states(const run_context& rc, std::string& exogenous, std::string& shocked, std::string& errmes) {
  const auto& closure = rc.closure;
  const int32_t totcol = rc.system.totcol, numcvc = rc.system.numcvc;
  exogenous.assign(static_cast<size_t>(std::max(totcol, 1)), ' ');
  shocked = exogenous;
  pointer_lists::ssltc('x', 'n', closure.excmp, closure.exlst, closure.cvcncp, totcol, numcvc, closure.mmlist, totcol,
                       1, exogenous, errmes);
  pointer_lists::ssltc('y', 'n', closure.shcomp, closure.shlst, closure.cvcncp, totcol, numcvc, closure.mmlist, totcol,
                       1, shocked, errmes);
}

void closure_of_states(const state& cp, simulation_steps::state& s, run_context& rc, std::string& exogenous,
                       std::string& shocked, std::string& errmes) {
  if (cp.user_exogenous.size() < static_cast<size_t>(std::max(rc.system.totcol, 0)))
    stops::stop(rn, errmes, "E-User closure not kept", error_class::program);
  exogenous = cp.user_exogenous;
  shocked = cp.user_shocked;
  s.subtotal_moves.clear();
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
    s.subtotal_moves.emplace_back(c.released, c.bounded);
  }
  put_back_run_closure(rc, exogenous, shocked, errmes);
}

namespace {

// The components, and the user's closure and shocks, taken once from the closure the
// steps start in.
void take_components(state& cp, const simulation_steps::state& s, const run_context& rc, std::string& errmes) {
  if (!cp.components.empty()) return;
  cp.components = components_of(s, rc, errmes);
  // A percentage-change variable's levels, and so its bound, are positive.
  for (const component& c : cp.components)
    if (s.kind[c.bounded] == 'p' && !(s.pre_levels[c.bounded] > 0.0 && c.bound > 0.0)) {
      out("\\\\n %% Complementarity " + what(c) + ": the level " + real(s.pre_levels[c.bounded]) + " and the bound " +
          real(c.bound) + "\\\\n   of a percentage-change variable must be positive.");
      stops::stop(rn, errmes, "E-Complementarity level not positive", error_class::user);
    }
  closure_states(rc, cp.user_exogenous, cp.user_shocked, errmes);
  cp.user_shock.assign(s.kind.size(), 0.0);
  for (size_t k = 0; k < s.shocked_column.size(); ++k)
    cp.user_shock[static_cast<size_t>(s.shocked_column[k])] = s.total_shock[k];
}


// The shocks of a closure (one per shocked column, in column order) on record "SHCI" of
// the shock work file and in the run's shock vector, and the steps' closure taken again.
void put_shocks(simulation_steps::state& s, run_context& rc, const std::vector<float>& shci, std::string& errmes) {
  if (static_cast<int64_t>(shci.size()) > std::min<int64_t>(rc.arrays.mmshk, rc.arrays.shock_capacity))
    stops::stop(rn, errmes, "E-Complementarity shocks beyond MMSHK", error_class::program);
  shock_work_file::write_shci(rc.files->swkun, shci, errmes);
  put_back_shocks(rc, shci);
  simulation_steps::take_closure(s, rc, errmes);
}

// The shock of every shocked column of the run's closure for the next step (from the part
// cpsdon of the subinterval over the part cpslen of it), as the total that the split of
// the steps of varying length turns into that step's shock: a column on its own shock path
// keeps the user's shock; a component at its bound is shocked to its bound, a released
// component back at its own shock path, both within this step.
std::vector<float> shocks_of_next_step(const state& cp, const simulation_steps::state& s, const run_context& rc,
                                       const complementarity_run& run, std::string& errmes) {
  const double a = rc.method.silen * run.cpslen;
  const double b = rc.method.sidone + run.cpsdon * rc.method.silen;
  const double end = run.cpsdon + run.cpslen;
  std::vector<double> target(s.kind.size(), std::nan(""));
  for (const component& c : cp.components) {
    if (c.state == 'b') target[c.bounded] = position_of_level(s, c, c.bound);
    else if (c.moved) target[c.released] = on_path(s, rc, c.released, cp.user_shock[c.released], end, errmes);
  }
  std::vector<float> shci;
  const auto& cpshap = rc.arrays.cpshap;
  for (size_t col = 0; col < static_cast<size_t>(rc.system.totcol); ++col) {
    if (cpshap(static_cast<int64_t>(col) + 1)[0] != 'y') continue;
    if (std::isnan(target[col])) {
      shci.push_back(static_cast<float>(cp.user_shock[col]));
      continue;
    }
    const double step = target[col] - s.now[col];
    if (s.kind[col] != 'p') {
      shci.push_back(static_cast<float>(step / a));
      continue;
    }
    const double r = 100.0 * std::expm1(step / 100.0), d = 100.0 * a - b * r;
    if (d == 0.0) stops::stop(rn, errmes, "E-Partition shock error", error_class::user);
    shci.push_back(static_cast<float>(100.0 * r / d));
  }
  return shci;
}

// The part of the subinterval the step after one ending at `done` ends at: the next of the
// approximate run's grid of equal steps (a step redone short is followed by the rest of
// the step it replaced).
double next_target(double done, int32_t steps) {
  const double n = std::max(1, steps);
  const double k = std::floor(done * n + 1e-9) + 1.0;
  return k >= n ? 1.0 : k / n;
}

// The state changes of a step: each component's new state, reported, and the closure of
// the run changed from the next step on.
void change_states(state& cp, simulation_steps::state& s, run_context& rc, const std::vector<size_t>& changing,
                   std::string& errmes) {
  if (changing.empty()) return;
  for (const size_t k : changing) {
    component& c = cp.components[k];
    c.state = c.state == 'b' ? 'f' : 'b';
    if (c.state == 'b') c.moved = true;
    if (rc.method.cprpsc)
      out(" [Complementarity " + what(c) + (c.state == 'b' ? ": crosses its " : ": is back within its ") +
          bound_word(c) + " bound " + real(c.bound) + " in step " + std::to_string(rc.position.kstepa) +
          " of the approximate run.]");
  }
  std::string exogenous, shocked;
  closure_of_states(cp, s, rc, exogenous, shocked, errmes);
  complementarity_run run = rc.complementarity;
  run.closure_changed = true;
  run.cpstatechthisstep = true;
  put_back(rc, run);
}

// A state found at the end of the approximate run (a run without steps of varying length
// keeps its closure, that of the states it started from, and reports crossings only).
void report_crossings(state& cp, const simulation_steps::state& s, const run_context& rc) {
  for (component& c : cp.components) {
    // One held at its bound from the start of the run stays there within it.
    if (c.held) continue;
    const char now = beyond(c, level(s, c, s.now)) ? 'b' : 'f';
    if (now == c.state) continue;
    c.state = now;
    if (rc.method.cprpsc)
      out(" [Complementarity " + what(c) + (now == 'b' ? ": crosses its " : ": is back within its ") + bound_word(c) +
          " bound " + real(c.bound) + " in step " + std::to_string(rc.position.kstepa) + " of the approximate run.]");
  }
}

// Where the run ends in the current subinterval: the extrapolation's result, or the one
// calculation's.
const std::vector<double>& run_end(const simulation_steps::state& s, const run_context& rc) {
  return rc.method.extrap && !s.subinterval.empty() ? s.subinterval : s.calculation[0];
}

// Each component's state against the results at the end of a run: a free one within its
// bound, one at its bound with its released variable moved from its own shock the way that
// holds it there, within the complementarity's tolerances. Warnings, or an error with
// "complementarity state/bound_error = fatal ;".
void check_states(const state& cp, const simulation_steps::state& s, const run_context& rc, std::string& errmes) {
  const std::vector<double>& end = run_end(s, rc);
  if (end.size() != s.kind.size()) stops::stop(rn, errmes, "E-Complementarity run has no result", error_class::program);
  int32_t errors = 0;
  for (const component& c : cp.components) {
    const double v = level(s, c, end);
    std::string problem;
    if (c.state == 'f' && inside(cp, s, rc, c, end, 1.0, errmes) < -tolerance(s, c)) {
      problem = "not at its bound, but its level " + real(v) + " is beyond it";
    } else if (c.state == 'b') {
      const double moved = inside(cp, s, rc, c, end, 1.0, errmes);
      if (moved < -tolerance(s, c) * std::max(1.0, std::abs(cp.user_shock[c.released])))
        problem = "at its bound, but its released variable moves " + real(c.lower ? moved : -moved) + " the other way";
    }
    if (problem.empty()) continue;
    ++errors;
    out("\\\\n %%WARNING. State/bound error: complementarity " + what(c) + " is " + problem + ".");
    termination::qdwrn("in", 1, "general");
  }
  if (errors > 0 && rc.method.cpsbef)
    stops::stop(rn, errmes,
                rc.complementarity.cpdoac ? "E-State/bound errors in the accurate complementarity run"
                                                    : "E-State/bound errors in the approximate complementarity run",
                error_class::user);
}

}  // namespace

void subinterval_head(state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCPHEAD");
  const auto& method = rc.method;
  // A later subinterval starts from the states the one before left (or, redone, from those
  // it started from): components at their bounds are held there.
  for (component& c : cp.components) c.moved = false;
  if (rc.position.ksinta > 1) carry_states(cp, s, rc, errmes);
  const complementarities::approx_request rq{.cpstar = method.cpstar,
                                             .cpskac = method.cpskac,
                                             .dsalls = method.dsalls,
                                             .wtalls = method.wtalls,
                                             .dolev = method.dolev,
                                             .usoebc = method.usoebc,
                                             .ksinta = rc.position.ksinta};
  change_calculations(rc, "approx", rq, cp.saved, errmes);
  complementarity_run run = rc.complementarity;
  run.cpdoap = true;
  run.cpdoac = false;
  run.cpvrsl = !rc.debg[mzdebg::cpvrsl_off];
  run.closure_changed = false;
  // The first step of the approximate run is one of its equal steps.
  run.cpsdon = 0.0;
  run.cpslen = run.cpslenpreviousstep = 1.0 / std::max(1, rc.system.mstsl_held[0]);
  run.cpstot = run.cpslen;
  put_back(rc, run);
  cp.target = run.cpslen;
  cp.redoing = false;
  cp.redo_for.clear();
  // Subtotals are worked out in one of the runs.
  put_back_subtotal_count(rc, method.cpsubtotonapprox ? rc.system.nsubtoac : 0);
}

void pass_report(run_context& rc) {
  auto& at = rc.position;
  const complementarity_run& run = rc.complementarity;
  if (!run.cpvrsl || at.kstepa <= 1) return;
  out("\\\\n Have completed " + real(run.cpsdon) +
      " of the approximate run so far. If do not redo this next step, will have done\\\\n   " + real(run.cpstot) +
      " by the end of this next step.");
  if (run.cpdoap && run.cpstot == 1.0 && at.kstepa < at.npassa) {
    out("\\\\n  [Reducing number of steps from " + std::to_string(at.npassa) + " to " + std::to_string(at.kstepa) +
        ".]\\\\n");
    at.npassa = at.kstepa;
  }
}

bool another_pass(run_context& rc) {
  rc.position.npassa = std::max(rc.position.kstep + 1, rc.position.npassa);
  return rc.complementarity.cpsdon < 1.0;
}

void after_step(state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes) {
  // The accurate run's first pass has done the writes of the simulation.
  complementarity_run run = rc.complementarity;
  if (run.cpdoac) {
    run.cpfstpasdoneaccrun = true;
    put_back(rc, run);
  }
  if (!run.cpdoap) return;
  take_components(cp, s, rc, errmes);
  if (!run.cpvrsl) {
    report_crossings(cp, s, rc);
    return;
  }
  const double from = run.cpsdon, length = run.cpslen;
  // The components that leave their states within the step, and where within it (the
  // part of the step, in the state's coordinates).
  std::vector<size_t> crossing;
  double first = 1.0;
  for (size_t k = 0; k < cp.components.size(); ++k) {
    const component& c = cp.components[k];
    // One held at its bound from the start of the run stays there within it: its released
    // variable starts off the user's path, which the check of the run's shocked components
    // could not follow back; the run's end decides its state.
    if (c.held) continue;
    const double m0 = inside(cp, s, rc, c, s.before, from, errmes);
    const double m1 = inside(cp, s, rc, c, s.now, from + length, errmes);
    if (m1 >= -tolerance(s, c)) continue;
    crossing.push_back(k);
    first = std::min(first, m0 > 0.0 ? m0 / (m0 - m1) : 0.0);
  }
  // Redone up to the first crossing (at least the least part of a step allowed).
  const double part = std::max(first, static_cast<double>(rc.method.cpslmf));
  if (!crossing.empty() && rc.method.cprsar && !cp.redoing && part < 1.0 - 1e-9) {
    cp.redo_for.clear();
    for (const size_t k : crossing) {
      const component& c = cp.components[k];
      const double m0 = inside(cp, s, rc, c, s.before, from, errmes);
      const double m1 = inside(cp, s, rc, c, s.now, from + length, errmes);
      if ((m0 > 0.0 ? m0 / (m0 - m1) : 0.0) <= part + 1e-9) cp.redo_for.push_back(k);
    }
    out(" [Complementarity " + what(cp.components[cp.redo_for.front()]) + " leaves its state within step " +
        std::to_string(rc.position.kstepa) + ": redoing the step over " + real(part) + " of its length.]");
    simulation_steps::redo_step(s, rc, errmes);
    cp.redoing = true;
    run = rc.complementarity;
    run.cpslenpreviousstep = length;
    run.cpslen = part * length;
    put_back(rc, run);
    cp.target = from + run.cpslen;
  } else {
    // The step stands: the states change from the next step on (those a redone step was
    // shortened for, and any other crossing).
    std::vector<size_t> changing = crossing;
    if (cp.redoing)
      for (const size_t k : cp.redo_for)
        if (std::find(changing.begin(), changing.end(), k) == changing.end()) changing.push_back(k);
    std::sort(changing.begin(), changing.end());
    change_states(cp, s, rc, changing, errmes);
    cp.redoing = false;
    cp.redo_for.clear();
    run = rc.complementarity;
    run.cpsdon = cp.target;
    run.cpslenpreviousstep = length;
    cp.target = next_target(run.cpsdon, rc.system.mstsl[0]);
    run.cpslen = cp.target - run.cpsdon;
  }
  run.cpstot = cp.target;
  put_back(rc, run);
  if (run.closure_changed && run.cpsdon < 1.0) put_shocks(s, rc, shocks_of_next_step(cp, s, rc, run, errmes), errmes);
}

bool end_of_approximate_run(state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCPEND");
  complementarity_run run = rc.complementarity;
  if (!run.cpdoap) return false;
  take_components(cp, s, rc, errmes);
  const std::vector<double>& end = s.calculation[0];
  if (end.size() != s.kind.size()) stops::stop(rn, errmes, "E-Approximate run has no result", error_class::program);
  // The end point gives the state of one held from the start (from its released variable)
  // and, without steps of varying length (the closure stayed the one the run started in),
  // of every other. Otherwise the run ends in its own.
  for (component& c : cp.components)
    if (c.held) c.state = held_state(cp, c, s, rc, end, errmes);
    else if (!run.cpvrsl) c.state = beyond(c, level(s, c, end)) ? 'b' : 'f';
  int32_t at_bound = 0;
  for (const component& c : cp.components) at_bound += c.state == 'b';
  out("\\\\n ===> End of approximate complementarity run: " + std::to_string(at_bound) +
      (at_bound == 1 ? " component is" : " components are") + " at its bound.");
  for (const component& c : cp.components)
    if (c.state == 'b') out("   Complementarity " + what(c) + " is at its " + bound_word(c) + " bound " + real(c.bound) + ".");
  run = rc.complementarity;
  run.cpvrsl = false;
  put_back(rc, run);
  if (rc.method.cpskac) {
    // Its results are the simulation's: the states are checked against them.
    out(" (Not doing the accurate complementarity run: the results are those of the approximate run.)");
    check_states(cp, s, rc, errmes);
    return false;
  }
  run.cpdoap = false;
  run.closure_changed = false;
  put_back(rc, run);
  // Subtotals worked out here are the simulation's: kept for its end, as they stand.
  cp.approx_subtotals.clear();
  cp.approx_simulation.clear();
  cp.approx_end.clear();
  if (rc.system.nsubto > 0) {
    for (const auto& sub : s.subtotals) {
      cp.approx_subtotals.push_back(sub.now);
      cp.approx_simulation.push_back(sub.simulation);
    }
    cp.approx_end = end;
    for (size_t c = 0; c < cp.approx_end.size() && c < cp.approx_before.size(); ++c)
      cp.approx_end[c] += cp.approx_before[c];
  }

  // The accurate run's closure, made from the user's: a component at its bound exogenous
  // and shocked from its level at the start of the subinterval to its bound, its released
  // component endogenous; the other shocks the user's over the subinterval; the released
  // variable of a component that has left its bound shocked back to the user's path.
  user_closure_back(cp, s, rc, errmes);
  std::string exogenous, shocked;
  closure_of_states(cp, s, rc, exogenous, shocked, errmes);
  std::vector<double> shock = subinterval_shocks(cp, s, rc, errmes);
  for (const component& c : cp.components) {
    if (c.state != 'b') continue;
    const double start = level(s, c, std::vector<double>(s.kind.size(), 0.0));
    if (!(start > 0.0)) stops::stop(rn, errmes, "E-Complementarity level not positive", error_class::user);
    shock[c.bounded] = s.kind[c.bounded] == 'p' ? 100.0 * (c.bound / start - 1.0) : c.bound - start;
  }
  const std::string shocked_before = shocked;
  release_to_path(cp, s, rc, exogenous, shocked, shock, errmes);
  if (shocked != shocked_before) put_back_run_closure(rc, exogenous, shocked, errmes);
  std::vector<float> shci;
  for (size_t col = 0; col < static_cast<size_t>(rc.system.totcol); ++col)
    if (shocked[col] == 'y') shci.push_back(static_cast<float>(shock[col]));
  run = rc.complementarity;
  run.cpdoac = true;
  put_back(rc, run);
  put_shocks(s, rc, shci, errmes);
  run = rc.complementarity;
  run.cpstatechprevstep = true;
  put_back(rc, run);

  // The accurate run: the user's settings, from the start of the subinterval.
  change_calculations(rc, "accurate", {}, cp.saved, errmes);
  // Subtotals worked out in the approximate run are not worked out again.
  put_back_subtotal_count(rc, rc.method.cpsubtotonapprox ? 0 : rc.system.nsubtoac);
  simulation_steps::restart_subinterval(s, rc, errmes);
  return true;
}

void end_of_accurate_run(const state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCPCHK");
  if (!rc.complementarity.cpdoac) return;
  check_states(cp, s, rc, errmes);
  if (cp.approx_subtotals.empty()) return;
  // The approximate run's subtotals become the subinterval's, sharing out its results.
  s.subtotals.assign(cp.approx_subtotals.size(), simulation_steps::state::subtotal_positions{});
  for (size_t k = 0; k < cp.approx_subtotals.size(); ++k) {
    auto& sub = s.subtotals[k];
    sub.now = sub.before = sub.subinterval = sub.calculation[0] = cp.approx_subtotals[k];
    sub.simulation = cp.approx_simulation[k];
  }
  s.subtotal_base = cp.approx_end;
  // The Solution file holds them.
  put_back_subtotal_count(rc, static_cast<int32_t>(cp.approx_subtotals.size()));
}

}  // namespace complementarity_runs
