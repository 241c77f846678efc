// The kopa executable with a Command file and the main program's own command-line words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using e2e::position_of;

class KopaRun : public testing::Test {
 protected:
  void SetUp() override {
    dir = e2e::fresh_dir(testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// This program's auxiliary files (beside the executable) opened and read: from the
// headings to the table file's creation date. Returns the position after it.
size_t auxiliary_files_read(const std::string& out, size_t from) {
  size_t p = position_of(out, "\n  Auxiliary Statement File\n  ---------------------\n (Opened, as binary, existing file", from);
  p = position_of(out, "kopa.axs'.)\n", p);
  p = position_of(out, "\n  Auxiliary Table File\n  -----------------\n (Opened, as header, existing file", p);
  p = position_of(out, "kopa.axt'.)\n", p);
  return position_of(out, "\n Auxiliary Table File was created by MERIX at 01:06:01 on 31-DEC-2019\n", p);
}

// Where a run with the model's tables filled ends when its Command file names none of the
// model's logical data files: at the first file to open (a user error, exit code 1).
const std::string setup_stop =
    "\n  %% No name has been given to data file with logical name 'BASEDATA'.\n  (Put a statement of the form\n"
    "   \"file BASEDATA = <file_name> ;\"\n  in your Command file.)\n";

TEST_F(KopaRun, CommandFilePhaseRunsInOrderThenTheAuxiliaryFilesAreRead) {
  e2e::put(dir / "sim.cmf", "! run <p1>\nmethod = <p1> ;\nsteps = 2 4 6 ;\nxset s1 = s2 union s3 ;\n");
  const auto r = e2e::run_kopa(dir, {"-cmf", "sim.cmf", "-p1=euler", "-deb=81", "-csiflud=3,2", "-minvf=x"});
  EXPECT_EQ(r.exit_code, 1);
  size_t p = position_of(r.out, "<kopa 31-DEC-2019 (a MERIX-generated program)>");
  p = position_of(r.out, "\n [DEBG(81) set (from command line)]\n", p);
  p = position_of(r.out, "\n  [CSIFLUD set to KSINT=3, KMSTSL=2 (command line)]\n", p);
  p = position_of(r.out, "\n  [Set MinVFaceInt=-1 on command line]\n", p);
  p = position_of(r.out, "  (Taking inputs from a command file.)\n", p);
  p = position_of(r.out, "  [Have translated parameters <px> occurring in the original Command file \"sim.cmf\".]", p);
  p = position_of(r.out, "\n method = euler ;\n", p);
  p = position_of(r.out, "  NEXFL=0, NEXIG=3\n  NEXST=1, NEXSS=2\n", p);  // debug option 81 echoes the counts
  p = auxiliary_files_read(r.out, p);
  p = position_of(r.out, " [This MZ-program was created by MERIX at 01:06:01 on 31-DEC-2019.]\n", p);
  // The checking run takes the extra statement: its operands are not sets of the model.
  p = position_of(r.out, "  [Starting to check \"extra\" statements on the Command file.]\n", p);
  p = position_of(r.out, "Semantic error in Command file statement number 3", p);
  p = position_of(r.out, " Unknown set.", p);
  p = position_of(r.out, "%% Stopping because errors have been found in", p);
  position_of(r.out, "  (The program terminated with an error.)\n", p);
  EXPECT_THAT(r.out, Not(HasSubstr("Unable to open"))) << r.out;
  // Every layout marker was turned into layout: none reaches the terminal as text.
  for (const char* marker : {"\\n", "\\b", "\\t", "\\f"})
    EXPECT_THAT(r.out, Not(HasSubstr(marker))) << "layout marker " << marker << " printed:\n" << r.out;
}

TEST_F(KopaRun, AnswersFromStandardInputReachTheAuxiliaryFilesWithoutACommandFile) {
  // The options menu: finish the selection; then the name of the Display file.
  e2e::put(dir / "answers.txt", "\nrun.dis\n");
  const auto r = e2e::run_kopa(dir, {}, dir / "answers.txt");
  EXPECT_EQ(r.exit_code, 1);
  size_t p = position_of(r.out, " Your selection >\n");
  p = auxiliary_files_read(r.out, p);
  p = position_of(r.out, "\n  Name of the Display file \n  ------------------------\n", p);
  // Then the first logical file's name is asked; the answers have run out.
  position_of(r.out, "\n  ORIGINAL DATA FILE WITH LOGICAL NAME 'BASEDATA'\n  ------------------------------------------\n", p);
  EXPECT_THAT(r.out, Not(HasSubstr("Taking inputs from a command file"))) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("Reading the Command file"))) << r.out;
}

TEST_F(KopaRun, MissingCommandFile) {
  const auto r = e2e::run_kopa(dir, {"-cmf", "none.cmf"});
  EXPECT_EQ(r.exit_code, 1);
  position_of(r.out, " (E-Unable to open Command file)\n");
}

TEST_F(KopaRun, LogFileFromTheCommandLineHoldsTheBanner) {
  e2e::put(dir / "a.cmf", "steps = 1 ;\n");
  const auto r = e2e::run_kopa(dir, {"-cmf", "a.cmf", "-log", "run.log"});
  EXPECT_EQ(r.exit_code, 1);
  position_of(r.out, "(Processing command line options.)");
  const std::string log = e2e::slurp(dir / "run.log");
  size_t p = position_of(log, "<kopa 31-DEC-2019 (a MERIX-generated program)>");
  p = position_of(log, "\n steps = 1 ;\n", p);
  p = auxiliary_files_read(log, p);
  p = position_of(log, setup_stop, p);
  position_of(log, "  (The program terminated with an error.)\n", p);
  // The LOG file is finished and closed by the stop itself: it is complete (the Display
  // file the stop keeps is the one said to be possibly incomplete).
  EXPECT_THAT(r.out, Not(HasSubstr("run.log'\n     was being written"))) << r.out;
  EXPECT_THAT(r.out, HasSubstr("a.dis'\n     was being written when the run stopped; it may be incomplete.")) << r.out;
}

// A LOG file named by "-log" or "-lon" opens at start-up and takes over the temporary log:
// a run that stops on a faulty Command-file statement leaves it holding the start-up
// messages and the error, and no temporary log.
TEST_F(KopaRun, LogFileFromTheCommandLineOpensBeforeTheCommandFileIsRead) {
  e2e::put(dir / "bad.cmf", "steps = 1 ;\nno such statement ;\n");
  for (const char* key : {"-log", "-lon"}) {
    SCOPED_TRACE(key);
    std::filesystem::remove(dir / "bad.log");
    const auto r = e2e::run_kopa(dir, {"-cmf", "bad.cmf", key, "bad.log"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    ASSERT_TRUE(std::filesystem::exists(dir / "bad.log")) << r.out;
    const std::string log = e2e::slurp(dir / "bad.log");
    size_t p = position_of(log, "This QUORLAN log file was created");
    p = position_of(log, "(Processing command line options.)", p);
    p = position_of(log, " (Opening log file 'bad.log')", p);
    p = position_of(log, " %% Unknown keyword 'no'", p);
    position_of(log, "  (The program terminated with an error.)\n", p);
    for (const auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_FALSE(e.path().filename().string().starts_with("qdx")) << e.path();
  }
}

TEST_F(KopaRun, NewCommandFileIsWrittenAndUsed) {
  e2e::put(dir / "a.cmf", "steps = <p2> ;\n");
  const auto r = e2e::run_kopa(dir, {"-cmf", "a.cmf", "-p2=4", "-newcmf=b"});
  EXPECT_EQ(r.exit_code, 1);
  size_t p = position_of(r.out, "\n New Command file (contains translated parameters passed in) is:    b.cmf\n"
                       "  [Will now proceed as if this were the original CMF file.]\n");
  // The run reads the new file: its translated statement is echoed, then the run goes on.
  p = position_of(r.out, "\n steps = 4 ;\n", p);
  p = auxiliary_files_read(r.out, p);
  position_of(r.out, setup_stop, p);
  EXPECT_THAT(r.out, Not(HasSubstr("steps = <p2>"))) << r.out;
  EXPECT_EQ(e2e::slurp(dir / "b.cmf"), "steps = 4 ;\n");
  EXPECT_EQ(e2e::slurp(dir / "a.cmf"), "steps = <p2> ;\n");
}

TEST_F(KopaRun, NewCommandFileNamedAsTheCommandFileIsRefused) {
  const std::string original = "steps = <p2> ;\n";
  e2e::put(dir / "a.cmf", original);
  for (const char* word : {"-newcmf=a", "-newcmf=a.cmf"}) {
    SCOPED_TRACE(word);
    const auto r = e2e::run_kopa(dir, {"-cmf", "a.cmf", "-p2=4", word});
    EXPECT_EQ(r.exit_code, 1);
    position_of(r.out, "named by -newcmf= is the Command file itself.");
    position_of(r.out, " (E-newcmf= names the Command file itself)\n");
    EXPECT_EQ(e2e::slurp(dir / "a.cmf"), original);
  }
}

// Refused words stop before the Command file is opened, with the main program's message.
TEST_F(KopaRun, RefusedCommandLineWords) {
  struct tc {
    std::vector<std::string> args;
    std::string message;
  };
  const tc cases[] = {
      {{"-cmf", "x.cmf", "-p3"}, " (E-Expecting \"=\" when using command-line parameters)\n"},
      {{"-cmf", "x.cmf", "-deb=401"}, " (E-\"-deb=\" value out of range)\n"},
      {{"-cmf", "x.cmf", "-deb=0"}, " (E-\"-deb=\" value out of range)\n"},
      {{"-cmf", "x.cmf", "-deb=two"}, " (E-deb string not a positive integer)\n"},
      {{"-cmf", "x.cmf", "-nosuch"}, " (E-Unexpected option on command line: nosuch)\n"},
      {{"-cmf", "x.cmf", "-NRP"}, " (E-Unexpected option on command line: NRP)\n"},
      {{"-cmf", "x.cmf", "-p10=5"}, " (E-Unexpected option on command line: p10)\n"},
      {{"-cmf", "x.cmf", "-csiflud=3"}, " (E-Expect two integers after \"-csiflud=\")\n"},
      {{"-cmf", "x.cmf", "-csiflud=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21"},
       " (E-Expect two integers after \"-csiflud=\")\n"},
      {{"-cmf", "x.cmf", "-csiflud=1," + std::string(130, '0')}, " (E-Expect two integers after \"-csiflud=\")\n"},
      {{"-cmf", "x.cmf", "-si=many"}, " (E-si string not a positive integer)\n"},
      {{"-cmf", "x.cmf", "-aaflsix=2"}, " (E-Unexpected AAFLSI word:aaflsix)\n"},
      {{"-cmf", "x.cmf", "-servant4=w"}, " (E-Unexpected -servantx on command line)\n"},
      {{"-cmf", "x.cmf", "-servant1"}, " (E-Expect \"=\" after -servantx on command line)\n"},
      {{"-cmf", "x.cmf", "stray", "-nrp"}, " (E-Found unknown options on command line)\n"},
      {{"-p1=3"}, " (E-Options on command line allowed only if also have \"-cmf\")\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto r = e2e::run_kopa(dir, c.args);
    EXPECT_EQ(r.exit_code, 1);
    position_of(r.out, " (ERROR RETURN FROM ROUTINE:MZPROG)\n" + c.message);
    EXPECT_THAT(r.out, Not(HasSubstr("Taking inputs from a command file"))) << r.out;
  }
  const auto r = e2e::run_kopa(dir, {"-cmf", "x.cmf", "-p3"});
  position_of(r.out, "%% Expecting \"=\" when using command-line parameters, for example -p1=10.5.\n");
}

}  // namespace
