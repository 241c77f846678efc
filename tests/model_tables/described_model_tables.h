// A model's auxiliary files written from its description (models/<name>/<name>.json) into a
// temporary folder, and the model-table phase that reads them as the main program does.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The fixture uses fixed_field without including it.
#include "core/fixed_field.h"

#include "../model_program/main_program_fixture.h"
#include "../support/temp_dir.h"
#include "auxwriter/aux_model.h"
#include "auxwriter/aux_writer.h"
#include "files/build_identity.h"
#include "header_array/header_array_hooks.h"

namespace kopa_test {

// KOPA_TEST_DATA is <source>/tests/model_tables/data.
inline std::filesystem::path model_description(const std::string& name) {
  return std::filesystem::path(KOPA_TEST_DATA).parent_path().parent_path().parent_path() / "models" / name /
         (name + ".json");
}

class described_model_tables : public MainProgramTest {
 protected:
  // Fresh run state, and the files of model `name` written as <folder>/<name>.axs and .axt.
  void set_up_model(const std::string& name) {
    MainProgramTest::SetUp();
    header_array_register_hooks();
    std::string e;
    qdscmp(e);
    dir = make_test_dir(name + "_tables");
    root = dir / name;
    m = auxwriter::load_model(model_description(name));
    auxwriter::write_aux_files(m, root);
  }
  void TearDown() override {
    MainProgramTest::TearDown();
    remove_test_dir(dir);
  }

  // The model-table phase as the main program runs it, on the files in the test folder
  // (named as the Command file would name them: a test program is not the model's).
  outcome open_and_fill() {
    return run_captured([&] { open_and_fill_tables(root); });
  }

  std::filesystem::path dir, root;
  auxwriter::model m;
};

}  // namespace kopa_test
