// The main program's state with sage as the model and sage's model tables loaded from the
// auxiliary files the build writes beside the sage program.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../model_program/main_program_fixture.h"
#include "files/build_identity.h"
#include "header_array/header_array_hooks.h"
#include "sage/sage_model.h"

class SageTablesTest : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    set_this_model(sage_model());
    header_array_register_hooks();
    std::string e;
    qdscmp(e);
    const auto r = kopa_test::run_captured(
        [&] { open_and_fill_tables(std::filesystem::path(SAGE_BINARY).parent_path() / "sage"); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
  }
};
