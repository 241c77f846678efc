// Shared fixture of the Command-file tests: a fresh run state as the start-up leaves it,
// a fresh temporary folder as current folder, and helpers to read a Command file through
// the real reader and to observe stops and terminal output.
#pragma once
#include <gtest/gtest.h>

#include "../support/capture.h"
#include "../support/command_file_store.h"
#include "../support/temp_dir.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "command_file/cmf_reader.h"
#include "command_file/cmf_state.h"
#include "command_file/qdcm.h"
#include "core/command_line.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/files_hooks.h"
#include "files/system_services.h"
#include "files/units.h"
#include "manref/qdmanref.h"
#include "manref/manref_hooks.h"

class CmfTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::filesystem::path old_cwd;
  std::string errmes = std::string(70, ' ');

  void SetUp() override {
    old_cwd = std::filesystem::current_path();
    dir = std::filesystem::temp_directory_path() /
          ("kopa_cmf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    reset_state();
  }
  void TearDown() override {
    state_registry::reset_all();
    std::filesystem::current_path(old_cwd);
    std::filesystem::remove_all(dir);
  }
  void reset_state() {
    errmes.assign(70, ' ');
    state_registry::reset_all();
    manref_register_hooks();
    files_register_hooks();
    qdrcon_startup_defaults(41000);
    std::string e(70, ' ');
    qdssil(false, e);
    qdsefo(false, e);
    int32_t u = 0;
    qduni2("begin", u, std::string_view("      "), e);
    qdjobs::sleeper = [](int32_t) {};  // retries of a failed opening do not wait
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  static void put(const std::string& p, const std::string& bytes) { kopa_test::write_file(p, bytes); }
  static std::string get(const std::string& p) { return kopa_test::read_file(p); }

  // Standard output written while fn runs.
  static std::string capture(const std::function<void()>& fn) { return kopa_test::stdout_of(fn); }
  struct stopped {
    bool stopped = false;
    int exit_code = -1;
    std::string text;
    std::string out;
  };
  // Runs fn, which should stop the run; returns the stop and what was printed.
  static stopped run_to_stop(const std::function<void()>& fn) {
    stopped s;
    unit_io::terminal_flush();
    ::testing::internal::CaptureStdout();
    try {
      fn();
    } catch (const run_stop& st) {
      s.stopped = true;
      s.exit_code = st.exit_code;
      s.text = st.text;
    }
    qdsstp(false);
    unit_io::terminal_flush();
    s.out = ::testing::internal::GetCapturedStdout();
    return s;
  }

  // Puts the lines into the line array of the store as the Command-file reading does.
  void load_lines(const std::vector<std::string>& lines) { kopa_test::load_command_lines(lines, errmes); }
  // Both passes of the reader over the loaded lines, as the main program runs them.
  void read_store() { kopa_test::read_command_store(errmes); }
  // Loads and stores the lines; returns the terminal output.
  std::string store_lines(const std::vector<std::string>& lines) {
    load_lines(lines);
    return capture([&] { read_store(); });
  }
  static std::vector<std::string> statements() {
    std::vector<std::string> r;
    for (int32_t i = 1; i <= qdcm::state.ncm; ++i) r.push_back(qdcm::state.statement(i));
    return r;
  }
};
