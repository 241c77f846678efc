// Fresh run state for tests: every module's state as a new process has it, and the
// run-control store as the start-up sets it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/arith_hooks.h"
#include "core/hooks.h"
#include "core/m_ieee.h"
#include "core/mzdebg.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_dupnames.h"
#include "core/qd_random.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/elapsed_time.h"
#include "files/file_open.h"
#include "files/temp_names.h"
#include "files/units.h"
#include "manref/qdmanref.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/lu_sizes.h"
#include "model_tables/kvinc4.h"
#include "model_tables/memory_reports.h"
#include "command_file/sim_settings.h"
#include "model_tables/mznzbg.h"
#include "model_tables/psimmod2.h"
#include "model_program/model_setup.h"
#include "model_tables/kvcomp.h"
#include "model_tables/kvinc1_alloc.h"
#include "model_tables/kvinc5_alloc.h"
#include "model_tables/kvinc6.h"
#include "model_tables/set_expression_tables.h"
#include "command_file/mzbas1.h"
#include "model_tables/psimmod1.h"
#include "model_tables/scratch_files.h"
#include "command_file/kvinc1.h"
#include "core/table_columns.h"
#include "model_tables/wnmzcom1.h"
#include "simulation/mslave.h"
#include "statements/mzier.h"
#include "statements/expression_stacks.h"
#include "statements/wncnsi.h"

namespace kopa_test {

// No upward call registered, as before the start-up registers the areas' services.
inline void reset_hooks() {
  core_hooks::clfile = nullptr;
  core_hooks::clseq = nullptr;
  core_hooks::qdiefn = nullptr;
  core_hooks::qdtdc = nullptr;
  core_hooks::qdrelaps = nullptr;
  core_hooks::qduni2 = nullptr;
  core_hooks::qdunit = nullptr;
  core_hooks::opflpn = nullptr;
  core_hooks::qdtun = nullptr;
  core_hooks::qdccmp = nullptr;
  core_hooks::mzcmsf = nullptr;
  core_hooks::isslave = nullptr;
  core_hooks::thisslavefinishedfile = nullptr;
  core_hooks::wncnsi = nullptr;
  core_hooks::infun = nullptr;
  core_hooks::origseedvalues = nullptr;
  arith_hooks::mzier = nullptr;
  arith_hooks::manreftt = nullptr;
}

// Every module's state as a new process has it: no open units, no hooks, no registered
// files or contexts, an empty call trace, no warnings, the blank run-control store.
inline void reset_module_state() {
  unit_io::close_all();
  reset_hooks();
  qd_callinfo::reset_for_tests();
  termination::reset_for_tests();
  qdbas1_variables.reset();
  qdbas1_units.reset();
  qdrun.reset();
  m_ieee::reset_ieee();
  m_ieee::reset_for_tests();
  mzdebg::reset_for_tests();
  qd_arith::qd_arith_vars.reset();
  qddup1::qddup1_vars.reset();
  nd_random_number::reset_for_tests();
  rt_random::set_model_generator_for_tests(nullptr);
  oseq.reset();
  files_writing.reset();
  elapsed_reset_for_tests();
  qdmanref::qdmanref_vars.reset();
  mslave::reset_for_tests();
  aritherror::aritherror_vars.reset();
  wnunits::infun = 0;
  wnunits::eltun = 0;
  wnstack::stacks.reset();
  wnkvsim::fnstacks.reset();
  wnmzcom1::tables.reset();
  axs_splitting::reset_for_tests();
  mslave::reset_auxiliary_names_for_tests();
  mzstmnz.reset();
  kvinc1.reset();
  kvinc4.reset();
  mzmemwf.reset();
  mznzbg.reset();
  psimmod2.reset();
  kvinc6::kvinc6_vars.reset();
  kvcomp_tables.reset();
  kvinc5.reset();
  mzbas1::mzbas1_vars.reset();
  reset_model_setup_state();
  psimmod1.reset();
  coefficient_scratch::reset_for_tests();
  model_tables::set_allocation_ceiling_for_tests(0);
}

// The run-control store as the start-up sets it: the defaults, then not silent.
inline void set_startup_store(int32_t program_version = 41000) {
  qdrcon_startup_defaults(program_version);
  std::string errmes;
  qdssil(false, errmes);
}

// Each test starts from a fresh run with the start-up store and leaves no state behind.
// Fixtures that need the services of higher areas register their hooks in their SetUp.
class run_state : public testing::Test {
 protected:
  void SetUp() override {
    reset_module_state();
    set_startup_store();
  }
  void TearDown() override { reset_module_state(); }
};

}  // namespace kopa_test
