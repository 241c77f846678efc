// The shocks of a whole subinterval (mzcpsi) and the preparation of a step (mzprs), read
// from a shock work file and a subtotals work file written as the run writes them.
#include <gmock/gmock.h>

#include <functional>

#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "model_program/run_context.h"
#include "model_program/simulation_steps.h"
#include "model_tables/wnmzcom1.h"
#include "simulation/run_files.h"
#include "simulation/simulation_arrays.h"
#include "simulation/step_shocks.h"
#include "solution_files/shock_work_file.h"
#include "../support/solution_tables.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::FloatNear;
using testing::HasSubstr;

namespace {

// Four condensed variables of sizes 4, 1, 3 and 2: the first partly exogenous with its
// 4th component shocked (10 per cent), the second exogenous and shocked (a change of
// 6), the third endogenous, the fourth exogenous and not shocked.
struct StepPreparation : kopa_test::SolutionTables {
  // Names as the condensed variables' table holds them: 15 characters.
  std::vector<std::string> names{std::string(15, ' '), std::string(15, ' '), std::string(15, ' '),
                                 std::string(15, ' ')};
  const std::vector<std::string> types{"p", "c", "p", "p"};
  const std::vector<int32_t> sizes{4, 1, 3, 2};
  const std::vector<int32_t> excmp{2, 1, 0, 2}, endcmp{2, 0, 3, 0}, shcomp{1, 1, 0, 0};
  const std::vector<int32_t> exlst{1, 4}, endlst{2, 3}, shlst{4};
  const std::vector<int32_t> mstsl{2, 4};
  const std::vector<std::string> vcstat{"c", "b", "c", "c", "c"};
  static constexpr int32_t totcol = 10, totrow = 5, mmsbt = 1, dim1 = 6;

  std::vector<float> shock = std::vector<float>(8, 0.0f);
  int32_t tshock = 0;
  std::vector<std::string> shenv = std::vector<std::string>(12 * (mmsbt + 1), " ");
  std::vector<float> xshock = std::vector<float>(12, -1.0f), xshoc2 = xshock, xshoc3 = xshock;
  std::vector<int32_t> lhsmap = std::vector<int32_t>(12, -1);
  std::vector<float> cumcol = std::vector<float>(6 * (mmsbt + 1), 9.0f);
  std::vector<float> mstsol = std::vector<float>(dim1 * (mmsbt + 1) * 3, 9.0f);
  std::vector<std::string> smnd = std::vector<std::string>(5, " ");
  std::vector<int32_t> sbcomp = std::vector<int32_t>(4, 0), sblist = std::vector<int32_t>(8, 0);
  int32_t swkun = 0, sbtun = 0;

  void SetUp() override {
    kopa_test::SolutionTables::SetUp();
    for (size_t k = 0; k < names.size(); ++k) names[k][0] = static_cast<char>('a' + k);
    swkun = open_file("sim.swk", "new", false);
    const std::vector<float> totals{10.0f, 6.0f};
    shock_work_file::write_closure(swkun, 4, {excmp, endcmp, shcomp, exlst, endlst, shlst, totals}, 0.1f, e);
  }
  void TearDown() override {
    close(swkun);
    if (sbtun != 0) close(sbtun);
    kopa_test::SolutionTables::TearDown();
  }
  step_shocks::shocked_variables vars() const { return {names, types, shcomp}; }
  step_shocks::closure_view closure() const { return {sizes, excmp, exlst, endcmp, shlst, 8}; }
  step_shocks::step_position first_step() const {
    return {.kstep = 1, .kstepa = 1, .nstep = 2, .ksint = 1, .nsint = 1, .kmstsl = 1, .mstsl = mstsl};
  }
  step_shocks::step_arrays arrays() {
    return {totrow, totcol, 6, 12, mmsbt, dim1, shenv, xshock, xshoc2, xshoc3, lhsmap, cumcol, mstsol, vcstat, smnd};
  }
  // Subtotal 1 over the 4th component of the first variable, and the subtotals it asks for.
  step_shocks::subtotal_records subtotals(int32_t number = 1) {
    sbtun = open_file("sim.sbt", "new", false);
    const std::vector<int32_t> counts{1, 0, 0, 0}, list{4};
    step_shocks::write_subtotal(sbtun, number, "shocked part of a", counts, list, e);
    return {1, sbtun, sbcomp, sblist, 0, std::string(30, ' ')};
  }
  std::string status(int32_t j) const {
    std::string s;
    for (int32_t c = 0; c < totcol; ++c) s += shenv[static_cast<size_t>(j * 12 + c)];
    return s;
  }
  void prepare(char newtan, bool rhs, step_shocks::subtotal_records& sub,
               const step_shocks::step_position& where) {
    auto a = arrays();
    step_shocks::mzprs({swkun, newtan, rhs, false}, where, {}, vars(), closure(), shock, tshock, a, sub, e);
  }
};

TEST_F(StepPreparation, SubintervalShocksFromTheTotals) {
  step_shocks::mzcpsi(swkun, vars(), shock, tshock, 0.5, 0.5, e);
  EXPECT_EQ(tshock, 2);
  EXPECT_THAT(std::vector<float>(shock.begin(), shock.begin() + 2),
              ElementsAre(FloatNear(500.0f / 105.0f, 1e-5f), FloatNear(3.0f, 1e-6f)));
  // From the start to the end of the first half: the shock of that half.
  step_shocks::mzcpsi(swkun, vars(), shock, tshock, 0.0, 0.5, e);
  EXPECT_THAT(std::vector<float>(shock.begin(), shock.begin() + 2), ElementsAre(FloatNear(5.0f, 1e-6f), 3.0f));
}

// A percentage-change shock of -200 leaves a zero levels value halfway: the second half
// cannot be expressed as a percentage change and the split stops instead of dividing by 0.
TEST_F(StepPreparation, SubintervalAfterZeroLevelsStops) {
  close(swkun);
  swkun = open_file("zero.swk", "new", false);
  const std::vector<float> totals{-200.0f, 6.0f};
  shock_work_file::write_closure(swkun, 4, {excmp, endcmp, shcomp, exlst, endlst, shlst, totals}, 0.1f, e);
  const auto r =
      kopa_test::expect_captured_stop([&] { step_shocks::mzcpsi(swkun, vars(), shock, tshock, 0.5, 0.5, e); });
  EXPECT_THAT(r.text, HasSubstr("E-Partition shock error"));
  EXPECT_THAT(r.out, HasSubstr("Levels value is zero before this subinterval."));
}

TEST_F(StepPreparation, FirstStepFormsEveryCalculationsShockColumns) {
  auto sub = subtotals();
  prepare('u', true, sub, first_step());
  EXPECT_EQ(status(0), "xnnssnnnxx");
  EXPECT_EQ(status(1), "xnnsxnnnxx");
  EXPECT_EQ(sub.tsubli, 1);
  EXPECT_EQ(kopa_test::trim(sub.sbtdes), "shocked part of a");
  EXPECT_THAT(std::vector<float>(xshock.begin(), xshock.begin() + totcol),
              ElementsAre(0, 0, 0, 5.0f, 3.0f, 0, 0, 0, 0, 0));
  EXPECT_THAT(std::vector<float>(xshoc2.begin(), xshoc2.begin() + totcol),
              ElementsAre(0, 0, 0, 2.5f, 1.5f, 0, 0, 0, 0, 0));
  EXPECT_THAT(std::vector<float>(xshoc3.begin(), xshoc3.begin() + totcol), testing::Each(0.0f));
  EXPECT_THAT(std::vector<int32_t>(lhsmap.begin(), lhsmap.begin() + totcol),
              ElementsAre(0, 1, 2, 0, 0, 3, 4, 5, 0, 0));
  EXPECT_THAT(smnd, ElementsAre("y", "n", "y", "y", "n"));
  // The current step's shocks stay in the shock vector.
  EXPECT_EQ(tshock, 2);
  EXPECT_THAT(std::vector<float>(shock.begin(), shock.begin() + 2), ElementsAre(5.0f, 3.0f));
  // The step's solution columns and calculation 2's cumulative columns are cleared; the
  // rows beyond the system and calculation 3 are left.
  EXPECT_THAT(std::vector<float>(cumcol.begin(), cumcol.begin() + totrow), testing::Each(0.0f));
  EXPECT_EQ(cumcol[5], 9.0f);
  for (int32_t j = 0; j <= mmsbt; ++j) {
    const auto at = mstsol.begin() + (1 * (mmsbt + 1) + j) * dim1;
    EXPECT_THAT(std::vector<float>(at, at + totrow), testing::Each(0.0f));
  }
  EXPECT_EQ(mstsol[0], 9.0f);
  EXPECT_EQ(mstsol[2 * (mmsbt + 1) * dim1], 9.0f);
}

// A servant builds the status columns and reads the subtotals only.
TEST_F(StepPreparation, WithoutRightHandSidesOnlyTheStatusColumns) {
  auto sub = subtotals();
  prepare('u', false, sub, first_step());
  EXPECT_EQ(status(0), "xnnssnnnxx");
  EXPECT_EQ(status(1), "xnnsxnnnxx");
  EXPECT_THAT(xshock, testing::Each(-1.0f));
  EXPECT_THAT(lhsmap, testing::Each(-1));
  EXPECT_THAT(smnd, testing::Each(" "));
  EXPECT_EQ(tshock, 0);
}

// A later step splits for its own position; the other calculations' columns are left.
TEST_F(StepPreparation, LaterStepLeavesTheOtherCalculations) {
  step_shocks::subtotal_records none{0, 0, sbcomp, sblist, 0, std::string(30, ' ')};
  auto where = first_step();
  where.kstep = where.kstepa = 2;
  prepare('u', true, none, where);
  EXPECT_FLOAT_EQ(xshock[3], 1000.0f / 210.0f);
  EXPECT_FLOAT_EQ(xshock[4], 3.0f);
  EXPECT_THAT(xshoc2, testing::Each(-1.0f));
  EXPECT_THAT(smnd, testing::Each(" "));
}

// With the Newton variable shocked: 'c' adds the unit Newton shock to the step's shocks
// (not to the other calculations' first steps), 'n' leaves the Newton shock alone.
TEST_F(StepPreparation, NewtonModesPutTheUnitShockIn) {
  names[1] = "$del_Newton    ";  // as the table holds it: 15 characters
  step_shocks::subtotal_records none{0, 0, sbcomp, sblist, 0, ""};
  prepare('c', true, none, first_step());
  EXPECT_FLOAT_EQ(xshock[3], 5.0f);
  EXPECT_FLOAT_EQ(xshock[4], 1.0f);
  EXPECT_FLOAT_EQ(xshoc2[4], 1.5f);
  prepare('n', true, none, first_step());
  EXPECT_FLOAT_EQ(xshock[3], 0.0f);
  EXPECT_FLOAT_EQ(xshock[4], 1.0f);
}

// On the run's records, through the run context, as the steps call it.
TEST_F(StepPreparation, OnTheRunsRecords) {
  auto& tables = wnmzcom1::tables;
  kvinc1.numcvc = 4, kvinc1.totcol = totcol, kvinc1.totrow = totrow;
  model_tables::alloc_once("TEST", e, 4, kvinc1.cvcncp, kvinc1.excmp, kvinc1.endcmp, kvinc1.shcomp, kvinc1.cvcnam,
                           kvinc1.cvctp);
  for (int32_t v = 1; v <= 4; ++v) {
    const auto k = static_cast<size_t>(v - 1);
    kvinc1.cvcncp(v) = sizes[k], kvinc1.excmp(v) = excmp[k], kvinc1.endcmp(v) = endcmp[k], kvinc1.shcomp(v) = shcomp[k];
    kvinc1.cvcnam.set(v, names[k]);
    kvinc1.cvctp.set(v, types[k]);
  }
  kvinc5.mmsbt = 0, kvinc5.dmstsl = 2, kvinc5.nmstsl = 2, kvinc5.mstsl = mstsl;
  kvinc5_alloc::allsh(8, e);
  kvinc5_alloc::allmnr(6, e);
  kvinc5_alloc::allmnc(12, e);
  kvinc5_alloc::allmli(8, e);
  kvinc5_alloc::all_mstsol(6, e);
  std::copy(exlst.begin(), exlst.end(), kvinc5.exlst.data().begin());
  std::copy(shlst.begin(), shlst.end(), kvinc5.shlst.data().begin());
  wnmzcom1::allvc(5, e);
  tables.numvc = 5;
  for (int32_t v = 1; v <= 5; ++v) tables.vcstat.set(v, vcstat[static_cast<size_t>(v - 1)]);
  mzrun1.kstep = mzrun1.kstepa = mzrun1.ksint = mzrun1.nsint = mzrun1.kmstsl = 1;
  mzrun1.nstep = 2;
  run_context rc = run_context_of_run();
  simulation_steps::prepare_step_shocks(rc, {swkun, 'u', true, false}, e);
  EXPECT_EQ(rc.closure.tshock, 2);
  std::string env;
  for (int32_t c = 1; c <= totcol; ++c) env += kvinc5.shenv(c);
  EXPECT_EQ(env, "xnnssnnnxx");
  EXPECT_EQ(kvinc5.tshock, 2);
  EXPECT_FLOAT_EQ(kvinc5.xshock(4), 5.0f);
  EXPECT_FLOAT_EQ(kvinc5.xshoc2(5), 1.5f);
  EXPECT_EQ(kvinc5.lhsmap(8), 5);
  std::string moving;
  for (int32_t v = 1; v <= 5; ++v) moving += tables.smnd(v);
  EXPECT_EQ(moving, "ynyyn");
}

TEST_F(StepPreparation, BadArraysAndSubtotalRecordsStop) {
  struct row {
    const char* what;
    std::function<void()> run;
    const char* text;
    int exit_code;
  };
  const row rows[] = {
      {"columns beyond the capacity",
       [&] {
         step_shocks::subtotal_records none{0, 0, sbcomp, sblist, 0, ""};
         auto a = arrays();
         a.mmncol = 9;
         step_shocks::mzprs({swkun, 'u', true, false}, first_step(), {}, vars(), closure(), shock, tshock, a, none, e);
       },
       "mmncol < totcol", exit_error},
      {"subtotal of another number",
       [&] {
         auto sub = subtotals(2);
         prepare('u', false, sub, first_step());
       },
       "E 2 310", exit_error},
      {"more subtotals than the arrays hold",
       [&] {
         auto sub = subtotals();
         sub.nsubto = 2;
         prepare('u', false, sub, first_step());
       },
       "E-NSUBTO > MMSBT", exit_internal},
      {"a subtotal missing from the file",
       [&] {
         sbtun = open_file("empty.sbt", "new", false);
         step_shocks::subtotal_records sub{1, sbtun, sbcomp, sblist, 0, std::string(30, ' ')};
         prepare('u', false, sub, first_step());
       },
       "END OF FILE", exit_internal},
  };
  for (const auto& r : rows) {
    const auto s = kopa_test::expect_stop(r.run);
    EXPECT_THAT(s.text, HasSubstr(r.text)) << r.what;
    EXPECT_EQ(s.exit_code, r.exit_code) << r.what;
    if (sbtun != 0) close(sbtun), sbtun = 0;
  }
}

}  // namespace
