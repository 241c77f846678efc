// The run sequence in steps: set-up before the loops, the end of the preliminary pass, one pass
// (head, statement choice, statements, tail), the loops and the end of the run.
#include "model_program/run_sequence.h"
#include "model_program/servant_loops.h"
#include "model_program/simulation_closure.h"

#include <algorithm>
#include <cmath>

#include "coefficients/range_checks.h"
#include "coefficients/statement_memory.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "command_file/temporary_log.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/m_str.h"
#include "core/qdbas1.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_random.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/constants.h"
#include "files/dates_times.h"
#include "files/elapsed_time.h"
#include "header_array/classic_reads.h"
#include "header_array/seq_binary.h"
#include "logical_files/logical_files.h"
#include "manref/qdmanref.h"
#include "model_program/action_timing.h"
#include "model_program/complementarity_runs.h"
#include "model_program/complementarity_subintervals.h"
#include "model_program/generated_model.h"
#include "model_program/model_setup.h"
#include "model_program/newton_reports.h"
#include "model_program/main_program_state.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/kvinc4.h"
#include "model_tables/kvinc6.h"
#include "model_tables/lu_sizes.h"
#include "model_program/earlier_run_files.h"
#include "model_tables/memory_reports.h"
#include "model_tables/model_report.h"
#include "model_tables/model_totals.h"
#include "model_tables/psimmod1.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "parser/exs_file.h"
#include "reads_writes/updated_values.h"
#include "model_tables/mslave.h"
#include "simulation/condensed_layout.h"
#include "simulation/run_files.h"
#include "simulation/simulation_arrays.h"
#include "simulation/statement_flags.h"
#include "solution_files/coefficient_values_file.h"
#include "solution_files/equations_file_sizes.h"
#include "sparse_lu/mzmnz.h"
#include "simulation/newton_setup.h"
#include "linear_solve/equation_warnings.h"
#include "solution_files/shock_check.h"
#include "simulation/calculation_end.h"
#include "simulation/accuracy_grading.h"
#include "simulation/subtotal_records.h"
#include "files/closing.h"
#include "model_tables/mznzbg.h"
#include "linear_solve/driver_records.h"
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

std::string f12_2(float v) { return fortran_format::write_real(v, "F12.2", 4); }

void start_clock(float& cpu, std::array<int32_t, 3>& stamp, std::string& errmes) {
  qdcpu(cpu, errmes);
  qdielaps(stamp[0], stamp[1], stamp[2], errmes);
}

bool simulating() { return model_counts.pgdoeq && kvinc1.pgdsim; }

// The run's settings of the memory total (mztmem), the workspace sizes left at 1.
model_tables::mztmem_counts memory_counts() {
  model_tables::mztmem_counts mt;
  mt.autacc = mzrcw1.autacc;
  mt.nsint = mzrun1.nsint;
  mt.pgdsim = kvinc1.pgdsim;
  mt.svef = main_settings.svef;
  mt.use48 = main_settings.use48;
  return mt;
}

// --- End of the preliminary pass ---

bool gragg_or_midpt(std::string_view method) {
  const std::string m = fixed_field::fit(method, 5);
  return m == "gragg" || m == "midpt";
}

// The simulation work arrays. The arrays of the condensed system are allocated only for a
// model report (equations, a closure or the variables' values to be written), the
// component lists only for a simulation, shocks or a closure; a run that does not
// simulate gets one element in every other array.
void allocate_work_arrays(const model_tables::mzapr2_results& r2, const model_tables::mzapr3_results& r3,
                          bool doeqmd, std::string& errmes) {
  const bool pgdsim = kvinc1.pgdsim, doshck = model_run_flags.doshck, doclos = model_run_flags.doclos;
  auto& k5 = kvinc5;
  const auto& w = mzmemwf;
  // n when the condition holds, else 1; never below 1.
  const auto size_if = [](bool holds, int64_t n) {
    return static_cast<int32_t>(holds ? std::clamp<int64_t>(n, 1, INT32_MAX) : 1);
  };
  if (doeqmd) {
    k5.mmcomp = std::max(1, r2.xmcomp);
    kvinc5_alloc::allmnr(size_if(true, int64_t{r2.xmnrow} + 1), errmes);
    kvinc5_alloc::all_newterr(k5.newterr_dim, errmes);
    kvinc5_alloc::allmnc(size_if(true, int64_t{r2.xmncol} + 1), errmes);
  }
  if (pgdsim || doshck || doclos) kvinc5_alloc::allmli(size_if(true, int64_t{r2.xmncol} + 1), errmes);
  const int64_t shock_size = int64_t{r2.xmncol} + 2 * int64_t{r2.xmcomp} - r2.xmnrow + 1;
  kvinc5_alloc::allsh(size_if(pgdsim || doshck, shock_size), errmes);
  const bool gragg = gragg_or_midpt(kvinc1.method) || gragg_or_midpt(cpch1.meth0);
  if (kvinc1.runtcs) {
    simres0_alloc::allsmr(1, errmes);
    kvinc5_alloc::allbnc(size_if(pgdsim || doshck, int64_t{r3.xbncol} + 1), errmes);
    const int32_t mb = k5.mbncol;
    kvinc5_alloc::all_sol1(size_if(pgdsim && !w.usesol1wk, mb), errmes);
    kvinc5_alloc::all_lstsol(size_if(pgdsim && !w.usesol1wk && gragg, mb), errmes);
    kvinc5_alloc::all_mstsol(size_if(pgdsim && !w.usemstsolwk, mb), errmes);
    kvinc5_alloc::all_levres(size_if(pgdsim, mb), errmes);
    kvinc5_alloc::allsrw(size_if(pgdsim && !w.nzshm, 5 * int64_t{r2.xmnrow}), errmes);
    if (pgdsim && (gragg || cplog1.cpdoap)) kvinc8::allcow("d", size_if(true, r3.xrcow), errmes);
  }
  // The convergence monitor and the accuracy grading serve subintervals and automatic accuracy.
  const bool graded = pgdsim && (mzrun1.nsint > 1 || cplog4.autac0);
  kvinc5_alloc::allfga(size_if(graded && !w.usefgawk, k5.mbncol), errmes);
  kvinc5_alloc::allmv(size_if(graded, k5.mbncol), errmes);
  kvinc5_alloc::alldatnfga(size_if(graded, static_cast<int32_t>(r3.tpucm)), errmes);
  kvinc5_alloc::all_sim1(size_if(pgdsim && !w.nzshm, k5.mmnrow), errmes);
  kvinc5_alloc::all_scal(size_if(pgdsim && run_files::record.accuracy.scaleq && !w.nzshm, k5.mmnrow), errmes);
}

}  // namespace

void mz_end_of_preliminary_pass(std::string& errmes) {
  const auto& c = model_counts;
  const auto& t = wnmzcom1::tables;
  model_tables::mzapr1(kvinc1.prelim, kvinc1.didpre, errmes);
  // The model report (with equations or a closure).
  const bool doeqmd = c.pgdoeq || model_run_flags.doclos || mzrun1.wrsvi;
  model_tables::mzapr2_results r2;
  model_tables::mzapr2(this_model().caller, doeqmd, kvinc1.pgdsim, r2, errmes);
  model_tables::mzapr3_results r3;
  model_tables::mzapr3(this_model().caller, kvinc1.didpre, kvinc1.runtcs, doeqmd, c.ucshm, r2.xmnrow, r3, errmes);
  wnmzcom1::tables.totucmem = r3.tpucm;
  wnmzcom1::setupvcwkst(errmes);
  kvinc7.ducmemudx = std::max<int64_t>(1, r3.tpucm) + 1;
  kvinc5.tbcol = r3.xbncol;
  // The components of every variable; the kept variables of a simulation.
  if (c.pgdoeq) condensed_layout::count_variable_components(errmes);
  if (kvinc1.pgdsim) condensed_layout::list_kept_variables(errmes);
  kvinc5.tlval = 0;
  if (kvinc1.pgdsim && main_settings.dolev) {
    std::vector<char> vclvc1;
    equations_file_sizes::mzlevc(kvinc1.numbvc, vclvc1, kvinc5.tlval, errmes);
  }
  // The Newton errors, one per row (and two spare), when the model has the Newton variable.
  kvinc5.newterr_dim = delnewtl.delnewtl ? std::max(1, r2.xmnrow + 2) : 1;
  if (kvinc1.dopre) {
    model_tables::mzmem1_counts m1;
    m1.doshck = model_run_flags.doshck;
    m1.doeq = c.pgdoeq;
    m1.doeqmd = doeqmd;
    m1.scaleq = run_files::record.accuracy.scaleq;
    m1.tlval = kvinc5.tlval;
    m1.xmncol = r2.xmncol;
    m1.xmnrow = r2.xmnrow;
    m1.xmcomp = r2.xmcomp;
    m1.xmnrowdouble = r2.xmnrowdouble;
    m1.xmncoldouble = r2.xmncoldouble;
    m1.xmcompdouble = r2.xmcompdouble;
    m1.newterr_dim = kvinc5.newterr_dim;
    m1.tpucm = r3.tpucm;
    m1.xsmres = r3.xsmres;
    m1.xbncol = r3.xbncol;
    m1.xrcow = r3.xrcow;
    m1.xmcndr = r3.xmcndr;
    m1.mmsbt = kvinc5.mmsbt;
    m1.nsint = mzrun1.nsint;
    m1.autacc = mzrcw1.autacc;
    m1.nmstsl = kvinc5.nmstsl;
    model_tables::mzmem1(this_model().caller, m1, errmes);
    const auto& ox = option_phase_results;
    model_tables::mzmem2_counts m2;
    m2.doeq = c.pgdoeq;
    m2.pgdsim = kvinc1.pgdsim;
    m2.tcsmvc = c.tcsmvc;
    m2.xnumig = int64_t{t.numig} + ox.nexig;
    m2.xcsrig = int64_t{c.tcsrig} + 2 * int64_t{ox.nexst} + ox.nexwr + ox.nexds;
    m2.xnumst = int64_t{t.numst} + ox.nexst;
    m2.xnumss = int64_t{t.numss} + ox.nexss;
    m2.numcs = t.numcs;
    m2.ncsstn = c.ncsstn;
    m2.xnumwr = int64_t{t.numwr} + ox.nexwr;
    m2.numrd = c.numrd;
    m2.xnumfl = int64_t{t.numfl} + ox.nexfl + 3;
    m2.numvc = c.numvc;
    m2.nvcstn = c.nvcstn;
    m2.numeq = c.numeq;
    m2.neqstn = c.neqstn;
    m2.numcvc = c.numcvc;
    m2.numbvc = c.numbvc;
    m2.xcvcsn = c.xcvcsn;
    m2.xbvcsn = c.xbvcsn;
    m2.dmmtog = t.dmmtog;
    m2.mxkvrs = c.mxkvrs;
    m2.mxkvis = c.mxkvis;
    m2.mxkvlg = c.mxkvlg;
    m2.mxkvop = c.mxkvop;
    m2.mxkvin = c.mxkvin;
    m2.mxkvrc = c.mxkvrc;
    m2.mxkvic = c.mxkvic;
    model_tables::mzmem2(this_model().caller, m2, errmes);
  }
  allocate_work_arrays(r2, r3, doeqmd, errmes);
  // A run that solves equations lays its condensed system out once, before the first step.
  if (c.pgdoeq) {
    condensed_layout::lay_out(errmes);
    condensed_layout::list_condensed_variables(errmes);
    run_loop_state.szendn = true;
  }
  if (!mzbas1::mzbas1_vars.datamaniplowmem && !mzbas1::mzbas1_vars.datamanipminmem) run_services.mzalanpc(errmes);
  kvinc4_pools::allchcsmem("d", std::max<int64_t>(1, kvinc4.tpchcsmem), errmes);
  // The interpreter-style work stacks sized from the largest set when the table file asks.
  std::vector<std::string> svfm(1, std::string(1, ' '));
  std::string lname(70, ' ');
  getcvc(mz_auxiliary_units.axtun, "SVFM", svfm, 1, 1, 1, 1, lname, errmes);
  if (svfm[0][0] == 'y') mzchmmtog(errmes);
  // The Equations file of an earlier run sizes the left-hand-side workspace from its entries.
  if (mzrun1.usoebc) {
    run_services.mzalanpc(errmes);
    earlier_run_files::size_from_equations_file(r2.xmnrow, r2.xmncol, errmes);
  }
  model_tables::mztmem_counts mt = memory_counts();
  // Otherwise the workspace's first allocation has one entry in each array until a
  // simulation sizes it; the report gives those sizes as the current ones.
  auto& lhs = mzmnz::mzmnz_vars;
  if (!lhs.eqrow.allocated()) mzmnz::allmnz2("p", 1, 1, 1, errmes);
  mt.mmnz = lhs.mmnz;
  mt.mmnz1 = lhs.mmnz1;
  mt.mmnz2 = lhs.mmnz2;
  mt.mmnzbig = mt.mmnz1big = mt.mmnz2big = 1;
  mt.lhsnzbig = 1;
  if (mzrun1.usoebc) {
    mt.mmnzbig = mznzbg.mmnzbig;
    mt.mmnz1big = mznzbg.mmnz1big;
    mt.mmnz2big = mznzbg.mmnz2big;
    mt.lhsnzbig = mznzbg.lhsnzbig;
  }
  model_tables::mztmem(mt, errmes);
  if (mzrun1.usoebc && mzdebg::debg[mzdebg::memory_notices]) {
    float rmbyte = 0.0f;
    qdhmem("after preliminary allocation of MMNZ,MMNZ1 (USOEBC case)", rmbyte, errmes);
  }
}

namespace {

// --- One pass ---

void pass_head() {
  auto& r = mzrun1;
  auto& ls = run_loop_state;
  // A Newton correction pass keeps the number of the Euler step it follows.
  ls.newton_correction = ls.newton_left > 0;
  if (ls.newton_correction) --ls.newton_left;
  else ++r.kstep;
  psimmod1.postsimpass1 = psimmod1.postsimpass2 = psimmod1.postsimpass3 = false;
  ls.args.caivdone = false;
  kvinc1.prelim = r.kstep == 0;
  ++r.kstepa;
  auto& t = wnmzcom1::tables;
  for (int64_t c = 1; c <= std::min<int64_t>(t.numcs, t.csrangecheckedthisstep.size()); ++c)
    t.csrangecheckedthisstep(c) = 'n';
}

// Debug option 141: the set tables of the first step.
void list_set_tables() {
  const auto& t = wnmzcom1::tables;
  out(" NUMST=" + std::to_string(t.numst) + " NUMSS=" + std::to_string(t.numss) + " TPSTEL=" +
      std::to_string(kvinc1.tpstel) + " NSSMP=" + std::to_string(kvinc6::kvinc6_vars.nssmp));
  for (int32_t s = 1; s <= t.numst; ++s) {
    if (t.stelst(s)[0] != 'k') continue;
    out(" Set " + std::to_string(s) + " " + fixed_field::rtrim_copy(t.stnam(s)) + " STADD=" +
        std::to_string(t.stadd(s)));
    for (int32_t e = 1; e <= t.ssz(s); ++e)
      out("   " + std::to_string(e) + " " + fixed_field::rtrim_copy(t.stel(int64_t{t.stadd(s)} + e - 1)));
  }
  for (int32_t k = 1; k <= t.numss; ++k) {
    out("Subset mapping from " + fixed_field::rtrim_copy(t.stnam(t.ssltsn(k))) + " to " +
        fixed_field::rtrim_copy(t.stnam(t.ssbgsn(k))));
    std::string line = "This is subset mapping " + std::to_string(k) + " starting at " + std::to_string(t.ssmpst(k)) + ":";
    const int64_t start = t.ssmpst(k);
    const int32_t n = t.ssz(t.ssltsn(k));
    for (int32_t e = 0; e < n && start >= 1 && start + e <= kvinc6::kvinc6_vars.ssmp.size(); ++e)
      line += " " + std::to_string(kvinc6::kvinc6_vars.ssmp(start + e));
    out(line);
  }
}

// The per-statement flags of the pass (mzrftd), unless the previous pass's choice stands.
void choose_statements(std::string& errmes) {
  auto& r = mzrun1;
  auto& ls = run_loop_state;
  auto& rf = run_files::record;
  const bool prelim = kvinc1.prelim;
  if (kvinc1.isextp) return;
  const bool udc_pass = (r.udcpas && rf.wrudc) || psimmod1.postsimpass1;
  if (!udc_pass && !prelim && r.kstepa != 1 && ls.doig_keep) return;
  if (r.kstepa == 1 && mzrun1.usoebc) return;
  if (!rf.slcop && !rf.wrcvl) ls.alluc1 = ls.alluc1 && model_run_flags.isfnlv;
  ls.alluc2 = rf.wrudc && r.udcpas;
  const auto& c = model_counts;
  statement_flags::pass_settings p;
  // Debug option 14 (every READ and FORMULA) belongs to the passes after the preliminary
  // pass, which builds sets and subsets only from what they need.
  p.doalli = mzdebg::debg[mzdebg::do_all_reads_formulas] != 0 && !prelim;
  p.axtun = mz_auxiliary_units.axtun;
  p.inrtst = mzrcw2.inrtst;
  p.kstep = r.kstep;
  p.kmstsl = r.kmstsl;
  p.ksint = r.ksint;
  p.dowr = c.pgdowr;
  p.dods = c.pgdods;
  p.doas = c.pgdoas;
  p.wtalls = main_settings.wtalls;
  p.dsalls = main_settings.dsalls;
  p.pgdsim = kvinc1.pgdsim;
  p.doeq = c.pgdoeq;
  p.numigo = c.numigo;
  p.dodso = c.dodso;
  p.dowro = c.dowro;
  p.doaso = c.doaso;
  p.alluc1 = ls.alluc1;
  p.alluc2 = ls.alluc2;
  p.numucs = c.numucs;
  p.slcasc = true;
  p.dolev = main_settings.dolev;
  statement_flags::mzrftd(p, errmes);
  if (!prelim && r.kstepa != 1)
    ls.doig_keep = option_phase_results.pgdocp || (!main_settings.usenwt && !newtrptlog.rnwterrend);
}

// The extra actions of the Command file, read back from the EXS file.
void run_extra_actions(std::string& errmes) {
  if (!model_run_flags.exsuse) return;
  std::string lsactp = "??";
  int32_t lsacno = -4;
  exs_file::read_actions(
      mz_auxiliary_units.exsun,
      [&](std::string_view actp, int32_t igno) {
        lsactp = "??";
        lsacno = -4;
        mzdeac(this_model().caller, actp, igno, model_counts.lowmem, main_settings.sertab, model_run_flags.doud,
               lsactp, lsacno, errmes);
      },
      errmes);
}

// The model's statements, then the extra actions of the Command file.
void run_statements(std::string& errmes) {
  constexpr std::string_view trace_name = "read_formula_write";
  auto& ls = run_loop_state;
  auto& r = mzrun1;
  qd_callinfo::callinfo_push(trace_name);
  auto& a = ls.args;
  a.ksinta = r.ksinta;
  a.kmstsl = r.kmstsl;
  a.kstepa = r.kstepa;
  a.autacc = mzrcw1.autacc;
  a.silen = ls.silen;
  a.minsil = run_files::record.accuracy.minsil;
  a.minsfl = run_files::record.accuracy.minsfl;
  a.udrtst = mzrcw2.udrtst;
  a.inrtst = mzrcw2.inrtst;
  a.sertab = main_settings.sertab;
  a.doud = model_run_flags.doud;
  a.fstpas = r.fstpas;
  for (const auto routine : run_services.statements) routine(a, errmes);
  run_extra_actions(errmes);
  if (model_counts.pgdoeq && r.fstpas && !ls.szendn)
    stops::stop(stops::routine{rname}, errmes, "E-Expect SZENDN  true", termination::error_class::program);
  qd_callinfo::callinfo_pop(trace_name);
}

// One instalment of the coefficient-value file acttp at this pass; cpdoac: the accurate
// complementarity run is in progress (it writes no second copy of the SLC file).
void write_values_file(std::string_view acttp, std::string_view stssact, std::string& errmes,
                       bool cpdoac = cplog1.cpdoac) {
  const auto& r = mzrun1;
  coefficient_values_file::write_request rq{.cpdoac = cpdoac};
  rq.stssact = stssact;
  rq.acttp = acttp;
  rq.kmstsl = r.kmstsl;
  rq.numucs = model_counts.numucs;
  rq.echo1 = kvinc1.echo1;
  rq.fstpas = r.fstpas;
  rq.numcp = model_counts.numcp;
  rq.slcasc = true;
  rq.dopostsimpass1 = psimmod1.dopostsimpass1;
  rq.dopostsimpass3 = psimmod1.dopostsimpass3;
  coefficient_values_file::mzwacv(rq, errmes);
}

// Post-simulation pass 1 (no post-simulation statements follow it): the SLC file gets its
// sets block and is closed, the UDC file the values at the final data and is closed, the
// AVC file its description and then the averages of the SLC and UDC values.
void write_post_simulation_values(std::string& errmes) {
  const auto& rf = run_files::record;
  const auto& ps = psimmod1;
  if (!rf.wrslc && !rf.wrcvl && !rf.wrudc) return;
  // After the accurate run of a model with complementarities the SLC file the approximate
  // run wrote is completed too (else it would lack its sets block).
  if (rf.wrslc)
    write_values_file("slc", !ps.dopostsimpass1 ? "all" : (ps.dopostsimpass3 ? "none" : "juststss"), errmes, false);
  const std::string_view udc_sets = ps.dopostsimpass2 ? "notstss" : "all";
  if (rf.wrudc) write_values_file("udc", udc_sets, errmes);
  if (rf.wrslc && rf.wrudc && rf.wravc) write_values_file("avc", udc_sets, errmes);
  if (rf.wravc && !ps.dopostsimpass3)
    coefficient_values_file::mzwavc(rf.udcfil, rf.avcun, rf.slcfil, model_counts.numucs, errmes);
}

// What happens after the statements: the pass's data files closed, the reports, the
// coefficient-value files, the range test.
void pass_tail(std::string& errmes) {
  auto& ls = run_loop_state;
  auto& r = mzrun1;
  auto& rf = run_files::record;
  run_services.mzcdf('c', true, r.ksint, errmes);
  if (mzrun1.rcpueachact) action_timing::mzcpu1act("fm", 0.0, -1, 0, errmes);
  float now = 0.0f;
  qdcpu(now, errmes);
  if (mzpf1.rcpu) {
    out("[CPU for reads, formulas etc is " + f12_2(now - ls.statements_cpu) + " seconds.]");
    qdrelaps("Elapsed time for reads, formulas etc is:", " ", " ", " ", ls.statements_start[0],
             ls.statements_start[1], ls.statements_start[2], errmes);
  }
  if ((rf.wrslc || rf.wrcvl || rf.wrudc) && r.fstpas && r.ksinta == 1)
    write_values_file("slc", psimmod1.dopostsimpass1 ? "notstss" : "all", errmes);
  if (rf.dumpcuvallsteps) mzdcuvalls("cs", errmes);
  if (psimmod1.postsimpass1) write_post_simulation_values(errmes);
  // The extra pass for updated coefficient values: the values computed from the updated
  // data to the calculation's temporary UDC file.
  if (rf.wrudc && r.udcpas) write_values_file("udctmp", "all", errmes);
  if (!ls.args.ovok) {
    out("\\\\n Values of at least one coefficient are not in the required range.\\\\n (See the earlier message.)");
    stops::stop(stops::routine{rname}, errmes, "E-Coeff out of range", termination::error_class::user);
  }
}

// The subtotals' cumulative solutions at the end of the previous subinterval carried on to
// the PNS file (zero columns before the first), when it is open.
void carry_end_solutions(std::string& errmes) {
  // The approximate complementarity run that works the subtotals out does all of them.
  if (option_phase_results.pgdocp && cplog1.cpdoap && cplog8.cpsubtotonapprox && mzsubt1.nsubtoac > 0 &&
      kvinc5.nsubto != mzsubt1.nsubtoac)
    stops::stop(stops::routine{rname}, errmes, "E-Expect NSUBTO=NSUBTOAC here", termination::error_class::program);
  const auto& rf = run_files::record;
  if (!rf.flags.pnsop) return;
  auto& k5 = kvinc5;
  mzceps(k5.mbncol, k5.pndsol.data(), rf.ensun, rf.pnsun, rf.flags.ensop, rf.flags.pnsop, k5.tbcol, k5.nsubto,
         mzrcw1.autacc, false, mzrun1.ksint, errmes);
}

// One pass, from after its head to the end-of-pass test.
void one_pass(std::string& errmes) {
  auto& r = mzrun1;
  auto& ls = run_loop_state;
  const auto& ms = main_settings;
  const bool prelim = kvinc1.prelim;
  servant_loops::pass_start(errmes);
  // A servant told to stop by its master ends its simulation here.
  if (servant_loops::ended()) return;
  if (r.kstepa == 1 && ls.repmastservelapsed && !mslave::isslave) qdielaps(ls.step1_start[0], ls.step1_start[1], ls.step1_start[2], errmes);
  if (prelim) {
    if (!mzrun1.usoebc) run_services.mzbpre(errmes);
    kvinc4_pools::allchcsmem("p", 1, errmes);
    psimmod2_pools::allchcsmemps("p", 1, errmes);
    kvinc6::allssm("p", 1, errmes);
    kvinc8::allcow("p", 1, errmes);
  }
  // The EWK work file is rewound on the passes of a subinterval under automatic accuracy.
  if (ls.ewk_rewind && (prelim || (r.kstepa == 1 && r.kmstsl == 1)) && run_files::record.flags.ewkop)
    qdrew(run_files::record.ewkun, errmes);
  if (!prelim && !(r.kstepa == 1 && r.kmstsl == 1)) ls.ewk_rewind = false;

  // Heading.
  std::string debug_tail;
  if (prelim) {
    out("\\\\n --->  Beginning the preliminary pass (aimed at sets and subsets).");
    debug_tail = " -- starting PRELIMINARY PASS [mzkvcod3]";
  } else if (!kvinc1.isextp && r.kmstsl <= kvinc5.nmstsl) {
    if (!kvinc1.pgdsim) {
      out("\\\\n --->  Beginning the reads, formulas (etc).");
      debug_tail = " -- starting READs & FORMULAs [mzkvcod3]";
    } else {
      std::string heading = "\\\\n --->  Beginning pass number " + std::to_string(r.kstepa) + " of " +
                            std::to_string(r.npassa) + "-pass calculation";
      if (r.nsint > 1) {
        heading += ", subinterval " + std::to_string(r.ksint) + ".";
      } else {
        heading += ".";
        if (ms.usenwt) heading += " [This is actual Euler step number " + std::to_string(r.kstep) + ".]";
      }
      out(heading);
      debug_tail = " -- starting A PASS [mzkvcod3]";
    }
  }
  if (mzdebg::debg[mzdebg::pass_start_times] && !debug_tail.empty()) {
    std::string tmdate(40, ' ');
    qdtdc(tmdate, errmes);
    out(std::string(fixed_field::trim(tmdate)) + debug_tail);
  }
  start_clock(ls.pass_cpu, ls.pass_start, errmes);

  if (r.ksint == 1) {
    r.ctrthr = r.kstepa > 1;
    r.fstpas = r.kstepa == 1 && r.kmstsl == 1;
  } else {
    r.ctrthr = true;
    r.fstpas = false;
  }
  if (mzdebg::debg[mzdebg::list_set_tables] && r.fstpas) list_set_tables();
  // The state changes of complementarities move on a step; Newton's method decides the pass.
  if (r.kstepa > 1) cplog9.cpstatechprevstep = cplog9.cpstatechthisstep;
  cplog9.cpstatechthisstep = false;
  complementarity_runs::pass_report();
  // A correction pass shocks the Newton variable alone; a step pass learns from mznewt how
  // many corrections follow it.
  if (model_counts.pgdoeq && ls.newton_correction) {
    ls.newtan = 'n';
  } else if (model_counts.pgdoeq) {
    const auto np = newton_setup::mznewt(kvinc1.isextp, model_counts.pgdoeq, ms.usenwt, r.kstepa, r.npassa,
                                         kvinc1.method, r.kmstsl, kvinc5.nmstsl, prelim, kvinc1.pgdsim, errmes);
    ls.newtan = np.newtan;
    ls.newton_left = np.newtca;
  }

  // Updated values become current from step 2 on.
  if ((r.kstepa > 1 || r.ksint > 1) && !prelim) {
    run_services.mzutcall(errmes);
    simulation_steps::updated_values_current(ls.simulation);
  }
  // The Newton variable is in the equations' system with Newton's method and on a pass
  // that reports the Newton errors.
  if (delnewtl.delnewtl && !prelim && delnewtl.delnewti <= wnmzcom1::tables.smnd.size())
    wnmzcom1::tables.smnd.set(delnewtl.delnewti, ms.usenwt || newton_reports::reports_on_pass() ? "y" : "n");
  if (r.kstepa == 1) kvinc1.kzc = ms.kzc1;
  else if (r.kstepa > 1) kvinc1.kzc = ms.kzc2;
  // Echo: always on pass 0; afterwards as the echo-all option says (a simulation also
  // echoes its first step).
  if (prelim) kvinc1.echo1 = true;
  else if (!kvinc1.pgdsim) kvinc1.echo1 = model_run_flags.echall;
  else kvinc1.echo1 = model_run_flags.echall || (r.ksinta == 1 && r.kstepa == 1 && r.kmstsl == 1);
  // Pass 0 and the first step draw the same random numbers.
  if (prelim || r.fstpas) {
    auto& seed = origseedvalues();
    if (seed) rt_random::model_generator().put_seed(*seed);
  }
  kvinc1.fmrhsc = !((mzrun1.usoebc && r.ksint == 1) || (ms.svef && r.kstepa == 1 && r.kmstsl == 1 && r.ksint == 1) ||
                    mzdebg::debg[mzdebg::clear_fmrhsc] || !kvinc1.pgdsim);
  if (kvinc5.nsubto > 0 && mzrun1.usoebc)
    stops::stop(stops::routine{rname}, errmes, "E-Subtotals and reusing old Eq file not compatible",
                termination::error_class::program);
  if (kvinc5.nsubto > 0 && ms.usenwt)
    stops::stop(stops::routine{rname}, errmes, "E-Subtotals and Newton's method not compatible",
                termination::error_class::program);
  qdsefo(kvinc1.echo1, errmes);

  // Passes without statements: the extrapolation, and the second calculation of a
  // simulation with one multi-step calculation. Before them the subtotals' solutions at the
  // end of the previous subinterval are carried on.
  if ((kvinc1.isextp || (simulating() && kvinc5.nmstsl == 1 && r.kmstsl == 2)) && !prelim) carry_end_solutions(errmes);
  if (kvinc1.isextp) {
    out("\\\\n ---> Beginning the extrapolation.");
    if (mzdebg::debg[mzdebg::pass_start_times]) {
      std::string tmdate(40, ' ');
      qdtdc(tmdate, errmes);
      out(std::string(fixed_field::trim(tmdate)) + " -- starting EXTRAPOLATION [mzkvcod4]");
    }
    servant_loops::before_extrapolation(ls.simulation, errmes);
    simulation_steps::extrapolate(ls.simulation, errmes);
    return;
  }
  if (simulating() && kvinc5.nmstsl == 1 && r.kmstsl == 2) return;

  // File sequence numbers of the pass.
  if (r.kstepa == 1 || prelim) {
    r.calc1 = r.kstepa == 1 && r.kmstsl == 1;
    r.rdfsno = r.ksint == 1 ? 1 : (r.ksint % 2) + 8;
  } else {
    r.calc1 = false;
    r.rdfsno = (r.kstepa % 2) + 3;
  }
  r.wrfsno = (r.kstepa == 1 && r.kmstsl == 1 && !mzrun1.usoebc) ? 1 : 0;
  qdseha(kvinc1.echo1 ? "on" : "off", errmes);
  if (r.kstepa == 1 && r.kmstsl > 1) {
    kvinc1.docbc = false;
    if (simulating()) simulation_steps::solve_step(ls.simulation, errmes);
    return;
  }
  // A run from the files of an earlier run takes its sets (pass 0) and then its values
  // (step 1) from the BCV file, running only the extra actions and the pass tail.
  if (mzrun1.usoebc && (prelim || (r.kstepa == 1 && r.kmstsl == 1 && r.ksinta == 1))) {
    kvinc1.docbc = false;
    if (!kvinc1.didpre) earlier_run_files::read_bcv_sets(errmes);
    if (prelim) {
      mz_end_of_preliminary_pass(errmes);
      if (simulating()) {
        simulation_closure::set_closure_and_shocks(kvinc1.totrow, errmes);
        simulation_steps::start_simulation(ls.simulation, errmes);
      }
      return;
    }
    earlier_run_files::read_bcv_values(errmes);
    run_extra_actions(errmes);
    pass_tail(errmes);
    if (simulating()) simulation_steps::solve_step(ls.simulation, errmes);
    return;
  }
  kvinc1.docbc = true;
  r.fstpas = r.kstepa == 1 && r.kmstsl == 1 && r.ksint == 1;
  ls.alluc1 = r.fstpas;
  choose_statements(errmes);

  std::string tempch(4, ' ');
  posfil(mz_auxiliary_units.axsun, "BCBC", tempch, errmes);
  start_clock(ls.statements_cpu, ls.statements_start, errmes);
  if (mzrun1.rcpueachact) {
    auto& f = wnmzcom1::tables.fmcputime;
    std::fill(f.data().begin(), f.data().end(), 0.0f);
  }
  kvinc1.zdzval = kvinc1.ndzval = 0.0f;
  // The last write to a new file before the simulation (its answers are not read later).
  if (r.fstpas && (model_counts.pgdoeq || model_run_flags.doclos)) {
    std::string shactp(2, ' ');
    int32_t shacno = 0;
    bool noxssw = false;
    statement_flags::mzlssw(model_counts.numigo, false, shactp, shacno, noxssw);
    statement_flags::mzlssw(model_counts.numigo, model_run_flags.isfnlv, shactp, shacno, noxssw);
  }
  // A servant's preliminary pass runs no statements: its sets are its master's (set file).
  if (!(prelim && mslave::isslave && simulating())) run_statements(errmes);
  pass_tail(errmes);
  if (!prelim) {
    // The extra pass for updated coefficient values (debug option 161) takes no step.
    if (simulating() && !r.udcpas && !psimmod1.postsimpass1) {
      simulation_steps::solve_step(ls.simulation, errmes);
      complementarity_runs::after_step(ls.complementarity, ls.simulation, errmes);
    }
    return;
  }
  servant_loops::end_of_servant_preliminary_pass(errmes);
  mz_end_of_preliminary_pass(errmes);
  // Set sizes are known now: the closure and shocks of a simulation are read over the
  // condensed system, the top of the Solution file is written and the steps made ready.
  if (simulating()) {
    simulation_closure::set_closure_and_shocks(kvinc1.totrow, errmes);
    simulation_steps::start_simulation(ls.simulation, errmes);
    if (option_phase_results.pgdocp) complementarity_runs::keep_user_closure(ls.complementarity);
    servant_loops::after_preliminary_pass(errmes);
  }
}

}  // namespace

void mz_setup_before_loops(std::string& errmes) {
  auto& ms = main_settings;
  auto& ls = run_loop_state;
  run_files::mzntds(errmes);
  auto& st = mzstmnz;
  mzsnz(this_model().caller, ms.use48, st.stmnz, st.stmnz1, st.stmnz2, errmes);
  mzirwa(errmes);
  auto& t = wnmzcom1::tables;
  // Every variable of a model with equations takes part in its equations' system.
  if (model_counts.pgdoeq)
    for (int64_t k = 1; k <= std::min<int64_t>(t.numvc, t.smnd.size()); ++k) t.smnd.set(k, "y");
  for (int64_t k = 1; k <= std::min<int64_t>(t.numrd, t.rdtxor.size()); ++k) t.rdtxor.set(k, " ");
  qdseha("off", errmes);
  qdtlg(ms.tlogop, ms.kptlog, errmes);
  qdseha("on", errmes);
  ls.ncalc = kvinc5.nmstsl + 1;
  if (!model_counts.pgdoeq || !kvinc1.pgdsim) {
    ls.ncalc = 1;
    ls.extrap = false;
  }
  if (mzrun1.nsint > 1 && (ms.tssl != 'n' || ms.tsup != 'n')) {
    out("\\\\n %% Options SSL and SUP are not   allowed when you have more than one subinterval.");
    qdmanref::manreftt("qdd3.7.7.1", "[See section 7.7.1 of QDD-3.]", errmes);
    stops::stop(stops::routine{rname}, errmes, "E-SSL/SUP incompatible with more than one subinterval",
                termination::error_class::user);
  }
  if (kvinc5.nmstsl == 1) ms.tssl = ms.tsup = 'n';
}

namespace {

// The subinterval head: its heading, the fractions of the simulation it covers, and with
// automatic accuracy the number of subintervals (one more unless this one ends the
// simulation).
void subinterval_head(std::string& errmes) {
  auto& r = mzrun1;
  auto& ls = run_loop_state;
  ++r.ksint;
  if ((mzrcw1.autacc || r.nsint > 1) && !cplog1.cpdoap) {
    // The solution settings give subintervals and automatic accuracy only to a simulation.
    if (!simulating())
      stops::stop(stops::routine{rname}, errmes, "E-Subintervals without a simulation",
                  termination::error_class::program);
    out("\\\\n +++>  Beginning subinterval number " + std::to_string(r.ksint) + ".");
  }
  if (!mzrcw1.autacc) {
    ls.sidone = static_cast<double>(r.ksint - 1) / r.nsint;
    ls.silen = 1.0 / r.nsint;
    ls.sitot = r.ksint < r.nsint ? static_cast<double>(r.ksint) / r.nsint : 1.0;
    ls.ewk_rewind = false;
  } else {
    ls.ewk_rewind = !(mzdebg::debg[mzdebg::older_scaling] || (r.ksint == 1 && main_settings.svef));
  }
  ++r.ksinta;
  servant_loops::servant_subinterval(errmes);
  if (mzrcw1.autacc) {
    // The single-precision constant 0.9999995, compared in double precision.
    if (ls.sitot >= static_cast<double>(0.9999995f)) {
      ls.sitot = 1.0;
      r.nsint = r.ksint;
    } else {
      r.nsint = r.ksint + 1;
    }
  }
  if (option_phase_results.pgdocp && simulating()) complementarity_runs::subinterval_head(ls.complementarity, errmes);
}

// The passes of calculation kmstsl: NPASS of them (a simulation's multi-step calculation
// has one per step, Gragg's method one more; the extrapolation and the second calculation
// of a simulation with one multi-step calculation have one pass without statements).
void calculation(std::string& errmes) {
  auto& r = mzrun1;
  auto& ls = run_loop_state;
  start_clock(ls.calculation_cpu, ls.calculation_start, errmes);
  kvinc1.isextp = false;
  r.npass = 1;
  if (simulating()) {
    if (ls.extrap && r.kmstsl == ls.ncalc) {
      kvinc1.isextp = true;
    } else if (!(kvinc5.nmstsl == 1 && r.kmstsl == 2)) {
      r.nstep = kvinc5.mstsl[static_cast<size_t>(r.kmstsl - 1)];
      r.npass = r.nstep + (fixed_field::rtrim(kvinc1.method) == "gragg" ? 1 : 0);
    }
  }
  // The accurate complementarity run has no preliminary pass of its own.
  r.kstepa = (r.kmstsl == 1 && r.ksinta == 1 && kvinc1.dopre && !cplog1.cpdoac) ? -1 : 0;
  r.npassa = r.npass;
  r.kstep = r.kstepa;
  r.udcpas = false;
  ls.extra_pass_done = false;
  ls.newton_left = 0;
  // A master passes over the calculations its servants do.
  if (!servant_loops::does_calculation(r.kmstsl)) return;
  for (;;) {
    pass_head();
    one_pass(errmes);
    if (servant_loops::ended() || servant_loops::ends_calculation_early(r.kmstsl, r.kstepa)) return;
    // Steps of varying length go on until the run is done.
    if ((cplog2.cpvrsl ? complementarity_runs::another_pass() : r.kstep < r.npass) || ls.newton_left > 0) {
      r.udcpas = false;
      continue;
    }
    // Debug option 161: one extra pass for updated coefficient values, once (not in the
    // approximate complementarity run, whose data the accurate run replaces).
    if (mzdebg::debg[mzdebg::extra_update_pass] && !kvinc1.isextp && !ls.extra_pass_done &&
        !(cplog1.cpdoap && !cplog7.cpskac)) {
      out(std::string(extra_pass_heading));
      r.udcpas = true;
      ls.extra_pass_done = true;
      continue;
    }
    break;
  }
  // End of the calculation.
  const bool multi_step = simulating() && !kvinc1.isextp;
  if (multi_step) {
    // The second calculation of a simulation with one multi-step calculation has no results.
    if (r.kmstsl <= kvinc5.nmstsl && servant_loops::keeps_results_of(r.kmstsl)) {
      simulation_steps::end_of_calculation(ls.simulation, errmes);
      if (servant_loops::servant_finished(ls.simulation, errmes)) return;
    }
    if (ls.repmastservelapsed && !mslave::isslave)
      qdrelaps(mslave_roles.ismaster ? "Elapsed time for master to do after-first-LU-decomp part "
                                     : "Elapsed time to do after-first-LU-decomp part ",
               " of this " + std::to_string(r.npass) + "-pass calculation is:", " ", " ", ls.step1_start[0],
               ls.step1_start[1], ls.step1_start[2], errmes);
  }
  float now = 0.0f;
  qdcpu(now, errmes);
  if (!kvinc1.isextp && mzpf1.rcpu && kvinc1.pgdsim) {
    const int32_t steps = r.kmstsl <= static_cast<int32_t>(kvinc5.mstsl.size()) ? kvinc5.mstsl[r.kmstsl - 1] : 0;
    out("[CPU for all of this " + std::to_string(steps) + "-step calculation is " + f12_2(now - ls.calculation_cpu) +
        " seconds.]");
    qdrelaps("Elapsed time for all this " + std::to_string(steps) + "-step calculation is:", " ", " ", " ",
             ls.calculation_start[0], ls.calculation_start[1], ls.calculation_start[2], errmes);
  }
}

// Post-simulation pass 1, for the UDC file of a model without post-simulation statements:
// the updated data become current and the statements give every coefficient's value at
// the simulation's final data (extrapolated when the run extrapolates); no step is taken.
// The end of the run finds the calculation state as the last calculation left it.
void post_simulation_pass(std::string& errmes) {
  if (!run_files::record.wrudc || psimmod1.dopostsim || !psimmod1.dopostsimpass1) return;
  auto& r = mzrun1;
  const bool isextp = kvinc1.isextp;
  const int32_t rdfsno = r.rdfsno, wrfsno = r.wrfsno;
  out(std::string(extra_pass_heading));
  kvinc1.isextp = false;
  r.kstepa = std::max(r.kstepa, 1);
  // The simulation's files are complete: an assertion the final data break (a Johansen
  // solution's linearisation error, say) warns instead of stopping the run and losing them.
  char& doasch = mzbas1::mzbas1_vars.doasch;
  const char asserting = doasch;
  if (doasch == 'y') doasch = 'w';
  pass_head();
  psimmod1.postsimpass1 = true;
  one_pass(errmes);
  psimmod1.postsimpass1 = false;
  doasch = asserting;
  run_loop_state.newton_left = 0;
  kvinc1.isextp = isextp;
  r.rdfsno = rdfsno;
  r.wrfsno = wrfsno;
}

}  // namespace

void mz_calculation_loops(std::string& errmes) {
  auto& r = mzrun1;
  auto& ls = run_loop_state;
  r.ksinta = 0;
  r.ksint = 0;
  ls.doig_keep = false;
  if (mzrcw1.autacc) {
    ls.sidone = 0.0;
    ls.silen = ls.sitot = 1.0 / r.nsint;
  }
  // Every subinterval of a simulation starts from the updated data of the one before.
  for (;;) {
    subinterval_head(errmes);
    float subinterval_cpu = 0.0f;
    std::array<int32_t, 3> subinterval_start{};
    start_clock(subinterval_cpu, subinterval_start, errmes);
    const int32_t warnings_before = ylwens.nwens;
    for (r.kmstsl = 1; r.kmstsl <= ls.ncalc && !servant_loops::ended(); ++r.kmstsl) calculation(errmes);
    if (!simulating() || servant_loops::ended()) break;
    // A model with complementarities does the subinterval again as the accurate run.
    if (complementarity_runs::end_of_approximate_run(ls.complementarity, ls.simulation, errmes)) {
      for (r.kmstsl = 1; r.kmstsl <= ls.ncalc && !servant_loops::ended(); ++r.kmstsl) calculation(errmes);
      if (servant_loops::ended()) break;
      complementarity_runs::end_of_accurate_run(ls.complementarity, ls.simulation, errmes);
    }
    const bool accepted = simulation_steps::end_of_subinterval(ls.simulation, errmes);
    if (option_phase_results.pgdocp) complementarity_runs::end_of_subinterval(ls.complementarity, accepted);
    if (accepted) ls.nwensalloksubint += ylwens.nwens - warnings_before;
    if (accepted && r.ksint >= r.nsint) break;
    if (mzrcw1.autacc) {
      // The next subinterval goes on from this one, as long as it (the rest of the
      // simulation at most); one not accurate enough is redone from its start, shorter.
      if (accepted) ls.sidone = ls.sitot;
      else ls.silen = simulation_steps::redone_length(ls.silen);
      ls.sitot = std::min(1.0, ls.sidone + ls.silen);
      ls.silen = ls.sitot - ls.sidone;
    }
  }
  if (simulating() && !servant_loops::ended()) {
    simulation_steps::end_of_simulation(ls.simulation, errmes);
    post_simulation_pass(errmes);
  }
}

namespace {

// The sparse-matrix advice of a simulation, the run report, the memory total, the
// convergence problems of the subintervals, the warning summary and the accuracy of the run.
void end_of_run_reports(std::string& errmes) {
  const auto& ms = main_settings;
  const auto& w = mzmnz::mzmnz_vars;
  const auto& qb = qdbas1_variables;
  if (qb.pgknowscputimes && qb.totalcpuforcompressionsma48a > 150.0f) {
    out("\\\\n Total CPU time for compressions in MA48A was about " + f12_2(qb.totalcpuforcompressionsma48a) +
        " seconds.\\\\n  You might like to consider not allowing compressions\\\\n   (though larger values of MMNZ may "
        "then be needed).");
    qdmanref::manreftt("qdd5.5.2.1", "[See section 5.2.1 of QDD-5.]", errmes);
  }
  // The sparse-matrix advice of a simulation, the run report and the memory total.
  if (kvinc1.pgdsim) {
    if (!ms.use48) ylnz2.minnz2 = ylnz2.minnz1;
    out("\\\\n (Minimum values for successful completion seem to be:\\\\n   MMNZ=" + std::to_string(ylnz2.minnz) +
        ", MMNZ1=" + std::to_string(ylnz2.minnz1) + ", MMNZ2=" + std::to_string(ylnz2.minnz2) + ".)");
    if (fixed_field::rtrim(qb.compressma48a) != "no")
      out("  (But if you reset these parameters,\\\\n    ideally set them a few percent higher.)");
    if (w.numnwalnz > 0) {
      out("\\\\n %% ADVICE. During this run MMNZ,MMNZ1 were\\\\n      reallocated " + std::to_string(w.numnwalnz) +
          " times. This may have\\\\n    slowed down this run considerably.");
      if (qb.pgknowscputimes && (qb.totalcpuforreallocatesma48 > 200.0f ||
                                 (mzdebg::debg[mzdebg::reallocation_times] && qb.totalcpuforreallocatesma48 > 0.0f)))
        out("  These reallocations added about " + f12_2(qb.totalcpuforreallocatesma48) +
            " seconds to\\\\n   the total CPU time for this run.");
      out("  We strongly suggest that you include an appropriate\\\\n    statement of the form \"start with mmnz = "
          "<value> ;\"\\\\n      in your Command file.");
      qdmanref::manreftt("qdd3.13.3", "[See section 13.3 of QDD-3.]", errmes);
      out("  [Be guided by the minimum values shown just above.]");
    }
  }
  if (kvinc1.pgdsim || ms.svef) {
    const auto& o = option_phase_results;
    if (o.isrpt) {
      const auto line = [&](const std::string& text) { qd_output::qd_to_out('f', o.rptun, text); };
      line("MINNZ = " + std::to_string(ylnz2.minnz));
      line("MINNZ1 = " + std::to_string(ylnz2.minnz1));
      line("MINNZ2 = " + std::to_string(ylnz2.minnz2));
      line("NUMNWALNZ = " + std::to_string(w.numnwalnz));
      line("MMNZUSE = " + std::to_string(mznzbg.mmnzbig));
      line("MMNZ1USE = " + std::to_string(mznzbg.mmnz1big));
      line("MMNZ2USE = " + std::to_string(mznzbg.mmnz2big));
      if (qb.pgknowscputimes)
        line("TotalCPUForReallocatesMA48 = " + std::to_string(static_cast<int64_t>(qb.totalcpuforreallocatesma48)));
    }
    model_tables::mztmem_counts mt = memory_counts();
    mt.mmnz = w.mmnz;
    mt.mmnz1 = w.mmnz1;
    mt.mmnz2 = w.mmnz2;
    mt.mmnzbig = mznzbg.mmnzbig;
    mt.mmnz1big = mznzbg.mmnz1big;
    mt.mmnz2big = mznzbg.mmnz2big;
    mt.lhsnzbig = mznzbg.lhsnzbig;
    mt.luworkbig = mznzbg.luworkbig;
    model_tables::mztmem(mt, errmes);
    // The largest of the totals reported during the run, which the next line points to.
    out(" [The most memory reported for all arrays in this run was approximately " +
        model_tables::report_figure(model_tables::most_memory_reported(), errmes) + " megabytes.]");
    out(" [The likely maximum memory used in this run has \\\\n   been reported earlier - search for \"most memory\".]\\\\n");
  }
  // The convergence problems of the subintervals.
  if (mzrcw1.autacc || mzrun1.nsint > 1) {
    auto& k5 = kvinc5;
    if (mzmemwf.usemvwk) kvinc5_memory::mzarmv(true, errmes);
    mzwmve(kvinc1.numbvc, kvinc1.bvcncp, k5.tbcol, k5.mvsint, errmes);
    if (mzmemwf.usemvwk) kvinc5_memory::mzwdmv(errmes);
    if (!errmes.empty() && errmes[0] == 'W') errmes.assign(70, ' ');
  }
  mzerwa(errmes);
  if (mzlowacc.programaccuracytoolow)
    mzface("veryend", 'b', kvinc5.nmstsl, mzrcw1.autacc, mzrun1.ksint, mzrun1.nsint, accuracy_grading::maxfig, {}, {},
           errmes);
}

}  // namespace

void mz_end_of_run(std::string& errmes) {
  auto& ls = run_loop_state;
  qdcpu(ls.cpu_run_end, errmes);
  if (mzpf1.rcpu) out(" [Total CPU is " + f12_2(ls.cpu_run_end - option_phase_results.start_cpu) + " seconds.]");
  run_services.mzcdfe(kvinc1.isextp, errmes);
  // A servant's advice, memory total and summaries are its master's to give.
  if (!mslave::isslave) end_of_run_reports(errmes);
  // The largest residual ratio of the simulation (a NaN gives way to the next ratio).
  if (kvinc1.pgdsim) {
    const auto& b = mzbas1::mzbas1_vars;
    const auto larger = [](float a, float x) { return (x > a || std::isnan(a)) ? x : a; };
    const float m = larger(larger(b.maxresidrat1wholesim, b.maxresidrat2wholesim), b.maxresidrat3wholesim);
    out((mslave::isslave ? "\\\\n Maximum residual ratio from this servant is "
                         : "\\\\n Maximum residual ratio across whole simulation is ") +
        std::string(m_str::str_from_re(m).view()) + "\\\\n");
  }
  // A servant keeps its Solution files whatever else happens.
  if (mslave::isslave) run_files::record.flags.kpsln = run_files::record.flags.kpslx = true;
  if (mzdebg::debg[mzdebg::memory_notices]) {
    float rmbyte = 0.0f;
    qdhmem("at the end", rmbyte, errmes);
  }
  mzcmf(errmes);
  if (errmes.empty() || errmes[0] != 'E') {
    servant_loops::remove_servant_folders(errmes);
    if (!errmes.empty() && errmes[0] == 'E') stops::stop_as_given(stops::routine{rname}, errmes, errmes, stops::error_class::user);
  }
  if (kvinc1.pgdsim && mzpf1.wrnens) {
    const int32_t nwens = ylwens.nwens;
    ylrens(nwens, mzrcw1.autacc, mzrcw1.autacc ? run_loop_state.nwensalloksubint : 0, errmes);
    if (!errmes.empty() && errmes[0] == 'E') stops::stop_as_given(stops::routine{rname}, errmes, errmes, stops::error_class::user);
  }
  // A failed check of the shocked components: the first failure, after the files are complete.
  if (shsolcheck.shsolcheckfatalerror) {
    for (const std::string& line : shsolcheck.shsolcheckmess)
      if (!fixed_field::is_blank(line)) out(std::string(fixed_field::rtrim(line)));
    out(" [Size of error is " + std::string(m_str::str_from_re(shsolcheck.shsolcheckerrorreal).view()) + ".]");
    if (shsolcheck.numshsolfatalerrors > 1)
      out("There were a total of " + std::to_string(shsolcheck.numshsolfatalerrors) +
          " such errors during the run.The information above relates to the first of these.");
    out("Sorry, the above probably indicates a bug in this program.");
    if (mzdebg::debg[mzdebg::suppress_shock_check_stop])
      out(" [Suppress the associated fatal error.]");
    else stops::stop(stops::routine{rname}, errmes, "E-Shock/Solution check problem", stops::error_class::program);
  }
  if (mslave::isslave && ls.repmastservelapsed) {
    const auto& qb = qdbas1_variables;
    qdrelaps("Elapsed time for servant to do this", fixed_field::fit(" " + std::to_string(mzrun1.npass) + "-pass calculation is:", 80),
             " ", " ", qb.runstartyear, qb.runstartdayno, qb.runstartsecondsno, errmes);
  }
  termination::qdstop(errmes);
}
