// kopa reads its own auxiliary files (written by the build beside the binary), checks them
// against the program, fills its model tables, and stops where the next phase begins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>

#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

TEST(KopaBinary, ReadsItsAuxiliaryFilesAndFillsTheModelTables) {
  const auto dir = e2e::fresh_dir("tables");
  std::ofstream(dir / "run.cmf") << "log file = run.log;\n";
  const auto r = e2e::run_kopa(dir, {"-cmf", "run.cmf"});
  const auto position_of = [&](const std::string& text, size_t from) { return e2e::position_of(r.out, text, from); };
  size_t p = position_of(" Auxiliary Statement File\n", 0);
  p = position_of(" Auxiliary Table File\n", p);
  p = position_of(" Auxiliary Table File was created by MERIX at 01:06:01 on 31-DEC-2019\n", p);
  p = position_of(" [This MZ-program was created by MERIX at 01:06:01 on 31-DEC-2019.]\n", p);
  p = position_of(" When MERIX was run, QDDIR=\"C:\\QD\"\n", p);
  // The release, compiler, flag and table-file checks passed; the set-up after the
  // tables runs up to the opening of the logical data files, which the Command file
  // does not name.
  p = position_of("  [Starting to check \"extra\" statements on the Command file.]\n", p);
  p = position_of("  [Finished checking \"extra\" statements on the Command file.]\n", p);
  position_of(" (E-One data file not named)\n", p);
  EXPECT_THAT(r.out, Not(HasSubstr("HEADER NOT FOUND"))) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("Auxiliary Table file does not fit"))) << r.out;
  EXPECT_EQ(r.exit_code, 1);
  std::filesystem::remove_all(dir);
}

// The example run: kopa's Command file with its data files where the example has them,
// asking for a CVL file. The extra statements are checked, the fixed elements loaded and
// the action flags set; the banner tells what the run can do, the run's own files are
// named and opened (the CVL file, the Display file, the RDT and assertion-failure
// files); the logical data files are opened, the passes run and the run ends normally,
// with the model's outputs written and no work file (element file, EXS or INF file) left
// in the folder or in TEMP.
TEST(KopaBinary, ExampleRunsToTheEndWithItsOutputsAndNoWorkFile) {
  namespace fs = std::filesystem;
  const auto dir = e2e::fresh_dir("setup");
  e2e::lay_out_example(dir);
  fs::create_directories(dir / "temp");
  std::ofstream(dir / "example" / "kopa.cmf", std::ios::app) << "CVL file = yes ;\n";
  std::optional<std::string> old_temp;
  if (const char* t = std::getenv("TEMP")) old_temp = t;
  setenv("TEMP", (dir / "temp").c_str(), 1);
  const auto r = e2e::run_kopa(dir / "example", {"-cmf", "kopa.cmf", "-p1=euler", "-deb=81"});
  if (old_temp) setenv("TEMP", old_temp->c_str(), 1);
  else unsetenv("TEMP");

  EXPECT_EQ(r.exit_code, 0) << r.out;
  const auto position_of = [&](const std::string& text, size_t from) { return e2e::position_of(r.out, text, from); };
  size_t p = position_of(" When MERIX was run, QDDIR=\"C:\\QD\"\n", 0);
  p = position_of("\n  [Starting to check \"extra\" statements on the Command file.]\n", p);
  p = position_of("\n  [Finished checking \"extra\" statements on the Command file.]\n", p);
  // Debug option 81: the counts and capacities of the tables extra statements grow.
  p = position_of("\n  [NUMST=15, MMNST=65]\n  [NUMSS=", p);
  p = position_of("]\n  [NUMIG=", p);
  p = position_of("]\n  [NUMFL=7, MMNFL=10]\n  [NUMWR=", p);
  p = position_of("]\n  [NUMTR=", p);
  p = position_of("\n  This run of the MERIX-generated program\n      o can produce 11 DISPLAYs\n"
         "      o can carry out 46 WRITEs\n      o can check 7 ASSERTIONs\n      o can carry out 2 TRANSFERs\n", p);
  p = position_of("\n (Range test of initial values will produce warnings.)\n", p);
  p = position_of("\n  (Will write CVL file)\n (Opened new header file", p);
  p = position_of("kopa.cvl'.)\n", p);
  p = position_of("\n (Display file is", p);
  p = position_of("kopa.dis'.)\n", p);
  // Every logical file opened in model order: the inputs to read, the outputs created
  // (their names as printed, on the line of the message or below it).
  const auto logical_of = [](std::string file) {
    for (char& ch : file) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return file;
  };
  for (const std::string input : {"basedata", "regdata", "params"})
    p = position_of("\n  (Data file with logical name '" + logical_of(input) + "')\n" +
                        e2e::opened_line("Opened, as header, existing file",
                                         dir / "models" / "kopa" / "data" / (input + ".har")) +
                        "\n",
                    p);
  for (const std::string output : {"summary", "checks", "regio", "regsupp"})
    p = position_of("\n  (Data file with logical name '" + logical_of(output) + "')\n" +
                        e2e::opened_line("Opened new header file", dir / "example" / (output + ".har")) + "\n",
                    p);
  // The passes: sets and subsets, then the reads, formulas, assertions, writes, displays
  // and transfers; the run ends normally.
  p = position_of("\n  --->  Beginning the preliminary pass (aimed at sets and subsets).\n", p);
  p = position_of("\n  --->  Beginning the reads, formulas (etc).\n", p);
  position_of("\n  (The program has completed without error.)\n", p);

  // The model's outputs, the CVL and Display files are written; no work file is left.
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir / "example")) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"kopa.cmf", "kopa.log", "stdout.txt", "stderr.txt", "summary.har",
                                         "checks.har", "regio.har", "regsupp.har", "kopa.cvl", "kopa.dis"}));
  EXPECT_TRUE(fs::is_empty(dir / "temp"));
  // The LOG file of "log file = yes ;" holds the whole run.
  EXPECT_THAT(e2e::slurp(dir / "example" / "kopa.log"), HasSubstr("(The program has completed without error.)"));
  fs::remove_all(dir);
}

}  // namespace

// The example's Command file with one output named, under another spelling, like an input:
// the clash is found before any data file is created, and the input stays as it was.
TEST(KopaBinary, AnOutputNamedLikeAnInputIsRefusedBeforeAnyFileIsCreated) {
  namespace fs = std::filesystem;
  const auto dir = e2e::fresh_dir("clash");
  e2e::lay_out_example(dir);
  std::string cmf = e2e::slurp(dir / "example" / "kopa.cmf");
  const std::string summary = "file SUMMARY = summary.har ;";
  ASSERT_NE(cmf.find(summary), std::string::npos);
  cmf.replace(cmf.find(summary), summary.size(), "file SUMMARY = ../models/kopa/./data/params.har ;");
  e2e::put(dir / "example" / "kopa.cmf", cmf);
  const std::string params = e2e::slurp(dir / "models" / "kopa" / "data" / "params.har");
  const auto r = e2e::run_kopa(dir / "example", {"-cmf", "kopa.cmf", "-p1=euler"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  size_t p = e2e::position_of(r.out, "\n  %% The same name has been given for files with\n   logical names 'PARAMS' and 'SUMMARY'.\n");
  e2e::position_of(r.out, " (E-File name conflict)\n", p);
  EXPECT_THAT(r.out, Not(HasSubstr("(Data file with logical name"))) << r.out;
  EXPECT_EQ(e2e::slurp(dir / "models" / "kopa" / "data" / "params.har"), params);
  for (const char* output : {"checks.har", "regio.har", "regsupp.har"}) EXPECT_FALSE(fs::exists(dir / "example" / output));
  fs::remove_all(dir);
}
