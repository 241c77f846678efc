// The complementarity runs over several subintervals: the states carried from one
// subinterval to the next (and back to a redone subinterval's start), the closure and
// shocks of an approximate run that starts with components held at their bounds, and the
// accurate run's shocks over its subinterval.
#include "model_program/complementarity_subintervals.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "command_file/sim_settings.h"
#include "core/qd_callinfo.h"
#include "core/stops.h"
#include "model_program/run_sequence.h"
#include "model_program/simulation_steps.h"
#include "model_tables/kvcomp.h"
#include "simulation/run_files.h"
#include "simulation/step_shocks.h"
#include "solution_files/shock_work_file.h"

namespace complementarity_runs {

namespace {

const stops::routine rn{"MZCPSUB"};
using stops::error_class;

// A copy of the first n entries of a list (all of them when it holds fewer).
template <typename T>
std::vector<T> first(std::span<const T> d, int32_t n) {
  const std::span<const T> kept = model_tables::first(d, n);
  return std::vector<T>(kept.begin(), kept.end());
}

// The run's lists and shocks set to the user's closure.
void restore(run_context& rc, const user_closure& u, std::string& errmes) {
  const auto size = [](const auto& v) { return static_cast<int32_t>(v.size()); };
  put_back_closure(rc, {u.excmp, u.endcmp, u.shcomp, u.exlst, u.endlst, u.shlst, size(u.exlst), size(u.endlst),
                    size(u.shlst), size(u.shock), u.shock},
                   errmes);
}

// The columns of the user's shocks, in the order of the shock values.
std::vector<size_t> user_columns(const user_closure& u, const simulation_steps::state& s, std::string& errmes) {
  std::vector<size_t> cols;
  size_t listed = 0;
  for (size_t k = 0; k < u.shcomp.size() && k < s.first_column.size(); ++k) {
    const int32_t n = u.shcomp[k], ncp = u.cvcncp[k];
    for (int32_t c = 1; c <= n; ++c) {
      if (n != ncp && listed >= u.shlst.size())
        stops::stop(rn, errmes, "E-User shock list too short", error_class::program);
      const int32_t comp = n == ncp ? c : u.shlst[listed++];
      cols.push_back(static_cast<size_t>(s.first_column[k] + comp - 1));
    }
  }
  if (cols.size() != u.shock.size()) stops::stop(rn, errmes, "E-User shocks differ from their list", error_class::program);
  return cols;
}

// The user's total shock of every column (0 where there is none).
std::vector<double> user_totals(const state& cp, const simulation_steps::state& s, std::string& errmes) {
  std::vector<double> w(s.kind.size(), 0.0);
  const std::vector<size_t> cols = user_columns(cp.user, s, errmes);
  for (size_t k = 0; k < cols.size(); ++k) w.at(cols[k]) = cp.user.shock[k];
  return w;
}

// The level of a bounded component at the start of the current subinterval.
double start_level(const simulation_steps::state& s, const component& c) {
  const size_t b = c.bounded;
  return s.kind[b] == 'p' ? s.pre_levels[b] * std::exp(s.simulation[b] / 100.0) : s.pre_levels[b] + s.simulation[b];
}

}  // namespace

double user_path(char kind, double w, double f, const stops::routine& caller, std::string& errmes) {
  if (kind != 'p') return f * w;
  const double ratio = 1.0 + f * w / 100.0;
  if (!(ratio > 0.0)) stops::stop(caller, errmes, "E-Partition shock error", error_class::user);
  return 100.0 * std::log(ratio);
}

void keep_user_closure(state& cp, const run_context& rc) {
  user_closure& u = cp.user;
  const auto& closure = rc.closure;
  const int32_t numcvc = rc.system.numcvc;
  u.cvcncp = first(closure.cvcncp, numcvc);
  u.excmp = first(closure.excmp, numcvc);
  u.endcmp = first(closure.endcmp, numcvc);
  u.shcomp = first(closure.shcomp, numcvc);
  u.exlst = first(closure.exlst, closure.texlst);
  u.endlst = first(closure.endlst, closure.tndlst);
  u.shlst = first(closure.shlst, closure.tshlst);
  u.shock.assign(closure.shock.begin(), closure.shock.end());
}

void carry_states(state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCPCARY");
  if (!s.started || cp.user.excmp.empty())
    stops::stop(rn, errmes, "E-Complementarity states carried before the simulation", error_class::program);
  cp.start_states.clear();
  bool any = false;
  for (component& c : cp.components) {
    cp.start_states.push_back(c.state);
    c.held = c.moved = c.state == 'b';
    any = any || c.held;
  }
  // The closure of the states: the user's, with each held component exogenous and its
  // released component endogenous.
  restore(rc, cp.user, errmes);
  std::string exogenous, shocked;
  closure_of_states(cp, s, rc, exogenous, shocked, errmes);
  std::vector<double> shock = user_totals(cp, s, errmes);
  const double sidone = rc.method.sidone, silen = rc.method.silen;
  for (const component& c : cp.components) {
    if (!c.held) continue;
    // The steps of the approximate run split a shock as a share of the whole simulation's:
    // the shock that takes the level from its start to the bound over this subinterval.
    const double start = start_level(s, c);
    if (s.kind[c.bounded] != 'p') {
      if (!(silen > 0.0)) stops::stop(rn, errmes, "E-Partition shock error", error_class::user);
      shock[c.bounded] = (c.bound - start) / silen;
      continue;
    }
    if (!(start > 0.0)) stops::stop(rn, errmes, "E-Complementarity level not positive", error_class::user);
    const double x = 100.0 * (c.bound / start - 1.0);
    const double d = 100.0 * silen - sidone * x;
    if (!(d > 0.0)) stops::stop(rn, errmes, "E-Partition shock error", error_class::user);
    shock[c.bounded] = 100.0 * x / d;
  }
  std::vector<float> shca;
  for (size_t col = 0; col < shocked.size() && col < s.kind.size(); ++col)
    if (shocked[col] == 'y') shca.push_back(static_cast<float>(shock[col]));
  if (any) {
    const auto& u = cp.user;
    shock_work_file::write_closure(rc.files->swkun, rc.system.numcvc,
                                   {u.excmp, u.endcmp, u.shcomp, u.exlst, u.endlst, u.shlst, u.shock, std::nullopt,
                                    std::span<const float>(shca)},
                                   rc.lu.uma28, errmes);
    if (static_cast<int64_t>(shca.size()) > rc.arrays.shock_capacity)
      stops::stop(rn, errmes, "E-Approximate-run shocks beyond MMSHK", error_class::program);
    put_back_shocks(rc, shca);
  }
  // The closure may differ from the one the last factorisation had.
  complementarity_run run = rc.complementarity;
  run.held = any;
  run.cpstatechprevstep = true;
  put_back(rc, run);
  simulation_steps::take_closure(s, rc, errmes);
}

void user_closure_back(state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes) {
  // The steps split the shocks in place: the user's totals go back in either way.
  if (cp.user.excmp.empty()) stops::stop(rn, errmes, "E-User closure not kept", error_class::program);
  restore(rc, cp.user, errmes);
  simulation_steps::take_closure(s, rc, errmes);
  complementarity_run run = rc.complementarity;
  run.held = false;
  put_back(rc, run);
}

double released_above_path(const state& cp, const component& c, const simulation_steps::state& s,
                           const run_context& rc, const std::vector<double>& at, std::string& errmes) {
  const std::vector<double> w = user_totals(cp, s, errmes);
  const size_t r = c.released;
  return at.at(r) - user_path(s.kind[r], w[r], rc.method.sitot, rn, errmes);
}

char held_state(const state& cp, const component& c, const simulation_steps::state& s, const run_context& rc,
                const std::vector<double>& end, std::string& errmes) {
  std::vector<double> at = s.simulation;
  for (size_t k = 0; k < at.size() && k < end.size(); ++k) at[k] += end[k];
  const double above = released_above_path(cp, c, s, rc, at, errmes);
  const double tol = kvcomp_tables.cpeactol(c.complementarity) * std::max(1.0, std::abs(at.at(c.released)));
  return (c.lower ? above >= -tol : above <= tol) ? 'b' : 'f';
}

std::vector<double> subinterval_shocks(const state& cp, const simulation_steps::state& s, const run_context& rc,
                                       std::string& errmes) {
  const auto nvc = static_cast<size_t>(std::max(rc.system.numcvc, 0));
  const step_shocks::shocked_variables vars{rc.variables.cvcnam.data().first(nvc), rc.variables.cvctp.data().first(nvc),
                                            std::span<const int32_t>(cp.user.shcomp)};
  std::vector<float> values(std::max<size_t>(cp.user.shock.size(), 1), 0.0f);
  int32_t n = 0;
  step_shocks::mzcpsi(rc.files->swkun, vars, values, n, rc.method.sidone, rc.method.silen, errmes);
  const std::vector<size_t> cols = user_columns(cp.user, s, errmes);
  if (static_cast<size_t>(n) != cols.size())
    stops::stop(rn, errmes, "E-Subinterval shocks differ from the user's", error_class::program);
  std::vector<double> shock(s.kind.size(), 0.0);
  for (size_t k = 0; k < cols.size(); ++k) shock.at(cols[k]) = values[k];
  return shock;
}

void release_to_path(const state& cp, const simulation_steps::state& s, const run_context& rc,
                     const std::string& exogenous, std::string& shocked, std::vector<double>& shock,
                     std::string& errmes) {
  const std::vector<double> w = user_totals(cp, s, errmes);
  for (const component& c : cp.components) {
    // Its released variable has been endogenous in the subinterval (held from its start,
    // or at the bound within the approximate run).
    if (!(c.held || c.moved) || c.state != 'f') continue;
    const size_t r = c.released;
    if (exogenous.at(r) != 'x')
      stops::stop(rn, errmes, "E-Complementarity closure not as required", error_class::user);
    const double z = user_path(s.kind[r], w[r], rc.method.sitot, rn, errmes) - s.simulation[r];
    shocked.at(r) = 'y';
    shock.at(r) = s.kind[r] == 'p' ? 100.0 * std::expm1(z / 100.0) : z;
  }
}

void end_of_subinterval(state& cp, bool accepted) {
  for (component& c : cp.components) c.held = c.moved = false;
  if (accepted) {
    // The approximate runs' results so far, which their subtotals share out.
    cp.approx_before = cp.approx_end;
    return;
  }
  // Redone from its start: the states it started from (free in the first subinterval).
  for (size_t k = 0; k < cp.components.size(); ++k)
    cp.components[k].state = k < cp.start_states.size() ? cp.start_states[k] : 'f';
}

}  // namespace complementarity_runs
