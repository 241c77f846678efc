// Test support for the core helper routines: observing stops and captured output.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "core/unit_io.h"

namespace core_test {

// Runs f, which must end the run; returns the stop.
template <typename F>
run_stop expect_stop(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const run_stop& stop) {
    return stop;
  }
  ADD_FAILURE() << "expected the run to stop";
  return run_stop(-1, "");
}

// Runs f with the standard output captured; returns what was written.
template <typename F>
std::string captured(F&& f) {
  testing::internal::CaptureStdout();
  try {
    std::forward<F>(f)();
  } catch (...) {
    unit_io::terminal_flush();
    testing::internal::GetCapturedStdout();
    throw;
  }
  unit_io::terminal_flush();
  return testing::internal::GetCapturedStdout();
}

// Each test starts from a run that has not stopped: start-up settings, no open units,
// an empty call trace, no warnings.
class fresh_run : public testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

 private:
  static void reset() {
    unit_io::close_all();
    qd_callinfo::reset_for_tests();
    termination::reset_for_tests();
    qdbas1_variables.reset();
    qdrun.reset();
    qdrcon_startup_defaults(41000);
  }
};

}  // namespace core_test
