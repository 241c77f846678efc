// A signal while sage decomposes a large system: the decomposition looks at the stop
// request between its phases, its blocks, its pivots and its columns, so that the run
// ends at once with the signal's exit code and its files settled as for any signal, not
// once the decomposition is done.
#include <gmock/gmock.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "sage_run_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SageSignals : public sage_test::sage_run {};

TEST_F(SageSignals, InterruptDuringTheFirstLuAnalysisEndsTheRunAtOnce) {
  // 140 commodities: about 20,000 equations, whose first analysis takes seconds under the
  // sanitizers.
  data = auxwriter::sage_data({140, 2, 2, 1}, "basedata.har");
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "temp");
  auxwriter::write_input_files(data, dir / "data");
  std::ofstream(dir / "sim.cmf") << "log file = yes ;\nauxiliary files = sage ;\nfile BASEDATA = data/basedata.har ;\n"
                                    "updated file BASEDATA = sim.upd ;\nfile SUMMARY = sim_summary.har ;\n"
                                    "verbal description = a signal test ;\nmethod = euler ;\nsteps = 1 ;\n"
                                    "exogenous xbar a t cpi ;\nrest endogenous ;\nshock xbar(\"fac1\") = 10 ;\n";
  const pid_t pid = e2e::start_program(SAGE_BINARY, dir, {"-cmf", "sim.cmf"}, "/dev/null", dir / "stdout.txt",
                                       dir / "stderr.txt", {"TEMP=" + (dir / "temp").string()});
  ASSERT_NE(pid, 0);
  // The LOG file says when the decomposition begins.
  bool begun = false;
  for (auto end = std::chrono::steady_clock::now() + 120s; !begun && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(10ms);
    begun = e2e::slurp(dir / "sim.log").find("(Calculating the LU decomposition.)") != std::string::npos;
    if (!begun && e2e::exit_code_if_ended(pid)) break;
  }
  if (!begun) {
    kill(pid, SIGKILL);
    e2e::wait_exit_code(pid);
    FAIL() << "the decomposition never began:\n" << e2e::slurp(dir / "stdout.txt");
  }
  std::this_thread::sleep_for(200ms);  // the analysis under way
  ASSERT_EQ(kill(pid, SIGINT), 0);
  const auto sent = std::chrono::steady_clock::now();
  const std::optional<int> code = e2e::wait_exit_code_within(pid, 60s);
  const auto took = std::chrono::steady_clock::now() - sent;
  ASSERT_TRUE(code.has_value()) << "the run did not end";
  EXPECT_EQ(*code, 128 + SIGINT);
  // Seconds were left of the analysis; the run ends within a fraction of one.
  EXPECT_LT(took, 1500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  const std::string out = e2e::slurp(dir / "stdout.txt");
  EXPECT_THAT(out, HasSubstr("(Run stopped by signal 2.)")) << out;
  EXPECT_THAT(e2e::slurp(dir / "sim.log"), HasSubstr("(Run stopped by signal 2.)"));
  EXPECT_THAT(out, Not(HasSubstr("(Cumulative solution obtained.)")));
  // No result of the simulation that looks complete: the Solution and SLC files go.
  for (const char* f : {"sim.sl4", "sim.slc"}) {
    EXPECT_FALSE(fs::exists(dir / f)) << f;
    EXPECT_THAT(out, HasSubstr(" (Incomplete file '" + (dir / f).string() + "' deleted.)"));
  }
}

}  // namespace
