// The run's steps: one pass (head, statement choice, statements, tail) and the loops over
// subintervals, calculations and passes (the set-up around them and the end of the run
// are in run_phases.cpp).
#include "model_program/run_sequence.h"
#include "model_program/servant_loops.h"
#include "model_program/simulation_closure.h"

#include <algorithm>
#include <cmath>

#include "coefficients/statement_memory.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_random.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/dates_times.h"
#include "files/elapsed_time.h"
#include "header_array/seq_binary.h"
#include "logical_files/logical_files.h"
#include "model_program/action_timing.h"
#include "model_program/complementarity_runs.h"
#include "model_program/complementarity_subintervals.h"
#include "model_program/generated_model.h"
#include "model_program/model_setup.h"
#include "model_program/newton_reports.h"
#include "model_program/updated_data_files.h"
#include "model_program/run_context.h"
#include "model_tables/kvinc4.h"
#include "model_tables/kvinc6.h"
#include "model_program/earlier_run_files.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"
#include "parser/exs_file.h"
#include "reads_writes/updated_values.h"
#include "simulation/statement_flags.h"
#include "solution_files/coefficient_values_file.h"
#include "simulation/newton_setup.h"
#include "simulation/subtotal_records.h"
#include "files/closing.h"
#include "statements/statement_support.h"

run_services_t::run_services_t()
    : mzoadf(::mzoadf),
      mzbpre(::mzbpre),
      mzalanpc(::mzalanpc),
      mzutcall(::mzutcall),
      mzcdf(::mzcdf),
      mzcdfe(::mzcdfe) {}

run_services_t run_services;
run_loop_state_t run_loop_state;

namespace {

const state_registry::registrar reg_services{state_registry::rank::model_program, "run_services",
                                             [] { run_services.reset(); }};
const state_registry::registrar reg_loops{state_registry::rank::model_program, "run_loop_state",
                                          [] { run_loop_state.reset(); }};

constexpr std::string_view rname = "MZPROG";
// The heading of a pass that only computes updated coefficient values.
constexpr std::string_view extra_pass_heading =
    "\\\\n [Doing extra pass to get updated coefficient values\\\\n   from this solution.]";

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

void start_clock(float& cpu, std::array<int32_t, 3>& stamp, std::string& errmes) {
  qdcpu(cpu, errmes);
  qdielaps(stamp[0], stamp[1], stamp[2], errmes);
}

// --- One pass ---

// The head of a pass, in the context rc taken there: a Newton correction pass keeps the
// number of the Euler step it follows; post-simulation passes 2 and 3 are off, pass 1 as
// asked. What it decides goes to the run's records at once.
void pass_head(run_context& rc, bool postsimpass1 = false) {
  auto& at = rc.position;
  at.newton_correction = at.newton_left > 0;
  if (at.newton_correction)
    --at.newton_left;
  else
    ++at.kstep;
  at.postsimpass1 = postsimpass1;
  rc.statements.postsimpass2 = rc.statements.postsimpass3 = false;
  at.prelim = at.kstep == 0;
  ++at.kstepa;
  put_back_pass_head(rc);
  run_loop_state.args.caivdone = false;
  auto& tables = wnmzcom1::tables;
  for (int64_t c = 1; c <= std::min<int64_t>(tables.numcs, tables.csrangecheckedthisstep.size()); ++c)
    tables.csrangecheckedthisstep(c) = 'n';
}

// Debug option 141: the set tables of the first step.
void list_set_tables(int32_t tpstel) {
  const auto& tables = wnmzcom1::tables;
  out(" NUMST=" + std::to_string(tables.numst) + " NUMSS=" + std::to_string(tables.numss) +
      " TPSTEL=" + std::to_string(tpstel) + " NSSMP=" + std::to_string(kvinc6::kvinc6_vars.nssmp));
  for (int32_t s = 1; s <= tables.numst; ++s) {
    if (tables.stelst(s)[0] != 'k') continue;
    out(" Set " + std::to_string(s) + " " + fixed_field::rtrim_copy(tables.stnam(s)) +
        " STADD=" + std::to_string(tables.stadd(s)));
    for (int32_t e = 1; e <= tables.ssz(s); ++e)
      out("   " + std::to_string(e) + " " + fixed_field::rtrim_copy(tables.stel(int64_t{tables.stadd(s)} + e - 1)));
  }
  for (int32_t k = 1; k <= tables.numss; ++k) {
    out("Subset mapping from " + fixed_field::rtrim_copy(tables.stnam(tables.ssltsn(k))) + " to " +
        fixed_field::rtrim_copy(tables.stnam(tables.ssbgsn(k))));
    std::string line =
        "This is subset mapping " + std::to_string(k) + " starting at " + std::to_string(tables.ssmpst(k)) + ":";
    const int64_t start = tables.ssmpst(k);
    const int32_t n = tables.ssz(tables.ssltsn(k));
    for (int32_t e = 0; e < n && start >= 1 && start + e <= kvinc6::kvinc6_vars.ssmp.size(); ++e)
      line += " " + std::to_string(kvinc6::kvinc6_vars.ssmp(start + e));
    out(line);
  }
}

// The per-statement flags of the pass (mzrftd), unless the previous pass's choice stands;
// whether this pass's choice stands for the later passes goes back at once.
void choose_statements(run_context& rc, std::string& errmes) {
  const auto& at = rc.position;
  const auto& files = *rc.files;
  const auto& counts = rc.statements;
  const bool prelim = at.prelim;
  if (at.isextp) return;
  const bool udc_pass = (at.udcpas && files.wrudc) || at.postsimpass1;
  if (!udc_pass && !prelim && at.kstepa != 1 && counts.doig_keep) return;
  if (at.kstepa == 1 && rc.method.usoebc) return;
  statement_flags::pass_settings p;
  // Every coefficient of the coefficient-value files wanted on the run's first pass (the
  // pre-simulation ones: all without levels values at the end), every coefficient on the
  // extra pass for updated values.
  p.alluc1 = rc.pass.fstpas && (files.slcop || files.wrcvl || counts.isfnlv);
  p.alluc2 = files.wrudc && at.udcpas;
  p.doalli = rc.debg[mzdebg::do_all_reads_formulas];
  p.print_doig = rc.debg[mzdebg::print_doig];
  p.prelim = prelim;
  p.dopre = counts.dopre;
  p.postsimpass1 = at.postsimpass1;
  p.postsimpass2 = counts.postsimpass2;
  p.postsimpass3 = counts.postsimpass3;
  p.axtun = counts.axtun;
  p.inrtst = counts.inrtst;
  p.kstep = at.kstep;
  p.kmstsl = at.kmstsl;
  p.ksint = at.ksint;
  p.data_from_files = rc.pass.data_from_files;
  p.dowr = counts.pgdowr;
  p.dods = counts.pgdods;
  p.doas = counts.pgdoas;
  p.wtalls = rc.method.wtalls;
  p.dsalls = rc.method.dsalls;
  p.pgdsim = rc.method.pgdsim;
  p.doeq = rc.method.doeq;
  p.numigo = counts.numigo;
  p.dodso = counts.dodso;
  p.dowro = counts.dowro;
  p.doaso = counts.doaso;
  p.numucs = counts.numucs;
  p.slcasc = true;
  p.dolev = rc.method.dolev;
  p.doasch = counts.doasch;
  p.homotypetocheck = counts.homotypetocheck;
  statement_flags::mzrftd(p, errmes);
  if (!prelim && at.kstepa != 1)
    put_back_statement_choice(rc, counts.pgdocp || (!rc.method.usenwt && !rc.newton.rnwterrend));
}

// The extra actions of the Command file, read back from the EXS file.
void run_extra_actions(const run_context& rc, std::string& errmes) {
  const auto& st = rc.statements;
  if (!st.exsuse) return;
  std::string lsactp = "??";
  int32_t lsacno = -4;
  exs_file::read_actions(
      st.exsun,
      [&](std::string_view actp, int32_t igno) {
        lsactp = "??";
        lsacno = -4;
        mzdeac(this_model().caller, actp, igno, st.lowmem, st.sertab, st.doud, lsactp, lsacno, errmes);
      },
      errmes);
}

// The model's statements, then the extra actions of the Command file.
void run_statements(const run_context& rc, std::string& errmes) {
  constexpr std::string_view trace_name = "read_formula_write";
  qd_callinfo::callinfo_push(trace_name);
  auto& args = run_loop_state.args;
  args.ksinta = rc.position.ksinta;
  args.kmstsl = rc.position.kmstsl;
  args.kstepa = rc.position.kstepa;
  args.autacc = rc.method.autacc;
  args.silen = rc.method.silen;
  args.minsil = rc.files->accuracy.minsil;
  args.minsfl = rc.files->accuracy.minsfl;
  args.udrtst = rc.statements.udrtst;
  args.inrtst = rc.statements.inrtst;
  args.sertab = rc.statements.sertab;
  args.doud = rc.statements.doud;
  args.fstpas = rc.pass.fstpas;
  for (const auto routine : run_services.statements) routine(args, errmes);
  run_extra_actions(rc, errmes);
  if (rc.method.doeq && rc.pass.fstpas && !run_loop_state.szendn)
    stops::stop(stops::routine{rname}, errmes, "E-Expect SZENDN  true", termination::error_class::program);
  qd_callinfo::callinfo_pop(trace_name);
}

// One instalment of the coefficient-value file acttp at this pass; cpdoac: the accurate
// complementarity run is in progress (it writes no second copy of the SLC file).
void write_values_file(const run_context& rc, std::string_view acttp, std::string_view stssact, std::string& errmes,
                       bool cpdoac) {
  coefficient_values_file::write_request rq{.cpdoac = cpdoac};
  rq.stssact = stssact;
  rq.acttp = acttp;
  rq.kmstsl = rc.position.kmstsl;
  rq.numucs = rc.statements.numucs;
  rq.echo1 = rc.pass.echo1;
  rq.fstpas = rc.pass.fstpas;
  rq.numcp = rc.statements.numcp;
  rq.slcasc = true;
  rq.dopostsimpass1 = rc.statements.dopostsimpass1;
  rq.dopostsimpass3 = rc.statements.dopostsimpass3;
  coefficient_values_file::mzwacv(rq, errmes);
}

// Post-simulation pass 1 (no post-simulation statements follow it): the SLC file gets its
// sets block and is closed, the UDC file the values at the final data and is closed, the
// AVC file its description and then the averages of the SLC and UDC values.
void write_post_simulation_values(const run_context& rc, std::string& errmes) {
  const auto& files = *rc.files;
  const auto& st = rc.statements;
  const bool cpdoac = rc.complementarity.cpdoac;
  if (!files.wrslc && !files.wrcvl && !files.wrudc) return;
  // After the accurate run of a model with complementarities the SLC file the approximate
  // run wrote is completed too (else it would lack its sets block).
  if (files.wrslc)
    write_values_file(rc, "slc", !st.dopostsimpass1 ? "all" : (st.dopostsimpass3 ? "none" : "juststss"), errmes,
                      false);
  const std::string_view udc_sets = st.dopostsimpass2 ? "notstss" : "all";
  if (files.wrudc) write_values_file(rc, "udc", udc_sets, errmes, cpdoac);
  if (files.wrslc && files.wrudc && files.wravc) write_values_file(rc, "avc", udc_sets, errmes, cpdoac);
  if (files.wravc && !st.dopostsimpass3)
    coefficient_values_file::mzwavc(files.udcfil, files.avcun, files.slcfil, st.numucs, errmes);
}

// What happens after the statements: the pass's data files closed, the reports, the
// coefficient-value files, the range test.
void pass_tail(const run_context& rc, std::string& errmes) {
  const auto& loops = run_loop_state;
  const auto& files = *rc.files;
  const bool cpdoac = rc.complementarity.cpdoac;
  run_services.mzcdf('c', true, rc.position.ksint, errmes);
  if (rc.statements.rcpueachact) action_timing::mzcpu1act("fm", 0.0, -1, 0, errmes);
  float now = 0.0f;
  qdcpu(now, errmes);
  if (rc.statements.rcpu) {
    out("[CPU for reads, formulas etc is " + fortran_format::f12_2(now - loops.statements_cpu) + " seconds.]");
    qdrelaps("Elapsed time for reads, formulas etc is:", " ", " ", " ", loops.statements_start[0],
             loops.statements_start[1], loops.statements_start[2], errmes);
  }
  if ((files.wrslc || files.wrcvl || files.wrudc) && rc.pass.fstpas && rc.position.ksinta == 1)
    write_values_file(rc, "slc", rc.statements.dopostsimpass1 ? "notstss" : "all", errmes, cpdoac);
  if (files.dumpcuvallsteps) mzdcuvalls("cs", errmes);
  if (rc.position.postsimpass1) write_post_simulation_values(rc, errmes);
  // The extra pass for updated coefficient values: the values computed from the updated
  // data to the calculation's temporary UDC file.
  if (files.wrudc && rc.position.udcpas) write_values_file(rc, "udctmp", "all", errmes, cpdoac);
  if (!loops.args.ovok) {
    out("\\\\n Values of at least one coefficient are not in the required range.\\\\n (See the earlier message.)");
    stops::stop(stops::routine{rname}, errmes, "E-Coeff out of range", termination::error_class::user);
  }
}

// The subtotals' cumulative solutions at the end of the previous subinterval carried on to
// the PNS file (zero columns before the first), when it is open.
void carry_end_solutions(const run_context& rc, std::string& errmes) {
  // The approximate complementarity run that works the subtotals out does all of them.
  const auto& sys = rc.system;
  const auto& run = rc.complementarity;
  const bool on_approximate = rc.statements.pgdocp && rc.method.cpsubtotonapprox;
  if (on_approximate && run.cpdoap && sys.nsubtoac > 0 && sys.nsubto != sys.nsubtoac)
    stops::stop(stops::routine{rname}, errmes, "E-Expect NSUBTO=NSUBTOAC here", termination::error_class::program);
  const auto& files = *rc.files;
  if (!files.flags.pnsop) return;
  // The ENS file holds the subtotals of the run that works them out: the accurate run,
  // which works out none when the approximate run does, carries the approximate run's.
  const bool approximate_subtotals = on_approximate && run.cpdoac;
  mzceps(rc.arrays.mbncol, rc.arrays.pndsol.data(), files.ensun, files.pnsun, files.flags.ensop, files.flags.pnsop,
         sys.tbcol, approximate_subtotals ? sys.nsubtoac : sys.nsubto, rc.method.autacc, false, rc.position.ksint,
         errmes);
}
// What the head of a pass decides from where the run is: its first pass of the run, the
// later passes, zero coefficients kept, echo, right-hand sides formed; and for a pass that
// runs statements (not the extrapolation, nor the second calculation of a simulation with
// one multi-step calculation) the file versions it reads and writes, step 1 of calculation
// 1, and whether it computes the coefficient values itself.
run_context::pass_t pass_settings(const run_context& rc) {
  const auto& at = rc.position;
  const auto& method = rc.method;
  run_context::pass_t pass = rc.pass;
  pass.ctrthr = at.ksint != 1 || at.kstepa > 1;
  pass.fstpas = at.ksint == 1 && at.first_step();
  if (at.kstepa == 1) pass.kzc = method.kzc1;
  else if (at.kstepa > 1) pass.kzc = method.kzc2;
  // Echo: always on pass 0; afterwards as the echo-all option says (a simulation also
  // echoes its first step, a servant the first step of its calculation).
  if (at.prelim) pass.echo1 = true;
  else if (!method.pgdsim) pass.echo1 = method.echall;
  else pass.echo1 = method.echall || (at.ksinta == 1 && at.kstepa == 1 && (at.kmstsl == 1 || rc.servant.isslave));
  pass.fmrhsc = !((method.usoebc && at.ksint == 1) || (method.svef && at.first_step() && at.ksint == 1) ||
                  rc.debg[mzdebg::clear_fmrhsc] || !method.pgdsim);
  pass.data_from_files = false;
  if (at.isextp || (method.simulating() && rc.system.nmstsl == 1 && at.kmstsl == 2)) return pass;
  // A servant of a later subinterval holds no data of its start: its first step reads them.
  pass.data_from_files = !at.prelim && at.first_step() && servant_loops::starts_from_files(at.ksint);
  if (at.kstepa == 1 || at.prelim) {
    pass.calc1 = at.first_step();
    pass.rdfsno = at.ksint == 1 ? 1 : (at.ksint % 2) + 8;
  } else {
    pass.calc1 = false;
    pass.rdfsno = (at.kstepa % 2) + 3;
  }
  pass.wrfsno = (at.first_step() && !method.usoebc) ? 1 : 0;
  // The first pass of a later calculation takes its solution from calculation 1; a run
  // from the files of an earlier run reads its sets and first values from them.
  const bool later_calculation = at.kstepa == 1 && at.kmstsl > 1;
  const bool from_earlier_run = method.usoebc && (at.prelim || (at.first_step() && at.ksinta == 1));
  pass.docbc = !later_calculation && !from_earlier_run;
  return pass;
}

// The kinds of pass, by what follows the head.
enum class pass_kind {
  from_master,          // a servant's first step: its master's values, no statements
  extrapolation,        // the calculations' results combined
  without_statements,   // the second calculation of a simulation with one multi-step calculation
  later_calculation,    // pass 1 of calculation 2 or 3: its step solved with calculation 1's
  earlier_run_files,    // sets (pass 0) and first values read from the files of an earlier run
  statements,           // the model's statements
};

pass_kind kind_of_pass(const run_context& rc) {
  const auto& at = rc.position;
  if (servant_loops::runs_no_statements_at_first_step(rc)) return pass_kind::from_master;
  if (at.isextp) return pass_kind::extrapolation;
  if (rc.method.simulating() && rc.system.nmstsl == 1 && at.kmstsl == 2) return pass_kind::without_statements;
  if (at.kstepa == 1 && at.kmstsl > 1) return pass_kind::later_calculation;
  if (!rc.pass.docbc) return pass_kind::earlier_run_files;
  return pass_kind::statements;
}

// The heading of a pass (and with debug option 240 its time).
void pass_heading(const run_context& rc, std::string& errmes) {
  const auto& at = rc.position;
  std::string debug_tail;
  if (at.prelim) {
    out("\\\\n --->  Beginning the preliminary pass (aimed at sets and subsets).");
    debug_tail = " -- starting PRELIMINARY PASS [mzkvcod3]";
  } else if (!at.isextp && at.kmstsl <= rc.system.nmstsl) {
    if (!rc.method.pgdsim) {
      out("\\\\n --->  Beginning the reads, formulas (etc).");
      debug_tail = " -- starting READs & FORMULAs [mzkvcod3]";
    } else {
      std::string heading = "\\\\n --->  Beginning pass number " + std::to_string(at.kstepa) + " of " +
                            std::to_string(at.npassa) + "-pass calculation";
      if (at.nsint > 1) {
        heading += ", subinterval " + std::to_string(at.ksint) + ".";
      } else {
        heading += ".";
        if (rc.method.usenwt) heading += " [This is actual Euler step number " + std::to_string(at.kstep) + ".]";
      }
      out(heading);
      debug_tail = " -- starting A PASS [mzkvcod3]";
    }
  }
  if (rc.debg[mzdebg::pass_start_times] && !debug_tail.empty()) {
    std::string tmdate(40, ' ');
    qdtdc(tmdate, errmes);
    out(std::string(fixed_field::trim(tmdate)) + debug_tail);
  }
}

// The extrapolation pass.
void extrapolation_pass(const run_context& rc, std::string& errmes) {
  out("\\\\n ---> Beginning the extrapolation.");
  if (rc.debg[mzdebg::pass_start_times]) {
    std::string tmdate(40, ' ');
    qdtdc(tmdate, errmes);
    out(std::string(fixed_field::trim(tmdate)) + " -- starting EXTRAPOLATION [mzkvcod4]");
  }
  servant_loops::before_extrapolation(run_loop_state.simulation, rc, errmes);
  if (!servant_loops::subinterval_given_up()) simulation_steps::extrapolate(run_loop_state.simulation, rc, errmes);
}

// The end of the preliminary pass. Set sizes are known now: in a context taken after the
// set-up has filled the records, the closure and shocks of a simulation are read over the
// condensed system, the top of the Solution file is written and the steps made ready; with
// keep_user_closure a model with complementarities keeps the user's closure.
void end_of_preliminary_pass(bool keep_user_closure, std::string& errmes) {
  mz_end_of_preliminary_pass(errmes);
  run_context set_up = run_context_of_run();
  if (!set_up.method.simulating()) return;
  simulation_closure::set_closure_and_shocks(set_up, errmes);
  simulation_steps::start_simulation(run_loop_state.simulation, set_up, errmes);
  if (keep_user_closure && set_up.statements.pgdocp)
    complementarity_runs::keep_user_closure(run_loop_state.complementarity, set_up);
}

// A pass of a run from the files of an earlier run: the sets (pass 0) and then the values
// (step 1) from the BCV file, running only the extra actions and the pass tail.
void earlier_run_pass(run_context& rc, std::string& errmes) {
  if (!rc.method.didpre) earlier_run_files::read_bcv_sets(errmes);
  if (rc.position.prelim) {
    end_of_preliminary_pass(false, errmes);
    return;
  }
  earlier_run_files::read_bcv_values(errmes);
  run_extra_actions(rc, errmes);
  pass_tail(rc, errmes);
  if (rc.method.simulating()) simulation_steps::solve_step(run_loop_state.simulation, rc, errmes);
}

// A pass over the model's statements; a step pass of a simulation then solves its step,
// the preliminary pass ends the set-up.
void statements_pass(run_context& rc, std::string& errmes) {
  auto& loops = run_loop_state;
  const bool prelim = rc.position.prelim;
  choose_statements(rc, errmes);
  std::string tempch(4, ' ');
  const auto& st = rc.statements;
  posfil(st.axsun, "BCBC", tempch, errmes);
  start_clock(loops.statements_cpu, loops.statements_start, errmes);
  if (st.rcpueachact) {
    auto& times = wnmzcom1::tables.fmcputime;
    std::fill(times.data().begin(), times.data().end(), 0.0f);
  }
  clear_zero_value_counts();
  // The last write to a new file before the simulation (its answers are not read later).
  if (rc.pass.fstpas && (rc.method.doeq || st.doclos)) {
    std::string shactp(2, ' ');
    int32_t shacno = 0;
    bool noxssw = false;
    statement_flags::mzlssw(st.numigo, false, shactp, shacno, noxssw);
    statement_flags::mzlssw(st.numigo, st.isfnlv, shactp, shacno, noxssw);
  }
  // A servant's preliminary pass runs no statements: its sets are its master's (set file).
  if (!(prelim && rc.servant.isslave && rc.method.simulating())) run_statements(rc, errmes);
  pass_tail(rc, errmes);
  if (!prelim) {
    // The extra pass for updated coefficient values (debug option 161) takes no step.
    if (!rc.method.simulating() || rc.position.udcpas || rc.position.postsimpass1) return;
    if (servant_loops::takes_first_step_from_master(rc, errmes)) {
      servant_loops::take_first_step_from_master(loops.simulation, rc, errmes);
      return;
    }
    simulation_steps::solve_step(loops.simulation, rc, errmes);
    complementarity_runs::after_step(loops.complementarity, loops.simulation, rc, errmes);
    if (rc.position.first_step()) servant_loops::after_first_step(loops.simulation, rc, errmes);
    return;
  }
  servant_loops::end_of_servant_preliminary_pass(rc, errmes);
  end_of_preliminary_pass(true, errmes);
}

// One pass, from after its head to the end-of-pass test: the pass's settings decided from
// the context rc and put back for the statements, then the work of its kind.
void one_pass(run_context& rc, std::string& errmes) {
  const auto& at = rc.position;
  const auto& method = rc.method;
  auto& loops = run_loop_state;
  const bool prelim = at.prelim;
  servant_loops::pass_start(rc, errmes);
  // A servant told to stop by its master ends its simulation here; a master's broken-off
  // subinterval its passes.
  if (servant_loops::ended() || servant_loops::subinterval_given_up()) return;
  if (at.kstepa == 1 && loops.repmastservelapsed && !rc.servant.isslave)
    qdielaps(loops.step1_start[0], loops.step1_start[1], loops.step1_start[2], errmes);
  if (prelim) {
    if (!method.usoebc) run_services.mzbpre(errmes);
    kvinc4_pools::allchcsmem("p", 1, errmes);
    psimmod2_pools::allchcsmemps("p", 1, errmes);
    kvinc6::allssm("p", 1, errmes);
    kvinc8::allcow("p", 1, errmes);
  }
  // The EWK work file is rewound on the passes of a subinterval under automatic accuracy.
  if (loops.ewk_rewind && (prelim || at.first_step()) && rc.files->flags.ewkop) qdrew(rc.files->ewkun, errmes);
  if (!prelim && !at.first_step()) loops.ewk_rewind = false;
  pass_heading(rc, errmes);
  start_clock(loops.pass_cpu, loops.pass_start, errmes);

  rc.pass = pass_settings(rc);
  if (rc.debg[mzdebg::list_set_tables] && rc.pass.fstpas) list_set_tables(rc.statements.tpstel);
  // The state changes of complementarities move on a step; Newton's method decides the pass.
  complementarity_run states = rc.complementarity;
  if (at.kstepa > 1) states.cpstatechprevstep = states.cpstatechthisstep;
  states.cpstatechthisstep = false;
  put_back(rc, states);
  complementarity_runs::pass_report(rc);
  // A correction pass shocks the Newton variable alone; a step pass learns from mznewt how
  // many corrections follow it.
  if (method.doeq && at.newton_correction) {
    rc.position.newtan = 'n';
  } else if (method.doeq) {
    const auto np =
        newton_setup::mznewt(rc.newton.settings, at.isextp, method.doeq, method.usenwt, at.kstepa, rc.position.npassa,
                             method.name, at.kmstsl, rc.system.nmstsl, prelim, method.pgdsim, errmes);
    rc.position.newtan = np.newtan;
    rc.position.newton_left = np.newtca;
  }
  // Updated values become current from step 2 on (in a later subinterval from its first
  // step, unless the data of its start are read from their files).
  if ((at.kstepa > 1 || (at.ksint > 1 && !rc.pass.data_from_files)) && !prelim) {
    run_services.mzutcall(errmes);
    simulation_steps::updated_values_current(loops.simulation);
  }
  // The Newton variable is in the equations' system with Newton's method and on a pass
  // that reports the Newton errors.
  const auto& newton = rc.newton;
  if (newton.delnewtl && !prelim && newton.delnewti <= static_cast<int64_t>(rc.variables.smnd.size()))
    rc.variables.smnd[model_tables::at(newton.delnewti)] = method.usenwt || newton_reports::reports_on_pass(rc) ? "y" : "n";
  // From here on the statements and the routines below read the pass's settings.
  put_back(rc);
  // Pass 0 and the first step draw the same random numbers.
  if (prelim || rc.pass.fstpas) {
    auto& seed = origseedvalues();
    if (seed) rt_random::model_generator().put_seed(*seed);
  }
  if (rc.system.nsubto > 0 && method.usoebc)
    stops::stop(stops::routine{rname}, errmes, "E-Subtotals and reusing old Eq file not compatible",
                termination::error_class::user);
  if (rc.system.nsubto > 0 && method.usenwt)
    stops::stop(stops::routine{rname}, errmes, "E-Subtotals and Newton's method not compatible",
                termination::error_class::user);
  qdsefo(rc.pass.echo1, errmes);

  // Before the passes without statements the subtotals' solutions at the end of the
  // previous subinterval are carried on.
  const pass_kind kind = kind_of_pass(rc);
  if ((kind == pass_kind::extrapolation || kind == pass_kind::without_statements) && !prelim)
    carry_end_solutions(rc, errmes);
  if (kind != pass_kind::extrapolation && kind != pass_kind::without_statements)
    qdseha(rc.pass.echo1 ? "on" : "off", errmes);
  switch (kind) {
    case pass_kind::from_master: servant_loops::servant_first_step(loops.simulation, rc, errmes); break;
    case pass_kind::extrapolation: extrapolation_pass(rc, errmes); break;
    case pass_kind::without_statements: break;
    case pass_kind::later_calculation:
      if (method.simulating()) simulation_steps::solve_step(loops.simulation, rc, errmes);
      break;
    case pass_kind::earlier_run_files: earlier_run_pass(rc, errmes); break;
    case pass_kind::statements: statements_pass(rc, errmes); break;
  }
  // The memory report counts the most the steps' own arrays have held.
  put_back_steps_memory(simulation_steps::held_bytes(loops.simulation));
}

// The subinterval head, in the context rc taken there: its heading, the fractions of the
// simulation it covers, and with automatic accuracy the number of subintervals (one more
// unless this one ends the simulation). False when a servant passes over the subinterval
// at once.
bool subinterval_head(run_context& rc, std::string& errmes) {
  auto& at = rc.position;
  const auto& method = rc.method;
  ++at.ksint;
  put_back_subinterval_head(rc);
  // A servant's job names the subinterval it does (and so the one it heads).
  servant_loops::read_job(rc, errmes);
  if ((method.autacc || at.nsint > 1) && !rc.complementarity.cpdoap && servant_loops::heads_subinterval(rc)) {
    // The solution settings give subintervals and automatic accuracy only to a simulation.
    if (!method.simulating())
      stops::stop(stops::routine{rname}, errmes, "E-Subintervals without a simulation",
                  termination::error_class::program);
    out("\\\\n +++>  Beginning subinterval number " + std::to_string(at.ksint) + ".");
  }
  if (!method.autacc) {
    put_back_subinterval_fractions(rc, static_cast<double>(at.ksint - 1) / at.nsint, 1.0 / at.nsint,
                                   at.ksint < at.nsint ? static_cast<double>(at.ksint) / at.nsint : 1.0);
    run_loop_state.ewk_rewind = false;
  } else {
    run_loop_state.ewk_rewind = !(rc.debg[mzdebg::older_scaling] || (at.ksint == 1 && method.svef));
  }
  ++at.ksinta;
  put_back_subinterval_head(rc);
  if (!servant_loops::servant_subinterval(rc)) return false;
  if (method.autacc) {
    // The single-precision constant 0.9999995, compared in double precision.
    if (method.sitot >= static_cast<double>(0.9999995f)) {
      put_back_subinterval_fractions(rc, method.sidone, method.silen, 1.0);
      at.nsint = at.ksint;
    } else {
      at.nsint = at.ksint + 1;
    }
    put_back_subinterval_head(rc);
  }
  if (rc.statements.pgdocp && method.simulating())
    complementarity_runs::subinterval_head(run_loop_state.complementarity, run_loop_state.simulation, rc, errmes);
  return true;
}

// The passes of calculation kmstsl: NPASS of them (a simulation's multi-step calculation
// has one per step, Gragg's method one more; the extrapolation and the second calculation
// of a simulation with one multi-step calculation have one pass without statements).
void calculation(std::string& errmes) {
  start_clock(run_loop_state.calculation_cpu, run_loop_state.calculation_start, errmes);
  // The context of the calculation's head, which its first pass's head goes on with; each
  // later pass takes its own at its head. The steps keep it as the records.
  run_context rc = run_context_of_run();
  auto& at = rc.position;
  at.isextp = false;
  at.npass = 1;
  if (rc.method.simulating()) {
    if (rc.method.extrap && at.kmstsl == at.ncalc) {
      at.isextp = true;
    } else if (!(rc.system.nmstsl == 1 && at.kmstsl == 2)) {
      at.nstep = rc.system.mstsl_held[static_cast<size_t>(at.kmstsl - 1)];
      at.npass = at.nstep + (rc.method.gragg() ? 1 : 0);
    }
  }
  // The accurate complementarity run has no preliminary pass of its own.
  at.kstepa = (at.kmstsl == 1 && at.ksinta == 1 && rc.statements.dopre && !rc.complementarity.cpdoac) ? -1 : 0;
  at.npassa = at.npass;
  at.kstep = at.kstepa;
  at.udcpas = false;
  at.newton_left = 0;
  put_back_calculation_head(rc);
  run_loop_state.extra_pass_done = false;
  // A master passes over the calculations its servants do.
  if (!servant_loops::does_calculation(at.kmstsl, at.ksint)) return;
  for (;;) {
    pass_head(rc);
    // A servant passes over the rest of a subinterval before its own.
    if (servant_loops::skips_rest_of_subinterval(rc, errmes)) return;
    one_pass(rc, errmes);
    if (servant_loops::ended() || servant_loops::subinterval_given_up() ||
        servant_loops::ends_calculation_early(rc.position.kmstsl, rc.position.kstepa))
      return;
    // The end of the preliminary pass has set the simulation up: its records are new.
    if (rc.position.prelim) rc = run_context_of_run();
    // Steps of varying length go on until the run is done.
    const bool more_steps = rc.complementarity.cpvrsl ? complementarity_runs::another_pass(rc)
                                                      : rc.position.kstep < rc.position.npass;
    put_back(rc);
    if (more_steps || rc.position.newton_left > 0) {
      put_back_extra_pass(rc, false);
      rc = run_context_of_run();
      continue;
    }
    // Debug option 161: one extra pass for updated coefficient values, once (not in the
    // approximate complementarity run, whose data the accurate run replaces).
    if (rc.debg[mzdebg::extra_update_pass] && !rc.position.isextp && !run_loop_state.extra_pass_done &&
        !(rc.complementarity.cpdoap && !rc.method.cpskac)) {
      out(std::string(extra_pass_heading));
      put_back_extra_pass(rc, true);
      run_loop_state.extra_pass_done = true;
      rc = run_context_of_run();
      continue;
    }
    break;
  }
  // End of the calculation, in the context of its last pass.
  const bool multi_step = rc.method.simulating() && !at.isextp;
  if (multi_step) {
    // The second calculation of a simulation with one multi-step calculation has no results.
    if (at.kmstsl <= rc.system.nmstsl && servant_loops::keeps_results_of(at.kmstsl)) {
      simulation_steps::end_of_calculation(run_loop_state.simulation, rc, errmes);
      if (servant_loops::servant_finished(run_loop_state.simulation, rc, errmes)) return;
    }
    if (run_loop_state.repmastservelapsed && !rc.servant.isslave)
      qdrelaps(rc.servant.ismaster ? "Elapsed time for master to do after-first-LU-decomp part "
                                   : "Elapsed time to do after-first-LU-decomp part ",
               " of this " + std::to_string(at.npass) + "-pass calculation is:", " ", " ",
               run_loop_state.step1_start[0], run_loop_state.step1_start[1], run_loop_state.step1_start[2], errmes);
  }
  float now = 0.0f;
  qdcpu(now, errmes);
  if (!at.isextp && rc.statements.rcpu && rc.method.pgdsim) {
    const auto& held = rc.system.mstsl_held;
    const int32_t steps = at.kmstsl <= static_cast<int32_t>(held.size()) ? held[model_tables::at(at.kmstsl)] : 0;
    out("[CPU for all of this " + std::to_string(steps) + "-step calculation is " +
        fortran_format::f12_2(now - run_loop_state.calculation_cpu) + " seconds.]");
    qdrelaps("Elapsed time for all this " + std::to_string(steps) + "-step calculation is:", " ", " ", " ",
             run_loop_state.calculation_start[0], run_loop_state.calculation_start[1],
             run_loop_state.calculation_start[2], errmes);
  }
}

// Post-simulation pass 1, for the UDC file of a model without post-simulation statements:
// the updated data become current and the statements give every coefficient's value at
// the simulation's final data (extrapolated when the run extrapolates); no step is taken.
// The end of the run finds the calculation state as the last calculation left it.
void post_simulation_pass(std::string& errmes) {
  // The context of the pass, taken at its head.
  run_context rc = run_context_of_run();
  const auto& st = rc.statements;
  if (!rc.files->wrudc || st.dopostsim || !st.dopostsimpass1) return;
  const bool isextp = rc.position.isextp;
  const int32_t rdfsno = rc.pass.rdfsno, wrfsno = rc.pass.wrfsno;
  out(std::string(extra_pass_heading));
  rc.position.isextp = false;
  rc.position.kstepa = std::max(rc.position.kstepa, 1);
  // The simulation's files are complete: an assertion the final data break (a Johansen
  // solution's linearisation error, say) warns instead of stopping the run and losing them.
  const char asserting = st.doasch;
  if (asserting == 'y') rc.statements.doasch = 'w';
  pass_head(rc, true);
  one_pass(rc, errmes);
  end_post_simulation_pass(rc, asserting, isextp, rdfsno, wrfsno);
}

}  // namespace

void mz_calculation_loops(std::string& errmes) {
  start_subinterval_loop();
  run_loop_state.doig_keep = false;
  // Every subinterval of a simulation starts from the updated data of the one before; the
  // context of a subinterval's head is taken there (the last one's says whether the run
  // simulates).
  run_context head;
  for (;;) {
    head = run_context_of_run();
    if (!subinterval_head(head, errmes)) continue;
    float subinterval_cpu = 0.0f;
    std::array<int32_t, 3> subinterval_start{};
    start_clock(subinterval_cpu, subinterval_start, errmes);
    const int32_t warnings_before = equation_warnings_of_run();
    // The calculation number stays one past the last calculation done.
    const auto calculations = [&] {
      for (int32_t k = 1;; ++k) {
        put_back_calculation_number(k);
        if (k > run_loop_state.ncalc || servant_loops::ended() || servant_loops::skipping_subinterval() ||
            servant_loops::subinterval_given_up())
          break;
        calculation(errmes);
      }
    };
    calculations();
    if (servant_loops::skipping_subinterval()) continue;
    if (!head.method.simulating() || servant_loops::ended()) break;
    // The context of the subinterval's end (taken again after the accurate run's passes).
    run_context at_end = run_context_of_run();
    // A model with complementarities does the subinterval again as the accurate run.
    if (complementarity_runs::end_of_approximate_run(run_loop_state.complementarity, run_loop_state.simulation,
                                                     at_end, errmes)) {
      calculations();
      if (servant_loops::ended()) break;
      at_end = run_context_of_run();
      if (!servant_loops::subinterval_given_up())
        complementarity_runs::end_of_accurate_run(run_loop_state.complementarity, run_loop_state.simulation, at_end,
                                                  errmes);
    }
    // A subinterval its master broke off is redone as one that is not accurate enough.
    const bool accepted =
        servant_loops::subinterval_given_up()
            ? simulation_steps::end_of_given_up_subinterval(run_loop_state.simulation, at_end, errmes)
            : simulation_steps::end_of_subinterval(run_loop_state.simulation, at_end, errmes);
    if (at_end.statements.pgdocp) complementarity_runs::end_of_subinterval(run_loop_state.complementarity, accepted);
    if (accepted) run_loop_state.nwensalloksubint += equation_warnings_of_run() - warnings_before;
    const auto& at = at_end.position;
    const auto& method = at_end.method;
    if (accepted && at.ksint >= at.nsint) break;
    // The next subinterval's start data on file, for a servant that does only that one
    // (the subintervals of automatic accuracy are found as the run goes: no servant).
    if (!method.autacc && !at_end.servant.isslave) updated_data_files::write_subinterval_start(at.ksint + 1, errmes);
    if (method.autacc) {
      // The next subinterval goes on from this one, as long as it (the rest of the
      // simulation at most); one not accurate enough is redone from its start, shorter.
      double sidone = method.sidone, silen = method.silen;
      if (accepted)
        sidone = method.sitot;
      else
        silen = simulation_steps::redone_length(silen, at_end.files->accuracy.minsil);
      const double sitot = std::min(1.0, sidone + silen);
      put_back_subinterval_fractions(at_end, sidone, sitot - sidone, sitot);
    }
  }
  if (head.method.simulating() && !servant_loops::ended()) {
    simulation_steps::end_of_simulation(run_loop_state.simulation, run_context_of_run(), errmes);
    post_simulation_pass(errmes);
  }
}

