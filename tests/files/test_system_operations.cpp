#include <chrono>
#include <gmock/gmock.h>
#include <omp.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/fixed_field.h"
#include "files/build_identity.h"
#include "files/constants.h"
#include "files/system_services.h"

#include "../support/scoped_env.h"
#include "files_fixture.h"

using testing::HasSubstr;

namespace {


using SystemServices = FilesTest;

// Pauses are whole seconds, at least one: the milliseconds asked for rounded to the
// nearest second.
TEST_F(SystemServices, PausesAreWholeSecondsAtLeastOne) {
  struct Case { int32_t ms, paused; };
  for (const Case& c : {Case{0, 1000}, Case{12, 1000}, Case{20, 1000}, Case{1499, 1000}, Case{1500, 2000},
                        Case{2600, 3000}, Case{-5000, 1000}}) {
    recorded_sleeps().clear();
    qdjobs::qdsleep(c.ms);
    EXPECT_EQ(recorded_sleeps(), std::vector<int32_t>{c.paused}) << c.ms;
  }
}

TEST_F(SystemServices, FoldersProgramAndCurrentDirectory) {
  bool know = false, exists = false;
  qdjobs::qddirexists(dir.string() + "  ", know, exists, errmes);
  EXPECT_TRUE(know && exists);
  put(path("f"), "");
  qdjobs::qddirexists(path("f"), know, exists, errmes);
  EXPECT_FALSE(exists);

  std::string exe(512, '?');
  bool full = false, relative = true;
  qdjobs::qdgetprogrampathname(exe, full, relative);
  EXPECT_TRUE(full);
  EXPECT_FALSE(relative);
  EXPECT_EQ(std::filesystem::path(fixed_field::rtrim_copy(exe)).filename(), "test_files");
  std::string tiny(3, '?');
  qdjobs::qdgetprogrampathname(tiny, full, relative);
  EXPECT_FALSE(full);
  EXPECT_EQ(tiny, "   ");

  std::string cwd(512, '?');
  bool found = false;
  qdjobs::qdgetcurrentdirectory(cwd, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(fixed_field::rtrim_copy(cwd), std::filesystem::current_path().string());

  const std::string out = capture([&] { qdpncd(errmes); });
  EXPECT_TRUE(qdbas1_variables.currentdirectoryknown);
  EXPECT_TRUE(qdbas1_variables.programfullpathnameknown);
  EXPECT_EQ(fixed_field::rtrim_copy(qdbas1_variables.programfullpathname), fixed_field::rtrim_copy(exe));
  EXPECT_THAT(out, HasSubstr("  Current directory is: " + std::filesystem::current_path().string())) << out;
  EXPECT_THAT(out, HasSubstr("  Full path name of running EXE is: " + fixed_field::rtrim_copy(exe))) << out;
}

TEST_F(SystemServices, OperatingSystemCaption) {
  put(path("os-release"), "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
  std::string caption = qdjobs::os_caption_from(path("os-release"));
  EXPECT_EQ(caption.size(), 128u);
  EXPECT_EQ(fixed_field::rtrim_copy(caption), "Debian GNU/Linux 12 (bookworm)");
  put(path("bare"), "PRETTY_NAME=Plain\n");
  EXPECT_EQ(fixed_field::rtrim_copy(qdjobs::os_caption_from(path("bare"))), "Plain");
  for (const std::string& name : {path("none"), path("f")}) {
    put(path("f"), "NAME=x\n");
    EXPECT_EQ(fixed_field::rtrim_copy(qdjobs::os_caption_from(name)), "Unknwon/ Error retrieving info");
  }
  const std::string out = capture([&] { qdeopsys(errmes); });
  EXPECT_EQ(out.rfind("  Operating System is ", 0), 0u) << out;
  EXPECT_EQ(out, "  Operating System is " + fixed_field::rtrim_copy(qdjobs::qdosversionwmic()) + "\n");
}

TEST_F(SystemServices, ProcessorsMemoryAndJobs) {
  EXPECT_EQ(qdjobs::getnumlogicalproc(), static_cast<int32_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
  qdjobs::memory_status m;
  qdjobs::mem_stat(m);
  EXPECT_GT(m.total_physical, 0u);
  EXPECT_GT(m.available_physical, 0u);
  EXPECT_LE(m.available_physical, m.total_physical);
  int32_t ram = 0;
  qdjobs::qdgetphysicalram(ram);
  EXPECT_GT(ram, 0);
  int32_t th = 7, ph = 7, code = 7;
  EXPECT_EQ(qdjobs::qdlaunchjob("job", ".", 0, th, ph), 0);
  EXPECT_EQ(th + ph, 0);
  qdjobs::qdisjobdone(0, 0, 0, code, errmes);
  EXPECT_EQ(code, 0);
}

TEST_F(SystemServices, EnvironmentIntoAField) {
  ::setenv("KOPA_TEST_VAR", "abc", 1);
  std::string value(6, '?');
  int32_t len = 0;
  bool ok = false;
  qdjobs::qdgetenvwin32("KOPA_TEST_VAR  ", value, len, ok);
  EXPECT_EQ(value, "abc   ");
  EXPECT_EQ(len, 3);
  EXPECT_TRUE(ok);
  std::string tiny(2, '?');
  qdjobs::qdgetenvwin32("KOPA_TEST_VAR", tiny, len, ok);
  EXPECT_EQ(tiny, "? ");
  EXPECT_EQ(len, 1);
  EXPECT_FALSE(ok);
  ::unsetenv("KOPA_TEST_VAR");
  qdjobs::qdgetenvwin32("KOPA_TEST_VAR", value, len, ok);
  EXPECT_EQ(value, "      ");
  EXPECT_EQ(len, 1);
  EXPECT_TRUE(ok);
  std::string os(10, '?');
  qdwopsys(os, errmes);
  EXPECT_EQ(os, "unix      ");
}

// The memory probe: the search over trial sizes, and the report of real memory.
TEST_F(SystemServices, MemoryProbe) {
  // Everything fits: 15 trials, ending at the int32 maximum (8192 MB of 4-byte values).
  int trials = 0;
  int64_t values = qdhmem_search([&](int64_t) { ++trials; return true; }, errmes);
  EXPECT_EQ(values, 2147483647);
  EXPECT_EQ(trials, 15);
  // A limit between the doublings is found to within 10 MB.
  for (const int64_t limit : {int64_t{300'000'000}, int64_t{5'000'000}, int64_t{100'000}, int64_t{0}}) {
    values = qdhmem_search([&](int64_t t) { return t <= limit; }, errmes);
    EXPECT_LE(values, limit);
    EXPECT_GE(values, limit - 2621440) << limit;
  }
  EXPECT_EQ(errmes, "");

  float mb = 0;
  const std::string out = capture([&] { qdhmem("at the start", mb, errmes); });
  qdjobs::memory_status m;
  qdjobs::mem_stat(m);
  const double available_mb = static_cast<double>(m.available_physical) / 1048576.0;
  EXPECT_LE(mb, std::min(available_mb, 8192.0) + 1.0);
  EXPECT_GE(mb, std::min(available_mb, 8192.0) - 12.0);
  EXPECT_THAT(out, HasSubstr(" Mb of allocatable memory available\n  at the start.)")) << out;
  EXPECT_EQ(out.rfind(" \n  (Are approx ", 0), 0u) << out;
}

TEST_F(SystemServices, BannerAndToolChainTexts) {
  std::string out = capture([&] { echprv("KOPA  Version 1.0   ", errmes); });
  EXPECT_EQ(out, " \n KOPA  Version 1.0\n   This program accesses some of the routines in the QUORLAN software release\n"
                 " <QUORLAN Release 12.0.004   March 2019>\n  \n");
  out = capture([] { qd_echo_svn_rev(); });
  EXPECT_EQ(out, "  Quorlan source corresponds to revision 927.\n");
  // The OpenMP runtime reads OMP_NUM_THREADS when the process starts, so the count is
  // the runtime's own (an end-to-end test sets it through the environment).
  out = capture([&] { qd_echo_omp_info(errmes); });
  EXPECT_EQ(out, "  BLAS library: OpenBlas\n  OPENMP number of threads: " + std::to_string(omp_get_max_threads()) + "\n");
  // The run's default thread count: the environment's first entry when it asks for one,
  // else the processor count, whatever the environment this test runs in.
  const int32_t processors = qdjobs::getnumlogicalproc();
  const struct {
    std::optional<std::string> value;  // none: unset
    int32_t threads;
  } counts[] = {{std::nullopt, processors}, {"3", 3}, {"2,1", 2}, {"0", processors}, {"x", processors},
                {"", processors}};
  for (const auto& c : counts) {
    const kopa_test::scoped_env env("OMP_NUM_THREADS", c.value);
    EXPECT_EQ(default_thread_count(), c.threads) << c.value.value_or("unset");
  }
  std::string ver(30, '?');
  qdccver(ver, errmes);
  EXPECT_EQ(ver.rfind(" version ", 0), 0u);
  EXPECT_THAT(ver, HasSubstr(" 64 bit")) << ver;
}

}  // namespace

namespace {

// Child processes started without waiting: how each ends is told once it has ended (exit
// status or signal), its output and errors go to the file asked for, and a launch program
// is looked for on PATH.
TEST_F(SystemServices, ChildProcessesAreWatchedWithoutWaiting) {
  const std::filesystem::path dir = kopa_test::make_test_dir("files");
  struct remove_at_end {
    std::filesystem::path d;
    ~remove_at_end() { kopa_test::remove_test_dir(d); }
  } guard{dir};
  const auto finish = [](int32_t pid, int32_t& code, std::string& how) {
    bool ended = false;
    for (int i = 0; i < 2000 && !ended; ++i) {
      qdjobs::child_ended(pid, ended, code, how);
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ended;
  };
  struct child_case {
    std::vector<std::string> args;
    bool search_path;
    int32_t code;
    const char* how;
    std::vector<std::string> out;
  };
  for (const child_case& c : {child_case{{"/bin/ls", "/no/such/file"}, false, 2, "exit status 2", {"cannot access"}},
                              child_case{{"echo", "said"}, true, 0, "exit status 0", {"said"}}}) {
    int32_t pid = 0, code = -5;
    std::string e, how;
    qdjobs::spawn_child(c.args, c.search_path, (dir / "out.txt").string(), pid, e);
    ASSERT_GT(pid, 0) << c.args[0] << " " << e;
    ASSERT_TRUE(finish(pid, code, how)) << c.args[0];
    EXPECT_EQ(code, c.code) << c.args[0];
    EXPECT_EQ(how, c.how) << c.args[0];
    const auto lines = kopa_test::read_lines(dir / "out.txt");
    ASSERT_EQ(lines.size(), c.out.size()) << c.args[0];
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_THAT(lines[i], HasSubstr(c.out[i]));
  }
  // A child that runs on is not waited for; one that cannot start leaves a reason.
  int32_t pid = 0, code = 0;
  std::string e, how;
  qdjobs::spawn_child({{"/bin/sleep", "5"}}, false, "", pid, e);
  ASSERT_GT(pid, 0);
  bool ended = true;
  qdjobs::child_ended(pid, ended, code, how);
  EXPECT_FALSE(ended);
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(finish(pid, code, how));
  EXPECT_EQ(how, "signal 9");
  pid = 7;
  qdjobs::spawn_child({{"/no/such/program"}}, false, "", pid, e);
  EXPECT_EQ(pid, 0);
  EXPECT_THAT(e, HasSubstr("E-Could not start program /no/such/program"));
}

}  // namespace
