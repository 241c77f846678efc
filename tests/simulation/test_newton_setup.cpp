// Newton's method before each pass (mznewt): steps, Newton corrections and the passes they
// add, from the run's settings or from the user's answers.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stdin_feed.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "manref/manref_hooks.h"
#include "simulation/newton_setup.h"

namespace {

using newton_setup::newton_pass;

// A step pass of a one-calculation Newton simulation by default.
struct pass {
  // The defaults describe a pass that does take a Newton step, so each test overrides just the
  // fields that matter to it. Designated initialisers must follow this declaration order: prelim
  // comes before kstepa, and settings comes last.
  bool isextp = false, doeq = true, usenwt = true, prelim = false, pgdsim = true;
  int32_t kstepa = 1, kmstsl = 1, nmstsl = 1;
  std::string method = "euler ";
  newton_setup::newton_settings settings{};
};

class NewtonSetup : public kopa_test::run_state {
 protected:
  std::string errmes = std::string(70, ' ');
  // npassa is kept out of the pass struct because mznewt both reads and raises it; the caller's
  // variable carries the total on to the next call.
  newton_pass decide(const pass& p, int32_t& npassa) {
    return newton_setup::mznewt(p.settings, p.isextp, p.doeq, p.usenwt, p.kstepa, npassa, p.method, p.kmstsl, p.nmstsl,
                                p.prelim, p.pgdsim, errmes);
  }
};

TEST_F(NewtonSetup, StepsTakeTheSettingsAndTheLastStepTheExtraCorrections) {
  const newton_setup::newton_settings settings{.nwtask = false, .nwtucd = 'c', .nwtcad = 2, .nwtext = 3};
  int32_t npassa = 4;
  // Step 1 is not the last of 4 passes, so it takes the 2 corrections of nwtcad alone, and the
  // total becomes 4 + 2 = 6.
  const newton_pass first = decide({.kstepa = 1, .settings = settings}, npassa);
  EXPECT_TRUE(first.dostep);
  EXPECT_EQ(first.newtan, 'c');
  EXPECT_EQ(first.newtca, 2);
  EXPECT_EQ(npassa, 6);
  // The step whose number equals the passes of the calculation takes the extra ones too.
  const newton_pass last = decide({.kstepa = 6, .settings = settings}, npassa);
  // Step 6 equals the total of 6 left by the first call, so it takes 2 + 3 = 5 corrections and the
  // total becomes 6 + 5 = 11.
  EXPECT_EQ(last.newtca, 5);
  EXPECT_EQ(npassa, 11);
}

TEST_F(NewtonSetup, PassesWithoutANewtonStep) {
  struct row {
    const char* what;
    pass p;
    bool dostep;
    char newtan;
  };
  // Two results are told apart here: a pass that still does a step but with usual shocks ('u'),
  // and one that does no step at all ('n'). In the extrapolation calculation kmstsl is 2 while
  // nmstsl stays 1.
  const std::vector<row> rows = {
      {"no simulation", {.pgdsim = false}, true, 'u'},
      {"Newton's method not in use", {.usenwt = false, .method = "gragg "}, true, 'u'},
      {"the preliminary pass", {.prelim = true, .kstepa = 0}, true, 'u'},
      {"the extrapolation pass", {.isextp = true}, false, 'n'},
      {"the extrapolation calculation", {.kmstsl = 2}, false, 'n'},
      {"a pass without equations", {.doeq = false}, false, 'n'},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // With no corrections to add, the total must come back as the 3 it started with.
    int32_t npassa = 3;
    const newton_pass p = decide(r.p, npassa);
    EXPECT_EQ(p.dostep, r.dostep);
    EXPECT_EQ(p.newtan, r.newtan);
    EXPECT_EQ(p.newtca, 0);
    EXPECT_EQ(npassa, 3);
  }
}

TEST_F(NewtonSetup, AMethodOtherThanEulerStopsBeforeThePreliminaryPass) {
  manref_register_hooks();
  int32_t npassa = 1;
  // The same preliminary pass goes through with the default "euler " in the table above, so the
  // method alone causes this stop.
  const auto o = kopa_test::expect_captured_stop([&] { decide({.prelim = true, .method = "midpt "}, npassa); });
  EXPECT_EQ(o.text, "E - Newton solution needs Euler method");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_THAT(o.out, testing::HasSubstr(" For Newton solution, you must select Newton's  method or Euler's method.\n"))
      << o.out;
  EXPECT_THAT(o.out, testing::HasSubstr("qdd3.7.5")) << o.out;
}

// Answers at the terminal, from a file put in place of standard input.
class NewtonAnswers : public kopa_test::run_state_in_dir {
 protected:
  NewtonAnswers() : run_state_in_dir("newton") {}
  std::string errmes = std::string(70, ' ');
};

TEST_F(NewtonAnswers, TheUserChoosesEachStep) {
  // Declared before feed_stdin, so that it is set up while the real standard input is still in
  // place.
  const kopa_test::saved_stdin keep;
  // Each step reads two answers, a kind and a count: step 1 takes C and -1, step 2 takes u and 3.
  // The capital C must come back as 'c'.
  kopa_test::feed_stdin((dir_ / "answers.txt").string(), "C\n-1\nu\n3\n");
  const auto decide = [&](int32_t kstepa, int32_t& npassa) {
    return newton_setup::mznewt({.nwtask = true}, false, true, true, kstepa, npassa, "euler ", 1, 1, false, true,
                                errmes);
  };
  int32_t npassa = 2;
  newton_pass p;
  const auto o = kopa_test::run_captured([&] { p = decide(1, npassa); });
  ASSERT_FALSE(o.stopped) << o.text << o.out;
  EXPECT_EQ(p.newtan, 'c');
  EXPECT_EQ(p.newtca, 0);  // a negative answer counts as none
  EXPECT_EQ(npassa, 2);
  EXPECT_THAT(o.out, testing::HasSubstr("    add a Newton correction to the usual shocks  [c], or\n")) << o.out;
  EXPECT_THAT(o.out, testing::HasSubstr(" How many (if any) subsequent Newton corrections do you want?\n")) << o.out;
  // This call goes on reading where the first one stopped, and its 3 corrections raise the total
  // from 2 to 5.
  const auto second = kopa_test::run_captured([&] { p = decide(2, npassa); });
  ASSERT_FALSE(second.stopped) << second.text;
  EXPECT_EQ(p.newtan, 'u');
  EXPECT_EQ(p.newtca, 3);
  EXPECT_EQ(npassa, 5);
}

}  // namespace
