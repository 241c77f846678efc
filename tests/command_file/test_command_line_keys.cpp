// The command line: joining the arguments and reading the keys.
#include <gmock/gmock.h>

#include "cmf_fixture.h"
#include "command_file/command_line_keys.h"
#include "core/fixed_field.h"

using testing::HasSubstr;

namespace {

// Each test hands arguments to set_command_line and then lets qdpcml sort them into the fields of
// qdbas1_cmdline, where the checks look. Names and words lie there in blank-padded fields, which
// is why the tests trim them before comparing.
class CmdLine : public CmfTest {
 protected:
  void TearDown() override {
    // The arguments are kept outside the fixture, so they are emptied here or the next test would
    // start with them.
    set_command_line(std::vector<std::string>{});
    CmfTest::TearDown();
  }
  void parse(std::vector<std::string> args) {
    set_command_line(std::move(args));
    // Up to 15 words that are not keys may follow; the tests that need another limit go through
    // parse_to_stop.
    qdbas1_cmdline.pgmaxotherwordscommandline = 15;
    qdpcml("MZPROG", errmes);
  }
  stopped parse_to_stop(std::vector<std::string> args, std::string_view prname = "MZPROG",
                        int32_t maxother = 15) {
    set_command_line(std::move(args));
    qdbas1_cmdline.pgmaxotherwordscommandline = maxother;
    return run_to_stop([&] { qdpcml(prname, errmes); });
  }
};

TEST_F(CmdLine, JoinedLine) {
  set_command_line({"-cmf", "my run.cmf", "--trace=2", "-p1=x"});
  // Filled with '#' so that the comparison also shows that the unused end of the field is
  // overwritten with blanks.
  std::string line(40, '#');
  qdcml(line, errmes);
  // The joined line starts with two blanks, an argument holding a blank gets its quotes back, and
  // "--trace=2" is left out.
  EXPECT_EQ(line, fixed_field::fit("  -cmf \"my run.cmf\" -p1=x", 40));
}

TEST_F(CmdLine, NoArgumentsLeavesEverythingOffAndSilentOff) {
  // Silent mode is switched on first, so the false read back below shows that parsing an empty
  // line switches it off.
  qdssil(true, errmes);
  parse({});
  EXPECT_FALSE(qdbas1_cmdline.cmfcml || qdbas1_cmdline.sticml || qdbas1_cmdline.logcml || qdbas1_cmdline.loncml);
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.cmdfil), "");
  EXPECT_EQ(qdbas1_cmdline.pgnumotherwordscommandline, 0);
  bool sil = true;
  qdsil(sil, errmes);
  EXPECT_FALSE(sil);
  EXPECT_EQ(qdbas1_cmdline.qdcommandline.size(), 2048u);
}

TEST_F(CmdLine, KeysNamesAndOtherWords) {
  // Keys match in either case, while the file name keeps its own. "newcmf" merely contains a key
  // name and stays an ordinary word, as does "-p1=abc", so the other words number four.
  parse({"-CMF", "Run.cmf", "-p1=abc", "newcmf", "-lon", "#cmf.lg2", "\"quoted\"", "a b"});
  EXPECT_TRUE(qdbas1_cmdline.cmfcml);
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.cmdfil), "Run.cmf");
  EXPECT_TRUE(qdbas1_cmdline.loncml);
  EXPECT_FALSE(qdbas1_cmdline.logcml);
  // "#cmf" stands for the Command file name without its ending: Run.cmf gives Run, and ".lg2" is
  // added to it.
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.logfil), "Run.lg2");
  ASSERT_EQ(qdbas1_cmdline.pgnumotherwordscommandline, 4);
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.pgotherwordscommandline[0]), "-p1=abc");
  EXPECT_EQ(qdbas1_cmdline.lenpgotherwordscmdline[0], 7);
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.pgotherwordscommandline[1]), "newcmf");
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.pgotherwordscommandline[2]), "quoted");
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.pgotherwordscommandline[3]), "a b");
  // The length counts the inner blank but not the padding: "a b" gives 3.
  EXPECT_EQ(qdbas1_cmdline.lenpgotherwordscmdline[3], 3);
  bool rec = true;
  qdrec(rec, errmes);
  EXPECT_FALSE(rec);
}

TEST_F(CmdLine, LogNamesFromStoredInput) {
  // "%sti" works like "#cmf" but takes the root of the Stored-input name, which must already have
  // been read: a.sti becomes a.log.
  parse({"-sti", "a.sti", "-log", "%sti"});
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.logfil), "a.log");
  EXPECT_TRUE(qdbas1_cmdline.logcml);
  EXPECT_TRUE(qdbas1_cmdline.sticml);
}

TEST_F(CmdLine, QuotedValueInsideKey) {
  // The quote opens in one argument and closes in the next. Joining the arguments with a blank
  // makes them a single word, "-p2=a b", so only two words are counted.
  parse({"-p2=\"a", "b\"", "x"});
  ASSERT_EQ(qdbas1_cmdline.pgnumotherwordscommandline, 2);
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.pgotherwordscommandline[0]), "-p2=a b");
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.pgotherwordscommandline[1]), "x");
  // Here the quote opens inside a key, and the message names the text read so far instead of a
  // position as for a quote at the start of a word.
  const auto s = parse_to_stop({"-p2=\"ab", "c"});
  EXPECT_THAT(s.out, HasSubstr(" %% Processing command line. Did not find matching \" after -p2=\"ab."))
      << s.out;
  EXPECT_THAT(s.out, HasSubstr("E-Did not find matching \" after -p2=\"ab"));
}

// A quote that is never closed stops the run: the words after it are not dropped unseen.
TEST_F(CmdLine, UnclosedQuoteStops) {
  const auto s = parse_to_stop({"a", "\"b", "c"});
  EXPECT_EQ(s.exit_code, 1);
  // The position counts from 1 in the joined line: two leading blanks, 'a', one blank, then the
  // quote at 5.
  EXPECT_THAT(s.out, HasSubstr(" %% No matching quote for quote in position 5.")) << s.out;
  EXPECT_THAT(s.out, HasSubstr(" %% Processing command line. The rest of the line cannot be read."));
  EXPECT_THAT(s.out, HasSubstr("E-Unmatched quote on command line"));
}

// Long names and words: nothing is cut at a fixed line length.
TEST_F(CmdLine, LongCommandLineIsReadWhole) {
  // Each name is 504 characters, below the 512 of its field, and the joined line comes to 1431
  // characters.
  const std::string cmf = std::string(500, 'c') + ".cmf", log = std::string(500, 'l') + ".log";
  const std::string p1 = "-p1=" + std::string(400, 'v');
  parse({"-cmf", cmf, "-log", log, p1, "last"});
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.cmdfil), cmf);
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.logfil), log);
  ASSERT_EQ(qdbas1_cmdline.pgnumotherwordscommandline, 2);
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.pgotherwordscommandline[0]), p1);
  EXPECT_EQ(qdbas1_cmdline.lenpgotherwordscmdline[0], 404);
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.pgotherwordscommandline[1]), "last");
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_cmdline.qdcommandline),
            "  -cmf " + cmf + " -log " + log + " " + p1 + " last");

  // The argument has 4 + 40 characters and the line starts with two blanks, which makes the 46 in
  // the message against a field of 20.
  set_command_line({"-p1=" + std::string(40, 'x')});
  std::string field(20, ' ');
  const auto s = run_to_stop([&] { qdcml(field, errmes); });
  EXPECT_THAT(s.out, HasSubstr(" %% The command line has 46 characters; at most 20 can be read here."))
      << s.out;
  EXPECT_THAT(s.out, HasSubstr("E-Command line too long"));
  EXPECT_THAT(s.out, HasSubstr("ROUTINE:QDCML"));
}

TEST_F(CmdLine, LosSetsLogOnlyAndSilent) {
  int32_t u = 0;
  qduni2("new", u, std::string_view("TLOG  "), errmes);
  // A log is already open in mode 'b' on unit u. Parsing "-los" has to change only the mode, to
  // 'l', and keep writing to the same unit.
  qdslog(true, u, "b", errmes);
  parse({"-los", "x.log"});
  char ch = ' ';
  int32_t un = 0;
  qdlog(ch, un, errmes);
  EXPECT_EQ(ch, 'l');
  EXPECT_EQ(un, u);
  bool sil = false;
  qdsil(sil, errmes);
  EXPECT_TRUE(sil);
  // "-los" also sets loncml, the flag that "-lon" sets, which is why giving both keys counts as a
  // repeated key in the stop cases.
  EXPECT_TRUE(qdbas1_cmdline.loncml);
}

TEST_F(CmdLine, Stops) {
  // One refused command line with a part of the message and the status text expected. The program
  // name and the word limit have defaults, so only the cases about them fill them in.
  struct c {
    std::vector<std::string> args;
    const char* message;
    const char* status;
    const char* prname = "MZPROG";
    int32_t maxother = 15;
  } cases[] = {
      {{"-log", "%sti", "-sti", "a.sti"}, " %% \"-log %sti\" can only appear after \"-sti\" part of the command line.",
       "E-Need \"-sti\" first"},
      {{"-lon", "#cmf.x"}, "can only appear after \"-cmf\" part", "E-Need \"-cmf\" first"},
      {{"-sti", "x.sti", "-cmf", "y.cmf"}, " %% Both \"-sti\" and \"-cmf\" appear on the command line.",
       "E-sti and cmf both on command line"},
      {{"-los", "a", "-lon", "b"}, " %% \"-lon\" appears twice on the command line.", "E-Repeated key on command line"},
      {{"-log", "a", "-lon", "b"}, " %% Both \"-log\" and \"-lon\" appear on the command line.",
       "E-log and lon both on command line"},
      {{"-cmf"}, " %% Expected a file name to follow '-cmf' on the command line.", "E-File name missing on command line"},
      {{"-in=a.har"}, " %% Found -in=a.har on the Command line", "E-No -in=<filename> allowed on the Command line here"},
      {{"-OUT=a.har"}, " %% Found -OUT=a.har on the Command line",
       "E-No -out=<filename> allowed on the Command line here"},
      {{"-cmf", "a.cmf"}, " %% \"-cmf\" cannot appear on the command line with this program.",
       "E-\"-cmf\" not allowed here on command line", "OTHER"},
      {{"w"}, " %% Found unexpected word w on the Command line.", "E-No extra words allowed on the Command line",
       "MZPROG", 0},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
       " %% Found 16 on the Command line", "E-Too many extra words on the Command line"},
      // Words longer than their 512-character fields are refused, never cut.
      {{"-cmf", std::string(513, 'n')}, " %% Processing command line. A word has 513 characters; at most 512",
       "E-Word too long on command line"},
      {{"-p1=" + std::string(509, 'v')}, "A word has 513 characters", "E-Word too long on command line"},
  };
  for (const auto& k : cases) {
    // A stopped parse leaves keys and words already recorded, and a later case would then fail for
    // a repeated key instead of its own reason.
    reset_state();
    const auto s = parse_to_stop(k.args, k.prname, k.maxother);
    EXPECT_EQ(s.exit_code, 1) << k.status;
    EXPECT_THAT(s.out, HasSubstr(k.message)) << k.status << "\n" << s.out;
    EXPECT_THAT(s.out, HasSubstr(k.status)) << k.status;
  }
}

}  // namespace
