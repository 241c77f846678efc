// How a sage simulation is solved, as the real sage program settles it from its Command file
// and command line: the method, the step counts, the subintervals and their checks. Each
// case is the example's closure and shocks with its own solution statements; a refused
// setting ends the run as the user's error (exit 1) with its message, an accepted one is
// echoed and the simulation runs to its end.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
  // 0: the LOG file in the test's folder; else on a memory disk of this size of its own,
  // whose room makes the largest values stated the same wherever the test runs.
  size_t disk = 0;
};

std::ostream& operator<<(std::ostream& os, const solution_case& c) { return os << c.name; }

// 1: a refused setting (the user's error); 0: accepted, the simulation runs to its end.
constexpr int refused = 1;
constexpr int accepted = 0;
// A LOG file's disk with room for more passes than the counters count (8 TB), and one with
// room for fewer (1 TB).
constexpr size_t beyond_the_counters = size_t{8} << 40;
constexpr size_t within_the_counters = size_t{1} << 40;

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
     {" %% The counts after \"-steps=\" may have at most 40 characters; these have 130.",
      "E-Expect up to 3 integers after \"-steps=\" on command line"}},
    // Leading zeros count: the field is what the counts may take, not their values.
    {"CommandLineCountsWithLeadingZeros", "method = euler ;\nsteps = 2 ;",
     {"-steps=" + std::string(192, '0') + "2,4,6"}, refused,
     {" %% The counts after \"-steps=\" may have at most 40 characters; these have 197.",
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
      "  a calculation would have more passes than the run can count (2147483647).",
      "  The largest value this run can take there is 1073741820.", "E-Too many Newton steps-per-euler"},
     beyond_the_counters},
    // At the edge where the steps and their corrections alone fit the counter: the
    // corrections after each step are named, not those after the last.
    {"NewtonStepsPerEulerAtTheEdgeOfThePassCounter",
     "method = newton ;\nsteps = 2 ;\nnewton steps-per-euler = 1073741822 ;", {}, refused,
     {" %% The value 1073741822 of the Command-file statement \"newton steps-per-euler = ... ;\" is too large:",
      "  The largest value this run can take there is 1073741820.", "E-Too many Newton steps-per-euler"},
     beyond_the_counters},
    // Within the counter but beyond what the LOG file's disk holds: the corrections again,
    // with a largest value the run takes.
    {"NewtonStepsPerEulerBeyondTheLogFile",
     "method = newton ;\nsteps = 2 ;\nnewton steps-per-euler = 1073741821 ;\nnewton extra-steps-at-end = 2 ;", {},
     refused,
     {" %% The value 1073741821 of the Command-file statement \"newton steps-per-euler = ... ;\" is too large:",
      "  what its passes write to the LOG file \"", "sim.log\" would not fit in the ", " bytes free on its disk.",
      "E-Too many Newton steps-per-euler"},
     within_the_counters},
    {"NewtonExtraStepsBeyondThePassCounter",
     "method = newton ;\nsteps = 2 ;\nnewton extra-steps-at-end = 2147483647 ;", {}, refused,
     {" %% The value 2147483647 of the Command-file statement \"newton extra-steps-at-end = ... ;\" is too large:",
      "  The largest value this run can take there is 2147483641.", "E-Too many Newton extra-steps-at-end"},
     beyond_the_counters},
    // Both Newton counts too large: no one of them lowered alone (nor the steps) makes the
    // passes fit.
    {"NewtonBothCorrectionCountsBeyondThePassCounter",
     "method = newton ;\nsteps = 2 ;\nnewton steps-per-euler = 2147483647 ;\nnewton extra-steps-at-end = 2147483647 ;",
     {}, refused,
     {" %% The Command-file statements \"newton steps-per-euler = ... ;\", \"newton extra-steps-at-end = ... ;\", "
      "\"steps = ... ;\" together ask for too many passes:",
      "  a calculation would have more passes than the run can count (2147483647).",
      "  No one of them lowered alone makes the passes fit: lower them together.", "E-Too many passes"},
     beyond_the_counters},
    // With one step only the corrections can be lowered, and neither alone is enough.
    {"NewtonBothCorrectionCountsWithOneStep",
     "method = newton ;\nsteps = 1 ;\nnewton steps-per-euler = 2147483647 ;\nnewton extra-steps-at-end = 2147483647 ;",
     {}, refused,
     {" %% The Command-file statements \"newton steps-per-euler = ... ;\", \"newton extra-steps-at-end = ... ;\" "
      "together ask for too many passes:",
      "  No one of them lowered alone makes the passes fit: lower them together.", "E-Too many passes"},
     beyond_the_counters},
    {"NewtonStepsPerEulerWithNoExtraSteps",
     "method = newton ;\nsteps = 1 ;\nnewton steps-per-euler = 2147483647 ;\nnewton extra-steps-at-end = 0 ;", {},
     refused,
     {" %% The value 2147483647 of the Command-file statement \"newton steps-per-euler = ... ;\" is too large:",
      "  The largest value this run can take there is 2147483646.", "E-Too many Newton steps-per-euler"},
     beyond_the_counters},
    // The largest value stated is one the run takes: its refusal comes from the missing
    // Newton variable, after the counts.
    {"NewtonStepsPerEulerAtTheLargestStated",
     "method = newton ;\nsteps = 1 ;\nnewton steps-per-euler = 2147483646 ;\nnewton extra-steps-at-end = 0 ;", {},
     refused, {" (Each euler step followed by 2147483646 newton corrections,", "E-Newton variable not found"},
     beyond_the_counters},
    {"NewtonStepsBeyondThePassCounter", "method = newton ;\nsteps = 1000000000 ;", {}, refused,
     {" %% The value 1000000000 of the Command-file statement \"steps = ... ;\" is too large:",
      "  The largest value this run can take there is 715827881.", "E-Too many steps"},
     beyond_the_counters},
    {"GraggStepsBeyondThePassCounter", "method = gragg ;\nsteps = 2147483647 ;", {}, refused,
     {"  a calculation would have more passes than the run can count (2147483647).",
      "  The largest value this run can take there is 2147483646.", "E-Too many steps"},
     beyond_the_counters},
    {"SubintervalsBeyondTheLogFile", "method = euler ;\nsteps = 1000 2000 ;\nsubintervals = 2147483647 ;", {}, refused,
     {" %% The value 2147483647 of the Command-file statement \"subintervals = ... ;\" is too large:",
      "  what its passes write to the LOG file \"", "sim.log\" would not fit in the ",
      "  The largest value this run can take there is ", "E-Too many subintervals"}},
    {"CommandLineSubintervals", "method = euler ;\nsteps = 2 4 6 ;\nsubintervals = 2 ;", {"-si=3"}, accepted,
     {"[Using 3 subintervals (command line)]", " (Number of subintervals is 3.)"}},
};

class SageSolutionMethod : public sage_test::sage_run, public testing::WithParamInterface<solution_case> {};

TEST_P(SageSolutionMethod, SettledFromCommandFileAndCommandLine) {
  const solution_case& c = GetParam();
  fs::create_directories(dir / "data");
  fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
  std::ofstream(dir / "sim.cmf") << (c.disk ? "log file = disk/sim.log ;\n" : "log file = yes ;\n")
                                 << "auxiliary files = sage ;\n"
                                    "file BASEDATA = data/basedata.har ;\nupdated file BASEDATA = sim.upd ;\n"
                                    "file SUMMARY = sim_summary.har ;\n"
                                    "verbal description = a solution-method test ;\n"
                                 << c.statements
                                 << "\nexogenous xbar a t cpi ;\nrest endogenous ;\nshock xbar(\"fac1\") = 10 ;\n";
  std::vector<std::string> args{"-cmf", "sim.cmf"};
  args.insert(args.end(), c.words.begin(), c.words.end());
  e2e::run_result r;
  if (c.disk) {
    fs::create_directories(dir / "disk");
    fs::create_directories(dir / "temp");
    const small_disk::run_result d =
        small_disk::run(SAGE_BINARY, dir, dir / "disk", args, c.disk, 0, {"TEMP=" + (dir / "temp").string()});
    if (d.exit_code == small_disk::refused) GTEST_SKIP() << "no user namespace for a disk of the test's own";
    r.exit_code = d.exit_code;
    r.out = d.out;
    r.err = d.err;
  } else {
    r = run(args);
  }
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
                f == "stderr.txt" || f == "disk" || f == "disk-left.txt" || (output && c.exit_code == accepted))
        << f;
  }
  if (c.exit_code == accepted) {
    for (const char* f : {"sim.sl4", "sim.upd", "sim_summary.har"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, SageSolutionMethod, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<solution_case>& i) { return std::string(i.param.name); });

// The LOG file on a small disk: counts whose passes cannot be written there are refused
// naming the statement at fault, the LOG file and its room; the largest value stated runs
// to its end there. A disk without room for the least simulation is said to be too small.
struct log_disk_case {
  const char* name;
  bool newton;             // sage written for Newton's method
  std::string statements;  // the solution statements, "#" where the value at fault goes
  std::string value;       // the value refused
  size_t disk;
  std::vector<std::string> said;  // "LOG" stands for the LOG file's name
  // The line before the largest value (none: no largest value is stated), and the value
  // the rerun gives for "#" from the largest stated.
  const char* largest_said;
  std::function<std::string(int64_t)> rerun_value;
  std::string ran;  // what the rerun says, "#" its last count
};

std::ostream& operator<<(std::ostream& os, const log_disk_case& c) { return os << c.name; }

const std::string log_line = "  what its passes write to the LOG file \"LOG\" would not fit in the ";
const std::string counter_line = "  a calculation would have more passes than the run can count (2147483647).";
const char* largest_value = "  The largest value this run can take there is ";
const auto as_given = [](int64_t v) { return std::to_string(v); };

const log_disk_case log_disk_cases[] = {
    {"EulerSteps", false, "method = euler ;\nsteps = # ;", "100000", 192 * 1024,
     {" %% The value 100000 of the Command-file statement \"steps = ... ;\" is too large:", log_line,
      "E-Too many steps"},
     largest_value, as_given, "(Doing a single #-step euler solution.)"},
    // Three counts that lowering the last alone cannot make fit: their sum is what is too
    // large, and the largest sum stated runs.
    {"EulerCountsTogether", false, "method = euler ;\nsteps = # ;", "2000 2002 2004", 192 * 1024,
     {" %% The counts 2000 2002 2004 of the Command-file statement \"steps = ... ;\" are too large together:",
      log_line, "E-Too many steps"},
     "  The largest sum of its counts this run can take there is ",
     [](int64_t sum) { return "1 2 " + std::to_string(sum - 3); }, "(Extrapolating from 1, 2 and #-step solutions.)"},
    // Beyond the pass counter and the LOG file's disk: the largest value keeps both.
    {"GraggStepsBeyondBothLimits", false, "method = gragg ;\nsteps = # ;", "2147483647", 192 * 1024,
     {" %% The value 2147483647 of the Command-file statement \"steps = ... ;\" is too large:", counter_line,
      log_line, "E-Too many steps"},
     largest_value, as_given, "(Doing a single #-step gragg solution.)"},
    {"NewtonStepsPerEuler", true,
     "method = newton ;\nsteps = 2 ;\nnewton shock = yes ;\nnewton steps-per-euler = # ;\n"
     "newton extra-steps-at-end = 2 ;",
     "100000", 192 * 1024,
     {" %% The value 100000 of the Command-file statement \"newton steps-per-euler = ... ;\" is too large:",
      log_line, "E-Too many Newton steps-per-euler"},
     largest_value, as_given, " (Each euler step followed by # newton corrections,"},
    // Room for no step at all besides what the run writes there anyway.
    {"DiskOfTheLogFileTooSmall", false, "method = euler ;\nsteps = # ;", "2", 16 * 1024,
     {" %% The disk of the LOG file \"LOG\" has too little room for this simulation: ",
      "  The run writes about 16384 bytes there besides its passes, and about 1600 bytes a pass.",
      "E-Too little room on the disk of the LOG file"},
     nullptr, nullptr, ""},
};

class SageSolutionMethodDisk : public sage_test::sage_run, public testing::WithParamInterface<log_disk_case> {};

std::string with_value(std::string text, const std::string& value) {
  for (size_t at; (at = text.find('#')) != std::string::npos;) text.replace(at, 1, value);
  return text;
}

TEST_P(SageSolutionMethodDisk, RefusedNamingTheStatementAndTheLogFileAndTheLargestValueRuns) {
  const log_disk_case& c = GetParam();
  newton = c.newton;
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "disk");
  fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
  const auto command_file = [&](const std::string& value) {
    std::ofstream(dir / "sim.cmf") << "log file = disk/sim.log ;\nauxiliary files = " << (c.newton ? "sagenwt" : "sage")
                                   << " ;\nfile BASEDATA = data/basedata.har ;\nupdated file BASEDATA = sim.upd ;\n"
                                      "file SUMMARY = sim_summary.har ;\nverbal description = a LOG-disk test ;\n"
                                   << with_value(c.statements, value) << "\nexogenous xbar a t cpi"
                                   << (c.newton ? " $del_Newton" : "") << " ;\nrest endogenous ;\n"
                                   << "shock xbar(\"fac1\") = 10 ;\n" << (c.newton ? "shock $del_Newton = 0 ;\n" : "");
  };
  const fs::path program = c.newton ? fs::path(SAGE_BINARY).parent_path() / "sagenwt" : fs::path(SAGE_BINARY);
  command_file(c.value);
  small_disk::run_result r = small_disk::run(program, dir, dir / "disk", {"-cmf", "sim.cmf"}, c.disk);
  if (r.exit_code == small_disk::refused) GTEST_SKIP() << "no user namespace for a disk of the test's own";
  std::string out = r.out;
  ASSERT_EQ(r.exit_code, 1) << out;
  const std::string log = (dir / "disk" / "sim.log").string();
  for (std::string said : c.said) {
    if (const size_t at = said.find("\"LOG\""); at != std::string::npos) said.replace(at, 5, "\"" + log + "\"");
    EXPECT_THAT(out, HasSubstr(said));
  }
  if (!c.largest_said) {
    EXPECT_THAT(out, Not(HasSubstr("The largest ")));
    return;
  }
  const size_t at = out.find(c.largest_said);
  ASSERT_NE(at, std::string::npos) << out;
  const int64_t largest = std::stoll(out.substr(at + std::string(c.largest_said).size()));
  EXPECT_GE(largest, 50);
  const std::string value = c.rerun_value(largest);
  command_file(value);
  r = small_disk::run(program, dir, dir / "disk", {"-cmf", "sim.cmf"}, c.disk);
  out = r.out;
  EXPECT_EQ(r.exit_code, 0) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  EXPECT_EQ(r.left, std::vector<std::string>{"sim.log"});
  EXPECT_THAT(out, Not(HasSubstr("No space left on device")));
  // The rerun's echo names its last count.
  EXPECT_THAT(out, HasSubstr(with_value(c.ran, value.substr(value.rfind(' ') + 1))));
}

INSTANTIATE_TEST_SUITE_P(Counts, SageSolutionMethodDisk, testing::ValuesIn(log_disk_cases),
                         [](const testing::TestParamInfo<log_disk_case>& i) { return std::string(i.param.name); });

}  // namespace
