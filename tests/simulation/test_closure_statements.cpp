// The closure and shock statements of the Command file: looking for them, and turning
// them into the closure's and the shocks' component pointer lists and shock values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_file/qdcm.h"
#include "simulation/closure_statements.h"

#include "../support/command_file_store.h"
#include "../variables/selection_fixture.h"

namespace {

using closure_statements::closure_and_shocks;
using kopa_test::has;

// The selection tests' small model (sets COM, REG and their subsets; variables x(COM,REG),
// y(REG), z, w(REG,COM), m, t(COM,REG): 22 components) with a Command file read through
// the real reader.
class ClosureTest : public kopa_test::SelectionTest {
 protected:
  static constexpr int32_t numeq = 14;  // so the closure needs 8 exogenous components
  closure_and_shocks result;

  // The base set-up runs first and batch() last, the same order fresh() keeps, so the batch
  // settings are laid over the prepared state and are not wiped by it.
  void SetUp() override {
    SelectionTest::SetUp();
    batch();
  }
  // A run with a Command file: no recovery from a bad answer.
  void batch() {
    qdscmf(true, errmes);
    recovery(false);
  }
  // The Command file of these lines, read and stored as the main program does.
  void store(const std::vector<std::string>& lines) {
    // Loading has to come before reading, since the second call works on what the first put in the
    // store. Each string is one line of the file, not one statement, so a statement may run over
    // two strings.
    kopa_test::load_command_lines(lines, errmes);
    kopa_test::read_command_store(errmes);
  }
  // Storing and interpreting both run inside the capture, so a stop in either comes back as an
  // outcome. After a stop, result keeps its earlier value, because the assignment is never
  // reached; check out.stopped before trusting the lists.
  kopa_test::outcome read(const std::vector<std::string>& lines, int32_t neq = numeq) {
    return kopa_test::run_captured([&] {
      store(lines);
      result = closure_statements::read_closure(vars, neq, errmes);
    });
  }
  // A fresh run for the next row of a table.
  void fresh() {
    // The reset must come before the start-up store, the sets and the batch settings are put back,
    // as it would otherwise undo them. Clearing result at the end keeps one row's lists from being
    // mistaken for the next row's.
    errmes.clear();
    state_registry::reset_all();
    kopa_test::set_startup_store();
    fill_sets();
    batch();
    result = {};
  }
};

// A closure as counts and lists.
struct expected_closure {
  // The two count vectors hold one number per variable, in the order x, y, z, w, m, t. The two
  // list vectors hold component numbers, and only for variables split between the sides: a
  // variable wholly on one side is told by its count alone.
  std::vector<int32_t> excmp, exlst, endcmp, endlst;
};

TEST_F(ClosureTest, GoodClosuresGiveTheirPointerLists) {
  struct row {
    const char* what;
    std::vector<std::string> lines;
    expected_closure want;
    int32_t neq = numeq;
  };
  // 8 exogenous components: x 1-2, y, z, w 5-6 (w(REG,"ser")) and m; the endogenous ones
  // are the complement.
  const expected_closure base{{2, 2, 1, 2, 1, 0}, {1, 2, 5, 6}, {4, 0, 0, 4, 0, 6}, {3, 4, 5, 6, 1, 2, 3, 4}};
  // Component numbers run with the first argument fastest. FOOD picks elements 1 and 3 of COM, so
  // x(FOOD,"north") is x 1 and 3, while w("south",FOOD) is w 2 and 6. The argument list (COM,REG)
  // selects x and t but not w, whose sets stand in the other order; that leaves 10 of the 22
  // components exogenous, hence 12 equations in that row. In the last row z and x 2 leave the
  // exogenous side and t 2 and 3 join it, so the total stays 8.
  const std::vector<row> rows = {
      {"exogenous, rest endogenous",
       {"exogenous x 1-2 y z m ;", "exogenous w(REG,\"ser\") ;", "rest endogenous ;"},
       {{2, 2, 1, 2, 1, 0}, {1, 2, 5, 6}, {4, 0, 0, 4, 0, 6}, {3, 4, 5, 6, 1, 2, 3, 4}}},
      {"abbreviated keywords, %macro and argument lists",
       {"exo x(FOOD,\"north\") ;", "exo %macro y ;", "exo w(\"south\",FOOD) ;", "rest endo ;"},
       {{2, 2, 1, 2, 1, 0}, {1, 3, 2, 6}, {4, 0, 0, 4, 0, 6}, {2, 4, 5, 6, 1, 3, 4, 5}}},
      {"endogenous, rest exogenous",
       {"endogenous x 3-6 w 1-4 t ;", "rest exogenous ;"}, base},
      {"endogenous by argument sets",
       {"endogenous (COM,REG) ;", "rest exogenous ;"}, {{0, 2, 1, 6, 1, 0}, {}, {6, 0, 0, 0, 0, 6}, {}}, 12},
      {"a swap keeps the sizes",
       {"exogenous x 1-2 y z m w 5-6 ;", "rest endogenous ;", "swap y = t 1 3 ;"},
       {{2, 0, 1, 2, 1, 2}, {1, 2, 5, 6, 1, 3}, {4, 2, 0, 4, 0, 4}, {3, 4, 5, 6, 1, 2, 3, 4, 2, 4, 5, 6}}},
      {"swap of several items on each side",
       {"exogenous x 1-2 y z m w 5-6 ;", "rest endogenous ;", "swap z x 2 = t(\"man\",\"north\") t 3 ;"},
       {{1, 2, 0, 2, 1, 2}, {1, 5, 6, 2, 3}, {5, 0, 1, 4, 0, 4}, {2, 3, 4, 5, 6, 1, 2, 3, 4, 1, 4, 5, 6}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The number of equations travels with the row because a closure is accepted only when its
    // endogenous count equals it.
    const auto out = read(r.lines, r.neq);
    ASSERT_FALSE(out.stopped) << out.text << "\n" << out.out;
    EXPECT_EQ(result.excmp, r.want.excmp);
    EXPECT_EQ(result.exlst, r.want.exlst);
    EXPECT_EQ(result.endcmp, r.want.endcmp);
    EXPECT_EQ(result.endlst, r.want.endlst);
    // The two totals count list entries, not components: the base closure has 8 exogenous
    // components but only 4 entries, since y, z and m are wholly exogenous.
    EXPECT_EQ(result.texlst, static_cast<int32_t>(r.want.exlst.size()));
    EXPECT_EQ(result.tndlst, static_cast<int32_t>(r.want.endlst.size()));
    EXPECT_EQ(result.tshock, 0);
    // Each statement of these files belongs to the closure, so each must be marked as taken once
    // it has been read. Statements are numbered from 1.
    for (int32_t i = 1; i <= qdcm::state.ncm; ++i) EXPECT_TRUE(qdcm::state.taken(i)) << i;
    fresh();
  }
}

TEST_F(ClosureTest, ShocksFollowTheListOrder) {
  // The statements are deliberately out of variable order, and w and x show the two ways of
  // pairing: w(REG,"ser") names components 5 and 6 in rising order, while x 2 1 names them in
  // falling order. A uniform shock needs one value however many components it covers.
  const auto out = read({"exogenous x 1-2 y z m w 5-6 ;", "rest endogenous ;",
                         "shock w(REG,\"ser\") = 6 5 ;", "shock y = uniform 2.5 ;",
                         "shock x 2 1 = -1 3.25 ;",  // x 1 gets 3.25: values follow the components named
                         "shock m = 1e-2 ;"});
  ASSERT_FALSE(out.stopped) << out.text << "\n" << out.out;
  // The zero for z shows that an exogenous variable may be left without a shock; it then adds
  // nothing to the list or to the values.
  EXPECT_EQ(result.shcomp, (std::vector<int32_t>{2, 2, 0, 2, 1, 0}));
  EXPECT_EQ(result.shlst, (std::vector<int32_t>{1, 2, 5, 6}));
  EXPECT_EQ(result.tshlst, 4);
  EXPECT_EQ(result.tshock, 7);
  // Values are stored by variable and then by component, whatever order the statements had: two
  // for x, two for y, two for w and one for m make the 7 of tshock.
  EXPECT_EQ(result.shock, (std::vector<float>{3.25f, -1.0f, 2.5f, 2.5f, 6.0f, 5.0f, 0.01f}));
}

TEST_F(ClosureTest, PartlyShockedVariablesAreListed) {
  // Two separate statements shock w, and the second of them is split over two lines, so this also
  // covers gathering one variable's shocks from several statements.
  const auto out = read({"exogenous x 1-2 y z m w 5-6 ;", "rest endogenous ;", "shock x 2 = 4 ;",
                         "shock w 5 = 1 ;", "shock w 6 =", "  7 ;"});
  ASSERT_FALSE(out.stopped) << out.text << "\n" << out.out;
  // Both shocks on w are added into one count of 2. The variables y, z and m are exogenous but
  // unshocked and count 0.
  EXPECT_EQ(result.shcomp, (std::vector<int32_t>{1, 0, 0, 2, 0, 0}));
  EXPECT_EQ(result.shlst, (std::vector<int32_t>{2, 5, 6}));
  EXPECT_EQ(result.tshlst, 3);
  EXPECT_EQ(result.shock, (std::vector<float>{4.0f, 1.0f, 7.0f}));
}

TEST_F(ClosureTest, MistakesStopAtTheirStatement) {
  struct row {
    const char* what;
    std::vector<std::string> lines;
    std::string message, text;
    int32_t statement;  // the statement shown, 0 for none
  };
  // Followed by "rest endogenous" this is a valid closure with 8 exogenous components, so the
  // statement added after the two is the only mistake in its row and carries number 3.
  const std::string closure_lines = "exogenous x 1-2 y z m w 5-6 ;";
  // The counts in the messages can be checked by hand. In the "neither" row x 1-2, y, z and m give
  // 6 exogenous components and x 3-4, w and t give 14 endogenous ones, which leaves x 5 and 6 of
  // the 22. In the "endogenous count" row y and z take 3, leaving 19. Where a statement names
  // several components, the message gives the first that breaks the rule: x 1-3 fails at x 3, as x
  // 1 and 2 are exogenous.
  const std::vector<row> rows = {
      {"both exogenous and endogenous", {"exogenous x 1-2 ;", "endogenous x ;"},
       " Component x(\"agr\",\"north\") is both exogenous and endogenous.",
       "E-Component both exogenous and endogenous", 2},
      {"exogenous in two statements", {"exogenous y ;", "exogenous y 2 z ;", "rest endogenous ;"},
       " Component y(\"south\") has already been specified exogenous in an earlier statement.",
       "E-Component specified twice", 2},
      {"twice in one statement", {"exogenous y y 2 ;"},
       " Some components of 'y' have been specified more than once.", "E-NOTNEW > 0 after CHAI1V called.", 1},
      {"neither", {"exogenous x 1-2 y z m ;", "endogenous x 3-4 w t ;"},
       " 2 components are neither exogenous nor endogenous; the first is x(\"man\",\"south\").",
       "E-Closure incomplete", 0},
      {"two rest statements", {"exogenous y ;", "rest endogenous ;", "rest exogenous ;"},
       " Only one 'rest' statement is allowed.", "E-More than one rest statement", 3},
      {"endogenous count", {"exogenous y z ;", "rest endogenous ;"},
       " The closure has 19 endogenous components but the model has 14 equations.",
       "E-Endogenous count differs from equations", 0},
      {"shock on an endogenous component", {closure_lines, "rest endogenous ;", "shock x 1-3 = 1 2 3 ;"},
       " Component x(\"ser\",\"north\") is endogenous, so it cannot be shocked.",
       "E-Shock on an endogenous component", 3},
      {"shock on a wholly endogenous variable", {closure_lines, "rest endogenous ;", "shock t = uniform 1 ;"},
       " Component t(\"agr\",\"north\") is endogenous, so it cannot be shocked.",
       "E-Shock on an endogenous component", 3},
      {"shocked twice", {closure_lines, "rest endogenous ;", "shock y = 1 2 ;", "shock y 2 = 3 ;"},
       " Component y(\"south\") has already been shocked.", "E-Component shocked twice", 4},
      {"too few values", {closure_lines, "rest endogenous ;", "shock x 1-2 = 1 ;"},
       " The number of shock values (1) differs from the number of components shocked (2).",
       "E-Wrong number of shock values", 3},
      {"too many values", {closure_lines, "rest endogenous ;", "shock z = 1 2 ;"},
       " The number of shock values (2) differs from the number of components shocked (1).",
       "E-Wrong number of shock values", 3},
      {"a value that is no number", {closure_lines, "rest endogenous ;", "shock y = 1 two ;"},
       " Expected a number but found 'two'.", "E-Shock value is not a number", 3},
      {"uniform without its number", {closure_lines, "rest endogenous ;", "shock y = uniform ;"},
       " Expected a number but found ';'.", "E-Shock value is not a number", 3},
      {"shock without =", {closure_lines, "rest endogenous ;", "shock y 1 2 ;"}, " Expected '=' but found ';'.",
       "E-Error in Command file statement", 3},
      {"swap sizes", {closure_lines, "rest endogenous ;", "swap y = t 1 ;"},
       " The swap statement names 2 exogenous and 1 endogenous components; the numbers must be equal.",
       "E-Swap sizes differ", 3},
      {"swap of an endogenous component", {closure_lines, "rest endogenous ;", "swap t 1 = x 3 ;"},
       " Component t(\"agr\",\"north\") is not exogenous: the components before '=' in a swap statement must be "
       "exogenous.",
       "E-Swap of a component that is not exogenous", 3},
      {"swap to an exogenous component", {closure_lines, "rest endogenous ;", "swap z = m ;"},
       " Component m is not endogenous: the components after '=' in a swap statement must be endogenous.",
       "E-Swap of a component that is not endogenous", 3},
      {"swap naming a component twice", {closure_lines, "rest endogenous ;", "swap y 1 y = t 1-3 ;"},
       " Component y(\"north\") is named twice in this swap statement.", "E-Component named twice in swap", 3},
      {"swap without =", {closure_lines, "rest endogenous ;", "swap y z ;"}, " Expected '=' but found ';'.",
       "E-Error in Command file statement", 3},
      {"swap of a % word", {closure_lines, "rest endogenous ;", "swap %macro = t 1-4 ;"},
       " Expected a variable (with component numbers or an argument list) but found '%macro'.",
       "E-Variable expected", 3},
      {"ashock", {closure_lines, "rest endogenous ;", "ashock y = 1 2 ;"},
       " Statements beginning 'ashock' are not available in this program.", "E-Statement not available", 3},
      {"tshock", {"tshock y = 1 2 ;"}, " Statements beginning 'tshock' are not available in this program.",
       "E-Statement not available", 1},
      {"final level", {"percent_change y = 1 2 ;"},
       " Statements beginning 'percent_change' are not available in this program.", "E-Statement not available", 1},
      {"closure from a file", {"take closure from environment file base.en4 ;"},
       " Statements beginning 'take closure' are not available in this program.", "E-Statement not available", 1},
      {"environment file", {"use environment file base.en4 ;"},
       " Statements beginning 'use environment' are not available in this program.", "E-Statement not available",
       1},
      // The readers of variable lists report these themselves.
      {"unknown variable", {"exogenous q ;"}, " 'q' is not one of the variables (linear or levels).",
       "E-Unknown variable", 1},
      {"unknown variable in a shock", {closure_lines, "rest endogenous ;", "shock q = 1 ;"},
       " 'q' is not one of the variables (linear or levels).", "E-Unknown variable", 3},
      {"unknown set in a shock", {closure_lines, "rest endogenous ;", "shock w(REG,FISH) = 1 2 ;"},
       "Unknown set name 'FISH'.", "E-Error reading set arguments", 0},
      {"unknown element in a shock", {closure_lines, "rest endogenous ;", "shock w(REG,\"oil\") = 1 2 ;"},
       " This is not an element of the required set 'COM'.",
       "E-Unexpected input", 0},
      {"component number out of range", {"exogenous y 3 ;"}, "Variable 'y' only has 2 components.",
       "E-Unexpected input", 1},
      {"component number out of range in a shock", {closure_lines, "rest endogenous ;", "shock y 3 = 1 ;"},
       " Component number 3 is out of range.", "E-Component number out of range", 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The default of 14 equations applies to all rows, so a closure that is complete but has
    // another endogenous count also stops.
    const auto out = read(r.lines);
    EXPECT_TRUE(out.stopped);
    EXPECT_TRUE(has(out, r.message)) << out.out;
    EXPECT_NE(out.text.find(r.text), std::string::npos) << out.text;
    EXPECT_EQ(out.exit_code, 1);
    // Zero only drops this check. It is used where the fault belongs to the closure as a whole,
    // such as an incomplete one, and in two rows about set arguments where no statement number is
    // expected here.
    if (r.statement > 0) {
      EXPECT_TRUE(has(out, "error in Command file statement number " + std::to_string(r.statement)))
          << out.out;
    }
    // A stop leaves the run part-way through a statement, so the state is rebuilt before the next
    // row is read.
    fresh();
  }
}

// sage's closure: xbar, a, t and cpi exogenous, everything else endogenous, over its 14
// variables at 3 commodities, 2 factors and 2 final users; the model has 36 equations.
TEST_F(ClosureTest, SageClosureHasAsManyEndogenousAsEquations) {
  std::vector<std::string> sage_names{"x", "z", "p", "p_PP", "y", "w", "d", "e", "etot", "walras", "a", "t", "xbar",
                                      "cpi"};
  // Names are brought to the fixed width of 15 characters before they go into the variable table.
  for (auto& n : sage_names) n = fixed_field::fit(n, 15);
  const std::vector<int32_t> sage_sizes{6, 9, 3, 3, 3, 2, 6, 2, 1, 1, 3, 3, 2, 1};
  // This replaces the small model of the fixture altogether. The last three members stay empty,
  // which is enough here because the statements below select by name and component number and use
  // no argument lists.
  vars = {14, sage_names, sage_sizes, {}, {}, {}};
  // The sizes add up to 45 components. The closure makes 2 + 3 + 3 + 1 = 9 of them exogenous,
  // which leaves the 36 that must match the last argument.
  const auto out = read({"exogenous xbar a t cpi ;", "rest endogenous ;", "shock xbar 1 = 10 ;", "shock a 2 = 1 ;",
                         "shock t 3 = -5 ;"},
                        36);
  ASSERT_FALSE(out.stopped) << out.text << "\n" << out.out;
  int32_t nendo = 0;
  for (int32_t c : result.endcmp) nendo += c;
  EXPECT_EQ(nendo, 36);
  EXPECT_EQ(result.excmp, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 2, 1}));
  // The shock on xbar is stated first but comes last, since a and t stand before xbar in the
  // variable table. The values below follow the same order.
  EXPECT_EQ(result.shlst, (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(result.shock, (std::vector<float>{1.0f, -5.0f, 10.0f}));
}

// Covers the first look at the Command file, which only answers whether there is a closure,
// whether there are shocks and whether some of them need special handling, before read_closure
// takes the statements.
class Mzclos : public ClosureTest {
 protected:
  bool doclos = false, doshck = false, isfnlv = false;
  // The three answers are written straight into the fixture's flags. fresh() does not reset those,
  // so a row that expects false after a row that gave true also shows that mzclos clears the flag
  // itself.
  kopa_test::outcome look(const std::vector<std::string>& lines, bool homogeneity_test = false) {
    return run([&] {
      store(lines);
      closure_statements::mzclos(homogeneity_test, doclos, doshck, isfnlv, errmes);
    });
  }
};

TEST_F(Mzclos, LooksWithoutTakingAStatement) {
  struct row {
    const char* what;
    std::vector<std::string> lines;
    bool doclos, doshck, isfnlv;
  };
  // Shocks count only when a closure statement is present, and a swap alone is enough to be one.
  // The third flag is set by a coefficient as source, by a final-level statement or by the word
  // "rate" before a percent sign in either case; "3%" alone does not set it. A final-level
  // statement sets the shock flag too. Statements that read_closure refuses, such as ashock, are
  // still counted here.
  const std::vector<row> rows = {
      {"nothing", {"method = euler ;"}, false, false, false},
      {"shocks without a closure", {"shock y = 1 2 ;", "shock z = coefficient C ;"}, false, false, false},
      {"closure without shocks", {"exogenous y ;", "rest endogenous ;"}, true, false, false},
      {"closure by swap only", {"swap y = t 1-2 ;"}, true, false, false},
      {"plain shocks", {"exogenous y ;", "shock y = 1 2 ;"}, true, true, false},
      {"shock from a coefficient", {"rest exogenous ;", "shock y = 1 2 ;", "shock z = coefficient C ;"}, true, true,
       true},
      {"shock selected from a coefficient", {"exogenous y ;", "shock y = select from coefficient C ;"}, true, true,
       true},
      {"select without coefficient", {"exogenous y ;", "shock y = select from file f.shk ;"}, true, true, false},
      {"final level", {"endogenous x ;", "percent_change y = 1 2 ;"}, true, true, true},
      {"final-level statement without a shock", {"exogenous y ;", "final_level y = 1 2 ;"}, true, true, true},
      {"a rate", {"exogenous y ;", "shock y = 3 RATE% 2 ;"}, true, true, true},
      {"a rate among later shocks", {"exogenous y ;", "shock z = 1 ;", "shock y = rate% 2 ;"}, true, true, true},
      {"a percentage without rate", {"exogenous y ;", "shock y = 3% 2 ;"}, true, true, false},
      {"only an ashock", {"exogenous y ;", "ashock y = 1 2 ;"}, true, true, false},
      {"tshock from a coefficient", {"exogenous y ;", "tshock y = coefficient C ;"}, true, true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    look(r.lines);
    EXPECT_EQ(doclos, r.doclos);
    EXPECT_EQ(doshck, r.doshck);
    EXPECT_EQ(isfnlv, r.isfnlv);
    // The look must leave the statements untaken, because the later reading still has to find
    // them.
    for (int32_t i = 1; i <= qdcm::state.ncm; ++i) EXPECT_FALSE(qdcm::state.taken(i)) << i;
    fresh();
  }
}

TEST_F(Mzclos, AutomaticHomogeneitySimulationSetsAll) {
  // The file holds neither closure nor shock, so the three flags can only come from the
  // homogeneity argument.
  look({"method = euler ;"}, true);
  EXPECT_TRUE(doclos && doshck && isfnlv);
}

}  // namespace
