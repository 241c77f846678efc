// The run context's bridge: the context carries what the run's records say, and put_back
// writes what a pass decides, and nothing else, back to them.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "coefficients/range_checks.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "model_program/main_program_state.h"
#include "model_program/run_context.h"
#include "model_program/run_sequence.h"
#include "model_tables/mslave.h"

namespace {

class RunContext : public kopa_test::run_state {
 protected:
  void SetUp() override {
    kopa_test::run_state::SetUp();
    mzrun1.ksint = 2;
    mzrun1.ksinta = 3;
    mzrun1.nsint = 4;
    mzrun1.kmstsl = 1;
    mzrun1.kstep = 5;
    mzrun1.kstepa = 6;
    mzrun1.nstep = 8;
    mzrun1.npassa = 9;
    kvinc1.method = "gragg ";
    kvinc1.pgdsim = true;
    mzrcw1.autacc = true;
    kvinc5.nmstsl = 2;
    kvinc5.mstsl = {8, 12, 16};
    run_loop_state.sidone = 0.25;
    run_loop_state.silen = 0.5;
    run_loop_state.newtan = 'c';
  }
};

TEST_F(RunContext, CarriesWhereTheRunIsAndItsMethod) {
  const run_context rc = run_context_of_run();
  EXPECT_EQ(rc.position.kstepa, 6);
  EXPECT_FALSE(rc.position.first_step());
  EXPECT_TRUE(rc.method.gragg());
  EXPECT_TRUE(rc.method.midpoint());
  // Only the calculations the run has: two of the three step counts.
  ASSERT_EQ(rc.system.mstsl.size(), 2u);
  EXPECT_EQ(rc.system.mstsl[1], 12);

  const step_shocks::step_position step = rc.step_position();
  EXPECT_EQ(step.kstep, 5);
  EXPECT_EQ(step.kstepa, 6);
  EXPECT_EQ(step.nstep, 8);
  EXPECT_EQ(step.ksint, 2);
  EXPECT_EQ(step.nsint, 4);
  EXPECT_TRUE(step.autacc);
  EXPECT_DOUBLE_EQ(step.sidone, 0.25);
  EXPECT_DOUBLE_EQ(step.silen, 0.5);

  const linear_solve::pass_request rq = rc.pass_request("kv");
  EXPECT_EQ(rq.caller, "kv");
  EXPECT_EQ(rq.newtan, 'c');
  EXPECT_EQ(rq.kstepa, 6);
  EXPECT_EQ(rq.npassa, 9);
  EXPECT_EQ(rq.ksinta, 3);
  EXPECT_DOUBLE_EQ(rq.silen, 0.5);
}

TEST_F(RunContext, PutBackWritesWhatThePassDecidedAndNothingElse) {
  run_context rc = run_context_of_run();
  rc.pass = {.fstpas = true, .ctrthr = true, .calc1 = true, .rdfsno = 9, .wrfsno = 0,
             .kzc = true, .echo1 = true, .fmrhsc = true, .docbc = true};
  rc.position.npassa = 7;
  rc.position.newtan = 'n';
  rc.position.newton_left = 2;
  // Not the context's to change: the loops own the counters, the set-up the method.
  rc.position.kstepa = 1;
  rc.position.ksint = 1;
  rc.method.autacc = false;
  rc.method.sidone = 0.0;
  put_back(rc);

  EXPECT_TRUE(mzrun1.fstpas);
  EXPECT_TRUE(mzrun1.ctrthr);
  EXPECT_TRUE(mzrun1.calc1);
  EXPECT_EQ(mzrun1.rdfsno, 9);
  EXPECT_EQ(mzrun1.wrfsno, 0);
  EXPECT_TRUE(kvinc1.kzc);
  EXPECT_TRUE(kvinc1.echo1);
  EXPECT_TRUE(kvinc1.fmrhsc);
  EXPECT_TRUE(kvinc1.docbc);
  EXPECT_EQ(mzrun1.npassa, 7);
  EXPECT_EQ(run_loop_state.newtan, 'n');
  EXPECT_EQ(run_loop_state.newton_left, 2);

  EXPECT_EQ(mzrun1.kstepa, 6);
  EXPECT_EQ(mzrun1.ksint, 2);
  EXPECT_TRUE(mzrcw1.autacc);
  EXPECT_DOUBLE_EQ(run_loop_state.sidone, 0.25);
  // A fresh context sees what was put back.
  EXPECT_EQ(run_context_of_run().pass.rdfsno, 9);
}

// The simulation's arrays reach the steps as views of the run's arrays: what the driver
// writes into them after the context is taken shows through it, and what a step writes
// through it is the run's.
TEST_F(RunContext, ArraysAreViewsOfTheRunsArrays) {
  ASSERT_TRUE(kvinc5.cumcol.try_allocate(4) && kvinc5.endsol.try_allocate(3) && kvinc5.shenv.try_allocate(2));
  ASSERT_TRUE(kvinc1.cvcnam.try_allocate(2));
  kvinc1.cvcnam.set(2, "p");
  const run_context rc = run_context_of_run();
  kvinc5.cumcol(2) = 3.5f;
  kvinc5.shenv.set(1, "s");
  EXPECT_EQ(rc.arrays.cumcol(2), 3.5f);
  EXPECT_EQ(rc.arrays.cumcol.size(), 4);
  EXPECT_EQ(rc.arrays.shenv(1), "s");
  EXPECT_EQ(rc.variables.cvcnam(2).substr(0, 1), "p");
  rc.arrays.endsol(3) = 7.0f;
  EXPECT_EQ(kvinc5.endsol(3), 7.0f);
  EXPECT_EQ(rc.arrays.endsol.data().data(), kvinc5.endsol.data().data());
}

// A calculation's results go to its place in the run's multi-step solutions (calculation k
// after k - 1 blocks of dim1_mstsol x (mmsbt + 1)); a place beyond them stops the run.
TEST_F(RunContext, CalculationResultsGoToTheirPlace) {
  kvinc5.tbcol = 2;
  kvinc5.dim1_mstsol = 3;
  kvinc5.mmsbt = 1;
  ASSERT_TRUE(kvinc5.mstsol.try_allocate(12));
  std::string errmes(70, ' ');
  const auto kept = kopa_test::run_captured([&] { keep_calculation_results(2, {1.5f, 2.5f}, false, errmes); });
  ASSERT_FALSE(kept.stopped) << kept.text;
  EXPECT_EQ(kvinc5.mstsol.data(), (std::vector<float>{0, 0, 0, 0, 0, 0, 1.5f, 2.5f, 0, 0, 0, 0}));

  const auto beyond =
      kopa_test::expect_captured_stop([&] { keep_calculation_results(3, {1.0f, 1.0f}, false, errmes); });
  EXPECT_EQ(fixed_field::rtrim(beyond.text), "E-Multi-step solutions too short");
  kvinc5.dim1_mstsol = 1;  // shorter than the kept values
  const auto short_rows =
      kopa_test::expect_captured_stop([&] { keep_calculation_results(1, {1.0f, 1.0f}, false, errmes); });
  EXPECT_EQ(fixed_field::rtrim(short_rows.text), "E-Multi-step solutions too short");
}

// The columns of a calculation (the total, then each subtotal) go each to the head of its
// column of the calculation's block, the rest of the block kept; a column longer than
// mstsol's stops the run under the caller's name.
TEST_F(RunContext, CalculationColumnsGoToTheirColumns) {
  kvinc5.tbcol = 2;
  kvinc5.dim1_mstsol = 3;
  kvinc5.mmsbt = 1;
  ASSERT_TRUE(kvinc5.mstsol.try_allocate(12));
  kvinc5.mstsol(9) = 9.0f;
  std::string errmes(70, ' ');
  const std::vector<float> total{1.0f, 2.0f}, subtotal{3.0f, 4.0f};
  const std::vector<std::span<const float>> columns{total, subtotal};
  const auto kept = kopa_test::run_captured(
      [&] { put_back_calculation_columns(2, columns, false, stops::routine{"MZPROG"}, errmes); });
  ASSERT_FALSE(kept.stopped) << kept.text;
  EXPECT_EQ(kvinc5.mstsol.data(), (std::vector<float>{0, 0, 0, 0, 0, 0, 1, 2, 9.0f, 3, 4, 0}));

  const std::vector<float> too_long{1.0f, 2.0f, 3.0f, 4.0f};
  const std::vector<std::span<const float>> long_column{too_long};
  const auto stopped = kopa_test::expect_captured_stop(
      [&] { put_back_calculation_columns(1, long_column, false, stops::routine{"MZPROG"}, errmes); });
  EXPECT_EQ(fixed_field::rtrim(stopped.text), "E-Multi-step solutions too short");
  EXPECT_NE(stopped.out.find("MZPROG"), std::string::npos) << stopped.out;
}

// A calculation's block of the multi-step solutions is a view of its place (mmsbt + 1
// columns of dim1_mstsol rows after k - 1 blocks); a block mstsol holds only in part is
// cut short, one beyond it and calculation 0 are empty, so that the caller's size check
// stops rather than reading past the array.
TEST_F(RunContext, CalculationBlocksAreViewsOfTheirPlace) {
  kvinc5.dim1_mstsol = 3;
  kvinc5.mmsbt = 1;
  ASSERT_TRUE(kvinc5.mstsol.try_allocate(10));
  const std::span<float> second = calculation_block_of_run(2);
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second.data(), kvinc5.mstsol.data().data() + 6);
  second[0] = 5.0f;
  EXPECT_EQ(kvinc5.mstsol(7), 5.0f);
  EXPECT_EQ(calculation_block_of_run(1).size(), 6u);
  EXPECT_TRUE(calculation_block_of_run(3).empty());
  EXPECT_TRUE(calculation_block_of_run(0).empty());
}

// A servant's part (its calculation and subinterval) and a master's (the calculations its
// servants do) reach the steps; the approximate complementarity run shares nothing.
TEST_F(RunContext, CarriesTheServantsPart) {
  mslave::isslave = true;
  mslave::thisslavekmstsl = 3;
  mslave::thisslaveksint = 2;
  const run_context servant = run_context_of_run();
  EXPECT_TRUE(servant.servant.isslave);
  EXPECT_FALSE(servant.servant.ismaster);
  EXPECT_EQ(servant.servant.kmstsl, 3);
  EXPECT_EQ(servant.servant.ksint, 2);
  EXPECT_TRUE(servant.servant.shared);
  mslave::isslave = false;
  mslave_roles.ismaster = true;
  mslave::dokmstslbyslave = {false, true, true};
  const run_context master = run_context_of_run();
  EXPECT_TRUE(master.servant.ismaster);
  EXPECT_EQ(master.servant.by_servant, (std::array<bool, 3>{false, true, true}));
  option_phase_results.pgdocp = true;
  cplog1.cpdoap = true;
  EXPECT_FALSE(run_context_of_run().servant.shared);
  cplog1.cpdoap = false;
  cplog1.cpdoac = true;
  EXPECT_TRUE(run_context_of_run().servant.shared);
}

}  // namespace
