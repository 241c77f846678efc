// Fixture of the stop tests: a fresh run (store defaults, no files, no contexts), a
// temporary folder, capture of what a call prints and how it ended, and a small file
// layer behind the hooks the stops call (units are opened on real files).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "core/m_ieee.h"
#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "simulation/mslave.h"
#include "statements/wncnsi.h"

namespace h4_support {

struct outcome {
  bool stopped = false;
  int exit_code = -1;
  std::string out;                 // standard output
  std::vector<std::string> lines;  // standard output by line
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
  testing::internal::GetCapturedStderr();
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) r.lines.push_back(line);
  return r;
}

// Index of the first line equal to `line` at or after `from`, or -1.
inline int line_index(const outcome& r, const std::string& line, int from = 0) {
  for (int i = from; i < static_cast<int>(r.lines.size()); ++i)
    if (r.lines[i] == line) return i;
  return -1;
}
inline int count_lines(const outcome& r, const std::string& line) {
  int n = 0;
  for (const auto& l : r.lines) n += l == line;
  return n;
}

inline std::vector<std::string> read_lines(const std::filesystem::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The file layer as the stops see it: closing removes the registration, units are
// handed out from 200 on, opening "new" refuses an existing file.
namespace file_layer {
inline int32_t next_unit = 200;
inline std::vector<std::string> calls;  // "clfile <unit> <status>", for order checks
inline void clfile(int32_t unit, std::string_view status, std::string& /*errmes*/) {
  calls.push_back("clfile " + std::to_string(unit) + " " + std::string(status));
  unit_io::close(unit, status == "delete");
  termination_types::delete_file_handle(unit);
}
inline void clseq(int32_t unit, std::string_view status, std::string& errmes) {
  clfile(unit, status, errmes);
}
inline void qduni2(std::string_view, int32_t& lunit, std::string_view, std::string&) {
  lunit = next_unit++;
}
inline void qdunit(std::string_view, int32_t&, std::string&) {}
inline void opflpn(int32_t unit, std::string_view fname, std::string_view status,
                   std::string_view, bool& openok, std::string&) {
  unit_io::open_options o;
  o.status = std::string(status);
  std::string msg;
  openok = unit_io::open(unit, fname, o, msg) == unit_io::iostat_ok;
}
inline void install() {
  next_unit = 200;
  calls.clear();
  core_hooks::clfile = &clfile;
  core_hooks::clseq = &clseq;
  core_hooks::qduni2 = &qduni2;
  core_hooks::qdunit = &qdunit;
  core_hooks::opflpn = &opflpn;
}
inline void uninstall() {
  core_hooks::clfile = nullptr;
  core_hooks::clseq = nullptr;
  core_hooks::qduni2 = nullptr;
  core_hooks::qdunit = nullptr;
  core_hooks::opflpn = nullptr;
  core_hooks::qdiefn = nullptr;
  core_hooks::qdtdc = nullptr;
  core_hooks::qdrelaps = nullptr;
  core_hooks::qdtun = nullptr;
  core_hooks::qdccmp = nullptr;
  core_hooks::mzcmsf = nullptr;
  core_hooks::isslave = nullptr;
  core_hooks::thisslavefinishedfile = nullptr;
  core_hooks::wncnsi = nullptr;
  core_hooks::infun = nullptr;
}
}  // namespace file_layer

class stop_fixture : public testing::Test {
 protected:
  void SetUp() override {
    unit_io::close_all();
    qd_callinfo::reset_for_tests();
    termination::reset_for_tests();
    qdbas1_variables.reset();
    m_ieee::reset_ieee();
    m_ieee::reset_for_tests();
    mslave::reset_for_tests();
    wnunits::infun = 0;
    qdrcon_startup_defaults(41000);
    std::string e;
    qdssil(false, e);
    qdsrec(false, e);  // batch, as with a Command file
    termination::qdwrn("st", 0);
    file_layer::uninstall();
    file_layer::install();
    simulation_register_hooks();
    statements_register_hooks();
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = "kopa_h4_" + std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : leaf)
      if (c == '/') c = '_';
    dir_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    unit_io::close_all();
    file_layer::uninstall();
    termination::reset_for_tests();
    qdbas1_variables.reset();
    std::filesystem::remove_all(dir_);
  }
  // Opens a new file in the temporary folder on the unit and writes one line.
  std::filesystem::path open_unit(int32_t unit, const std::string& name) {
    const auto p = dir_ / name;
    unit_io::open_options o;
    o.status = "replace";
    std::string msg;
    EXPECT_EQ(unit_io::open(unit, p.string(), o, msg), unit_io::iostat_ok) << msg;
    EXPECT_EQ(unit_io::write_line(unit, "data"), unit_io::iostat_ok);
    return p;
  }
  std::filesystem::path dir_;
};

}  // namespace h4_support
