// Fixture of the sparse LU tests: a fresh run with the file layer registered and the unit
// table begun, an empty folder of its own that takes the workspace's work files (the run's
// and the growth settings `growth` of tests that grow the workspace themselves), and the
// allocation ceiling restored after each test.
#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "core/mzdebg.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/table_columns.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "sparse_lu/mzmnz.h"

class LuTest : public kopa_test::run_state_in_dir {
 protected:
  LuTest() : run_state_in_dir("sparse_lu") {}
  std::string errmes;
  mzmnz::growth_settings growth;

  void SetUp() override {
    run_state_in_dir::SetUp();
    begin_run();
  }
  // A fresh run again within the test (the folder stays).
  void fresh() {
    state_registry::reset_all();
    kopa_test::set_startup_store();
    begin_run();
  }
  void begin_run() {
    files_register_hooks();
    qdsefo(false, errmes);
    int32_t u = 0;
    qduni2("begin", u, std::string_view(), errmes);
    qdbas1_variables.mzmnzworkfile = (dir_ / "qdxxx.w5k").string();
    growth = {.mzmnzworkfile = qdbas1_variables.mzmnzworkfile, .debg = mzdebg::debg};
    errmes.clear();
  }
  void TearDown() override {
    model_tables::set_allocation_ceiling_for_tests(0);
    run_state_in_dir::TearDown();
  }
  // Allocations above `entries` 4-byte values fail.
  static void ceiling(int64_t entries) { model_tables::set_allocation_ceiling_for_tests(entries * 4); }
  // The names of the files in the test's folder.
  std::vector<std::string> files_left() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
  static uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
};
