// Choosing components of one variable, variables by argument sets, the questions for
// some components and the description of one variable's part of a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "variables/one_variable.h"

#include "selection_fixture.h"

namespace {

using namespace one_variable;
using kopa_test::has;

// Exercises the steps below the command dialogue: cai1v2 marks components of one named variable,
// chsvs marks variables by their argument sets, chgcn asks for component numbers and avlc
// describes one variable's share of a list. The old set lives in bset and bgcomp and the new set
// in sset and sscomp; within each pair, the status characters and the counts must agree. mark()
// runs cai1v2 on these members, so successive calls in a test build on the same new set. A test
// that provokes a stop resets the global state before it goes on.
class OneVariable : public kopa_test::SelectionTest {
 protected:
  // Copies of the old set, so that a test can change the string or the counts without touching the
  // originals.
  std::string bset = old_status;
  std::vector<int32_t> bgcomp = oldcom;
  // The new set starts empty in both forms: 22 characters n and six zero counts.
  std::string sset = std::string(22, 'n');
  std::vector<int32_t> sscomp = std::vector<int32_t>(6, 0);
  // Room for 10 numbers, the same capacity that mark() passes on.
  std::vector<int32_t> comps = std::vector<int32_t>(10, 0);
  int32_t vnum = 0, nadd = 0, notnew = 0;
  bool doneok = false;

  // The numbers go to the front of comps, and their count is passed separately, so what an earlier
  // call left behind them is not read as input. More than 10 would overrun comps. For which, 'a'
  // takes the whole variable and 's' the listed numbers.
  void mark(const std::string& name, char which, std::vector<int32_t> numbers = {},
            const std::string& ssdesc = "retained", bool labels = false) {
    std::copy(numbers.begin(), numbers.end(), comps.begin());
    cai1v2(vars, colbf, "endogenous", ssdesc, 0, bset, 0, sset, name, which, 'y', 't', vnum, 10, 0,
           static_cast<int32_t>(numbers.size()), comps, true, 'y', bgcomp, sscomp, 60, nadd, notnew, true, labels,
           false, 0, 0, doneok, errmes);
  }
  // v counts from 1, and colbf holds the number of status characters before each variable. For v =
  // 3 that is 6 + 2 = 8, so the result is the single character at index 8.
  std::string chosen_of(int32_t v) const { return sset.substr(static_cast<size_t>(colbf[v - 1]), sizes[v - 1]); }
};

TEST_F(OneVariable, AllOfAVariableMarksItsOldSetComponents) {
  // The name is matched without regard to case. Choosing all of x means its old-set components 1,
  // 2 and 4, not all six.
  auto out = run([&] { mark("X", 'a'); });
  EXPECT_TRUE(doneok);
  EXPECT_EQ(vnum, 1);
  EXPECT_EQ(chosen_of(1), "yynynn");
  EXPECT_EQ(sscomp[0], 3);
  EXPECT_EQ(nadd, 3);
  EXPECT_TRUE(has(out, " (The following components of 'x' have been chosen to be retained :")) << out.out;
  EXPECT_TRUE(has(out, "1-2, 4")) << out.out;

  // t is complete in the old set, so the message says all and prints no component numbers.
  out = run([&] { mark("t", 'a'); });
  EXPECT_TRUE(has(out, " (All components of 't' chosen to be retained.)")) << out.out;
  EXPECT_EQ(chosen_of(6), "yyyyyy");

  // The same components again: counted as already chosen, the counts grow by nothing.
  out = run([&] { mark("x", 'a'); });
  EXPECT_TRUE(has(out, " (3 of these components were already retained.)")) << out.out;
  // nadd counts newly marked components, so repeating a choice gives 0, and the count for x stays
  // at 3 instead of becoming 6.
  EXPECT_EQ(nadd, 0);
  EXPECT_EQ(sscomp[0], 3);
  EXPECT_EQ(chosen_of(1), "yynynn");
}

TEST_F(OneVariable, LevelsNamesAndListedComponents) {
  // x_l, the name for the levels, leads to x itself. The numbers may come in any order: 4, 1 sets
  // the first and fourth characters.
  const auto out = run([&] { mark("x_l", 's', {4, 1}); });
  EXPECT_TRUE(doneok);
  EXPECT_EQ(chosen_of(1), "ynnynn");
  EXPECT_EQ(sscomp[0], 2);
  // Either spacing is accepted, so the test does not fix the layout of the echoed numbers.
  EXPECT_TRUE(has(out, "1, 4") || has(out, "1,4")) << out.out;
}

// Each row runs twice: with recovery the refusal is printed and doneok is false, and without it
// the same input stops the run.
TEST_F(OneVariable, RefusalsLeaveTheNewSetAsItWas) {
  struct row {
    const char* what;
    std::string name;
    char which;
    std::vector<int32_t> numbers;
    bool labels;
    std::vector<std::string> lines;
    // False for the first two rows: an unknown name leaves no variable to report on, and so does
    // the plain message for w in the row marked otherwise.
    bool no_change_line;
  };
  const std::vector<row> rows = {
      {"not a variable", "q", 'a', {}, false, {" 'q' is not one of the variables."}, false},
      {"no old-set component", "w", 'a', {}, false,
       {" No components of 'w' are endogenous.", " Hence none can be chosen to be retained."}, true},
      {"number beyond the size after a good one", "x", 's', {1, 7}, false,
       {" Component number 7 chosen is out of range.", " Variable 'x' only has 6 components."}, true},
      {"number 0", "x", 's', {0}, false, {" Component number 0 chosen is out of range."}, true},
      {"too many numbers", "y", 's', {1, 2, 1}, false, {" The number of components nominated (3) is out of range."}, true},
      {"outside the old set", "x", 's', {1, 3}, false, {" Component number 3 of variable 'x' is not", "endogenous",
                                                         "  and so it cannot be chosen to be retained."}, true},
      {"outside the old set, labelled", "x", 's', {3}, true,
       {"x(\"ser\",\"north\") [this is component number 3] is not"}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    recovery(true);
    const auto out = run([&] { mark(r.name, r.which, r.numbers, "retained", r.labels); });
    EXPECT_FALSE(doneok);
    // The numbers are checked before marking starts. In the row 1, 7 the good 1 must not stay
    // marked when 7 turns out to exceed the size 6.
    EXPECT_EQ(sset, std::string(22, 'n'));
    EXPECT_EQ(sscomp, std::vector<int32_t>(6, 0));
    for (const auto& l : r.lines) EXPECT_TRUE(has(out, l)) << out.out;
    // Compared with the flag rather than just expected, so the line must also be absent where the
    // row says so.
    EXPECT_EQ(has(out, "No change made to components of"), r.no_change_line) << out.out;
    recovery(false);
    const auto stop = kopa_test::expect_captured_stop([&] { mark(r.name, r.which, r.numbers, "retained", r.labels); });
    EXPECT_NE(stop.text.find("E-Unexpected input in non-recovery mode"), std::string::npos) << stop.text;
    // The stop ends the second run halfway, so the state is rebuilt before the next row.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    fill_sets();
  }
}

TEST_F(OneVariable, NothingToSumOverIsAccepted) {
  // The same request is refused under "retained". Summing over nothing is acceptable, so the
  // description alone changes the outcome for w.
  const auto out = run([&] { mark("w", 'a', {}, "summed over"); });
  EXPECT_TRUE(doneok);
  EXPECT_TRUE(has(out, " (Zero components of 'w' have been chosen to be summed over.)")) << out.out;
}

TEST_F(OneVariable, InconsistentArgumentsStop) {
  // 'x' is neither 'a' nor 's'. This is an error in the call and not in typed input, so it stops
  // with code 4 in place of asking again.
  auto stop = kopa_test::expect_stop([&] { mark("x", 'x'); });
  EXPECT_NE(stop.text.find("E-Unexpected WHICH"), std::string::npos);
  EXPECT_EQ(stop.exit_code, 4);
  state_registry::reset_all();
  kopa_test::set_startup_store();
  // Written out because mark() fixes the line length at 60; the value 81 here is the one refused.
  stop = kopa_test::expect_stop([&] {
    cai1v2(vars, colbf, "endogenous", "retained", 0, bset, 0, sset, "x", 'a', 'y', 't', vnum, 10, 0, 0, comps, true,
           'y', bgcomp, sscomp, 81, nadd, notnew, false, false, false, 0, 0, doneok, errmes);
  });
  EXPECT_NE(stop.text.find("E-LINE not long enough"), std::string::npos);
  state_registry::reset_all();
  kopa_test::set_startup_store();
  // An old-set count that disagrees with the status string.
  bgcomp[0] = 4;
  stop = kopa_test::expect_stop([&] { mark("x", 'a'); });
  EXPECT_NE(stop.text.find("E-BGCOMP,BIGSET,BIGVAL problem"), std::string::npos);
}

// The calls share one new set and build on each other, so their order matters: t and x stay chosen
// while the macros are added.
TEST_F(OneVariable, VariablesByArgumentSets) {
  int32_t nfound = 0;
  // chsvs appends to the order list, so the number already in it has to be zero at the start.
  nvch = 0;
  // These are set numbers: 1 is COM and 2 is REG. The order counts, so w(REG,COM) does not match.
  const std::vector<int32_t> comreg{1, 2};
  auto out = run([&] {
    chsvs("endogenous", "retained", vars, colbf, bgcomp, sscomp, 60, 0, bset, 0, sset, 2, comreg, nfound, true, 6,
          vord, nvch, true, 'y', errmes);
  });
  EXPECT_EQ(nfound, 2) << out.out;  // x and t, not w(REG,COM)
  EXPECT_EQ(nvch, 2);
  EXPECT_EQ(vord[0], 1);
  EXPECT_EQ(vord[1], 6);
  EXPECT_EQ(sscomp, (std::vector<int32_t>{3, 0, 0, 0, 0, 6}));

  // Macros: z only (m has no old-set component).
  out = run([&] {
    // Zero arguments and an empty set list ask for macros. The order list is switched off with
    // false and capacity 0, so vord is not needed.
    chsvs("endogenous", "retained", vars, colbf, bgcomp, sscomp, 60, 0, bset, 0, sset, 0, {}, nfound, false, 0, {},
          nvch, true, 'y', errmes);
  });
  EXPECT_EQ(nfound, 1);
  EXPECT_EQ(chosen_of(3), "y");

  const std::vector<int32_t> regreg{2, 2};
  out = run([&] {
    chsvs("endogenous", "retained", vars, colbf, bgcomp, sscomp, 60, 0, bset, 0, sset, 2, regreg, nfound, false, 0,
          {}, nvch, true, 'y', errmes);
  });
  EXPECT_EQ(nfound, 0);
  EXPECT_TRUE(has(out, " There are no variables of the form")) << out.out;
  EXPECT_TRUE(has(out, " '(REG,REG)'")) << out.out;

  // z loses its one component in the count and in the string, at index 6 + 2 = 8. Changing one
  // without the other would be an inconsistent old set.
  bgcomp[2] = 0;
  bset[8] = 'n';
  out = run([&] {
    chsvs("endogenous", "retained", vars, colbf, bgcomp, sscomp, 60, 0, bset, 0, sset, 0, {}, nfound, false, 0, {},
          nvch, true, 'y', errmes);
  });
  EXPECT_TRUE(has(out, " There are no macro variables available for selection.")) << out.out;
}

TEST_F(OneVariable, ComponentsAskedAtTheTerminal) {
  // 9 exceeds the 6 components of x and is asked for again, which needs recovery mode. Then 2 is
  // the number of components and "2 4" the components themselves.
  feed("9\n2\n2 4\n");
  int32_t ncmp = 0;
  recovery(true);
  const auto out = run([&] { chgcn("x", 6, "retained", 10, "MMCOMP", 3, comps, 60, ncmp, doneok, errmes); });
  EXPECT_TRUE(doneok);
  EXPECT_EQ(ncmp, 2);
  // The argument 3 skips the first three entries of comps, so the answers land at indexes 3 and 4,
  // while ncmp counts just these two.
  EXPECT_EQ(comps[3], 2);
  EXPECT_EQ(comps[4], 4);
  EXPECT_TRUE(has(out, " Type in the NUMBER of components of 'x' you wish to set retained.")) << out.out;
  EXPECT_TRUE(has(out, " Your input 9 is larger than expected.")) << out.out;
  EXPECT_TRUE(has(out, " Type in the 2 ACTUAL COMPONENT(S) of 'x' you wish to set retained.")) << out.out;
}

TEST_F(OneVariable, OneVariableOfAListDescribed) {
  // The list holds 1, 2, 4 for x and 3, 5 for t. y and z are whole and take no entries, so the
  // offset 3 is right for both y and t.
  const std::vector<int32_t> comp{3, 2, 1, 0, 0, 2}, list{1, 2, 4, 3, 5};
  auto out = run([&] { avlc("endogenous", vars, 6, comp, 5, list, 3, 60, errmes); });
  EXPECT_TRUE(has(out, " Just 2 of the 6 components of variable 't' are")) << out.out;
  EXPECT_TRUE(has(out, "   endogenous. These are components numbered:")) << out.out;
  EXPECT_TRUE(has(out, "3, 5")) << out.out;
  out = run([&] { avlc("endogenous", vars, 2, comp, 5, list, 3, 60, errmes); });
  EXPECT_TRUE(has(out, " All 2 components of variable 'y' are")) << out.out;
  // With the description "original" or blank there is no subset to speak of, so just the size is
  // reported.
  for (const char* d : {"original", " "}) {
    out = run([&] { avlc(d, vars, 2, comp, 5, list, 3, 60, errmes); });
    EXPECT_TRUE(has(out, " Variable 'y' has 2 components.")) << out.out;
  }
}

}  // namespace
