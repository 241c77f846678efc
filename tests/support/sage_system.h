// sage's linear system as a simulation pass finds it, for the tests of the linear-system
// driver: the set-up of sage_system_setup.h (sage's tables, its sets of any size, the
// condensed layout and work arrays as at the end of the preliminary pass, the standard
// closure with the example's shocks on the shock work file and in the closure records,
// the linearised equations in the workspace in column order) as a test fixture.
// The test runs in a folder of its own (the shock work file lies there), removed at the
// end also when the test fails.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include "../model_program/main_program_fixture.h"
#include "core/mzdebg.h"
#include "files/closing.h"
#include "sage_system_setup.h"
#include "stops.h"
#include "temp_dir.h"

namespace kopa_test {

class SageSystemTest : public MainProgramTest, protected sage_system::loaded {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    MainProgramTest::SetUp();
    dir = make_test_dir("linear_solve");
    ASSERT_NO_FATAL_FAILURE(set_up_step([&] { sage_system::open_tables(sage_root(), errmes); }));
  }
  void TearDown() override {
    MainProgramTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Loads the system of generated data of size s (commodities, factors, users, seed);
  // `scaled` sizes the scale factors for scaled equations; the workspace holds
  // `room` times the entries of the equations matrix (the factorisation needs room for
  // its fill).
  void load(const auxwriter::sage_size& s, bool scaled = false, int32_t room = 4) {
    ASSERT_NO_FATAL_FAILURE(set_up_step([&] { sage_system::load(*this, dir, s, scaled, room, errmes); }));
  }

  // Writes the linearised equations of the current data into the workspace again, all
  // columns, sorted into column order with kvinc5 colptr (totcol + 1 pointers), eqnz the
  // number of entries.
  void reload_equations() {
    ASSERT_NO_FATAL_FAILURE(set_up_step([&] { sage_system::reload_equations(*this, errmes); }));
  }

  // The condensed variable named `name` (1-based), 0 when none.
  static int32_t variable(const std::string& name) { return sage_system::variable(name); }

 private:
  // sage's auxiliary files lie beside the sage program.
  static std::filesystem::path sage_root() { return std::filesystem::path(SAGE_BINARY).parent_path() / "sage"; }

  // Runs one step of the set-up with its output captured; a stop or a failed set-up fails
  // the test with what the step wrote.
  template <typename F>
  void set_up_step(F&& f) {
    std::string failure;
    const auto r = run_captured([&] {
      try {
        f();
      } catch (const std::runtime_error& e) {
        failure = e.what();
      }
    });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    ASSERT_TRUE(failure.empty()) << failure << r.out;
  }
};

}  // namespace kopa_test
