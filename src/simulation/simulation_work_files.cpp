// The simulation work files of the run file set, opened in the order of the run, and the
// checks and memory-sharing choice that follow them.
#include "simulation/simulation_work_files.h"

#include <filesystem>

#include "coefficients/range_checks.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/core_services.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/closing.h"
#include "files/constants.h"
#include "files/direct_open.h"
#include "files/file_open.h"
#include "files/prompts.h"
#include "files/suffixes.h"
#include "files/temp_names.h"
#include "files/unit_names.h"
#include "files/units.h"
#include "header_array/creation_info.h"
#include "model_tables/model_counts.h"
#include "simulation/run_files.h"

namespace simulation_work_files {

namespace {

using fixed_field::rtrim;
// The routine name under which the stops raised directly here are reported, whichever of the
// functions is running.
constexpr stops::routine rname{"MZONDF"};

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// The status text goes to a local blank string, so switching the echo leaves the caller's errmes
// untouched.
void set_echo_of_openings(bool on) {
  std::string local(70, ' ');
  qdsefo(on, local);
}

std::string suffix_of(std::string_view code, std::string& errmes) {
  std::string suffix;
  int32_t lsuf = 0;
  qdsuf(code, suffix, lsuf, errmes);
  return suffix;
}

// Opens the new file `name` (the `what` of this run) on unit, or stops with `failure`;
// the name goes into `field` and the flag `op` is set.
void open_as(int32_t unit, std::string_view what, const std::string& name, std::string_view status,
             std::string_view kind, std::string_view failure, termination::error_class cls, std::string& field,
             bool& op, std::string& errmes) {
  // The name is recorded before anything can fail, so after a stop the field already holds it. The
  // flag op is different: it is set only once the file is open, and a refused or failed opening
  // leaves it as it was.
  field = fixed_field::fit(name, 512);
  run_files::refuse_own_file_name("MZONDF", what, name, errmes);
  bool opened = false;
  opflpn(unit, name, status, kind, opened, errmes);
  if (!opened) stops::stop_as_given(rname, errmes, failure, cls);
  op = true;
}

void open_new(int32_t unit, std::string_view what, const std::string& name, std::string_view kind,
              std::string_view failure, termination::error_class cls, std::string& field, bool& op,
              std::string& errmes) {
  open_as(unit, what, name, "new", kind, failure, cls, field, op, errmes);
}

// A work file of the run: in a servant the existing file its master gave it under the name
// `given` (opened for reading and writing), otherwise a new one named `own`.
void open_work(bool servant, int32_t unit, std::string_view what, const std::string& own, std::string_view given,
               std::string_view kind, std::string_view failure, std::string& field, bool& op, std::string& errmes) {
  // The name a servant is given is a padded field, so its trailing blanks are cut before it is
  // used as a file name. For a servant, own is ignored.
  open_as(unit, what, servant ? std::string(rtrim(given)) : own, servant ? "wro" : "new", kind, failure,
          termination::error_class::user, field, op, errmes);
}

// The work files of memory sharing, each on a new unit of its own; the first two only
// when the simulation has several subintervals or automatic accuracy.
struct shared_work_file {
  std::string_view unit_desc;
  std::string_view suffix;
  std::string_view what;
  bool over_subintervals;
  // Pointers to members of mzmemwf, so that one routine can serve every family: the sharing
  // switch, then the unit, the opened flag and the name that open_shared fills in.
  bool mzmemwf_t::*use;
  int32_t mzmemwf_t::*unit;
  bool mzmemwf_t::*op;
  std::string mzmemwf_t::*name;
};
// The files are opened in the order of this table. The suffix is added to the root as it stands,
// without going through suffix_of.
constexpr shared_work_file shared_files[] = {
    {"FGAWUN", ".fak", "FGA", true, &mzmemwf_t::usefgawk, &mzmemwf_t::fgawkun, &mzmemwf_t::fgawkop,
     &mzmemwf_t::fgawkfil},
    {"MVWKUN", ".mvk", "MV", true, &mzmemwf_t::usemvwk, &mzmemwf_t::mvwkun, &mzmemwf_t::mvwkop, &mzmemwf_t::mvwkfil},
    {"SL1WKU", ".s1k", "SOL1", false, &mzmemwf_t::usesol1wk, &mzmemwf_t::sol1wkun, &mzmemwf_t::sol1wkop,
     &mzmemwf_t::sol1wkfil},
    {"MSTSLK", ".msk", "MSTSOL", false, &mzmemwf_t::usemstsolwk, &mzmemwf_t::mstsolwkun, &mzmemwf_t::mstsolwkop,
     &mzmemwf_t::mstsolwkfil},
    {"SIMWK ", ".smk", "Simulation", false, &mzmemwf_t::usesimwk, &mzmemwf_t::simwkun, &mzmemwf_t::simwkop,
     &mzmemwf_t::simwkfil},
};

void open_shared(const shared_work_file& f, const std::string& root, std::string& errmes) {
  // With the family's switch off no unit is taken and the unit, flag and name keep their values.
  // The switches must therefore be final before this is called, which after_work_files sees to.
  if (!(mzmemwf.*f.use)) return;
  const std::string what = std::string(f.what) + " work file";
  // The unit has to be obtained first, since the opening that follows uses the number stored here.
  qduni2("new", mzmemwf.*f.unit, f.unit_desc, errmes);
  open_new(mzmemwf.*f.unit, what, root + std::string(f.suffix), "unformatted", "E-Unable to open " + what,
           termination::error_class::user, mzmemwf.*f.name, mzmemwf.*f.op, errmes);
}

// The heading of the Extrapolation Accuracy file: which results it shows.
void write_accuracy_heading(int32_t unit, const context& cx) {
  const bool extrap = cx.extrap;
  const auto line = [&](const std::string& text) { qd_output::qd_to_out_1('f', unit, " " + text); };
  qd_output::qd_to_out_1('f', unit, "");
  if (extrap) {
    line(" Results shown in the extrapolation part of this file are");
    std::string steps;
    // The separator goes before every entry but the first: step counts 2, 4 and 6 give "2-step,
    // 4-step, 6-step", to which the closing words are added.
    for (size_t k = 0; k < cx.mstsl.size(); ++k)
      steps += (k ? ", " : "") + std::to_string(cx.mstsl[k]) + "-step";
    line(steps + "  and extrapolated results.");
    if (cx.debg[mzdebg::extrapolation_files_always])
      line(" (Partial results from each step are also shown here.)");
  } else {
    // Without extrapolation only the first entry counts, so mstsl must not be empty here; an entry
    // of 4 gives "each of the 4 steps".
    line(" (Partial results from each of the " + std::to_string(cx.mstsl[0]) + " steps are shown here.)");
  }
}

// Whether the run wants an Extrapolation Accuracy file: "extrapolation accuracy file ="
// with a Command file (absent: no), else the user's answer.
bool accuracy_file_wanted(bool iscmdf, std::string& errmes) {
  if (iscmdf) {
    bool found = false;
    // Preset to no, so that a Command file without the statement leaves the answer at no.
    char value = 'n';
    cmpsoc("extrapolation accuracy file =", 5, "yn", found, value, errmes);
    return value == 'y';
  }
  out("\\\\n Do you want an Extrapolation Accuracy file?  [y/N]  ");
  // Starts blank, and blank is among the answers listed for ansck. Anything but y counts as no,
  // which matches the default shown in the prompt.
  std::string answer(1, ' ');
  ansck(answer, " yn", errmes);
  return answer[0] == 'y';
}

}  // namespace

void open_accuracy_and_shock_files(const context& cx, std::string& errmes) {
  auto& run_record = run_files::record;
  auto& flags = run_record.flags;
  // Only the names are formed here. open_step_work_files later takes the EWK name from this field,
  // so this function has to run before it.
  run_record.ewkfil = fixed_field::fit(cx.root + suffix_of("ewk", errmes), 512);
  run_record.uwfil = fixed_field::fit(cx.root + suffix_of("uwk", errmes), 512);
  // The wish is looked up last, so a run that neither extrapolates nor has the debug switch on is
  // never asked the question and its Command file is not searched for the statement.
  if ((cx.extrap || cx.debg[mzdebg::extrapolation_files_always]) && accuracy_file_wanted(cx.iscmdf, errmes)) {
    const std::string name = cx.root + suffix_of("xac", errmes);
    run_record.slxfil = fixed_field::fit(name, 512);
    run_files::refuse_own_file_name("MZONDF", "Extrapolation Accuracy file", name, errmes);
    bool opened = false;
    opflpn(run_record.slxun, name, "new", "formatted", opened, errmes);
    // A failed opening is fatal only with a Command file. An interactive run is told that there
    // will be no such file and goes on with slxop not set.
    if (!opened && cx.iscmdf)
      stops::stop_as_given(rname, errmes, "E-Could not open XAC file", termination::error_class::user);
    if (!opened) {
      // Blanks the status text left by the failed opening, so that the routines called next do not
      // start with an old error in it.
      errmes.assign(70, ' ');
      out(" (Not creating an Extrapolation Accuracy file)");
    } else {
      flags.slxop = true;
      write_accuracy_heading(run_record.slxun, cx);
      qd_output::qd_to_out('f', run_record.slxun, "This Extrapolation Accuracy file is ", name);
      wrcref(run_record.slxun, cx.prognv, "print", errmes);
      qdiefn(0, run_record.slxun, "Extrapolation Accuracy file is", errmes);
    }
  }
  set_echo_of_openings(false);
  // A servant's closure and shocks are its master's: the copy of the master's shock work
  // file in its folder, which its steps only read (a stop neither deletes it nor calls it
  // half-written).
  open_as(run_record.swkun, "SWK file", cx.root + suffix_of("swk", errmes), cx.servant.isslave ? "old" : "new",
          "unformatted", "E-Unable to open SWK file", termination::error_class::user, run_record.swkfil, flags.swkop,
          errmes);
  open_work(cx.servant.isslave, run_record.pwkun, "PWK file", cx.root + suffix_of("pwk", errmes), cx.servant.pwk,
            "unformatted", "E-Unable to open PWK file", run_record.pwkfil, flags.pwkop, errmes);
  set_echo_of_openings(true);
}

void open_step_work_files(const context& cx, std::string& errmes) {
  auto& run_record = run_files::record;
  auto& flags = run_record.flags;
  const std::string_view method = rtrim(cx.method);
  // The DWK file is needed only when simulating with one of these two methods, and unlike the
  // others it is opened for direct access through opdpfn.
  if (cx.pgdsim && (method == "gragg" || method == "midpt")) {
    const std::string name = cx.root + suffix_of("dwk", errmes);
    run_record.dwkfil = fixed_field::fit(name, 512);
    run_files::refuse_own_file_name("MZONDF", "DWK file", name, errmes);
    int32_t mmrdr = 0;
    qdbnf1("mmrdr", mmrdr, errmes);
    bool opened = false;
    // The size passed is doubled with usedoublec: an mmrdr of 1000 gives 2000, otherwise 1000. It
    // must be looked up before the opening, as it is done here.
    opdpfn(run_record.dwkun, name, "new", "unformatted", 0, 0, cx.usedoublec ? 2 * mmrdr : mmrdr, opened, errmes);
    if (!opened) stops::stop_as_given(rname, errmes, "E-Unable to open DWK file", termination::error_class::user);
    flags.dwkop = true;
  }
  if (cx.pgdsim && (mzrun1.nsint > 1 || cx.autacc || cx.rnwterrend))
    open_work(cx.servant.isslave, run_record.iwkun, "IWK file", cx.root + suffix_of("iwk", errmes), cx.servant.iwk,
              "header", "E-Unable to open IWK file", run_record.iwkfil, flags.iwkop, errmes);
  // Needed when ndewk is nonzero, or for automatic accuracy unless the older scaling is chosen by
  // its debug switch.
  if (cx.pgdoeq && (model_counts.ndewk || (cx.autacc && !cx.debg[mzdebg::older_scaling]))) {
    // A separate trimmed copy, because open_as assigns the same field ewkfil while it still needs
    // the name for the opening.
    std::string name(rtrim(run_record.ewkfil));
    open_new(run_record.ewkun, "EWK file", name, "unformatted", "E-EWK file not opened",
             termination::error_class::program, run_record.ewkfil, flags.ewkop, errmes);
  }
  // The name comes from the Command file's root when there is one to use (cmrtok); otherwise
  // qdtmpn supplies a temporary name. Both end in .e2k.
  if (cx.pgdoeq && run_record.use2un) {
    std::string name(512, ' ');
    if (cx.iscmdf && cx.cmrtok)
      name = std::string(rtrim(cx.cmroot)) + ".e2k";
    else
      qdtmpn(".e2k", name, errmes);
    open_new(run_record.e2kun, "E2K file", std::string(rtrim(name)), "unformatted", "E-E2K file not opened",
             termination::error_class::program, run_record.e2kfil, run_record.e2kop, errmes);
  }
}

void after_work_files(const context& cx, std::string& errmes) {
  auto& run_record = run_files::record;
  auto& flags = run_record.flags;
  const bool autacc = cx.autacc;
  const std::string_view method = rtrim(cx.method);
  set_echo_of_openings(true);
  flags.kpeqs = mzrun1.usoebc;
  // Several subintervals are kept only with extrapolation or the method "path": an nsint of 4 with
  // plain "euler" becomes 1. This must come before the tests of nsint below, which decide on the
  // PNS file, the do_acc_run check and the FGA and MV work files.
  if (!cx.extrap && method != "path") mzrun1.nsint = 1;
  if (mzrun1.usoebc && mzrun1.wrsvi) {
    out("\\\\n %% Writing SVI file is not allowed when using existing Equations/BCV files.");
    stops::stop_as_given(rname, errmes, "E-WRSVI,USOEBC incompatible", termination::error_class::user);
  }
  // Without subtotals none of these three files is opened. With them, ENS and SBT are always
  // needed, PNS only for several subintervals or automatic accuracy.
  if (cx.nsubto > 0) {
    if (autacc || mzrun1.nsint > 1)
      open_work(cx.servant.isslave, run_record.pnsun, "PNS work file", cx.root + ".pn0", cx.servant.pns,
                "unformatted", "E-Unable to open PNS work file", run_record.pnsfil, flags.pnsop, errmes);
    open_work(cx.servant.isslave, run_record.ensun, "ENS work file", cx.root + ".en0", cx.servant.ens, "unformatted",
              "E-Unable to open ENS work file", run_record.ensfil, flags.ensop, errmes);
    // The subtotal statements, written once the closure is read and read back at every
    // step; a servant reads its master's.
    if (cx.servant.isslave)
      open_as(run_record.sbtun, "SBT work file", std::string(rtrim(cx.servant.sbt)), "old", "unformatted",
              "E-Unable to open SBT file", termination::error_class::user, run_record.sbtfil, flags.sbtop, errmes);
    else
      open_new(run_record.sbtun, "SBT work file", cx.root + ".sbt", "unformatted", "E-Unable to open SBT file",
               termination::error_class::user, run_record.sbtfil, flags.sbtop, errmes);
  }
  // The AAL file is made empty now and filled by the accuracy report; until the run ends
  // cleanly it is an incomplete output, which a stop deletes.
  run_record.doaal = false;
  // Cleared first, so that a run without automatic accuracy or without simulation ends up with no
  // AAL name and doaal off.
  run_record.aalfil = std::string(512, ' ');
  if (autacc && cx.pgdsim) {
    run_record.doaal = true;
    const std::string name = cx.root + ".aal";
    run_record.aalfil = fixed_field::fit(name, 512);
    int32_t aalun = 0;
    qduni2("new", aalun, "AA1UN ", errmes);
    run_files::refuse_own_file_name("MZONDF", "AAL file", name, errmes);
    bool opened = false;
    opflpn(aalun, name, "new", "formatted", opened, errmes);
    if (!opened) stops::stop_as_given(rname, errmes, "E-Could not open AAL file", termination::error_class::user);
    // Registered only after the opening succeeded, so a stop cannot delete a file this run did not
    // create. The absolute path keeps the entry valid if the working directory changes.
    termination_types::add_incomplete_output(std::filesystem::absolute(name).string());
    // Closing with "keep" leaves the empty file in place, and the unit, needed only for this
    // moment, is then given back.
    clseq(aalun, "keep", errmes);
    qdunit("end", aalun, errmes);
  }
  // The one case let through is a single multi-step solution, one subinterval, no automatic
  // accuracy and "euler". Since nsint was already reset above, an nsint of 3 without extrapolation
  // passes as 1.
  if (cx.cpskac && cx.pgdsim && (cx.mstsl.size() != 1 || mzrun1.nsint != 1 || autacc || method != "euler")) {
    out("\\\\n \"complementarity do_acc_run = no ;\" is only allowed\\\\n  if are doing single multi-step Euler solve "
        "over one\\\\n  subinterval without automatic accuracy. Since this\\\\n  not the case here, will not "
        "continue.");
    // The hook is an upward call that may not be registered, so it is tested first; the stop
    // follows either way.
    if (core_services.manreftt) core_services.manreftt("qdd3.16.5.6", "[See section 16.5.6 of QDD-3.]", errmes);
    stops::stop_as_given(rname, errmes, "E-Problem setting up not to do accurate run", termination::error_class::user);
  }
  // Memory sharing.
  if (!cx.svef && !cx.pgdsim && (mzmemwf.csshm || mzmemwf.nzshm)) {
    out("\\\\n [Memory sharing not relevant since not doing simulation or saving Equations file.]");
    // Switched off rather than stopped, and ahead of the next checks, so a run that neither saves
    // nor simulates is not refused for sharing memory with existing Equations files.
    mzmemwf.csshm = mzmemwf.nzshm = false;
  }
  // Only nzshm rules out saving and simulating together; csshm alone passes this check.
  if (cx.svef && mzmemwf.nzshm && cx.pgdsim) {
    out("\\\\n %% When sharing memory, cannot save an Equations file\\\\n  and do a simulation on the same run. "
        "\\\\n Please choose one or the other.");
    stops::stop_as_given(rname, errmes, "E-Sharing memory. Do sim or save Eq file (not both)",
                         termination::error_class::user);
  }
  if ((mzmemwf.csshm || mzmemwf.nzshm) && mzrun1.usoebc) {
    out("\\\\n %% Cannot share memory when use existing Eq and BCV files.");
    stops::stop_as_given(rname, errmes, "E-Sharing memory not compatible with old EQ,BCV files",
                         termination::error_class::user);
  }
  // All seven switches follow nzshm alone, so with only csshm on they are off. The lines below
  // then take back those that do not apply to this run.
  mzmemwf.udcshm = mzmemwf.usefgawk = mzmemwf.usemvwk = mzmemwf.usesol1wk = mzmemwf.usemstsolwk = mzmemwf.vcshm =
      mzmemwf.usesimwk = mzmemwf.nzshm;
  // Without a simulation the five work files have nothing to hold, so their switches and opened
  // flags go off, while udcshm and vcshm keep the value of nzshm.
  if (!cx.pgdsim) {
    mzmemwf.usefgawk = mzmemwf.usemvwk = mzmemwf.usesol1wk = mzmemwf.usemstsolwk = mzmemwf.usesimwk = false;
    mzmemwf.fgawkop = mzmemwf.mvwkop = mzmemwf.sol1wkop = mzmemwf.mstsolwkop = mzmemwf.simwkop = false;
  }
  const bool over_subintervals = autacc || mzrun1.nsint > 1;
  // Keeps the switches in step with the files: with these left on, the write routines of the two
  // families would use units that were never opened.
  if (!over_subintervals) mzmemwf.usefgawk = mzmemwf.usemvwk = false;
  // Only the name is set; the file is not opened here.
  if (cx.pgdsim) mzmemwf.cndwkfil = fixed_field::fit(cx.root + ".cdk", 512);
  // With sharing on, a simulation over one subinterval without automatic accuracy opens .s1k, .msk
  // and .smk; with several subintervals .fak and .mvk are opened before them.
  for (const shared_work_file& w : shared_files)
    if (w.over_subintervals ? over_subintervals : cx.pgdsim) open_shared(w, cx.root, errmes);
  // Reset on every run, so that the flag and unit are set only if the file is really opened below.
  run_record.cstsop = false;
  run_record.cstsun = 0;
  if (cx.pgdocp && cx.pgdsim) {
    qduni2("new", run_record.cstsun, "CSTSUN", errmes);
    open_new(run_record.cstsun, "Current Step Subtotals work file", cx.root + ".css", "unformatted",
             "E-Unable to open Current Step Subtotals work file", termination::error_class::user, run_record.cssfil,
             run_record.cstsop, errmes);
  }
}

}  // namespace simulation_work_files
