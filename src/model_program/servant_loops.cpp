// The master's and the servant's branches of the run sequence.
#include "model_program/servant_loops.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "files/terminal_input.h"
#include "model_program/complementarity_runs.h"
#include "model_program/generated_model.h"
#include "model_tables/mslave.h"
#include "servants/first_step_values.h"
#include "servants/launcher.h"
#include "servants/master_side.h"
#include "servants/newton_start.h"
#include "servants/servant_files.h"
#include "servants/servant_side.h"

namespace servant_loops {

namespace {

using stops::error_class;
constexpr std::string_view rname = "MZPROG";

// Whether a servant has done its calculation and ends its loops.
struct servant_loop_state_t {
  bool ended = false;
  bool skipping = false;  // the rest of a subinterval before the servant's is passed over
  // A master's servant stopped with a coefficient out of range: the subinterval is broken
  // off and redone, shorter.
  bool given_up = false;
  // The master handed over the coefficient values and the first-step solution of its
  // first step: this servant's first step runs no statements.
  bool first_step_values = false;
  // The subinterval values of the job file, taken when the servant reaches its subinterval.
  double sidone = 0.0, silen = 0.0, sitot = 0.0;
  void reset() { *this = servant_loop_state_t{}; }
} servant_loop_state;
const state_registry::registrar reg{state_registry::rank::model_program, "servant_loop_state",
                                    [] { servant_loop_state.reset(); }};

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }
using model_tables::at;

// Whether this servant's master handed it the first step of its calculation (on a job
// file a master wrote after its first step), when the calculations are shared now (a model
// with complementarities shares those of its accurate run; its approximate run, which the
// master does alone, is not shared).
bool master_handed_first_step(const run_context::servant_t& part, std::string& errmes) {
  return part.shared && job_has_first_step(errmes);
}

// A run that measures Newton errors hands its servants their base point and the
// simulation's state at the start of the subinterval: the errors of a servant's passes are
// then measured from the start of the simulation, as the run alone measures them, in
// every subinterval.
newton_start newton_start_for_servants(const simulation_steps::state& s, const run_context& rc,
                                       std::string& errmes) {
  if (!simulation_steps::measures_newton_errors(rc)) return {};
  return simulation_steps::newton_start_of(s, errmes);
}

// A servant measures the Newton errors from what its master handed it (a job file
// written by hand may not hold it: then a servant of subinterval 1 measures them from its
// first step's data, which are the simulation's start).
void take_newton_start_from_master(simulation_steps::state& s, const run_context& rc, std::string& errmes) {
  if (!simulation_steps::measures_newton_errors(rc)) return;
  if (const auto start = job_newton_start(errmes)) simulation_steps::take_newton_start(s, *start, errmes);
}

// A master starts its servants after its first step (of its accurate complementarity run,
// with complementarities), which solves the first steps of all calculations: each servant
// takes that step's data, its solution of the servant's calculation and the pivots instead
// of computing and factorising again; in the accurate run also its closure.
first_step_handover handover_of(const simulation_steps::state& s, const run_context& rc, std::string& errmes) {
  first_step_handover h;
  h.ksint = rc.position.ksint;
  h.ksinta = rc.position.ksinta;
  h.sidone = rc.method.sidone;
  h.silen = rc.method.silen;
  h.sitot = rc.method.sitot;
  h.cpdoac = rc.complementarity.cpdoac;
  if (h.cpdoac) complementarity_runs::closure_states(rc, h.exogenous, h.shocked, errmes);
  first_step_lu lu = first_step_lu_of_run();
  h.lhsnz1 = lu.lhsnz1;
  h.nzbg = lu.nzbg;
  h.use48 = s.carry.use48;
  h.piv2lh2valid = lu.piv2lh2valid;
  h.pivots.pivs = s.start_pivots;
  h.pivots.attempt_reuse = s.start_reuse;
  h.pivots.order = std::move(lu.order);
  h.files = rc.files;
  h.cumcol = rc.arrays.cumcol.data();
  h.totrow = rc.system.totrow;
  h.mmnrow = rc.system.mmnrow;
  h.nsubto = rc.system.nsubto;
  h.tbcol = rc.system.tbcol;
  h.usemstsolwk = rc.system.usemstsolwk;
  h.debg123 = rc.debg[mzdebg::print_mstsol];
  h.run = master_run_for_servants_of_run();
  h.newton = newton_start_for_servants(s, rc, errmes);
  return h;
}

// What the master's stop test and wait take of the run.
master_wait_settings wait_settings(const run_context& rc) {
  return {rc.servant.ismaster, rc.system.nmstsl, rc.method.autacc, rc.servant.report_elapsed,
          rc.debg[mzdebg::servant_process_ends_wait]};
}

// The master's way on from a servant's stop request (automatic accuracy, a coefficient
// out of range: the jump word "8260"): the subinterval is not accurate (contsi, rtsiok
// false) and is given up.
void give_up_subinterval(const master_stop_request& rq, std::string& errmes) {
  if (fixed_field::rtrim(rq.masterjumpsto) != "8260")
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected MasterJumpsTo:" + rq.masterjumpsto, error_class::program);
  servant_loop_state.given_up = !rq.contsi || !rq.rtsiok;
}

}  // namespace

bool ended() { return servant_loop_state.ended; }

bool subinterval_given_up() { return servant_loop_state.given_up; }

namespace {

// Why a servant without its master's first step cannot start at a later subinterval of
// this simulation, empty when it can: the data at the start of that subinterval are on its
// master's files only for header-array data files, and the start of the subinterval is
// all it takes of the ones before (no state of complementarities, no Newton errors from
// the start of the simulation, no subintervals found as the run goes).
std::string why_no_later_subinterval(const run_context& rc) {
  const struct {
    bool holds;
    const char* why;
  } reasons[] = {
      {rc.method.autacc, "uses automatic accuracy"},
      {rc.servant.complementarities, "has complementarities"},
      {rc.method.usenwt, "uses Newton's method"},
      {reads_text_data_of_run(), "reads data from a file that is not a header-array file"},
  };
  for (const auto& r : reasons)
    if (r.holds) return r.why;
  return {};
}

}  // namespace

void end_of_servant_preliminary_pass(const run_context& rc, std::string& errmes) {
  const auto& part = rc.servant;
  if (!part.isslave || !rc.method.pgdsim) return;
  mzrssl(errmes);
  // A master that started its servants after its first step wrote that step's values
  // (a job file or SLC file written by hand may not hold them).
  const bool handed = master_handed_first_step(part, errmes);
  servant_loop_state.first_step_values = handed && has_first_step_values(rc.files->slcun, errmes);
  // Without them a servant of a later subinterval reads the data at its start from their
  // files, where its master's run leaves them only in some simulations.
  if (part.ksint > 1 && !servant_loop_state.first_step_values) {
    if (const std::string why = why_no_later_subinterval(rc); !why.empty()) {
      out("\\\\n %% A servant cannot do only subinterval " + std::to_string(part.ksint) +
          " of a simulation that " + why + ".");
      stops::stop(stops::routine{rname}, errmes, "E-Servant of a later subinterval not available", error_class::user);
    }
  }
  // A servant of a later subinterval measures the Newton errors from the start of the
  // simulation only with what its master hands it with its first step.
  if (part.ksint > 1 && simulation_steps::measures_newton_errors(rc) && !(handed && job_has_header("NWTB", errmes))) {
    out("\\\\n %% A servant cannot do only subinterval " + std::to_string(part.ksint) +
        " of a simulation that measures Newton errors\\\\n   without its master's first step and their base point, "
        "which its job file does not hold.");
    stops::stop(stops::routine{rname}, errmes, "E-Servant job lacks the Newton base point", error_class::user);
  }
  // A servant of a model with complementarities does a calculation of its master's
  // accurate run, whose closure only the master's first step of that run gives.
  if (part.complementarities && !handed) {
    out("\\\\n %% A servant of a model with complementarities needs the first step of its master's\\\\n   "
        "accurate run, which its job file does not hold.");
    stops::stop(stops::routine{rname}, errmes, "E-Servant job lacks the master's first step", error_class::user);
  }
}

void after_first_step(const simulation_steps::state& s, const run_context& rc, std::string& errmes) {
  if (!rc.servant.ismaster || !rc.servant.shared) return;
  const first_step_handover h = handover_of(s, rc, errmes);
  launch_servants(this_model().prognv, h, errmes);
}

namespace {

// The closure and shocks of the master's accurate complementarity run, one of whose
// calculations this servant does: the closure from its SLC file, the shocks from record
// "SHCI" of its shock work file (its master's, copied); the steps take them.
void take_accurate_run_closure(simulation_steps::state& s, run_context& rc, std::string& errmes) {
  std::string exogenous, shocked;
  take_run_closure(rc.files->slcun, rc.system.totcol, exogenous, shocked, errmes);
  put_back_run_closure(rc, exogenous, shocked, errmes);
  const auto nshocked = static_cast<int32_t>(std::count(shocked.begin(), shocked.end(), 'y'));
  if (take_shock_record(rc, "SHCI", errmes) != nshocked)
    stops::stop(stops::routine{rname}, errmes, "E-N1/TSHOCK problem", error_class::program);
  complementarity_run run = rc.complementarity;
  run.cpdoac = true;
  put_back(rc, run);
  // The steps take the closure as it now is.
  simulation_steps::take_closure(s, rc, errmes);
}

}  // namespace

bool takes_first_step_from_master(const run_context& rc, std::string& errmes) {
  return rc.servant.isslave && rc.servant.kmstsl > 1 && !servant_loop_state.first_step_values &&
         rc.position.first_step() && rc.position.ksint == rc.servant.ksint && master_handed_first_step(rc.servant, errmes);
}

void take_first_step_from_master(simulation_steps::state& s, run_context& rc, std::string& errmes) {
  servant_job job;
  job.totrow = rc.system.totrow;
  job.nsubto = rc.system.nsubto;
  job.cumcol = rc.arrays.cumcol.data();
  job.mmnrow = rc.system.mmnrow;
  job.mmsbt = rc.system.mmsbt;
  mzrjsl("rest", job, errmes);
  if (job.mastercpdoac) take_accurate_run_closure(s, rc, errmes);
  // The first-step solution of this servant's calculation, where the first pass of its
  // calculation takes it from: the first step's solution columns, total then each subtotal.
  const std::span<const float> cumcol = job.cumcol;
  const auto rows = static_cast<size_t>(std::max(rc.system.totrow, 0));
  const auto mmnrow = static_cast<size_t>(std::max(rc.system.mmnrow, 0));
  std::vector<std::span<const float>> columns;
  for (int32_t j = 0; j <= std::max(rc.system.nsubto, 0); ++j) {
    const size_t from = static_cast<size_t>(j) * mmnrow;
    if (from + rows > cumcol.size())
      stops::stop(stops::routine{rname}, errmes, "E-Multi-step solutions too short", error_class::program);
    columns.push_back(cumcol.subspan(from, rows));
  }
  put_back_calculation_columns(rc.servant.kmstsl, columns, rc.debg[mzdebg::print_mstsol], stops::routine{rname},
                               errmes);
  put_back_first_step_lu(job.piv2lh2valid, job.pivots.order);
  s.carry.use48 = job.use48;
  simulation_steps::take_solved_first_step(s, rc, job.pivots.pivs, job.pivots.attempt_reuse, errmes);
  take_newton_start_from_master(s, rc, errmes);
  out(" [Servant takes the first step of its calculation from its master.]");
}

bool runs_no_statements_at_first_step(const run_context& rc) {
  return rc.servant.isslave && servant_loop_state.first_step_values && !rc.position.prelim &&
         rc.position.kstepa == 1 && rc.position.ksint == rc.servant.ksint;
}

void servant_first_step(simulation_steps::state& s, run_context& rc, std::string& errmes) {
  if (rc.position.kmstsl != rc.servant.kmstsl)
    stops::stop(stops::routine{rname}, errmes, "E-Expect KMSTSL=ThisSlaveKMSTSL", error_class::program);
  // The data of the first step as the master's statements computed them.
  take_first_step_values(rc.files->slcun, coefficients_in_double_of_run(), errmes);
  // Its first-step solution and the pivots too; its step is then the simulation's step
  // from that solution, as in calculations 2 and 3 of the run alone (calculation 1 too,
  // under debug option 145).
  take_first_step_from_master(s, rc, errmes);
  run_context from_stored = rc;
  from_stored.pass.stored_first_step = true;
  simulation_steps::solve_step(s, from_stored, errmes);
}

void read_job(run_context& rc, std::string& errmes) {
  if (!rc.servant.isslave || rc.position.ksint != 1) return;
  servant_job job;
  mzrjsl("ksint", job, errmes);
  put_back_servant_subinterval(rc, job.ksinttodo, job.ksintatouse);
  if (job.ksinttodo < 1 || (!rc.method.autacc && job.ksinttodo > rc.position.nsint)) {
    out("\\\\n %% The job file asks for subinterval " + std::to_string(job.ksinttodo) + " of a simulation of " +
        std::to_string(rc.position.nsint) + " subinterval(s).");
    stops::stop(stops::routine{rname}, errmes, "E-Servant subinterval not in the simulation", error_class::user);
  }
  servant_loop_state.sidone = job.sidone;
  servant_loop_state.silen = job.silen;
  servant_loop_state.sitot = job.sitot;
}

bool heads_subinterval(const run_context& rc) { return !rc.servant.isslave || rc.position.ksint == rc.servant.ksint; }

bool servant_subinterval(run_context& rc) {
  servant_loop_state.given_up = false;
  const auto& part = rc.servant;
  if (!part.isslave) return true;
  servant_loop_state.skipping = false;
  const int32_t own = part.ksint, ksint = rc.position.ksint;
  if (ksint == own) {
    put_back_subinterval_fractions(rc, servant_loop_state.sidone, servant_loop_state.silen, servant_loop_state.sitot);
    return true;
  }
  // Subinterval 1 still has its preliminary pass, for the sets.
  if (ksint == 1) {
    out("Is a servant but will do preliminary pass and then skip rest of subinterval number 1..");
    return true;
  }
  out("Is a servant, only doing subinterval number " + std::to_string(own) + ". So are skipping subinterval number " +
      std::to_string(ksint) + ".");
  return false;
}

bool skips_rest_of_subinterval(const run_context& rc, std::string& errmes) {
  const auto& part = rc.servant;
  if (!part.isslave || rc.position.prelim) return false;
  if (rc.position.ksint != part.ksint) {
    out("Is a servant, only doing subinterval number " + std::to_string(part.ksint) +
        ". So are skipping rest of subinterval number " + std::to_string(rc.position.ksint) + ".");
    servant_loop_state.skipping = true;
    return true;
  }
  if (rc.position.kmstsl > part.kmstsl)
    stops::stop(stops::routine{rname}, errmes, "E-Should not get here with servant program", error_class::program);
  return false;
}

bool skipping_subinterval() { return servant_loop_state.skipping; }

bool starts_from_files(int32_t ksint) {
  const auto part = servant_part_of_run();
  return part.isslave && ksint > 1 && ksint == part.ksint;
}

void pass_start(const run_context& rc, std::string& errmes) {
  const auto& part = rc.servant;
  if (part.isslave && rc.debg[mzdebg::servant_pauses]) {
    out("Is servant doing KMSTSL=" + std::to_string(part.kmstsl) + ". C/R to continue");
    std::string answer(80, ' ');
    qdincs(answer, errmes);
    bool stop = false;
    mzslst(stop, errmes);
    // Told to stop: the simulation ends here and the run goes to its end.
    if (stop) servant_loop_state.ended = true;
    return;
  }
  if (!part.ismaster) return;
  if (rc.debg[mzdebg::servant_pauses]) {
    out("Is master. C/R to continue");
    std::string answer(80, ' ');
    qdincs(answer, errmes);
  }
  master_stop_request rq;
  mzmsse(wait_settings(rc), rq, errmes);
  // A servant has stopped: the others, told to stop, are waited for, and the subinterval
  // is broken off (the end of its passes follows).
  if (rq.mastermuststop) {
    master_stop_request waited;
    mzmwsf(wait_settings(rc), waited, errmes);
    give_up_subinterval(rq, errmes);
  }
}

bool does_calculation(int32_t kmstsl, int32_t ksint) {
  const auto part = servant_part_of_run();
  if (!part.shared) return true;
  // A servant given its master's first step does calculation 1 only for its preliminary
  // pass, in subinterval 1.
  if (part.isslave)
    return kmstsl == part.kmstsl || (kmstsl == 1 && (ksint == 1 || !servant_loop_state.first_step_values));
  if (!part.ismaster || kmstsl < 1 || kmstsl > 3) return true;
  return !part.by_servant[at(kmstsl)] || kmstsl == 1;
}

bool ends_calculation_early(int32_t kmstsl, int32_t kstepa) {
  const auto part = servant_part_of_run();
  if (kmstsl != 1 || !part.shared) return false;
  // A servant of a later calculation given its master's first step ends calculation 1
  // after the preliminary pass; otherwise after the first step, which it solves itself.
  if (part.isslave) return part.kmstsl != 1 && (kstepa >= 1 || servant_loop_state.first_step_values);
  return kstepa >= 1 && part.ismaster && part.by_servant[0];
}

bool keeps_results_of(int32_t kmstsl) {
  const auto part = servant_part_of_run();
  if (!part.shared) return true;
  if (part.isslave) return kmstsl == part.kmstsl;
  if (!part.ismaster || kmstsl < 1 || kmstsl > 3) return true;
  return !part.by_servant[at(kmstsl)];
}

namespace {

// Calculation k's block of the run's multi-step solutions, in the layout the context gives.
calculation_block calculation_block_of(const run_context& rc, int32_t k) {
  return {calculation_block_of_run(k), rc.system.dim1_mstsol, rc.system.mmsbt + 1, rc.system.tbcol,
          rc.system.nsubto};
}

// Why the servant's state of its calculation ("MSTD") does not fit (empty when it does): it
// must be of the state's size (the total's, then each subtotal's), finite, and give the
// results the servant wrote beside it ("MSTS"), to the rounding of a servant on another
// machine. A damaged state would give wrong results without a word.
std::string servant_state_fault(const simulation_steps::state& s, int32_t k, const std::vector<double>& pos) {
  const size_t n = s.now.size();
  if (pos.size() != n * (1 + s.subtotals.size()))
    return "its header \"MSTD\" is not of the size of this simulation";
  for (const double v : pos)
    if (!std::isfinite(v)) return "its header \"MSTD\" holds a value that is not a number";
  const std::vector<float> mine =
      simulation_steps::kept_results(s, {pos.begin(), pos.begin() + static_cast<ptrdiff_t>(n)});
  const std::span<const float> theirs = calculation_block_of_run(k);
  if (theirs.size() < mine.size()) return "its header \"MSTD\" does not give the results of its header \"MSTS\"";
  for (size_t p = 0; p < mine.size(); ++p) {
    const float a = mine[p], b = theirs[p];
    const bool agree = a == b || (std::isnan(a) && std::isnan(b)) ||
                       (std::isfinite(a) && std::isfinite(b) &&
                        std::fabs(a - b) <= 4.0f * FLT_EPSILON * std::max(std::fabs(a), std::fabs(b)) + FLT_MIN);
    if (!agree) return "its header \"MSTD\" does not give the results of its header \"MSTS\"";
  }
  return {};
}

// A master whose displays are done at every pass (displays at all steps, or the accurate
// complementarity run, which does them at each of its passes) lacks those of the passes its
// servants did: one line in the Display file and in the LOG says which.
void say_displays_left_to_servants(const run_context& rc) {
  const auto& part = rc.servant;
  if (!rc.statements.pgdods || !rc.files || !rc.files->flags.dspop ||
      !(rc.method.dsalls || rc.complementarity.cpdoac))
    return;
  std::vector<std::string> calculations;
  for (int32_t k = 1; k <= std::min(rc.system.nmstsl, 3); ++k)
    if (part.by_servant[at(k)] && static_cast<size_t>(k) <= rc.system.mstsl.size())
      calculations.push_back(std::to_string(rc.system.mstsl[at(k)]) + "-step");
  if (calculations.empty()) return;
  std::string which = calculations[0];
  for (size_t i = 1; i < calculations.size(); ++i)
    which += (i + 1 == calculations.size() ? " and " : ", ") + calculations[i];
  const std::string of_subinterval =
      rc.position.nsint > 1 ? " of subinterval " + std::to_string(rc.position.ksint) : std::string();
  const std::string line = " [The displays of the passes of the " + which + " calculation" +
                           (calculations.size() > 1 ? "s" : "") + of_subinterval +
                           " are not in the Display file: servants did those passes.]";
  qd_output::qd_to_out('f', rc.files->dspun, line);
  out(line);
}

}  // namespace

void before_extrapolation(simulation_steps::state& s, const run_context& rc, std::string& errmes) {
  const auto& part = rc.servant;
  if (!part.ismaster || !part.shared) return;
  master_stop_request rq;
  mzmwsf(wait_settings(rc), rq, errmes);
  if (rq.mastermuststop) {
    give_up_subinterval(rq, errmes);
    return;
  }
  say_displays_left_to_servants(rc);
  for (int32_t k = 1; k <= std::min(rc.system.nmstsl, 3); ++k) {
    if (!part.by_servant[at(k)]) continue;
    // The servant's state of its calculation, total and subtotals, as it reached it.
    std::array<float, 3> ratios = residual_ratios_of_run();
    const std::vector<double> pos = mzrslo(k, rc.position.ksint, calculation_block_of(rc, k), ratios, errmes);
    put_back_residual_ratios(ratios);
    if (const std::string why = servant_state_fault(s, k, pos); !why.empty()) {
      say_servant_output_damaged(k, why);
      stops::stop(stops::routine{"MZRSLO"}, errmes, damaged_servant_output, error_class::user);
    }
    const size_t n = s.now.size();
    s.calculation[at(k)].assign(pos.begin(), pos.begin() + static_cast<ptrdiff_t>(n));
    for (size_t j = 0; j < s.subtotals.size(); ++j)
      s.subtotals[j].calculation[at(k)].assign(pos.begin() + static_cast<ptrdiff_t>(n * (j + 1)),
                                               pos.begin() + static_cast<ptrdiff_t>(n * (j + 2)));
  }
}

bool servant_finished(const simulation_steps::state& s, run_context& rc, std::string& errmes) {
  const auto& part = rc.servant;
  const int32_t k = part.kmstsl;
  if (!part.isslave || rc.position.kmstsl != k || !part.shared) return false;
  std::vector<double> pos = s.calculation[at(k)];
  for (const auto& sub : s.subtotals)
    pos.insert(pos.end(), sub.calculation[at(k)].begin(), sub.calculation[at(k)].end());
  mzwslo(calculation_block_of(rc, k), residual_ratios_of_run(), pos, errmes);
  put_back_subinterval_fractions(rc, 1.0, rc.method.silen, 1.0);
  servant_loop_state.ended = true;
  return true;
}

void remove_servant_folders(bool keep_folders, std::string& errmes) {
  const auto part = servant_part_of_run();
  if (!part.ismaster || keep_folders) return;
  for (int32_t k = 1; k <= 3; ++k) {
    if (!part.by_servant[at(k)]) continue;
    mslave_methods::masterdeleteslaveworkfiles(k, errmes);
    if (!errmes.empty() && errmes[0] == 'E') return;
  }
}

}  // namespace servant_loops
