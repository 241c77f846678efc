// The bridge between the run's shared records and the run context: the one place where
// the steps of a run read those records, and the one place where what they decide goes back.
#include "model_program/run_context.h"

#include <algorithm>
#include <cctype>

#include "coefficients/range_checks.h"
#include "command_file/kvinc1.h"
#include "command_file/cmf_state.h"
#include "command_file/mzbas1.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_checks.h"
#include "core/qdbas1.h"
#include "core/stops.h"
#include "linear_solve/driver_records.h"
#include "model_program/lu_seconds_total.h"
#include "model_program/main_program_state.h"
#include "model_program/run_sequence.h"
#include "model_tables/lu_sizes.h"
#include "model_tables/model_counts.h"
#include "model_tables/mslave.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"
#include "servants/launcher.h"
#include "simulation/homogeneity_test.h"
#include "simulation/simulation_arrays.h"
#include "sparse_lu/mzmnz.h"

namespace {

using model_tables::column_view;

// Carries the state of a run between the global records and a run_context. run_context_of_run
// builds the context by copying scalars and taking views or pointers of the large arrays, so array
// writes through a view reach the records at once while a changed scalar has to be put back. The
// put_back routines do that for one stage at a time, and several write the record and the context
// together so the two stay equal. Whatever changes the shock count must be followed by
// take_closure_counts, since the context's shock view has its length fixed when taken. pass_run
// and pass_request then repackage the context for the linear solve without going back to the
// records.
void take_steps_settings(run_context& rc);

// The calculations as the run's records hold them now (which the complementarity runs
// change): the method, automatic accuracy and the Equations file saved, the calculations,
// their step counts and the extrapolation; the method and automatic accuracy as the
// Command file asks them.
void take_calculations(run_context& rc) {
  // Called when the context is built and again after change_calculations, so what mzcppr changes
  // in these records shows in the context. A field that mzcppr can change belongs here, not just
  // in run_context_of_run.
  auto& method = rc.method;
  method.name = std::string(fixed_field::rtrim(kvinc1.method));
  method.autacc = mzrcw1.autacc;
  method.extrap = run_loop_state.extrap;
  method.svef = main_settings.svef;
  method.autac0 = cplog4.autac0;
  std::string as_read(fixed_field::trim(cpch1.meth0));
  // The text is lower-cased so that "Gragg" and "GRAGG" both match below. The cast to unsigned
  // char is needed because tolower is undefined for negative character values.
  for (char& c : as_read) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  method.gragg_as_read = as_read == "gragg";
  rc.position.ncalc = run_loop_state.ncalc;
  auto& system = rc.system;
  system.nmstsl = kvinc5.nmstsl;
  system.mstsl_held = kvinc5.mstsl;
  // Two forms of the step counts are kept: the whole column, and this view cut to the nmstsl
  // calculations in use. The cut has to be made again when nmstsl changes.
  system.mstsl = model_tables::first(system.mstsl_held, kvinc5.nmstsl);
}

// The calculations as the complementarity runs change them (mzcppr): references to the
// run's records of the method, the calculations and their steps, the writes and displays.
// The calculations as the complementarity runs change them (mzcppr): references to the
// run's records of the method, the calculations and their steps, the writes and displays.
complementarities::calculation_settings calculation_settings_of_run() {
  // The members are filled by position, so this order must match the declaration of
  // calculation_settings. Neighbours of the same type could be swapped without any complaint from
  // the compiler.
  return {kvinc1.method,        kvinc5.nmstsl,      std::span<int32_t>(kvinc5.mstsl), run_loop_state.ncalc,
          run_loop_state.extrap, mzrcw1.autacc,     main_settings.svef,               mzrun1.dowr,
          model_counts.pgdods,  cpch1.meth0,        cpin1.nmsts0,                     cpin1.mstsl0,
          cplog4.autac0};
}

// Copies v into the first entries of c, whose capacity is named `what`.
template <class T>
void keep(const std::vector<T>& v, model_tables::column<T>& c, int32_t capacity, std::string_view what,
          std::string& errmes) {
  // The limit is the smaller of the named capacity and the column's real length, and it is checked
  // before the copy because std::copy has no bounds of its own. Entries after the last one copied
  // keep their old values, so readers must go by the counts.
  incpar(static_cast<int32_t>(v.size()), std::min<int32_t>(capacity, static_cast<int32_t>(c.size())), what, errmes);
  std::copy(v.begin(), v.end(), c.data().begin());
}

// The complementarity runs' state as the run's records hold it now.
complementarity_run complementarity_run_of_run() {
  // Mirrors put_back(rc, run) field for field. A field added to complementarity_run has to go into
  // both, or its value is lost between the context and the records.
  complementarity_run run;
  run.cpdoap = cplog1.cpdoap;
  run.cpdoac = cplog1.cpdoac;
  run.cpvrsl = cplog2.cpvrsl;
  run.cpsdon = cpdbl2.cpsdon;
  run.cpslen = cpdbl2.cpslen;
  run.cpstot = cpdbl2.cpstot;
  run.cpslenpreviousstep = cpdbl3.cpslenpreviousstep;
  run.closure_changed = cpclosure.changed;
  run.held = cpstart.held;
  run.cpstatechthisstep = cplog9.cpstatechthisstep;
  run.cpstatechprevstep = cplog9.cpstatechprevstep;
  run.cpfstpasdoneaccrun = cplog1a.cpfstpasdoneaccrun;
  return run;
}

}  // namespace

step_shocks::step_position run_context::step_position() const {
  // Filled by position: the members of step_shocks::step_position must keep this order.
  return {position.kstep, position.kstepa, position.nstep, position.ksint, position.nsint, position.kmstsl,
          system.mstsl,   method.autacc,   method.sidone,  method.silen};
}

step_shocks::split_settings run_context::split_settings() const {
  const auto& run = complementarity;
  // The third member is true only while cpdoap and held are both set, so a held start has no
  // effect here outside a run with cpdoap.
  step_shocks::split_settings out{run.cpdoac,
                                  run.cpvrsl,
                                  run.cpdoap && run.held,
                                  run.cpslen,
                                  run.cpsdon,
                                  method.gragg_as_read,
                                  this->debg[mzdebg::compound_step_shocks],
                                  this->debg[mzdebg::gragg_unsuitable_warning]};
  // Either reason is enough: a run with cpdoac set, or a closure that has been changed, even if
  // cpdoac is off.
  out.shci = run.cpdoac || run.closure_changed;
  return out;
}

// Builds the linear solve's input from the context alone. Arrays go in as pointers and views, so
// the result is usable only while the arrays of the records stay where they are, and it has to be
// built afresh when counts in the context change.
linear_solve::pass_run run_context::pass_run() const {
  linear_solve::pass_run r;
  r.kstep = position.kstep;
  r.nstep = position.nstep;
  r.ksint = position.ksint;
  r.nsint = position.nsint;
  r.kmstsl = position.kmstsl;
  r.totrow = system.totrow;
  r.totcol = system.totcol;
  r.usoebc = method.usoebc;
  r.numcvc = system.numcvc;
  r.pgdsim = method.pgdsim;
  r.cvcncp = closure.cvcncp;
  r.endcmp = closure.endcmp;
  r.shcomp = closure.shcomp;
  // The context holds the full name and type columns; here they are cut to the numcvc entries in
  // use.
  r.cvcnam = variables.cvcnam.first(system.numcvc);
  r.cvctp = variables.cvctp.first(system.numcvc);
  r.colptr = arrays.colptr.data();
  r.endlst = closure.endlst;
  // The whole column goes in, not the cut view, and nmstsl below tells how many of its entries
  // count.
  r.mstsl = system.mstsl_held;
  r.tndlst = closure.tndlst;
  r.tshock = closure.tshock;
  r.nmstsl = system.nmstsl;
  r.shock = arrays.shock.data();
  r.cumcol = arrays.cumcol.data();
  r.mstsol = arrays.mstsol.data();
  r.mmnrow = system.mmnrow;
  r.mmncol = system.mmncol;
  r.mbncol = arrays.mbncol;
  r.nsubto = system.nsubto;
  r.mmsbt = system.mmsbt;
  r.dscal = lu.dscal;
  r.dsimrw = lu.dsimrw;
  r.autac0 = method.autac0;
  r.cpdoap = complementarity.cpdoap;
  r.cpslen = complementarity.cpslen;
  r.cpslenpreviousstep = complementarity.cpslenpreviousstep;
  // Takes the flag of the previous step, not cpstatechthisstep, which is still being settled for
  // the current one.
  r.state_changed = complementarity.cpstatechprevstep;
  r.shlst = closure.shlst;
  r.tshlst = closure.tshlst;
  r.mmcomp = system.mmcomp;
  r.shenv = arrays.shenv.data();
  r.names = lu.names;
  r.arguments_sized = lu.arguments_sized;
  r.split = split_settings();
  // The label is worked out from r.split, so the split settings have to be in place first.
  r.shock_label = step_shocks::shock_label(r.split);
  r.debg = this->debg;
  // The whole block is copied first and two members are then replaced. steps.lu is built without
  // uma28 and rcpu, so assigning it after them would lose both values.
  r.lu = steps.lu;
  r.lu.uma28 = lu.uma28;
  r.lu.rcpu = statements.rcpu;
  return r;
}

// Holds what is asked of one particular pass, next to the wider settings of pass_run. The values
// are copies, so a request made before the position moves on describes the earlier pass.
linear_solve::pass_request run_context::pass_request(std::string_view caller) const {
  linear_solve::pass_request rq;
  rq.caller = caller;
  rq.ludecomposetranspose = lu.ludecomposetranspose;
  rq.newtan = position.newtan;
  rq.kstepa = position.kstepa;
  rq.npassa = position.npassa;
  rq.ksinta = position.ksinta;
  rq.autacc = method.autacc;
  rq.sidone = method.sidone;
  rq.silen = method.silen;
  rq.stored_first_step = pass.stored_first_step;
  return rq;
}

// Takes a snapshot: scalars changed in the records afterwards are not seen until they are taken
// again, while array contents are seen through the views. If an array of the records is
// reallocated, the views and pointers taken here no longer hold and the context must be rebuilt.
run_context run_context_of_run() {
  run_context rc;
  auto& position = rc.position;
  position.ksint = mzrun1.ksint;
  position.ksinta = mzrun1.ksinta;
  position.nsint = mzrun1.nsint;
  position.kmstsl = mzrun1.kmstsl;
  position.ncalc = run_loop_state.ncalc;
  position.kstep = mzrun1.kstep;
  position.kstepa = mzrun1.kstepa;
  position.nstep = mzrun1.nstep;
  position.npass = mzrun1.npass;
  position.npassa = mzrun1.npassa;
  position.prelim = kvinc1.prelim;
  position.isextp = kvinc1.isextp;
  position.udcpas = mzrun1.udcpas;
  position.postsimpass1 = psimmod1.postsimpass1;
  position.newton_correction = run_loop_state.newton_correction;
  position.newton_left = run_loop_state.newton_left;
  position.newtan = run_loop_state.newtan;

  auto& pass = rc.pass;
  pass.fstpas = mzrun1.fstpas;
  pass.data_from_files = mzrun1.data_from_files;
  pass.ctrthr = mzrun1.ctrthr;
  pass.calc1 = mzrun1.calc1;
  pass.rdfsno = mzrun1.rdfsno;
  pass.wrfsno = mzrun1.wrfsno;
  pass.kzc = kvinc1.kzc;
  pass.echo1 = kvinc1.echo1;
  pass.fmrhsc = kvinc1.fmrhsc;
  pass.docbc = kvinc1.docbc;

  auto& method = rc.method;
  method.doeq = model_counts.pgdoeq;
  method.pgdsim = kvinc1.pgdsim;
  method.usenwt = main_settings.usenwt;
  method.usoebc = mzrun1.usoebc;
  method.didpre = kvinc1.didpre;
  method.echall = model_run_flags.echall;
  method.kzc1 = main_settings.kzc1;
  method.kzc2 = main_settings.kzc2;
  method.dolev = main_settings.dolev;
  method.tssl = main_settings.tssl;
  method.cpstar = main_settings.cpstar;
  method.cprpsc = main_settings.cprpsc;
  method.cpslmf = main_settings.cpslmf;
  method.cprsar = cplog5.cprsar;
  method.cpsbef = cplog6.cpsbef;
  method.cpskac = cplog7.cpskac;
  method.cpsubtotonapprox = cplog8.cpsubtotonapprox;
  method.cpch2 = cpch2.cpch2;
  method.dsalls = main_settings.dsalls;
  method.wtalls = main_settings.wtalls;
  method.sidone = run_loop_state.sidone;
  method.silen = run_loop_state.silen;
  method.sitot = run_loop_state.sitot;

  // Filled by position, with the inner braces forming one nested member. The order has to follow
  // the declaration of newton_t.
  rc.newton = {delnewtl.delnewtl,        delnewtl.delnewti,     newtrptlog.rnwterrinit,
               newtrptlog.rnwterrsubint, newtrptlog.rnwterrend, newtrptlog.rnwterrall,
               {newtl.nwtask, newtc.nwtucd, newti.nwtcad, newti.nwtext},
               newtr.nwtres};

  rc.lu.use48 = main_settings.use48;
  rc.lu.ludecomposetranspose = main_settings.ludecomposetranspose;
  rc.lu.uma28 = mzpf1.uma28;
  rc.lu.dscal = kvinc5.dscal;
  rc.lu.dsimrw = kvinc5.dsimrw;
  // The two counts are copied but the columns go in by address, so code that uses these names sees
  // the columns as they are at that moment.
  rc.lu.names = {kvinc1.numcvc,  kvinc1.dcvcsn,  &kvinc1.cvcnam, &kvinc1.cvcncp,
                 &kvinc1.endcmp, &kvinc5.endlst, &kvinc1.cvcnin, &kvinc1.cvcsn};
  // Tells whether the argument-name column has one entry per entry of cvcncp, which code indexing
  // both with the same number depends on.
  rc.lu.arguments_sized = kvinc1.cvcnin.size() == kvinc1.cvcncp.size();

  auto& system = rc.system;
  system.totrow = kvinc1.totrow;
  system.totcol = kvinc1.totcol;
  system.mmnrow = kvinc5.mmnrow;
  system.mmncol = kvinc5.mmncol;
  system.tbcol = kvinc5.tbcol;
  system.nsubto = kvinc5.nsubto;
  system.numcvc = kvinc1.numcvc;
  system.numbvc = kvinc1.numbvc;
  system.mmsbt = kvinc5.mmsbt;
  system.mmcomp = kvinc5.mmcomp;
  system.dim1_mstsol = kvinc5.dim1_mstsol;
  system.nsubtoac = mzsubt1.nsubtoac;
  system.usemstsolwk = mzmemwf.usemstsolwk;
  // Fills the members of method and system that can change between calculations. It reads
  // main_settings and the run's records directly, so it does not depend on the assignments above.
  take_calculations(rc);

  auto& statements = rc.statements;
  statements.dopre = kvinc1.dopre;
  statements.tpstel = kvinc1.tpstel;
  statements.postsimpass2 = psimmod1.postsimpass2;
  statements.postsimpass3 = psimmod1.postsimpass3;
  statements.dopostsim = psimmod1.dopostsim;
  statements.dopostsimpass1 = psimmod1.dopostsimpass1;
  statements.dopostsimpass2 = psimmod1.dopostsimpass2;
  statements.dopostsimpass3 = psimmod1.dopostsimpass3;
  statements.axsun = mz_auxiliary_units.axsun;
  statements.axtun = mz_auxiliary_units.axtun;
  statements.inrtst = mzrcw2.inrtst;
  statements.udrtst = mzrcw2.udrtst;
  statements.isfnlv = model_run_flags.isfnlv;
  statements.pgdowr = model_counts.pgdowr;
  statements.pgdods = model_counts.pgdods;
  statements.pgdoas = model_counts.pgdoas;
  statements.numigo = model_counts.numigo;
  statements.dodso = model_counts.dodso;
  statements.dowro = model_counts.dowro;
  statements.doaso = model_counts.doaso;
  statements.numucs = model_counts.numucs;
  statements.numcp = model_counts.numcp;
  statements.pgdocp = option_phase_results.pgdocp;
  statements.doclos = model_run_flags.doclos;
  statements.exsuse = model_run_flags.exsuse;
  statements.exsun = mz_auxiliary_units.exsun;
  statements.sertab = main_settings.sertab;
  statements.doud = model_run_flags.doud;
  statements.lowmem = model_counts.lowmem;
  statements.rcpu = mzpf1.rcpu;
  statements.rcpueachact = mzrun1.rcpueachact;
  statements.doig_keep = run_loop_state.doig_keep;
  statements.doasch = mzbas1::mzbas1_vars.doasch;
  statements.homotypetocheck = mzbas1::mzbas1_vars.homotypetocheck;

  rc.debg = mzdebg::debg;
  // A pointer, not a copy: units and flags of the run's files changed later are seen through the
  // context at once.
  rc.files = &run_files::record;
  rc.servant = servant_part_of_run();

  auto& closure = rc.closure;
  // The closure's component columns are cut to numcvc entries, whereas variables.cvcncp below
  // views the same column at its full length.
  closure.cvcncp = column_view<const int32_t>(kvinc1.cvcncp).first(kvinc1.numcvc);
  closure.excmp = column_view<const int32_t>(kvinc1.excmp).first(kvinc1.numcvc);
  closure.endcmp = column_view<const int32_t>(kvinc1.endcmp).first(kvinc1.numcvc);
  closure.shcomp = column_view<const int32_t>(kvinc1.shcomp).first(kvinc1.numcvc);
  // Plain pointers with no length. The entries in use are given by texlst, tndlst and tshlst,
  // which take_closure_counts sets.
  closure.exlst = kvinc5.exlst.data();
  closure.endlst = kvinc5.endlst.data();
  closure.shlst = kvinc5.shlst.data();
  closure.mmlist = kvinc5.mmlist;
  closure.command_file = &qdcm::state;

  auto& variables = rc.variables;
  variables.cvcnam = column_view<const std::string>(kvinc1.cvcnam);
  variables.cvctp = column_view<const std::string>(kvinc1.cvctp);
  variables.bvcnam = column_view<const std::string>(kvinc1.bvcnam);
  variables.bvctp = column_view<const std::string>(kvinc1.bvctp);
  variables.cvcncp = column_view<const int32_t>(kvinc1.cvcncp);
  variables.bvcncp = column_view<const int32_t>(kvinc1.bvcncp);
  auto& tables = wnmzcom1::tables;
  variables.vcstat = column_view<const std::string>(tables.vcstat).first(tables.numvc);
  // Unlike its neighbours this view is writable, so an assignment through the context changes the
  // table itself.
  variables.smnd = column_view<std::string>(tables.smnd).first(tables.numvc);

  auto& arrays = rc.arrays;
  arrays.newterr = column_view<float>(kvinc5.newterr);
  arrays.xshock = column_view<float>(kvinc5.xshock);
  arrays.cumcol = column_view<float>(kvinc5.cumcol);
  arrays.endsol = column_view<float>(kvinc5.endsol);
  arrays.pndsol = column_view<float>(kvinc5.pndsol);
  arrays.shock = column_view<float>(kvinc5.shock);
  arrays.mstsol = column_view<float>(kvinc5.mstsol);
  arrays.xshoc2 = column_view<float>(kvinc5.xshoc2);
  arrays.xshoc3 = column_view<float>(kvinc5.xshoc3);
  arrays.colptr = column_view<int32_t>(kvinc5.colptr);
  arrays.lhsmap = column_view<int32_t>(kvinc5.lhsmap);
  arrays.sblist = column_view<int32_t>(kvinc5.sblist);
  arrays.shenv = column_view<std::string>(kvinc5.shenv);
  arrays.cpshap = column_view<const std::string>(kvinc5.cpshap);
  arrays.mbncol = kvinc5.mbncol;
  arrays.mmshk = kvinc5.mmshk;
  // This is the room in the shock array, as against closure.tshock, the number of shocks now held
  // in it.
  arrays.shock_capacity = kvinc5.shock.size();
  // Sets the list counts and the shock view of rc.closure, which the closure block above leaves
  // unset.
  take_closure_counts(rc);
  rc.complementarity = complementarity_run_of_run();
  rc.face_minimums = face_minimums_of_run();
  rc.program = {mzbas1::mzbas1_vars.istgprog, mzbas1::mzbas1_vars.isvantre};
  take_steps_settings(rc);
  return rc;
}

accuracy_grading::face_minimums face_minimums_of_run() {
  // Filled by position: the four flags for "set on the command line" come first, then the four
  // values in the same order. A value has meaning only when its flag is set.
  return {mzbas1::mzbas1_vars.minvfacesetcommandline,     mzbas1::mzbas1_vars.mindfacesetcommandline,
          mzbas1::mzbas1_vars.minoallvfacesetcommandline, mzbas1::mzbas1_vars.minoalldfacesetcommandline,
          mzbas1::mzbas1_vars.minvfaceintcommandline,     mzbas1::mzbas1_vars.mindfaceintcommandline,
          mzbas1::mzbas1_vars.minoallvfaceintcommandline, mzbas1::mzbas1_vars.minoalldfaceintcommandline};
}

// The inverse of complementarity_run_of_run. Storing the same state in rc at the end keeps the
// context equal to the records, so the caller can work on a separate copy and commit it here.
void put_back(run_context& rc, const complementarity_run& run) {
  cplog1.cpdoap = run.cpdoap;
  cplog1.cpdoac = run.cpdoac;
  cplog2.cpvrsl = run.cpvrsl;
  cpdbl2.cpsdon = run.cpsdon;
  cpdbl2.cpslen = run.cpslen;
  cpdbl2.cpstot = run.cpstot;
  cpdbl3.cpslenpreviousstep = run.cpslenpreviousstep;
  cpclosure.changed = run.closure_changed;
  cpstart.held = run.held;
  cplog9.cpstatechthisstep = run.cpstatechthisstep;
  cplog9.cpstatechprevstep = run.cpstatechprevstep;
  cplog1a.cpfstpasdoneaccrun = run.cpfstpasdoneaccrun;
  rc.complementarity = run;
}

void change_calculations(run_context& rc, std::string_view which, const complementarities::approx_request& request,
                         complementarities::cppr_saved& saved, std::string& errmes) {
  complementarities::calculation_settings settings = calculation_settings_of_run();
  // settings holds references, so mzcppr changes the run's records directly. Until the next line
  // the context still shows the calculations as they were before.
  complementarities::mzcppr(which, request, settings, saved, errmes);
  take_calculations(rc);
}

// Hands out copies of the pivots and the reuse flag, which put_back_pivot_reuse stores again. The
// two belong together: a flag put back with other pivots would describe the wrong factorization.
void pivot_reuse_of_run(std::vector<pivot_save>& pivs, bool& attempt_reuse) {
  pivs = m_ma50flo.pivs;
  attempt_reuse = m_ma50flo.attempt_reuse;
}

void put_back_pivot_reuse(const std::vector<pivot_save>& pivs, bool attempt_reuse) {
  m_ma50flo.pivs = pivs;
  m_ma50flo.attempt_reuse = attempt_reuse;
}

// Can only turn the flags on. Passing false leaves a flag as it is, so a request to keep a file
// made earlier in the run is not undone by a later call.
void keep_solution_files(bool solution, bool extra) {
  auto& flags = run_files::record.flags;
  if (solution) flags.kpsln = true;
  if (extra) flags.kpslx = true;
}

// The shock view gets its length from tshock at this moment. With tshock at 5 the view has 5
// entries, and it keeps 5 if the record later goes to 8, so this has to run after every change of
// the count.
void take_closure_counts(run_context& rc) {
  auto& closure = rc.closure;
  closure.texlst = kvinc5.texlst;
  closure.tndlst = kvinc5.tndlst;
  closure.tshlst = kvinc5.tshlst;
  closure.tshock = kvinc5.tshock;
  closure.shock = column_view<const float>(kvinc5.shock).first(kvinc5.tshock);
}

void put_back_closure(run_context& rc, const closure_statements::closure_and_shocks& cs, std::string& errmes) {
  // The seven columns are copied before the counts are changed, and the context is refreshed last,
  // when data and counts agree. The first three are limited by the number of variables, the next
  // three by the list length and the last by the shock array.
  keep(cs.excmp, kvinc1.excmp, kvinc1.mmncvc, "MMNCVC", errmes);
  keep(cs.endcmp, kvinc1.endcmp, kvinc1.mmncvc, "MMNCVC", errmes);
  keep(cs.shcomp, kvinc1.shcomp, kvinc1.mmncvc, "MMNCVC", errmes);
  keep(cs.exlst, kvinc5.exlst, kvinc5.mmlist, "MMLIST", errmes);
  keep(cs.endlst, kvinc5.endlst, kvinc5.mmlist, "MMLIST", errmes);
  keep(cs.shlst, kvinc5.shlst, kvinc5.mmlist, "MMLIST", errmes);
  keep(cs.shock, kvinc5.shock, kvinc5.mmshk, "MMSHK", errmes);
  kvinc5.texlst = cs.texlst;
  kvinc5.tndlst = cs.tndlst;
  kvinc5.tshlst = cs.tshlst;
  kvinc5.tshock = cs.tshock;
  take_closure_counts(rc);
}

// Takes one character per column for exogenous and for shocked, so both strings need at least
// totcol characters.
void put_back_run_closure(run_context& rc, const std::string& exogenous, const std::string& shocked,
                          std::string& errmes) {
  for (size_t col = 0; col < static_cast<size_t>(kvinc1.totcol); ++col) {
    // The strings count from 0 and the record's columns from 1: character 0 goes to column 1,
    // character totcol - 1 to column totcol.
    kvinc5.cpxnap.set(static_cast<int64_t>(col) + 1, std::string(1, exogenous[col]));
    kvinc5.cpshap.set(static_cast<int64_t>(col) + 1, std::string(1, shocked[col]));
  }
  // Has to follow the loop, since it is given the per-column marks just stored along with the
  // component counts and lists that must agree with them.
  complementarities::mzcpep({kvinc5.cpxnap, kvinc5.cpshap, kvinc1.numcvc, kvinc5.mmlist, kvinc1.cvcncp, kvinc1.excmp,
                             kvinc1.endcmp, kvinc1.shcomp, kvinc5.exlst, kvinc5.endlst, kvinc5.shlst, kvinc5.texlst,
                             kvinc5.tndlst, kvinc5.tshlst},
                            errmes);
  take_closure_counts(rc);
}

// The vector must not be longer than kvinc5.shock, as std::copy does not check the room. Its size
// becomes the new count, so an empty vector leaves the array untouched and gives tshock 0 and an
// empty view.
void put_back_shocks(run_context& rc, const std::vector<float>& shock) {
  std::copy(shock.begin(), shock.end(), kvinc5.shock.data().begin());
  kvinc5.tshock = static_cast<int32_t>(shock.size());
  take_closure_counts(rc);
}

int32_t take_shock_record(run_context& rc, std::string_view label, std::string& errmes) {
  const int32_t tshock = step_shocks::read_shock_record_of_run(rc.files->swkun, label, errmes);
  // The read works on the run's records, so the context's counts and shock view are taken again
  // before the caller uses them.
  take_closure_counts(rc);
  return tshock;
}

// tsubli goes to the record alone, while tshock also reaches the context through the refresh. The
// shock values themselves must already be in kvinc5.shock.
void put_back_step_shocks(run_context& rc, int32_t tshock, int32_t tsubli) {
  kvinc5.tshock = tshock;
  kvinc5.tsubli = tsubli;
  take_closure_counts(rc);
}

void put_back_statement_choice(run_context& rc, bool doig_keep) {
  run_loop_state.doig_keep = doig_keep;
  rc.statements.doig_keep = doig_keep;
}

void clear_zero_value_counts() { kvinc1.zdzval = kvinc1.ndzval = 0.0f; }

// Keeps the largest figure seen: with 800 held, a call with 500 changes nothing and one with 900
// raises it to 900. The steps can therefore report in any order.
void put_back_steps_memory(int64_t bytes) { mzmemwf.stepsmembig = std::max(mzmemwf.stepsmembig, bytes); }

void put_back_subtotal_count(run_context& rc, int32_t nsubto) {
  kvinc5.nsubto = nsubto;
  rc.system.nsubto = nsubto;
}

void keep_calculation_results(int32_t k, const std::vector<float>& results, bool debg123, std::string& errmes) {
  // The results are wrapped as a list of one column, so they land in column 0 of calculation k's
  // block, where the totals stand ahead of the subtotals.
  const std::span<const float> total(results);
  put_back_calculation_columns(k, {&total, 1}, debg123, stops::routine{"MZSTEP"}, errmes);
}

void check_homogeneity(std::string& errmes) {
  auto& files = run_files::record;
  const homogeneity_test::simulation_results results{kvinc1.endcmp, kvinc5.endlst, kvinc5.endsol, kvinc5.prelev};
  homogeneity_test::mzthsim(mzbas1::mzbas1_vars.autohomosimtodo, results, files.slnun, files.flags.slnop, files.slnfil,
                            errmes);
}

// Writes the pass settings and three members of the position. The step numbers are not among them:
// put_back_calculation_head and put_back_pass_head store those, so a change to kstep or kstepa
// does not reach the records from here.
void put_back(const run_context& rc) {
  const auto& pass = rc.pass;
  mzrun1.fstpas = pass.fstpas;
  mzrun1.data_from_files = pass.data_from_files;
  mzrun1.ctrthr = pass.ctrthr;
  mzrun1.calc1 = pass.calc1;
  mzrun1.rdfsno = pass.rdfsno;
  mzrun1.wrfsno = pass.wrfsno;
  kvinc1.kzc = pass.kzc;
  kvinc1.echo1 = pass.echo1;
  kvinc1.fmrhsc = pass.fmrhsc;
  kvinc1.docbc = pass.docbc;
  mzrun1.npassa = rc.position.npassa;
  run_loop_state.newtan = rc.position.newtan;
  run_loop_state.newton_left = rc.position.newton_left;
}

// Stores the position as it stands when a calculation begins, including npass and nstep, which
// put_back_pass_head leaves alone.
void put_back_calculation_head(const run_context& rc) {
  const auto& at = rc.position;
  kvinc1.isextp = at.isextp;
  mzrun1.npass = at.npass;
  mzrun1.nstep = at.nstep;
  mzrun1.kstepa = at.kstepa;
  mzrun1.npassa = at.npassa;
  mzrun1.kstep = at.kstep;
  mzrun1.udcpas = at.udcpas;
  run_loop_state.newton_left = at.newton_left;
}

// Stores what is decided at the head of a pass: the step, the kind of pass and the statements it
// carries out. npass, nstep and npassa are not written, so a change to them needs one of the other
// routines.
void put_back_pass_head(const run_context& rc) {
  const auto& at = rc.position;
  run_loop_state.newton_correction = at.newton_correction;
  run_loop_state.newton_left = at.newton_left;
  mzrun1.kstep = at.kstep;
  mzrun1.kstepa = at.kstepa;
  kvinc1.prelim = at.prelim;
  kvinc1.isextp = at.isextp;
  psimmod1.postsimpass1 = at.postsimpass1;
  psimmod1.postsimpass2 = rc.statements.postsimpass2;
  psimmod1.postsimpass3 = rc.statements.postsimpass3;
  mzbas1::mzbas1_vars.doasch = rc.statements.doasch;
}

void put_back_extra_pass(run_context& rc, bool udcpas) {
  mzrun1.udcpas = udcpas;
  rc.position.udcpas = udcpas;
}

// Ends the pass by clearing its flag and the Newton corrections left, and by setting the other
// values to those the caller gives. Record and context are assigned in one statement each time so
// that neither can be left behind.
void end_post_simulation_pass(run_context& rc, char doasch, bool isextp, int32_t rdfsno, int32_t wrfsno) {
  psimmod1.postsimpass1 = rc.position.postsimpass1 = false;
  mzbas1::mzbas1_vars.doasch = rc.statements.doasch = doasch;
  run_loop_state.newton_left = rc.position.newton_left = 0;
  kvinc1.isextp = rc.position.isextp = isextp;
  mzrun1.rdfsno = rc.pass.rdfsno = rdfsno;
  mzrun1.wrfsno = rc.pass.wrfsno = wrfsno;
}

// ---- The calculations' results and the servant's first step --------------------------

void put_back_calculation_columns(int32_t k, std::span<const std::span<const float>> columns, bool debg123,
                                  stops::routine who, std::string& errmes) {
  // Read once, so that the call before the copy and the one after it are made together or not at
  // all.
  const bool in_work_file = mzmemwf.usemstsolwk;
  // A local copy goes into the call, so kvinc5.tbcol itself cannot be changed by it.
  int32_t n = kvinc5.tbcol;
  if (in_work_file) kvinc5_memory::mzarmstsol(true, n, debg123, errmes);
  // Taken after the call above, so that the span shows the array as that call leaves it.
  const auto all = std::span<float>(kvinc5.mstsol.data());
  const auto stride = static_cast<size_t>(std::max(kvinc5.dim1_mstsol, 0));
  // k counts from 1 and a block has mmsbt + 1 columns, the total and then the subtotals. With
  // mmsbt 3 and a stride of 100, calculation 2 starts at 1 * 4 * 100 = 400 and its column j = 1 at
  // 500. k must be at least 1, because the subtraction is unsigned.
  const size_t block = (static_cast<size_t>(k) - 1) * (static_cast<size_t>(std::max(kvinc5.mmsbt, 0)) + 1) * stride;
  for (size_t j = 0; j < columns.size(); ++j) {
    const size_t from = block + j * stride;
    // Two limits are tested before the copy: a column longer than the stride would run into the
    // next column, and one ending after the array would write outside it. A column shorter than
    // the stride is accepted and leaves the rest of its place unchanged.
    if (columns[j].size() > stride || from + columns[j].size() > all.size())
      stops::stop(who, errmes, "E-Multi-step solutions too short", stops::error_class::program);
    std::copy(columns[j].begin(), columns[j].end(), all.begin() + static_cast<std::ptrdiff_t>(from));
  }
  if (in_work_file) kvinc5_memory::mzwdmstsol(kvinc5.tbcol, debg123, errmes);
}

// Filled by position. The sixth member is false only when pgdocp and cpdoap are both true, so with
// pgdocp true and cpdoap false it is true; the seventh says whether numcp is above zero.
run_context::servant_t servant_part_of_run() {
  return {mslave_roles.ismaster,
          mslave::isslave,
          mslave::thisslavekmstsl,
          mslave::thisslaveksint,
          mslave::dokmstslbyslave,
          !(option_phase_results.pgdocp && cplog1.cpdoap),
          model_counts.numcp > 0,
          run_loop_state.repmastservelapsed};
}

first_step_lu first_step_lu_of_run() {
  const auto& workspace = mzmnz::mzmnz_vars;
  return {workspace.eqnz, {workspace.mmnz, workspace.mmnz1, workspace.mmnz2}, mzpiv2lh2.piv2lh2valid,
          ma48mod::ma48mod_vars};
}

// Stores the validity flag and the pivot order together, since the flag says nothing useful about
// a different order. The workspace sizes that first_step_lu_of_run also hands out are not put back
// here.
void put_back_first_step_lu(bool piv2lh2valid, const ma48mod::ma48mod_t& order) {
  mzpiv2lh2.piv2lh2valid = piv2lh2valid;
  ma48mod::ma48mod_vars = order;
}

// Uses the same block layout as put_back_calculation_columns but clips to the array instead of
// stopping, so a caller must look at the length of the span it gets.
std::span<float> calculation_block_of_run(int32_t k) {
  const auto all = std::span<float>(kvinc5.mstsol.data());
  // Tested before the unsigned subtraction below, where k = 0 would wrap round to a huge number.
  if (k < 1) return {};
  const size_t size = (static_cast<size_t>(std::max(kvinc5.mmsbt, 0)) + 1) * static_cast<size_t>(std::max(kvinc5.dim1_mstsol, 0));
  // With blocks of 400 in an array of 1000, k = 3 starts at 800 and gets the 200 values left,
  // while k = 4 is held at 1000 and gets an empty span.
  const size_t from = std::min(all.size(), (static_cast<size_t>(k) - 1) * size);
  return all.subspan(from, std::min(size, all.size() - from));
}

std::array<float, 3> residual_ratios_of_run() {
  const auto& v = mzbas1::mzbas1_vars;
  return {v.maxresidrat1wholesim, v.maxresidrat2wholesim, v.maxresidrat3wholesim};
}

// Replaces the three ratios outright. A caller that wants the largest over the whole simulation
// has to start from residual_ratios_of_run and merge its own values first.
void put_back_residual_ratios(const std::array<float, 3>& ratios) {
  auto& v = mzbas1::mzbas1_vars;
  v.maxresidrat1wholesim = ratios[0];
  v.maxresidrat2wholesim = ratios[1];
  v.maxresidrat3wholesim = ratios[2];
}

bool reads_text_data_of_run() {
  const auto& tables = wnmzcom1::tables;
  bool text_data = false;
  for (int32_t i = 1; i <= tables.numfl; ++i) {
    const std::string_view type = fixed_field::rtrim(tables.fltyp(i));
    // A file counts when flsm is set, its type is "old" or "wuv" and its form does not begin with
    // 'h'. The type is trimmed of trailing blanks first, as the comparison would otherwise fail on
    // a padded field. One such file settles the answer.
    text_data = text_data || (tables.flsm(i) && (type == "old" || type == "wuv") && tables.flfm(i)[0] != 'h');
  }
  return text_data;
}

void put_back_subinterval_fractions(run_context& rc, double sidone, double silen, double sitot) {
  run_loop_state.sidone = rc.method.sidone = sidone;
  run_loop_state.silen = rc.method.silen = silen;
  run_loop_state.sitot = rc.method.sitot = sitot;
}

// Changes the records alone, so a context built earlier does not show the new values. Without
// automatic accuracy the three fractions are left as they were.
void start_subinterval_loop() {
  mzrun1.ksinta = 0;
  mzrun1.ksint = 0;
  if (mzrcw1.autacc) {
    run_loop_state.sidone = 0.0;
    // The fractions are in units of the whole simulation: with nsint 4, silen and sitot start at
    // 0.25 and sidone at 0. The 1.0 makes this a floating-point division, and nsint must be above
    // zero.
    run_loop_state.silen = run_loop_state.sitot = 1.0 / mzrun1.nsint;
  }
}

void put_back_subinterval_head(const run_context& rc) {
  mzrun1.ksint = rc.position.ksint;
  mzrun1.ksinta = rc.position.ksinta;
  mzrun1.nsint = rc.position.nsint;
}

// ksint goes to both the servant's record and the context, while ksinta goes to the record alone,
// as the context's servant part does not take it.
void put_back_servant_subinterval(run_context& rc, int32_t ksint, int32_t ksinta) {
  mslave::thisslaveksint = rc.servant.ksint = ksint;
  mslave::thisslaveksinta = ksinta;
}

// The caller's context is not touched, so its position.kmstsl has to be set separately.
void put_back_calculation_number(int32_t kmstsl) { mzrun1.kmstsl = kmstsl; }

int32_t equation_warnings_of_run() { return ylwens.nwens; }

bool coefficients_in_double_of_run() { return mzbas1::mzbas1_vars.usedoublec; }

master_run_for_servants master_run_for_servants_of_run() {
  master_run_for_servants run;
  run.command_file = qdbas1_cmdline.cmdfil;
  // Statements are numbered from 1 to ncm and are added in that order, so statement i ends up at
  // index i - 1 of the vector.
  for (int32_t i = 1; i <= qdcm::state.ncm; ++i) run.statements.push_back(qdcm::state.statement(i));
  run.tpstel = kvinc1.tpstel;
  run.usedoublec = coefficients_in_double_of_run();
  return run;
}

// ---- The closure's set-up and the steps --------------------------------------------------

namespace {

void take_steps_settings(run_context& rc) {
  auto& steps = rc.steps;
  // Either setting is enough to ask for the analysis of the closure.
  steps.analyse_closure = mzclospluszeros.solnisclosurepluszeros || mzanalpolclosure.analysepolclosure;
  steps.autohomosimtodo = mzbas1::mzbas1_vars.autohomosimtodo;
  steps.slfile_form = qdbas1_variables.programslfilewritetype;
  steps.workspace = &mzmnz::mzmnz_vars;
  steps.stmnz = mzstmnz.stmnz;
  steps.stmnz1 = mzstmnz.stmnz1;
  steps.stmnz2 = mzstmnz.stmnz2;
  // Scalars are copied and the work arrays go in as bare pointers, which no longer hold if an
  // array is reallocated. uma28 and rcpu are not set here: pass_run adds them from the context for
  // each pass.
  steps.lu = {.itref = mzpf1.itref,
              .wrnens = mzpf1.wrnens,
              .mmi = mzpf1.mmi,
              .mmr = mzpf1.mmr,
              .file_form = qdbas1_variables.programenvfilewritetype,
              .keep = kvinc5.ikeep1.data(),
              .rscal = kvinc5.rscal.data(),
              .cscal = kvinc5.cscal.data(),
              .rhs = kvinc5.rhs.data(),
              .itrefr = kvinc5.itrefr.data(),
              .itrefy = kvinc5.itrefy.data(),
              .itrfar = kvinc5.itrfar.data(),
              .itrefaccwarnvalues = kvinc5.itrefaccwarnvalues.data(),
              .simrw = kvinc5.simrw.data(),
              .itrfdr = kvinc5.itrfdr.data(),
              .iww = kvinc5.iww.data()};
}

}  // namespace

// Both places are needed: the record serves contexts built later, and rc.lu.uma28 is what pass_run
// reads for the next pass.
void put_back_pivot_parameter(run_context& rc, float uma28) {
  mzpf1.uma28 = uma28;
  rc.lu.uma28 = uma28;
}

// Adds to the run's total, so it should be called once for each pass measured.
void put_back_lu_seconds(const lu_seconds_t& pass) { lu_seconds.add(pass); }
