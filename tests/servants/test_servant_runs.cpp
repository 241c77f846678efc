// Master and servant runs of the real sage program: a master with two servants gives the
// results of the same simulation run alone, started directly and through a launch command;
// a servant that is killed stops its master with a clear error, its LOG file kept; the
// servant start of the command line; and the names of the servants' folders and files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../sage/sage_run_fixture.h"
#include "../support/har_bytes.h"
#include "../support/har_units.h"
#include "../support/scoped_env.h"
#include "../support/slurm_cluster.h"
#include "../support/spawn_program.h"
#include "auxwriter/sage_data.h"
#include "../support/stops.h"
#include "core/fixed_field.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "model_program/servant_loops.h"
#include "model_tables/mslave.h"
#include "servants/first_step_exchange.h"
#include "servants/servant_files.h"
#include "servants/servant_side.h"

namespace {

namespace fs = std::filesystem;

using kopa_test::scoped_env;

class ServantRuns : public sage_test::sage_run {
 protected:
  void expect_results_of_the_run_alone();
  e2e::run_result master_through_launch_script(const std::string& script, const std::string& more);
  // A master with one servant (and `more` statements) that starts its servant through the
  // Python launch script `script`, saved as `name`: the master's run.
  e2e::run_result master_launching_through(const std::string& name, const std::string& script,
                                           const std::string& more = "") {
    std::ofstream(dir / name) << script;
    write_command_file("master", "servants = 1 ;\n" + more);
    const scoped_env env("KOPA_SERVANT_LAUNCH", "python3 " + (dir / name).string());
    return run({"-cmf", "master.cmf"});
  }
  void SetUp() override {
    sage_run::SetUp();
    fs::create_directories(dir / "data");
    fs::copy_file(sage_test::models_sage / "data" / "basedata.har", dir / "data" / "basedata.har");
  }

  // The example's Gragg simulation in 2, 4 and 6 steps under the name `name`, with more.
  void write_command_file(const std::string& name, const std::string& more = "") {
    std::ofstream(dir / (name + ".cmf")) << "log file = yes ;\nauxiliary files = sage ;\n"
                                         << "file BASEDATA = data/basedata.har ;\n"
                                         << "updated file BASEDATA = " << name << ".upd ;\n"
                                         << "file SUMMARY = " << name << "_summary.har ;\n"
                                         << "solution file = " << name << " ;\n"
                                         << "method = gragg ;\nsteps = 2 4 6 ;\n"
                                         << "verbal description = sage servants test ;\n"
                                         << "exogenous xbar a t cpi ;\nrest endogenous ;\n"
                                         << "shock xbar(\"fac1\") = 10 ;\nshock a(\"com2\") = 5 ;\n"
                                         << "shock t(\"com3\") = -5 ;\n"
                                         << more;
  }

  static std::vector<float> reals(const fs::path& file, std::string_view header, int32_t rows, int32_t columns) {
    return sage_test::reals(file, header, rows, columns);
  }
};

struct launch_case {
  const char* name;
  std::optional<std::string> launch;  // KOPA_SERVANT_LAUNCH
};
std::ostream& operator<<(std::ostream& os, const launch_case& c) { return os << c.name; }

class MasterWithServants : public ServantRuns, public testing::WithParamInterface<launch_case> {};

// A master with two servants, started as the environment says, gives the results of the
// same simulation run alone.
void ServantRuns::expect_results_of_the_run_alone() {
  write_command_file("alone");
  write_command_file("master", "servants = 2 ;\n");
  const e2e::run_result alone = run({"-cmf", "alone.cmf"});
  ASSERT_EQ(alone.exit_code, 0) << alone.out;
  const e2e::run_result master = run({"-cmf", "master.cmf"});
  ASSERT_EQ(master.exit_code, 0) << master.out << master.err;
  for (const std::string s :
       {" (Will be a master program with 2 servants.)", " [Started servant for multi-step calculation 2: ",
        " [Started servant for multi-step calculation 3: ", " (The program has completed without error.)"})
    EXPECT_NE(master.out.find(s), std::string::npos) << s << "\n" << master.out;
  // The same results as the run alone, value for value: every calculation starts from the
  // data at the start of the subinterval, in a servant as in the run alone.
  struct header {
    const char* file;
    const char* name;
    int32_t rows, columns;
  };
  for (const header& h : {header{"sl4", "CUMS", 37, 1}, header{"upd", "VINT", 3, 3}, header{"upd", "VFAC", 2, 3},
                          header{"upd", "VFIN", 3, 2}, header{"upd", "PTAX", 3, 1}}) {
    const auto a = reals(dir / (std::string("alone.") + h.file), h.name, h.rows, h.columns);
    const auto m = reals(dir / (std::string("master.") + h.file), h.name, h.rows, h.columns);
    ASSERT_EQ(m.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(m[i], a[i]) << h.name << " " << i;
  }
  // The servants' LOG files in the master's, their folders gone at the end.
  const std::string log = kopa_test::read_file(dir / "master.log");
  for (const std::string k : {"2", "3"}) {
    EXPECT_NE(log.find("&&& SERVANT LOG && Begin servant log file for multi-step calculation number " + k),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / ("master-ms" + k)));
  }
  EXPECT_NE(log.find("Maximum residual ratio from this servant is"), std::string::npos);
  // A servant's preliminary pass runs no statements: it takes the sets of its master's set
  // file (the master's own pass reads the set elements and the mapping).
  const size_t servant = log.find("&&& SERVANT LOG && Begin servant log file for multi-step calculation number 2");
  ASSERT_NE(servant, std::string::npos);
  const size_t pass0 = log.find("Beginning the preliminary pass", servant);
  const std::string prelim = log.substr(pass0, log.find("MODEL REPORT", pass0) - pass0);
  EXPECT_NE(prelim.find("servant-set.ms0"), std::string::npos) << prelim;
  EXPECT_EQ(prelim.find("Set 'COM'"), std::string::npos) << prelim;
  // Its first step is its master's: it runs no statements (it reads and computes nothing,
  // and does not do the first step of calculation 1), and it factorises first on the
  // second pass of its calculation.
  const size_t taken = log.find(" [Servant takes the first step of its calculation from its master.]", pass0);
  ASSERT_NE(taken, std::string::npos);
  const size_t pass2 = log.find("--->  Beginning pass number 2 of 5-pass calculation.", pass0);
  EXPECT_LT(taken, pass2);
  const size_t pass1 = log.find("Beginning pass number 1 of", pass0);
  ASSERT_LT(pass1, pass2);
  const std::string step1 = log.substr(pass1, pass2 - pass1);
  EXPECT_EQ(step1.find("Beginning pass number 1 of 5-pass calculation."), 0u) << step1;
  for (const std::string statement : {"Reading ", "Formula for "})
    EXPECT_EQ(step1.find(statement), std::string::npos) << step1;
  EXPECT_GT(log.find("(Calculating the LU decomposition.)", pass0), pass2);
  EXPECT_EQ(prelim.find("Reading MAPSEC"), std::string::npos) << prelim;
  EXPECT_NE(log.substr(0, servant).find("Reading MAPSEC"), std::string::npos);
  // The elapsed times of the calculations after the first factorisation: the master's of
  // its own calculation (the run alone's of each), each servant's of its whole run.
  const std::string masters = " Elapsed time for master to do after-first-LU-decomp part\n  of this 3-pass";
  EXPECT_NE(master.out.find(masters), std::string::npos) << master.out;
  for (const std::string passes : {"3", "5", "7"})
    EXPECT_NE(alone.out.find(" Elapsed time to do after-first-LU-decomp part\n  of this " + passes + "-pass"),
              std::string::npos)
        << passes;
  EXPECT_EQ(log.find("Elapsed time to do after-first-LU-decomp part"), std::string::npos);
  for (const std::string passes : {"5", "7"})
    EXPECT_NE(log.find(" Elapsed time for servant to do this\n  " + passes + "-pass calculation is:", servant),
              std::string::npos)
        << passes;
  // The sparse-matrix advice and the memory total are the master's alone to give.
  for (const std::string once : {"(Minimum values for successful completion", "The likely maximum memory used"}) {
    const size_t first = log.find(once);
    EXPECT_NE(first, std::string::npos) << once;
    EXPECT_EQ(log.find(once, first + 1), std::string::npos) << once;
  }
}

TEST_P(MasterWithServants, GivesTheResultsOfTheSimulationRunAlone) {
  const scoped_env env("KOPA_SERVANT_LAUNCH", GetParam().launch);
  expect_results_of_the_run_alone();
}

INSTANTIATE_TEST_SUITE_P(Launches, MasterWithServants,
                         testing::Values(launch_case{"Directly", std::nullopt},
                                         launch_case{"ThroughALaunchCommand", "env --"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same master run with its servants as jobs of a one-node Slurm cluster started by the
// test (skipped, saying why, where the daemons cannot start).
TEST_F(ServantRuns, ServantsAsJobsOfAClusterGiveTheResultsOfTheSimulationRunAlone) {
  kopa_test::slurm_cluster cluster;
  if (!cluster.ready()) GTEST_SKIP() << cluster.why_not();
  // The master's srun reaches this cluster through its configuration file.
  const std::vector<std::string> environment = cluster.environment();
  ASSERT_EQ(environment.size(), 1u);
  ASSERT_EQ(environment[0].rfind("SLURM_CONF=", 0), 0u) << environment[0];
  const scoped_env conf("SLURM_CONF", environment[0].substr(std::string("SLURM_CONF=").size()));
  const scoped_env launch("KOPA_SERVANT_LAUNCH", cluster.launch_command());
  expect_results_of_the_run_alone();
}

// After its first step the master gives each servant its first factorisation's results:
// the job file again with the first step's headers, the first-step solution columns of
// the servant's own calculation and the pivot-reuse state (folders kept, debug option 124).
TEST_F(ServantRuns, EachServantsJobFileHoldsTheFirstStepOfItsCalculation) {
  write_command_file("master", "servants = 2 ;\ndebug options = 124 ;\n");
  const e2e::run_result master = run({"-cmf", "master.cmf"});
  ASSERT_EQ(master.exit_code, 0) << master.out << master.err;
  std::map<int, std::vector<float>> first_step;
  for (const int k : {2, 3}) {
    const fs::path job = dir / ("master-ms" + std::to_string(k)) / "servant-job.ms0";
    EXPECT_FALSE(fs::exists(job.string() + ".part"));
    constexpr int32_t unit = 95;
    kopa_test::open_har(unit, job);
    std::string e(70, ' '), lname;
    const auto ints = [&](std::string_view header, int32_t n) {
      std::vector<int32_t> v(static_cast<size_t>(n), -1);
      getimc(unit, header, v, n, 1, n, 1, lname, e);
      return v;
    };
    // The job's own headers are still there, the subinterval unchanged.
    EXPECT_EQ(ints("KSNT", 2), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(ints("CPDA", 1), (std::vector<int32_t>{0}));
    EXPECT_EQ(ints("US48", 1), (std::vector<int32_t>{1}));
    const int32_t p2l2 = ints("P2L2", 1)[0];
    EXPECT_TRUE(p2l2 == 0 || p2l2 == 1) << p2l2;
    const int32_t lnz1 = ints("LNZ1", 1)[0];
    EXPECT_GT(lnz1, 0);
    for (const int32_t size : ints("NZBG", 3)) EXPECT_GE(size, lnz1);
    int32_t rows = 0;
    hahmd1(unit, "MSTS", rows, e);
    ASSERT_GT(rows, 0);
    std::vector<float> x(static_cast<size_t>(rows), 0.0f);
    getrmc(unit, "MSTS", x, rows, 1, rows, 1, lname, e);
    first_step[k] = x;
    const first_step_pivots pivots = get_first_step_pivots(unit, e);
    EXPECT_FALSE(pivots.order.diag_perm.empty());
    EXPECT_FALSE(pivots.pivs.empty());
    kopa_test::close_har(unit);
    EXPECT_NE(e[0], 'E') << e;
  }
  // Each holds its own calculation's first step: 1/4 and 1/6 of the shocks on the same
  // left-hand side.
  const auto& x4 = first_step[2];
  const auto& x6 = first_step[3];
  ASSERT_EQ(x4.size(), x6.size());
  bool moved = false;
  for (size_t i = 0; i < x4.size(); ++i) {
    EXPECT_NEAR(4.0 * x4[i], 6.0 * x6[i], 1e-5 * (1.0 + std::abs(4.0 * x4[i]))) << i;
    moved = moved || x4[i] != 0.0f;
  }
  EXPECT_TRUE(moved);
}

// A servant's verbal description is its master's, line for line (the master's reader cuts
// the long last line in two, after a ";"); its coefficient values are its master's: it makes no UDC or
// AVC file of its own, which its master still makes (folders kept, debug option 124).
TEST_F(ServantRuns, AServantTakesItsMastersDescriptionAndMakesNoUdcOrAvcFile) {
  write_command_file("master", "servants = 1 ;\nudc file = yes ;\navc file = yes ;\ndebug options = 124 ;\n");
  const std::vector<std::string> description = {
      "A servant test whose description runs over three lines of the Command file,",
      "  each a line of the description, the next one longer than a line of the",
      "description may be, and so cut in two by the reader of the Command file;",
      "everything after it, the master's and the servant's alike."};
  {
    std::string cmf = kopa_test::read_file(dir / "master.cmf");
    const std::string one = "verbal description = sage servants test ;\n";
    cmf.replace(cmf.find(one), one.size(),
                "verbal description =\n" + description[0] + "\n" + description[1] + "\n" + description[2] + " " +
                    description[3] + " ;\n");
    std::ofstream(dir / "master.cmf") << cmf;
  }
  const e2e::run_result master = run({"-cmf", "master.cmf"});
  ASSERT_EQ(master.exit_code, 0) << master.out << master.err;
  const std::string log = kopa_test::read_file(dir / "master.log");
  const size_t servant = log.find("&&& SERVANT LOG && Begin servant log file for multi-step calculation number 3");
  ASSERT_NE(servant, std::string::npos) << log;
  for (const size_t from : {size_t{0}, servant}) {
    SCOPED_TRACE(from == 0 ? "master" : "servant");
    size_t at = log.find(" VERBAL DESCRIPTION IS AS FOLLOWS:", from);
    ASSERT_NE(at, std::string::npos);
    for (const std::string& line : description) {
      at = log.find("\n " + line + "\n", at);
      EXPECT_NE(at, std::string::npos) << line;
      if (at == std::string::npos) break;
    }
    EXPECT_LT(at, log.find("[Solution method is gragg.", from)) << "the description comes before its standard lines";
  }
  const size_t end = log.find("&&& SERVANT LOG && End of servant log file for multi-step calculation number 3");
  ASSERT_NE(end, std::string::npos);
  const std::string servants_own = log.substr(servant, end - servant);
  for (const std::string word : {"Will produce UDC file", "Will produce AVC file", "servant-output.udc",
                                  "servant-output.avc", "to AVC file"})
    EXPECT_EQ(servants_own.find(word), std::string::npos) << word << "\n" << servants_own;
  for (const std::string suffix : {".udc", ".avc"}) {
    EXPECT_TRUE(fs::exists(dir / ("master" + suffix))) << suffix;
    EXPECT_FALSE(fs::exists(dir / "master-ms3" / ("servant-output" + suffix))) << suffix;
  }
}

// A launch command that kills the servant at once: the master stops with exit 1 naming
// the servant and how its process ended, and keeps its LOG file; its updated data file
// stays as the start of the run made it, empty.
TEST_F(ServantRuns, AKilledServantStopsTheMasterAndItsLogStays) {
  write_command_file("master", "servants = 2 ;\n");
  const scoped_env env("KOPA_SERVANT_LAUNCH", "timeout -s KILL 0.01");
  const e2e::run_result master = run({"-cmf", "master.cmf"});
  EXPECT_EQ(master.exit_code, 1) << master.out;
  // The launch command passes the signal on (or its exit status 128 + 9).
  const bool said =
      master.out.find("has terminated abnormally (its process ended with signal 9)") != std::string::npos ||
      master.out.find("has terminated abnormally (its process ended with exit status 137)") != std::string::npos;
  EXPECT_TRUE(said) << master.out;
  EXPECT_NE(master.out.find("(E-Servant job has terminated abnormally)"), std::string::npos) << master.out;
  ASSERT_TRUE(fs::exists(dir / "master.log"));
  EXPECT_NE(kopa_test::read_file(dir / "master.log").find("E-Servant job has terminated abnormally"),
            std::string::npos);
  EXPECT_EQ(fs::file_size(dir / "master.upd"), 0u);
}

// A servant killed in the second subinterval: the launch script runs the first
// subinterval's servant as it is and kills the second's once it runs. The master stops at
// once (no hang) with exit 1, naming the servant and how its process ended; it keeps its
// LOG file and leaves none of the simulation's output files.
TEST_F(ServantRuns, AServantKilledInTheSecondSubintervalStopsTheMaster) {
  const std::string script =
      "import os, subprocess, sys, time\n"
      "mark = os.path.join(os.getcwd(), 'launched-once')\n"
      "if not os.path.exists(mark):\n"
      "    open(mark, 'w').close()\n"
      "    os.execv(sys.argv[1], sys.argv[1:])\n"
      "folder = sys.argv[2].split('=', 1)[1]\n"
      "p = subprocess.Popen(sys.argv[1:])\n"
      "while not os.path.exists(os.path.join(folder, 'servant-running.ms0')) and p.poll() is None:\n"
      "    time.sleep(0.01)\n"
      "p.kill()\n"
      "p.wait()\n"
      "os.kill(os.getpid(), 9)\n";
  const e2e::run_result master = master_launching_through("launch.py", script, "subintervals = 2 ;\n");
  EXPECT_EQ(master.exit_code, 1) << master.out;
  EXPECT_NE(master.out.find("+++>  Beginning subinterval number 2."), std::string::npos) << master.out;
  EXPECT_NE(master.out.find("has terminated abnormally (its process ended with signal 9)"), std::string::npos)
      << master.out;
  EXPECT_NE(master.out.find("(E-Servant job has terminated abnormally)"), std::string::npos) << master.out;
  ASSERT_TRUE(fs::exists(dir / "master.log"));
  // Left: the LOG file, the files the stop rules keep (the Display file, the summary data
  // file its first step wrote, the updated data file as the start of the run made it,
  // empty, the data of the second subinterval's start), the servant's folder its LOG file
  // is in (named by the message); the Solution and SLC files are gone.
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
  const std::set<std::string> kept{"master.cmf", "master.log", "master.dis", "master_summary.har", "master.upd",
                                   "master.ud8", "master-ms3", "data", "temp", "launch.py", "launched-once",
                                   "stdout.txt", "stderr.txt"};
  EXPECT_EQ(fs::file_size(dir / "master.upd"), 0u);
  for (const std::string& name : left)
    EXPECT_TRUE(kept.contains(name) || name.starts_with("qdx")) << "left: " << name;
}

// The run alone, then a master with one servant (and `more` statements) that starts its
// servant through the Python launch script `script`: the master ends without error with
// the results of the run alone. Returns the master's run.
e2e::run_result ServantRuns::master_through_launch_script(const std::string& script, const std::string& more) {
  write_command_file("alone");
  const e2e::run_result alone = run({"-cmf", "alone.cmf"});
  EXPECT_EQ(alone.exit_code, 0) << alone.out;
  const e2e::run_result master = master_launching_through("launch.py", script, more);
  EXPECT_EQ(master.exit_code, 0) << master.out;
  if (master.exit_code == 0) {
    EXPECT_EQ(reals(dir / "master.sl4", "CUMS", 37, 1), reals(dir / "alone.sl4", "CUMS", 37, 1));
  }
  return master;
}

// A launch command whose servant starts late, as a loaded scheduler starts a job: it runs
// the servant 15 seconds after the master started it, longer than the master's own
// calculations and 10 one-second polls for the Running file take. The master keeps waiting.
TEST_F(ServantRuns, AServantThatALaunchCommandStartsLateIsWaitedFor) {
  const e2e::run_result master = master_through_launch_script(
      "import os, sys, time\ntime.sleep(15)\nos.execv(sys.argv[1], sys.argv[1:])\n", "");
  EXPECT_NE(master.out.find(" [Waiting finished "), std::string::npos) << master.out;
}

// Debug option 143: the master takes a servant as finished when its process has ended, not
// when its Finished file is there. The launch command lives on for 3 seconds after its
// servant (and so after the Finished file) and then leaves a mark: the master, which waits
// for the end of the process, ends after the mark is made.
TEST_F(ServantRuns, UnderDebugOption143TheMasterWaitsForTheServantsProcess) {
  const e2e::run_result master = master_through_launch_script(
      "import os, subprocess, sys, time\n"
      "code = subprocess.call(sys.argv[1:])\n"
      "time.sleep(3)\n"
      "open(os.path.join(os.getcwd(), 'launcher-ended'), 'w').close()\n"
      "sys.exit(code)\n",
      "debug options = 143 ;\n");
  EXPECT_TRUE(fs::exists(dir / "launcher-ended")) << master.out;
}

// Debug option 142: the master pauses for a line from its terminal at the start of every
// pass it makes, and its servant at each of its own from its terminal (a file the launch
// command gives it); the results are the run alone's.
TEST_F(ServantRuns, UnderDebugOption142MasterAndServantPauseAtEveryPass) {
  write_command_file("alone");
  const e2e::run_result alone = run({"-cmf", "alone.cmf"});
  ASSERT_EQ(alone.exit_code, 0) << alone.out;
  std::ofstream(dir / "answers.txt") << std::string(40, '\n');
  std::ofstream(dir / "own_terminal.py") << "import subprocess, sys\n"
                                            "sys.exit(subprocess.call(sys.argv[1:], stdin=open('answers.txt')))\n";
  write_command_file("master", "servants = 1 ;\ndebug options = 142 ;\n");
  const scoped_env env("KOPA_SERVANT_LAUNCH", "python3 " + (dir / "own_terminal.py").string());
  const e2e::run_result master = e2e::run_program(SAGE_BINARY, dir, {"-cmf", "master.cmf"}, dir / "answers.txt");
  ASSERT_EQ(master.exit_code, 0) << master.out;
  // Pass 0, the 3 passes of the 2-step calculation, the 5 of the 4-step one and the
  // extrapolation; the 6-step calculation is its servant's.
  size_t pauses = 0;
  for (size_t at = master.out.find("Is master. C/R to continue"); at != std::string::npos;
       at = master.out.find("Is master. C/R to continue", at + 1))
    ++pauses;
  EXPECT_EQ(pauses, 10u) << master.out;
  EXPECT_NE(kopa_test::read_file(dir / "master.log").find("Is servant doing KMSTSL=3. C/R to continue"),
            std::string::npos);
  EXPECT_EQ(reals(dir / "master.sl4", "CUMS", 37, 1), reals(dir / "alone.sl4", "CUMS", 37, 1));
}

// A servant killed during its calculation: the master stops with exit 1 naming how the
// servant ended, keeps its LOG file and leaves no result (its updated data file stays
// empty, as the start of the run made it; its summary, written in the first pass, stays).
// (Under debug option 142 the
// servant waits for a line of its terminal before each pass: given four, it waits before
// its fifth, the fourth step of its calculation, and is killed there.)
TEST_F(ServantRuns, AServantKilledDuringItsCalculationStopsTheMasterWithoutResults) {
  std::ofstream(dir / "answers.txt") << std::string(40, '\n');
  std::ofstream(dir / "kill_mid.py")
      << "import os, signal, subprocess, sys\n"
         "folder = sys.argv[-1].split('=', 1)[1]\n"
         "child = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, stdout=subprocess.PIPE)\n"
         "child.stdin.write(b'\\n' * 4)\n"
         "child.stdin.flush()\n"
         "pauses = 0\n"
         "for line in child.stdout:\n"
         "    pauses += b'C/R to continue' in line\n"
         "    if pauses == 5:\n"
         "        break\n"
         "if child.poll() is None:\n"
         "    open(os.path.join(folder, '..', 'killed-during-calculation'), 'w').close()\n"
         "child.kill()\n"
         "child.wait()\n"
         "os.kill(os.getpid(), signal.SIGKILL)\n";
  write_command_file("master", "servants = 1 ;\ndebug options = 142 ;\n");
  const scoped_env env("KOPA_SERVANT_LAUNCH", "python3 " + (dir / "kill_mid.py").string());
  const e2e::run_result master = e2e::run_program(SAGE_BINARY, dir, {"-cmf", "master.cmf"}, dir / "answers.txt");
  EXPECT_EQ(master.exit_code, 1) << master.out;
  ASSERT_TRUE(fs::exists(dir / "killed-during-calculation")) << master.out;
  EXPECT_NE(master.out.find("has terminated abnormally (its process ended with signal 9)"), std::string::npos)
      << master.out;
  EXPECT_NE(master.out.find("(E-Servant job has terminated abnormally)"), std::string::npos) << master.out;
  ASSERT_TRUE(fs::exists(dir / "master.log"));
  EXPECT_NE(kopa_test::read_file(dir / "master.log").find("E-Servant job has terminated abnormally"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "master.sl4"));
  EXPECT_EQ(fs::file_size(dir / "master.upd"), 0u);
  EXPECT_TRUE(fs::exists(dir / "master_summary.har"));
  EXPECT_FALSE(fs::exists(dir / "master-ms3" / "servant-output"));
}

// A servant folder that is an input file of the run, or a folder of the user's, is refused
// before anything is written into it.
TEST_F(ServantRuns, ServantFoldersThatAreNotTheServantsAreRefused) {
  struct folder_case {
    const char* name;
    const char* data;  // the name of the input data file
    bool user_folder;  // master-ms3 is a folder with a file of the user's
    const char* status;
  };
  for (const folder_case& c :
       {folder_case{"input", "master-ms3", false, "E-Servant folder is an input file"},
        folder_case{"user", "data/basedata.har", true, "E-Servant folder exists with other files"}}) {
    if (std::string(c.data) != "data/basedata.har") fs::copy_file(dir / "data" / "basedata.har", dir / c.data);
    if (c.user_folder) {
      fs::create_directories(dir / "master-ms3");
      std::ofstream(dir / "master-ms3" / "notes.txt") << "mine\n";
    }
    write_command_file("master", "servants = 2 ;\n");
    std::string cmf = kopa_test::read_file(dir / "master.cmf");
    cmf.replace(cmf.find("data/basedata.har"), 17, c.data);
    std::ofstream(dir / "master.cmf") << cmf;
    const e2e::run_result r = run({"-cmf", "master.cmf"});
    EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.status), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_FALSE(fs::exists(dir / "master-ms2")) << c.name;
    if (c.user_folder)
      EXPECT_EQ(kopa_test::read_lines(dir / "master-ms3" / "notes.txt"), std::vector<std::string>{"mine"});
    else
      EXPECT_TRUE(fs::is_regular_file(dir / "master-ms3"));
    fs::remove_all(dir / "master-ms3");
  }
}

// The longest wait for a servant (KOPA_SERVANT_WAIT) must be a positive whole number of
// seconds: any other value stops the master at its set-up, naming the variable and the
// value, before any servant folder is made.
TEST_F(ServantRuns, ABadWaitBoundIsRefusedAtSetUp) {
  write_command_file("master", "servants = 2 ;\n");
  for (const std::string value : {"15s", "0", "abc", "", "-5", "+5", " 5", "2147483648", "99999999999999999999"}) {
    SCOPED_TRACE("KOPA_SERVANT_WAIT=\"" + value + "\"");
    const scoped_env env("KOPA_SERVANT_WAIT", value);
    const e2e::run_result r = run({"-cmf", "master.cmf"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    for (const std::string& said :
         {" %% The environment variable KOPA_SERVANT_WAIT is \"" + value + "\":\n"
          "    the longest wait for a servant must be a positive whole number of seconds (at most 2147483647).",
          std::string("(E-Bad value of KOPA_SERVANT_WAIT)")})
      EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;
    for (const std::string k : {"2", "3"}) EXPECT_FALSE(fs::exists(dir / ("master-ms" + k)));
  }
}


// A master whose servant fails stops with exit 1, keeps its LOG file and leaves none of
// its output files:
// - a launch command that stands in for the servant makes its Running and Finished files
//   and nothing else: the master finds no LOG file of the servant and says so;
// - a servant that fails before it has a LOG file: its standard-error file says why;
// - a servant that stops with an error (its master's set file taken away before it
//   starts) tells its master in its master-stop file, and its LOG file is appended to the
//   master's.
// A servant that left no LOG file is not sent to one: the master names no LOG file.
TEST_F(ServantRuns, AMasterWhoseServantFailsStopsWithoutResults) {
  struct failing_case {
    const char* script;
    std::string launch;
    std::vector<std::string> said;  // in the master's output
    const char* servant_log;        // in the servant's LOG, appended to the master's (or nullptr)
  };
  // A launch command that fails as a scheduler or the loader fails, before the servant
  // runs: its message on standard error and its exit status.
  const auto refused = [](const std::string& message, int status) {
    const std::string code = std::to_string(status);
    return failing_case{
        "refused.py",
        "import sys\n"
        "sys.stderr.write('" + message + "\\n')\n"
        "sys.exit(" + code + ")\n",
        {"has terminated abnormally (its process ended with exit status " + code + ").",
         " %% The servant doing multi-step calculation 3 left no LOG file in its folder master-ms3.",
         "    [The end of its standard-error file master-ms3/servant-stderror.ms0 follows.]", "    | " + message,
         "(E-Servant job has terminated abnormally)"},
        nullptr};
  };
  // A launch command that damages the servant's digests file (Python's `change` of its
  // bytes d) before it starts the servant.
  const auto damaged_digests = [](const std::string& change) {
    return failing_case{"digests.py",
                        "import os, sys\n"
                        "folder = sys.argv[-1].split('=', 1)[1]\n"
                        "name = os.path.join(folder, 'servant-digests.ms0')\n"
                        "d = bytearray(open(name, 'rb').read())\n" +
                            change +
                            "\n"
                            "open(name, 'wb').write(d)\n"
                            "os.execv(sys.argv[1], sys.argv[1:])\n",
                        {"    [Its message: E-Servant digests file damaged]",
                         "    |   %% The file master-ms3/servant-digests.ms0",
                         "(E-Stopping because a servant has stopped with fatal error)"},
                        nullptr};
  };
  // A launch command that changes the lowest byte of the first value of header `header` of
  // the servant's file `file` before it starts the servant.
  const auto damaged = [](const std::string& file, const std::string& header) {
    return failing_case{
        "damaged.py",
        "import os, struct, sys\n"
        "folder = sys.argv[-1].split('=', 1)[1]\n"
        "name = os.path.join(folder, '" + file + "')\n"
        "d = bytearray(open(name, 'rb').read())\n"
        "recs, i = [], 0\n"
        "while i < len(d):\n"
        "    n = struct.unpack('<i', d[i:i + 4])[0]\n"
        "    recs.append(i + 4)\n"
        "    i += n + 8\n"
        "k = [j for j, o in enumerate(recs) if d[o:o + 4] == b'" + header + "'][0]\n"
        "d[recs[k + 2] + 32] ^= 1\n"
        "open(name, 'wb').write(d)\n"
        "os.execv(sys.argv[1], sys.argv[1:])\n",
        {"    [Its message: E-Servant work file damaged: " + file + "]", "    |   %% The file master-ms3/" + file,
         "    |     is not the one the master wrote: it has been damaged since.",
         "(E-Stopping because a servant has stopped with fatal error)"},
        nullptr};
  };
  const failing_case cases[] = {
      {"no_log.py",
       "import os, re, sys\n"
       "folder = sys.argv[-1].split('=', 1)[1]\n"
       "job = open(os.path.join(folder, 'servant-job.ms0'), 'rb').read()\n"
       "token = re.search(rb'[A-Za-z0-9._-]+:[0-9]+:[0-9]+:[0-9a-f]{16}', job).group().decode()\n"
       "for name, text in (('servant-running.ms0', 'Running'), ('servant-finished.ms0', 'Finished')):\n"
       "    open(os.path.join(folder, name), 'w').write(text + '\\nrun ' + token + '\\n')\n",
       {"left no LOG file in its folder master-ms3.",
        "   [Its standard-error file master-ms3/servant-stderror.ms0 is empty.]", "(E-Servant job left no LOG file)"},
       nullptr},
      // A servant that fails before its LOG file is made (its Command file taken away):
      // the master says which servant failed and why, from its standard-error file.
      {"no_cmf.py",
       "import os, sys\n"
       "folder = sys.argv[-1].split('=', 1)[1]\n"
       "os.remove(os.path.join(folder, 'servant-cmf.cmf'))\n"
       "os.execv(sys.argv[1], sys.argv[1:])\n",
       {"    [Its message: E-Unable to open Command file]",
        " %% The servant doing multi-step calculation 3 left no LOG file in its folder master-ms3.",
        "    [The end of its standard-error file master-ms3/servant-stderror.ms0 follows.]",
        "    |  (E-Unable to open Command file)", "(E-Stopping because a servant has stopped with fatal error)"},
       nullptr},
      {"no_sets.py",
       "import os, sys\n"
       "folder = sys.argv[-1].split('=', 1)[1]\n"
       "os.remove(os.path.join(folder, 'servant-set.ms0'))\n"
       "os.execv(sys.argv[1], sys.argv[1:])\n",
       {"Servant running KMSTSL=3 has had fatal error",
        "(E-Stopping because a servant has stopped with fatal error)"},
       "E-Unable to open Slave Set file"},
      // Files the master wrote for its servant, damaged in the lowest byte of one value (a
      // shock, a coefficient's value of the master's first step, the first-step solution):
      // the servant finds each is not the file its master wrote and stops naming it.
      damaged("servant-output.swk", "SHOC"),
      damaged("servant-slc.ms0", "SVRV"),
      damaged("servant-job.ms0", "MSTS"),
      // The digests file itself: one digit of a digest changed, a line taken away, empty.
      damaged_digests("d[d.index(b' ') + 1] ^= 1"),
      damaged_digests("d = d[d.index(b'\\n') + 1:]"),
      damaged_digests("d = bytearray()"),
      refused("srun: error: Unable to allocate resources: launch refused", 3),
      refused("sage: error while loading shared libraries: libgomp.so.1: cannot open shared object file", 127),
  };
  for (const failing_case& c : cases) {
    fs::remove(dir / "master.log");
    fs::remove_all(dir / "master-ms3");
    const e2e::run_result master = master_launching_through(c.script, c.launch);
    EXPECT_EQ(master.exit_code, 1) << c.script << "\n" << master.out;
    for (const std::string& s : c.said) EXPECT_NE(master.out.find(s), std::string::npos) << s << "\n" << master.out;
    // Its lines as lines, not with the marks of a line end.
    EXPECT_EQ(master.out.find("\\n"), std::string::npos) << c.script << "\n" << master.out;
    ASSERT_TRUE(fs::exists(dir / "master.log")) << c.script;
    if (!c.servant_log) {
      EXPECT_EQ(master.out.find("servant-log.ms0"), std::string::npos) << c.script << master.out;
    }
    if (c.servant_log) {
      const std::string log = kopa_test::read_file(dir / "master.log");
      const size_t servant = log.find("&&& SERVANT LOG && Begin servant log file for multi-step calculation number 3");
      ASSERT_NE(servant, std::string::npos) << log;
      EXPECT_NE(log.find(c.servant_log, servant), std::string::npos) << c.script;
    }
    EXPECT_FALSE(fs::exists(dir / "master.sl4")) << c.script;
    EXPECT_EQ(fs::file_size(dir / "master.upd"), 0u) << c.script;
    EXPECT_TRUE(fs::exists(dir / "master_summary.har")) << c.script;
    EXPECT_FALSE(fs::exists(dir / "master-ms3" / "servant-output")) << c.script;
    // A servant that failed early left its temporary LOG file in its own folder.
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_FALSE(e.path().filename().string().starts_with("qdxx")) << c.script << " " << e.path();
  }
}

// A servant output damaged after its servant wrote it (the launch command changes one byte,
// or sets a residual ratio, once its servant has ended; under debug option 143 the master
// waits for that end): the master checks what it reads, every header's size against this
// simulation's, the residual ratios, and the values against the digest the servant wrote
// beside them, and stops naming the file, without results.
TEST_F(ServantRuns, ADamagedServantOutputStopsTheMasterNamingIt) {
  // The launch script: FLIP names the header, the byte and what is done to it.
  const std::string script =
      "import os, struct, subprocess, sys\n"
      "folder = sys.argv[-1].split('=', 1)[1]\n"
      "code = subprocess.call(sys.argv[1:])\n"
      "name = os.path.join(folder, 'servant-output')\n"
      "d = bytearray(open(name, 'rb').read())\n"
      "recs, i = [], 0\n"
      "while i < len(d):\n"
      "    n = struct.unpack('<i', d[i:i + 4])[0]\n"
      "    recs.append((i + 4, n))\n"
      "    i += n + 8\n"
      "header, what = os.environ['FLIP'].split()\n"
      "k = [j for j, (o, n) in enumerate(recs) if d[o:o + n] == header.encode()][0]\n"
      "def largest(o, n, size, form):\n"
      "    # the most significant byte of the value of largest magnitude\n"
      "    count = (n - 32) // size\n"
      "    v = struct.unpack('<%d%s' % (count, form), bytes(d[o + 32:o + 32 + size * count]))\n"
      "    j = max(range(count), key=lambda j: abs(v[j]))\n"
      "    return o + 32 + size * j + size - 1\n"
      "if what == 'name':\n"
      "    at = recs[k][0] + 3\n"
      "elif what == 'rows':\n"
      "    at = recs[k + 1][0] + 84\n"
      "elif header == 'MSTD':\n"
      "    end = [j for j in range(k, len(recs)) if d[recs[j][0]:recs[j][0] + 8] == b'    END '][0]\n"
      "    at = largest(recs[end - 1][0], recs[end - 1][1], 8, 'd')\n"
      "elif header == 'DGST':\n"
      "    at = recs[k + 2][0] + recs[k + 2][1] - 1\n"
      "else:\n"
      "    at = largest(recs[k + 2][0], recs[k + 2][1], 4, 'f')\n"
      "if what in ('nan', 'inf', '-inf', '-1'):\n"
      "    struct.pack_into('<f', d, at - 3, float(what))\n"
      "else:\n"
      "    d[at] ^= 1\n"
      "open(name, 'wb').write(d)\n"
      "sys.exit(code)\n";
  struct damage_case {
    const char* flip;
    std::string why;
  };
  const std::string changed = "its values are not those the servant wrote (their digest, header \"DGST\", differs)";
  const std::string bad_ratio =
      "its header \"MXRR\" holds a residual ratio that is not a finite number of zero or more";
  const damage_case cases[] = {
      {"MSTD value", changed},
      {"MSTS value", changed},
      {"MSTS rows", "its header \"MSTS\" is not of the size of this simulation"},
      {"MXRR name", "it has no header \"MXRR\""},
      // A residual ratio with its exponent changed: a ratio as good as any.
      {"MXRR value", changed},
      {"MXRR nan", bad_ratio},
      {"MXRR inf", bad_ratio},
      {"MXRR -inf", bad_ratio},
      {"MXRR -1", bad_ratio},
      {"DGST value", changed},
      {"DGST name", "it has no header \"DGST\""},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.flip);
    fs::remove_all(dir / "master-ms3");
    const scoped_env flip("FLIP", c.flip);
    const e2e::run_result master = master_launching_through("damage.py", script, "debug options = 143 ;\n");
    EXPECT_EQ(master.exit_code, 1) << master.out << master.err;
    for (const std::string& s :
         {std::string(" %% The output file of the servant doing multi-step calculation 3,\n"
                      "    master-ms3/servant-output, is damaged: ") +
              c.why + ".",
          std::string(" (E-Servant output file is damaged)")})
      EXPECT_NE(master.out.find(s), std::string::npos) << s << "\n" << master.out;
    // The updated data file is the empty one the start of the run made.
    EXPECT_FALSE(fs::exists(dir / "master.sl4"));
    EXPECT_EQ(fs::file_size(dir / "master.upd"), 0u);
  }
}

// A servant writes only in its own folder (and in TEMP): traced by strace (the launch
// command), every file it creates, opens for writing, renames or deletes lies there; its
// temporary LOG file, temporary files and intermediate data versions included. Skipped
// where strace cannot trace.
TEST_F(ServantRuns, AServantWritesOnlyInItsOwnFolder) {
  if (std::system("strace -f -qq -e trace=openat true > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot trace here";
  const fs::path trace = dir / "temp" / "servant.trace";
  write_command_file("master", "servants = 1 ;\n");
  const scoped_env launch("KOPA_SERVANT_LAUNCH",
                          "strace -f -qq -e trace=openat,creat,truncate,unlink,unlinkat,rename,renameat,renameat2,"
                          "mkdir,mkdirat -o " + trace.string());
  const e2e::run_result master = run({"-cmf", "master.cmf"});
  ASSERT_EQ(master.exit_code, 0) << master.out;
  std::ifstream in(trace);
  ASSERT_TRUE(in) << trace;
  const fs::path folder = fs::weakly_canonical(dir), own = folder / "master-ms3", temp = folder / "temp";
  const auto inside = [](const fs::path& p, const fs::path& f) {
    const auto [a, b] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return a == f.end();
  };
  int32_t writes = 0;
  for (std::string line; std::getline(in, line);) {
    const bool writing = line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos ||
                         line.find("O_CREAT") != std::string::npos || line.find("openat(") == std::string::npos;
    const size_t q = line.find('"');
    if (!writing || q == std::string::npos || line.find("ENOENT") != std::string::npos) continue;
    const fs::path named = line.substr(q + 1, line.find('"', q + 1) - q - 1);
    const fs::path p = fs::weakly_canonical(named.is_absolute() ? named : folder / named);
    if (!inside(p, folder)) continue;  // /proc, /dev: not the master's
    ++writes;
    EXPECT_TRUE(inside(p, own) || inside(p, temp)) << line;
  }
  EXPECT_GT(writes, 0);  // the trace saw the servant's own files
}

// When the master stops, it ends the servants still running: the processes it started are
// gone when it ends, whether a servant failed (the other one's launch command waits a
// minute before it starts its servant) or the master was told to stop (SIGTERM).
TEST_F(ServantRuns, AStoppingMasterEndsTheServantsItStarted) {
  // Each launch command writes its process id; servant 3's fails at once when asked to.
  const std::string script =
      "import os, sys, time\n"
      "k = sys.argv[-1][len('-servant')]\n"
      "open(os.path.join(os.getcwd(), 'launcher' + k + '.pid'), 'w').write(str(os.getpid()))\n"
      "if k == '3' and os.environ.get('FAIL3'):\n"
      "    sys.exit(3)\n"
      "time.sleep(60)\n"
      "os.execv(sys.argv[1], sys.argv[1:])\n";
  std::ofstream(dir / "slow.py") << script;
  write_command_file("master", "servants = 2 ;\n");
  const auto gone = [&](const std::string& k) {
    std::ifstream in(dir / ("launcher" + k + ".pid"));
    pid_t pid = 0;
    in >> pid;
    return pid > 0 && ::kill(pid, 0) == -1 && errno == ESRCH;
  };
  const auto launched = [&] { return fs::exists(dir / "launcher2.pid") && fs::exists(dir / "launcher3.pid"); };
  {
    SCOPED_TRACE("a servant that failed");
    const scoped_env launch("KOPA_SERVANT_LAUNCH", "python3 " + (dir / "slow.py").string());
    const scoped_env fail("FAIL3", "1");
    const auto began = std::chrono::steady_clock::now();
    const e2e::run_result master = run({"-cmf", "master.cmf"});
    EXPECT_EQ(master.exit_code, 1) << master.out;
    EXPECT_NE(master.out.find("(E-Servant job has terminated abnormally)"), std::string::npos) << master.out;
    EXPECT_NE(master.out.find(" [Ending the servant for multi-step calculation 2.]"), std::string::npos)
        << master.out;
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
    EXPECT_TRUE(gone("2"));
  }
  {
    SCOPED_TRACE("SIGTERM");
    for (const char* k : {"2", "3"}) fs::remove(dir / (std::string("launcher") + k + ".pid"));
    std::ofstream(dir / "empty.txt").close();
    const pid_t pid = e2e::start_program(SAGE_BINARY, dir, {"-cmf", "master.cmf"}, dir / "empty.txt", dir / "out.txt",
                                         dir / "err.txt",
                                         {"KOPA_SERVANT_LAUNCH=python3 " + (dir / "slow.py").string(),
                                          "TEMP=" + (dir / "temp").string()});
    ASSERT_GT(pid, 0);
    const auto began = std::chrono::steady_clock::now();
    while (!launched() && std::chrono::steady_clock::now() - began < std::chrono::seconds(60))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(launched());
    ::kill(pid, SIGTERM);
    EXPECT_EQ(e2e::wait_exit_code(pid), 128 + SIGTERM);
    const std::string out = kopa_test::read_file(dir / "out.txt");
    for (const char* k : {"2", "3"}) {
      EXPECT_NE(out.find(std::string(" [Ending the servant for multi-step calculation ") + k + ".]"),
                std::string::npos)
          << out;
      EXPECT_TRUE(gone(k)) << k;
    }
  }
}

// A master run on data large enough that its servants compute for seconds under the
// sanitizers, started in the background, and what the processes of its folder do.
class BusyMaster : public ServantRuns {
 protected:
  void SetUp() override {
    ServantRuns::SetUp();
    data = auxwriter::sage_data({busy_commodities, 2, 2, 1}, "basedata.har");
    auxwriter::write_input_files(data, dir / "data");
  }
  // A check that failed may leave a master or servant of the test running: they are ended
  // (by process id) before the folder goes.
  void TearDown() override {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !pids_in_folder().empty() && std::chrono::steady_clock::now() < end;) {
      for (const pid_t pid : pids_in_folder()) ::kill(pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const pid_t pid : masters) e2e::exit_code_if_ended(pid);
    ServantRuns::TearDown();
  }
  static constexpr int32_t busy_commodities = 30;
  std::vector<pid_t> masters;  // the masters started in the background
  // A shock added to the example's.
  static std::string shocks(int32_t fac2) { return "shock xbar(\"fac2\") = " + std::to_string(fac2) + " ;\n"; }
  // Starts a master of two servants with Command file `name`, its output into `out`.out
  // (`name`.out without one).
  pid_t start_master(const std::string& name, std::string out = "") {
    if (out.empty()) out = name;
    fs::create_directories(dir / "temp");
    std::ofstream(dir / "empty.txt").close();
    const pid_t pid = e2e::start_program(SAGE_BINARY, dir, {"-cmf", name + ".cmf"}, dir / "empty.txt",
                                         dir / (out + ".out"), dir / (out + ".err"),
                                         {"TEMP=" + (dir / "temp").string()});
    masters.push_back(pid);
    return pid;
  }
  // Whether servant k of the run `name` has left its exchange file `file`.
  bool servant_left(const std::string& name, int k, const char* file) {
    return fs::exists(dir / (name + "-ms" + std::to_string(k)) / file);
  }
  // Waits until both servants of master `pid` have started (their Running files); false
  // when the master ended first.
  bool servants_started(pid_t pid, const std::string& name) {
    const auto started = [&] {
      return servant_left(name, 2, "servant-running.ms0") && servant_left(name, 3, "servant-running.ms0");
    };
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
         !started() && std::chrono::steady_clock::now() < end;) {
      if (e2e::exit_code_if_ended(pid)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return started();
  }
  // The process id of servant k of the run `name`: the program running with its word in
  // the test's folder (tests run side by side give their runs the same names).
  pid_t servant_pid(const std::string& name, int k) {
    const std::string word = "-servant" + std::to_string(k) + "=" + name + "-ms" + std::to_string(k);
    std::error_code ec;
    const fs::path here = fs::canonical(dir, ec);
    for (const auto& e : fs::directory_iterator("/proc")) {
      if (fs::read_symlink(e.path() / "exe", ec) != fs::canonical(SAGE_BINARY) || ec) continue;
      if (fs::read_symlink(e.path() / "cwd", ec) != here || ec) continue;
      const std::string cmdline = e2e::slurp(e.path() / "cmdline");
      if (cmdline.find(word) != std::string::npos) return static_cast<pid_t>(std::stol(e.path().filename().string()));
    }
    return 0;
  }
  // Whether process pid runs (a process that has ended and waits to be reaped does not).
  static bool runs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
  }
  // The processes running in the test's folder (its masters, servants and launch
  // commands).
  std::vector<pid_t> pids_in_folder() {
    std::vector<pid_t> found;
    std::error_code ec;
    const fs::path here = fs::canonical(dir, ec);
    if (ec) return found;
    for (const auto& e : fs::directory_iterator("/proc")) {
      const std::string pid = e.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos || !runs(std::stoi(pid))) continue;
      const fs::path cwd = fs::read_symlink(e.path() / "cwd", ec);
      if (!ec && cwd == here) found.push_back(std::stoi(pid));
    }
    return found;
  }
  // The same with their command words: none of either run may be left (a servant that
  // has made its Finished file may still be ending when its master has ended: they are
  // given 10 seconds).
  std::vector<std::string> processes_in_folder() {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !pids_in_folder().empty() && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::string> found;
    for (const pid_t pid : pids_in_folder())
      found.push_back(std::to_string(pid) + " " + e2e::slurp(fs::path("/proc") / std::to_string(pid) / "cmdline"));
    return found;
  }
  // The results of runs `a` and `b` are the same, value for value.
  void expect_same_results(const std::string& a, const std::string& b) {
    const int32_t n = busy_commodities;
    struct header {
      const char* file;
      const char* name;
      int32_t rows, columns;
    };
    for (const header& h : {header{"upd", "VINT", n, n}, header{"upd", "VFAC", 2, n}, header{"upd", "VFIN", n, 2},
                            header{"upd", "PTAX", n, 1}}) {
      const auto x = reals(dir / (a + "." + h.file), h.name, h.rows, h.columns);
      const auto y = reals(dir / (b + "." + h.file), h.name, h.rows, h.columns);
      ASSERT_EQ(x.size(), y.size());
      for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(x[i], y[i]) << h.name << " " << i;
    }
    EXPECT_EQ(kopa_test::read_file(dir / (a + "_summary.har")).size(),
              kopa_test::read_file(dir / (b + "_summary.har")).size());
  }
};

// A master killed with SIGKILL while its servants compute (each held from its Running file
// and let run in short slices until its LOG file shows it factorising, then held until its
// master has died): its servants end with it, and the same
// Command file run again at once in the same folder (with another shock) gives the results
// of that simulation run alone, leaving no process of either run. Started directly, a
// servant is killed with its master, even while held: it is held on through the run again
// until that run's servants have started (and are held in turn), so that a servant of the
// old kind would write its results into the folders that run has taken over. Started
// through a launch command that keeps it as its child, it is let go at once and sees within
// half a second that its master has gone; the run again waits for it to end.
TEST_F(BusyMaster, AKilledMastersServantsEndWithItAndTheRunAgainGivesTheResultsOfItsRunAlone) {
  std::ofstream(dir / "child.py") << "import subprocess, sys\nsys.exit(subprocess.call(sys.argv[1:]))\n";
  write_command_file("alone", shocks(20));
  const e2e::run_result alone = run({"-cmf", "alone.cmf"});
  ASSERT_EQ(alone.exit_code, 0) << alone.out;
  const auto hold = [](pid_t pid, int signal) { return ::kill(pid, signal) == 0; };
  const auto within = [](std::chrono::seconds limit, const std::function<bool()>& done) {
    for (auto end = std::chrono::steady_clock::now() + limit; !done() && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
  };
  struct kill_case {
    const char* name;
    std::string launch;  // KOPA_SERVANT_LAUNCH
    bool direct;
  };
  for (const kill_case& c : {kill_case{"started directly", "", true},
                             kill_case{"started through a launch command", "python3 " + (dir / "child.py").string(),
                                       false}}) {
    SCOPED_TRACE(c.name);
    const scoped_env env("KOPA_SERVANT_LAUNCH", c.launch);
    write_command_file("sim", "servants = 2 ;\n");
    const pid_t master = start_master("sim", "first");
    ASSERT_GT(master, 0);
    ASSERT_TRUE(servants_started(master, "sim")) << e2e::slurp(dir / "first.out");
    const std::array<pid_t, 2> servants{servant_pid("sim", 2), servant_pid("sim", 3)};
    ASSERT_GT(servants[0], 0);
    ASSERT_GT(servants[1], 0);
    // Held at once, then let run 10 ms at a time until each has factorised.
    for (const pid_t pid : servants) ASSERT_TRUE(hold(pid, SIGSTOP));
    const auto factorises = [&](int k) {
      return e2e::slurp(dir / ("sim-ms" + std::to_string(k)) / "servant-log.ms0")
                 .find("(Calculating the LU decomposition.)") != std::string::npos;
    };
    ASSERT_TRUE(within(std::chrono::seconds(120), [&] {
      for (int k : {2, 3})
        if (!factorises(k)) {
          hold(servants[k - 2], SIGCONT);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          hold(servants[k - 2], SIGSTOP);
        }
      return factorises(2) && factorises(3);
    }));
    ASSERT_FALSE(servant_left("sim", 2, "servant-finished.ms0") || servant_left("sim", 3, "servant-finished.ms0"));
    ASSERT_EQ(::kill(master, SIGKILL), 0);
    EXPECT_EQ(e2e::wait_exit_code(master), 128 + SIGKILL);
    const auto servants_gone = [&] { return !runs(servants[0]) && !runs(servants[1]); };
    // At once, with another shock.
    write_command_file("sim", "servants = 2 ;\n" + shocks(20));
    std::optional<int> again;
    if (c.direct) {
      EXPECT_TRUE(within(std::chrono::seconds(5), servants_gone));
      const pid_t rerun = start_master("sim", "again");
      ASSERT_GT(rerun, 0);
      // Its servants, held as soon as they have made their Running files.
      std::array<pid_t, 2> own{0, 0};
      std::optional<int> ended;  // the run's exit code when it ended before its servants started
      const bool started = within(std::chrono::seconds(120), [&] {
        for (int k : {2, 3}) {
          const pid_t pid = servant_pid("sim", k);
          if (own[k - 2] == 0 && pid != 0 && pid != servants[k - 2] && servant_left("sim", k, "servant-running.ms0"))
            own[k - 2] = hold(pid, SIGSTOP) ? pid : 0;
        }
        if (!ended) ended = e2e::exit_code_if_ended(rerun);
        return (own[0] != 0 && own[1] != 0) || ended.has_value();
      });
      for (const pid_t pid : servants) ::kill(pid, SIGCONT);
      EXPECT_TRUE(within(std::chrono::seconds(60), servants_gone));
      for (const pid_t pid : own)
        if (pid != 0) ::kill(pid, SIGCONT);
      again = ended ? ended : e2e::wait_exit_code_within(rerun, std::chrono::seconds(300));
      EXPECT_TRUE(started) << e2e::slurp(dir / "again.out");
    } else {
      for (const pid_t pid : servants) ::kill(pid, SIGCONT);
      const e2e::run_result r = run({"-cmf", "sim.cmf"});
      std::ofstream(dir / "again.out") << r.out;
      again = r.exit_code;
    }
    ASSERT_EQ(again, std::optional<int>(0)) << e2e::slurp(dir / "again.out");
    expect_same_results("alone", "sim");
    EXPECT_TRUE(servants_gone());
    EXPECT_EQ(processes_in_folder(), std::vector<std::string>{});
  }
}

// A run that finds its servant folders used by another run still running stops before it
// opens any file, naming the folder; the other run goes on and ends with its own results.
// (The other run's launch command makes each servant's Running file as the servant makes
// it, with its own process, which the servant becomes, and its master's token, and waits
// for the file "go" before it becomes the servant.)
TEST_F(BusyMaster, ARunDoesNotShareTheServantFoldersOfARunStillRunning) {
  std::ofstream(dir / "hold.py") << "import os, re, socket, sys, time\n"
                                    "folder = sys.argv[-1].split('=', 1)[1]\n"
                                    "job = open(os.path.join(folder, 'servant-job.ms0'), 'rb').read()\n"
                                    "token = re.search(rb'[A-Za-z0-9._-]+:[0-9]+:[0-9]+:[0-9a-f]{16}', job)\n"
                                    "stat = open('/proc/self/stat').read()\n"
                                    "start = stat[stat.rindex(')') + 2:].split()[19]\n"
                                    "me = socket.gethostname().replace(':', '_')[:64]\n"
                                    "running = os.path.join(folder, 'servant-running.ms0')\n"
                                    "open(running + '.part', 'w').write('Running\\nprocess %s:%d:%s\\nrun %s\\n'"
                                    " % (me, os.getpid(), start, token.group().decode()))\n"
                                    "os.rename(running + '.part', running)\n"
                                    "open(folder + '.held', 'w').close()\n"
                                    "while not os.path.exists('go'):\n"
                                    "    time.sleep(0.02)\n"
                                    "os.execv(sys.argv[1], sys.argv[1:])\n";
  write_command_file("alone");
  const e2e::run_result alone = run({"-cmf", "alone.cmf"});
  ASSERT_EQ(alone.exit_code, 0) << alone.out;
  write_command_file("sim", "servants = 2 ;\n");
  pid_t first = 0;
  {
    const scoped_env env("KOPA_SERVANT_LAUNCH", "python3 " + (dir / "hold.py").string());
    first = start_master("sim");
  }
  ASSERT_GT(first, 0);
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
       !(fs::exists(dir / "sim-ms2.held") && fs::exists(dir / "sim-ms3.held")) &&
       std::chrono::steady_clock::now() < end && !e2e::exit_code_if_ended(first);)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const bool held = fs::exists(dir / "sim-ms2.held") && fs::exists(dir / "sim-ms3.held");
  const e2e::run_result second = run({"-cmf", "sim.cmf"});
  std::ofstream(dir / "go").close();
  const std::optional<int> code = e2e::wait_exit_code_within(first, std::chrono::seconds(300));
  ASSERT_TRUE(held) << e2e::slurp(dir / "sim.out");
  EXPECT_EQ(second.exit_code, 1) << second.out;
  EXPECT_NE(second.out.find(" %% The servant work folder 'sim-ms2' is in use by another run"), std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find("(E-Servant folder in use by another run)"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("(Writing output to log file"), std::string::npos) << second.out;
  ASSERT_EQ(code, std::optional<int>(0)) << e2e::slurp(dir / "sim.out");
  // The first run's LOG file is whole: the second did not open it.
  const std::string log = kopa_test::read_file(dir / "sim.log");
  EXPECT_NE(log.find("Beginning the preliminary pass"), std::string::npos);
  EXPECT_NE(log.find("(The program has completed without error.)"), std::string::npos);
  expect_same_results("alone", "sim");
  EXPECT_EQ(processes_in_folder(), std::vector<std::string>{});
}

// Files another run's servant left in the folder (they lack this master's token: the
// launch command writes them just before it starts the servant) are not taken: the master
// waits for its own servant and gives the results of the simulation run alone.
TEST_F(ServantRuns, AMasterTakesNoFileOfAnotherRunsServant) {
  write_command_file("alone");
  const e2e::run_result alone = run({"-cmf", "alone.cmf"});
  ASSERT_EQ(alone.exit_code, 0) << alone.out;
  struct stale_case {
    const char* file;
    const char* text;
  };
  for (const stale_case& c : {stale_case{"servant-finished.ms0", "Finished"},
                              stale_case{"master-stop", "E-Unable to open Slave Set file"}}) {
    SCOPED_TRACE(c.file);
    fs::remove_all(dir / "master-ms3");
    const e2e::run_result master = master_launching_through(
        "stale.py", "import os, sys\n"
                    "folder = sys.argv[-1].split('=', 1)[1]\n"
                    "open(os.path.join(folder, '" + std::string(c.file) + "'), 'w').write('" + c.text + "\\n')\n"
                    "os.execv(sys.argv[1], sys.argv[1:])\n");
    ASSERT_EQ(master.exit_code, 0) << master.out;
    EXPECT_EQ(master.out.find("has already finished"), std::string::npos) << master.out;
    EXPECT_EQ(reals(dir / "master.upd", "VINT", 3, 3), reals(dir / "alone.upd", "VINT", 3, 3));
    EXPECT_EQ(reals(dir / "master.upd", "VFAC", 2, 3), reals(dir / "alone.upd", "VFAC", 2, 3));
    EXPECT_EQ(reals(dir / "master.sl4", "CUMS", 37, 1), reals(dir / "alone.sl4", "CUMS", 37, 1));
  }
}

// A master that refuses a servant folder stops before it opens or deletes any file: the
// files of the run before it in the folder stay as they were, byte for byte.
TEST_F(ServantRuns, AMasterThatRefusesItsServantFolderKeepsTheFilesOfTheRunBefore) {
  struct refusal_case {
    const char* name;
    std::function<void()> make;  // the folder sim-ms2 as the user left it
    const char* status;
  };
  const refusal_case cases[] = {
      {"user's folder",
       [&] {
         fs::create_directories(dir / "sim-ms2");
         std::ofstream(dir / "sim-ms2" / "x").close();
       },
       "E-Servant folder exists with other files"},
      {"file", [&] { std::ofstream(dir / "sim-ms2") << "mine\n"; }, "E-Servant folder name is a file"},
  };
  write_command_file("sim", "DWS = yes ;\ndisplay file = sim.dis ;\n");
  const e2e::run_result before = run({"-cmf", "sim.cmf"});
  ASSERT_EQ(before.exit_code, 0) << before.out;
  const auto files = [&] {
    std::map<std::string, std::string> f;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && !e.path().string().starts_with((dir / "temp").string()))
        f[fs::relative(e.path(), dir).string()] = kopa_test::read_file(e.path());
    return f;
  };
  for (const refusal_case& c : cases) {
    c.make();
    const std::map<std::string, std::string> kept = files();
    for (const char* f : {"sim.sl4", "sim.slc", "sim.dis", "sim.log", "sim.upd"})
      ASSERT_EQ(kept.count(f), 1u) << c.name << " " << f;
    const e2e::run_result r = run({"-cmf", "sim.cmf", "-serv2"});
    EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(std::string("(") + c.status + ")"), std::string::npos) << c.name << "\n" << r.out;
    // (The run's terminal output and its temporary LOG file are new files of its own.)
    const std::map<std::string, std::string> after = files();
    for (const auto& [name, bytes] : kept) {
      if (name == "stdout.txt" || name == "stderr.txt") continue;
      const auto it = after.find(name);
      ASSERT_NE(it, after.end()) << c.name << " " << name;
      EXPECT_TRUE(it->second == bytes) << c.name << " " << name;
    }
    fs::remove_all(dir / "sim-ms2");
  }
}

// A servant folder that names a process still running is refused, although its files go
// while the run waits for that process to end (a master that still runs removes its
// folders when its servants are done): the run waits for the processes it found, not for
// the folder's files.
TEST_F(ServantRuns, AFolderInUseIsRefusedThoughItsFilesGoWhileTheRunWaits) {
  std::ofstream(dir / "empty.txt").close();
  const pid_t other =
      e2e::start_program("/bin/sleep", dir, {"60"}, dir / "empty.txt", dir / "sleep.out", dir / "sleep.err");
  ASSERT_GT(other, 0);
  // Ended (by its process id) also when a check below fails.
  const std::unique_ptr<const pid_t, void (*)(const pid_t*)> ends(&other, [](const pid_t* pid) {
    ::kill(*pid, SIGKILL);
    e2e::wait_exit_code(*pid);
  });
  // Its identity as the servant's Running file gives it: host, process id, start.
  std::istringstream stat(e2e::slurp(fs::path("/proc") / std::to_string(other) / "stat"));
  std::string field;
  for (int n = 1; n <= 22 && stat >> field; ++n) {
  }
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const fs::path folder = dir / "run-ms2";
  fs::create_directories(folder);
  std::ofstream(folder / mslave::cmf_short).close();
  std::ofstream(folder / mslave::running_short)
      << "Running\nprocess " << std::string(host).substr(0, 64) << ":" << other << ":" << field << "\n";
  const fs::path was = fs::current_path();
  fs::current_path(dir);
  std::thread remover([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::error_code ec;
    fs::remove_all(folder, ec);
  });
  std::string e(70, ' ');
  const kopa_test::outcome r =
      kopa_test::run_captured([&] { mslave_methods::check_servant_folder("run-ms2", e); });
  remover.join();
  fs::current_path(was);
  EXPECT_TRUE(r.stopped) << r.out;
  EXPECT_NE(r.out.find(" %% The servant work folder 'run-ms2' is in use by another run"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(process " + std::to_string(other) + ")"), std::string::npos) << r.out;
  EXPECT_NE(r.text.find("E-Servant folder in use by another run"), std::string::npos) << r.text;
}

// A servant started by hand in a folder its master would have written: the Command file,
// the auxiliary files, a job file and the work files a master gives its servant (its shock
// work file, taken from the folder a master kept, and empty files the servant writes).
class HandStartedServant : public ServantRuns {
 protected:
  fs::path w;
  void SetUp() override {
    ServantRuns::SetUp();
    w = dir / "w";
    fs::create_directories(w);
  }
  // The folder of the servant of a master run, kept (debug option 124).
  fs::path masters_servant_folder() {
    if (!fs::exists(dir / "master-ms3")) {
      write_command_file("master", "servants = 1 ;\ndebug options = 124 ;\n");
      const e2e::run_result master = run({"-cmf", "master.cmf"});
      EXPECT_EQ(master.exit_code, 0) << master.out;
    }
    return dir / "master-ms3";
  }
  // The work files (the servant's run deletes them at its end).
  void give_work_files() {
    for (const char* name : {"servant-output.swk", "servant-slc.ms0"})
      fs::copy_file(masters_servant_folder() / name, w / name, fs::copy_options::overwrite_existing);
    std::ofstream(w / "servant-output.pwk").close();
    // The IWK file of a simulation of several subintervals.
    constexpr int32_t unit = 93;
    kopa_test::open_har(unit, w / "servant-output.iwk", true);
    kopa_test::close_har(unit);
  }
  void prepare(const std::string& more, int32_t ksint, int32_t nsint = 2) {
    give_work_files();
    write_command_file("cmf", more);
    fs::copy_file(dir / "cmf.cmf", w / "servant-cmf.cmf");
    const fs::path sage = SAGE_BINARY;
    fs::copy_file(sage.string() + ".axs", w / "servant-xs.axs");
    fs::copy_file(sage.string() + ".axt", w / "servant-xt.axt");
    prepare_job(ksint, nsint);
  }
  // The solution columns of a servant's calculation on its output file ("MSTS").
  static std::vector<float> calculation_results(const fs::path& file) {
    constexpr int32_t unit = 94;
    kopa_test::open_har(unit, file);
    int32_t n = 0;
    std::string e(70, ' ');
    hahmd1(unit, "MSTS", n, e);
    kopa_test::close_har(unit);
    return reals(file, "MSTS", n, 1);
  }
  // Copies the header-array file `from` to `to` with the values of its integer header
  // `header` changed by `change` (left out without one).
  static void with_ints_changed(const fs::path& from, const fs::path& to, const std::string& header,
                                const std::function<void(std::vector<int32_t>&)>& change) {
    const std::string whole = kopa_test::read_file(from);
    std::vector<std::string> names;
    for (size_t at = 0; at + 8 <= whole.size(); at += 8 + static_cast<size_t>(har_bytes::get_i32(whole, at)))
      if (har_bytes::get_i32(whole, at) == 4) names.push_back(whole.substr(at + 4, 4));
    constexpr int32_t in = 96, out = 97;
    kopa_test::open_har(in, from);
    kopa_test::open_har(out, to, true);
    std::string e(70, ' '), lname;
    for (const std::string& h : names) {
      if (h != header) {
        qdtrhd(h, in, out, e);
        continue;
      }
      if (!change) continue;
      int32_t n = 0;
      hahmd1(in, h, n, e);
      std::vector<int32_t> values(static_cast<size_t>(n), 0);
      getimc(in, h, values, n, 1, n, 1, lname, e);
      change(values);
      putim(out, h, values, n, 1, n, 1, "Changed values", e);
    }
    kopa_test::close_har(in);
    kopa_test::close_har(out);
    ASSERT_NE(e[0], 'E') << e;
  }
  // Copies the header-array file `from` to `to` without its header `header`.
  static void without_header(const fs::path& from, const fs::path& to, const std::string& header) {
    with_ints_changed(from, to, header, {});
  }
  // The job file of the master whose folder was kept, as a job file written by hand has it:
  // without the token of that master's run, which has ended.
  void give_masters_job() {
    without_header(masters_servant_folder() / "servant-job.ms0", w / "servant-job.ms0", "MTOK");
  }
  // The job file for subinterval ksint of nsint.
  void prepare_job(int32_t ksint, int32_t nsint = 2) {
    std::string e(70, ' ');
    constexpr int32_t unit = 92;
    kopa_test::open_har(unit, w / "servant-job.ms0", true);
    putim(unit, "PSP1", std::vector<int32_t>{0}, 1, 1, 1, 1, "Master does post-simulation pass 1", e);
    putcv(unit, "MCMF", std::vector<std::string>{fixed_field::fit("cmf.cmf", 512)}, 1, 1, 1, 512, "Master's CMF", e);
    putim(unit, "KSNT", std::vector<int32_t>{ksint, ksint}, 2, 1, 2, 1, "Subinterval", e);
    const double n = nsint;
    put_doubles(unit, "SIDN", std::vector<double>{(ksint - 1) / n, 1 / n, ksint / n}, "Subinterval values", e);
    kopa_test::close_har(unit);
    ASSERT_NE(e[0], 'E') << e;
  }
};

// The servant start of the command line: its Running file and line, then (without a job
// file) the failure told to the master in its master-stop file, and its Finished file.
TEST_F(HandStartedServant, ServantStartMakesItsRunningFileAndTellsItsMasterWhyItStops) {
  write_command_file("cmf");
  fs::copy_file(dir / "cmf.cmf", w / "servant-cmf.cmf");
  const fs::path sage = SAGE_BINARY;
  fs::copy_file(sage.string() + ".axs", w / "servant-xs.axs");
  fs::copy_file(sage.string() + ".axt", w / "servant-xt.axt");
  // The files its master gives it (the job file is looked for once they are open).
  give_work_files();
  const e2e::run_result r = run({"-servant2=w"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find(" [Servant Running file created at "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("E-Unable to open Slave Job file"), std::string::npos) << r.out;
  // (Its Running file names its process, for a run that finds the folder.)
  const std::vector<std::string> running = kopa_test::read_lines(w / "servant-running.ms0");
  ASSERT_EQ(running.size(), 2u);
  EXPECT_EQ(running[0], "Running");
  EXPECT_EQ(running[1].rfind("process ", 0), 0u) << running[1];
  EXPECT_EQ(kopa_test::read_lines(w / "servant-finished.ms0"), std::vector<std::string>{"Finished"});
  const auto stop = kopa_test::read_lines(w / "master-stop");
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_EQ(stop[0].rfind("E-Unable to open Slave Job file", 0), 0u) << stop[0];
  EXPECT_TRUE(fs::exists(w / "servant-log.ms0"));
  // No half-written exchange file is left behind.
  for (const auto& e : fs::directory_iterator(w)) EXPECT_NE(e.path().extension(), ".part") << e.path();
}

// A servant whose job file names a master run that has ended (a master's kept folder)
// stops at its start and writes nothing: no Running, LOG, master-stop or Finished file
// (only the temporary LOG file it opened before it read its job file stays).
TEST_F(HandStartedServant, OfAMasterThatHasEndedStopsAtOnceWritingNothing) {
  prepare("", 1, 1);
  fs::copy_file(masters_servant_folder() / "servant-job.ms0", w / "servant-job.ms0",
                fs::copy_options::overwrite_existing);
  fs::copy_file(masters_servant_folder() / "servant-set.ms0", w / "servant-set.ms0");
  const std::set<std::string> before = sage_test::tree(w);
  const e2e::run_result r = e2e::run_program(SAGE_BINARY, dir, {"-servant3=w"});
  EXPECT_EQ(r.exit_code, 128 + SIGKILL) << r.out;
  EXPECT_NE(r.err.find("The master run of this servant has ended"), std::string::npos) << r.err;
  std::set<std::string> after = sage_test::tree(w);
  std::erase_if(after, [](const std::string& name) { return name.starts_with("qdxx"); });
  EXPECT_EQ(after, before);
}

// Told to stop by its master (its servant-stop file, tested at each pass under debug
// option 142), a servant ends its simulation and its run without error and without output.
TEST_F(HandStartedServant, EndsWithoutErrorWhenToldToStop) {
  prepare("debug options = 142 ;\n", 1);
  std::ofstream(w / "servant-stop") << "slave-stop\n";
  std::ofstream(dir / "answers.txt") << std::string(40, '\n');
  const e2e::run_result r = e2e::run_program(SAGE_BINARY, dir, {"-servant2=w"}, dir / "answers.txt");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Is servant doing KMSTSL=2. C/R to continue"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" [Servant running KMSTSL=2 has been told to stop by the master program.]"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(w / "servant-stop"));
  EXPECT_FALSE(fs::exists(w / "servant-output"));
  EXPECT_FALSE(fs::exists(w / "master-stop"));
  EXPECT_EQ(kopa_test::read_lines(w / "servant-finished.ms0"), std::vector<std::string>{"Finished"});
}

// A servant takes the sets of its master's set file at the end of its preliminary pass;
// without one it stops there and tells its master why.
TEST_F(HandStartedServant, StopsWithoutItsMastersSetFile) {
  prepare("", 1);
  const e2e::run_result r = e2e::run_program(SAGE_BINARY, dir, {"-servant2=w"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("(E-Unable to open Slave Set file)"), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(w / "master-stop"));
  EXPECT_NE(kopa_test::read_file(w / "master-stop").find("E-Unable to open Slave Set file"), std::string::npos);
  EXPECT_FALSE(fs::exists(w / "servant-output"));
  EXPECT_TRUE(fs::exists(w / "servant-finished.ms0"));
}

// A servant's closure and shocks are its master's: it reads them back from the shock work
// file its master gave it, opens the SLC file it is given and writes no SLC file of its own,
// and gives the values of the master's own servant.
TEST_F(HandStartedServant, TakesItsClosureFromItsMastersShockWorkFile) {
  prepare("", 1, 1);
  const fs::path kept = masters_servant_folder();
  fs::copy_file(kept / "servant-set.ms0", w / "servant-set.ms0");
  const e2e::run_result r = e2e::run_program(SAGE_BINARY, dir, {"-servant3=w"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find(" [Reading closure and shock information.]"), std::string::npos) << r.out;
  // Its coefficient values are its master's: it writes no SLC file of its own.
  EXPECT_FALSE(fs::exists(w / "servant-output.slc"));
  // The calculation the master's own servant did, value for value.
  const std::vector<float> mine = calculation_results(w / "servant-output");
  EXPECT_GT(mine.size(), 0u);
  EXPECT_EQ(mine, calculation_results(kept / "servant-output"));
  // Without a file its master gives it, it stops before its first pass and tells its
  // master why, leaving no output.
  // (A missing SLC file, which only a master gives, is an internal error: exit code 4.)
  struct missing_case {
    const char* file;
    const char* status;
    int exit_code;
  };
  for (const missing_case& c : {missing_case{"servant-output.swk", "E-Unable to open SWK file", 1},
                                missing_case{"servant-slc.ms0", "E-Could not open existing SlaveSLCFile", 4}}) {
    for (const std::string name : {"servant-output", "servant-finished.ms0", "servant-running.ms0", "servant-log.ms0",
                                   "master-stop"})
      fs::remove(w / name);
    give_work_files();
    fs::remove(w / c.file);
    const e2e::run_result without = e2e::run_program(SAGE_BINARY, dir, {"-servant3=w"});
    EXPECT_EQ(without.exit_code, c.exit_code) << without.out;
    EXPECT_NE(without.out.find(std::string("(") + c.status + ")"), std::string::npos) << without.out;
    EXPECT_EQ(without.out.find("Beginning the preliminary pass"), std::string::npos) << without.out;
    ASSERT_TRUE(fs::exists(w / "master-stop")) << c.file;
    EXPECT_NE(kopa_test::read_file(w / "master-stop").find(c.status), std::string::npos);
    EXPECT_FALSE(fs::exists(w / c.file));
    EXPECT_FALSE(fs::exists(w / "servant-output"));
  }
}

// A servant's stop that its class handler rewrites (a refused variable list of its Command
// file, in a run that cannot ask again: "Unexpected input in non-recovery mode"): its
// master-stop file tells the master the stop as it came, before the handler rewrote it;
// the servant's own output ends with the handler's text.
TEST_F(HandStartedServant, TellsItsMasterTheStopBeforeItsHandlerRewritesIt) {
  const struct {
    const char* statement;
    const char* told;
  } cases[] = {{"cumulatively-retained endogenous xbar(\"nosuch\") ;", "E-Bad variable arguments"},
               {"cumulatively-retained endogenous xbar(\"fac1\",\"fac2\") ;", "E-Bad variable arguments"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    for (const std::string name : {"servant-output", "servant-finished.ms0", "servant-running.ms0", "servant-log.ms0",
                                   "master-stop", "servant-cmf.cmf", "servant-xs.axs", "servant-xt.axt"})
      fs::remove(w / name);
    prepare("", 1, 1);
    fs::copy_file(masters_servant_folder() / "servant-set.ms0", w / "servant-set.ms0",
                  fs::copy_options::overwrite_existing);
    std::string cmf = kopa_test::read_file(w / "servant-cmf.cmf");
    cmf += std::string(c.statement) + "\n";
    std::ofstream(w / "servant-cmf.cmf") << cmf;
    const e2e::run_result r = e2e::run_program(SAGE_BINARY, dir, {"-servant3=w"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find(" (E-Unexpected input in non-recovery mode)\n"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::exists(w / "master-stop"));
    const auto stop = kopa_test::read_lines(w / "master-stop");
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(fixed_field::rtrim(stop[0]), c.told);
  }
}

// A servant started by hand (it has no digests file) whose set file is damaged since its
// master wrote it (one value of a header changed): its sizes and element addresses are
// checked before they reach the element names, and it stops before its first pass as the
// user's error, naming the file and the header, tells its master why and leaves no output.
TEST_F(HandStartedServant, StopsNamingADamagedSetFile) {
  prepare("", 1, 1);
  const fs::path kept = masters_servant_folder();
  struct damage_case {
    const char* header;
    int32_t value;
    const char* said;    // in the servant's output
    const char* status;  // its stop, also in the master-stop file
  };
  for (const damage_case& c :
       {damage_case{"ELAD", 1000, "(3 from position 1000 of header \"ELAD\") do not lie among the",
                    "E-Header ELAD or SSZ of Servant set file damaged"},
        damage_case{"ELAD", 0, "(3 from position 0 of header \"ELAD\")", "E-Header ELAD or SSZ of Servant set file damaged"},
        damage_case{"SSZ ", -1, "whose elements are known, the size -1", "E-Header SSZ of Servant set file damaged"},
        damage_case{"SZUB", 0, "more than its upper bound 0 in header \"SZUB\"", "E-SZUBF/SSZ problem"}}) {
    for (const std::string name : {"servant-output", "servant-finished.ms0", "servant-running.ms0", "servant-log.ms0",
                                   "master-stop"})
      fs::remove(w / name);
    give_work_files();
    with_ints_changed(kept / "servant-set.ms0", w / "servant-set.ms0", c.header,
                      [&](std::vector<int32_t>& v) { v.front() = c.value; });
    const e2e::run_result r = e2e::run_program(SAGE_BINARY, dir, {"-servant3=w"});
    EXPECT_EQ(r.exit_code, 1) << c.header << "\n" << r.out;
    EXPECT_NE(r.out.find("servant-set.ms0\" cannot be used:"), std::string::npos) << c.header << "\n" << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << c.header << "\n" << r.out;
    EXPECT_NE(r.out.find(std::string("(") + c.status + ")"), std::string::npos) << c.header << "\n" << r.out;
    EXPECT_EQ(r.out.find("Beginning pass number 1"), std::string::npos) << c.header;
    ASSERT_TRUE(fs::exists(w / "master-stop")) << c.header;
    EXPECT_NE(kopa_test::read_file(w / "master-stop").find(c.status), std::string::npos) << c.header;
    EXPECT_FALSE(fs::exists(w / "servant-output")) << c.header;
  }
}

// A servant started by hand whose shock work file is damaged since its master wrote it
// (one count of a record changed): the record sequences of its items are checked, and its
// shocks against its shock list, before it reads them; it stops as the user's error naming
// the file, tells its master why and leaves no output.
TEST_F(HandStartedServant, StopsNamingADamagedShockWorkFile) {
  prepare("", 1, 1);
  const fs::path kept = masters_servant_folder();
  fs::copy_file(kept / "servant-set.ms0", w / "servant-set.ms0");
  struct damage_case {
    const char* header;
    size_t offset;  // in the item's first record after its label
    int32_t value;
    const char* said;
  };
  for (const damage_case& c :
       {damage_case{"SHOC", 8, 2, "a record of item \"SHOC\" counts 3 values of a total of 2"},
        damage_case{"UVAL", 12, 5, "a record of item \"UVAL\" counts 5 values of a total of 1"},
        damage_case{"OREX", 4, 5, "the records of a sequence of item \"OREX\" do not follow one another"},
        damage_case{"SHCK", 12, 13, "a record of item \"SHCK\" does not hold the 13 values it counts"},
        damage_case{"SHCK", 16, 1, "its item \"SHOC\" holds 3 shocks for the 4 shocked components of item \"SHCK\""},
        damage_case{"UVAL", 0, 1, "a record of item \"UVAL\" is not one of a record sequence"},
        damage_case{"UVAL", 4, 0, "a record sequence of item \"UVAL\" begins with 0 records to come and the total 1"},
        damage_case{"UVAL", 8, 2, "a record sequence of item \"UVAL\" holds 1 values, not its total 2"}}) {
    for (const std::string name : {"servant-output", "servant-finished.ms0", "servant-running.ms0", "servant-log.ms0",
                                   "master-stop"})
      fs::remove(w / name);
    give_work_files();
    std::string swk = kopa_test::read_file(w / "servant-output.swk");
    ASSERT_TRUE(har_bytes::patch_record(swk, c.header, 1, c.offset, har_bytes::i32(c.value))) << c.said;
    std::ofstream(w / "servant-output.swk", std::ios::binary) << swk;
    const e2e::run_result r = e2e::run_program(SAGE_BINARY, dir, {"-servant3=w"});
    EXPECT_EQ(r.exit_code, 1) << c.said << "\n" << r.out;
    EXPECT_NE(r.out.find("servant-output.swk\" is damaged: " + std::string(c.said) + "."), std::string::npos)
        << c.said << "\n" << r.out;
    EXPECT_NE(r.out.find("(E-Shock work file damaged)"), std::string::npos) << c.said << "\n" << r.out;
    // The file is its master's, which the servant only reads: the stop neither says it was
    // being written nor deletes it, on the terminal or in the LOG file.
    for (const std::string& text : {r.out, kopa_test::read_file(w / "servant-log.ms0")})
      EXPECT_EQ(text.find("servant-output.swk'\n     was being written"), std::string::npos) << c.said << "\n" << text;
    EXPECT_TRUE(fs::exists(w / "servant-output.swk")) << c.said;
    ASSERT_TRUE(fs::exists(w / "master-stop")) << c.said;
    EXPECT_NE(kopa_test::read_file(w / "master-stop").find("E-Shock work file damaged"), std::string::npos);
    EXPECT_FALSE(fs::exists(w / "servant-output")) << c.said;
  }
}

// The first step of a servant whose master solved it: with its master's job file and SLC
// file it runs no statements and takes the master's coefficient values; with a job file
// or an SLC file that lacks the master's first step (written by hand) it runs its
// step-1 statements itself. Either way its results are those of the master's own servant.
TEST_F(HandStartedServant, TakesItsFirstStepFromItsMastersFilesOrRunsItsStatements) {
  prepare("", 1, 1);
  const fs::path kept = masters_servant_folder();
  fs::copy_file(kept / "servant-set.ms0", w / "servant-set.ms0");
  const std::string own_job = kopa_test::read_file(w / "servant-job.ms0");
  // The master's SLC file up to the values of its first step.
  std::string slc = kopa_test::read_file(kept / "servant-slc.ms0");
  for (size_t at = 0; at + 8 <= slc.size(); at += 8 + static_cast<size_t>(har_bytes::get_i32(slc, at)))
    if (har_bytes::get_i32(slc, at) == 4 && slc.compare(at + 4, 4, "SVCN") == 0) {
      slc.resize(at);
      break;
    }
  ASSERT_LT(slc.size(), kopa_test::read_file(kept / "servant-slc.ms0").size());
  struct first_step_case {
    const char* name;
    bool masters_job, masters_values;
    bool statements;  // the servant's step-1 statements run
  };
  for (const first_step_case& c : {first_step_case{"master's files", true, true, false},
                                   first_step_case{"SLC file without values", true, false, true},
                                   first_step_case{"job file by hand", false, true, true}}) {
    for (const std::string name : {"servant-output", "servant-finished.ms0", "servant-running.ms0", "servant-log.ms0"})
      fs::remove(w / name);
    give_work_files();
    if (c.masters_job) give_masters_job();
    else std::ofstream(w / "servant-job.ms0", std::ios::binary) << own_job;
    if (!c.masters_values) std::ofstream(w / "servant-slc.ms0", std::ios::binary) << slc;
    const e2e::run_result r = e2e::run_program(SAGE_BINARY, dir, {"-servant3=w"});
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("Reading VINT") != std::string::npos, c.statements) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("Beginning pass number 1 of 3-pass calculation") != std::string::npos, c.statements)
        << c.name;
    EXPECT_EQ(r.out.find("(Calculating the LU decomposition.)") < r.out.find("Beginning pass number 2 of 7-pass"),
              !c.masters_job)
        << c.name;
    EXPECT_EQ(calculation_results(w / "servant-output"), calculation_results(kept / "servant-output")) << c.name;
  }
  // Values that do not fit its coefficients (one count changed) stop it at that step; it
  // tells its master why and leaves no output.
  for (const std::string name : {"servant-output", "servant-finished.ms0", "servant-running.ms0", "servant-log.ms0"})
    fs::remove(w / name);
  give_work_files();
  give_masters_job();
  with_ints_changed(kept / "servant-slc.ms0", w / "servant-slc.ms0", "SVCZ",
                    [](std::vector<int32_t>& counts) { ++counts.back(); });
  const e2e::run_result bad = e2e::run_program(SAGE_BINARY, dir, {"-servant3=w"});
  EXPECT_EQ(bad.exit_code, 1) << bad.out;
  EXPECT_NE(bad.out.find("(E-Servant SLC file does not fit this model)"), std::string::npos) << bad.out;
  ASSERT_TRUE(fs::exists(w / "master-stop"));
  EXPECT_NE(kopa_test::read_file(w / "master-stop").find("E-Servant SLC file does not fit this model"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(w / "servant-output"));
}

// A servant of a model with complementarities does no complementarity run: it starts at
// its master's accurate run, whose closure its SLC file holds ("SVCL") and whose shocks
// its shock work file holds ("SHCI"). Started by hand with its master's files it gives
// the master's own servant's results; with an SLC file without that closure, or a job file
// without the master's first step (written by hand), it stops, tells its master why and
// leaves no output.
TEST_F(HandStartedServant, OfAComplementarityModelStartsAtItsMastersAccurateRun) {
  const fs::path sage_cp = fs::path(SAGE_BINARY).parent_path() / "sage_cp";
  std::ofstream(dir / "floor.cmf") << kopa_test::read_file(sage_test::models_sage / "floor.cmf")
                                   << "servants = 1 ;\ndebug options = 124 ;\n";
  const e2e::run_result master = e2e::run_program(sage_cp, dir, {"-cmf", "floor.cmf"});
  ASSERT_EQ(master.exit_code, 0) << master.out;
  const fs::path kept = dir / "floor-ms3";
  const std::string slc = kopa_test::read_file(kept / "servant-slc.ms0");
  // The SLC file up to the closure, its last header.
  std::string without_closure = slc;
  for (size_t at = 0; at + 8 <= slc.size(); at += 8 + static_cast<size_t>(har_bytes::get_i32(slc, at)))
    if (har_bytes::get_i32(slc, at) == 4 && slc.compare(at + 4, 4, "SVCL") == 0) without_closure.resize(at);
  ASSERT_LT(without_closure.size(), slc.size());
  struct cp_case {
    const char* name;
    bool masters_job, closure;
    const char* stop;  // nullptr: the master's own servant's results
  };
  const char* const unfitting = "E-Servant SLC file does not fit this model";
  for (const cp_case& c : {cp_case{"master's files", true, true, nullptr},
                           cp_case{"SLC file without the closure", true, false, unfitting},
                           cp_case{"job file by hand", false, true, "E-Servant job lacks the master's first step"}}) {
    fs::remove_all(w);
    fs::create_directories(w);
    for (const char* name :
         {"servant-cmf.cmf", "servant-xs.axs", "servant-xt.axt", "servant-set.ms0", "servant-output.swk"})
      fs::copy_file(kept / name, w / name);
    without_header(kept / "servant-job.ms0", w / "servant-job.ms0", "MTOK");
    std::ofstream(w / "servant-output.pwk").close();
    std::ofstream(w / "servant-slc.ms0", std::ios::binary) << (c.closure ? slc : without_closure);
    if (!c.masters_job) prepare_job(1, 1);
    const e2e::run_result r = e2e::run_program(sage_cp, dir, {"-servant3=w"});
    if (!c.stop) {
      ASSERT_EQ(r.exit_code, 0) << r.out;
      EXPECT_EQ(r.out.find("approximate complementarity run"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(" [Servant takes the first step of its calculation from its master.]"), std::string::npos)
          << r.out;
      EXPECT_EQ(calculation_results(w / "servant-output"), calculation_results(kept / "servant-output"));
      continue;
    }
    EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(std::string("(") + c.stop + ")"), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("\\n"), std::string::npos) << c.name << "\n" << r.out;
    ASSERT_TRUE(fs::exists(w / "master-stop")) << c.name;
    EXPECT_NE(kopa_test::read_file(w / "master-stop").find(c.stop), std::string::npos) << c.name;
    EXPECT_FALSE(fs::exists(w / "servant-output")) << c.name;
  }
}

// The results of the multi-step calculation of `steps` steps over subinterval ksint, by
// component ("x(1)"), from the Extrapolation Accuracy file.
std::map<std::string, double> xac_calculation_results(const fs::path& xac, int32_t ksint, int32_t steps) {
  std::ifstream in(xac);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::map<std::string, double> values;
  const auto from = std::find(lines.begin(), lines.end(), " Subinterval " + std::to_string(ksint) + ".");
  const auto heading = std::find_if(from, lines.end(), [](const std::string& l) { return l.starts_with(" Component"); });
  EXPECT_NE(heading, lines.end()) << xac;
  if (heading == lines.end()) return values;
  // The column of the calculation: its place among the step counts of the heading.
  std::istringstream words(*heading);
  std::vector<std::string> w;
  for (std::string x; words >> x;) w.push_back(x);
  const auto column =
      static_cast<size_t>(std::find(w.begin(), w.end(), std::to_string(steps) + "-step") - w.begin()) - 1;
  for (auto l = heading + 1; l != lines.end() && l->find(')') != std::string::npos; ++l) {
    std::istringstream row(*l);
    std::string name;
    row >> name;
    std::vector<double> v;
    for (double x; row >> x;) v.push_back(x);
    if (column < v.size()) values[name] = v[column];
  }
  return values;
}

// A servant started by hand with a job file for a later subinterval of a simulation of
// several subintervals does the preliminary pass (its sets), passes over the subintervals
// before its own, starts its own from the data its master left on file at the end of the
// one before (version 8 or 9 of the updated data file) and does only its calculation of
// it: its results are those of the same calculation of that subinterval run alone, to
// what its own first factorisation allows (the run alone's reuses the pivots of the
// subinterval before). A subinterval the simulation lacks is refused.
TEST_F(HandStartedServant, DoesOnlyTheSubintervalItsJobNames) {
  // The sets as a master writes them.
  fs::copy_file(masters_servant_folder() / "servant-set.ms0", w / "servant-set.ms0");
  struct subinterval_case {
    int32_t nsint, ksint;
    const char* data;  // the master's data at the start of subinterval ksint
  };
  for (const subinterval_case& c : {subinterval_case{2, 2, "cmf.ud8"}, subinterval_case{3, 3, "cmf.ud9"}}) {
    SCOPED_TRACE(c.data);
    const std::string subintervals = "subintervals = " + std::to_string(c.nsint) + " ;\n";
    // The run alone, its work files kept (debug option 124), the calculations' results of
    // every subinterval on its Extrapolation Accuracy file.
    write_command_file("cmf", subintervals + "debug options = 124 ;\nextrapolation accuracy file = yes ;\n");
    const e2e::run_result alone = run({"-cmf", "cmf.cmf"});
    ASSERT_EQ(alone.exit_code, 0) << alone.out;
    ASSERT_TRUE(fs::exists(dir / c.data));
    const std::map<std::string, double> expected = xac_calculation_results(dir / "cmf.xac", c.ksint, 4);

    for (const std::string name :
         {"servant-output", "servant-finished.ms0", "servant-running.ms0", "servant-job.ms0", "servant-log.ms0"})
      fs::remove(w / name);
    fs::remove(w / "servant-cmf.cmf");
    fs::remove(w / "servant-xs.axs");
    fs::remove(w / "servant-xt.axt");
    prepare(subintervals, c.ksint, c.nsint);
    const e2e::run_result r = e2e::run_program(SAGE_BINARY, dir, {"-servant2=w"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string k = std::to_string(c.ksint);
    EXPECT_NE(r.out.find(" Is a servant but will do preliminary pass and then skip rest of subinterval number 1..\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Is a servant, only doing subinterval number " + k +
                         ". So are skipping rest of subinterval number 1.\n"),
              std::string::npos) << r.out;
    if (c.ksint == 3) {
      EXPECT_NE(r.out.find(" Is a servant, only doing subinterval number 3. So are skipping subinterval number 2.\n"),
                std::string::npos) << r.out;
    }
    // Only its own subinterval is headed and has passes: its first step (which solves the
    // first steps of all calculations) and its 4-step calculation, nothing after it.
    EXPECT_EQ(r.out.find("Beginning subinterval number 1."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Beginning subinterval number " + k + "."), std::string::npos) << r.out;
    for (int32_t before = 1; before < c.ksint; ++before)
      EXPECT_EQ(r.out.find("calculation, subinterval " + std::to_string(before) + "."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Beginning pass number 1 of 3-pass calculation, subinterval " + k + "."), std::string::npos);
    EXPECT_NE(r.out.find("Beginning pass number 5 of 5-pass calculation, subinterval " + k + "."), std::string::npos);
    EXPECT_EQ(r.out.find("7-pass calculation"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Beginning the extrapolation"), std::string::npos) << r.out;
    // Its first step reads all its data, the mapping too, as the simulation's first step does.
    const size_t own = r.out.find("Beginning subinterval number " + k + ".");
    EXPECT_NE(r.out.find("Reading the values of set mapping 'MAPSEC'", own), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(w / "master-stop"));
    // Its calculation's results over the subinterval, as the run alone's.
    ASSERT_TRUE(fs::exists(w / "servant-output"));
    const std::vector<float> mine = calculation_results(w / "servant-output");
    // Its rows: every component of the kept variables, in the model's order of them.
    const size_t com = data.set("COM").elements.size(), fac = data.set("FAC").elements.size(),
                 fin = data.set("FIN").elements.size();
    const std::pair<const char*, size_t> variables[] = {
        {"x", fac * com}, {"z", com * com}, {"p", com},    {"p_PP", com}, {"y", com},   {"w", fac},
        {"d", com * fin}, {"e", fin},       {"etot", 1},   {"walras", 1}, {"a", com},   {"t", com},
        {"xbar", fac},    {"cpi", 1},       {"gdp", 1}};
    std::map<std::string, float> servant;
    size_t row = 0;
    for (const auto& [name, size] : variables)
      for (size_t j = 1; j <= size && row < mine.size(); ++j)
        servant[std::string(name) + "(" + std::to_string(j) + ")"] = mine[row++];
    ASSERT_EQ(row, mine.size());
    ASSERT_GE(expected.size(), 37u);
    for (const auto& [name, value] : expected) {
      ASSERT_TRUE(servant.contains(name)) << name;
      // The file holds 7 significant figures.
      EXPECT_NEAR(servant[name], value, 1e-6 * std::max(1.0, std::abs(value))) << name;
    }
  }

  const auto again = [&](int32_t ksint) {
    for (const std::string name :
         {"servant-output", "servant-finished.ms0", "servant-running.ms0", "servant-job.ms0", "servant-log.ms0",
          "master-stop"})
      fs::remove(w / name);
    give_work_files();
    prepare_job(ksint, 3);
  };
  // Without its master's data of the start of its subinterval it stops, tells its master
  // why and leaves no output.
  fs::remove(dir / "cmf.ud8");
  again(2);
  const e2e::run_result missing = e2e::run_program(SAGE_BINARY, dir, {"-servant2=w"});
  EXPECT_EQ(missing.exit_code, 1) << missing.out;
  EXPECT_NE(missing.out.find("%% UNABLE TO OPEN FILE 'cmf.ud8'."), std::string::npos) << missing.out;
  EXPECT_NE(missing.out.find("(E-New file not opened)"), std::string::npos) << missing.out;
  EXPECT_FALSE(fs::exists(w / "servant-output"));
  ASSERT_TRUE(fs::exists(w / "master-stop"));
  EXPECT_NE(kopa_test::read_file(w / "master-stop").find("E-New file not opened"), std::string::npos);

  again(4);
  const e2e::run_result beyond = e2e::run_program(SAGE_BINARY, dir, {"-servant2=w"});
  EXPECT_EQ(beyond.exit_code, 1) << beyond.out;
  EXPECT_NE(beyond.out.find("(E-Servant subinterval not in the simulation)"), std::string::npos) << beyond.out;
  EXPECT_FALSE(fs::exists(w / "servant-output"));

  // Under automatic accuracy the subintervals are found as the run goes: only the first is
  // known before the run.
  for (const std::string name : {"servant-cmf.cmf", "servant-xs.axs", "servant-xt.axt"}) fs::remove(w / name);
  again(2);
  fs::remove(w / "servant-job.ms0");
  prepare("automatic accuracy = yes ;\n", 2);
  const e2e::run_result accuracy = e2e::run_program(SAGE_BINARY, dir, {"-servant2=w"});
  EXPECT_EQ(accuracy.exit_code, 1) << accuracy.out;
  EXPECT_NE(accuracy.out.find(" %% A servant cannot do only subinterval 2 of a simulation that uses automatic "
                              "accuracy."),
            std::string::npos)
      << accuracy.out;
  // Its line breaks are lines, not the two characters of a break marker.
  EXPECT_EQ(accuracy.out.find("\\n"), std::string::npos) << accuracy.out;
  EXPECT_NE(accuracy.out.find("(E-Servant of a later subinterval not available)"), std::string::npos) << accuracy.out;
  EXPECT_FALSE(fs::exists(w / "servant-output"));
}

// The data a run of several subintervals carries from one to the next (versions 8 and 9 of
// the updated data file, what a servant of a later subinterval starts from) stay after a
// clean end, as they stay after use, and after a stop. No other intermediate version is
// left.
TEST_F(ServantRuns, DataCarriedBetweenSubintervalsStayAfterACleanEnd) {
  write_command_file("alone", "subintervals = 3 ;\n");
  const e2e::run_result alone = run({"-cmf", "alone.cmf"});
  ASSERT_EQ(alone.exit_code, 0) << alone.out;
  EXPECT_TRUE(fs::exists(dir / "alone.ud8"));
  EXPECT_TRUE(fs::exists(dir / "alone.ud9"));
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string x = e.path().extension().string();
    if (e.path().stem() == "alone" && x.starts_with(".ud")) {
      EXPECT_TRUE(x == ".ud8" || x == ".ud9") << e.path();
    }
  }
  // The data at the start of the last subinterval are the updated data of that start.
  EXPECT_NE(reals(dir / "alone.ud9", "VINT", 3, 3), reals(dir / "alone.upd", "VINT", 3, 3));
  EXPECT_NE(reals(dir / "alone.ud9", "VINT", 3, 3), reals(dir / "data" / "basedata.har", "VINT", 3, 3));

  // A run that stops in its second subinterval (debug option 135 pauses before every
  // step's solve; the input ends after the 15 steps of the first) keeps the data carried
  // over to it, those at the start of the run's second subinterval; its updated data file
  // stays as the start of the run made it, empty.
  write_command_file("stopped", "subintervals = 3 ;\ndebug options = 135 ;\n");
  std::ofstream(dir / "answers.txt") << std::string(15, '\n');
  fs::create_directories(dir / "temp");
  const e2e::run_result stopped = e2e::run_program(SAGE_BINARY, dir, {"-cmf", "stopped.cmf"}, dir / "answers.txt");
  EXPECT_NE(stopped.exit_code, 0) << stopped.out;
  EXPECT_NE(stopped.out.find("Beginning subinterval number 2."), std::string::npos) << stopped.out;
  ASSERT_TRUE(fs::exists(dir / "stopped.ud8")) << stopped.out;
  EXPECT_EQ(reals(dir / "stopped.ud8", "VINT", 3, 3), reals(dir / "alone.ud8", "VINT", 3, 3));
  EXPECT_EQ(stopped.out.find("stopped.ud8"), std::string::npos) << stopped.out;
  EXPECT_EQ(fs::file_size(dir / "stopped.upd"), 0u);
}

struct bad_start {
  std::vector<std::string> args;
  const char* status;
};

TEST_F(ServantRuns, BadServantWordsAreRefused) {
  for (const bad_start& c : {bad_start{{"-servant4=w"}, "E-Unexpected -servantx on command line"},
                             bad_start{{"-servant2"}, "E-Expect \"=\" after -servantx on command line"},
                             bad_start{{"-servant2=w", "stray"}, "E-Found unknown options on command line"}}) {
    fs::create_directories(dir / "w");
    const e2e::run_result r = run(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.args[0];
    EXPECT_NE(r.out.find(c.status), std::string::npos) << c.args[0] << "\n" << r.out;
  }
}

// The names of the servants' folders and files.
class ServantNames : public kopa_test::run_state {};

TEST_F(ServantNames, FoldersComeFromTheSolutionFileName) {
  struct folder_case {
    const char* solution;
    int32_t k;
    const char* folder;
  };
  for (const folder_case& c : {folder_case{"runs/gragg.sl4", 2, "gragg-ms2"},
                               folder_case{"my run.sl4", 3, "my@run-ms3"}, folder_case{"abcd", 1, "-ms1"},
                               folder_case{"gragg.har", 2, "gragg-ms2"}, folder_case{"a b.sl4  ", 2, "a@b-ms2"}})
    EXPECT_EQ(mslave_methods::servant_folder_name(c.solution, c.k), c.folder) << c.solution;
}

TEST_F(ServantNames, UpdatedCoefficientFilesOfTheServants) {
  std::string e(70, ' ');
  mslave_methods::masterslavefilenames("mz", "sim.sl4", e);
  struct ucx_case {
    int32_t kmstsl, ksint;
    const char* name;
  };
  for (const ucx_case& c :
       {ucx_case{2, 12, "sim-ms2/servant-cmf-12-2.uc6"}, ucx_case{2, 1, "sim-ms2/servant-cmf-1-2.uc6"},
        ucx_case{3, 1, "sim-ms3/servant-cmf-1-3.uc7"}}) {
    std::string name;
    mslave_methods::getservantucxfilename(c.kmstsl, c.ksint, name, e);
    EXPECT_TRUE(std::string(fixed_field::rtrim(name)).ends_with(c.name)) << name;
  }
  EXPECT_TRUE(mslave::slavestopfile[1].ends_with("sim-ms2/servant-stop")) << mslave::slavestopfile[1];
  EXPECT_TRUE(mslave::masterstopfile[2].ends_with("sim-ms3/master-stop")) << mslave::masterstopfile[2];
}

// The servants' work files: "servant-output" and the work file's suffix, in the servant's
// folder; a servant given its master's names takes them as its own.
TEST_F(ServantNames, WorkFilesUnderTheNamesTheMasterGives) {
  std::string e(70, ' ');
  mslave_methods::masterslavefilenames("mz", "sim.sl4", e);
  struct work_case {
    const std::string& master;
    const std::string& servant;
    const char* name;
  };
  for (const work_case& c : {work_case{mslave::slaveswkfile[1], mslave::thisslaveswkfile, "sim-ms2/servant-output.swk"},
                             work_case{mslave::slavepwkfile[1], mslave::thisslavepwkfile, "sim-ms2/servant-output.pwk"},
                             work_case{mslave::slavesbtfile[1], mslave::thisslavesbtfile, "sim-ms2/servant-output.sbt"},
                             work_case{mslave::slavebcvfile[1], mslave::thisslavebcvfile, "sim-ms2/servant-output.bcv"},
                             work_case{mslave::slaveiwkfile[1], mslave::thisslaveiwkfile, "sim-ms2/servant-output.iwk"},
                             work_case{mslave::slaveensfile[1], mslave::thisslaveensfile, "sim-ms2/servant-output.en0"},
                             work_case{mslave::slavepnsfile[1], mslave::thisslavepnsfile, "sim-ms2/servant-output.pn0"}}) {
    EXPECT_TRUE(c.master.ends_with(c.name)) << c.master;
    EXPECT_TRUE(c.servant.empty()) << c.servant;
  }
  mslave_methods::slavefilenames(2, e);
  EXPECT_TRUE(mslave::thisslaveswkfile.ends_with("sim-ms2/servant-output.swk")) << mslave::thisslaveswkfile;
  EXPECT_TRUE(mslave::thisslavepnsfile.ends_with("sim-ms2/servant-output.pn0")) << mslave::thisslavepnsfile;
  EXPECT_TRUE(mslave::thisslave_masterstopfile.ends_with("sim-ms2/master-stop"));
  EXPECT_TRUE(mslave::thisslaveworkdir.ends_with("sim-ms2")) << mslave::thisslaveworkdir;
  // The servant's own start joins the same short names to the folder it is given.
  mslave_methods::servant_own_names("w", e);
  EXPECT_EQ(mslave::thisslaveensfile, "w/servant-output.en0");
  EXPECT_NE(e[0], 'E') << e;
}

// A servant's first step without statements is that of its own calculation: reached in
// another, the run stops before it takes anything.
class ServantFirstStep : public kopa_test::run_state {};

TEST_F(ServantFirstStep, OfAnotherCalculationStops) {
  mslave::isslave = true;
  mslave::thisslavekmstsl = 3;
  run_context rc;
  rc.position.ksint = rc.position.ksinta = 1;
  rc.position.kmstsl = 2;
  rc.position.kstepa = 1;
  simulation_steps::state s;
  std::string e(70, ' ');
  const kopa_test::outcome r = kopa_test::expect_captured_stop([&] { servant_loops::servant_first_step(s, rc, e); });
  EXPECT_NE(r.text.find("E-Expect KMSTSL=ThisSlaveKMSTSL"), std::string::npos) << r.text << r.out;
  EXPECT_FALSE(s.started);
}

}  // namespace
