// The steps of a simulation: the linear system of each step solved by the pass driver, the
// step's results turned into the next state of the calculation (Euler steps compound,
// midpoint steps advance from the state two steps back, Gragg's last pass smooths), the
// updates that carry the model's data to that state, the extrapolation of the
// calculations, the chaining of subintervals and the results at the end.
#include "model_program/simulation_steps.h"
#include "model_program/earlier_run_files.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "coefficients/coefficient_services.h"
#include "coefficients/coefficient_views.h"
#include "coefficients/range_checks.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_output.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/stops.h"
#include "model_program/generated_model.h"
#include "model_program/model_setup.h"
#include "model_program/newton_reports.h"
#include "model_program/run_sequence.h"
#include "model_program/updated_data_files.h"
#include "linear_solve/right_hand_sides.h"
#include "model_tables/wnmzcom1.h"
#include "simulation/run_files.h"
#include "simulation/step_shocks.h"
#include "solution_files/accuracy_summaries.h"
#include "solution_files/record_groups.h"
#include "solution_files/solution_top.h"
#include "sparse_lu/column_sort.h"
#include "sparse_lu/mzmnz.h"
#include "sparse_lu/pivot_vectors.h"
#include "variables/pointer_lists.h"
#include "solution_files/shock_check.h"
#include "simulation/calculation_end.h"
#include "simulation/accuracy_grading.h"
#include "simulation/simulation_arrays.h"
#include "core/mzdebg.h"
#include "core/m_str.h"
#include "files/constants.h"
#include "simulation/subtotal_records.h"
#include <cstdio>

namespace simulation_steps {

namespace {

const stops::routine rn{"MZSTEP"};
using stops::error_class;

using model_tables::at;


// A step's change of a column in the state's coordinates: 100 ln(1 + v/100) for a
// percentage change, the change itself otherwise; and back.
double logged(char kind, double v) { return kind == 'p' ? 100.0 * std::log1p(v / 100.0) : v; }
double unlogged(char kind, double z) { return kind == 'p' ? 100.0 * std::expm1(z / 100.0) : z; }

const model_sequence::simulation_routines& routines(std::string& errmes) {
  const auto& m = this_model().simulation;
  if (m.linearised_equations == nullptr || m.allocate_variables == nullptr)
    stops::stop(rn, errmes, "E-Model has no simulation routines", error_class::program);
  return m;
}

// The Newton errors the linearised equations carry: those of the pass when the model has
// the Newton variable, none otherwise.
std::span<const float> newton_terms(const run_context& rc) {
  if (!rc.newton.delnewtl) return {};
  return rc.arrays.newterr.data();
}

// The column of the Newton variable (past the last column when it is not condensed).
size_t newton_column(const state& s, const run_context& rc) {
  for (size_t k = 0; k < s.model_variable.size(); ++k)
    if (s.model_variable[k] == rc.newton.delnewti) return static_cast<size_t>(s.first_column[k]);
  return s.kind.size();
}

// The Newton errors of the rows into kvinc5 newterr at the data whose position from the
// start of the simulation is given: the residuals of the model's levels equations, whose
// base point is the data of the first step.
void newton_errors_at(const position& at, const run_context& rc, std::string& errmes) {
  const auto& m = routines(errmes);
  if (m.newton_base == nullptr || m.newton_errors == nullptr)
    stops::stop(rn, errmes, "E-Model has no Newton errors", error_class::program);
  m.newton_errors(at, rc.arrays.newterr.data(), errmes);
}

// The Newton errors of the condensed system's rows (within the Newton error array).
size_t equation_rows(const run_context& rc) {
  return std::min(static_cast<size_t>(std::max(rc.system.totrow, 0)), rc.arrays.newterr.data().size());
}

// The position of the model's current data from the start of the simulation.
position from_simulation_start(const state& s) {
  position at = s.simulation;
  for (size_t c = 0; c < at.size(); ++c) at[c] += s.current[c];
  return at;
}

// The base point of the Newton errors (a run that measures them): the data of the first
// step of the simulation.
void take_newton_base(const run_context& rc, std::string& errmes) {
  if (measures_newton_errors(rc)) routines(errmes).newton_base(errmes);
}

// The model's routines that hand its Newton base point over.
const model_sequence::simulation_routines& base_point_routines(std::string& errmes) {
  const auto& m = routines(errmes);
  if (m.newton_base_values == nullptr || m.take_newton_base_values == nullptr)
    stops::stop(rn, errmes, "E-Model cannot hand over its Newton base point", error_class::program);
  return m;
}

// Newton errors of the pass (a model with the Newton variable): computed with Newton's
// method and on a pass that reports them, zero otherwise; reported on such a pass.
void newton_errors_of_pass(const state& s, const run_context& rc, std::string& errmes) {
  if (!rc.newton.delnewtl) return;
  const auto errors = rc.arrays.newterr.data();
  std::fill(errors.begin(), errors.end(), 0.0f);
  // The base point (also when the first step's matrix comes from an earlier run's
  // Equations file).
  if (rc.position.first_step() && rc.position.ksint == 1) take_newton_base(rc, errmes);
  const bool usenwt = rc.method.usenwt;
  const bool reporting = newton_reports::reports_on_pass(rc);
  if (!usenwt && !reporting) return;
  newton_errors_at(from_simulation_start(s), rc, errmes);
  if (reporting) newton_reports::report(rc.position, rc.newton.nwtres, errors.first(equation_rows(rc)), errmes);
}

// The model's linearised equations at the current data into the left-hand-side
// workspace, all columns, sorted into column order (kvinc5 colptr), eqnz entries; the
// workspace grows to four times the entries when it holds less than twice them (the
// driver needs room for its copy and for the factors' fill).
void load_equations(const run_context& rc, std::string& errmes) {
  const auto& steps = rc.steps;
  auto& workspace = *steps.workspace;
  const auto& m = routines(errmes);
  const auto fill = [&] {
    int64_t count = 0;
    m.linearised_equations(workspace.eqrow.data(), workspace.eqcol.data(), workspace.eqcoef.data(), newton_terms(rc),
                           count, errmes);
    return count;
  };
  int64_t count = fill();
  const int64_t room = std::min({workspace.mmnz, workspace.mmnz1, workspace.mmnz2});
  if (2 * count > room) {
    const int64_t want = std::max<int64_t>({4 * count, steps.stmnz, steps.stmnz1});
    if (want > INT32_MAX) stops::stop(rn, errmes, "E-Too many nonzeros in the equations", error_class::user);
    const auto n = static_cast<int32_t>(want);
    mzmnz::allmnz2("d", n, n, std::max(n, steps.stmnz2), errmes);
    count = fill();
  }
  const auto nz = static_cast<int32_t>(count);
  const int32_t totcol = rc.system.totcol;
  sparse_lu::mc20a(totcol, nz, workspace.eqcoef.data(), workspace.eqrow.data(), rc.arrays.colptr.data(),
                   workspace.eqcol.data(), 0, errmes);
  rc.arrays.colptr(totcol + 1) = nz + 1;
  workspace.eqnz = nz;
}

// The state's entries beyond the condensed columns: the components of the backsolved
// variables, kept variable after kept variable; and where each kept variable starts in the
// state (its condensed columns or its backsolved entries) and the state index of every
// kept value in the order of the kept variables.
void lay_out_kept_values(state& s, const run_context& rc, std::string& errmes) {
  const auto& variables = rc.variables;
  s.kept_first.clear();
  s.kept.clear();
  for (int32_t k = 1; k <= rc.system.numbvc; ++k) {
    int32_t cv = 0;
    for (int32_t j = 1; j <= rc.system.numcvc && cv == 0; ++j)
      if (fixed_field::rtrim(variables.cvcnam(j)) == fixed_field::rtrim(variables.bvcnam(k))) cv = j;
    const int32_t ncp = variables.bvcncp(k);
    if (cv != 0) {
      s.kept_first.push_back(static_cast<size_t>(s.first_column[at(cv)]));
    } else {
      s.kept_first.push_back(s.kind.size());
      const char kind = variables.bvctp(k)[0] == 'p' ? 'p' : 'c';
      for (int32_t c = 1; c <= ncp; ++c) s.kind.push_back(kind);
    }
    for (int32_t c = 0; c < ncp; ++c) s.kept.push_back(s.kept_first.back() + static_cast<size_t>(c));
  }
  if (static_cast<int32_t>(s.kept.size()) != rc.system.tbcol)
    stops::stop(rn, errmes, "E-Kept values differ from TBCOL", error_class::program);
  if (s.kind.size() > static_cast<size_t>(rc.system.totcol) && this_model().simulation.backsolve == nullptr)
    stops::stop(rn, errmes, "E-Model has no backsolve routine", error_class::program);
}

// The step changes of the backsolved entries from a solution column of the step (rows of
// the endogenous columns) and the step shocks of the exogenous ones (with `own`, of a
// subtotal: only those it sums over), at the current data. The backsolving equations are
// rows of the step's linear system: the exogenous columns enter with the shocks that
// system was solved for, as the endogenous ones with its solution.
std::vector<double> backsolved_step(const state& s, const run_context& rc, std::span<const float> solution,
                                    const std::span<const std::string>* own, std::string& errmes) {
  const size_t totcol = static_cast<size_t>(rc.system.totcol);
  std::vector<double> out(s.kind.size() - totcol, 0.0);
  if (out.empty()) return out;
  std::vector<double> step(totcol, 0.0);
  for (size_t c = 0; c < totcol; ++c) {
    const int32_t row = s.solution_row[c];
    if (row > 0) step[c] = solution[at(row)];
    else if (own == nullptr || (*own)[c][0] == 's') step[c] = rc.arrays.xshock(static_cast<int64_t>(c) + 1);
  }
  this_model().simulation.backsolve(step, out, errmes);
  return out;
}

// A vector of the state's entries in the order of the kept values.
std::vector<double> in_kept_order(const state& s, const std::vector<double>& v) {
  std::vector<double> out;
  out.reserve(s.kept.size());
  for (const size_t i : s.kept) out.push_back(v[i]);
  return out;
}

// The updates that take the model's data from the position of its current values to
// `target`: every variable holds its change between the two, then the model's update
// routines compute the updated values.
// An arithmetic problem raised since the solution's own check (the move to the target and
// the updates: a value too large for the data) comes of shocks too large: said with the
// variable of the largest, and the run stops as the user's error.
void update_to(state& s, const run_context& rc, const position& target, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZSTEPUD");
  const auto& m = routines(errmes);
  for (int32_t k = 1; k <= rc.system.numcvc; ++k) {
    const coefficient_views v = coefficient_values::variable(s.model_variable[at(k)], "MZSTEPUD", errmes);
    const int32_t n = rc.variables.cvcncp(k);
    if (static_cast<int32_t>(v.cvrp.size()) < n)
      stops::stop(rn, errmes, "E-Variable values shorter than its components", error_class::program);
    for (int32_t c = 0; c < n; ++c) {
      const size_t col = static_cast<size_t>(s.first_column[at(k)] + c);
      v.cvrp[static_cast<size_t>(c)] = static_cast<float>(unlogged(s.kind[col], target[col] - s.current[col]));
    }
  }
  for (const auto u : m.updates) u(errmes);
  bool fatal = false;
  qdapw2(" while updating the data with the results of the simulation", "", false, fatal, errmes);
  if (fatal) {
    qd_output::qd_to_out('t', 0, "\\\\n %% The updated data would hold values too large to hold:");
    const auto& c = rc.closure;
    linear_solve::say_largest_shock(
        {rc.variables.cvcnam.data().first(c.cvcncp.size()), c.shcomp, c.cvcncp, c.shlst, c.shock, c.tshock},
        std::nullopt, *c.command_file);
    stops::stop(rn, errmes, "E-Shocks too large for the updated data", error_class::user);
  }
  s.updated = target;
}

// The weights that combine calculations of steps[i] steps whose errors run in powers of
// 1/steps^power into one without the leading powers: the value at 0 of the polynomial
// through the points (steps[i]^-power, result i).
std::vector<double> richardson_weights(std::span<const int32_t> steps, int power) {
  std::vector<double> x, c;
  for (const int32_t n : steps) x.push_back(std::pow(static_cast<double>(n), -power));
  for (size_t i = 0; i < x.size(); ++i) {
    double w = 1.0;
    for (size_t j = 0; j < x.size(); ++j)
      if (j != i) w *= x[j] / (x[j] - x[i]);
    c.push_back(w);
  }
  return c;
}

// The columns of the components of a list over the kept variables, in the order of the
// kept variables and their components.
std::vector<size_t> columns_of(const state& s, const run_context& rc, const solution_top::component_list& cnd,
                               std::string& errmes) {
  std::vector<size_t> out;
  size_t listed = 0;
  for (int32_t k = 1; k <= rc.system.numbvc && at(k) < cnd.counts.size(); ++k) {
    const int32_t count = cnd.counts[at(k)];
    if (count == 0) continue;
    // The kept variable's place in the state: its condensed columns or its backsolved entries.
    const int32_t ncp = rc.variables.bvcncp(k);
    if (at(k) >= s.kept_first.size()) stops::stop(rn, errmes, "E-Kept variable beyond the state", error_class::program);
    for (int32_t c = 1; c <= ncp; ++c) {
      if (count < ncp) {
        if (listed >= cnd.list.size() || cnd.list[listed] != c) continue;
        ++listed;
      }
      out.push_back(s.kept_first[at(k)] + static_cast<size_t>(c - 1));
    }
  }
  return out;
}

// The simulation's results of the cumulatively-retained endogenous components.
std::vector<float> retained_results(const state& s, const run_context& rc, std::string& errmes) {
  const std::vector<double> all = results(s);
  std::vector<float> out;
  for (const size_t c : columns_of(s, rc, solution_top::cumulatively_retained(), errmes))
    out.push_back(static_cast<float>(all[c]));
  return out;
}

// The extrapolation part of the Extrapolation Accuracy file for this subinterval: per
// XAC-retained component its name and the results over the subinterval of each
// calculation and of the extrapolation.
void write_accuracy_part(const state& s, const run_context& rc, std::span<const double> weights,
                         std::string& errmes) {
  const auto& run_record = *rc.files;
  if (!run_record.flags.slxop) return;
  const auto line = [&](const std::string& text) { qd_output::qd_to_out_1('f', run_record.slxun, text); };
  line("");
  if (rc.position.nsint > 1) line(" Subinterval " + std::to_string(rc.position.ksint) + ".");
  std::string head = " Component";
  head.resize(30, ' ');
  for (size_t i = 0; i < weights.size(); ++i)
    head += fixed_field::fit(std::to_string(rc.system.mstsl[i]) + "-step", 16);
  line(head + "extrapolated");
  // The kept variable and component of every column, for the names.
  std::vector<std::string> name(s.kind.size());
  for (int32_t k = 1; k <= rc.system.numbvc && at(k) < s.kept_first.size(); ++k)
    for (int32_t c = 1; c <= rc.variables.bvcncp(k); ++c)
      name[s.kept_first[at(k)] + static_cast<size_t>(c - 1)] =
          std::string(fixed_field::rtrim(rc.variables.bvcnam(k))) + "(" + std::to_string(c) + ")";
  const auto value = [](double v) { return fixed_field::fit(fortran_format::write_real(v, "G15.7"), 16); };
  for (const size_t c : columns_of(s, rc, solution_top::xac_retained(), errmes)) {
    std::string text = " " + name[c];
    text.resize(30, ' ');
    for (size_t i = 0; i < weights.size(); ++i) text += value(unlogged(s.kind[c], s.calculation[i][c]));
    line(text + value(unlogged(s.kind[c], s.subinterval[c])));
  }
}

// The subtotals on the Solution file: header "STOT", the results of every subtotal of
// the components of header "CUMS" in its order, subtotal after subtotal.
void write_subtotals(const state& s, const run_context& rc, int32_t unit, std::string_view form, std::string& errmes) {
  const std::vector<size_t> columns = columns_of(s, rc, solution_top::cumulatively_retained(), errmes);
  std::vector<float> values;
  for (size_t k = 1; k <= s.subtotals.size(); ++k) {
    const std::vector<double> r = subtotal_results(s, k);
    for (const size_t c : columns) values.push_back(static_cast<float>(r[c]));
  }
  record_groups::put_reals_in("MZENDSIM", form, unit, "STOT", values,
                              "Subtotal solutions (components of CUMS, subtotal after subtotal)", true,
                              errmes);
}

// The levels values of the variables with levels, from their levels coefficients as the
// first step finds them.
void take_pre_levels(state& s, const run_context& rc, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  for (int32_t k = 1; k <= rc.system.numcvc; ++k) {
    const int32_t v = s.model_variable[at(k)];
    if (v > tables.vclev.size() || tables.vclev(v) < 1) continue;
    const coefficient_views c = coefficient_values::current(tables.vclev(v), "MZSTEP", errmes);
    const int32_t n = rc.variables.cvcncp(k);
    if (static_cast<int32_t>(c.cvrp.size()) < n)
      stops::stop(rn, errmes, "E-Levels values shorter than the variable", error_class::program);
    for (int32_t i = 0; i < n; ++i)
      s.pre_levels[static_cast<size_t>(s.first_column[at(k)] + i)] = c.cvrp[static_cast<size_t>(i)];
  }
}

// The levels results on the Solution file: the levels values before ("PRLV") and after
// ("PSLV") the simulation of every component of the variables with levels, in column order.
void write_levels(const state& s, int32_t unit, std::string_view form, std::string& errmes) {
  const std::vector<double> r = results(s);
  std::vector<float> pre, post;
  for (size_t c = 0; c < r.size(); ++c) {
    if (std::isnan(s.pre_levels[c])) continue;
    pre.push_back(static_cast<float>(s.pre_levels[c]));
    post.push_back(static_cast<float>(s.kind[c] == 'p' ? s.pre_levels[c] * (1.0 + r[c] / 100.0) : s.pre_levels[c] + r[c]));
  }
  if (pre.empty()) return;
  record_groups::put_reals_in("MZENDSIM", form, unit, "PRLV", pre, "Pre-simulation levels values (variables with levels)",
                              true, errmes);
  record_groups::put_reals_in("MZENDSIM", form, unit, "PSLV", post,
                              "Post-simulation levels values (variables with levels)", true, errmes);
}

// The updated values of every coefficient the simulation updates, one after another.
std::vector<float> updated_data_values(std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  std::vector<float> out;
  for (int32_t c = 1; c <= tables.numcs; ++c) {
    if (tables.csiufm(c) != 'y') continue;
    coefficient_views v;
    mzutp4(c, v, errmes);
    out.insert(out.end(), v.cvrp.begin(), v.cvrp.end());
  }
  return out;
}

// The counts of the results of the subinterval whose extrapolation from all three
// calculations and from the two longest agree to 0, 1, ... 6 figures (a single-precision
// value carries 6; accuracy_grading::agreeing_figures): the endogenous results, and the
// updated data at the two extrapolated states (the data are updated to the two-longest
// state, then to the extrapolated one, which they keep).
void count_agreeing_figures(state& s, const run_context& rc, std::span<const int32_t> steps, int power,
                            std::string& errmes) {
  const std::vector<double> two = richardson_weights(steps.subspan(1), power);
  position f(s.subinterval.size(), 0.0);
  for (size_t c = 0; c < f.size(); ++c) f[c] = two[0] * s.calculation[1][c] + two[1] * s.calculation[2][c];
  s.vnpfig.assign(accuracy_grading::maxfig + 1, 0);
  for (size_t c = 0; c < s.subinterval.size(); ++c) {
    if (s.solution_row[c] == 0) continue;
    ++s.vnpfig[static_cast<size_t>(accuracy_grading::agreeing_figures(unlogged(s.kind[c], s.subinterval[c]),
                                                                       unlogged(s.kind[c], f[c])))];
  }
  update_to(s, rc, f, errmes);
  const std::vector<float> shorter = updated_data_values(errmes);
  update_to(s, rc, s.subinterval, errmes);
  const std::vector<float> extrapolated = updated_data_values(errmes);
  if (shorter.size() != extrapolated.size())
    stops::stop(rn, errmes, "E-Updated data of another size", error_class::program);
  s.dnpfig.assign(accuracy_grading::maxfig + 1, 0);
  for (size_t i = 0; i < extrapolated.size(); ++i)
    ++s.dnpfig[static_cast<size_t>(accuracy_grading::agreeing_figures(extrapolated[i], shorter[i]))];
}

// The accuracy grading of the variables' results and of the updated data ("endint" of the
// subinterval, "end" of the simulation); nothing without three calculations.
void grade(const state& s, const run_context& rc, std::string_view when, std::string& errmes) {
  if (rc.system.nmstsl != 3) return;
  const bool end = when == "end";
  const std::vector<int32_t>& v = end ? s.vnpfig_simulation : s.vnpfig;
  const std::vector<int32_t>& d = end ? s.dnpfig_simulation : s.dnpfig;
  if (v.empty() || d.empty()) return;
  mzface(when, 'b', rc.system.nmstsl, rc.method.autacc, rc.position.ksint, rc.position.nsint, accuracy_grading::maxfig,
         d, v, rc.face_minimums, rc.debg, errmes);
}

void say(const std::string& text) { qd_output::qd_to_out_1('t', 0, text); }

std::string one_decimal(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// The accuracy summaries of the simulation's counts (of its one subinterval, or overall),
// up to the 6 figures a single-precision value carries.
void fill_accuracy_summaries(const state& s, const run_context& rc, std::string& errmes) {
  int32_t machf = 6;
  qdbnf1("machf", machf, errmes);
  const char type = rc.position.nsint > 1 ? 'o' : '1';
  if (!s.vnpfig_simulation.empty()) qdaccsum::fill_summary('v', type, machf, s.vnpfig_simulation, errmes);
  if (!s.dnpfig_simulation.empty()) qdaccsum::fill_summary('d', type, machf, s.dnpfig_simulation, errmes);
}

// Whether the subinterval just done is accurate enough for automatic accuracy: of the
// values the accuracy criterion names (the updated data, the variables' results or both),
// at least the accuracy percent agree to the accuracy figures. One that is not, at the
// minimum subinterval length, is carried on when the settings say so and stops the run
// otherwise.
void redo_shorter(const run_context& rc, std::string& errmes);

bool accurate_enough(const state& s, const run_context& rc, std::string& errmes) {
  const auto& accuracy = rc.files->accuracy;
  struct kind {
    char letter;
    const std::vector<int32_t>& counts;
    const char* what;
  };
  const kind kinds[] = {{'d', s.dnpfig, "updated data values"}, {'s', s.vnpfig, "variable results"}};
  bool ok = true;
  for (const kind& k : kinds) {
    if (accuracy.acctst != 'b' && accuracy.acctst != k.letter) continue;
    const double pc = accuracy_grading::percent_agreeing(k.counts, accuracy.accfig);
    const bool enough = pc >= static_cast<double>(accuracy.accpc);
    say(" (" + one_decimal(pc) + " per cent of the " + k.what + " agree to at least " +
        std::to_string(accuracy.accfig) + " figures; " + one_decimal(accuracy.accpc) + " per cent are needed.)");
    ok = ok && enough;
  }
  const std::string k = std::to_string(rc.position.ksint);
  const double silen = rc.method.silen;
  if (ok) {
    say(" (Subinterval number " + k + " is accurate enough.)");
    return true;
  }
  say("\\\\n %% Subinterval number " + k + " is not accurate enough.");
  if (accuracy.minsil >= static_cast<float>(silen) && accuracy.minsfl == 'c') {
    say("(But continuing since subinterval length is minimum.)");
    return true;
  }
  redo_shorter(rc, errmes);
  return false;
}

// A subinterval that is not carried on: redone over half its length (not less than the
// minimum subinterval length); one at the minimum length stops the run.
void redo_shorter(const run_context& rc, std::string& errmes) {
  const auto& accuracy = rc.files->accuracy;
  const double silen = rc.method.silen;
  if (accuracy.minsil >= static_cast<float>(silen)) {
    say(" %% Its length " + std::string(m_str::str_from_re(static_cast<float>(silen)).view()) +
        " is not above the minimum subinterval length, so it cannot be redone shorter.");
    stops::stop(rn, errmes, "E-Minimum subinterval length fails", error_class::user);
  }
  say(" (Will redo this subinterval.)");
  const double next = redone_length(silen, accuracy.minsil);
  say(" [Redoing it over " + std::string(m_str::str_from_re(static_cast<float>(next)).view()) + " of the simulation, " +
      (next > silen / 2.0 ? "the minimum subinterval length" : "half the length just tried") + ".]");
}

// The cumulative solutions of the total and of each subtotal, every kept component, on
// the ENS file at the end of the subinterval; carried on to the PNS file at once when
// automatic accuracy has accepted the subinterval.
void keep_end_solutions(const state& s, const run_context& rc, bool accepted, std::string& errmes) {
  const auto& run_record = *rc.files;
  if (!run_record.flags.ensop) return;
  const size_t tbcol = static_cast<size_t>(rc.system.tbcol);
  const std::vector<double> total = in_kept_order(s, results(s));
  if (total.size() != tbcol) stops::stop(rn, errmes, "E-Kept values differ from the columns", error_class::program);
  std::vector<float> columns(total.begin(), total.end());
  for (size_t k = 1; k <= s.subtotals.size(); ++k) {
    const std::vector<double> r = in_kept_order(s, subtotal_results(s, k));
    columns.insert(columns.end(), r.begin(), r.end());
  }
  const auto nsubto = static_cast<int32_t>(s.subtotals.size());
  const int32_t ksint = rc.position.ksint;
  subtotal_records::write_ens(run_record.ensun, run_record.flags.ensop, ksint, rc.system.tbcol, nsubto, rc.system.tbcol,
                              columns, errmes);
  if (rc.method.autacc && accepted && run_record.flags.pnsop)
    mzceps(rc.arrays.mbncol, rc.arrays.pndsol.data(), run_record.ensun, run_record.pnsun, run_record.flags.ensop,
           run_record.flags.pnsop, rc.system.tbcol, nsubto, true, true, ksint, errmes);
}

}  // namespace

void start_simulation(state& s, const run_context& rc, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZSTART");
  const auto& tables = wnmzcom1::tables;
  s.reset();
  const int32_t numcvc = rc.system.numcvc;
  // The columns and their kinds.
  int32_t col = 0;
  for (int32_t k = 1; k <= numcvc; ++k) {
    s.first_column.push_back(col);
    const char kind = rc.variables.cvctp(k)[0] == 'p' ? 'p' : 'c';
    for (int32_t c = 1; c <= rc.closure.cvcncp[at(k)]; ++c, ++col) s.kind.push_back(kind);
  }
  lay_out_kept_values(s, rc, errmes);
  // The model variable of each condensed variable.
  for (int32_t v = 1; v <= tables.numvc; ++v)
    if (tables.vcstat(v)[0] == 'c') s.model_variable.push_back(v);
  if (static_cast<int32_t>(s.model_variable.size()) != numcvc)
    stops::stop(rn, errmes, "E-Condensed variables do not match NUMCVC", error_class::program);
  take_closure(s, rc, errmes);
  const position zero(s.kind.size(), 0.0);
  s.current = s.updated = s.now = s.before = s.subinterval = s.simulation = zero;
  s.subtotals.assign(static_cast<size_t>(std::max(rc.system.nsubto, 0)), state::subtotal_positions{});
  for (auto& sub : s.subtotals) sub.now = sub.before = sub.subinterval = sub.simulation = zero;
  s.carry.scaleq = rc.files->accuracy.scaleq;
  s.pre_levels.assign(s.kind.size(), std::nan(""));
  routines(errmes).allocate_variables(errmes);
  s.started = true;
}

void take_closure(state& s, const run_context& rc, std::string& errmes) {
  const auto& closure = rc.closure;
  const int32_t totcol = rc.system.totcol, numcvc = rc.system.numcvc;
  // Whether each column is exogenous, and the row of the solution of an endogenous one.
  std::string status(static_cast<size_t>(std::max(totcol, 1)), ' ');
  pointer_lists::ssltc('x', 'n', closure.excmp, closure.exlst, closure.cvcncp, totcol, numcvc, closure.mmlist, totcol, 1,
                       status, errmes);
  s.solution_row.clear();
  int32_t row = 0;
  for (int32_t c = 0; c < totcol; ++c) s.solution_row.push_back(status[static_cast<size_t>(c)] == 'x' ? 0 : ++row);
  if (row != rc.system.totrow)
    stops::stop(rn, errmes, "E-Endogenous columns differ from the rows", error_class::program);
  // The backsolved entries follow the condensed columns: the model's backsolve gives them.
  s.solution_row.resize(s.kind.size(), -1);
  // The columns of the shock values, in the order of the shock vector.
  s.shocked_column.clear();
  size_t listed = 0;
  for (int32_t k = 1; k <= numcvc; ++k) {
    const int32_t n = closure.shcomp[at(k)], ncp = closure.cvcncp[at(k)];
    for (int32_t c = 1; c <= n; ++c) {
      const int32_t comp = n == ncp ? c : closure.shlst[listed++];
      s.shocked_column.push_back(s.first_column[at(k)] + comp - 1);
    }
  }
  if (static_cast<int32_t>(s.shocked_column.size()) != closure.tshock)
    stops::stop(rn, errmes, "E-Shocked components differ from the shocks", error_class::program);
  s.total_shock.assign(closure.shock.begin(), closure.shock.end());
}

void restart_subinterval(state& s, const run_context& rc, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZRESTRT");
  if (!s.started) stops::stop(rn, errmes, "E-Simulation not started", error_class::program);
  // The updated values at the start of the subinterval; the first pass of the first
  // subinterval reads the data again, a later subinterval's takes the updated values: the
  // current values are those of the start either way.
  const position zero(s.now.size(), 0.0);
  update_to(s, rc, zero, errmes);
  s.current = s.now = s.before = s.subinterval = zero;
  for (auto& c : s.calculation) c.clear();
  // The subtotals keep what the subintervals before added up.
  const size_t nsubto = static_cast<size_t>(std::max(rc.system.nsubto, 0));
  if (s.subtotals.size() != nsubto) {
    s.subtotals.assign(nsubto, state::subtotal_positions{});
    for (auto& sub : s.subtotals) sub.simulation = zero;
  }
  for (auto& sub : s.subtotals) {
    sub.now = sub.before = sub.subinterval = zero;
    for (auto& c : sub.calculation) c.clear();
  }
  const double scaleq = s.carry.scaleq;
  s.carry = linear_solve::pass_carry{};
  s.carry.scaleq = scaleq;
  take_closure(s, rc, errmes);
}

namespace {

// The current values of the updated coefficients: kept at the first step of a subinterval;
// put back at the first step of each later calculation of it and before the
// extrapolation, whose position is then the subinterval's start. Each calculation thus
// starts from the same data, not from those the one before it left moved back by the
// updates.
void start_from_subinterval_data(state& s, bool keep, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (coefficient_services.mzctp == nullptr)
    stops::stop(rn, errmes, "E-Coefficient storage not available", error_class::program);
  if (keep) {
    s.start_reals.assign(static_cast<size_t>(std::max(tables.numcs, 0)), {});
    s.start_doubles.assign(s.start_reals.size(), {});
  } else if (s.start_reals.size() != static_cast<size_t>(std::max(tables.numcs, 0))) {
    stops::stop(rn, errmes, "E-Subinterval start values not kept", error_class::program);
  }
  for (int32_t c = 1; c <= tables.numcs; ++c) {
    if (tables.csiufm(c) != 'y') continue;
    coefficient_views v;
    coefficient_services.mzctp(c, v, errmes);
    auto& reals = s.start_reals[at(c)];
    auto& doubles = s.start_doubles[at(c)];
    if (keep) {
      reals.assign(v.cvrp.begin(), v.cvrp.end());
      doubles.assign(v.cvdp.begin(), v.cvdp.end());
    } else {
      if (reals.size() != v.cvrp.size() || doubles.size() != v.cvdp.size())
        stops::stop(rn, errmes, "E-Coefficient sizes changed within the subinterval", error_class::program);
      std::copy(reals.begin(), reals.end(), v.cvrp.begin());
      std::copy(doubles.begin(), doubles.end(), v.cvdp.begin());
    }
  }
  if (!keep) std::fill(s.current.begin(), s.current.end(), 0.0);
}

// The pivot sequences the LU keeps for reuse: kept after the first step of a subinterval
// (its factorisation made them), put back at the first step of each later calculation, so
// that the next factorisation of every calculation starts from those of the first step,
// not from the calculation before it.
void start_from_first_step_pivots(state& s, bool keep) {
  if (keep) {
    pivot_reuse_of_run(s.start_pivots, s.start_reuse);
  } else {
    put_back_pivot_reuse(s.start_pivots, s.start_reuse);
  }
}

}  // namespace

void updated_values_current(state& s) {
  if (s.started) s.current = s.updated;
}

bool measures_newton_errors(const run_context& rc) {
  return rc.newton.delnewtl && (rc.method.usenwt || newton_reports::any_reports(rc.newton));
}

newton_start newton_start_of(const state& s, std::string& errmes) {
  return {base_point_routines(errmes).newton_base_values(errmes), s.simulation};
}

void take_newton_start(state& s, const newton_start& start, std::string& errmes) {
  if (start.simulation.size() != s.simulation.size())
    stops::stop(rn, errmes, "E-Simulation state on the job file does not fit", error_class::user);
  base_point_routines(errmes).take_newton_base_values(start.base, errmes);
  s.simulation = start.simulation;
}

void take_solved_first_step(state& s, const run_context& rc, const std::vector<pivot_save>& pivots, bool reuse,
                            std::string& errmes) {
  if (!s.started) stops::stop(rn, errmes, "E-Simulation not started", error_class::program);
  start_from_subinterval_data(s, true, errmes);
  take_pre_levels(s, rc, errmes);
  take_newton_base(rc, errmes);
  put_back_pivot_reuse(pivots, reuse);
  start_from_first_step_pivots(s, true);
}

void prepare_step_shocks(run_context& rc, const step_shocks::step_request& request, std::string& errmes) {
  const auto& sys = rc.system;
  const auto& closure = rc.closure;
  const auto& arrays = rc.arrays;
  const step_shocks::shocked_variables vars{rc.variables.cvcnam.first(sys.numcvc), rc.variables.cvctp.first(sys.numcvc),
                                            closure.shcomp};
  const step_shocks::closure_view view{closure.cvcncp, closure.excmp,  closure.exlst,
                                       closure.endcmp, closure.shlst, closure.mmlist};
  step_shocks::step_arrays step{sys.totrow,          sys.totcol,           sys.mmnrow,          sys.mmncol,
                                sys.mmsbt,           sys.dim1_mstsol,      arrays.shenv.data(), arrays.xshock.data(),
                                arrays.xshoc2.data(), arrays.xshoc3.data(), arrays.lhsmap.data(), arrays.cumcol.data(),
                                arrays.mstsol.data(), rc.variables.vcstat, rc.variables.smnd};
  // The description of a subtotal is as long as the Command file allows.
  std::vector<int32_t> sbcomp(std::max<size_t>(static_cast<size_t>(std::max(sys.numcvc, 0)), 1));
  step_shocks::subtotal_records subtotals{sys.nsubto, rc.files->sbtun, sbcomp, arrays.sblist.data(), 0,
                                          std::string(80, ' ')};
  int32_t tshock = closure.tshock;
  step_shocks::mzprs(request, rc.step_position(), rc.split_settings(), vars, view, arrays.shock.first(arrays.mmshk),
                     tshock, step, subtotals, errmes);
  put_back_step_shocks(rc, tshock, subtotals.tsubli);
}

void solve_step(state& s, run_context& rc, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZSTEP");
  if (!s.started) stops::stop(rn, errmes, "E-Simulation not started", error_class::program);
  const auto& at_pass = rc.position;
  const auto& method = rc.method;
  if (at_pass.kstepa == 1) {
    start_from_subinterval_data(s, at_pass.kmstsl == 1, errmes);
    std::fill(s.now.begin(), s.now.end(), 0.0);
    s.before = s.now;
    for (auto& sub : s.subtotals) sub.now = sub.before = s.now;
  }
  if (rc.pass.fstpas) take_pre_levels(s, rc, errmes);
  // Pass 1 of calculations 2 and 3 takes its solution from the first pass of calculation
  // 1, which solved the first steps of all calculations with one factorisation.
  // The status columns of the step and its shocks (xshock), before the driver fills the
  // solution columns.
  step_shocks::step_request sr;
  sr.swkun = rc.files->swkun;
  sr.newtan = at_pass.newtan;
  sr.fmrhsc = true;
  prepare_step_shocks(rc, sr, errmes);
  for (const auto& [from, to] : s.subtotal_moves)
    for (size_t k = 1; k <= s.subtotals.size(); ++k) {
      const auto status = rc.arrays.shenv.data();
      const size_t at_k = k * static_cast<size_t>(rc.system.mmncol);
      if (status[at_k + from][0] == 's') status[at_k + to] = "s";
    }
  // The first step of a run from an earlier run's files takes its matrix from that run's
  // Equations file (read by the driver); a run that saves one writes it at its first step.
  const bool from_equations_file = method.usoebc && at_pass.kstepa == 1 && at_pass.ksint == 1;
  const bool later_calculation = at_pass.kstepa == 1 && (at_pass.kmstsl > 1 || rc.pass.stored_first_step);
  if (!later_calculation) newton_errors_of_pass(s, rc, errmes);
  if (!later_calculation && !from_equations_file) load_equations(rc, errmes);
  if (rc.pass.fstpas && method.svef && !method.usoebc) earlier_run_files::write_new_equations_file(errmes);
  if (later_calculation) start_from_first_step_pivots(s, false);
  linear_solve::mzsim_opt(rc.pass_request(this_model().caller), rc.pass_run(), s.carry, errmes);
  put_back_lu_seconds(s.carry.lu_seconds);
  if (at_pass.first_step()) start_from_first_step_pivots(s, true);
  if (!errmes.empty() && errmes[0] == 'E') stops::stop(rn, errmes, errmes, error_class::user);
  errmes.assign(70, ' ');

  // The step shocks of the exogenous columns, as the status columns of the step placed them.
  const size_t totcol = static_cast<size_t>(rc.system.totcol);
  std::vector<double> exogenous(totcol, 0.0);
  for (size_t c = 0; c < totcol; ++c) exogenous[c] = logged(s.kind[c], rc.arrays.xshock(static_cast<int64_t>(c) + 1));

  const bool midpoint = method.midpoint();
  // Johansen's method (one calculation of one step, one subinterval): its results are the
  // linear solution itself.
  const bool johansen = rc.system.nmstsl == 1 && at_pass.nstep == 1 && at_pass.nsint == 1 && !method.autacc &&
                        !method.usenwt && !rc.complementarity.cpvrsl;
  // The Newton variable switches the Newton errors into a pass; it moves no data.
  if (method.usenwt && rc.newton.delnewtl) {
    const auto k = newton_column(s, rc);
    if (k < exogenous.size()) exogenous[k] = 0.0;
  }
  const bool smoothing = method.gragg() && at_pass.kstepa == at_pass.nstep + 1;
  const auto cumcol = rc.arrays.cumcol.data();
  const std::vector<double> backsolved = backsolved_step(s, rc, cumcol, nullptr, errmes);
  position next(s.now.size(), 0.0);
  for (size_t c = 0; c < next.size(); ++c) {
    const int32_t row = s.solution_row[c];
    if (row == 0) {
      next[c] = smoothing ? s.now[c] : s.now[c] + exogenous[c];
      continue;
    }
    const double y = row > 0 ? cumcol[at(row)] : backsolved[c - totcol];
    if (johansen) next[c] = logged(s.kind[c], y);
    else if (!midpoint || at_pass.kstepa == 1) next[c] = s.now[c] + y;
    else if (!smoothing) next[c] = s.before[c] + 2.0 * y;
    else next[c] = 0.5 * (s.now[c] + s.before[c] + y);
  }
  s.before = s.now;
  s.now = next;
  // The subtotals move by the same rules with their own solution columns (column 1 + k)
  // and only their own shocks.
  for (size_t k = 0; k < s.subtotals.size(); ++k) {
    auto& sub = s.subtotals[k];
    const auto column = std::span<const float>(cumcol).subspan((k + 1) * static_cast<size_t>(rc.system.mmnrow));
    const auto status =
        std::span<const std::string>(rc.arrays.shenv.data()).subspan((k + 1) * static_cast<size_t>(rc.system.mmncol));
    const std::vector<double> own_backsolved = backsolved_step(s, rc, column, &status, errmes);
    position step(sub.now.size(), 0.0);
    for (size_t c = 0; c < step.size(); ++c) {
      const int32_t row = s.solution_row[c];
      if (row == 0) {
        const bool own = status[c][0] == 's';
        step[c] = smoothing || !own ? sub.now[c] : sub.now[c] + exogenous[c];
        continue;
      }
      const double y = row > 0 ? column[at(row)] : own_backsolved[c - totcol];
      // Johansen's results are the total's log change: each subtotal takes its share.
      const double total = row > 0 ? cumcol[at(row)] : backsolved[c - totcol];
      if (johansen) step[c] = total != 0.0 ? y * logged(s.kind[c], total) / total : y;
      else if (!midpoint || at_pass.kstepa == 1) step[c] = sub.now[c] + y;
      else if (!smoothing) step[c] = sub.before[c] + 2.0 * y;
      else step[c] = 0.5 * (sub.now[c] + sub.before[c] + y);
    }
    sub.before = sub.now;
    sub.now = step;
  }
  update_to(s, rc, s.now, errmes);
  run_services.mzcdf('u', true, at_pass.ksint, errmes);
}

void redo_step(state& s, const run_context& rc, std::string& errmes) {
  s.now = s.before;
  for (auto& sub : s.subtotals) sub.now = sub.before;
  update_to(s, rc, s.now, errmes);
}

void end_of_calculation(state& s, const run_context& rc, std::string& errmes) {
  const int32_t k = rc.position.kmstsl;
  if (k < 1 || k > static_cast<int32_t>(s.calculation.size()))
    stops::stop(rn, errmes, "E-Calculation out of range", error_class::program);
  s.calculation[at(k)] = s.now;
  for (auto& sub : s.subtotals) sub.calculation[at(k)] = sub.now;
  // The calculation's results over the subinterval, every kept component, for the check
  // of the shocked components.
  const bool debg123 = rc.debg[mzdebg::print_mstsol];
  keep_calculation_results(k, kept_results(s, s.now), debg123, errmes);
  // Not checked when the Newton errors are reported after the simulation.
  if (!(rc.newton.delnewtl && rc.newton.rnwterrend))
    shock_check::mzcshs("endmstsl", rc.files->swkun, k, rc.position.ksint, false, rc.method.sidone, rc.method.silen,
                        errmes);
}

std::vector<float> kept_results(const state& s, const position& at) {
  std::vector<float> kept(s.kept.size());
  for (size_t p = 0; p < s.kept.size(); ++p) kept[p] = static_cast<float>(unlogged(s.kind[s.kept[p]], at[s.kept[p]]));
  return kept;
}

void extrapolate(state& s, const run_context& rc, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZEXTRAP");
  const auto steps = rc.system.mstsl.first(std::min<size_t>(rc.system.mstsl.size(), 3));
  const int power = rc.method.midpoint() ? 2 : 1;
  const std::vector<double> w = richardson_weights(steps, power);
  position e(s.now.size(), 0.0);
  for (size_t i = 0; i < w.size(); ++i)
    for (size_t c = 0; c < e.size(); ++c) e[c] += w[i] * s.calculation[i][c];
  s.subinterval = e;
  for (auto& sub : s.subtotals) {
    std::fill(sub.subinterval.begin(), sub.subinterval.end(), 0.0);
    for (size_t i = 0; i < w.size(); ++i)
      for (size_t c = 0; c < e.size(); ++c) sub.subinterval[c] += w[i] * sub.calculation[i][c];
  }
  write_accuracy_part(s, rc, w, errmes);
  // The extrapolated data are made from the data at the start of the subinterval.
  start_from_subinterval_data(s, false, errmes);
  // The counts leave the data updated to the extrapolated state.
  if (steps.size() == 3) count_agreeing_figures(s, rc, steps, power, errmes);
  else update_to(s, rc, e, errmes);
}

bool end_of_subinterval(state& s, const run_context& rc, std::string& errmes) {
  if (!rc.method.extrap) {
    s.subinterval = s.calculation[0];
    for (auto& sub : s.subtotals) sub.subinterval = sub.calculation[0];
  }
  grade(s, rc, "endint", errmes);
  const bool accepted = !rc.method.autacc || accurate_enough(s, rc, errmes);
  if (accepted) {
    for (auto& sub : s.subtotals)
      for (size_t c = 0; c < sub.simulation.size(); ++c) sub.simulation[c] += sub.subinterval[c];
    for (size_t c = 0; c < s.simulation.size(); ++c) {
      s.simulation[c] += s.subinterval[c];
      // The next subinterval starts from this one's end.
      s.current[c] -= s.subinterval[c];
      s.updated[c] -= s.subinterval[c];
    }
    const auto add = [](std::vector<int32_t>& sum, const std::vector<int32_t>& counts) {
      if (sum.empty()) sum.assign(counts.size(), 0);
      for (size_t i = 0; i < std::min(sum.size(), counts.size()); ++i) sum[i] += counts[i];
    };
    add(s.vnpfig_simulation, s.vnpfig);
    add(s.dnpfig_simulation, s.dnpfig);
  } else {
    // Redone from its start: the data go back there.
    update_to(s, rc, position(s.simulation.size(), 0.0), errmes);
  }
  keep_end_solutions(s, rc, accepted, errmes);
  run_services.mzcdf('e', accepted, rc.position.ksint, errmes);
  return accepted;
}

bool end_of_given_up_subinterval(state& s, const run_context& rc, std::string& errmes) {
  say("\\\\n %% Subinterval number " + std::to_string(rc.position.ksint) + " cannot be carried on.");
  redo_shorter(rc, errmes);
  update_to(s, rc, position(s.simulation.size(), 0.0), errmes);
  keep_end_solutions(s, rc, false, errmes);
  run_services.mzcdf('e', false, rc.position.ksint, errmes);
  return false;
}

double redone_length(double silen, float minsil) { return std::max(silen / 2.0, static_cast<double>(minsil)); }

void end_of_simulation(state& s, const run_context& rc, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZENDSIM");
  const auto& run_record = *rc.files;
  grade(s, rc, "end", errmes);
  // The Newton errors after the simulation, at the final data.
  if (rc.newton.delnewtl && rc.newton.rnwterrend) {
    run_context::position_t after = rc.position;
    after.rnwtpasend = true;
    newton_errors_at(s.simulation, rc, errmes);
    newton_reports::report(after, rc.newton.nwtres,
                           std::span<const float>(rc.arrays.newterr.data()).first(equation_rows(rc)), errmes);
  }
  // The simulation's results, every kept component, where the variables are read after it.
  const std::vector<double> all = in_kept_order(s, results(s));
  if (static_cast<int64_t>(all.size()) > rc.arrays.endsol.size())
    stops::stop(rn, errmes, "E-End-of-simulation solution too short", error_class::program);
  for (size_t c = 0; c < all.size(); ++c) rc.arrays.endsol.data()[c] = static_cast<float>(all[c]);
  const auto& tables = wnmzcom1::tables;
  std::vector<float> simres(1, 0.0f);
  mzetsp(rc.program, tables.numvc, tables.vcstat, tables.vcwkst,
         std::span<const float>(rc.arrays.endsol.data()).first(all.size()), simres, errmes);
  if (run_record.flags.slnop) {
    solution_top::mzssim("juststss", false, rc.method.tssl, 0, rc.method.autacc, errmes);
    const std::vector<float> cums = retained_results(s, rc, errmes);
    const std::string form = record_groups::form_of("MZENDSIM", rc.steps.slfile_form,
                                                    "E-Unexpected WriteType:", errmes);
    record_groups::put_reals_in("MZENDSIM", form, run_record.slnun, "CUMS", cums,
                                "Cumulative solution (cum-retained endogenous components only)", true, errmes);
    if (!s.subtotals.empty()) write_subtotals(s, rc, run_record.slnun, form, errmes);
    if (rc.method.dolev) write_levels(s, run_record.slnun, form, errmes);
    if (rc.method.extrap) {
      fill_accuracy_summaries(s, rc, errmes);
      qdwiacs("w", run_record.slnun, 0, errmes);
    }
    keep_solution_files(true, false);
    // An automatic homogeneity simulation checks its results now that the file holds them.
    if (rc.steps.autohomosimtodo != ' ') {
      check_homogeneity(errmes);
      if (!errmes.empty() && errmes[0] == 'W') errmes.assign(70, ' ');
    }
  }
  keep_solution_files(false, run_record.flags.slxop);
  updated_data_files::write_updated_data(errmes);
}

std::vector<double> subtotal_results(const state& s, size_t k) {
  const position& z = s.subtotals.at(k - 1).simulation;
  const position& base = s.subtotal_base.empty() ? s.simulation : s.subtotal_base;
  std::vector<double> r(z.size());
  for (size_t c = 0; c < r.size(); ++c) {
    const double total = base[c];
    r[c] = s.kind[c] == 'p' && total != 0.0 ? z[c] * unlogged('p', total) / total : z[c];
  }
  return r;
}

std::vector<double> results(const state& s) {
  std::vector<double> r(s.simulation.size());
  for (size_t c = 0; c < r.size(); ++c) r[c] = unlogged(s.kind[c], s.simulation[c]);
  return r;
}

int64_t held_bytes(const state& s) {
  using ma50flo_types::held_bytes;
  int64_t b = held_bytes(s.kind) + held_bytes(s.solution_row) + held_bytes(s.model_variable) +
              held_bytes(s.first_column) + held_bytes(s.kept_first) + held_bytes(s.kept) +
              held_bytes(s.shocked_column) + held_bytes(s.total_shock) + held_bytes(s.current) +
              held_bytes(s.updated) + held_bytes(s.start_reals) + held_bytes(s.start_doubles) +
              held_bytes(s.start_pivots) + held_bytes(s.now) + held_bytes(s.before) + held_bytes(s.subinterval) +
              held_bytes(s.simulation) + held_bytes(s.pre_levels) + held_bytes(s.vnpfig) +
              held_bytes(s.vnpfig_simulation) + held_bytes(s.dnpfig) + held_bytes(s.dnpfig_simulation) +
              held_bytes(s.subtotals) + held_bytes(s.subtotal_moves) + held_bytes(s.subtotal_base);
  for (const position& p : s.calculation) b += held_bytes(p);
  for (const auto& v : s.start_reals) b += held_bytes(v);
  for (const auto& v : s.start_doubles) b += held_bytes(v);
  for (const pivot_save& p : s.start_pivots) b += held_bytes(p.ipiv) + held_bytes(p.jpiv);
  for (const state::subtotal_positions& t : s.subtotals) {
    b += held_bytes(t.shocked) + held_bytes(t.now) + held_bytes(t.before) + held_bytes(t.subinterval) +
         held_bytes(t.simulation);
    for (const position& p : t.calculation) b += held_bytes(p);
  }
  return b;
}

}  // namespace simulation_steps
