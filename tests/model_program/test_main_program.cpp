// The main program's own routines: program name, month names, the shortened identity,
// the capability summary and the effects of its command-line words.
#include <gmock/gmock.h>

#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qdrcon.h"
#include "../support/temp_dir.h"
#include "main_program_fixture.h"
#include "model_tables/mslave.h"

using testing::HasSubstr;

namespace {

using kopa_test::expect_captured_stop;
using kopa_test::run_captured;

// qdsprn stores the name and qdprn copies it out at whatever length the receiving string already
// has, so the three strings are sized beforehand to cover shorter, longer and cut results.
TEST_F(MainProgramTest, ProgramNameIsKeptUpperCaseInEightPositions) {
  qdsprn("abc", errmes);
  // The stored name fills eight characters from index 31 of QDRCON, so three letters are followed
  // by five blanks.
  EXPECT_EQ(std::string(&qdrun.QDRCON[31], 8), "ABC     ");
  qdsprn("MZPROG", errmes);
  std::string six(6, '?'), twelve(12, '?'), three(3, '?');
  qdprn(six);
  qdprn(twelve);
  qdprn(three);
  EXPECT_EQ(six, "MZPROG");
  EXPECT_EQ(twelve, "MZPROG      ");
  EXPECT_EQ(three, "MZP");
  // Ten letters exceed the eight positions: the last two are dropped, and a twelve-character
  // result then ends in four blanks.
  qdsprn("longername", errmes);
  qdprn(twelve);
  EXPECT_EQ(twelve, "LONGERNA    ");
}

TEST_F(MainProgramTest, MonthNames) {
  std::string m;
  inttomonthstr(m, 9);
  EXPECT_EQ(m, "September   ");
  inttomonthstr(m, 1);
  EXPECT_EQ(m, "January     ");
  // Month numbers outside 1 to 12 give twelve blanks instead of a stop. Since m still holds an
  // earlier name on the first round, this also shows that the old text is overwritten.
  for (int bad : {0, -1, 13}) {
    inttomonthstr(m, bad);
    EXPECT_EQ(m, std::string(12, ' ')) << bad;
  }
  bool found = false;
  std::string s(3, ' ');
  ssmnth("MARCH", found, s, errmes);
  EXPECT_TRUE(found);
  EXPECT_EQ(s, "Mar");
  // s holds "Mar" from the call before, so finding "Mrz" in it shows that an unrecognised month is
  // handed back as it was given, with found set to false.
  ssmnth("Mrz", found, s, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(s, "Mrz");
}

TEST_F(MainProgramTest, ShortenedIdentity) {
  std::string ab(70, ' ');
  // For caller "mz" the bracketed remark goes and the closing ">" is kept; a text without such a
  // remark passes through unchanged.
  abtpnv("mz", "<kopa 31-DEC-2019 (a MERIX-generated program)>", ab, errmes);
  EXPECT_EQ(fixed_field::rtrim(ab), "<kopa 31-DEC-2019>");
  abtpnv("mz", "<other program>", ab, errmes);
  EXPECT_EQ(fixed_field::rtrim(ab), "<other program>");
  // Caller "kv" shortens in another way: "Version 12.0" becomes "v12.0" and the month is cut to
  // three letters.
  abtpnv("kv", "<VANTRE Version 12.0 March 2019>", ab, errmes);
  EXPECT_EQ(fixed_field::rtrim(ab), "<VANTRE v12.0 Mar 2019>");
  // A caller other than the two above ends the run, so a new caller needs its own case in abtpnv.
  const auto r = expect_captured_stop([&] { abtpnv("xx", "<p>", ab, errmes); });
  EXPECT_THAT(r.out, HasSubstr("(E-Unexpected CALLER: xx)")) << r.out;
}

TEST_F(MainProgramTest, CapabilitySummary) {
  struct tc {
    // The counts stand in the order in which wncdpd takes them, since the call below passes them
    // by position.
    int32_t neqpg, tnumce, numeq, ndspg, nwrpg, naspg, ntrpg;
    bool skpsmd, pgdsim;
    std::string out;
  };
  // A count of zero produces no line. The equations rows differ in tnumce against numeq: 10 of 12
  // adds the remark on the condensed system, while 12 of 12 leaves it out.
  const tc cases[] = {
      {0, 0, 0, 3, 0, 0, 0, false, false, "      o can produce 3 DISPLAYs\n"},
      {0, 0, 0, 0, 0, 0, 0, false, false, "      o can carry out no actions (as yet)\n"},
      {0, 0, 0, 0, 2, 7, 4, false, false,
       "      o can carry out 2 WRITEs\n      o can check 7 ASSERTIONs\n      o can carry out 4 TRANSFERs\n"},
      {5, 10, 12, 0, 0, 0, 0, true, true,
       "      o can create the Equations file (for the condensed system)\n"
       "      o can carry out multi-step simulations\n"},
      {5, 12, 12, 0, 0, 0, 1, true, true,
       "      o can create the Equations file\n      o can carry out 1 TRANSFERs\n"
       "      o can carry out multi-step simulations\n"},
  };
  // Each line is written after the terminal's one-blank margin.
  for (const auto& c : cases) {
    const auto r = run_captured([&] {
      wncdpd(0, c.neqpg, c.tnumce, c.numeq, c.ndspg, c.nwrpg, c.naspg, c.ntrpg, c.skpsmd, c.pgdsim, false, errmes);
    });
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.out, c.out);
  }
  // With the same zero counts as the second case, only the last flag differs: true turns the plain
  // message into a stop with exit code 1, after the summary line has been written.
  auto r = expect_captured_stop([&] { wncdpd(0, 0, 0, 0, 0, 0, 0, 0, false, false, true, errmes); });
  EXPECT_THAT(r.out, HasSubstr("     o can carry out no actions (as yet)\n"));
  EXPECT_THAT(r.out, HasSubstr("%% Stopping because are no actions to carry out."));
  EXPECT_THAT(r.out, HasSubstr("(E-No actions to carry out)"));
  EXPECT_EQ(r.exit_code, 1);
  // One equation with skpsmd false is inconsistent and stops; the equations cases above pass
  // because they set skpsmd.
  r = expect_captured_stop([&] { wncdpd(0, 1, 0, 0, 0, 0, 0, 0, false, false, false, errmes); });
  EXPECT_THAT(r.out, HasSubstr("(E-SKPSMD problem)"));
}

TEST_F(MainProgramTest, WordsSetParametersAndRunSettings) {
  words(true, {"-p3=abc", "-P5=x=y", "-newcmf=new", "-si=3", "-meth=johansen", "-steps=2 4 6", "-deb=400",
               "-serv2", "-ap=2.5", "-nrp", "-m28", "-nosim", "-tr", "-nps", "-udc", "-shm=1", "-aaflsia=2",
               "-mindf=4", "-msc=abcdefgh", "-ac=WORST"});
  const auto r = run_captured([&] { mz_command_line_words(errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  // The whole output is compared, so this also shows that just the -deb and -mindf words report
  // themselves and the others are taken silently.
  EXPECT_EQ(r.out, " [DEBG(400) set (from command line)]\n  [Set MinDFaceInt=4 on command line]\n");
  EXPECT_TRUE(mzbas1::mzbas1_vars.cmfparamset[3]);
  EXPECT_EQ(fixed_field::rtrim(mzbas1::mzbas1_vars.cmfparam[3]), "abc");
  // The length is kept apart from the blank-padded value and counts just the characters given, 3
  // for "abc".
  EXPECT_EQ(mzbas1::mzbas1_vars.lencmfparam[3], 3);
  EXPECT_EQ(fixed_field::rtrim(mzbas1::mzbas1_vars.cmfparam[5]), "x=y");  // the value runs to the end
  EXPECT_TRUE(mzbas1::mzbas1_vars.newcmfsetcommandline);
  EXPECT_EQ(fixed_field::rtrim(mzbas1::mzbas1_vars.newcmfnamecommandline), "new");
  EXPECT_TRUE(command_line_settings.numsubintsetcommandline);
  EXPECT_EQ(command_line_settings.numsubintcommandline, 3);
  // The method is kept in six characters, so "johansen" loses its last two; the -msc value is cut
  // to six in the same way.
  EXPECT_EQ(command_line_settings.solutionmethodcommandline, "johans");
  EXPECT_EQ(fixed_field::rtrim(command_line_settings.stepscommandline), "2 4 6");
  EXPECT_EQ(command_line_settings.multistepcalcscommandline, "abcdef");
  EXPECT_EQ(fixed_field::rtrim(command_line_settings.autacccriterioncommandline), "WORST");
  EXPECT_FLOAT_EQ(command_line_settings.autaccpercentcommandline, 2.5f);
  EXPECT_TRUE(mzdebg::debg[400]);
  // "-serv2" makes this run a master with 2 servants, unlike "-servant2=", which starts the run as
  // servant 2.
  EXPECT_TRUE(main_settings.ismastersetcommandline);
  EXPECT_EQ(main_settings.numberslavessetcommandline, 2);
  EXPECT_TRUE(command_line_settings.request_no_pivot_reuse && command_line_settings.request_ma28 &&
              command_line_settings.request_no_simulation && command_line_settings.request_transpose &&
              command_line_settings.request_no_postsim && command_line_settings.udcsetcommandline);
  EXPECT_TRUE(mzbas1::mzbas1_vars.mindfacesetcommandline);
  EXPECT_EQ(mzbas1::mzbas1_vars.mindfaceintcommandline, 4);
  // Words that are not recognised would be counted here, so zero means that each word above was
  // understood.
  EXPECT_EQ(qdbas1_cmdline.pgnumotherwordscommandline, 0);
}

TEST_F(MainProgramTest, ServantStartTakesTheMastersCommandFile) {
  const std::filesystem::path s2 = kopa_test::make_test_dir("model_program");
  const std::string folder = s2.string();
  words(false, {"-servant2=" + folder, "2>", "err.txt"});
  const auto r = run_captured([&] { mz_command_line_words(errmes); });
  std::filesystem::path running = s2 / "servant-running.ms0";
  // Whether the file exists is noted before the folder is removed, and the removal comes before
  // the ASSERT, which would leave the test early and skip it.
  const bool made_running = std::filesystem::exists(running);
  kopa_test::remove_test_dir(s2);
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_TRUE(made_running);
  EXPECT_THAT(r.out, HasSubstr(" [Servant Running file created at "));
  EXPECT_TRUE(mslave::isslave);
  EXPECT_EQ(command_line_settings.thisslavekmstsl, 2);
  EXPECT_TRUE(qdbas1_cmdline.cmfcml);
  // The servant is given just a folder: the names of its Command file, finished file, xs file and
  // log are fixed and joined to it.
  EXPECT_EQ(fixed_field::rtrim(qdbas1_cmdline.cmdfil), folder + "/servant-cmf.cmf");
  EXPECT_EQ(fixed_field::rtrim(mslave::thisslavefinishedfile), folder + "/servant-finished.ms0");
  EXPECT_EQ(fixed_field::rtrim(mslave::thisslavexsfile), folder + "/servant-xs");
  EXPECT_EQ(fixed_field::rtrim(mslave::thisslavelogfile), folder + "/servant-log.ms0");
  // Set to true first, so that the false checked below can only come from qdrec.
  bool isrec = true;
  qdrec(isrec, errmes);
  EXPECT_FALSE(isrec);
  EXPECT_EQ(qdbas1_cmdline.pgnumotherwordscommandline, 2);  // the two words moved to the front
  EXPECT_EQ(fixed_field::rtrim(qdbas1_cmdline.pgotherwordscommandline[0]), "2>");
}

TEST_F(MainProgramTest, ServantAllowsOnlyARedirection) {
  const std::filesystem::path w = kopa_test::make_test_dir("model_program");
  // A servant accepts the redirection words of the test above, but "stray" is neither an option
  // nor a redirection, so it stops the run.
  words(false, {"-servant1=" + w.string(), "stray"});
  const auto r = expect_captured_stop([&] { mz_command_line_words(errmes); });
  kopa_test::remove_test_dir(w);
  EXPECT_THAT(r.out, HasSubstr("(E-Found unknown options on command line)")) << r.out;
}

TEST_F(MainProgramTest, LaterWordOfTheSameKindWins) {
  words(true, {"-p1=first", "-p1=second", "-meth=euler", "-meth=gragg"});
  mz_command_line_words(errmes);
  EXPECT_EQ(fixed_field::rtrim(mzbas1::mzbas1_vars.cmfparam[1]), "second");
  // Compared without trimming: five letters are padded with one blank to the six-character method
  // field.
  EXPECT_EQ(command_line_settings.solutionmethodcommandline, "gragg ");
}

}  // namespace
