// Basic options: the command-line choice, switching options, the menu, help pages and
// DEBUG options. Answers come through the real terminal reader from a replaced
// standard input.
#include <fcntl.h>
#include <gmock/gmock.h>

#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "cmf_fixture.h"
#include "../support/stdin_feed.h"
#include "command_file/basic_options.h"
#include "command_file/basic_options_menu.h"
#include "command_file/command_file_services.h"
#include "command_file/command_line_keys.h"
#include "command_file/temporary_log.h"
#include "files/terminal_input.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Adds to the Command-file fixture a standard input that tests can replace, the message field that
// switching an option fills, and helpers that drive the start-up and one option switch. Settings
// persist between calls within a test, so the order of calls matters.
class BasicOptions : public CmfTest {
 protected:
  // Duplicate of descriptor 0 taken in SetUp, through which TearDown puts the real standard input
  // back; -1 until then.
  int saved_stdin = -1;
  // Blank-padded field of 70 characters that qdpbop fills. It keeps its text until the next
  // switch, so message() tells about the latest sw call only.
  std::string mes = std::string(70, ' ');

  // The base class goes first because it enters the temporary folder and resets the run state,
  // which would undo the settings made here. Tests then start with the qdsrec flag true; those
  // that need an invalid answer to stop the run set it to false themselves.
  void SetUp() override {
    CmfTest::SetUp();
    saved_stdin = ::dup(0);
    std::string none;
    int32_t a = 0, b = 0, x = 0;
    qdstil("b", 'n', none, a, b, x, errmes);
    qdsrec(true, errmes);
  }
  // Standard input is restored before the base class deletes the folder, since feed() keeps the
  // answers in stdin.txt there.
  void TearDown() override {
    ::dup2(saved_stdin, 0);
    ::close(saved_stdin);
    set_command_line(std::vector<std::string>{});
    CmfTest::TearDown();
  }
  // Takes every answer a test needs, in the order the prompts will read them, one line for each
  // prompt. One call may serve several switches.
  void feed(const std::string& text) { kopa_test::feed_stdin(path("stdin.txt"), text); }
  // Start-up as far as the basic options: temporary log, command line, chooser.
  std::string start(std::vector<std::string> args) {
    set_command_line(std::move(args));
    // Has to be in place before qdpcml reads the command line. The test that does not go through
    // start() sets it again for each case, after the state has been reset.
    qdbas1_cmdline.pgmaxotherwordscommandline = 15;
    return capture([&] {
      qdtlog("KOPA", errmes);
      qdpcml("MZPROG", errmes);
      // The chooser runs only when parsing has set at least one of these three flags; with other
      // arguments alone, start() ends after the parsing.
      if (qdbas1_cmdline.sticml || qdbas1_cmdline.logcml || qdbas1_cmdline.loncml) qdcbop("KOPA", true, true, errmes);
    });
  }
  // Switches one option, with "+" or "-" and its three letters, directly on the shared
  // basic_choice, so later calls see the change. The result is what went to the terminal; the
  // outcome text goes to mes instead, and a refusal may appear in either one.
  std::string sw(const char* onoff, const char* opt) {
    return capture([&] {
      qdpbop(onoff, opt, basic_choice.tbat, basic_choice.tbpr, basic_choice.tsti, basic_choice.tsif, basic_choice.tlog,
             mes, "KOPA", basic_choice.tlogop, basic_choice.trpt, basic_choice.kptlog, errmes);
    });
  }
  // Drops the padding of the 70-character field so that tests can compare with plain strings.
  std::string message() const { return std::string(fixed_field::rtrim_copy(mes)); }
  // Asks the run state for the LOG letter and ignores the unit. In these tests 'n' means no LOG
  // file, 'l' output to the LOG file only and 'b' output to both the LOG file and the terminal.
  char log_mode() {
    char ch = ' ';
    int32_t un = 0;
    qdlog(ch, un, errmes);
    return ch;
  }
};

TEST_F(BasicOptions, StoredInputOnTheCommandLine) {
  put(path("run.sti"), "answer\n");
  const std::string out = start({"-sti", "run.sti"});
  EXPECT_THAT(out, HasSubstr(" (Processing command line options.)")) << out;
  EXPECT_THAT(out, HasSubstr(" (Opening Stored-input file 'run.sti')"));
  EXPECT_THAT(out, HasSubstr(" Taking inputs from a Stored-input file"));
  EXPECT_TRUE(basic_choice.tbat);
  EXPECT_EQ(basic_choice.tsti, 'u');
  EXPECT_TRUE(basic_choice.tlogop);  // the main program closes the temporary log later
  // Starts as true, the opposite of the expected value, so the check fails if qdrec leaves it
  // alone. SetUp had turned the flag on; taking inputs from a file has turned it off.
  bool rec = true;
  qdrec(rec, errmes);
  EXPECT_FALSE(rec);
  char issti = ' ';
  int32_t stiun = 0;
  qdsti(issti, stiun, errmes);
  EXPECT_EQ(issti, 'u');
  EXPECT_TRUE(std::filesystem::exists(path("qdxx1.log")));
}

// "-lon" with a Command file: the LOG file opens at once with the temporary log's
// contents, the temporary log is deleted and the LOG mode is l.
TEST_F(BasicOptions, LogOnlyWithCommandFileTakesOverTheTemporaryLog) {
  // The Command file names data.har but not out.log, so nothing holds back the opening of the LOG
  // file.
  put(path("run.cmf"), "file BASEDATA = data.har ;\n");
  const std::string out = start({"-lon", "out.log", "-cmf", "run.cmf"});
  // In mode 'l' this line must not reach the terminal; the check further down finds it in out.log
  // instead.
  EXPECT_THAT(out, Not(HasSubstr(" Sending output just to a log file"))) << out;
  EXPECT_EQ(log_mode(), 'l');
  EXPECT_FALSE(basic_choice.tlogop);
  EXPECT_TRUE(basic_choice.tlog);
  EXPECT_FALSE(std::filesystem::exists(path("qdxx1.log")));
  const std::string text = get(path("out.log"));
  EXPECT_THAT(text, HasSubstr("This QUORLAN log file was created")) << text;
  EXPECT_THAT(text, HasSubstr(" (Processing command line options.)"));
  EXPECT_THAT(text, HasSubstr(" (Opening log file 'out.log')"));
  EXPECT_THAT(text, HasSubstr("\n Sending output just to a log file\n")) << text;
  capture([&] { open_command_line_log(errmes); });  // nothing waits
  EXPECT_EQ(log_mode(), 'l');
}

// An existing file that the Command file names (and may bind for reading) waits: the
// temporary log serves with the LOG file's letter until the Command file's "file"
// statements are known.
TEST_F(BasicOptions, LogFileThatTheCommandFileNamesWaitsForTheCommandFile) {
  put(path("data.har"), "data");
  put(path("run.cmf"), "! the data\nfile BASEDATA = \"data.har\";\n");
  start({"-lon", "data.har", "-cmf", "run.cmf"});
  EXPECT_EQ(log_mode(), 'l');
  EXPECT_FALSE(basic_choice.tlogop);
  EXPECT_TRUE(basic_choice.tlog);
  EXPECT_TRUE(std::filesystem::exists(path("qdxx1.log")));
  // The old content is still there, which shows that the LOG file has not yet been opened over it,
  // although the mode is already 'l'.
  EXPECT_EQ(get(path("data.har")), "data");
  // Nothing reaches the terminal, as in any 'l' run. The line is kept in the temporary log and
  // must turn up in data.har once that file is opened.
  const std::string later = capture([&] { qd_output::qd_to_out_1('t', 0, " A line before the LOG file opens"); });
  EXPECT_EQ(later, "");
  // Here no "file" statement was read: it opens when asked.
  capture([&] { open_command_line_log(errmes); });
  EXPECT_EQ(log_mode(), 'l');
  EXPECT_FALSE(std::filesystem::exists(path("qdxx1.log")));
  const std::string text = get(path("data.har"));
  EXPECT_THAT(text, HasSubstr(" A line before the LOG file opens\n"));
  EXPECT_THAT(text, HasSubstr(" (Processing command line options.)"));
}

// "-log" naming the Command file or the Stored-input file, however spelt, stops before
// the file is opened anew.
TEST_F(BasicOptions, LogFileOnTheCommandLineNeverReplacesAnInputFile) {
  struct c {
    std::vector<std::string> args;
    const char* kept;
    const char* status;
  } cases[] = {
      {{"-sti", "run.sti", "-log", "./run.sti"}, "run.sti", "E-LOG file would replace the Stored-input file"},
      {{"-cmf", "run.cmf", "-lon", "sub/../run.cmf"}, "run.cmf", "E-LOG file would replace the Command file"},
  };
  for (const c& k : cases) {
    // The spelling "sub/../run.cmf" leads to the Command file only if the folder sub exists.
    std::filesystem::create_directories(path("sub"));
    put(path(k.kept), "bat\n");
    set_command_line(k.args);
    qdbas1_cmdline.pgmaxotherwordscommandline = 15;
    // The stop leaves the lambda at whichever call raises it, so the calls after that one do not
    // run.
    const auto s = run_to_stop([&] {
      qdtlog("KOPA", errmes);
      qdpcml("MZPROG", errmes);
      qdcbop("KOPA", true, true, errmes);
      open_command_line_log(errmes);  // with a Command file the LOG file opens here
    });
    EXPECT_TRUE(s.stopped) << k.kept;
    EXPECT_THAT(s.out, HasSubstr(k.status)) << s.out;
    // Units are closed before the file is read back, so anything written to it by mistake would be
    // on disk and the comparison would show it.
    unit_io::close_all();
    EXPECT_EQ(get(path(k.kept)), "bat\n");
    // The second case needs a fresh run state, but the temporary folder and its files stay.
    reset_state();
  }
}

TEST_F(BasicOptions, LogAndStoredInputKeepBoth) {
  put(path("run.sti"), "x\n");
  start({"-log", "x.log", "-sti", "run.sti"});
  EXPECT_EQ(log_mode(), 'b');
  EXPECT_TRUE(basic_choice.tlog);
  EXPECT_EQ(basic_choice.tsti, 'u');
  // The refusal prints nothing; it is reported through the message field alone.
  EXPECT_EQ(sw("-", "log"), "");
  EXPECT_EQ(message(), "Cannot turn off since -LOG or -LON was on command line");
}

TEST_F(BasicOptions, SwitchMessagesWithoutFiles) {
  struct k {
    const char* onoff;
    const char* opt;
    const char* mes;
  } cases[] = {
      {"+", "bat", "Running in batch"},
      {"-", "bat", "Not running in batch"},
      {"+", "bpr", "Brief prompts"},
      {"-", "bpr", "Full prompts"},
      {"+", "klg", "Keeping temporary log file"},
      {"-", "klg", "Not keeping temporary log file"},
      {"-", "whs", "Not writing Header Arrays in sparse format"},
      {"+", "whs", "Writing Header Arrays in sparse format"},
      {"+", "esh", "Echoing sparse header reads and writes"},
      {"-", "esh", "Not echoing sparse header reads and writes"},
      {"+", "rh2", "Never writing V2 header arrays"},
      {"+", "rh3", "Only writing V3 header arrays if needed"},
      {"-", "sh2", "Invalid option"},
      {"+", "xyz", "Invalid option"},
      {"-", "sti", "Not taking inputs from a Stored-input file"},
      {"-", "asi", "Not adding to an incomplete Stored-input file"},
      {"-", "sif", "Not storing inputs on a file"},
      {"-", "log", "Not sending output to a log file"},
      {"-", "rpt", "Not writing a Report file"},
  };
  // The cases share one state, so their order decides the values checked afterwards. For example
  // "-whs" comes before "+whs", which leaves writesparseha true, while "+bat" and "+esh" are each
  // undone by the "-" case that follows.
  for (const auto& k : cases) {
    sw(k.onoff, k.opt);
    EXPECT_EQ(message(), k.mes) << k.onoff << k.opt;
  }
  EXPECT_TRUE(qdbas1_variables.writesparseha);
  EXPECT_FALSE(qdbas1_variables.echosparseheaderreadswrites);
  EXPECT_FALSE(basic_choice.tbat);
}

TEST_F(BasicOptions, InvalidOptionInBatchStops) {
  basic_choice.tbat = true;
  // With this flag off, the same "-sh2" that only sets a message in the table of switch messages
  // ends the run with exit code 1. An on/off sign other than "+" or "-" gives code 4.
  qdsrec(false, errmes);
  const auto s = run_to_stop([&] {
    qdpbop("-", "sh2", basic_choice.tbat, basic_choice.tbpr, basic_choice.tsti, basic_choice.tsif, basic_choice.tlog,
           mes, "KOPA", basic_choice.tlogop, basic_choice.trpt, basic_choice.kptlog, errmes);
  });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr(" \n  Invalid option\n")) << s.out;
  const auto t = run_to_stop([&] {
    qdpbop("x", "bat", basic_choice.tbat, basic_choice.tbpr, basic_choice.tsti, basic_choice.tsif, basic_choice.tlog,
           mes, "KOPA", basic_choice.tlogop, basic_choice.trpt, basic_choice.kptlog, errmes);
  });
  EXPECT_EQ(t.exit_code, 4);
  EXPECT_THAT(t.out, HasSubstr("E-Unexpcted ONOFF"));
}

TEST_F(BasicOptions, VersionChoicesAndLogQuestionDefaults) {
  // The empty line answers the sh2 question and takes its default, y. The A answers sh3 and is
  // stored in lower case, which changes the "+rh3" message from "if needed" to "Always".
  feed("\nA\n");
  sw("+", "sh2");
  EXPECT_EQ(message(), "Set WriteHAV2Char=y");
  EXPECT_EQ(qdbas1_variables.writehav2char, 'y');
  const std::string out = sw("+", "sh3");
  EXPECT_THAT(out, HasSubstr(" Enter N if never write V3 arrays, \n  enter A if always write V3 arrays"))
      << out;
  EXPECT_EQ(qdbas1_variables.writehav3char, 'a');
  sw("+", "rh3");
  EXPECT_EQ(message(), "Always writing V3 header arrays");
}

TEST_F(BasicOptions, StoreInputsFileMakesABatchRun) {
  feed(path("answers.sif") + "\n");
  sw("+", "sif");
  EXPECT_EQ(message(), "Storing inputs on a file");
  EXPECT_TRUE(basic_choice.tsif);
  EXPECT_TRUE(basic_choice.tbat);
  // The unit is still open, so its text must be flushed before the file is read from disk. The
  // rfind from position 0 compared with 0 tests that the file begins with the bat line.
  unit_io::flush(basic_option_units.sifun);
  EXPECT_EQ(get(path("answers.sif")).rfind("bat  !  This runs the program in \"batch\" mode\n", 0), 0u);
  sw("-", "sif");
  EXPECT_FALSE(std::filesystem::exists(path("answers.sif")));
}

TEST_F(BasicOptions, AddingToAnIncompleteStoredInputFileEndsTheSifFile) {
  put(path("part.sti"), "bat\n");
  // The first name answers the sif question and the second the asi question. Choosing asi then
  // drops the sif choice and deletes its file.
  feed(path("answers.sif") + "\n" + path("part.sti") + "\n");
  sw("+", "sif");
  const std::string out = sw("+", "asi");
  EXPECT_THAT(out, HasSubstr(" STORED-INPUT FILE TO USE")) << out;
  EXPECT_EQ(message(), "Adding to incomplete Stored-input file");
  EXPECT_EQ(basic_choice.tsti, 'a');
  EXPECT_FALSE(basic_choice.tsif);
  EXPECT_FALSE(std::filesystem::exists(path("answers.sif")));
  bool sif = true;
  int32_t sifun = 0;
  qdsif(sif, sifun, errmes);
  EXPECT_FALSE(sif);
  // A second Stored-input file, or switching it off, stops the run.
  const auto s = run_to_stop([&] {
    qdpbop("+", "sti", basic_choice.tbat, basic_choice.tbpr, basic_choice.tsti, basic_choice.tsif, basic_choice.tlog,
           mes, "KOPA", basic_choice.tlogop, basic_choice.trpt, basic_choice.kptlog, errmes);
  });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr(" Input is already being taken from a Stored-input file.")) << s.out;
  reset_state();
  // Set by hand after the reset, so the refusal is tested from the letter alone, with no
  // Stored-input file opened.
  basic_choice.tsti = 'a';
  const auto t = run_to_stop([&] {
    qdpbop("-", "asi", basic_choice.tbat, basic_choice.tbpr, basic_choice.tsti, basic_choice.tsif, basic_choice.tlog,
           mes, "KOPA", basic_choice.tlogop, basic_choice.trpt, basic_choice.kptlog, errmes);
  });
  EXPECT_THAT(t.out, HasSubstr(" Cannot turn off adding to Stored-input file.")) << t.out;
}

TEST_F(BasicOptions, InteractiveLogFileWithoutTemporaryLogGetsBanner) {
  basic_choice.tlogop = false;
  feed(path("i.log") + "\n");
  const std::string out = sw("+", "log");
  EXPECT_THAT(out, HasSubstr(" FILE TO WRITE OUTPUT TO"));
  EXPECT_EQ(message(), "Sending output to a log file (and the terminal)");
  EXPECT_EQ(log_mode(), 'b');
  unit_io::flush(basic_option_units.logun);
  EXPECT_THAT(get(path("i.log")), HasSubstr("This QUORLAN log file was created"));
  // The second switch is refused with a printed line and asks for no name, so the single answer
  // fed above is enough.
  EXPECT_EQ(sw("+", "log"), "  There is already a log file in use.\n");
  sw("-", "log");
  EXPECT_EQ(log_mode(), 'n');
  EXPECT_FALSE(std::filesystem::exists(path("i.log")));
}

TEST_F(BasicOptions, ReportFileAndFilesToDelete) {
  put(path("gone.txt"), "x\n");
  // Two answers serve four switches: the repeated "+rpt" and "+dro" must be refused without
  // reading. If the second "+rpt" took a line, it would use up the name meant for dro.
  feed(path("run.rpt") + "\n" + path("gone.txt") + "\n");
  sw("+", "rpt");
  EXPECT_EQ(message(), "Writing a report file");
  sw("+", "rpt");
  EXPECT_EQ(message(), "Is already a report file open");
  sw("+", "dro");
  EXPECT_EQ(message(), "Deleting specified file if run ok");
  sw("+", "dro");
  EXPECT_EQ(message(), "DRO already chosen");
  bool isrpt = false;
  int32_t rptun = 0;
  qdrpt(isrpt, rptun, errmes);
  // An assertion that ends the test, because the unit flushed and the text read below mean nothing
  // without an open report file.
  ASSERT_TRUE(isrpt);
  qdsbop(false, false, errmes);
  unit_io::flush(rptun);
  const std::string text = get(path("run.rpt"));
  EXPECT_EQ(text.rfind("[Result]\n", 0), 0u) << text;
  // This is the number that reset_state passes to qdrcon_startup_defaults.
  EXPECT_THAT(text, HasSubstr("PRVer Integer = 41000\n")) << text;
  EXPECT_THAT(text, HasSubstr("Release = 12.0.004   March 2019>")) << text;
}

TEST_F(BasicOptions, MenuChoiceFromTheTerminal) {
  // One line for each menu prompt: a bare option name switches it on, a leading "-" switches it
  // off and a leading "?" asks for its help. So bat is turned on and off again, and bpr stays on.
  feed("bat\n?rpt\n?xyz\n-bat\nbpr\n/\n\n");
  mzdebg::debg[5] = true;
  capture([&] { qdtlog("KOPA", errmes); });
  const std::string out = capture([&] { qdcbop("KOPA", true, false, errmes); });
  EXPECT_THAT(out, HasSubstr("                    QUORLAN OPTIONS")) << out;
  EXPECT_THAT(out, HasSubstr("\n Running in batch\n"));
  EXPECT_THAT(out, HasSubstr(" End of help - Returned to main menu"));
  EXPECT_THAT(out, HasSubstr(" Either 'xyz' is not an option or no help is available yet."));
  EXPECT_THAT(out, HasSubstr("\n Not running in batch\n"));
  EXPECT_THAT(out, HasSubstr("--> BPR Brief prompts")) << out;
  EXPECT_FALSE(basic_choice.tbat);
  EXPECT_TRUE(basic_choice.tbpr);
  // This flag has the opposite sense to tbpr: brief prompts chosen means full prompts false.
  bool fullp = true;
  qdfprt(fullp, errmes);
  EXPECT_FALSE(fullp);
  EXPECT_FALSE(mzdebg::debg[5]);  // applying the state clears the debug options
  EXPECT_EQ(log_mode(), 'n');
}

TEST_F(BasicOptions, MenuMarks) {
  // The first flag marks BAT and the last one LOG. Options not chosen get blanks of the same width
  // as the arrow, so the columns stay aligned.
  const std::string out = capture([&] { qddbop("QUORLAN", "top", true, false, 'n', false, true, errmes); });
  EXPECT_THAT(out, HasSubstr("\n   --> BAT Run in batch              STI Take inputs from a Stored-input file\n"))
      << out;
  EXPECT_THAT(out, HasSubstr("\n   --> LOG Output to log file        ASI Add to incomplete Stored-input file\n"));
  EXPECT_THAT(out, HasSubstr("\n       BPR Brief prompts             SIF Store inputs on a file\n"));
  const auto s = run_to_stop([&] { qddbop("QUORLAN", "mid", true, false, 'n', false, true, errmes); });
  EXPECT_THAT(s.out, HasSubstr("E-Unexpected PART"));
}

TEST_F(BasicOptions, HelpPages) {
  // The help line is kept at 70 characters, here 3 + 67 and below 1 + 69. An option name shows its
  // page at once, "?" goes through all pages with a pause between them, and a blank line makes the
  // routine ask for an option.
  std::string line = std::string("bat") + std::string(67, ' ');
  std::string option(3, ' ');
  const std::string out = capture([&] { qdhop(line, 3, option, errmes); });
  EXPECT_THAT(out, HasSubstr("\n  ============== BAT  Run in batch ========")) << out;
  EXPECT_THAT(out, HasSubstr("\n            If you are running in any mode where it is not possible to\n"));
  EXPECT_THAT(out, HasSubstr(" End of help - Returned to main menu"));
  EXPECT_THAT(out, Not(HasSubstr("BPR  Brief Prompts")));

  feed("x\n");
  line = "?" + std::string(69, ' ');
  const std::string all = capture([&] { qdhop(line, 3, option, errmes); });
  EXPECT_THAT(all, HasSubstr(" Enter <Carriage Return> to continue HELP information, or"));
  EXPECT_THAT(all, Not(HasSubstr("BPR  Brief Prompts")));  // stopped after the first page

  // Empty answers carry the listing on past each pause until RH2 is reached; the x fed before
  // ended it after the first page.
  feed("\n\n\n\n\n\n\n\n\n");
  const std::string every = capture([&] { qdhop(line, 3, option, errmes); });
  EXPECT_THAT(every, HasSubstr("RH2  Report when this program writes Version 2 header arrays"));
  EXPECT_THAT(every, HasSubstr("\n  ============== RH2  Report")) << every;

  feed("\nlog\n");
  line.assign(70, ' ');
  const std::string asked = capture([&] { qdhop(line, 3, option, errmes); });
  EXPECT_THAT(asked, HasSubstr("Please enter help option"));
  EXPECT_THAT(asked, HasSubstr("LOG  Output to a log file"));
}

TEST_F(BasicOptions, DebugOptionsByNumber) {
  // Indexes run from 0 to 400, so 401 is the first number out of range.
  std::array<bool, 401> debg{};
  // The first line is how many numbers follow, here 3. Of these, 4 and 9 are set and 401 is
  // reported and skipped.
  feed("3\n4 401 9\n");
  const std::string out = capture([&] { qddbsl(400, debg, errmes); });
  EXPECT_TRUE(debg[4]);
  EXPECT_TRUE(debg[9]);
  EXPECT_THAT(out, HasSubstr(" DEBUG option number 401 is invalid and has been ignored.")) << out;
  // A count of 0 switches options off: debg[4], set to true just below, must be false after the
  // call.
  feed("0\n");
  debg[4] = true;
  capture([&] { qddbsl(400, debg, errmes); });
  EXPECT_FALSE(debg[4]);
  // Once this flag is off, the invalid 401 is no longer skipped but stops the run with exit code
  // 1.
  qdsrec(false, errmes);
  feed("1\n401\n");
  const auto s = run_to_stop([&] { qddbsl(400, debg, errmes); });
  EXPECT_EQ(s.exit_code, 1);
}

}  // namespace
