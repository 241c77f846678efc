// The real binary against faults: an output file named like a file the run reads, lost
// standard output, and interruption by a signal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <map>
#include <set>
#include <thread>

#include "run_kopa.h"

using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;
using e2e::scratch_dir;

// A LOG file, from a Command-file statement or from "-lon", is never created over a file
// the run reads: the data file bound to a logical file, the Command file, the program.
// The run stops before anything is written and the file stays byte for byte.
TEST(KopaReliability, OutputFilesNeverReplaceFilesTheRunReads) {
  scratch_dir d("inputs");
  fs::create_directories(d.path / "data");
  const std::string data = "the model's input data\n";
  e2e::put(d.path / "data" / "basedata.har", data);
  e2e::put(d.path / "run.cmf", "log file = data/basedata.har ;\nfile BASEDATA = data/basedata.har ;\n");
  auto r = e2e::run_kopa(d.path, {"-cmf", "run.cmf"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_THAT(r.out, HasSubstr("  %% The LOG file \"data/basedata.har\"\n    is the file of logical file BASEDATA "
                               "\"data/basedata.har\", which this run reads."))
      << r.out;
  EXPECT_THAT(r.out, HasSubstr("(E-LOG file would replace the file of logical file BASEDATA)"));
  EXPECT_EQ(e2e::slurp(d.path / "data" / "basedata.har"), data);

  // "-log" / "-lon" naming that file: the LOG file opens only once the Command file's
  // "file" statements are known, and is refused then.
  e2e::put(d.path / "data.cmf", "file BASEDATA = data/basedata.har ;\n");
  for (const char* key : {"-log", "-lon"}) {
    r = e2e::run_kopa(d.path, {"-cmf", "data.cmf", key, "data/basedata.har"});
    EXPECT_EQ(r.exit_code, 1) << key << r.out;
    EXPECT_THAT(r.out, HasSubstr("  %% The LOG file \"data/basedata.har\"\n    is the file of logical file BASEDATA "
                                 "\"data/basedata.har\", which this run reads."))
        << key << r.out;
    EXPECT_THAT(r.out, HasSubstr("(E-LOG file would replace the file of logical file BASEDATA)")) << key;
    EXPECT_EQ(e2e::slurp(d.path / "data" / "basedata.har"), data) << key;
  }

  // The program itself, named on the command line before any Command file is read (a
  // copy of the program runs, so that the build's own stays safe whatever happens).
  const fs::path program = d.path / "kopa_copy";
  fs::copy_file(KOPA_BINARY, program);
  const auto size = fs::file_size(program);
  r = e2e::run_program(program, d.path, {"-lon", program.string()});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_THAT(r.out, HasSubstr("is the program \"" + program.string() + "\", which this run reads."))
      << r.out;
  EXPECT_EQ(fs::file_size(program), size);
}

// Standard output that cannot be written (a full device) is reported once on standard
// error; the run cannot end as a success.
TEST(KopaReliability, LostStandardOutputIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  scratch_dir d("fullout");
  const pid_t pid = e2e::start_program(KOPA_BINARY, d.path, {}, "/dev/null", "/dev/full", d.path / "err.txt");
  ASSERT_NE(pid, 0);
  EXPECT_NE(e2e::wait_exit_code(pid), 0);
  const std::string err = e2e::slurp(d.path / "err.txt");
  EXPECT_THAT(err, HasSubstr("Error writing standard output: No space left on device")) << err;
  EXPECT_EQ(err.find("Error writing standard output"), err.rfind("Error writing standard output")) << err;
}

// Starts the example laid out in `example` (method Euler) under a file-size limit, its
// signal ignored, so that writes past it fail with "File too large". The limit and the
// ignored signal pass to the program; this process has them only while it starts it.
// Gives the program's process id, 0 when it did not start, -1 when the system's hard limit
// is below `limit`.
pid_t start_example_under_file_size_limit(const fs::path& example, rlim_t limit) {
  rlimit was{};
  if (getrlimit(RLIMIT_FSIZE, &was) != 0) return 0;
  if (was.rlim_max != RLIM_INFINITY && was.rlim_max < limit) return -1;
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lower = was;
  lower.rlim_cur = limit;
  pid_t pid = 0;
  if (setrlimit(RLIMIT_FSIZE, &lower) == 0)
    pid = e2e::start_program(KOPA_BINARY, example, {"-cmf", "kopa.cmf", "-p1=euler"}, "/dev/null",
                             example / "stdout.txt", example / "stderr.txt");
  setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, old_handler);
  return pid;
}

// A file the run may not make larger than a limit (the system's file-size limit, with its
// signal ignored: writes past it fail with "File too large"): the write that fails is one
// done behind the run, found at the unit's next operation. The run stops as a failed write
// naming the file and the reason, exit 1, and settles its files by the stop rules: the
// data file being written is kept and said possibly incomplete, as is the Display file.
TEST(KopaReliability, AWriteThatFailsBehindTheRunStopsItAsAFailedWrite) {
  const struct {
    const char* file;        // the one that fails
    rlim_t limit;
    std::vector<std::string> said;  // in order
    std::set<std::string> left;     // in example/
  } cases[] = {
      // Only the Display file grows past the limit; it is found at its last rewind, once the
      // data files are complete and closed.
      {"kopa.dis",
       40000,
       {"%% Error writing file \"@/kopa.dis\":\n    File too large.", "(E-WRITE ERROR)"},
       {"kopa.cmf", "kopa.log", "kopa.dis", "stdout.txt", "stderr.txt", "summary.har", "checks.har", "regio.har",
        "regsupp.har"}},
      // REGIO grows past it too, and is found at its close after the first pass.
      {"regio.har",
       20000,
       {"%% Error writing file \"@/regio.har\":\n    File too large.",
        "(%%Information. Retained (possibly incomplete) file\n   '@/regio.har'.)", "(E-WRITE ERROR)"},
       {"kopa.cmf", "kopa.log", "kopa.dis", "stdout.txt", "stderr.txt", "summary.har", "checks.har", "regio.har",
        "regsupp.har"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    scratch_dir d("behind");
    e2e::lay_out_example(d.path);
    const fs::path example = d.path / "example";
    const pid_t pid = start_example_under_file_size_limit(example, c.limit);
    if (pid < 0) GTEST_SKIP() << "file-size limit below the case's";
    ASSERT_NE(pid, 0);
    EXPECT_EQ(e2e::wait_exit_code(pid), 1);
    const std::string out = e2e::slurp(example / "stdout.txt");
    const std::string where = fs::canonical(example).string();
    size_t at = 0;
    for (std::string text : c.said) {
      for (size_t p = text.find('@'); p != std::string::npos; p = text.find('@', p + where.size()))
        text.replace(p, 1, where);
      at = e2e::position_of(out, text, at);
    }
    EXPECT_THAT(out, HasSubstr(where + "/kopa.dis'\n     was being written when the run stopped; it may be incomplete."));
    EXPECT_THAT(out, HasSubstr("(The program terminated with an error.)"));
    EXPECT_EQ(e2e::slurp(example / "stderr.txt"), "");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(example)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, c.left);
    if (c.left.count(c.file)) {
      EXPECT_LE(fs::file_size(example / c.file), c.limit);
    }
  }
}

// Output files left by an earlier run, longer than what this run writes, end as this run's
// output exactly: a finished run leaves them as a run in a fresh folder does, and a run
// stopped by a failed write keeps none of the old bytes in the Display file it keeps.
TEST(KopaReliability, OutputFilesLongerThanTheNewOutputEndAsIt) {
  scratch_dir d("longer");
  e2e::lay_out_example(d.path);
  const fs::path example = d.path / "example";
  ASSERT_EQ(e2e::run_example(d.path).exit_code, 0);
  const std::string tail(100000, '#');
  std::map<std::string, uintmax_t> fresh;
  for (const char* f : {"summary.har", "checks.har", "regio.har", "regsupp.har", "kopa.dis"}) {
    fresh[f] = fs::file_size(example / f);
    e2e::put(example / f, e2e::slurp(example / f) + tail);
  }
  const auto r = e2e::run_example(d.path);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  for (const auto& [f, size] : fresh) EXPECT_EQ(fs::file_size(example / f), size) << f;

  // The Display file grows past a file-size limit, which stops the run when the write is
  // found to have failed.
  e2e::put(example / "kopa.dis", tail);
  constexpr rlim_t limit = 40000;
  const pid_t pid = start_example_under_file_size_limit(example, limit);
  if (pid < 0) GTEST_SKIP() << "file-size limit below the case's";
  ASSERT_NE(pid, 0);
  EXPECT_EQ(e2e::wait_exit_code(pid), 1);
  EXPECT_THAT(e2e::slurp(example / "stdout.txt"), HasSubstr("(E-WRITE ERROR)"));
  const std::string dis = e2e::slurp(example / "kopa.dis");
  EXPECT_LE(dis.size(), limit);
  EXPECT_EQ(dis.find('#'), std::string::npos);
}

// SIGINT, SIGTERM and SIGHUP while the program waits for input: what was written reaches
// standard output and the LOG file, the temporary log is kept with it, and the exit code
// is 128 + the signal.
TEST(KopaReliability, SignalsFlushSettleAndEndWith128PlusTheSignal) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    scratch_dir d("signal" + std::to_string(sig));
    const fs::path fifo = d.path / "input";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Our end of the input stays open (and silent) so that the program waits.
    const int keep = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(keep, 0);
    const pid_t pid = e2e::start_program(KOPA_BINARY, d.path, {}, fifo, d.path / "out.txt", d.path / "err.txt");
    ASSERT_NE(pid, 0);
    bool waiting = false;
    for (int i = 0; i < 600 && !waiting; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      waiting = e2e::slurp(d.path / "out.txt").find("Your selection >") != std::string::npos;
    }
    EXPECT_TRUE(waiting) << e2e::slurp(d.path / "out.txt");
    kill(pid, sig);
    EXPECT_EQ(e2e::wait_exit_code(pid), 128 + sig);
    ::close(keep);
    const std::string out = e2e::slurp(d.path / "out.txt");
    const std::string said = "(Run stopped by signal " + std::to_string(sig) + ".)";
    EXPECT_THAT(out, HasSubstr("MERIX-GENERATED PROGRAM OPTIONS")) << out;
    EXPECT_THAT(out, HasSubstr(said)) << out;
    const std::string log = e2e::slurp(d.path / "qdxx1.log");
    EXPECT_THAT(log, HasSubstr("MERIX-GENERATED PROGRAM OPTIONS")) << log;
    EXPECT_THAT(log, HasSubstr(said)) << log;
  }
}

}  // namespace
