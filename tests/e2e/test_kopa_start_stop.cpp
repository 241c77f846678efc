/*
 * Runs the kopa binary in a folder made for the test and checks its exit code, standard output and
 * standard error. Order matters in the long outputs, so the position found for one text is passed
 * on as the start of the next search. Environment variables are set in the test process for the
 * started program to inherit, and are unset straight after the run so that later tests don't see
 * them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run_kopa.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using e2e::position_of;

TEST(KopaBinary, BannerThenOptionsMenuThenEndOfInputStop) {
  const auto dir = e2e::fresh_dir("plain");
  const auto r = e2e::run_kopa(dir, {});
  EXPECT_EQ(r.exit_code, 1);
  // Chaining p makes this a check of order as well as presence: a banner line printed after the
  // options menu would fail.
  size_t p = position_of(r.out, "\n <kopa 31-DEC-2019 (a MERIX-generated program)>\n");
  p = position_of(r.out, "\n <QUORLAN Release 12.0.004   March 2019>\n", p);
  p = position_of(r.out, "\n     Copyright 1987-2018", p);
  p = position_of(r.out, "  Current directory is: " + dir.string() + "\n", p);
  // KOPA_BINARY has to be a macro for a string literal, since it is joined to its neighbours at
  // compile time.
  p = position_of(r.out, "  Full path name of running EXE is: " KOPA_BINARY "\n", p);
  p = position_of(r.out, "\n  Compiler: GF64 version ", p);
  p = position_of(r.out, "\n  BLAS library: OpenBlas\n  OPENMP number of threads: ", p);
  p = position_of(r.out, "\n  Quorlan source corresponds to revision 927.\n  Operating System is ", p);
  p = position_of(r.out, "MERIX-GENERATED PROGRAM OPTIONS", p);
  p = position_of(r.out, " Your selection >\n", p);
  p = position_of(r.out, "   **STOP since end of file reached during\n     a read statement from default input unit *.\n", p);
  p = position_of(r.out, " (E--END OF FILE DURING READ)\n", p);
  p = position_of(r.out, "  (The program terminated with an error.)\n", p);
  position_of(r.out, "  Total elapsed time is:", p);
  EXPECT_THAT(r.out, Not(HasSubstr("internal program error"))) << r.out;
  // The stop is reported on standard output, so standard error stays empty even though the exit
  // code is 1.
  EXPECT_EQ(r.err, "");
  // The temporary log holds the run's output and its last line.
  const std::string log = e2e::slurp(dir / "qdxx1.log");
  p = position_of(log, "<kopa 31-DEC-2019 (a MERIX-generated program)>");
  p = position_of(log, "BLAS library: OpenBlas", p);
  position_of(log, " This run ended at ", p);
  std::filesystem::remove_all(dir);
}

TEST(KopaBinary, OpenMPThreadCountComesFromTheRuntime) {
  // The count a parallel region would see: with a nested list, the list's second entry.
  const struct {
    const char* env;
    const char* shown;
  } cases[] = {{"3", "3"}, {"4,2", "2"}};
  const auto dir = e2e::fresh_dir("omp");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    setenv("OMP_NUM_THREADS", c.env, 1);
    const auto r = e2e::run_kopa(dir, {});
    unsetenv("OMP_NUM_THREADS");
    // The closing newline makes the count exact: without it, an expected 3 would also match 32.
    position_of(r.out, std::string("\n  OPENMP number of threads: ") + c.shown + "\n");
  }
  std::filesystem::remove_all(dir);
}

// A run that solves no equations never loads the BLAS library, whose loading starts a
// thread per processor: the dynamic linker's trace of the example's run names the C++
// library, loaded at the start, and no BLAS library.
TEST(KopaBinary, RunWithoutEquationsLeavesTheBlasLibraryUnloaded) {
  e2e::scratch_dir dir("noblas");
  e2e::lay_out_example(dir.path);
  setenv("LD_DEBUG", "libs", 1);
  const auto r = e2e::run_example(dir.path);
  unsetenv("LD_DEBUG");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // Shows that the loader's trace was really captured; with an empty trace the next check would
  // pass without proving anything.
  EXPECT_THAT(r.err, HasSubstr("libstdc++"));
  EXPECT_THAT(r.err, Not(HasSubstr("blas"))) << r.err;
}

TEST(KopaBinary, TraceOptionPrintsEntryAndExitLinesOnStandardOutput) {
  const auto dir = e2e::fresh_dir("trace");
  const auto r = e2e::run_kopa(dir, {"--trace=1"});
  EXPECT_EQ(r.exit_code, 1);
  const size_t p = position_of(r.out, ">>>");
  position_of(r.out, "<<<", p);
  // Searched from the start of the output, so its place relative to the trace lines is not
  // checked.
  position_of(r.out, "  Total elapsed time is:");
  std::filesystem::remove_all(dir);
}

TEST(KopaBinary, MalformedTraceOption) {
  struct tc {
    const char* arg;
    int code;
    const char* err;
  };
  const tc cases[] = {
      {"--trace", 0, "STOP cmd has to be --trace=info_level"},  // the user asked for nothing
      {"--tracex=1", 0, "STOP cmd has to be --trace=info_level"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const auto dir = e2e::fresh_dir("badtrace");
    const auto r = e2e::run_kopa(dir, {c.arg});
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_THAT(r.err, HasSubstr(c.err)) << r.err;
    // Exit code 0 alone could also mean a normal run, so the completion message must be absent
    // too.
    EXPECT_THAT(r.out, Not(HasSubstr("(The program has completed"))) << r.out;
    std::filesystem::remove_all(dir);
  }
}

// The option has the right form but its level is not a number, which gives exit code 1, where a
// malformed option gives 0.
TEST(KopaBinary, UnreadableTraceLevelIsAnError) {
  const auto dir = e2e::fresh_dir("tracelevel");
  const auto r = e2e::run_kopa(dir, {"--trace=two"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, HasSubstr("STOP")) << r.err;
  std::filesystem::remove_all(dir);
}

}  // namespace
