// The run's set-up around its loops and its end: the end of the preliminary pass (the
// coefficient stores, the model report, the memory estimates and the simulation's work
// arrays), the set-up before the loops, and the reports and the normal stop at the end of
// the run. These make the run's records from the Command file and the model's tables, and
// report them; they are not steps, which read the records through their run context.
#include "model_program/run_sequence.h"

#include <algorithm>
#include <cmath>

#include "coefficients/range_checks.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "command_file/temporary_log.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/constants.h"
#include "files/elapsed_time.h"
#include "header_array/classic_reads.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/equation_warnings.h"
#include "manref/qdmanref.h"
#include "model_program/earlier_run_files.h"
#include "model_program/main_program_state.h"
#include "model_program/model_setup.h"
#include "model_program/run_context.h"
#include "model_program/servant_loops.h"
#include "model_tables/kvinc4.h"
#include "model_tables/lu_sizes.h"
#include "model_tables/memory_reports.h"
#include "model_tables/model_report.h"
#include "model_tables/model_totals.h"
#include "model_tables/mslave.h"
#include "model_tables/mznzbg.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "simulation/accuracy_grading.h"
#include "simulation/calculation_end.h"
#include "simulation/condensed_layout.h"
#include "simulation/run_files.h"
#include "simulation/simulation_arrays.h"
#include "solution_files/equations_file_sizes.h"
#include "solution_files/shock_check.h"
#include "sparse_lu/mzmnz.h"

namespace {

constexpr std::string_view rname = "MZPROG";

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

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
  // n when the condition holds, else 1; never below 1.
  const auto size_if = [](bool holds, int64_t n) {
    return static_cast<int32_t>(holds ? std::clamp<int64_t>(n, 1, INT32_MAX) : 1);
  };
  if (doeqmd) {
    kvinc5.mmcomp = std::max(1, r2.xmcomp);
    kvinc5_alloc::allmnr(size_if(true, int64_t{r2.xmnrow} + 1), errmes);
    kvinc5_alloc::all_newterr(kvinc5.newterr_dim, errmes);
    kvinc5_alloc::allmnc(size_if(true, int64_t{r2.xmncol} + 1), errmes);
  }
  if (pgdsim || doshck || doclos) kvinc5_alloc::allmli(size_if(true, int64_t{r2.xmncol} + 1), errmes);
  const int64_t shock_size = int64_t{r2.xmncol} + 2 * int64_t{r2.xmcomp} - r2.xmnrow + 1;
  kvinc5_alloc::allsh(size_if(pgdsim || doshck, shock_size), errmes);
  const bool gragg = gragg_or_midpt(kvinc1.method) || gragg_or_midpt(cpch1.meth0);
  if (kvinc1.runtcs) {
    simres0_alloc::allsmr(1, errmes);
    kvinc5_alloc::allbnc(size_if(pgdsim || doshck, int64_t{r3.xbncol} + 1), errmes);
    const int32_t mb = kvinc5.mbncol;
    kvinc5_alloc::all_sol1(size_if(pgdsim && !mzmemwf.usesol1wk, mb), errmes);
    kvinc5_alloc::all_lstsol(size_if(pgdsim && !mzmemwf.usesol1wk && gragg, mb), errmes);
    kvinc5_alloc::all_mstsol(size_if(pgdsim && !mzmemwf.usemstsolwk, mb), errmes);
    kvinc5_alloc::all_levres(size_if(pgdsim, mb), errmes);
    kvinc5_alloc::allsrw(size_if(pgdsim && !mzmemwf.nzshm, 5 * int64_t{r2.xmnrow}), errmes);
    if (pgdsim && (gragg || cplog1.cpdoap)) kvinc8::allcow("d", size_if(true, r3.xrcow), errmes);
  }
  // The convergence monitor and the accuracy grading serve subintervals and automatic accuracy.
  const bool graded = pgdsim && (mzrun1.nsint > 1 || cplog4.autac0);
  kvinc5_alloc::allfga(size_if(graded && !mzmemwf.usefgawk, kvinc5.mbncol), errmes);
  kvinc5_alloc::allmv(size_if(graded, kvinc5.mbncol), errmes);
  kvinc5_alloc::alldatnfga(size_if(graded, static_cast<int32_t>(r3.tpucm)), errmes);
  kvinc5_alloc::all_sim1(size_if(pgdsim && !mzmemwf.nzshm, kvinc5.mmnrow), errmes);
  kvinc5_alloc::all_scal(size_if(pgdsim && run_files::record.accuracy.scaleq && !mzmemwf.nzshm, kvinc5.mmnrow), errmes);
}

}  // namespace

void mz_end_of_preliminary_pass(std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  model_tables::mzapr1(kvinc1.prelim, kvinc1.didpre, errmes);
  // The model report (with equations or a closure).
  const bool doeqmd = model_counts.pgdoeq || model_run_flags.doclos || mzrun1.wrsvi;
  model_tables::mzapr2_results r2;
  model_tables::mzapr2(this_model().caller, doeqmd, kvinc1.pgdsim, r2, errmes);
  model_tables::mzapr3_results r3;
  model_tables::mzapr3(this_model().caller, kvinc1.didpre, kvinc1.runtcs, doeqmd, model_counts.ucshm, r2.xmnrow, r3,
                       errmes);
  wnmzcom1::tables.totucmem = r3.tpucm;
  wnmzcom1::setupvcwkst(errmes);
  kvinc7.ducmemudx = std::max<int64_t>(1, r3.tpucm) + 1;
  kvinc5.tbcol = r3.xbncol;
  // The components of every variable; the kept variables of a simulation.
  if (model_counts.pgdoeq) condensed_layout::count_variable_components(errmes);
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
    m1.doeq = model_counts.pgdoeq;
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
    model_tables::mzmem2_counts m2;
    m2.doeq = model_counts.pgdoeq;
    m2.pgdsim = kvinc1.pgdsim;
    m2.tcsmvc = model_counts.tcsmvc;
    m2.xnumig = int64_t{tables.numig} + option_phase_results.nexig;
    m2.xcsrig = int64_t{model_counts.tcsrig} + 2 * int64_t{option_phase_results.nexst} + option_phase_results.nexwr +
                option_phase_results.nexds;
    m2.xnumst = int64_t{tables.numst} + option_phase_results.nexst;
    m2.xnumss = int64_t{tables.numss} + option_phase_results.nexss;
    m2.numcs = tables.numcs;
    m2.ncsstn = model_counts.ncsstn;
    m2.xnumwr = int64_t{tables.numwr} + option_phase_results.nexwr;
    m2.numrd = model_counts.numrd;
    m2.xnumfl = int64_t{tables.numfl} + option_phase_results.nexfl + 3;
    m2.numvc = model_counts.numvc;
    m2.nvcstn = model_counts.nvcstn;
    m2.numeq = model_counts.numeq;
    m2.neqstn = model_counts.neqstn;
    m2.numcvc = model_counts.numcvc;
    m2.numbvc = model_counts.numbvc;
    m2.xcvcsn = model_counts.xcvcsn;
    m2.xbvcsn = model_counts.xbvcsn;
    m2.dmmtog = tables.dmmtog;
    m2.mxkvrs = model_counts.mxkvrs;
    m2.mxkvis = model_counts.mxkvis;
    m2.mxkvlg = model_counts.mxkvlg;
    m2.mxkvop = model_counts.mxkvop;
    m2.mxkvin = model_counts.mxkvin;
    m2.mxkvrc = model_counts.mxkvrc;
    m2.mxkvic = model_counts.mxkvic;
    model_tables::mzmem2(this_model().caller, m2, errmes);
  }
  allocate_work_arrays(r2, r3, doeqmd, errmes);
  // A run that solves equations lays its condensed system out once, before the first step.
  if (model_counts.pgdoeq) {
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
  auto& mzmnz_vars = mzmnz::mzmnz_vars;
  if (!mzmnz_vars.eqrow.allocated()) mzmnz::allmnz2("p", 1, 1, 1, errmes);
  mt.mmnz = mzmnz_vars.mmnz;
  mt.mmnz1 = mzmnz_vars.mmnz1;
  mt.mmnz2 = mzmnz_vars.mmnz2;
  mt.mmnzbig = mt.mmnz1big = mt.mmnz2big = 1;
  mt.lhsnzbig = 1;
  if (mzrun1.usoebc) model_tables::take_largest_sizes(mt, mznzbg);
  model_tables::mztmem(mt, errmes);
  if (mzrun1.usoebc) model_tables::put_largest_sizes(mt, mznzbg);
  if (mzrun1.usoebc && mzdebg::debg[mzdebg::memory_notices]) {
    float rmbyte = 0.0f;
    qdhmem("after preliminary allocation of MMNZ,MMNZ1 (USOEBC case)", rmbyte, errmes);
  }
}

void mz_setup_before_loops(std::string& errmes) {
  run_files::mzntds(errmes);
  mzsnz(this_model().caller, main_settings.use48, mzstmnz.stmnz, mzstmnz.stmnz1, mzstmnz.stmnz2, errmes);
  mzirwa(errmes);
  auto& tables = wnmzcom1::tables;
  // Every variable of a model with equations takes part in its equations' system.
  if (model_counts.pgdoeq)
    for (int64_t k = 1; k <= std::min<int64_t>(tables.numvc, tables.smnd.size()); ++k) tables.smnd.set(k, "y");
  for (int64_t k = 1; k <= std::min<int64_t>(tables.numrd, tables.rdtxor.size()); ++k) tables.rdtxor.set(k, " ");
  qdseha("off", errmes);
  qdtlg(main_settings.tlogop, main_settings.kptlog, errmes);
  qdseha("on", errmes);
  run_loop_state.ncalc = kvinc5.nmstsl + 1;
  if (!model_counts.pgdoeq || !kvinc1.pgdsim) {
    run_loop_state.ncalc = 1;
    run_loop_state.extrap = false;
  }
  if (mzrun1.nsint > 1 && (main_settings.tssl != 'n' || main_settings.tsup != 'n')) {
    out("\\\\n %% Options SSL and SUP are not   allowed when you have more than one subinterval.");
    qdmanref::manreftt("qdd3.7.7.1", "[See section 7.7.1 of QDD-3.]", errmes);
    stops::stop(stops::routine{rname}, errmes, "E-SSL/SUP incompatible with more than one subinterval",
                termination::error_class::user);
  }
  if (kvinc5.nmstsl == 1) main_settings.tssl = main_settings.tsup = 'n';
}

namespace {

// The sparse-matrix advice of a simulation, the run report, the memory total, the
// convergence problems of the subintervals, the warning summary and the accuracy of the run.
void end_of_run_reports(std::string& errmes) {
  const auto& mzmnz_vars = mzmnz::mzmnz_vars;
  if (qdbas1_variables.pgknowscputimes && qdbas1_variables.totalcpuforcompressionsma48a > 150.0f) {
    out("\\\\n Total CPU time for compressions in MA48A was about " +
        fortran_format::f12_2(qdbas1_variables.totalcpuforcompressionsma48a) +
        " seconds.\\\\n  You might like to consider not allowing compressions\\\\n   (though larger values of MMNZ may "
        "then be needed).");
    qdmanref::manreftt("qdd5.5.2.1", "[See section 5.2.1 of QDD-5.]", errmes);
  }
  // The sparse-matrix advice of a simulation, the run report and the memory total.
  if (kvinc1.pgdsim) {
    if (!main_settings.use48) ylnz2.minnz2 = ylnz2.minnz1;
    out("\\\\n (Minimum values for successful completion seem to be:\\\\n   MMNZ=" + std::to_string(ylnz2.minnz) +
        ", MMNZ1=" + std::to_string(ylnz2.minnz1) + ", MMNZ2=" + std::to_string(ylnz2.minnz2) + ".)");
    if (fixed_field::rtrim(qdbas1_variables.compressma48a) != "no")
      out("  (But if you reset these parameters,\\\\n    ideally set them a few percent higher.)");
    if (mzmnz_vars.numnwalnz > 0) {
      out("\\\\n %% ADVICE. During this run MMNZ,MMNZ1 were\\\\n      reallocated " +
          std::to_string(mzmnz_vars.numnwalnz) + " times. This may have\\\\n    slowed down this run considerably.");
      if (qdbas1_variables.pgknowscputimes &&
          (qdbas1_variables.totalcpuforreallocatesma48 > 200.0f ||
           (mzdebg::debg[mzdebg::reallocation_times] && qdbas1_variables.totalcpuforreallocatesma48 > 0.0f)))
        out("  These reallocations added about " + fortran_format::f12_2(qdbas1_variables.totalcpuforreallocatesma48) +
            " seconds to\\\\n   the total CPU time for this run.");
      out("  We strongly suggest that you include an appropriate\\\\n    statement of the form \"start with mmnz = "
          "<value> ;\"\\\\n      in your Command file.");
      qdmanref::manreftt("qdd3.13.3", "[See section 13.3 of QDD-3.]", errmes);
      out("  [Be guided by the minimum values shown just above.]");
    }
  }
  if (kvinc1.pgdsim || main_settings.svef) {
    if (option_phase_results.isrpt) {
      const auto line = [&](const std::string& text) { qd_output::qd_to_out('f', option_phase_results.rptun, text); };
      line("MINNZ = " + std::to_string(ylnz2.minnz));
      line("MINNZ1 = " + std::to_string(ylnz2.minnz1));
      line("MINNZ2 = " + std::to_string(ylnz2.minnz2));
      line("NUMNWALNZ = " + std::to_string(mzmnz_vars.numnwalnz));
      line("MMNZUSE = " + std::to_string(mznzbg.mmnzbig));
      line("MMNZ1USE = " + std::to_string(mznzbg.mmnz1big));
      line("MMNZ2USE = " + std::to_string(mznzbg.mmnz2big));
      if (qdbas1_variables.pgknowscputimes)
        line("TotalCPUForReallocatesMA48 = " +
             std::to_string(static_cast<int64_t>(qdbas1_variables.totalcpuforreallocatesma48)));
    }
    model_tables::mztmem_counts mt = memory_counts();
    mt.mmnz = mzmnz_vars.mmnz;
    mt.mmnz1 = mzmnz_vars.mmnz1;
    mt.mmnz2 = mzmnz_vars.mmnz2;
    model_tables::take_largest_sizes(mt, mznzbg);
    model_tables::mztmem(mt, errmes);
    model_tables::put_largest_sizes(mt, mznzbg);
    // The largest of the totals reported during the run, which the next line points to.
    out(" [The most memory reported for all arrays in this run was approximately " +
        model_tables::report_figure(model_tables::most_memory_reported(), errmes) + " megabytes.]");
    out(" [The likely maximum memory used in this run has \\\\n   been reported earlier - search for \"most "
        "memory\".]\\\\n");
  }
  // The convergence problems of the subintervals.
  if (mzrcw1.autacc || mzrun1.nsint > 1) {
    if (mzmemwf.usemvwk) kvinc5_memory::mzarmv(true, errmes);
    mzwmve(kvinc1.numbvc, kvinc1.bvcncp, kvinc5.tbcol, kvinc5.mvsint, errmes);
    if (mzmemwf.usemvwk) kvinc5_memory::mzwdmv(errmes);
    if (!errmes.empty() && errmes[0] == 'W') errmes.assign(70, ' ');
  }
  mzerwa(errmes);
  if (mzlowacc.programaccuracytoolow)
    mzface("veryend", 'b', kvinc5.nmstsl, mzrcw1.autacc, mzrun1.ksint, mzrun1.nsint, accuracy_grading::maxfig, {}, {},
           face_minimums_of_run(), mzdebg::debg, errmes);
}

}  // namespace

void mz_end_of_run(std::string& errmes) {
  qdcpu(run_loop_state.cpu_run_end, errmes);
  if (mzpf1.rcpu)
    out(" [Total CPU is " + fortran_format::f12_2(run_loop_state.cpu_run_end - option_phase_results.start_cpu) +
        " seconds.]");
  run_services.mzcdfe(kvinc1.isextp, errmes);
  // A servant's advice, memory total and summaries are its master's to give.
  if (!mslave::isslave) end_of_run_reports(errmes);
  // The largest residual ratio of the simulation (a NaN gives way to the next ratio).
  if (kvinc1.pgdsim) {
    const auto& mzbas1_vars = mzbas1::mzbas1_vars;
    const auto larger = [](float a, float x) { return (x > a || std::isnan(a)) ? x : a; };
    const float m = larger(larger(mzbas1_vars.maxresidrat1wholesim, mzbas1_vars.maxresidrat2wholesim),
                           mzbas1_vars.maxresidrat3wholesim);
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
    servant_loops::remove_servant_folders(mzdebg::debg[mzdebg::keep_work_files], errmes);
    if (!errmes.empty() && errmes[0] == 'E')
      stops::stop_as_given(stops::routine{rname}, errmes, errmes, stops::error_class::user);
  }
  if (kvinc1.pgdsim && mzpf1.wrnens) {
    const int32_t nwens = ylwens.nwens;
    ylrens(nwens, mzrcw1.autacc, mzrcw1.autacc ? run_loop_state.nwensalloksubint : 0, errmes);
    if (!errmes.empty() && errmes[0] == 'E')
      stops::stop_as_given(stops::routine{rname}, errmes, errmes, stops::error_class::user);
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
  if (mslave::isslave && run_loop_state.repmastservelapsed) {
    qdrelaps("Elapsed time for servant to do this",
             fixed_field::fit(" " + std::to_string(mzrun1.npass) + "-pass calculation is:", 80), " ", " ",
             qdbas1_variables.runstartyear, qdbas1_variables.runstartdayno, qdbas1_variables.runstartsecondsno, errmes);
  }
  termination::qdstop(errmes);
}
