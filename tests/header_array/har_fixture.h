// Shared fixture of the header-array tests: a fresh temporary folder, fresh run state
// and unit table, capture of the terminal and observation of stops.
#pragma once
#include <gtest/gtest.h>

#include "../support/capture.h"
#include "../support/har_bytes.h"
#include "../support/temp_dir.h"

#include <cstring>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/files_hooks.h"
#include "files/units.h"

class HarTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::string errmes;

  void SetUp() override {
    // The process id keeps concurrent runs of the same test apart.
    dir = std::filesystem::temp_directory_path() /
          ("kopa_har_" + std::to_string(::getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    state_registry::reset_all();
    qdrcon_startup_defaults(0);
    files_register_hooks();
    qdsstp(false);
    qdsrpt(false, 0, errmes);
    int32_t u = 0;
    qduni2("begin", u, std::string_view(), errmes);
    qdscmp(errmes);
    errmes.clear();
  }
  void TearDown() override {
    state_registry::reset_all();  // closes the units before their files go
    std::filesystem::remove_all(dir);
  }
  // Opens a file for stream access on the unit (a new, empty file when fresh).
  void open_stream(int32_t unit, const std::string& name, bool fresh);
  // A new header-array file with an empty index.
  void new_har(int32_t unit, const std::string& name);
  // Writes the reals as a vector header `name` to the header-array file on the unit.
  static void write_reals(int32_t unit, const char* name, std::vector<float>& v);
  // The n reals of vector header `name` of the indexed header-array file on the unit.
  static std::vector<float> read_reals(int32_t unit, const char* name, int32_t n);

  std::string path(const std::string& name) const { return (dir / name).string(); }
  static void put(const std::string& p, const std::string& bytes) { kopa_test::write_file(p, bytes); }
  static std::string get(const std::string& p) { return kopa_test::read_file(p); }
  // Standard output written while fn runs.
  static std::string capture(const std::function<void()>& fn) { return kopa_test::stdout_of(fn); }
  // What fn did: whether it stopped the run, with which exit code, and what it printed.
  struct attempt_result {
    bool stopped = false;
    int code = 0;
    std::string out;
  };
  // Runs fn, which may stop the run; the stop state is cleared afterwards.
  static attempt_result attempt(const std::function<void()>& fn) {
    unit_io::terminal_flush();
    ::testing::internal::CaptureStdout();
    attempt_result r;
    try {
      fn();
    } catch (const run_stop& s) {
      r.stopped = true;
      r.code = s.exit_code;
    }
    qdsstp(false);
    qdbas1_variables.qdinternalerroroccurred = 0;
    termination::reset_for_tests();
    qd_callinfo::reset_for_tests();
    unit_io::terminal_flush();
    r.out = ::testing::internal::GetCapturedStdout();
    return r;
  }
  // Runs fn, which must stop the run; returns what it printed.
  static std::string expect_stop(const std::function<void()>& fn, int expected_code = -1) {
    attempt_result r = attempt(fn);
    EXPECT_TRUE(r.stopped) << "expected the run to stop; output:\n" << r.out;
    if (expected_code >= 0) {
      EXPECT_EQ(r.code, expected_code);
    }
    return r.out;
  }
};

