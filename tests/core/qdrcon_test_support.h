// Shared fixtures of the run-control store, output and duplicate-header tests: a fresh
// store with the start-up defaults, a temporary folder, and capture of what a call
// prints and whether it stopped the run.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "core/unit_io.h"

namespace h3_support {

struct outcome {
  bool stopped = false;
  int exit_code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

template <typename F>
outcome run_captured(F&& f) {
  outcome r;
  unit_io::terminal_flush();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    f();
  } catch (const run_stop& s) {
    r.stopped = true;
    r.exit_code = s.exit_code;
  }
  unit_io::terminal_flush();
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

inline std::vector<std::string> read_lines(const std::filesystem::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Context of the error stop under which it returns to its caller.
constexpr const char* returning_context = "mzkven1clos";

class runtime_fixture : public testing::Test {
 protected:
  void SetUp() override {
    unit_io::close_all();
    qd_callinfo::reset_for_tests();
    termination::reset_for_tests();
    qdbas1_variables.reset();
    qdrcon_startup_defaults(41000);
    std::string e;
    qdssil(false, e);
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = "kopa_h3_" + std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : leaf) {
      if (c == '/') c = '_';
    }
    dir_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    termination_types::deactivate_error_handling(returning_context);
    unit_io::close_all();
    qdrun.reset();
    std::filesystem::remove_all(dir_);
  }
  // Opens a new file in the temporary folder on the unit.
  std::filesystem::path open_unit(int32_t unit, const std::string& name) {
    const auto p = dir_ / name;
    unit_io::open_options o;
    o.status = "replace";
    o.action = "write";
    std::string msg;
    EXPECT_EQ(unit_io::open(unit, p.string(), o, msg), unit_io::iostat_ok) << msg;
    return p;
  }
  std::filesystem::path dir_;
};

}  // namespace h3_support
