// The registry of the shared records' resets: one call restores the records of every area,
// lower areas first and within an area by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "core/core_services.h"
#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/state_registry.h"
#include "core/unit_io.h"
#include "files/file_open.h"
#include "model_program/main_program_state.h"
#include "model_tables/mslave.h"
#include "statements/mzier.h"
#include "files/file_services.h"

namespace {

using state_registry::rank;

// The probes' resets in the order reset_all ran them. The probes are registered out of
// order on purpose.
std::vector<std::string> calls;
const state_registry::registrar probe_top{rank::model_program, "probe",
                                          [] { calls.push_back("model_program probe"); }};
const state_registry::registrar probe_b{rank::core, "probe_b", [] { calls.push_back("core probe_b"); }};
const state_registry::registrar probe_files{rank::files, "probe", [] { calls.push_back("files probe"); }};
const state_registry::registrar probe_a{rank::core, "probe_a", [] { calls.push_back("core probe_a"); }};

TEST(StateRegistry, ResetsRunByAreaThenByName) {
  calls.clear();
  state_registry::reset_all();
  EXPECT_EQ(calls, (std::vector<std::string>{"core probe_a", "core probe_b", "files probe", "model_program probe"}));
}

class StateRegistryRecords : public kopa_test::run_state_in_dir {
 protected:
  StateRegistryRecords() : run_state_in_dir("core") {}
};

void no_unit(int32_t) {}
void no_report(int32_t, std::string_view, bool, int32_t, std::string&) {}

// Records of every area, changed, come back as a new process has them after one call.
TEST_F(StateRegistryRecords, OneCallRestoresTheRecordsOfEveryArea) {
  unit_io::open_options o;
  o.status = "replace";
  std::string msg;
  ASSERT_EQ(unit_io::open(71, (dir_ / "open.txt").string(), o, msg), unit_io::iostat_ok) << msg;
  qd_callinfo::callinfo_push("PROBE");
  core_services.qdtun = &no_unit;
  qdbas1_variables.numberarithmeticproblemsfound = 3;
  file_services.rcrepw = &no_report;
  qdcm::state.ncm = 5;
  main_settings.iscmdf = true;
  aritherror::aritherror_vars.currentigno = 7;
  mslave::isslave = true;
  command_line_settings.numsubintcommandline = 4;

  state_registry::reset_all();

  EXPECT_FALSE(unit_io::is_open(71));
  EXPECT_EQ(qd_callinfo::cinfo.stack_ptr, 0);
  EXPECT_EQ(core_services.qdtun, nullptr);
  EXPECT_EQ(qdbas1_variables.numberarithmeticproblemsfound, 0);
  EXPECT_EQ(file_services.rcrepw, nullptr);
  EXPECT_EQ(qdcm::state.ncm, 0);
  EXPECT_FALSE(main_settings.iscmdf);
  EXPECT_EQ(aritherror::aritherror_vars.currentigno, 0);
  EXPECT_FALSE(mslave::isslave);
  EXPECT_EQ(command_line_settings.numsubintcommandline, 0);
}

// The records above (linked into this program by the test) are registered, in the order
// of their areas.
TEST(StateRegistry, RecordsOfEveryAreaAreRegisteredInAreaOrder) {
  const std::vector<std::string> names = state_registry::registered_names();
  const std::vector<std::string> in_area_order = {"unit_io", "file_services", "qdcm", "run_settings",
                                                  "mslave", "aritherror", "main_program"};
  size_t last = 0;
  for (const std::string& n : in_area_order) {
    const auto it = std::find(names.begin(), names.end(), n);
    ASSERT_NE(it, names.end()) << n << " is not registered";
    const auto at = static_cast<size_t>(it - names.begin());
    EXPECT_GE(at, last) << n << " comes before a record of a lower area";
    last = at;
  }
  for (const char* n : {"core_services", "qd_callinfo", "termination", "qdrun", "qdbas1_variables"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n << " is not registered";
}

}  // namespace
