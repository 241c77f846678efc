// Model tables of a model for the set tests: a model (kopa's own, or one made with the
// auxiliary writer's model_builder) written to the auxiliary files in a test folder and
// read by the runtime's model-table phase, as the main program does. TEMP points at the
// test folder, so the run's temporary files are made there and seen by the tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/fixed_field.h"

#include "../model_program/main_program_fixture.h"
#include "../support/temp_dir.h"
#include "auxwriter/aux_model.h"
#include "auxwriter/aux_writer.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "files/build_identity.h"
#include "header_array/header_array_hooks.h"
#include "kopa/kopa_generated.h"
#include "model_program/model_setup.h"
#include "model_program/main_program_state.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/wnmzcom1.h"

namespace kopa_test {

// KOPA_TEST_DATA is <source>/tests/<area>/data.
inline std::filesystem::path kopa_description() {
  return std::filesystem::path(KOPA_TEST_DATA).parent_path().parent_path().parent_path() / "models" / "kopa" /
         "kopa.json";
}

class SetModelTest : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    header_array_register_hooks();
    std::string e;
    qdscmp(e);
    dir = make_test_dir("set_model");
    if (const char* old = getenv("TEMP")) old_temp = old;
    setenv("TEMP", dir.c_str(), 1);
  }
  void TearDown() override {
    MainProgramTest::TearDown();
    if (old_temp) setenv("TEMP", old_temp->c_str(), 1);
    else unsetenv("TEMP");
    remove_test_dir(dir);
  }

  // The model's auxiliary files written and the model tables filled from them.
  outcome load(const auxwriter::model& model) {
    m = model;
    auxwriter::write_aux_files(m, dir / "kopa");
    return run_captured([&] { open_and_fill_tables(dir / "kopa"); });
  }

  // Files in the test folder whose name ends with `suffix`.
  std::vector<std::filesystem::path> files_with_suffix(const std::string& suffix) const {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == suffix) found.push_back(e.path());
    return found;
  }

  std::filesystem::path dir;
  std::optional<std::string> old_temp;
  auxwriter::model m;
};

inline std::string trimmed(const std::string& s) { return std::string(fixed_field::rtrim(s)); }

}  // namespace kopa_test
