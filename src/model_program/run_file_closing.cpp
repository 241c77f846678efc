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

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// The settling in order, with the error state E: true when a close has failed (or the
// run arrived here with a failure).
class settling {
 public:
  explicit settling(std::string& errmes) : errmes_(errmes), e_(fixed_field::starts_with_e(errmes)) {
    work_action_ = mzdebg::debg[mzdebg::keep_work_files] ? "keep  " : "delete";
  }
  bool e() const { return e_; }

  // Closes the file on unit when open (through clfile when `any_kind`), clearing the flag.
  void close(bool& open, int32_t unit, std::string_view status, bool any_kind = false) {
    if (!open) return;
    if (any_kind) clfile(unit, status, errmes_);
    else clseq(unit, status, errmes_);
    open = false;
    note();
  }
  void close_work(bool& open, int32_t unit) { close(open, unit, work_action_); }
  // Work files are kept (debug option 124), not deleted.
  bool keeps_work_files() const { return work_action_ != "delete"; }
  void note() {
    if (fixed_field::starts_with_e(errmes_)) e_ = true;
  }
  std::string& errmes() { return errmes_; }

 private:
  std::string& errmes_;
  bool e_;
  std::string work_action_;
};

// The Solution file's description in the run-report file, when one is open.
void describe_solution_file(std::string& errmes) {
  bool isrpt = false;
  int32_t rptun = 0;
  qdrpt(isrpt, rptun, errmes);
  if (!isrpt) return;
  const auto line = [&](const std::string& text) { qd_output::qd_to_out('f', rptun, text); };
  const auto yes_no = [](bool b) { return std::string(b ? "yes " : "no "); };
  const auto& k5 = kvinc5;
  line("Cumulative solutions = yes ");
  line("Individual solutions = no ");
  line("Subtotal solutions = " + yes_no(k5.nsubto != 0));
  line("Levels solutions = " + yes_no(main_settings.dolev));
  line("Levels STLV = yes ");
  line("Number multistep solutions = " + std::to_string(k5.nmstsl));
  for (int32_t k = 1; k <= k5.nmstsl && k <= static_cast<int32_t>(k5.mstsl.size()); ++k)
    line("Solution steps " + std::to_string(k) + " = " + std::to_string(k5.mstsl[static_cast<size_t>(k - 1)]));
  line("Number subintervals = " + std::to_string(mzrun1.nsint));
  line("Solution method = " + std::string(fixed_field::rtrim(kvinc1.method)));
  line("Automatic accuracy = " + yes_no(mzrcw1.autacc));
  line("Number complementarities = " + std::to_string(model_counts.numcp));
}

// The summary of where the inputs came from.
void command_file_summary(settling& s) {
  std::string& errmes = s.errmes();
  const auto& cl = qdbas1_cmdline;
  if (!s.e()) {
    std::string full(512, ' ');
    if (qdbas1_variables.currentdirectoryknown) qdflpn(qdbas1_variables.currentdirectory, cl.cmdfil, full, errmes);
    else full = cl.cmdfil;
    if (!fixed_field::starts_with_e(errmes)) {
      out("\\\\n (Inputs have been taken from the Command file\\\\b \"" + fixed_field::rtrim_copy(full) + "\")");
      const auto& mz = mzbas1::mzbas1_vars;
      if (mz.newcmffilewritten)
        out(" [This Command file was produced by inserting command-line parameter values    into the original "
            "Command file\\\\b \"" +
            fixed_field::rtrim_copy(mz.origcmfname) + "\".]");
      if (!fixed_field::starts_with_e(errmes)) return;
    }
  }
  out(" ");
  out("Inputs have been taken from the Command file");
  out(fixed_field::rtrim_copy(cl.cmdfil));
}

}  // namespace

void mzcmf(std::string& errmes) {
  qd_callinfo::trace_scope trace("MZCMF");
  auto& au = mz_auxiliary_units;
  auto& rf = run_files::record;
  auto& f = rf.flags;
  settling s(errmes);
  s.close(au.axsop, au.axsun, "keep");
  s.close(au.axtop, au.axtun, "keep");
  s.close(f.cwkop, rf.cwkun, "delete", true);
  s.close(rf.rdtop, rf.rdtun, "delete");
  // The assertion-failure file is kept only when values were written to it.
  s.close(rf.assertfailopen, mzbas1::mzbas1_vars.assertfailunit,
          mzbas1::mzbas1_vars.numheadassertfailwritten > 0 ? "keep" : "delete");
  s.close(f.dwkop, rf.dwkun, "delete", true);
  if (f.eqsop) {
    if (mzrun1.usoebc) {
      s.close(f.eqsop, rf.eqsun, "keep");
    } else if (f.kpeqs) {
      if (mzdebg::debg[mzdebg::equations_file_disposal] == 0) {
        qdiefn(0, rf.eqsun, "New Equations file is", errmes);
        s.close(f.eqsop, rf.eqsun, "keep");
      } else if (mzdebg::debg[mzdebg::equations_file_disposal] > 0) {
        qdiefn(0, rf.eqsun, "Deleted new Equations file", errmes);
        s.close(f.eqsop, rf.eqsun, "delete");
      } else {
        f.eqsop = false;
      }
    } else if (!s.e()) {
      stops::stop(stops::routine{"MZCMF "}, s.errmes(), "E-EQS should be kept", termination::error_class::program);
    } else {
      s.close(f.eqsop, rf.eqsun, "delete");
      out("(Incomplete new Equations file has been deleted.)");
    }
  }
  if (f.bcvop) {
    if (mzrun1.usoebc) {
      bool stays = true;  // the flag stays set
      s.close(stays, rf.bcvun, "keep");
    } else {
      f.bcvop = false;
      if (!s.e())
        stops::stop(stops::routine{"MZCMF "}, s.errmes(), "E-BCVOP should not be true if USOEBC is false",
                    termination::error_class::program);
    }
  }
  if (f.slnop && (kvinc1.pgdsim || model_counts.pgdoud)) {
    if (mzpf1.abtsim) {
      s.close(f.slnop, rf.slnun, "delete");
    } else if (f.kpsln) {
      qdiefn(0, rf.slnun, "Solution file is", errmes);
      qdfnrp("Solution file", rf.slnun, errmes);
      describe_solution_file(errmes);
      if (fixed_field::rtrim(qdbas1_variables.programslfilewritetype) == "ha") {
        clnwhf(rf.slnun, "keep", errmes);
        f.slnop = false;
        s.note();
      } else {
        s.close(f.slnop, rf.slnun, "keep");
      }
    } else if (s.e()) {
      s.close(f.slnop, rf.slnun, "delete");
    } else {
      stops::stop(stops::routine{"MZCMF "}, s.errmes(), "E-SLN should be kept", termination::error_class::program);
    }
  }
  if (rf.dumpcuvallsteps) {
    clnwhf(rf.dumpcuvallstepsunit, "keep", errmes);
    s.note();
  }
  s.close_work(f.swkop, rf.swkun);
  s.close_work(f.pwkop, rf.pwkun);
  exs_file::close_exs(au.exsun, au.exsop, errmes);
  s.note();
  if (f.slxop) {
    if (f.kpslx) {
      qdiefn(0, rf.slxun, "Extrapolation accuracy file is", errmes);
      qdfnrp("XAC file", rf.slxun, errmes);
      s.close(f.slxop, rf.slxun, "keep");
    } else {
      if (!mzpf1.abtsim && !s.e())
        stops::stop(stops::routine{"MZCMF "}, s.errmes(), "E-SLX should be kept", termination::error_class::program);
      s.close(f.slxop, rf.slxun, "delete");
    }
  }
  if (rf.slcop) {
    if (rf.kpslc && !rf.delnewslc) {
      qdiefn(0, rf.slcun, "SLC file is", errmes);
      qdfnrp("SLC file", rf.slcun, errmes);
      s.close(rf.slcop, rf.slcun, "keep");
    } else {
      s.close_work(rf.slcop, rf.slcun);
    }
  }
  if (f.dspop) {
    qdiefn(0, rf.dspun, "Display file is", errmes);
    s.close(f.dspop, rf.dspun, "keep");
  }
  s.close_work(f.iwkop, rf.iwkun);
  s.close(f.ewkop, rf.ewkun, "delete");
  s.close_work(f.uwkop, rf.uwun);
  s.close_work(f.sbtop, rf.sbtun);
  s.close(f.pnsop, rf.pnsun, "delete");
  s.close_work(f.ensop, rf.ensun);
  s.close(rf.e2kop, rf.e2kun, "delete");
  s.close(f.luop, rf.envun, "keep");
  // The new LU file is written and closed by the first pass: still to be written, it is
  // incomplete.
  if (f.savelu) {
    if (!s.e())
      stops::stop(stops::routine{"MZCMF "}, s.errmes(), "E-SAVELU should be false", termination::error_class::program);
    s.close(f.savelu, rf.saveun, "delete");
    out("(Incomplete new LU file has been deleted.)");
  }
  // The work files of memory sharing, each when in use and open.
  auto& m = mzmemwf;
  for (auto [use, op, unit] : {std::tuple{m.usefgawk, &m.fgawkop, m.fgawkun}, {m.usemvwk, &m.mvwkop, m.mvwkun},
                               {m.usesol1wk, &m.sol1wkop, m.sol1wkun}, {m.usemstsolwk, &m.mstsolwkop, m.mstsolwkun},
                               {m.usesimwk, &m.simwkop, m.simwkun}})
    if (use) s.close_work(*op, unit);
  // The CND work file, closed since the Solution file's top was written: deleted when the
  // work files are, and no close has failed; kept untouched when the work files are kept.
  if (m.iscndwkfil && s.keeps_work_files()) {
    termination_types::complete_output(std::filesystem::absolute(std::string(fixed_field::rtrim(m.cndwkfil))).string());
  } else if (m.iscndwkfil && !s.e()) {
    const std::string name(fixed_field::rtrim(m.cndwkfil));
    int32_t unit = 0;
    qduni2("new", unit, "CNDWKU", errmes);
    bool opened = false;
    opflpn(unit, name, "old", "header", opened, errmes);
    s.close(opened, unit, "delete");
    qdunit("end", unit, errmes);
    m.iscndwkfil = false;
    termination_types::complete_output(std::filesystem::absolute(name).string());
  }
  s.close_work(rf.cstsop, rf.cstsun);
  // The AAL file of automatic accuracy is complete.
  if (rf.doaal && !s.e())
    termination_types::complete_output(std::filesystem::absolute(std::string(fixed_field::rtrim(rf.aalfil))).string());
  if (main_settings.iscmdf) command_file_summary(s);
}
