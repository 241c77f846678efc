// The whole program in-process on the example's data, with a full disk at chosen moments
// (the unit layer's fault injection) or a signal in the middle of the run: every stop
// ends through the error stop, says which file and what the system said, and settles the
// run's files by the stop rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <set>

#include "../support/kopa_example.h"
#include "../support/run_state.h"
#include "../support/stops.h"
#include "core/command_line.h"
#include "core/run_signals.h"
#include "core/unit_io.h"
#include "files/system_services.h"
#include "kopa/kopa_model.h"
#include "model_program/main_program.h"
#include "model_program/run_sequence.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

const std::set<std::string> inputs = {"basedata.har", "regdata.har", "params.har", "run.cmf"};

std::set<std::string> with(std::set<std::string> names, const std::vector<std::string>& more) {
  names.insert(more.begin(), more.end());
  return names;
}

// The services of the run that a case wraps to act at a moment of its own.
void (*end_of_run_files)(bool, std::string&) = nullptr;
void (*end_of_pass)(char, bool, int32_t, std::string&) = nullptr;

// The logical data files are complete, then the disk is full for the Display file's last
// flush and close.
void full_disk_after_outputs(bool isextp, std::string& errmes) {
  end_of_run_files(isextp, errmes);
  unit_io::faults.full_file = "run.dis";
  unit_io::faults.flush_errno = ENOSPC;
}

// SIGTERM arrives after the preliminary pass; the program acts at its next output.
void signal_after_pass(char phase, bool accok, int32_t ksint, std::string& errmes) {
  end_of_pass(phase, accok, ksint, errmes);
  run_signals::record(SIGTERM);
}

class WholeRun : public kopa_test::run_state {
 protected:
  void SetUp() override {
    kopa_test::run_state::SetUp();
    dir = kopa_test::make_test_dir("whole_run");
    kopa_test::write_kopa_example(dir);
    old_cwd = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    set_command_line(std::vector<std::string>{});
    fs::current_path(old_cwd);
    kopa_test::run_state::TearDown();
    kopa_test::remove_test_dir(dir);
  }
  // The run with "-cmf run.cmf"; `before` sets the faults and services after the fresh
  // state of the run.
  kopa_test::outcome run(const std::function<void()>& before) {
    set_command_line({"-cmf", "run.cmf"});
    return kopa_test::expect_captured_stop([&] {
      model_fresh_run(kopa_model());
      qdjobs::sleeper = [](int32_t) {};  // tries again at once
      end_of_run_files = run_services.mzcdfe;
      end_of_pass = run_services.mzcdf;
      before();
      model_run();
    });
  }
  std::set<std::string> files_left() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }
  fs::path dir, old_cwd;
};

// A disk that fills while the run creates an output, writes one, writes the LOG file or
// the Display file, or at the Display file's last flush: the file and the system's reason
// named, exit 1 (no internal error), the outputs made so far, the LOG file and the
// Display file kept.
TEST_F(WholeRun, AFullDiskIsAFailedWriteThatSettlesTheFiles) {
  const struct {
    const char* moment;
    std::function<void()> fault;
    std::vector<std::string> said;      // on standard output, in order
    std::string on_stderr;              // said on standard error ("" nothing)
    std::set<std::string> left;
  } cases[] = {
      {"creating an output",
       [] {
         unit_io::faults.full_file = "regio.har";
         unit_io::faults.flush_errno = ENOSPC;
       },
       {"UNABLE TO CREATE NEW FILE", "regio.har: No space left on device",
        "(%%Information. Retained (possibly incomplete) file\n   '" + (fs::current_path() / "summary.har").string(),
        "(E-File not opened)"},
       "",
       with(inputs, {"run.log", "run.dis", "summary.har", "checks.har"})},
      {"writing an output",
       [] {
         unit_io::faults.full_file = "regio.har";
         unit_io::faults.disk_room = 4000;
       },
       {"%% Error writing file \"" + (fs::current_path() / "regio.har").string() + "\":", "No space left on device.",
        "(%%Information. Retained (possibly incomplete) file\n   '" + (fs::current_path() / "regio.har").string(),
        "(E-WRITE ERROR)"},
       "",
       with(inputs, {"run.log", "run.dis", "summary.har", "checks.har", "regio.har", "regsupp.har"})},
      {"writing the LOG file",
       [] {
         unit_io::faults.full_file = "run.log";
         unit_io::faults.disk_room = 8000;
       },
       {"%% Error writing file \"" + (fs::current_path() / "run.log").string() + "\":", "No space left on device.",
        "(E-WRITE ERROR)"},
       "Error writing the LOG file " + (fs::current_path() / "run.log").string() + ": No space left on device",
       with(inputs, {"run.log", "run.dis", "summary.har", "checks.har", "regio.har", "regsupp.har"})},
      {"writing the Display file",
       [] {
         unit_io::faults.full_file = "run.dis";
         unit_io::faults.disk_room = 5000;
       },
       {"%% Error writing file \"" + (fs::current_path() / "run.dis").string() + "\":", "No space left on device.",
        "run.dis'\n     was being written when the run stopped; it may be incomplete.", "(E-WRITE ERROR)"},
       "",
       with(inputs, {"run.log", "run.dis", "summary.har", "checks.har", "regio.har", "regsupp.har"})},
      {"the Display file's last flush", [] { run_services.mzcdfe = &full_disk_after_outputs; },
       {"%% Error writing file \"" + (fs::current_path() / "run.dis").string() + "\":", "No space left on device.",
        "(E-WRITE ERROR)"},
       "",
       with(inputs, {"run.log", "run.dis", "summary.har", "checks.har", "regio.har", "regsupp.har"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    for (const auto& f : files_left())
      if (!inputs.count(f)) fs::remove(dir / f);
    const kopa_test::outcome r = run(c.fault);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    size_t at = 0;
    for (const auto& text : c.said) {
      const size_t p = r.out.find(text, at);
      EXPECT_NE(p, std::string::npos) << "missing: " << text << "\n" << r.out;
      if (p != std::string::npos) at = p;
    }
    EXPECT_THAT(r.out, Not(HasSubstr("A fatal error has occurred"))) << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("completed without error"))) << r.out;
    if (c.on_stderr.empty()) EXPECT_EQ(r.err, "");
    else EXPECT_THAT(r.err, HasSubstr(c.on_stderr));
    EXPECT_EQ(files_left(), c.left);
    // An output the stop deletes is not also said to be kept half-written.
    for (const auto& out : kopa_test::kopa_outputs)
      EXPECT_THAT(r.out, Not(HasSubstr(out + "'\n     was being written"))) << out;
  }
}

// A signal in the middle of the run: the outputs, the Display file and the LOG file are
// kept, the outputs and the Display file said to be possibly incomplete.
TEST_F(WholeRun, ASignalKeepsTheDisplayFileAndSaysItMayBeIncomplete) {
  const kopa_test::outcome r = run([] { run_services.mzcdf = &signal_after_pass; });
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.out;
  EXPECT_THAT(r.out, HasSubstr("(Run stopped by signal " + std::to_string(SIGTERM) + ".)"));
  EXPECT_THAT(r.out, HasSubstr((dir / "run.dis").string() +
                               "'\n     was being written when the run stopped; it may be incomplete."))
      << r.out;
  for (const auto& out : kopa_test::kopa_outputs)
    EXPECT_THAT(r.out, HasSubstr(" (%%Information. Retained (possibly incomplete) file\n   '" + (dir / out).string() +
                                 "'.)"))
        << out;
  for (const auto& out : kopa_test::kopa_outputs)
    EXPECT_THAT(r.out, Not(HasSubstr(out + "'\n     was being written"))) << out;
  EXPECT_EQ(files_left(), with(inputs, {"run.log", "run.dis", "summary.har", "checks.har", "regio.har", "regsupp.har"}));
  EXPECT_THAT(kopa_test::read_file(dir / "run.dis"), HasSubstr("This Display file is"));
}

// A signal that arrives as the program starts, before the fresh state of its run is set:
// it is not forgotten with the rest of that state. The run stops with the signal's exit
// code before it writes any output.
class WholeRunSignalAtStart : public WholeRun, public testing::WithParamInterface<int> {};

TEST_P(WholeRunSignalAtStart, IsActedOnAndNoOutputIsMade) {
  const int sig = GetParam();
  set_command_line({"-cmf", "run.cmf"});
  const kopa_test::outcome r = kopa_test::expect_captured_stop([&] {
    run_signals::record(sig);
    model_fresh_run(kopa_model());
    model_run();
  });
  EXPECT_EQ(r.exit_code, 128 + sig) << r.out;
  EXPECT_THAT(r.out, HasSubstr("(Run stopped by signal " + std::to_string(sig) + ".)"));
  for (const auto& out : kopa_test::kopa_outputs) EXPECT_FALSE(fs::exists(dir / out)) << out;
  EXPECT_EQ(run_signals::pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachSignal, WholeRunSignalAtStart, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& i) { return "Signal" + std::to_string(i.param); });

}  // namespace
