// The closing of the run's files at the normal end of the run (routine MZCMF).
#include <filesystem>
#include <string>
#include <tuple>

#include "coefficients/range_checks.h"
#include "command_file/cmf_state.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/units.h"
#include "files/file_names.h"
#include "files/unit_names.h"
#include "model_program/model_setup.h"
#include "model_program/main_program_state.h"
#include "model_program/run_sequence.h"
#include "parser/exs_file.h"
#include "simulation/run_files.h"

namespace {

// Settles the files the run still has open: each is kept or deleted according to the run's flags,
// the debug options and whether anything has failed so far. mzcmf walks through them in a fixed
// order and hands most closes to one settling object, which clears the file's open flag and
// remembers any failure. Later choices depend on that memory, so moving a close can change what
// happens to the files after it. The Solution and SLC files are also recorded as complete outputs
// once closed. The Command file summary comes last, and takes a plainer form after a failure.
void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// The settling in order, with the error state E: true when a close has failed (or the
// run arrived here with a failure).
class settling {
 public:
  // Binds to the caller's message instead of copying it, so a failure already in errmes on entry
  // makes e() true before the first close.
  explicit settling(std::string& errmes) : errmes_(errmes), e_(fixed_field::starts_with_e(errmes)) {
    // Both words are six characters wide, "keep" being padded with two blanks. keeps_work_files
    // compares against "delete", so that spelling must match here.
    work_action_ = mzdebg::debg[mzdebg::keep_work_files] ? "keep  " : "delete";
  }
  bool e() const { return e_; }

  // Closes the file on unit when open (through clfile when `any_kind`), clearing the flag.
  void close(bool& open, int32_t unit, std::string_view status, bool any_kind = false) {
    if (!open) return;
    if (any_kind) clfile(unit, status, errmes_);
    else clseq(unit, status, errmes_);
    // The flag is cleared even when the close failed, so a second call for the same file returns
    // at once. As open is a reference, this changes the run's own record.
    open = false;
    note();
  }
  void close_work(bool& open, int32_t unit) { close(open, unit, work_action_); }
  // Work files are kept (debug option 124), not deleted.
  bool keeps_work_files() const { return work_action_ != "delete"; }
  // Latches the failure: e_ is set here and not reset, even if a later call blanks errmes. Closes
  // made without close(), such as clnwhf and close_exs, need a call to this straight afterwards,
  // or the later branches would not see their failure.
  void note() {
    if (fixed_field::starts_with_e(errmes_)) e_ = true;
  }
  std::string& errmes() { return errmes_; }

 private:
  std::string& errmes_;
  bool e_;
  std::string work_action_;
};

// A result closed complete and kept (the Solution and SLC files): a stop after this says
// it is kept, as it says of the data outputs, now that the file is off the units a stop
// settles.
void kept_complete(const std::string& name, const settling& s) {
  // After any failure, even one on an earlier file, the output is not recorded as complete.
  if (s.e()) return;
  const std::string full = std::filesystem::absolute(name).string();
  // The path is entered as an incomplete output first and then marked complete, because these
  // files were not entered under this name earlier in this routine.
  termination_types::add_incomplete_output(full);
  termination_types::complete_output(full);
}

// The Solution file's description in the run-report file, when one is open.
void describe_solution_file(std::string& errmes) {
  bool isrpt = false;
  int32_t rptun = 0;
  qdrpt(isrpt, rptun, errmes);
  if (!isrpt) return;
  const auto line = [&](const std::string& text) { qd_output::qd_to_out('f', rptun, text); };
  const auto yes_no = [](bool b) { return std::string(b ? "yes " : "no "); };
  // This line, the individual solutions line and the STLV line are fixed text; the others are
  // taken from the run's settings and counts.
  line("Cumulative solutions = yes ");
  line("Individual solutions = no ");
  line("Subtotal solutions = " + yes_no(kvinc5.nsubto != 0));
  line("Levels solutions = " + yes_no(main_settings.dolev));
  line("Levels STLV = yes ");
  line("Number multistep solutions = " + std::to_string(kvinc5.nmstsl));
  // Steps are numbered from 1 but stored from 0, and the size test stops the loop at the end of
  // mstsl. With nmstsl = 3 and three entries, k = 1, 2, 3 read entries 0, 1, 2.
  for (int32_t k = 1; k <= kvinc5.nmstsl && k <= static_cast<int32_t>(kvinc5.mstsl.size()); ++k)
    line("Solution steps " + std::to_string(k) + " = " + std::to_string(kvinc5.mstsl[static_cast<size_t>(k - 1)]));
  line("Number subintervals = " + std::to_string(mzrun1.nsint));
  line("Solution method = " + std::string(fixed_field::rtrim(kvinc1.method)));
  line("Automatic accuracy = " + yes_no(mzrcw1.autacc));
  line("Number complementarities = " + std::to_string(model_counts.numcp));
}

// The summary of where the inputs came from.
void command_file_summary(settling& s) {
  std::string& errmes = s.errmes();
  // The full path is tried only when nothing has failed. An earlier failure, or one while qdflpn
  // builds the path, leads to the plain lines at the end, which print the name as given.
  if (!s.e()) {
    std::string full(512, ' ');
    if (qdbas1_variables.currentdirectoryknown)
      qdflpn(qdbas1_variables.currentdirectory, qdbas1_cmdline.cmdfil, full, errmes);
    else
      full = qdbas1_cmdline.cmdfil;
    if (!fixed_field::starts_with_e(errmes)) {
      out("\\\\n (Inputs have been taken from the Command file\\\\b \"" + fixed_field::rtrim_copy(full) + "\")");
      const auto& mzbas1_vars = mzbas1::mzbas1_vars;
      if (mzbas1_vars.newcmffilewritten)
        out(" [This Command file was produced by inserting command-line parameter values    into the original "
            "Command file\\\\b \"" +
            fixed_field::rtrim_copy(mzbas1_vars.origcmfname) + "\".]");
      if (!fixed_field::starts_with_e(errmes)) return;
    }
  }
  out(" ");
  out("Inputs have been taken from the Command file");
  out(fixed_field::rtrim_copy(qdbas1_cmdline.cmdfil));
}

}  // namespace

void mzcmf(std::string& errmes) {
  qd_callinfo::trace_scope trace("MZCMF");
  auto& run_files_record = run_files::record;
  auto& flags = run_files_record.flags;
  // Must be built before the first close, while errmes still holds what the caller passed in.
  settling s(errmes);
  s.close(mz_auxiliary_units.axsop, mz_auxiliary_units.axsun, "keep");
  s.close(mz_auxiliary_units.axtop, mz_auxiliary_units.axtun, "keep");
  // The last argument sends this close through clfile instead of clseq; the DWK file below is
  // treated the same way.
  s.close(flags.cwkop, run_files_record.cwkun, "delete", true);
  s.close(run_files_record.rdtop, run_files_record.rdtun, "delete");
  // The assertion-failure file is kept only when values were written to it.
  s.close(run_files_record.assertfailopen, mzbas1::mzbas1_vars.assertfailunit,
          mzbas1::mzbas1_vars.numheadassertfailwritten > 0 ? "keep" : "delete");
  s.close(flags.dwkop, run_files_record.dwkun, "delete", true);
  if (flags.eqsop) {
    if (mzrun1.usoebc) {
      // With usoebc set the file is kept whatever kpeqs says, and also after a failure.
      s.close(flags.eqsop, run_files_record.eqsun, "keep");
    } else if (flags.kpeqs) {
      // The option's sign decides: 0 reports and keeps the file, 1 reports and deletes it, and -1
      // only clears the flag, with no close made here.
      if (mzdebg::debg[mzdebg::equations_file_disposal] == 0) {
        qdiefn(0, run_files_record.eqsun, "New Equations file is", errmes);
        s.close(flags.eqsop, run_files_record.eqsun, "keep");
      } else if (mzdebg::debg[mzdebg::equations_file_disposal] > 0) {
        qdiefn(0, run_files_record.eqsun, "Deleted new Equations file", errmes);
        s.close(flags.eqsop, run_files_record.eqsun, "delete");
      } else {
        flags.eqsop = false;
      }
    } else if (!s.e()) {
      // Without a failure, an open Equations file must have kpeqs set by now, so reaching this
      // point is a program error. After a failure the file counts as incomplete and is deleted
      // below.
      stops::stop(stops::routine{"MZCMF "}, s.errmes(), "E-EQS should be kept", termination::error_class::program);
    } else {
      s.close(flags.eqsop, run_files_record.eqsun, "delete");
      out("(Incomplete new Equations file has been deleted.)");
    }
  }
  if (flags.bcvop) {
    if (mzrun1.usoebc) {
      bool stays = true;  // the flag stays set
      // close() clears the flag it is given, so a local one takes the clearing and flags.bcvop
      // remains true after the unit is closed.
      s.close(stays, run_files_record.bcvun, "keep");
    } else {
      flags.bcvop = false;
      if (!s.e())
        stops::stop(stops::routine{"MZCMF "}, s.errmes(), "E-BCVOP should not be true if USOEBC is false",
                    termination::error_class::program);
    }
  }
  if (flags.slnop && (kvinc1.pgdsim || model_counts.pgdoud)) {
    // Tested before kpsln, so an aborted simulation loses its Solution file even where
    // mz_end_of_run has set kpsln for a servant.
    if (mzpf1.abtsim) {
      s.close(flags.slnop, run_files_record.slnun, "delete");
    } else if (flags.kpsln) {
      qdiefn(0, run_files_record.slnun, "Solution file is", errmes);
      qdfnrp("Solution file", run_files_record.slnun, errmes);
      describe_solution_file(errmes);
      // The name is read while the file is still on its unit, because kept_complete needs it after
      // the close.
      const std::string name = unit_io::name_of(run_files_record.slnun);
      if (fixed_field::rtrim(qdbas1_variables.programslfilewritetype) == "ha") {
        // This branch bypasses close(), so the flag and the failure state are updated by hand.
        clnwhf(run_files_record.slnun, "keep", errmes);
        flags.slnop = false;
        s.note();
      } else {
        s.close(flags.slnop, run_files_record.slnun, "keep");
      }
      // Comes after the close so that a failed close is already in s.e() and the file is not
      // reported as complete.
      kept_complete(name, s);
    } else if (s.e()) {
      s.close(flags.slnop, run_files_record.slnun, "delete");
    } else {
      stops::stop(stops::routine{"MZCMF "}, s.errmes(), "E-SLN should be kept", termination::error_class::program);
    }
  }
  if (run_files_record.dumpcuvallsteps) {
    clnwhf(run_files_record.dumpcuvallstepsunit, "keep", errmes);
    s.note();
  }
  // Files closed through close_work follow the debug option; those closed with a literal "delete"
  // go even when work files are being kept.
  s.close_work(flags.swkop, run_files_record.swkun);
  s.close_work(flags.pwkop, run_files_record.pwkun);
  exs_file::close_exs(mz_auxiliary_units.exsun, mz_auxiliary_units.exsop, errmes);
  s.note();
  if (flags.slxop) {
    // Here the keep flag is tested before abtsim, the reverse of the Solution file, so an aborted
    // run with kpslx set still keeps this file.
    if (flags.kpslx) {
      qdiefn(0, run_files_record.slxun, "Extrapolation accuracy file is", errmes);
      qdfnrp("XAC file", run_files_record.slxun, errmes);
      s.close(flags.slxop, run_files_record.slxun, "keep");
    } else {
      if (!mzpf1.abtsim && !s.e())
        stops::stop(stops::routine{"MZCMF "}, s.errmes(), "E-SLX should be kept", termination::error_class::program);
      s.close(flags.slxop, run_files_record.slxun, "delete");
    }
  }
  if (run_files_record.slcop) {
    // delnewslc overrides kpslc. A file not kept is treated as a work file, so the debug option
    // can still preserve it, and no stop is raised.
    if (run_files_record.kpslc && !run_files_record.delnewslc) {
      qdiefn(0, run_files_record.slcun, "SLC file is", errmes);
      qdfnrp("SLC file", run_files_record.slcun, errmes);
      const std::string name = unit_io::name_of(run_files_record.slcun);
      s.close(run_files_record.slcop, run_files_record.slcun, "keep");
      kept_complete(name, s);
    } else {
      s.close_work(run_files_record.slcop, run_files_record.slcun);
    }
  }
  if (flags.dspop) {
    qdiefn(0, run_files_record.dspun, "Display file is", errmes);
    s.close(flags.dspop, run_files_record.dspun, "keep");
  }
  s.close_work(flags.iwkop, run_files_record.iwkun);
  s.close(flags.ewkop, run_files_record.ewkun, "delete");
  s.close_work(flags.uwkop, run_files_record.uwun);
  s.close_work(flags.sbtop, run_files_record.sbtun);
  s.close(flags.pnsop, run_files_record.pnsun, "delete");
  s.close_work(flags.ensop, run_files_record.ensun);
  s.close(run_files_record.e2kop, run_files_record.e2kun, "delete");
  s.close(flags.luop, run_files_record.envun, "keep");
  // The new LU file is written and closed by the first pass: still to be written, it is
  // incomplete.
  if (flags.savelu) {
    if (!s.e())
      stops::stop(stops::routine{"MZCMF "}, s.errmes(), "E-SAVELU should be false", termination::error_class::program);
    s.close(flags.savelu, run_files_record.saveun, "delete");
    out("(Incomplete new LU file has been deleted.)");
  }
  // The work files of memory sharing, each when in use and open.
  for (auto [use, op, unit] : {std::tuple{mzmemwf.usefgawk, &mzmemwf.fgawkop, mzmemwf.fgawkun},
                               {mzmemwf.usemvwk, &mzmemwf.mvwkop, mzmemwf.mvwkun},
                               {mzmemwf.usesol1wk, &mzmemwf.sol1wkop, mzmemwf.sol1wkun},
                               {mzmemwf.usemstsolwk, &mzmemwf.mstsolwkop, mzmemwf.mstsolwkun},
                               {mzmemwf.usesimwk, &mzmemwf.simwkop, mzmemwf.simwkun}})
    if (use) s.close_work(*op, unit);
  // The CND work file, closed since the Solution file's top was written: deleted when the
  // work files are, and no close has failed; kept untouched when the work files are kept.
  if (mzmemwf.iscndwkfil && s.keeps_work_files()) {
    termination_types::complete_output(
        std::filesystem::absolute(std::string(fixed_field::rtrim(mzmemwf.cndwkfil))).string());
  } else if (mzmemwf.iscndwkfil && !s.e()) {
    const std::string name(fixed_field::rtrim(mzmemwf.cndwkfil));
    int32_t unit = 0;
    // The file is no longer on a unit, so deleting it means taking a new unit, opening the file by
    // name and closing it with "delete"; the unit is then given back. After an earlier failure
    // none of this runs and the file stays.
    qduni2("new", unit, "CNDWKU", errmes);
    bool opened = false;
    opflpn(unit, name, "old", "header", opened, errmes);
    s.close(opened, unit, "delete");
    qdunit("end", unit, errmes);
    mzmemwf.iscndwkfil = false;
    termination_types::complete_output(std::filesystem::absolute(name).string());
  }
  s.close_work(run_files_record.cstsop, run_files_record.cstsun);
  // The AAL file of automatic accuracy is complete.
  if (run_files_record.doaal && !s.e())
    termination_types::complete_output(
        std::filesystem::absolute(std::string(fixed_field::rtrim(run_files_record.aalfil))).string());
  // Placed after the closes so that a failure in any close noted above selects the plain form of
  // the summary.
  if (main_settings.iscmdf) command_file_summary(s);
}
