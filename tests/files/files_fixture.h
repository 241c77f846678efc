// Shared fixture of the file-layer tests: a fresh temporary folder, a fresh unit table
// and run state, and capture of the terminal.
#pragma once
#include <gtest/gtest.h>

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
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/elapsed_time.h"
#include "files/file_open.h"
#include "files/build_identity.h"
#include "files/files_hooks.h"
#include "files/system_services.h"
#include "files/temp_names.h"
#include "files/units.h"

// The pauses of the file layer, recorded instead of slept.
inline std::vector<int32_t>& recorded_sleeps() {
  static std::vector<int32_t> s;
  return s;
}
inline void record_sleep(int32_t seconds) { recorded_sleeps().push_back(seconds); }

class FilesTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::string errmes;

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("kopa_files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    recorded_sleeps().clear();
    qdjobs::sleeper = &record_sleep;
    files_temp_state.reset();
    clear_layer_hooks();
    unit_io::close_all();
    qdbas1_variables.reset();
    qdbas1_units.reset();
    qdrcon_startup_defaults(0);
    files_register_hooks();
    qdscmp(errmes);
    oseq.reset();
    files_writing.reset();
    termination::reset_for_tests();
    qd_callinfo::reset_for_tests();
    elapsed_reset_for_tests();
    qdsstp(false);
    qdsrpt(false, 0, errmes);
    qdsefo(false, errmes);
    int32_t u = 0;
    qduni2("begin", u, std::string_view(), errmes);
    errmes.clear();
  }
  void TearDown() override {
    qdjobs::sleeper = &qdjobs::real_sleep;
    clear_layer_hooks();
    unit_io::close_all();
    termination_types::destroy_file_termination_type();
    std::filesystem::remove_all(dir);
  }
  // Each test starts with the services that start-up registers: the record-format
  // conversion on, the header-array layer absent.
  static void clear_layer_hooks() {
    file_open_hooks::qdlahtbf = nullptr;
    file_open_hooks::qdcvbf = nullptr;
    file_open_hooks::setishaifmaybe = nullptr;
    file_open_hooks::create_har_file_index = nullptr;
    file_open_hooks::rcrepw = nullptr;
    remove_har_file_index_hook = nullptr;
    clnw4bh4_hook = nullptr;
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  static void put(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  static std::string get(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Standard output written while fn runs.
  static std::string capture(const std::function<void()>& fn) {
    unit_io::terminal_flush();
    ::testing::internal::CaptureStdout();
    try {
      fn();
    } catch (...) {
      unit_io::terminal_flush();
      ::testing::internal::GetCapturedStdout();
      throw;
    }
    unit_io::terminal_flush();
    return ::testing::internal::GetCapturedStdout();
  }
  // Runs fn, which must stop the run; returns what it printed.
  static std::string expect_stop(const std::function<void()>& fn) {
    std::string out;
    unit_io::terminal_flush();
    ::testing::internal::CaptureStdout();
    bool stopped = false;
    try {
      fn();
    } catch (const run_stop&) {
      stopped = true;
    }
    qdsstp(false);  // the next call of the test runs outside a stop again
    unit_io::terminal_flush();
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(stopped) << "no stop; output: " << out;
    return out;
  }
  // Total seconds paused since the test began.
  static int32_t paused() {
    int32_t n = 0;
    for (int32_t s : recorded_sleeps()) n += s;
    return n;
  }
  int32_t new_unit(std::string_view desc = "      ") {
    int32_t u = 0;
    qduni2("new", u, desc, errmes);
    return u;
  }
  // The registered files as "unit description action" lines.
  static std::string registered() {
    std::string r;
    for (const auto& f : termination_types::registered_files()) {
      const auto trim = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
      r += std::to_string(f.unit_nr) + " " + trim(f.file_description) + " " + trim(f.faction) + "\n";
    }
    return r;
  }
};
