// The shocks of a step (mzpshk, mznwsh) against splits worked out by hand.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "model_program/run_context.h"
#include "simulation/step_shocks.h"

namespace {

using step_shocks::split_settings;
using step_shocks::step_position;
using testing::HasSubstr;

// A few condensed variables with their types and shocked-component counts.
struct variables {
  // Entry i of names, types and shcmp describes the same variable, so the three vectors must stay
  // equally long.
  std::vector<std::string> names, types;
  // These counts also place a variable in the shock vector: with counts 2 and 1 the first variable
  // owns positions 0 and 1 and the second owns position 2.
  std::vector<int32_t> shcmp;
  step_shocks::shocked_variables view() const { return {names, types, shcmp}; }
};

// Names as the condensed variables' table holds them: 15 characters, blank-padded.
std::string name15(std::string n) { return n.resize(15, ' '), n; }

variables one(char type, int32_t shocks = 1) { return {{name15("v")}, {std::string(1, type)}, {shocks}}; }

// The tests share errmes and mstsl through this fixture: a routine's warning can be read from
// errmes after the call, and a test that needs another step count sets mstsl before it calls at().
class StepShocks : public kopa_test::run_state {
 protected:
  std::string errmes = std::string(70, ' ');
  std::vector<int32_t> mstsl{2};

  // kstepa is set equal to kstep, so step 1 of a later subinterval also counts as the first step
  // of the simulation. A test that wants to avoid the first-step checks has to overwrite kstepa.
  step_position at(int32_t nstep, int32_t kstep, int32_t nsint = 1, int32_t ksint = 1) const {
    return {.kstep = kstep, .kstepa = kstep, .nstep = nstep, .ksint = ksint, .nsint = nsint, .mstsl = mstsl};
  }
  // mzpshk replaces the totals by step shocks in place. The vector is taken by value, so the
  // caller's totals survive and can be split again for the next step.
  std::vector<float> split(const variables& v, std::vector<float> shock, const step_position& p,
                           const split_settings& s = {}) {
    // The count comes from the vector and not from the sum of shcmp, which lets a test hand over
    // more values than there are shocked components.
    const auto tshock = static_cast<int32_t>(shock.size());
    step_shocks::mzpshk(p, s, v.view(), tshock, shock, errmes);
    return shock;
  }
};

// A percentage step is an equal share of the total, measured against the level already reached.
// For 10 per cent over 2 steps the share is 5: step 1 gives 5, step 2 gives 5 / 1.05 = 4.762. A
// change is only shared out, with no division by a level.
TEST_F(StepShocks, SplitsEachTypeByItsRule) {
  split_settings accurate, compound, varying;
  accurate.cpdoac = true;
  compound.compound = true;
  varying.cpvrsl = true;
  varying.cpslen = 0.25;
  step_position automatic = at(2, 1);
  automatic.autacc = true;
  // Half of the simulation is done and this subinterval covers the other half. A total of 10
  // leaves 5 for its 2 steps, 2.5 each, and the level at its start is 1.05, hence 2.5 * 100 / 105.
  automatic.sidone = 0.5;
  automatic.silen = 0.5;
  struct row {
    const char* what;
    char type;
    float total;
    step_position where;
    split_settings settings;
    double expected;
  };
  // With subintervals the share is divided by both counts: 6 over 2 subintervals of 3 steps is 1 a
  // step. The accurate run leaves the subintervals out and gives 6 / 3 = 2. The compounding form
  // uses the same rate at both steps, so its factor is the square root of 1.1.
  const row rows[] = {
      {"percentage, step 1 of 2", 'p', 10.0f, at(2, 1), {}, 5.0},
      {"percentage, step 2 of 2", 'p', 10.0f, at(2, 2), {}, 100.0 * 10 / 210},
      {"percentage, subinterval 2 of 2", 'p', 10.0f, at(2, 1, 2, 2), {}, 1000.0 / 420},
      {"percentage, automatic accuracy", 'p', 10.0f, automatic, {}, 2.5 * 100 / 105},
      {"percentage, accurate run step 2", 'p', 10.0f, at(2, 2), accurate, 1000.0 / 210},
      {"percentage, compounding form", 'p', 10.0f, at(2, 1), compound, (std::sqrt(1.1) - 1) * 100},
      {"percentage, steps of varying length", 'p', 10.0f, at(2, 1), varying, 10 * 0.25 * 100 / 100.0},
      {"change over 2 subintervals of 3", 'c', 6.0f, at(3, 1, 2, 1), {}, 1.0},
      {"change, accurate run", 'c', 6.0f, at(3, 1, 2, 1), accurate, 2.0},
      {"change, automatic accuracy", 'c', 6.0f, automatic, {}, 1.5},
      {"change, steps of varying length", 'c', 4.0f, at(2, 1), varying, 1.0},
      {"as it stands", 'n', 7.0f, at(3, 1, 2, 1), {}, 7.0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto got = split(one(r.type), {r.total}, r.where, r.settings);
    // The tolerance is relative because the shocks are held in single precision.
    EXPECT_NEAR(got[0], r.expected, 1e-5 * std::fabs(r.expected));
  }
}

TEST_F(StepShocks, PercentageStepsCompoundToTheTotal) {
  // Two variables, one shocked in two components, over 2 subintervals of 3 steps: each
  // component's step shocks multiply up to its total, the change shock adds up.
  const variables v{{"p", "c"}, {"p", "c"}, {2, 1}};
  // The first two totals belong to the two components of "p" and the third to "c", in the order of
  // the variables.
  const std::vector<float> totals{10.0f, -40.0f, 6.0f};
  std::vector<double> levels{1.0, 1.0}, change{0.0};
  mstsl = {3};
  for (int32_t s = 1; s <= 2; ++s)
    for (int32_t k = 1; k <= 3; ++k) {
      // Each of the 6 steps starts again from the full totals. For 10 per cent the share is 1.667,
      // so the last step, which starts from level 1.0833, gets 1.538, and 1.0833 * 1.01538 = 1.1.
      auto p = at(3, k, 2, s);
      const auto got = split(v, totals, p);
      levels[0] *= 1 + got[0] / 100.0;
      levels[1] *= 1 + got[1] / 100.0;
      change[0] += got[2];
    }
  EXPECT_NEAR(levels[0], 1.1, 1e-6);
  EXPECT_NEAR(levels[1], 0.6, 1e-6);
  EXPECT_NEAR(change[0], 6.0, 1e-5);
}

TEST_F(StepShocks, FirstStepRefusesAShockThatReachesZeroLevels) {
  // -100 per cent over 4 Euler steps is fine (zero only after the last step); with Gragg
  // the extra pass 5 would start from zero. -200 over 4 steps reaches zero after 2, -400
  // over 2 subintervals of 4 steps after 2 steps of the first.
  mstsl = {4};
  // The shares take the level through 0.75, 0.5 and 0.25 to zero, and no fifth pass has to divide
  // by that zero.
  EXPECT_FLOAT_EQ(split(one('p'), {-100.0f}, at(4, 1))[0], -25.0f);
  split_settings gragg;
  gragg.gragg = true;
  struct row {
    float shock;
    split_settings settings;
    int32_t nsint;
    std::vector<std::string> lines;
  };
  // The expected lines follow from the share: -200 over 4 steps is -50 a step, so the level is
  // gone after 2 passes and pass 3 is the one that cannot start. Over 2 subintervals it is -25 a
  // step, and zero falls on the boundary between them.
  const row rows[] = {
      {-100.0f,
       gragg,
       1,
       {"after 4 passes of the 5-pass simulation.", "pass number 5.", "midpoint method rather than Gragg"}},
      {-200.0f, {}, 1, {"after 2 passes of the 4-pass simulation.", "pass number 3.", "change the number of passes"}},
      {-400.0f, {}, 2, {"during subinterval number 1,", "after 2 passes of the 4-pass simulation."}},
      // Zero exactly when the second subinterval starts: its first pass has no shock.
      {-200.0f, {}, 2, {"during subinterval number 2,", "after 0 passes of the 4-pass simulation.", "pass number 1."}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.shock);
    const auto out =
        kopa_test::expect_captured_stop([&] { split(one('p'), {r.shock}, at(4, 1, r.nsint), r.settings); });
    EXPECT_THAT(out.text, HasSubstr("E-Will not be able to partition shock"));
    for (const auto& l : r.lines) EXPECT_THAT(out.out, HasSubstr(l));
    EXPECT_THAT(out.out, HasSubstr("The shock of "));
  }
  // Only before the first step of the simulation.
  auto later = at(4, 2);
  // At step 2 the level is still 0.5, so the split itself works: -50 / 0.5 = -100.
  EXPECT_NO_THROW(split(one('p'), {-200.0f}, later));
}

TEST_F(StepShocks, GraggShockNearZeroIsUnsuitable) {
  split_settings gragg;
  gragg.gragg = true;
  struct row {
    float shock;
    int32_t steps;
    bool refused;
  };
  // The rows enclose the limit. In one step -99.96 leaves 0.04 per cent of the level and is
  // refused, while -99.95 leaves 0.05 per cent and passes. Over two steps the first shock is only
  // -49.98.
  for (const row r : {row{-99.96f, 1, true}, row{-99.96f, 2, false}, row{-99.95f, 1, false}}) {
    SCOPED_TRACE(testing::Message() << r.shock << " over " << r.steps);
    mstsl = {r.steps};
    const auto out = kopa_test::run_captured([&] { split(one('p'), {r.shock}, at(r.steps, 1), gragg); });
    EXPECT_EQ(out.stopped, r.refused) << out.out;
    if (r.refused) {
      EXPECT_THAT(out.text, HasSubstr("E-Gragg not suitable this shock"));
      EXPECT_THAT(out.out, HasSubstr("very close to zero"));
      EXPECT_THAT(out.out, HasSubstr("\"method = midpoint ;\""));
    }
  }
  // Insisting on Gragg leaves a warning and goes on.
  mstsl = {1};
  // The shock is the one refused in the first row, so the changed outcome comes from this setting
  // alone.
  gragg.insist_gragg = true;
  const auto out = kopa_test::run_captured([&] { split(one('p'), {-99.96f}, at(1, 1), gragg); });
  EXPECT_FALSE(out.stopped);
  // The warning replaces the 70 blanks of errmes outright, so the comparison needs no trimming.
  EXPECT_EQ(errmes, "W-Gragg not suitable this shock");
}

TEST_F(StepShocks, ZeroLevelsAtTheStartOfAStepStopInsteadOfDividingByZero) {
  // -200 per cent over 2 subintervals of 1 step: the levels value is zero when the second
  // subinterval starts, which the first-step check (passes from the second on) misses.
  mstsl = {1};
  step_position automatic = at(1, 1);
  automatic.autacc = true;
  // With half the simulation done, -200 per cent has taken the level to 1 - 2 * 0.5 = 0.
  automatic.sidone = 0.5;
  automatic.silen = 0.5;
  split_settings varying;
  varying.cpvrsl = true;
  varying.cpslen = 1.0;
  step_position varying_at = automatic;
  // Only autacc changes; sidone and silen keep their 0.5.
  varying_at.autacc = false;
  struct row {
    const char* what;
    step_position where;
    split_settings settings;
  };
  const row rows[] = {{"plain split", at(1, 1, 2, 2), {}},
                      {"automatic accuracy", automatic, {}},
                      {"steps of varying length", varying_at, varying}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The row is const, so kstepa is changed on a copy.
    auto where = r.where;
    where.kstepa = 2;  // not the first step: no first-step checks
    const auto out = kopa_test::expect_captured_stop([&] { split(one('p'), {-200.0f}, where, r.settings); });
    EXPECT_THAT(out.text, HasSubstr("E-Partition shock error"));
    EXPECT_THAT(out.out, HasSubstr("Levels value is zero before this substep."));
  }
}

TEST_F(StepShocks, RefusesWhatCannotBeSplit) {
  split_settings both;
  both.cpdoac = both.cpvrsl = true;
  struct row {
    const char* what;
    variables vars;
    std::vector<float> shock;
    split_settings settings;
    const char* text;
  };
  const row rows[] = {
      {"unknown type", one('x'), {1.0f}, {}, "E-Cannot shock this type of variable"},
      {"more values than shocked components", one('c'), {1.0f, 2.0f}, {}, "POSITION: 150"},
      {"accurate run with varying steps", one('c'), {1.0f}, both, "E-CPVRSL and CPCASE not consistent"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto out = kopa_test::expect_captured_stop([&] { split(r.vars, r.shock, at(2, 1), r.settings); });
    // The expected text may stand in the stop's message or in the printed output, so the two are
    // searched together.
    EXPECT_THAT(out.text + out.out, HasSubstr(r.text));
  }
}

TEST_F(StepShocks, SettingsOfTheRun) {
  // The method name is blank-padded to six characters.
  cpch1.meth0 = "GRAGG ";
  mzdebg::debg[mzdebg::compound_step_shocks] = true;
  cplog2.cpvrsl = true;
  cpdbl2.cpsdon = 0.25;
  const auto s = run_context_of_run().split_settings();
  EXPECT_TRUE(s.gragg && s.compound && s.cpvrsl && !s.insist_gragg && !s.cpdoac);
  EXPECT_EQ(s.cpsdon, 0.25);
}

TEST_F(StepShocks, NewtonShock) {
  // The Newton variable is found whatever the case of its name. The 2 components of x come before
  // it, so its shock is at position 2; "add" sets that to 1 and leaves the others.
  const variables v{{name15("x"), name15("$DEL_newton"), name15("y")}, {"c", "c", "c"}, {2, 1, 1}};
  std::vector<float> shock{3.0f, 4.0f, 5.0f, 6.0f};
  step_shocks::mznwsh("add", v.view(), 4, shock, errmes);
  EXPECT_EQ(shock, (std::vector<float>{3.0f, 4.0f, 1.0f, 6.0f}));
  const variables first{{name15("$del_Newton"), name15("x")}, {"c", "c"}, {1, 2}};
  // "only" also clears the other shocks, but just within the 3 values it is told about: the fourth
  // keeps its 6.
  step_shocks::mznwsh("only", first.view(), 3, shock, errmes);
  EXPECT_EQ(shock, (std::vector<float>{1.0f, 0.0f, 0.0f, 6.0f}));

  struct row {
    const char* what;
    variables vars;
    const char* action;
    const char* text;
  };
  // In the second row x takes all 4 shocks, which leaves no position for the Newton variable after
  // it.
  const row rows[] = {
      {"no Newton variable", variables{{name15("x")}, {"c"}, {1}}, "add", "E-Newton variable not found"},
      {"no shock left for it", variables{{name15("x"), name15("$del_Newton")}, {"c", "c"}, {4, 1}}, "add",
       "E-NBEF problem"},
      // Not shocked, its unit shock would have gone to the first shock of y.
      {"Newton variable not shocked",
       variables{{name15("x"), name15("$del_Newton"), name15("y")}, {"c", "c", "c"}, {1, 0, 3}}, "add",
       "E-Newton variable not shocked"},
      {"unknown action", first, "keep", "E-Unexpected ACTION"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto out =
        kopa_test::expect_captured_stop([&] { step_shocks::mznwsh(r.action, r.vars.view(), 4, shock, errmes); });
    EXPECT_THAT(out.text, HasSubstr(r.text));
  }
}

}  // namespace
