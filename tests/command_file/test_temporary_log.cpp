// The temporary log: opening, copying into a LOG file, closing, run-report line.
#include <cerrno>
#include <cstring>
#include <gmock/gmock.h>
#include <numeric>
#include <vector>

#include "cmf_fixture.h"
#include "command_file/temporary_log.h"
#include "core/qd_output.h"
#include "core/unit_io.h"
#include "files/file_open.h"
#include "files/system_services.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Fixture for tests that open the temporary log with qdtlog, drive it through output, copying or
// closing, and then judge it in two ways: by the mode and unit qdlog reports, and by the files
// left in the test folder. The helpers keep no state of their own; each call asks qdlog afresh, so
// a change made by qdtlg or qdslog shows at once.
class TempLog : public CmfTest {
 protected:
  int32_t log_unit() {
    char ch = ' ';
    int32_t un = 0;
    qdlog(ch, un, errmes);
    return un;
  }
  char log_mode() {
    char ch = ' ';
    int32_t un = 0;
    qdlog(ch, un, errmes);
    return ch;
  }
  // Reserves a unit and opens the named file on it with status "new", so the name must not exist
  // yet. A failed open is recorded by EXPECT_TRUE but does not end the test, and the unit is
  // returned either way.
  int32_t open_new(const std::string& name) {
    int32_t u = 0;
    qduni2("new", u, std::string_view("LOG   "), errmes);
    bool ok = false;
    opflpn(u, path(name), "new", "formatted", ok, errmes);
    EXPECT_TRUE(ok);
    return u;
  }
};

TEST_F(TempLog, OpensFirstFreeNameAsLogFileWithBanner) {
  // With the first name occupied, the search has to move on to qdxx2.log.
  put(path("qdxx1.log"), "someone else's\n");
  capture([&] { qdtlog("KOPA  program  41000", errmes); });
  EXPECT_TRUE(std::filesystem::exists(path("qdxx2.log")));
  EXPECT_EQ(log_mode(), 'b');
  capture([&] { qd_output::qd_to_out_1('t', 0, "hello"); });
  // Output may still be buffered, so it is flushed before the file is read back from disk.
  unit_io::flush(log_unit());
  const std::string text = get(path("qdxx2.log"));
  // rfind with position 0 can match only at the very start, which makes this a prefix check: the
  // log opens with an empty line, then the banner.
  EXPECT_EQ(text.rfind("\n This QUORLAN log file was created at ", 0), 0u) << text;
  EXPECT_THAT(text,
              HasSubstr(" by the program\n  KOPA  program  41000\n which accesses some of the routines in the QUORLAN "
                        "software release\n  <QUORLAN Release"))
      << text;
  EXPECT_THAT(text, HasSubstr("\n hello\n"));
  EXPECT_EQ(get(path("qdxx1.log")), "someone else's\n");
}

TEST_F(TempLog, CopiedIntoLogFileAndDeleted) {
  capture([&] { qdtlog("KOPA", errmes); });
  capture([&] { qd_output::qd_to_out_1('t', 0, "first message"); });
  const int32_t u = open_new("run.log");
  // The order matters: qdplog copies what the temporary log holds so far, and only then does
  // qdslog make unit u the log, so that "later" lands after the copied text.
  qdplog(u, errmes);
  qdslog(true, u, "b", errmes);
  capture([&] { qd_output::qd_to_out_1('t', 0, "later"); });
  unit_io::close(u, false);
  EXPECT_FALSE(std::filesystem::exists(path("qdxx1.log")));
  const std::string text = get(path("run.log"));
  // The banner's empty first line arrives in the copy as a line holding one space.
  EXPECT_EQ(text.rfind(" \n This QUORLAN log file was created", 0), 0u) << text;
  EXPECT_THAT(text, HasSubstr("\n first message\n")) << text;
  EXPECT_LT(text.find("\n first message\n"), text.find("\n later\n"));
  EXPECT_THAT(text, Not(HasSubstr("$$$XYXYXY$$$")));
}

TEST_F(TempLog, CopyNeedsTheExpectedLogMode) {
  capture([&] { qdtlog("KOPA", errmes); });
  const int32_t u = open_new("run.log");
  bool sil = true;
  qdssil(sil, errmes);  // silent run, mode still b
  const auto s = run_to_stop([&] { qdplog(u, errmes); });
  EXPECT_EQ(s.exit_code, 4);
  EXPECT_THAT(s.out, HasSubstr("E-Unexpected TLOGCH"));
}

TEST_F(TempLog, ClosedAtEndOfStartUpUnlessKept) {
  capture([&] { qdtlog("KOPA", errmes); });
  bool tlogop = true;
  qdtlg(tlogop, false, errmes);
  // The flag comes back false whether or not the log is kept, so it cannot tell the two cases
  // apart; the mode can, 'n' here and 'b' below.
  EXPECT_FALSE(tlogop);
  EXPECT_EQ(log_mode(), 'n');
  EXPECT_FALSE(std::filesystem::exists(path("qdxx1.log")));

  reset_state();
  capture([&] { qdtlog("KOPA", errmes); });
  tlogop = true;
  qdtlg(tlogop, true, errmes);
  EXPECT_FALSE(tlogop);
  EXPECT_EQ(log_mode(), 'b');
  capture([&] { qd_output::qd_to_out_1('t', 0, "kept going"); });
  unit_io::flush(log_unit());
  EXPECT_THAT(get(path("qdxx1.log")), HasSubstr("kept going"));
}

TEST_F(TempLog, RunReportNamesTheLogFile) {
  int32_t r = 0;
  qduni2("new", r, std::string_view("RPT   "), errmes);
  bool ok = false;
  opflpn(r, path("run.rpt"), "new", "formatted", ok, errmes);
  // The report unit is registered before qdtlg runs, since that call is what writes the log file
  // line.
  qdsrpt(true, r, errmes);
  capture([&] { qdtlog("KOPA", errmes); });
  bool tlogop = true;
  qdtlg(tlogop, true, errmes);
  unit_io::flush(r);
  EXPECT_THAT(get(path("run.rpt")), HasSubstr("Log file = "));
  EXPECT_THAT(get(path("run.rpt")), HasSubstr("qdxx1.log"));

  reset_state();
  qduni2("new", r, std::string_view("RPT   "), errmes);
  // A second report name is needed because status "new" refuses run.rpt, which the first half
  // created.
  opflpn(r, path("run2.rpt"), "new", "formatted", ok, errmes);
  qdsrpt(true, r, errmes);
  capture([&] { qdtlog("KOPA", errmes); });
  tlogop = true;
  qdtlg(tlogop, false, errmes);
  unit_io::flush(r);
  EXPECT_THAT(get(path("run2.rpt")), Not(HasSubstr("Log file")));
}

}  // namespace

namespace {

// The temporary log is created exclusively: with every name taken the run stops and no
// existing file is opened anew.
TEST_F(TempLog, NeverTakesOverAnExistingFile) {
  for (int k = 1; k <= 99; ++k) {
    std::string stem = "qdxxx";
    const std::string d = std::to_string(k);
    // Overwrites the tail of the five-character stem with the number: 7 gives qdxx7, 57 gives
    // qdx57.
    stem.replace(5 - d.size(), d.size(), d);
    put(path(stem + ".log"), "run " + d + "\n");
  }
  put(path("qdxxx.log"), "another run\n");
  const auto s = run_to_stop([&] { qdtlog("KOPA", errmes); });
  EXPECT_EQ(s.exit_code, 1) << s.out;
  EXPECT_THAT(s.out, HasSubstr("E-Cannot find new temporary file name")) << s.out;
  EXPECT_EQ(get(path("qdxxx.log")), "another run\n");
  EXPECT_EQ(get(path("qdx57.log")), "run 57\n");

}

}  // namespace

namespace {

// Kept at namespace scope because record_pause is a plain function with nowhere else to store its
// calls. Each round clears it first.
std::vector<int32_t> pauses;
void record_pause(int32_t milliseconds) { pauses.push_back(milliseconds); }

// A folder where no new file can be made (simulated: the tests may run as root, whom
// permissions do not stop): the first refusal ends the search for a name at once, with no
// pauses, instead of 200 names with four tries each.
TEST_F(TempLog, ReadOnlyFolderStopsTheSearchAtOnce) {
  // Clears the injected faults on every way out of the test, including an exception; a leftover
  // errno would make file creation fail in later tests.
  struct restore {
    ~restore() { unit_io::faults.reset(); }
  } restore_faults;
  for (const int err : {EROFS, EACCES}) {
    pauses.clear();
    qdjobs::sleeper = &record_pause;
    unit_io::faults.create_errno = err;
    const auto s = run_to_stop([&] { qdtlog("KOPA", errmes); });
    // Cleared at once, so that the steps after the run work on the real file system.
    unit_io::faults.reset();
    EXPECT_EQ(s.exit_code, 1) << s.out;
    EXPECT_THAT(s.out, HasSubstr("E-Unable to open temporary log file")) << s.out;
    EXPECT_THAT(s.out, HasSubstr(std::strerror(err))) << s.out;
    EXPECT_TRUE(pauses.empty()) << pauses.size() << " pauses";
    EXPECT_FALSE(std::filesystem::exists(path("qdxx1.log")));
    reset_state();
  }
  // A name that is merely taken still moves on to the next name.
  put(path("qdxx1.log"), "taken\n");
  capture([&] { qdtlog("KOPA", errmes); });
  EXPECT_TRUE(std::filesystem::exists(path("qdxx2.log")));
}

// A full disk (no room for the new file's bytes, or none for a new file at all) may free
// up: every name is tried, with its pauses, and then the stop says what the system said.
TEST_F(TempLog, AFullDiskStopsSayingWhy) {
  struct restore {
    ~restore() { unit_io::faults.reset(); }
  } restore_faults;
  // Each row holds a pointer to the member of unit_io::faults to set, so one loop body covers both
  // failures.
  const struct {
    const char* name;
    int unit_io::fault_injection::*fault;
  } cases[] = {{"no room for bytes", &unit_io::fault_injection::flush_errno},
               {"no room for a file", &unit_io::fault_injection::create_errno}};
  for (const auto& c : cases) {
    pauses.clear();
    qdjobs::sleeper = &record_pause;
    unit_io::faults.*c.fault = ENOSPC;
    const auto s = run_to_stop([&] { qdtlog("KOPA", errmes); });
    unit_io::faults.reset();
    EXPECT_EQ(s.exit_code, 1) << c.name << "\n" << s.out;
    // The pattern leaves open which name is reported: qdxx1, qdx57 and qdxxx all match. The folder
    // path becomes part of the regular expression too.
    EXPECT_THAT(s.out, testing::ContainsRegex("\n  %% No temporary log file can be created here: " +
                                              path("qdx[x0-9]{2}") + "\\.log: " + std::strerror(ENOSPC) + "\n"))
        << c.name << "\n"
        << s.out;
    EXPECT_THAT(s.out, HasSubstr("(E-Unable to open temporary log file)")) << c.name << "\n" << s.out;
    // The pauses are summed in milliseconds, at least 12 seconds in total, but record_pause only
    // notes them, so the test does not wait.
    EXPECT_GE(std::accumulate(pauses.begin(), pauses.end(), 0), 12000) << c.name;
    // Anything left in the folder is a failure. This matters most for the flush fault, which
    // strikes after a file has been created, so each failed attempt must delete its own file.
    for (const auto& e : std::filesystem::directory_iterator(dir)) ADD_FAILURE() << c.name << ": " << e.path();
    reset_state();
  }
}

}  // namespace
