// How a sage simulation is solved, as the real sage program settles it from its Command file
// and command line: the method, the step counts, the subintervals and their checks. Each
// case is the example's closure and shocks with its own solution statements; a refused
// setting ends the run as the user's error (exit 1) with its message, an accepted one is
// echoed and the simulation runs to its end.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/small_disk.h"
#include "sage_run_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

struct solution_case {
  const char* name;
  const char* statements;          // the solution statements of the Command file
  std::vector<std::string> words;  // command-line words after the Command file
  int exit_code;
  std::vector<std::string> said;   // lines (or parts of lines) the run prints
};

std::ostream& operator<<(std::ostream& os, const solution_case& c) { return os << c.name; }

// 1: a refused setting (the user's error); 0: accepted, the simulation runs to its end.
constexpr int refused = 1;
constexpr int accepted = 0;

const solution_case cases[] = {
    {"NoMethodIsGragg", "steps = 2 4 6 ;", {}, accepted,
     {"(Method is gragg.)", " (Extrapolating from 2, 4 and 6-step solutions.)"}},
    {"JohansenIgnoresSteps", "method = johansen ;\nsteps = 2 4 6 ;", {}, accepted,
     {" (Using Johansen's method.)", "(Method is euler.)", " (Doing a single 1-step euler solution.)",
      " %%WARNING. The Command-file statement \"steps = ... ;\" has no effect with Johansen's method."}},
    {"JohansenIgnoresNewtonAndSubintervals",
     "method = johansen ;\nnewton steps-per-euler = 3 ;\nnewton shock = yes ;\nsubintervals = 2 ;", {}, accepted,
     {" %%WARNING. The Command-file statement \"newton shock = ... ;\" has no effect with Johansen's method.",
      " %%WARNING. The Command-file statement \"newton steps-per-euler = ... ;\" has no effect with Johansen's method.",
      " %%WARNING. The Command-file statement \"subintervals = ... ;\" has no effect with Johansen's method.",
      " (Doing a single 1-step euler solution.)"}},
    {"MidpointEvenCounts", "method = midpoint ;\nsteps = 2 4 6 ;", {}, accepted,
     {"(Method is midpt.)", " (Extrapolating from 2, 4 and 6-step solutions.)"}},
    {"EulerMixedParity", "method = euler ;\nsteps = 2 3 ;", {}, accepted,
     {"(Method is euler.)", " (Extrapolating from 2 and 3-step solutions.)"}},
    {"GraggMixedParity", "method = gragg ;\nsteps = 2 3 ;", {}, refused,
     {" %% For this method, all step numbers must be even or all must be odd.", "E-Step numbers inconsistent"}},
    {"Decreasing", "method = euler ;\nsteps = 4 2 ;", {}, refused,
     {" %% Numbers of steps must be in increasing order.", "E-Step numbers not in increasing order"}},
    {"FourCounts", "method = euler ;\nsteps = 2 4 6 8 ;", {}, refused,
     {" %% At most 3 separate solutions are allowed.", "E-Too many solutions requested"}},
    {"CountNotAnInteger", "method = euler ;\nsteps = 2 x ;", {}, refused,
     {" %% Number of steps must be integer and at least 1.", "E-Integer steps >= 1 expected"}},
    {"CountZero", "method = euler ;\nsteps = 0 ;", {}, refused,
     {" %% Number of steps must be at least 1.", "E-number of steps at least 1"}},
    {"NoSteps", "method = euler ;", {}, refused,
     {" %% Number of steps has not been specified.", "E-Number of steps not specified"}},
    {"TwoStepsStatements", "method = euler ;\nsteps = 2 4 ;\nsteps = 3 ;", {}, refused,
     {" %% Only one \"steps = ... ;\" statement is allowed in a Command file.", "E-Two 'STEPS =' statements"}},
    {"NewtonTwoCounts", "method = newton ;\nsteps = 2 4 ;", {}, refused,
     {"(Method is newton.", "E-Newton's method and nmstsl > 1"}},
    {"NewtonOneCount", "method = newton ;\nsteps = 3 ;", {}, refused,
     {"(Method is newton.", " (Doing a single 3-step euler solution.)",
      " (Each euler step followed by 2 newton corrections,", "  with 4 extra newton corrections after the last step.)",
      "E-Newton variable not found"}},
    {"SubintervalsWithOneCount", "method = euler ;\nsteps = 4 ;\nsubintervals = 4 ;", {}, refused,
     {" %% You have specified 4 subintervals but are only", "E-Subinterval/steps problem"}},
    {"SubintervalsWithTwoCounts", "method = euler ;\nsteps = 2 4 ;\nsubintervals = 4 ;", {}, accepted,
     {" (Number of subintervals is 4.)"}},
    {"SubintervalsZero", "method = euler ;\nsteps = 2 4 ;\nsubintervals = 0 ;", {}, refused,
     {"  Number of subintervals must be at least 1.", "E-Subinterval number problem"}},
    {"AutomaticAccuracyTwoSubintervals", "method = euler ;\nsteps = 2 4 6 ;\nautomatic accuracy = yes ;", {},
     accepted, {"(Setting 2 subintervals initially, by default.)"}},
    {"AutomaticAccuracyTwoCounts", "method = euler ;\nsteps = 2 4 ;\nautomatic accuracy = yes ;", {}, refused,
     {" %% Three different step numbers are required if ", "E-Unexpected number of steps specified"}},
    {"JohansenAutomaticAccuracy", "method = johansen ;\nautomatic accuracy = yes ;", {}, refused,
     {" %% Automatic accuracy cannot be used with Johansen's method", "E-Johansen and auto accuracy inconsistent"}},
    {"CommandLineSteps", "method = euler ;\nsteps = 2 4 6 ;", {"-steps=3,5"}, accepted,
     {" [Steps set as 3,5 (from command line).]", " (Extrapolating from 3 and 5-step solutions.)"}},
    {"CommandLineStepsOverMsc", "method = euler ;\nsteps = 2 4 6 ;", {"-steps=3,5", "-msc=1"}, accepted,
     {" (Extrapolating from 3 and 5-step solutions.)"}},
    {"CommandLineDecreasing", "method = euler ;\nsteps = 2 4 6 ;", {"-steps=4,2"}, refused,
     {" %% Numbers of steps must be in increasing order.", "E-Step numbers not in increasing order"}},
    // Counts on the command line are refused as those of the statement are, naming the
    // command line.
    {"CommandLineCountZero", "method = euler ;\nsteps = 2 4 6 ;", {"-steps=0,2"}, refused,
     {" %% In \"-steps=0,2\" on the command line:", " %% Number of steps must be at least 1.",
      "E-number of steps at least 1"}},
    {"CommandLineOneCountZero", "method = euler ;\nsteps = 2 ;", {"-steps=0"}, refused,
     {" %% Number of steps must be at least 1.", "E-number of steps at least 1"}},
    {"CommandLineTooManySteps", "method = euler ;\nsteps = 2 4 6 ;", {"-steps=1,2,3,4"}, refused,
     {" %% At most 3 separate solutions are allowed.", "E-Expect up to 3 integers after \"-steps=\" on command line"}},
    {"CommandLineTwentyOneCounts", "method = euler ;\nsteps = 2 ;", {"-steps=1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"},
     refused, {" %% At most 3 separate solutions are allowed.", "E-Expect up to 3 integers after \"-steps=\" on command line"}},
    {"CommandLineLongCount", "method = euler ;\nsteps = 2 ;", {"-steps=" + std::string(130, '1')}, refused,
     {" %% Number of steps must be integer and at least 1.",
      "E-Expect up to 3 integers after \"-steps=\" on command line"}},
    {"CommandLineEmptyCount", "method = euler ;\nsteps = 2 ;", {"-steps=2,,4"}, refused,
     {" %% Number of steps must be integer and at least 1.",
      "E-Expect up to 3 integers after \"-steps=\" on command line"}},
    {"MscSecond", "method = euler ;\nsteps = 2 4 6 ;", {"-msc=2"}, accepted,
     {" [Doing a single 4-step solution (from command line).]", " (Doing a single 4-step euler solution.)"}},
    {"MscFirstAndThird", "method = euler ;\nsteps = 2 4 6 ;", {"-msc=13"}, accepted,
     {" [Doing 2 and 6-step solutions (from command line).]", " (Extrapolating from 2 and 6-step solutions.)"}},
    {"MscBeyondTheCounts", "method = euler ;\nsteps = 2 4 ;", {"-msc=3"}, refused,
     {"E-Unexpected value after \"msc=\" on command line:3"}},
    {"MscPairWithOneCount", "method = euler ;\nsteps = 4 ;", {"-msc=12"}, refused,
     {"E-Unexpected value after \"msc=\" on command line:12"}},
    {"MscPairOutOfOrder", "method = euler ;\nsteps = 2 4 6 ;", {"-msc=31"}, refused,
     {"E-Unexpected value after \"msc=\" on command line:31"}},
    {"CommandLineMethod", "method = gragg ;\nsteps = 2 3 ;", {"-meth=euler"}, accepted,
     {"[Method is \"euler\" (command line)]", "(Method is euler.)"}},
    // Counts whose work cannot be counted or held: refused naming the statement, with the
    // largest value the run can take.
    {"NewtonStepsPerEulerBeyondThePassCounter", "method = newton ;\nsteps = 2 ;\nnewton steps-per-euler = 2147483647 ;",
     {}, refused,
     {" %% The value 2147483647 of the Command-file statement \"newton steps-per-euler = ... ;\" is too large:",
      "  The largest value this run can take there is 1073741820.", "E-Too many Newton steps-per-euler"}},
    // At the edge where the steps and their corrections alone fit the counter: the
    // corrections after each step are named, not those after the last.
    {"NewtonStepsPerEulerAtTheEdgeOfThePassCounter",
     "method = newton ;\nsteps = 2 ;\nnewton steps-per-euler = 1073741822 ;", {}, refused,
     {" %% The value 1073741822 of the Command-file statement \"newton steps-per-euler = ... ;\" is too large:",
      "  The largest value this run can take there is 1073741820.", "E-Too many Newton steps-per-euler"}},
    // Within the counter but beyond what the LOG file's disk holds: the corrections again,
    // with a largest value the run takes.
    {"NewtonStepsPerEulerBeyondTheLogFile",
     "method = newton ;\nsteps = 2 ;\nnewton steps-per-euler = 1073741821 ;\nnewton extra-steps-at-end = 2 ;", {},
     refused,
     {" %% The value 1073741821 of the Command-file statement \"newton steps-per-euler = ... ;\" is too large:",
      "  what its passes write to the LOG file would not fit on the disk of the LOG file.",
      "E-Too many Newton steps-per-euler"}},
    {"NewtonExtraStepsBeyondThePassCounter",
     "method = newton ;\nsteps = 2 ;\nnewton extra-steps-at-end = 2147483647 ;", {}, refused,
     {" %% The value 2147483647 of the Command-file statement \"newton extra-steps-at-end = ... ;\" is too large:",
      "  The largest value this run can take there is 2147483641.", "E-Too many Newton extra-steps-at-end"}},
    {"NewtonStepsBeyondThePassCounter", "method = newton ;\nsteps = 1000000000 ;", {}, refused,
     {" %% The value 1000000000 of the Command-file statement \"steps = ... ;\" is too large:",
      "  The largest value this run can take there is 715827881.", "E-Too many steps"}},
    {"GraggStepsBeyondThePassCounter", "method = gragg ;\nsteps = 2147483647 ;", {}, refused,
     {"  a calculation would have more passes than the run can count (2147483647).",
      "  The largest value this run can take there is 2147483646.", "E-Too many steps"}},
    {"SubintervalsBeyondTheLogFile", "method = euler ;\nsteps = 1000 2000 ;\nsubintervals = 2147483647 ;", {}, refused,
     {" %% The value 2147483647 of the Command-file statement \"subintervals = ... ;\" is too large:",
      "  what its passes write to the LOG file would not fit on the disk of the LOG file.",
      "  The largest value this run can take there is ", "E-Too many subintervals"}},
    {"CommandLineSubintervals", "method = euler ;\nsteps = 2 4 6 ;\nsubintervals = 2 ;", {"-si=3"}, accepted,
     {"[Using 3 subintervals (command line)]", " (Number of subintervals is 3.)"}},
};

class SageSolutionMethod : public sage_test::sage_run, public testing::WithParamInterface<solution_case> {};
class SageSolutionMethodDisk : public sage_test::sage_run {};

TEST_P(SageSolutionMethod, SettledFromCommandFileAndCommandLine) {
  const solution_case& c = GetParam();
  fs::create_directories(dir / "data");
  fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
  std::ofstream(dir / "sim.cmf") << "log file = yes ;\nauxiliary files = sage ;\n"
                                    "file BASEDATA = data/basedata.har ;\nupdated file BASEDATA = sim.upd ;\n"
                                    "file SUMMARY = sim_summary.har ;\n"
                                    "verbal description = a solution-method test ;\n"
                                 << c.statements
                                 << "\nexogenous xbar a t cpi ;\nrest endogenous ;\nshock xbar(\"fac1\") = 10 ;\n";
  std::vector<std::string> args{"-cmf", "sim.cmf"};
  args.insert(args.end(), c.words.begin(), c.words.end());
  const e2e::run_result r = run(args);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  for (const std::string& s : c.said) EXPECT_THAT(r.out, HasSubstr(s));
  EXPECT_THAT(r.out, Not(HasSubstr("The largest value this run can take there is 0.")));
  // An accepted setting gets the run past its files: the Solution file took the Command
  // file's root.
  if (c.exit_code == accepted) {
    EXPECT_THAT(r.out, HasSubstr("Solution file is")) << r.out;
    EXPECT_THAT(r.out, HasSubstr("sim.sl4")) << r.out;
  }
  // A refused setting leaves nothing but the LOG file and the Display file (which a stop
  // keeps); an accepted one the Solution and SLC files, the updated data and the summary too (and
  // the AAL file of automatic accuracy, and the data carried between subintervals).
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string f = e.path().filename().string();
    const bool output = f == "sim.sl4" || f == "sim.slc" || f == "sim.upd" || f == "sim_summary.har" ||
                        f == "sim.aal" || f == "sim.ud8" || f == "sim.ud9";
    EXPECT_TRUE(f == "sim.cmf" || f == "sim.log" || f == "sim.dis" || f == "data" || f == "temp" || f == "stdout.txt" ||
                f == "stderr.txt" || (output && c.exit_code == accepted))
        << f;
  }
  if (c.exit_code == accepted) {
    for (const char* f : {"sim.sl4", "sim.upd", "sim_summary.har"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, SageSolutionMethod, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<solution_case>& i) { return std::string(i.param.name); });

// The LOG file on a small disk: a count that its passes cannot be written for is refused
// naming its statement, and the largest count stated runs to its end there.
TEST_F(SageSolutionMethodDisk, LargestStepsTheLogFileDiskHoldsRunToTheEnd) {
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "disk");
  fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
  const auto command_file = [&](const std::string& steps) {
    std::ofstream(dir / "sim.cmf") << "log file = disk/sim.log ;\nauxiliary files = sage ;\n"
                                      "file BASEDATA = data/basedata.har ;\nupdated file BASEDATA = sim.upd ;\n"
                                      "file SUMMARY = sim_summary.har ;\nverbal description = a LOG-disk test ;\n"
                                      "method = euler ;\nsteps = "
                                   << steps << " ;\nexogenous xbar a t cpi ;\nrest endogenous ;\n"
                                      "shock xbar(\"fac1\") = 10 ;\n";
  };
  constexpr size_t disk_size = 192 * 1024;
  command_file("100000");
  small_disk::run_result r = small_disk::run(SAGE_BINARY, dir, dir / "disk", {"-cmf", "sim.cmf"}, disk_size);
  if (r.exit_code == small_disk::refused) GTEST_SKIP() << "no user namespace for a disk of the test's own";
  std::string out = r.out;
  ASSERT_EQ(r.exit_code, 1) << out;
  EXPECT_THAT(out, HasSubstr(" %% The value 100000 of the Command-file statement \"steps = ... ;\" is too large:"));
  EXPECT_THAT(out, HasSubstr("E-Too many steps"));
  const std::string said = "  The largest value this run can take there is ";
  const size_t at = out.find(said);
  ASSERT_NE(at, std::string::npos) << out;
  const int largest = std::stoi(out.substr(at + said.size()));
  EXPECT_GE(largest, 50);
  command_file(std::to_string(largest));
  r = small_disk::run(SAGE_BINARY, dir, dir / "disk", {"-cmf", "sim.cmf"}, disk_size);
  out = r.out;
  EXPECT_EQ(r.exit_code, 0) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  EXPECT_EQ(r.left, std::vector<std::string>{"sim.log"});
  EXPECT_THAT(out, Not(HasSubstr("No space left on device")));
  EXPECT_THAT(out, HasSubstr("(Doing a single " + std::to_string(largest) + "-step euler solution.)"));

  // A disk with room for no step at all: said so, with no count that cannot be run.
  command_file("2");
  r = small_disk::run(SAGE_BINARY, dir, dir / "disk", {"-cmf", "sim.cmf"}, 16 * 1024);
  EXPECT_EQ(r.exit_code, 1);
  out = r.out;
  EXPECT_THAT(out, HasSubstr(" %% The disk of the LOG file has too little room for this simulation:")) << out;
  EXPECT_THAT(out, HasSubstr("E-Too little room on the disk of the LOG file"));
  EXPECT_THAT(out, Not(HasSubstr("The largest value this run can take there is")));
}

}  // namespace
