/*
 * Checks how a run ends: through the error stop, through the normal stop qdstop, or through an
 * exception that escapes the run. A typical test prepares shared state such as registered files,
 * contexts, flags and open units, triggers the end inside run_captured, and then examines the exit
 * code, the printed lines and the files on disk. Active contexts get an error first and may make
 * the stop return; otherwise it prints its block, settles the registered files and goes on to the
 * closing steps of a normal stop. That shared state outlives a captured stop, so SetUp is called
 * again wherever a case needs a fresh start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "core_fixtures.h"

using testing::HasSubstr;
using testing::Not;

namespace fs = std::filesystem;
using kopa_test::count_lines;
using kopa_test::line_index;
using kopa_test::outcome;
using kopa_test::read_lines;
using kopa_test::run_captured;

namespace {

// The four names add nothing to stop_fixture; they only group the tests by subject in the test
// report.
class ErrorStop : public core_test::stop_fixture {};
class NormalStop : public core_test::stop_fixture {};
class RegisteredFiles : public core_test::stop_fixture {};
class Contexts : public core_test::stop_fixture {};

// Tells whether the run-control record is marked as stopping. The mark stays after run_captured
// has come back, so it can be read once the stop is over.
bool stop_in_progress() {
  bool s = false;
  qdistp(s);
  return s;
}

// ------------------------------------------------------------------- error stop

TEST_F(ErrorStop, UserErrorPrintsTheReturnBlockAndExitsWith1) {
  outcome r = run_captured([] {
    termination::error_stop("MYROUT", "E-Bad thing", termination::error_class::user);
  });
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, exit_error);
  const int at = line_index(r, " (ERROR RETURN FROM ROUTINE:MYROUT)");
  // Must be greater than 0, not just found, because the line before it is read next.
  ASSERT_GT(at, 0);
  EXPECT_EQ(r.lines[at - 1], " ");
  EXPECT_EQ(r.lines[at + 1], " (E-Bad thing)");
  // The search starts at the block, so a closing line printed before it would not count.
  EXPECT_GT(line_index(r, "  (The program terminated with an error.)", at), at);
  EXPECT_TRUE(stop_in_progress());
}

TEST_F(ErrorStop, MessageBecomesAnEMessageAndChoosesTheExitCode) {
  struct row {
    const char* given;
    const char* shown;
    int code;
  };
  // A message that starts with "E-" or "E2-" is shown as given; the others get "E-" in front, so
  // "W-A warning" becomes "E-W-A warning". A leading blank hides the prefix: " E-Leading blank"
  // loses its blank and is shown as "E-E-Leading blank". An empty message leaves a bare "E-". Only
  // the "E2-" row ends with the code exit_error_e2.
  const row rows[] = {
      {"E-Already an error", " (E-Already an error)", exit_error},
      {"No prefix", " (E-No prefix)", exit_error},
      {"W-A warning", " (E-W-A warning)", exit_error},
      {" E-Leading blank", " (E-E-Leading blank)", exit_error},
      {"E2-Serious", " (E2-Serious)", exit_error_e2},
      {"", " (E-)", exit_error},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.given);
    SetUp();
    outcome r = run_captured([&] {
      termination::error_stop("R", c.given, termination::error_class::user);
    });
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_GE(line_index(r, c.shown), 0) << r.out;
  }
}

TEST_F(ErrorStop, InternalErrorPrintsTheBannerAndExitsWith4) {
  outcome r = run_captured([] {
    termination::error_stop("QDXX", "E-Broken", termination::error_class::program);
  });
  EXPECT_EQ(r.exit_code, exit_internal);
  // The flag is what later makes the normal stop choose the internal exit code, whatever the
  // status says; the ExitCodes test sets it by hand.
  EXPECT_EQ(qdbas1_variables.qdinternalerroroccurred, 1);
  EXPECT_EQ(count_lines(r, "   A fatal error has occurred while running this program."), 1);
  EXPECT_GE(line_index(r, "   " + std::string(56, '%')), 0);
  EXPECT_GE(line_index(r, " (E-Broken)"), 0);
}

TEST_F(ErrorStop, InternalErrorBannerAlsoGoesToAnOpenInformationFile) {
  const fs::path inf = open_unit(71, "info.inf");
  // The banner goes to the unit named here, so the unit has to be open before the stop begins.
  wnunits::infun = 71;
  outcome r = run_captured([] {
    termination::error_stop("QDXX", "E-Broken", termination::error_class::program);
  });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_EQ(count_lines(r, "   A fatal error has occurred while running this program."), 1);
  // Closes the units before the file is read back, so that no line is still waiting in a buffer.
  unit_io::close_all();
  const auto lines = read_lines(inf);
  // The file has two blanks before the text where the terminal has three: terminal output puts one
  // more blank in front of a line.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "  A fatal error has occurred while running this program."),
            lines.end());
}

TEST_F(ErrorStop, BadInputReturnsInRecoveryModeAndStopsInBatchMode) {
  std::string e;
  // This fixture starts in batch mode, so recovery has to be switched on by hand.
  qdsrec(true, e);
  outcome r = run_captured([] {
    termination::error_stop("RDANS", "E-Bad answer", termination::error_class::input);
  });
  // In recovery mode the stop prints nothing and returns to its caller, yet the run is already
  // marked as stopping.
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(stop_in_progress());

  SetUp();  // batch
  r = run_captured([] {
    termination::error_stop("RDANS", "E-Bad answer", termination::error_class::input);
  });
  EXPECT_EQ(r.exit_code, exit_error);
  // In batch mode a general text takes the place of the caller's message, which must not appear
  // anywhere in the output.
  EXPECT_GE(line_index(r, " (E-Unexpected input in non-recovery mode)"), 0);
  EXPECT_THAT(r.out, Not(HasSubstr("Bad answer")));
}

TEST_F(ErrorStop, HandlerRewritesTheMessageAndMissingArgumentsDoNotFail) {
  outcome r = run_captured([] {
    // No unit number is passed, so the handler prints "(not known)" in its place. It also replaces
    // "E-x" by its own "E-WRITE ERROR" before the block is printed.
    termination::error_stop("WRITESLAVERUNNING", "E-x", termination::error_class::write);
  });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_THAT(r.out, HasSubstr("** ERROR during write to unit number (not known)."));
  EXPECT_GE(line_index(r, " (E-WRITE ERROR)"), 0);
  // The same position that qdswer(true) sets: the run now remembers that a write has failed.
  EXPECT_EQ(qdrun.QDRCON[25], 'y');
}

TEST_F(ErrorStop, DeallocatingSomethingNotAllocatedEndsAsInternalError) {
  outcome r = run_captured([] {
    // With code 1 the handler of this class starts a second stop of its own, from QDDERR. That is
    // why the exit code is the internal one.
    termination::error_stop("FREEIT", "E-x", termination::error_class::deallocation, 1);
  });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " (ERROR RETURN FROM ROUTINE:QDDERR)"), 0);
  EXPECT_GE(line_index(r, " (E-Trying to deallocate something not allocated)"), 0);
  // The inner stop ends the run; the outer one never resumes.
  EXPECT_EQ(line_index(r, " (ERROR RETURN FROM ROUTINE:FREEIT)"), -1);
}

TEST_F(ErrorStop, FailureWhileStoppingEndsTheRunWithoutEndlessRecursion) {
  // A close that fails by stopping: the first stop's settlement starts a second stop,
  // whose settlement fails again; that third failure ends the run at once.
  static int closes = 0;
  // The counter is static because the function stored below captures nothing, and it is set back
  // here in case the test is run repeatedly.
  closes = 0;
  core_services.clfile = [](int32_t, std::string_view, std::string&) {
    ++closes;
    termination::error_stop("CLFILE", "E-Cannot close", termination::error_class::user);
  };
  // Without a registered file the stop would have nothing to close, and the failing close would
  // never be called.
  termination_types::add_file_handle(81, "created", "keep", "a.dat");
  outcome r = run_captured([] {
    termination::error_stop("FIRST", "E-First", termination::error_class::user);
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, exit_error);
  // The stop from FIRST makes the first close, and the stop raised inside that close makes the
  // second. The stop raised there ends the run without trying a third close.
  EXPECT_EQ(closes, 2);
  EXPECT_GE(line_index(r, " (E-Cannot close)"), 0);
}

// ------------------------------------------------------------------- registered files

// A C++ exception that escapes the run (a fault of the program) ends through the error
// stop: the internal-error banner, the files settled, exit 4; never std::terminate.
TEST_F(ErrorStop, EscapedExceptionEndsAsInternalErrorWithTheFilesSettled) {
  static fs::path kept, incomplete;
  kept = open_unit(71, "kept.dat");
  incomplete = dir_ / "half-written.har";
  termination_types::add_file_handle(71, "created", "keep", kept.string());
  struct body_case {
    void (*body)();
    const char* message;
  };
  // The two rows differ in what can be reported: an exception derived from std::exception gives
  // its what() text, while a thrown int gives only "unknown type".
  const body_case cases[] = {
      {[] { throw std::length_error("vector::reserve"); }, "(E-Unexpected C++ exception: vector::reserve)"},
      {[] { throw 17; }, "(E-Unexpected C++ exception of unknown type)"},
  };
  for (const body_case& c : cases) {
    SCOPED_TRACE(c.message);
    { std::ofstream(incomplete) << "part"; }
    // This list is separate from the file handles. A file on it is deleted by the stop, while
    // kept.dat stays because its handle says "keep". The stop removes the file, so both writing
    // and registering it are repeated for each case.
    termination_types::add_incomplete_output(incomplete.string());
    int code = -1;
    // There is no SetUp between the cases: the second one meets unit 71 already closed and must
    // still settle the new incomplete file.
    const std::string out = kopa_test::stdout_of([&] { code = run_to_exit_code(c.body); });
    EXPECT_EQ(code, exit_internal);
    EXPECT_THAT(out, HasSubstr("internal program error"));
    EXPECT_THAT(out, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(incomplete));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(unit_io::is_open(71));
  }
}

TEST_F(RegisteredFiles, AddSetDeleteKeepOrderAndFieldWidths) {
  using termination_types::registered_files;
  // Fields have fixed widths: the name of 90 characters is cut to 80, the description is filled
  // with blanks to 50 and the action to 10.
  termination_types::add_file_handle(5, "created", "keep", std::string(90, 'n'));
  termination_types::add_file_handle(6, "", "keep", "b");
  // Unit 5 is registered a second time on purpose. The list keeps both entries, in the order they
  // were added, and does not merge them.
  termination_types::add_file_handle(5, "again", "delete", "c");
  auto files = registered_files();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].fname, std::string(80, 'n'));
  EXPECT_EQ(files[0].file_description.size(), 50u);
  EXPECT_EQ(files[0].faction, "keep      ");

  // Changes the first entry of unit 5 only; the third entry still has its description "again".
  termination_types::set_file_handle(5, "AXS split", "delete");
  files = registered_files();
  EXPECT_EQ(files[0].faction, "delete    ");
  EXPECT_EQ(files[2].file_description.substr(0, 5), "again");

  // Unit 9 has no entry. The call prints a notice and returns, and it adds nothing to the list.
  outcome r = run_captured([] { termination_types::set_file_handle(9, "zz", "keep"); });
  EXPECT_THAT(r.out, HasSubstr(" with description zz not in list"));
  // One line per entry, in order: unit, description, action.
  r = run_captured([] { termination_types::print_file_handles(); });
  // The action is printed without its filling blanks, while the description keeps its full 50
  // characters.
  EXPECT_EQ(r.out, " 5 " + fixed_field::fit("AXS split", 50) + " delete\n 6 " + std::string(50, ' ') + " keep\n 5 " +
                       fixed_field::fit("again", 50) + " delete\n");

  termination_types::delete_file_handle(5);  // the first entry of unit 5
  files = registered_files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].unit_nr, 6);
  EXPECT_EQ(files[1].fname.substr(0, 1), "c");
  termination_types::delete_file_handle(77);  // not registered: nothing happens
  EXPECT_EQ(registered_files().size(), 2u);
  termination_types::delete_file_handle(5);
  termination_types::delete_file_handle(6);
  EXPECT_TRUE(registered_files().empty());
  // The list can be filled again after its last entry has been deleted, and destroying it empties
  // it whatever it holds.
  termination_types::add_file_handle(7, "", "keep", "d");
  EXPECT_EQ(registered_files().size(), 1u);
  termination_types::destroy_file_termination_type();
  EXPECT_TRUE(registered_files().empty());
}

TEST_F(RegisteredFiles, ErrorStopKeepsDeletesAndLeavesFilesByTheirAction) {
  const fs::path keep = open_unit(61, "keep.dat");
  const fs::path del = open_unit(62, "delete.dat");
  const fs::path werr_other = open_unit(63, "werr-other.dat");
  const fs::path werr_failed = open_unit(64, "werr-failed.dat");
  const fs::path other = open_unit(65, "other.dat");
  termination_types::add_file_handle(61, "created", "keep", keep.string());
  termination_types::add_file_handle(62, "created", "delete", del.string());
  termination_types::add_file_handle(63, "", "werr", werr_other.string());
  termination_types::add_file_handle(64, "", "werr", werr_failed.string());
  termination_types::add_file_handle(65, "", "later", other.string());
  outcome r = run_captured([] {
    // The last argument, 64, is the unit whose write failed; it decides between the two "werr"
    // entries registered above.
    termination::error_stop("WRITER", "E-x", termination::error_class::write, 28, 64);
  });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_TRUE(fs::exists(keep));
  EXPECT_FALSE(fs::exists(del));
  // "werr" deletes a file only if its own unit is the one that failed: 63 stays on disk, 64 is
  // removed.
  EXPECT_TRUE(fs::exists(werr_other));
  EXPECT_FALSE(fs::exists(werr_failed));
  EXPECT_TRUE(fs::exists(other));
  // The kept file still holds exactly what open_unit wrote, so closing it lost nothing.
  EXPECT_EQ(read_lines(keep), std::vector<std::string>{"data"});
  EXPECT_GE(line_index(r, "  ** There has been a write error. Is the disk full?? **"), 0);
  // The entry of unknown action is left by the error stop and closed with keep at the end.
  const auto& calls = core_test::file_layer::calls;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "clfile 65 keep");
  EXPECT_FALSE(unit_io::is_open(65));
}

TEST_F(RegisteredFiles, LogAndRunReportStayOpenForTheNormalStop) {
  const fs::path log = open_unit(91, "run.log");
  const fs::path rpt = open_unit(92, "run.rpt");
  // Both files are registered for deletion and must still survive. Because their units are also
  // the LOG and the run report, the error stop passes them over and leaves them to the normal
  // stop, which needs them for its last lines.
  termination_types::add_file_handle(91, "created", "delete", log.string());
  termination_types::add_file_handle(92, "created", "delete", rpt.string());
  std::string e;
  // Mode 'b' sends output to both the terminal and the LOG file, which is why the error text can
  // be looked for in the file.
  qdslog(true, 91, "b", e);
  qdsrpt(true, 92, e);
  outcome r = run_captured([] {
    termination::error_stop("SOMEWHERE", "E-Gone wrong", termination::error_class::user);
  });
  EXPECT_EQ(r.exit_code, exit_error);
  ASSERT_TRUE(fs::exists(log));
  ASSERT_TRUE(fs::exists(rpt));
  const auto log_lines = read_lines(log);
  EXPECT_NE(std::find(log_lines.begin(), log_lines.end(), " (E-Gone wrong)"), log_lines.end());
  const auto rpt_lines = read_lines(rpt);
  ASSERT_GE(rpt_lines.size(), 3u);
  // The status and the error text are the last lines of the report, so it was still open when the
  // closing steps ran.
  EXPECT_EQ(rpt_lines[rpt_lines.size() - 2], "Status = error");
  EXPECT_EQ(rpt_lines.back(), "Error = E-Gone wrong");
}

// ------------------------------------------------------------------- contexts

TEST_F(Contexts, LastActivatedActsFirstAndAnIgnoredErrorReturns) {
  // Prints what it is told, so that its place among the other lines shows the order in which the
  // contexts acted.
  core_services.mzcmsf = [](std::string_view reason, std::string& errmes) {
    qd_output::qd_to_out('t', 0, "master told: ", reason, " ", errmes);
  };
  termination_types::activate_error_handling("IsSlave");
  // Activated last, so it acts first. It lets the error return, but the earlier "IsSlave" context
  // still gets its turn before that happens.
  termination_types::activate_error_handling("mzkven1clos");
  outcome r = run_captured([] {
    termination::error_stop("MZSOLVE", "Singular", termination::error_class::user);
  });
  EXPECT_FALSE(r.stopped);
  const int closure = line_index(r, "  %% Since you have \"simulation = closure-only ;\" in your Command file,");
  // The caller passed "Singular" without a prefix. The text has already become "E-Singular" when
  // the contexts see it.
  const int told = line_index(r, " master told: fatal E-Singular");
  ASSERT_GE(closure, 0) << r.out;
  EXPECT_GT(told, closure);
  EXPECT_THAT(r.out, Not(HasSubstr("ERROR RETURN")));
  EXPECT_TRUE(stop_in_progress());
}

TEST_F(Contexts, SingularContextIgnoresOnlyLhsErrors) {
  termination_types::activate_error_handling("mzkveqb1_sing");
  outcome r = run_captured([] {
    termination::error_stop("MZLU", "E-Singular LHS matrix", termination::error_class::user);
  });
  EXPECT_FALSE(r.stopped);
  // The ignored error is still reported, but under the name MZSIM instead of the MZLU that was
  // passed in.
  EXPECT_GE(line_index(r, " (ERROR RETURN FROM ROUTINE:MZSIM)"), 0);
  EXPECT_GE(line_index(r, " (E-Singular LHS matrix)"), 0);

  // The context is still active here, so it is the text of the message alone that makes this
  // second error stop the run.
  r = run_captured([] {
    termination::error_stop("MZLU", "E-Other problem", termination::error_class::user);
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(line_index(r, " (ERROR RETURN FROM ROUTINE:MZSIM)"), -1);
}

TEST_F(Contexts, NamesAreCutAt30AndCompareWithLetterCase) {
  // The name has 11 characters and 19 blanks follow, 30 in all. "tail" therefore falls outside the
  // part that is kept, and the rest equals the known name filled with blanks.
  termination_types::activate_error_handling("mzkven1clos" + std::string(19, ' ') + "tail");
  outcome r = run_captured([] { termination::error_stop("R", "E-x", termination::error_class::user); });
  EXPECT_FALSE(r.stopped);

  SetUp();
  // Activating a name with other letter case raises no error, but it matches no known context, so
  // the stop goes on to its end.
  termination_types::activate_error_handling("MZKVEN1CLOS");
  r = run_captured([] { termination::error_stop("R", "E-x", termination::error_class::user); });
  EXPECT_TRUE(r.stopped);

  // Deactivation ignores letter case and removes the first match only.
  SetUp();
  // Removing a name while no context is active has no effect.
  termination_types::deactivate_error_handling("nothing active yet");
  termination_types::activate_error_handling("mzkven1clos");
  termination_types::activate_error_handling("mzkven1clos");
  // One of the two equal entries goes and the other still makes the stop return. Only after the
  // second removal, this time in the original letter case, does the same error end the run.
  termination_types::deactivate_error_handling("MZKVEN1CLOS");
  r = run_captured([] { termination::error_stop("R", "E-x", termination::error_class::user); });
  EXPECT_FALSE(r.stopped);
  termination_types::deactivate_error_handling("mzkven1clos");
  r = run_captured([] { termination::error_stop("R", "E-x", termination::error_class::user); });
  EXPECT_TRUE(r.stopped);
}

TEST_F(Contexts, InformationFileContextWritesItsLinesAndCallsThePlaceholder) {
  const fs::path inf = open_unit(72, "info.inf");
  wnunits::infun = 72;
  termination_types::activate_error_handling("wncnmc");
  outcome r = run_captured([] { termination::error_stop("R", "E-x", termination::error_class::user); });
  EXPECT_EQ(r.exit_code, exit_error);
  // The placeholder announces itself on the terminal and returns. The context does not hold the
  // stop back, so the run still ends with exit_error.
  EXPECT_GE(line_index(r, "  Subroutine 'WNCNSI' should not be called in this setting."), 0);
  EXPECT_GE(line_index(r, "   (ERROR RETURN FROM ROUTINE: WNCNSI)"), 0);
  unit_io::close_all();
  const auto lines = read_lines(inf);
  ASSERT_EQ(lines.size(), 9u);  // "data" and the eight lines
  EXPECT_EQ(lines[2], "    MERIX exited due to a serious error");
  EXPECT_EQ(lines[8], "");

  // Without an Information file the lines are skipped and the stop goes on.
  SetUp();
  termination_types::activate_error_handling("wncnmc");
  r = run_captured([] { termination::error_stop("R", "E-x", termination::error_class::user); });
  EXPECT_EQ(r.exit_code, exit_error);
}

TEST_F(Contexts, ServantTellsItsMasterOnceEvenWhenThatFails) {
  mslave::isslave = true;
  // A servant leaves two files for its master: this one carries the error message, while the
  // finished file only says that the servant has ended. Both paths must be set before the stop, as
  // it takes them from mslave.
  mslave::thisslave_masterstopfile = (dir_ / "master-stop.ms0").string();
  mslave::thisslavefinishedfile = (dir_ / "finished.ms0").string();
  termination_types::activate_error_handling("IsSlave");
  outcome r = run_captured([] {
    termination::error_stop("MZSTEP", "E-Step failed", termination::error_class::user);
  });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_EQ(read_lines(dir_ / "master-stop.ms0"), std::vector<std::string>{"E-Step failed"});
  EXPECT_EQ(read_lines(dir_ / "finished.ms0"), std::vector<std::string>{"Finished"});

  // A read error: the master is told the message as the stop received it, before the
  // class handler rewrites it ("E-Read error" on the servant's own output).
  SetUp();
  mslave::isslave = true;
  mslave::thisslave_masterstopfile = (dir_ / "master-stop.ms0").string();
  mslave::thisslavefinishedfile = (dir_ / "finished.ms0").string();
  termination_types::activate_error_handling("IsSlave");
  r = run_captured([] {
    termination::error_stop("PSFILS", "E-Pivots not read", termination::error_class::read, 17, 62);
  });
  EXPECT_EQ(read_lines(dir_ / "master-stop.ms0"), std::vector<std::string>{"E-Pivots not read"});
  EXPECT_GE(line_index(r, " (E-Read error)"), 0) << r.out;

  // The master-stop file cannot be written: the servant ends without it, its stop is not
  // started again, and the Finished file still tells the master that it has ended.
  SetUp();
  mslave::isslave = true;
  // The directory "missing" is never created, so the file cannot be opened.
  mslave::thisslave_masterstopfile = (dir_ / "missing" / "master-stop.ms0").string();
  mslave::thisslavefinishedfile = (dir_ / "finished.ms0").string();
  termination_types::activate_error_handling("IsSlave");
  r = run_captured([] {
    termination::error_stop("MZSTEP", "E-Step failed", termination::error_class::user);
  });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing" / "master-stop.ms0"));
  // A block from MZCMSF would mean that the failed write had started an error stop of its own.
  EXPECT_EQ(line_index(r, " (ERROR RETURN FROM ROUTINE:MZCMSF)"), -1);
  EXPECT_EQ(read_lines(dir_ / "finished.ms0"), std::vector<std::string>{"Finished"});
  // Looks through the whole test directory, so a leftover partial file is caught whatever its base
  // name.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".part") << e.path();
}

// ------------------------------------------------------------------- normal stop

TEST_F(NormalStop, RunWithoutWarningsExitsWith0) {
  // An empty status means that the run has met neither an error nor a warning message.
  outcome r = run_captured([] { termination::qdstop(""); });
  EXPECT_EQ(r.exit_code, exit_ok);
  const int at = line_index(r, "  (The program has completed without error.)");
  ASSERT_GT(at, 0);
  EXPECT_EQ(r.lines[at - 1], " ");
  EXPECT_EQ(r.lines[at + 1], "  (The program has completed without warnings.)");
  EXPECT_EQ(r.lines[at + 2], "  ");  // the closing line break leaves a line of one blank
}

// A write behind the run that failed on a file the run keeps fails the run, also when the
// failure was never given to a caller that stops (a unit connected anew closes its file
// without a word); one on a file deleted at its close does not.
TEST_F(NormalStop, AWriteLostBehindTheRunFailsEvenAFinishedRun) {
  unit_io::faults.behind_errno = ENOSPC;
  // The simulated failure also reaches "gone.lost.txt", whose name contains this text. Both files
  // lose their output, and only their fate at the close sets them apart.
  unit_io::faults.full_file = "lost.txt";
  const auto lost = open_unit(61, "lost.txt");
  open_unit(61, "other.txt");  // closes lost.txt first
  open_unit(62, "gone.lost.txt");
  // The close with deletion still reports the failed write to its caller, but the loss no longer
  // counts against the run, as the file is gone.
  EXPECT_EQ(unit_io::close(62, true), unit_io::iostat_write_failed);
  outcome r = run_captured([] { termination::qdstop(""); });
  EXPECT_EQ(r.exit_code, exit_error);
  // Compared as a whole, so a second line about the deleted file would fail the test. The message
  // gives the path in resolved form, hence weakly_canonical.
  EXPECT_EQ(r.err, " %% Error writing " + std::filesystem::weakly_canonical(lost).string() +
                       ": No space left on device: the run's output is incomplete.\n");
}

TEST_F(NormalStop, WarningSummaryByCategory) {
  // Without a category a warning counts as general. Letter case in a category does not matter, so
  // the two calls below add up to 2 accuracy warnings.
  termination::qdwrn("in", 1);
  termination::qdwrn("in", 1, "accuracy");
  termination::qdwrn("in", 1, "ACCURACY");
  outcome r = run_captured([] { termination::qdstop(""); });
  EXPECT_EQ(r.exit_code, exit_ok);
  const int one = line_index(r, "  (There was 1 general warning.)");
  const int two = line_index(r, "  (There were 2 accuracy warnings.)");
  ASSERT_GE(one, 0) << r.out;
  ASSERT_GE(two, 0) << r.out;
  const int hint = line_index(r, "  (If you have a LOG file, search for '%%W' to see them.)");
  EXPECT_GT(hint, std::max(one, two));
  EXPECT_EQ(line_index(r, "  (The program has completed without warnings.)"), -1);
  // The last warning is shown only if qdstop is given its text; here the status is empty.
  EXPECT_THAT(r.out, Not(HasSubstr("The last was")));

  // Categories at zero are skipped.
  SetUp();
  termination::qdwrn("in", 1, "input");
  r = run_captured([] { termination::qdstop(""); });
  EXPECT_GE(line_index(r, "  (There was 1 input warning.)"), 0);
  EXPECT_THAT(r.out, Not(HasSubstr("general warning")));

  // "st" sets a count, a trailing blank in the action is ignored.
  SetUp();
  termination::qdwrn("in", 4);
  // The count becomes 3, not 4 + 3 = 7.
  termination::qdwrn("st ", 3);
  r = run_captured([] { termination::qdstop(""); });
  EXPECT_GE(line_index(r, "  (There were 3 general warnings.)"), 0);
}

TEST_F(NormalStop, LastWarningAndTheInformationFileHint) {
  termination::qdwrn("in", 1);
  // The hint about the Information file is expected for a run that has this program tag.
  qdsapn("T");
  outcome r = run_captured([] { termination::qdstop("W-Something odd happened"); });
  EXPECT_EQ(r.exit_code, exit_ok);
  const int at = line_index(r, "  (The last was:");
  ASSERT_GE(at, 0);
  // The "W-" prefix is taken off and the rest is put in quotes.
  EXPECT_EQ(r.lines[at + 1], "   'Something odd happened')");
  EXPECT_GE(line_index(r, "  (Alternatively, search the Information file for '%%W'.)"), 0);

  SetUp();
  termination::qdwrn("in", 1);
  r = run_captured([] { termination::qdstop("W-" + std::string(100, 'x')); });
  const int at2 = line_index(r, "  (The last was:");
  ASSERT_GE(at2, 0);
  // The line is cut at 75 characters before the terminal adds its leading blank. Two blanks and
  // the quote take 3, so 72 of the 100 letters remain and the closing quote and bracket are lost.
  EXPECT_EQ(r.lines[at2 + 1], " " + ("  '" + std::string(100, 'x') + "')").substr(0, 75));
}

TEST_F(NormalStop, BadWarningActionHaltsAsInternalError) {
  // An unknown action is treated as a fault of the program itself, hence the internal exit code.
  outcome r = run_captured([] { termination::qdwrn("add", 1); });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " Unknown argumnet in QDWRN for action: add"), 0);
}

TEST_F(NormalStop, ArithmeticProblemsInWarningMode) {
  qdbas1_variables.arithmeticproblemfatal = false;
  // One more than the 20 problems that are written out, so the summary says "the first 20 of
  // these". With exactly 20 further down, it says "to see them." instead.
  qdbas1_variables.numberarithmeticproblemsfound = 21;
  outcome r = run_captured([] { termination::qdstop(""); });
  EXPECT_EQ(r.exit_code, exit_ok);
  EXPECT_GE(line_index(r, "  %%WARNING. There have been 21 arithmetic problems."), 0);
  EXPECT_GE(line_index(r, "  Search for \"arithmetic problem\" in your LOG file"), 0);
  EXPECT_GE(line_index(r, "   to see the first 20 of these."), 0);
  // However many problems there were, together they add one general warning, and their text
  // becomes the last warning.
  EXPECT_GE(line_index(r, "  (There was 1 general warning.)"), 0);
  EXPECT_GE(line_index(r, "   'Have been arithmetic problems')"), 0);

  SetUp();
  qdbas1_variables.arithmeticproblemfatal = false;
  qdbas1_variables.numberarithmeticproblemsfound = 20;
  r = run_captured([] { termination::qdstop(""); });
  EXPECT_GE(line_index(r, "  Search for \"arithmetic problem\" in your LOG file to see them."), 0);

  // An error status keeps its text and counts no warning.
  SetUp();
  qdbas1_variables.arithmeticproblemfatal = false;
  qdbas1_variables.numberarithmeticproblemsfound = 3;
  r = run_captured([] { termination::qdstop("E-Earlier"); });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_THAT(r.out, Not(HasSubstr("general warning")));
}

TEST_F(NormalStop, PendingFloatingPointFlagEndsWithAnError) {
  // Raises the processor's flag by hand, as a real division by zero would. Nothing looks at it
  // until qdstop checks for pending flags.
  std::feraiseexcept(FE_DIVBYZERO);
  outcome r = run_captured([] { termination::qdstop(""); });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_GE(line_index(r, " %% Have encountered the arithmetic problem:"), 0);
  EXPECT_GE(line_index(r, " division by zero"), 0);
  // The stop has cleared the flag; left standing, it would make the next normal stop in this
  // process fail as well.
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO));

  SetUp();
  // In warning mode a pending flag is reported in the same way but leaves the exit code at 0.
  qdbas1_variables.arithmeticproblemfatal = false;
  std::feraiseexcept(FE_OVERFLOW);
  termination::qdwrn("in", 1);
  r = run_captured([] { termination::qdstop(""); });
  EXPECT_EQ(r.exit_code, exit_ok);
  EXPECT_GE(line_index(r, " %%WARNING. Have encountered the arithmetic problem:"), 0);
  EXPECT_GE(line_index(r, "   'Arithmetic problem')"), 0);
}

TEST_F(NormalStop, ExitCodes) {
  struct row {
    const char* status;
    bool internal;
    int code;
  };
  // "E2" counts without its dash too. The internal-error flag outranks the status: it gives
  // exit_internal with an empty status and also with "E2-x".
  const row rows[] = {
      {"", false, exit_ok},          {"W-x", false, exit_ok},
      {"E-x", false, exit_error},    {"E2-x", false, exit_error_e2},
      {"E2", false, exit_error_e2},  {"", true, exit_internal},
      {"E2-x", true, exit_internal},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.status);
    SetUp();
    // Set after SetUp, which would otherwise clear it again.
    qdbas1_variables.qdinternalerroroccurred = c.internal ? 1 : 0;
    outcome r = run_captured([&] { termination::qdstop(c.status); });
    EXPECT_EQ(r.exit_code, c.code);
  }
}

TEST_F(NormalStop, RunReportClosingLines) {
  const fs::path rpt = open_unit(93, "run.rpt");
  std::string e;
  qdsrpt(true, 93, e);
  qdbas1_variables.programfullpathnameknown = true;
  qdbas1_variables.programfullpathname = "/opt/kopa/kopa";
  qdbas1_variables.qdinternalerroroccurred = 1;
  outcome r = run_captured([] { termination::qdstop(""); });
  EXPECT_EQ(r.exit_code, exit_internal);
  // A value line follows only when its "known" line says yes, so there is no directory line here.
  // "Status = ok" stands beside "Internal error = yes" because the status line follows the text
  // given to qdstop, which is empty, and not the flag.
  const std::vector<std::string> expected = {
      "data",
      "Full path name of EXE known = yes",
      "Full path name of EXE = /opt/kopa/kopa",
      "Current directory known = no",
      "Internal error = yes",
      "Status = ok",
  };
  EXPECT_EQ(read_lines(rpt), expected);
  bool isrpt = true;
  int32_t un = 0;
  qdrpt(isrpt, un, e);
  EXPECT_FALSE(isrpt);  // closed and switched off

  SetUp();
  const fs::path rpt2 = open_unit(94, "run2.rpt");
  qdsrpt(true, 94, e);
  qdbas1_variables.currentdirectoryknown = true;
  qdbas1_variables.currentdirectory = "/work/here";
  r = run_captured([] { termination::qdstop("E-Failed badly"); });
  const auto lines = read_lines(rpt2);
  // The line "data" from open_unit plus six closing lines; an error status adds the "Error =" line
  // at the end.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "Full path name of EXE known = no");
  EXPECT_EQ(lines[2], "Current directory known = yes");
  EXPECT_EQ(lines[3], "CurrentDirectory = /work/here");
  EXPECT_EQ(lines[4], "Internal error = no");
  EXPECT_EQ(lines[5], "Status = error");
  EXPECT_EQ(lines[6], "Error = E-Failed badly");
}

TEST_F(NormalStop, FilesMarkedForDeletionFollowTheOutcome) {
  struct row {
    const char* status;
    bool ok_file_stays;
    bool err_file_stays;
  };
  // An empty status is a good end, so the file marked with "so" goes and the one marked with "se"
  // stays. With "E-x" it is the other way round.
  const row rows[] = {{"", false, true}, {"E-x", true, false}};
  for (const row& c : rows) {
    SCOPED_TRACE(c.status);
    SetUp();
    const fs::path ok_file = open_unit(95, "delete-if-ok.txt");
    const fs::path err_file = open_unit(96, "delete-if-error.txt");
    std::string e;
    bool on = true;
    std::string n1 = ok_file.string(), n2 = err_file.string();
    int32_t u1 = 95, u2 = 96;
    qddfro("so", on, u1, n1, e);
    qddfro("se", on, u2, n2, e);
    outcome r = run_captured([&] { termination::qdstop(c.status); });
    EXPECT_EQ(fs::exists(ok_file), c.ok_file_stays);
    EXPECT_EQ(fs::exists(err_file), c.err_file_stays);
    // Compares two truths: the notice must be printed when the file is deleted and must be absent
    // when it is kept.
    EXPECT_EQ(line_index(r, " (Ran ok so deleting specified file)") >= 0, !c.ok_file_stays);
    EXPECT_EQ(line_index(r, " (Ran with error so deleting specified file)") >= 0,
              !c.err_file_stays);
  }
}

TEST_F(NormalStop, LogOnlyRunShowsTheSummariesUnlessSilent) {
  // This replacement prints the message with the name of the unit's file, so the test can see that
  // the stop asked for it.
  core_services.qdiefn = [](int32_t, int32_t filun, std::string_view mes, std::string&) {
    qd_output::qd_to_out('t', 0, mes, " ", unit_io::name_of(filun));
  };
  // A fixed time makes the last line of the LOG file predictable.
  core_services.qdtdc = [](std::string& tmdate, std::string&) {
    tmdate = "at 10:11:12 on 01-Feb-2024";
  };
  const fs::path log = open_unit(97, "run.log");
  std::string e;
  // With mode 'l' output goes to the LOG file alone. The closing summary is still expected on the
  // terminal, so that the user sees how the run ended.
  qdslog(true, 97, "l", e);
  outcome r = run_captured([] { termination::qdstop(""); });
  EXPECT_GE(line_index(r, "  (The program has completed without error.)"), 0);
  EXPECT_THAT(r.out, HasSubstr(" Output has also been written to log file"));
  auto lines = read_lines(log);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), " This run ended at 10:11:12 on 01-Feb-2024");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  (The program has completed without error.)"),
            lines.end());
  char logch = '?';
  int32_t un = 0;
  qdlog(logch, un, e);
  // The stop has closed the LOG file and switched logging off in the record.
  EXPECT_EQ(logch, 'n');

  SetUp();
  core_services.qdiefn = [](int32_t, int32_t, std::string_view mes, std::string&) {
    qd_output::qd_to_out('t', 0, mes);
  };
  const fs::path log2 = open_unit(98, "silent.log");
  // In a silent run the terminal gets neither the summary nor the notice about the LOG file, but
  // the file itself still receives the summary.
  qdssil(true, e);
  qdslog(true, 98, "l", e);
  r = run_captured([] { termination::qdstop(""); });
  EXPECT_THAT(r.out, Not(HasSubstr("The program has completed")));
  EXPECT_THAT(r.out, Not(HasSubstr("Output has also been written")));
  lines = read_lines(log2);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  (The program has completed without error.)"),
            lines.end());
}

// A LOG file that lost output (a full disk, simulated) ends the run as an error: said once
// on standard error, never "Output has also been written to log file".
TEST_F(NormalStop, LogFileThatLostOutputFailsTheRun) {
  // The simulated faults are process-wide. The destructor clears them also when the test is left
  // early, so they cannot spoil the tests that follow.
  struct restore {
    ~restore() { unit_io::faults.reset(); }
  } restore_faults;
  core_services.qdiefn = [](int32_t, int32_t filun, std::string_view mes, std::string&) {
    qd_output::qd_to_out('t', 0, mes, " ", unit_io::name_of(filun));
  };
  open_unit(96, "full.log");
  std::string e;
  qdslog(true, 96, "b", e);
  // Gives the LOG file some output that the failing flush can lose.
  qd_output::qd_to_out_1('t', 0, "some output");
  // Set only after the file is open and written to, so that the failure comes while the stop is
  // closing down.
  unit_io::faults.flush_errno = ENOSPC;
  const outcome r = run_captured([] { termination::qdstop(""); });
  unit_io::faults.reset();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, Not(HasSubstr("Output has also been written"))) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("completed without error"))) << r.out;
  EXPECT_GE(line_index(r, "  (The program terminated with an error.)"), 0) << r.out;
  EXPECT_THAT(r.err, HasSubstr("Error writing the LOG file")) << r.err;
  EXPECT_THAT(r.err, HasSubstr("full.log: No space left on device")) << r.err;
  // The first and the last place of the text are the same, which means that it occurs exactly
  // once.
  EXPECT_EQ(r.err.find("Error writing the LOG file"), r.err.rfind("Error writing the LOG file")) << "said once";
  EXPECT_FALSE(unit_io::is_open(96));
}

TEST_F(NormalStop, StoredInputFileAndRemainingFilesAreClosed) {
  const fs::path sti = open_unit(99, "in.sti");
  const fs::path left = open_unit(100, "left.dat");
  // Only unit 100 is registered. Unit 99 has no handle and is known to the stop just through
  // qdssti, so the two closes take different paths.
  termination_types::add_file_handle(100, "created", "keep", left.string());
  std::string e;
  qdssti("u", 99, e);
  run_captured([] { termination::qdstop(""); });
  EXPECT_FALSE(unit_io::is_open(99));
  EXPECT_FALSE(unit_io::is_open(100));
  EXPECT_TRUE(fs::exists(sti));
  EXPECT_TRUE(fs::exists(left));
  // Closing the files also empties the list of registered files.
  EXPECT_TRUE(termination_types::registered_files().empty());
}

TEST_F(NormalStop, TemporaryCopiesAreDeleted) {
  const fs::path tmp = open_unit(101, "copy.tmp");
  // The unit number and the 'y' mark must be in the same slot for the stop to find the copy; it is
  // then deleted, not merely closed.
  qdbas1_variables.qdunitnumber[3] = 101;
  qdbas1_variables.istempcopyopen[3] = 'y';
  run_captured([] { termination::qdstop(""); });
  EXPECT_FALSE(fs::exists(tmp));
}

TEST_F(NormalStop, ServantFinishedFile) {
  mslave::isslave = true;
  mslave::thisslavefinishedfile = (dir_ / "finished.ms0").string();
  outcome r = run_captured([] { termination::qdstop(""); });
  EXPECT_EQ(r.exit_code, exit_ok);
  EXPECT_EQ(read_lines(dir_ / "finished.ms0"), std::vector<std::string>{"Finished"});

  // Cannot open it at a normal end: one error stop, which does not try again.
  SetUp();
  mslave::isslave = true;
  mslave::thisslavefinishedfile = (dir_ / "missing" / "finished.ms0").string();
  r = run_captured([] { termination::qdstop(""); });
  EXPECT_EQ(r.exit_code, exit_error);
  // The stop raised by the failed open runs through the closing steps again. Exactly one block
  // shows that it did not try the file a second time.
  EXPECT_EQ(count_lines(r, " (ERROR RETURN FROM ROUTINE:WriteSlaveFinishFile)"), 1);
  EXPECT_GE(line_index(r, " (E-Could not open Servant Finished file)"), 0);

  // After an error the file is skipped quietly.
  SetUp();
  mslave::isslave = true;
  mslave::thisslavefinishedfile = (dir_ / "missing" / "finished.ms0").string();
  r = run_captured([] { termination::qdstop("E-Earlier"); });
  EXPECT_EQ(r.exit_code, exit_error);
  // The run has already failed, so a missing Finished file must not add an error of its own to the
  // output.
  EXPECT_THAT(r.out, Not(HasSubstr("WriteSlaveFinishFile")));
}

}  // namespace

namespace {

TEST_F(NormalStop, DuplicateHeadersAreReportedFirst) {
  // "w" asks for a warning instead of an error and "y" says that duplicates have occurred, so the
  // run still ends with exit code 0.
  std::string dupfat = "w", dupocc = "y", e;
  int32_t dupun = 0;
  qddphs("s", dupfat, dupocc, dupun, e);
  outcome r = run_captured([] { termination::qdstop(""); });
  EXPECT_EQ(r.exit_code, exit_ok);
  const int block = line_index(r, " %%WARNING. There have been duplicate headers on at least one file.");
  const int done = line_index(r, "  (The program has completed without error.)");
  ASSERT_GE(block, 0) << r.out;
  // The duplicate headers have to be reported before the completion lines, because they add to the
  // warning count that is printed there.
  EXPECT_GT(done, block);
  EXPECT_GE(line_index(r, "  (There was 1 general warning.)"), 0);
  EXPECT_GE(line_index(r, "   'Have been duplicate headers')"), 0);
}

}  // namespace
