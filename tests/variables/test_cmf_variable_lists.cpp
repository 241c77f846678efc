// Command-file statements naming a selection of variable components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_file/qdcm.h"
#include "variables/cmf_variable_lists.h"

#include "selection_fixture.h"

namespace {

using namespace cmf_variable_lists;
using kopa_test::has;

// Runs Command-file statements through cmchss and checks the selection they give. A test stores
// its statements in the qdcm state, then choose picks out those with the given keyword and fills
// newcom, newlis and totalc. newcom holds a count for each variable; newlis holds component
// numbers just for variables chosen in part, in variable order. What is chosen must lie inside the
// old set from the base fixture. Statements are used up as they are read, so a further choice with
// the same keyword sees what is left or falls back on the default.
class CmfVariableLists : public kopa_test::SelectionTest {
 protected:
  std::vector<int32_t> defcom{0, 1, 0, 0, 0, 0}, deflis{2};
  std::vector<int32_t> newcom = std::vector<int32_t>(6, -1), newlis = std::vector<int32_t>(30, -1);
  std::vector<int32_t> comps = std::vector<int32_t>(30, 0);
  std::string bset = std::string(22, ' '), sset = std::string(22, ' '), sbtdes = std::string(20, ' ');
  int32_t nnewls = -1, totalc = -1;

  void SetUp() override {
    SelectionTest::SetUp();
    qdscmf(true, errmes);
  }
  // The stored Command file: each statement's words joined by one blank, ending ";".
  static void store(const std::vector<std::string>& statements) {
    std::string e;
    int32_t chars = 0;
    for (const auto& s : statements) chars += static_cast<int32_t>(s.size());
    qdcm::qdalcm('p', static_cast<int32_t>(statements.size()), chars, e);
    auto& qdcm_state = qdcm::state;
    qdcm_state.cmch.clear();
    for (const auto& s : statements) {
      // Positions are 1-based and inclusive, and the statements lie back to back: the 16
      // characters of "XAC-retained y ;" take 1 to 16, and a next statement would start at 17. ncm
      // is counted up here and not set, so a test stores once for each fresh run state.
      qdcm_state.cmst[static_cast<size_t>(++qdcm_state.ncm)] = static_cast<int32_t>(qdcm_state.cmch.size()) + 1;
      qdcm_state.cmch += s;
      qdcm_state.cmen[static_cast<size_t>(qdcm_state.ncm)] = static_cast<int32_t>(qdcm_state.cmch.size());
    }
    // The text is filled with blanks up to the allocated length after the last end position is
    // taken, so the padding belongs to no statement.
    qdcm_state.cmch.resize(static_cast<size_t>(qdcm_state.mmcmch), ' ');
  }
  void choose(const std::string& keyword, char deflt = 'a', bool levok = true) {
    // The literal sizes must keep pace with the fields: 30 is the room in newlis and in comps,
    // while 3 and 1 are the lengths of oldlis and deflis.
    cmchss("endogenous", keyword, deflt, vars, 30, "MMLIST", oldcom, 3, oldlis, defcom, 1, deflis, newcom, nnewls,
           newlis, totalc, 60, bset, sset, 30, "MMCOMP", comps, true, true, sbtdes, levok, errmes);
  }
  // Valid after a completed choice; nnewls starts at -1, which is no usable length.
  std::vector<int32_t> list() const { return {newlis.begin(), newlis.begin() + nnewls}; }
  // Runs a choice that must stop; returns the stop.
  kopa_test::outcome refused(const std::string& keyword, char deflt = 'a') {
    return kopa_test::expect_captured_stop([&] { choose(keyword, deflt); });
  }
};

TEST_F(CmfVariableLists, DefaultsWithoutAStatement) {
  store({"verbal description = none ;"});
  // With no statement for the keyword the default letter decides: 'a' takes the old set (3+2+1+6 =
  // 12 components), 'n' nothing, and 'd' the default set, here component 2 of y.
  auto out = run([&] { choose("XAC-retained", 'a'); });
  EXPECT_EQ(newcom, oldcom);
  EXPECT_EQ(list(), oldlis);
  EXPECT_EQ(totalc, 12);
  EXPECT_TRUE(has(out, "   be XAC-retained is 12.")) << out.out;
  run([&] { choose("XAC-retained", 'n'); });
  EXPECT_EQ(newcom, std::vector<int32_t>(6, 0));
  EXPECT_EQ(totalc, 0);
  run([&] { choose("XAC-retained", 'd'); });
  EXPECT_EQ(newcom, defcom);
  EXPECT_EQ(list(), deflis);

  // '?' makes the statement compulsory, so leaving it out is an input error with exit code 1. An
  // unknown letter is a fault in the calling program and exits with 4.
  auto stop = refused("XAC-retained", '?');
  EXPECT_TRUE(has(stop, " The XAC-retained variables have not been specified.")) << stop.out;
  EXPECT_NE(stop.text.find("E-set not specified"), std::string::npos);
  EXPECT_EQ(stop.exit_code, 1);
  state_registry::reset_all();
  kopa_test::set_startup_store();
  store({"verbal description = none ;"});
  stop = refused("XAC-retained", 'x');
  EXPECT_NE(stop.text.find("E-Unexpected DEFLT"), std::string::npos);
  EXPECT_EQ(stop.exit_code, 4);
}

TEST_F(CmfVariableLists, ItemsOfAllStatementsAddUp) {
  struct row {
    const char* what;
    std::vector<std::string> statements;
    std::vector<int32_t> counts, list;
  };
  // A bare name or % word means the part inside the old set, so x gives 1, 2, 4 and not all six. A
  // variable taken whole adds its count but no numbers to the list. %none drops what came before
  // it in the statement. t(FOOD,"south") works out as 6 then 4, yet the list is in ascending
  // order. (COM,REG) matches x and t but not w, whose sets are the other way round.
  const std::vector<row> rows = {
      {"name alone, then numbers", {"XAC-retained x ;", "XAC-retained y 2 ;"}, {3, 1, 0, 0, 0, 0}, {1, 2, 4, 2}},
      {"numbers and ranges", {"XAC-retained t 2 4-6 ;"}, {0, 0, 0, 0, 0, 4}, {2, 4, 5, 6}},
      {"%ALL then %none", {"XAC-retained %ALL %none y ;"}, {0, 2, 0, 0, 0, 0}, {}},
      {"%all", {"XAC-retained %all ;"}, {3, 2, 1, 0, 0, 6}, {1, 2, 4}},
      {"%scalar as %macro", {"XAC-retained %scalar ;"}, {0, 0, 1, 0, 0, 0}, {}},
      {"argument sets", {"XAC-retained (COM,REG) ;"}, {3, 0, 0, 0, 0, 6}, {1, 2, 4}},
      {"arguments over words", {"XAC-retained t(FOOD, \"south\") ;"}, {0, 0, 0, 0, 0, 2}, {4, 6}},
      {"levels name", {"XAC-retained y_l 1 ;"}, {0, 1, 0, 0, 0, 0}, {1}},
      {"other statements untouched", {"cumulatively-retained endogenous z ;", "XAC-retained z ;"}, {0, 0, 1, 0, 0, 0}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    store(r.statements);
    const auto out = run([&] { choose("XAC-retained"); });
    EXPECT_EQ(newcom, r.counts) << out.out;
    EXPECT_EQ(list(), r.list);
    int32_t sum = 0;
    for (int32_t c : r.counts) sum += c;
    EXPECT_EQ(totalc, sum);
    state_registry::reset_all();
    kopa_test::set_startup_store();
    fill_sets();
    qdscmf(true, errmes);
  }
}

TEST_F(CmfVariableLists, StatementsAreTakenOnce) {
  store({"XAC-retained y ;"});
  run([&] { choose("XAC-retained"); });
  EXPECT_TRUE(qdcm::state.taken(1));
  // The statement was marked as taken by the first choice, so the default 'n' applies; reading it
  // again would give 2.
  run([&] { choose("XAC-retained", 'n'); });
  EXPECT_EQ(totalc, 0);
}

TEST_F(CmfVariableLists, MistakesStop) {
  struct row {
    const char* what;
    std::string statement;
    std::string message, text;
    int code;
  };
  // In the first row the bare x already takes 1, 2 and 4, so the following 1 is a repeat. In the
  // second, t is whole before its northern components are named again. Component 3 of x is
  // ("ser","north"), which the old set lacks. The last row has no message to look for, so just the
  // stop text is checked.
  const std::vector<row> rows = {
      {"twice", "XAC-retained x x 1 ;", " Some components of 'x' have been specified more than once.",
       "E-NOTNEW > 0 after CHAI1V called.", 1},
      {"twice by arguments", "XAC-retained t t(COM,\"north\") ;", " Some components of 't' have been specified more than once.",
       "E-NOTNEW > 0 after CLCMPA called.", 1},
      {"unknown % word", "XAC-retained %every ;", " Unknown % command '%every',.", "E-Unknown % command", 1},
      {"unknown variable", "XAC-retained q ;", " 'q' is not one of the variables (linear or levels).", "E-Unknown variable", 1},
      {"outside old", "XAC-retained x 3 ;", "x(\"ser\",\"north\") [this is component number 3] is not endogenous", "E-Unexpected input", 1},
      {"bad numbers", "XAC-retained x 4-1 ;", " Input of the form M - N", "E- can not find components.", 1},
      {"no variable with these sets", "XAC-retained (REG,REG) ;", " There are no variables of the form",
       "E-None chosen from set specification", 1},
      {"bad argument list", "XAC-retained x(COM,east) ;", "", "E-Error reading set arguments", 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    store({r.statement});
    recovery(false);
    const auto stop = refused("XAC-retained");
    if (!r.message.empty()) {
      EXPECT_TRUE(has(stop, r.message)) << stop.out;
    }
    EXPECT_NE(stop.text.find(r.text), std::string::npos) << stop.text;
    EXPECT_EQ(stop.exit_code, r.code);
    state_registry::reset_all();
    kopa_test::set_startup_store();
    fill_sets();
    qdscmf(true, errmes);
  }
}

TEST_F(CmfVariableLists, InRecoveryModeARefusedMarkingStillEndsTheStatement) {
  recovery(true);
  store({"XAC-retained x 3 ;"});
  // Component 3 is outside the old set, as in the table above, but in recovery mode the marking
  // routine returns its error. cmchss then stops itself, with exit code 4 in place of 1.
  const auto stop = refused("XAC-retained");
  EXPECT_NE(stop.text.find("E-CHAI1V error"), std::string::npos) << stop.text;
  EXPECT_EQ(stop.exit_code, 4);
}

TEST_F(CmfVariableLists, MacrosNeedSomeAndSetsNeedTheTables) {
  // No macro in the old set at all.
  oldcom = {3, 2, 0, 0, 0, 6};
  store({"XAC-retained %macro ;"});
  auto stop = refused("XAC-retained");
  EXPECT_NE(stop.text.find("E-No macros chosen"), std::string::npos);
  state_registry::reset_all();
  kopa_test::set_startup_store();
  fill_sets();
  store({"XAC-retained (COM,REG) ;"});
  // Called directly because choose passes true for both information flags. With both false, a
  // choice by argument sets is refused even though the tables are filled.
  stop = kopa_test::expect_captured_stop([&] {
    cmchss("endogenous", "XAC-retained", 'a', vars, 30, "MMLIST", oldcom, 3, oldlis, defcom, 1, deflis, newcom, nnewls,
           newlis, totalc, 60, bset, sset, 30, "MMCOMP", comps, false, false, sbtdes, true, errmes);
  });
  EXPECT_TRUE(has(stop, "Set name and/or variable argument info is not available.")) << stop.out;
  EXPECT_NE(stop.text.find("E-Set or variable info not available"), std::string::npos);
}

TEST_F(CmfVariableLists, SubtotalsOneAtATimeWithTheirDescriptions) {
  store({"subtotal x = farm  goods ;", "subtotal y z = the rest ;", "subtotal t = a description that is far too long ;"});
  // Unlike the other keyword, which adds up all its statements, each subtotal call takes just the
  // next one, so these three calls depend on the stored order. The double blank inside the first
  // description is kept.
  auto out = run([&] { choose("subtotal"); });
  EXPECT_EQ(newcom, (std::vector<int32_t>{3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(sbtdes, fixed_field::fit("farm  goods", 20));
  EXPECT_TRUE(has(out, "'farm  goods'.)")) << out.out;
  EXPECT_TRUE(has(out, "   be summed over is 3.")) << out.out;
  out = run([&] { choose("subtotal"); });
  EXPECT_EQ(newcom, (std::vector<int32_t>{0, 2, 1, 0, 0, 0}));
  EXPECT_EQ(sbtdes, fixed_field::fit("the rest", 20));
  // The third description has 34 characters and sbtdes has room for 20; it is refused, not cut
  // short.
  const auto stop = refused("subtotal");
  EXPECT_TRUE(has(stop, " Subtotal description is too long.")) << stop.out;
  EXPECT_TRUE(has(stop, "(Subtotal descriptions cannot exceed 20 characters.)")) << stop.out;
  EXPECT_NE(stop.text.find("E-Subtotal too long"), std::string::npos);
}

}  // namespace
