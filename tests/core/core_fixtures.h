// Fixtures of the core tests, built on the shared test support: a fresh run with a
// temporary folder, and the stop fixture with a small file layer behind the hooks the
// stops call (units are opened on real files).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../support/capture.h"
#include "../support/run_state.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "core/core_services.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "model_tables/mslave.h"
#include "statements/wncnsi.h"
#include "statements/statements_hooks.h"
#include "reads_writes/reads_writes_hooks.h"
#include "simulation/simulation_hooks.h"

namespace core_test {

// A fresh run with a temporary folder; units are opened on new files there.
class runtime_fixture : public kopa_test::run_state_in_dir {
 protected:
  runtime_fixture() : run_state_in_dir("core") {}
  // Opens a new file in the temporary folder on the unit, for writing.
  std::filesystem::path open_unit(int32_t unit, const std::string& name) {
    const auto p = dir_ / name;
    unit_io::open_options o;
    o.status = "replace";
    o.action = "write";
    std::string msg;
    EXPECT_EQ(unit_io::open(unit, p.string(), o, msg), unit_io::iostat_ok) << msg;
    return p;
  }
};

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
  core_services.clfile = &clfile;
  core_services.clseq = &clseq;
  core_services.qduni2 = &qduni2;
  core_services.qdunit = &qdunit;
  core_services.opflpn = &opflpn;
}
}  // namespace file_layer

// A fresh batch run (as with a Command file) with the file layer above and the
// simulation and statement services registered, and a temporary folder.
class stop_fixture : public kopa_test::run_state_in_dir {
 protected:
  stop_fixture() : run_state_in_dir("core") {}
  void SetUp() override {
    run_state_in_dir::SetUp();
    std::string e;
    qdsrec(false, e);
    termination::qdwrn("st", 0);
    file_layer::install();
    simulation_register_hooks();
    reads_writes_register_hooks();
    statements_register_hooks();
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
};

}  // namespace core_test
