// The complementarities' set-up: tolerances from a Command file read by the real reader,
// closure lists from column states, and the settings of the approximate and accurate runs.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "../support/command_file_store.h"
#include "../support/run_state.h"
#include "../support/stops.h"
#include "coefficients/range_checks.h"
#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "core/qdrcon.h"
#include "model_tables/kvcomp.h"
#include "simulation/complementarities.h"

namespace {

using complementarities::default_tolerance;
using testing::HasSubstr;

// The model's complementarities by name: 20-character names at characters 4 to 23 of
// their descriptions.
void model_complementarities(const std::vector<std::string>& names) {
  std::string e;
  // The tables are given their size before the loop fills them, and numcp is set to the same count
  // because the readers of the tolerances run up to it.
  kvcomp::mzalcp("p", static_cast<int32_t>(names.size()), e);
  kvcomp_tables.numcp = static_cast<int32_t>(names.size());
  for (size_t k = 0; k < names.size(); ++k) {
    std::string name = names[k];
    // Padding to exactly 20 keeps the layout fixed: "cp " fills characters 1 to 3, the name 4 to
    // 23, and the description starts after it. Without it "lim_x" would be followed at once by the
    // description, which would then be read as part of the name.
    name.resize(20, ' ');
    kvcomp_tables.cpchar.set(static_cast<int64_t>(k + 1), "cp " + name + " described");
  }
}

// A fresh run with a blank status, and a fresh one again for each case of a table.
class ComplementarityTest : public kopa_test::run_state {
 protected:
  std::string errmes = std::string(70, ' ');
  // The fresh run also drops the model's complementarities, so a test that needs them calls
  // model_complementarities again afterwards.
  void fresh() {
    kopa_test::fresh_run();
    errmes.assign(70, ' ');
  }
};

class Tolerances : public ComplementarityTest {
 protected:
  // The mixed case of "Bound_Y" is on purpose: a statement below asks for "BOUND_y" and must still
  // find it.
  void SetUp() override {
    ComplementarityTest::SetUp();
    model_complementarities({"lim_x", "Bound_Y", "cap"});
  }
  // The steps depend on each other: the run is first told that it has a Command file, the lines
  // are then loaded and read, and only after that can mzcpbt pick out the tolerance statements.
  // All of it is captured, so a stop at any step is returned as an outcome.
  kopa_test::outcome run(const std::vector<std::string>& lines) {
    return kopa_test::run_captured([&] {
      qdscmf(true, errmes);
      kopa_test::load_command_lines(lines, errmes);
      kopa_test::read_command_store(errmes);
      complementarities::mzcpbt(true, errmes);
    });
  }
  // Expression and variable tolerance of each complementarity.
  static std::vector<std::pair<float, float>> tolerances() {
    std::vector<std::pair<float, float>> t;
    // The tables count from 1, so the loop includes numcp.
    for (int32_t k = 1; k <= kvcomp_tables.numcp; ++k)
      t.emplace_back(kvcomp_tables.cpeactol(k), kvcomp_tables.cpbactol(k));
    return t;
  }
};

TEST_F(Tolerances, DefaultsRunDefaultsAndNamedValuesCombine) {
  using tol = std::vector<std::pair<float, float>>;
  const float d = default_tolerance;
  struct row {
    const char* what;
    std::vector<std::string> lines;
    tol expected;
  };
  // A named value beats a run default, and each kind is settled separately. In the second row
  // 0.001 goes to both tolerances of all three, then 0.01 replaces only the variable tolerance of
  // the second, giving {0.001, 0.01} there. In the third row the named 3 replaces both 0.5 and
  // 0.25 for "cap".
  const std::vector<row> rows = {
      {"no statement", {}, {{d, d}, {d, d}, {d, d}}},
      {"a run default of both and one named variable tolerance",
       {"complementarity tolerance = 0.001 ;", "complementarity variable_tolerance = 0.01 BOUND_y ;"},
       {{0.001f, 0.001f}, {0.001f, 0.01f}, {0.001f, 0.001f}}},
      {"run defaults of each kind alone",
       {"complementarity expression_tolerance = 0.5 ;", "complementarity variable_tolerance = 0.25 ;",
        "complementarity tolerance = 3 cap ;"},
       {{0.5f, 0.25f}, {0.5f, 0.25f}, {3.0f, 3.0f}}},
      {"a named expression tolerance keeps the variable's default",
       {"complementarity expression_tolerance = 1e-3 lim_x ;"}, {{0.001f, d}, {d, d}, {d, d}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The order matters: the model's names have to be put back after the reset and before the
    // statements are read, or no named tolerance could be matched.
    fresh();
    model_complementarities({"lim_x", "Bound_Y", "cap"});
    const auto o = run(r.lines);
    ASSERT_FALSE(o.stopped) << o.text << o.out;
    EXPECT_EQ(tolerances(), r.expected);
  }
}

TEST_F(Tolerances, WithoutACommandFileEveryToleranceIsTheDefault) {
  // With false no statement is looked for, so mzcpbt can be called directly, without loading or
  // reading a store.
  complementarities::mzcpbt(false, errmes);
  EXPECT_EQ(tolerances(), (std::vector<std::pair<float, float>>(3, {default_tolerance, default_tolerance})));
}

TEST_F(Tolerances, BadValuesUnknownNamesAndConflictsStop) {
  struct row {
    std::vector<std::string> lines;
    std::string message, status;
  };
  // Overriding a run default by name is allowed, but setting the same thing twice at the same
  // level is a conflict. A plain "tolerance" counts as setting both kinds, so it clashes with a
  // later statement of either kind. Since it is handled first, the fourth row complains about
  // variable_tolerance although that statement stands first in the file.
  const std::vector<row> rows = {
      {{"complementarity tolerance = abc ;"}, " Expected real value for complementarity tolerance",
       "E-real value complementarity tolerance not valid"},
      {{"complementarity tolerance = 0.1 nosuch ;"}, " Complementarity name \"nosuch\" not in model",
       "E-Complementarity name not found"},
      {{"complementarity expression_tolerance = 0.1 ;", "complementarity expression_tolerance = 0.2 ;"},
       " Complementarity expression_tolerance has already been set.",
       "E-conflict in setting complementarity tolerance"},
      // The statement of both is handled first, whatever the order in the file.
      {{"complementarity variable_tolerance = 0.1 cap ;", "complementarity tolerance = 0.2 cap ;"},
       " Complementarity variable_tolerance for complementarity cap has already been set.",
       "E-conflict in setting complementarity tolerance"},
      {{"complementarity tolerance = 0.2 cap ;", "complementarity expression_tolerance = 0.1 cap ;"},
       " Complementarity expression_tolerance for complementarity cap has already been set.",
       "E-conflict in setting complementarity tolerance"},
      {{"complementarity tolerance = 0.2 ;", "complementarity variable_tolerance = 0.1 ;"},
       " Complementarity variable_tolerance has already been set.",
       "E-conflict in setting complementarity tolerance"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.status + ": " + r.lines.back());
    fresh();
    model_complementarities({"lim_x", "Bound_Y", "cap"});
    const auto o = run(r.lines);
    ASSERT_TRUE(o.stopped) << o.out;
    // The status is compared whole, while the printed message is only searched for in the output.
    // The newline added to the message makes sure that it ends its line there.
    EXPECT_EQ(o.text, r.status);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_THAT(o.out, HasSubstr(r.message + "\n")) << o.out;
    EXPECT_THAT(o.out, HasSubstr("Semantic error in Command file statement")) << o.out;
  }
}

// ---- Closure lists --------------------------------------------------------------------------

class ClosureLists : public ComplementarityTest {
 protected:
  // Counts have one place per variable. The lists have 8 places, more than the six columns can
  // fill, so the tests read only as many entries as the totals report.
  std::vector<int32_t> excmp = std::vector<int32_t>(3), endcmp = std::vector<int32_t>(3),
                       shcomp = std::vector<int32_t>(3);
  std::vector<int32_t> exlst = std::vector<int32_t>(8), endlst = std::vector<int32_t>(8),
                       shlst = std::vector<int32_t>(8);
  // The lists work on the vectors above, which therefore have to be declared first; the totals
  // texlst, tndlst and tshlst are kept in this object itself.
  complementarities::closure_lists lists{excmp, endcmp, shcomp, exlst, endlst, shlst};
  std::vector<int32_t> cvcncp{3, 1, 2};  // six columns
};

TEST_F(ClosureLists, StatesBecomeCountsAndLists) {
  // The literals are split by variable to be readable and join into six characters, one per
  // column. In the first, x is exogenous and n endogenous; in the second, y is shocked and n is
  // not.
  complementarities::states_to_lists("xnx" "n" "xx", "ynn" "n" "yy", cvcncp, lists, errmes);
  EXPECT_EQ(excmp, (std::vector<int32_t>{2, 0, 2}));
  EXPECT_EQ(endcmp, (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(shcomp, (std::vector<int32_t>{1, 0, 2}));
  // Variables wholly in a list add no entries; the others list their components.
  EXPECT_EQ(lists.texlst, 2);
  // Entries are component numbers within their variable, not column numbers. The first variable
  // has states x, n, x, so 1 and 3 are exogenous and 2 is endogenous. The other two are wholly on
  // one side and add nothing.
  EXPECT_EQ(std::vector<int32_t>(exlst.begin(), exlst.begin() + 2), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(lists.tndlst, 1);
  EXPECT_EQ(endlst[0], 2);
  EXPECT_EQ(lists.tshlst, 1);
  EXPECT_EQ(shlst[0], 1);
}

// Each string has its own alphabet: x is valid among the closure states but not among the shock
// states. Exit code 4 sets these program faults apart from mistakes in the Command file, which
// stop with 1.
TEST_F(ClosureLists, UnexpectedStateCharactersStopAsProgramFaults) {
  const auto x = kopa_test::expect_captured_stop(
      [&] { complementarities::states_to_lists("xnxsxx", "nnnnnn", cvcncp, lists, errmes); });
  EXPECT_EQ(x.text, "E-Unexpected CPXNAP character s");
  EXPECT_EQ(x.exit_code, 4);
  // The first stop leaves its status behind, so the second case starts from a blank one.
  fresh();
  const auto y = kopa_test::expect_captured_stop(
      [&] { complementarities::states_to_lists("xxxxxx", "nnnxnn", cvcncp, lists, errmes); });
  EXPECT_EQ(y.text, "E-Unexpected CPSHAP character x");
}

TEST_F(ClosureLists, TheRunsClosureIsRebuiltFromItsRecords) {
  kvinc1.numcvc = 2;
  // Each allocation reports success, and the chain ends at the first that fails, so the test stops
  // before it writes into an array that is not there.
  ASSERT_TRUE(kvinc1.cvcncp.try_allocate(2) && kvinc1.excmp.try_allocate(2) && kvinc1.endcmp.try_allocate(2) &&
              kvinc1.shcomp.try_allocate(2));
  kvinc1.cvcncp(1) = 2;
  kvinc1.cvcncp(2) = 2;
  kvinc5.mmlist = 4;
  ASSERT_TRUE(kvinc5.exlst.try_allocate(4) && kvinc5.endlst.try_allocate(4) && kvinc5.shlst.try_allocate(4));
  ASSERT_TRUE(kvinc5.cpxnap.try_allocate(4) && kvinc5.cpshap.try_allocate(4));
  // Two variables of two columns each: the first has only its second component exogenous and
  // shocked, the second is wholly both. That gives exogenous counts 1 and 2 and a single list
  // entry, 2.
  const std::string x = "nxxx", s = "nyyy";
  for (int64_t c = 1; c <= 4; ++c) {
    kvinc5.cpxnap.set(c, x.substr(static_cast<size_t>(c - 1), 1));
    kvinc5.cpshap.set(c, s.substr(static_cast<size_t>(c - 1), 1));
  }
  // Here the lists are the run's own records, so the counts, the entries and the three totals are
  // all expected back in kvinc1 and kvinc5.
  complementarities::mzcpep({kvinc5.cpxnap, kvinc5.cpshap, kvinc1.numcvc, kvinc5.mmlist, kvinc1.cvcncp, kvinc1.excmp,
                             kvinc1.endcmp, kvinc1.shcomp, kvinc5.exlst, kvinc5.endlst, kvinc5.shlst, kvinc5.texlst,
                             kvinc5.tndlst, kvinc5.tshlst},
                            errmes);
  EXPECT_EQ(kvinc1.excmp.data(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(kvinc1.endcmp.data(), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(kvinc1.shcomp.data(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(kvinc5.texlst, 1);
  EXPECT_EQ(kvinc5.exlst(1), 2);
  EXPECT_EQ(kvinc5.tndlst, 1);
  EXPECT_EQ(kvinc5.endlst(1), 1);
  EXPECT_EQ(kvinc5.tshlst, 1);
  EXPECT_EQ(kvinc5.shlst(1), 2);
}

// ---- The two runs -----------------------------------------------------------------------

class TwoRuns : public ComplementarityTest {
 protected:
  // Method names are held blank-padded to six characters, which is why the expected values end in
  // a blank.
  std::string method = "gragg ";
  int32_t nmstsl = 3, nmstps = 4;
  std::vector<int32_t> mstsl{2, 4, 6};
  bool extrap = true, autacc = true, svef = true, dowr = true, dods = true;
  // The settings refer to the variables above, so the tests see what a run changes by looking at
  // those variables after the call.
  complementarities::calculation_settings s{method, nmstsl, mstsl, nmstps, extrap, autacc, svef, dowr, dods};
  // Kept between calls, so that a later call in the same test can use what an earlier one stored.
  complementarities::cppr_saved saved;

  kopa_test::outcome run(std::string_view which, const complementarities::approx_request& r) {
    return kopa_test::run_captured([&] { complementarities::mzcppr(which, r, s, saved, errmes); });
  }
  // What the run sequence saves when the simulation is prepared.
  std::string meth0;
  std::vector<int32_t> mstsl0;
  // Copies are needed because the approximate run overwrites method and mstsl in place; settings
  // that pointed at the live variables would have nothing to give back to the accurate run.
  void user_settings_saved() {
    meth0 = method;
    mstsl0 = mstsl;
    s.meth0 = meth0;
    s.nmsts0 = nmstsl;
    s.mstsl0 = mstsl0;
    s.autac0 = autacc;
  }
};

TEST_F(TwoRuns, TheApproximateRunIsOneEulerCalculationOfAllTheSteps) {
  user_settings_saved();
  const auto o = run("approx", {});
  ASSERT_FALSE(o.stopped) << o.text;
  EXPECT_EQ(method, "euler ");
  EXPECT_EQ(nmstsl, 1);
  // With no step count asked for, the steps of the user's calculations are added up: 2 + 4 + 6 =
  // 12.
  EXPECT_EQ(mstsl[0], 12);
  EXPECT_EQ(nmstps, 1);
  EXPECT_FALSE(extrap);
  EXPECT_FALSE(autacc);
  EXPECT_FALSE(dowr);
  EXPECT_FALSE(dods);
  EXPECT_THAT(o.out, HasSubstr(" ===> Beginning approximate complementarity run (12-step Euler).\n")) << o.out;

  // The accurate run gets the user's settings back.
  const auto a = run("accurate", {});
  ASSERT_FALSE(a.stopped) << a.text;
  EXPECT_EQ(method, "gragg ");
  EXPECT_EQ(nmstsl, 3);
  EXPECT_EQ(mstsl, (std::vector<int32_t>{2, 4, 6}));
  EXPECT_EQ(nmstps, 4);
  EXPECT_TRUE(extrap);
  EXPECT_TRUE(autacc);
  EXPECT_TRUE(dowr);
  EXPECT_TRUE(dods);
  // svef started as true and is the one setting here that does not return to its first value in
  // the accurate run.
  EXPECT_FALSE(svef);
  EXPECT_THAT(a.out, HasSubstr(" ===> Beginning accurate complementarity calculation.\n")) << a.out;
}

TEST_F(TwoRuns, StepsAskedForAndSettingsKeptBySkippingTheAccurateRun) {
  // A later subinterval keeps what the first saved.
  ASSERT_FALSE(run("approx", {.cpstar = 5, .dsalls = false, .wtalls = true}).stopped);
  EXPECT_EQ(mstsl[0], 5);
  EXPECT_TRUE(dowr);
  EXPECT_FALSE(dods);
  // The live settings are changed to a sum of 3. The 12 expected from subinterval 2 can therefore
  // come only from what the first subinterval saved.
  nmstsl = 3;
  mstsl = {1, 1, 1};
  const auto later = run("approx", {.ksinta = 2});
  ASSERT_FALSE(later.stopped) << later.text;
  EXPECT_EQ(mstsl[0], 12);

  // Skipping the accurate run leaves the calculations, writes and displays alone.
  nmstps = 4;
  dowr = dods = true;
  ASSERT_FALSE(run("approx", {.cpskac = true, .ksinta = 3}).stopped);
  EXPECT_EQ(nmstps, 4);
  EXPECT_TRUE(dowr && dods);
  EXPECT_FALSE(autacc || extrap);
  EXPECT_EQ(mstsl[0], 12);
}

TEST_F(TwoRuns, TheFirstSubintervalRefusesOldEquationsFilesAndMissingLevels) {
  struct row {
    complementarities::approx_request r;
    std::string line, status;
  };
  const std::vector<row> rows = {
      {{.usoebc = true}, "   when model contains complementarities.",
       "E-Using old Eq/BCV not allowed with complementarities"},
      {{.dolev = false}, "  Remove \"levels results = no ;\" statement from CMF file.",
       "E-Ignoring levels results not allowed with complementarities"},
  };
  for (const row& r : rows) {
    // This resets the run's state and the status only; the settings and the saved values of the
    // fixture carry over from row to row.
    fresh();
    const auto o = run("approx", r.r);
    ASSERT_TRUE(o.stopped);
    EXPECT_EQ(o.text, r.status);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_THAT(o.out, HasSubstr(r.line + "\n")) << o.out;
  }
  // Only the first subinterval checks.
  fresh();
  // The same request that stopped above passes in subinterval 2. An unknown run name, in contrast,
  // is a program fault with exit code 4.
  EXPECT_FALSE(run("approx", {.usoebc = true, .ksinta = 2}).stopped);
  fresh();
  const auto bad = run("exact", {});
  EXPECT_EQ(bad.text, "E-Unexpected WHICH");
  EXPECT_EQ(bad.exit_code, 4);
}

}  // namespace
