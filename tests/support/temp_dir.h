// Temporary folders for tests, and reading and writing whole files in them.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "run_state.h"

namespace kopa_test {

// A new, empty folder for the running test. The name holds the area, the process and
// the test, so that test processes running side by side never share a folder.
inline std::filesystem::path make_test_dir(std::string_view area) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string leaf = "kopa_" + std::string(area) + "_" + std::to_string(::getpid());
  if (info) leaf += "_" + std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : leaf)
    if (c == '/') c = '_';
  const auto dir = std::filesystem::temp_directory_path() / leaf;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void remove_test_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

inline std::vector<std::string> read_lines(const std::filesystem::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A fresh run (run_state) with an empty folder dir_ of its own, removed after the test.
class run_state_in_dir : public run_state {
 protected:
  explicit run_state_in_dir(std::string_view area) : area_(area) {}
  void SetUp() override {
    run_state::SetUp();
    dir_ = make_test_dir(area_);
  }
  void TearDown() override {
    run_state::TearDown();  // closes the units before their files go
    remove_test_dir(dir_);
  }
  std::filesystem::path dir_;

 private:
  std::string area_;
};

}  // namespace kopa_test
