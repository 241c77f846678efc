// kopa's tables (written by the auxiliary writer into a test folder and read by the
// model-table phase) with a Command file stored as the main program stores it; the test
// folder is the current folder, so the run's files are made there.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/set_model_fixture.h"
#include "../support/stored_command_file.h"
#include "../support/temp_dir.h"
#include "command_file/cmf_params.h"
#include "command_file/cmf_reader.h"
#include "command_file/cmf_state.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "core/qdrcon.h"
#include "simulation/run_file_set.h"
#include "simulation/run_files.h"

namespace kopa_test {

class RunFilesTest : public SetModelTest {
 protected:
  void SetUp() override {
    SetModelTest::SetUp();
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd);
    SetModelTest::TearDown();
  }

  // kopa's tables filled (once per test).
  void load_kopa() { ASSERT_FALSE(load(auxwriter::load_model(kopa_description())).stopped); }

  // The Command file run.cmf of these lines, read and stored.
  void store_command_file(const std::string& lines) { kopa_test::store_command_file(dir, lines); }

  // The run file set of kopa's data job.
  outcome open_run_files(const std::string& command_file) {
    return run_captured([&] {
      store_command_file(command_file);
      run_file_set::request rq;
      rq.pgdods = true;
      rq.prognv = "kopa test";
      rq.axtun = mz_auxiliary_units.axtun;
      rq.run = run_file_set::settings_of_run();
      run_file_set::response res;
      run_file_set::mzondf(rq, res, errmes);
    });
  }

  // Header names of a header-array file in order (a header begins with a 4-byte record).
  static std::vector<std::string> header_names(const std::filesystem::path& file) {
    std::vector<std::string> names;
    const std::string data = slurp_file(file);
    size_t at = 0;
    while (at + 4 <= data.size()) {
      int32_t n = 0;
      std::memcpy(&n, data.data() + at, 4);
      if (n < 0 || at + 8 + static_cast<size_t>(n) > data.size()) break;
      if (n == 4) names.push_back(data.substr(at + 4, 4));
      at += 8 + static_cast<size_t>(n);
    }
    return names;
  }

  static std::string slurp_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path old_cwd;
};

}  // namespace kopa_test
