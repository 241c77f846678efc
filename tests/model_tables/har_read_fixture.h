// Tests that write files with the auxiliary-file and data writers and read them back with
// the header-array readers: a temporary folder, fresh header-array state, and the opening
// of a written file for reading.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/run_state.h"
#include "../support/har_units.h"
#include "../support/temp_dir.h"
#include "core/qdrcon.h"
#include "core/unit_io.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/read_header_methods.h"

namespace kopa_test {

class har_read_test : public run_state {
 protected:
  std::filesystem::path dir;
  std::string errmes, lname;

  void SetUp() override {
    run_state::SetUp();
    dir = make_test_dir("model_tables");
  }
  void TearDown() override {
    run_state::TearDown();
    std::filesystem::remove_all(dir);
  }
  // Opens the header-array file p for reading on unit (closing what stood there), indexes
  // its headers and switches the read echo off.
  void open_har(int32_t unit, const std::filesystem::path& p) { kopa_test::open_har(unit, p); }
};

}  // namespace kopa_test
