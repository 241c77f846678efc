// Components of a variable named through its arguments, and the component numbering.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "variables/argument_components.h"

#include "selection_fixture.h"

namespace {

using namespace argument_components;
using kopa_test::has;

// Checks which component numbers come out when a variable is named with arguments, and the
// arithmetic that turns argument positions into one number. The selection tests go through select,
// which splits its argument pairs for clcmpa and leaves the results in the fixture's fields, where
// the expectations read them. A mistake either returns with argok false or stops the run,
// depending on the recovery switch. After a captured stop the run state is reset, and the sets are
// filled again if another selection follows.
class ArgumentComponents : public kopa_test::SelectionTest {
 protected:
  std::vector<int32_t> comps = std::vector<int32_t>(10, 0);
  int32_t ncmp = 0;
  bool argok = false, isinc = false;

  // Sets by number, elements as text: {1, "north"} is (COM, "north").
  void select(const std::string& name, const std::vector<std::pair<int32_t, std::string>>& args, bool levok = false,
              int32_t skcomp = 0, int32_t mmcomp = 10) {
    std::vector<int32_t> arg;
    std::vector<std::string> arge;
    // A whole set is given as its number with an empty text, a single element as number 0 with its
    // name, so {0, "south"} fixes that argument.
    for (const auto& [s, e] : args) {
      arg.push_back(s);
      arge.push_back(e);
    }
    clcmpa(name, 7, static_cast<int32_t>(args.size()), arg, arge, vars, mmcomp, "MMCOMP", skcomp, comps, ncmp, levok,
           argok, isinc, errmes);
  }
  std::vector<int32_t> chosen(int32_t skcomp = 0) const {
    return {comps.begin() + skcomp, comps.begin() + skcomp + ncmp};
  }
};

TEST_F(ArgumentComponents, SetsElementsAndSubsetsSelect) {
  struct row {
    const char* what;
    std::string name;
    std::vector<std::pair<int32_t, std::string>> args;
    std::vector<int32_t> comps;
    bool increasing;
  };
  // The first argument varies fastest: a component of x(COM,REG) is the position in COM plus 3 for
  // each earlier element of REG, so (COM,"south") gives 4, 5, 6. FOOD holds ser before agr, which
  // gives 3 and then 1, a list that is not increasing. For w(REG,COM), "ser" is third in COM, so
  // its components are 1+2*2 and 2+2*2.
  const std::vector<row> rows = {
      {"whole sets", "x", {{1, ""}, {2, ""}}, {1, 2, 3, 4, 5, 6}, true},
      {"second argument fixed", "x", {{1, ""}, {0, "south"}}, {4, 5, 6}, true},
      {"first argument fixed", "x", {{0, "agr"}, {2, ""}}, {1, 4}, true},
      {"element in another case", "X", {{0, "MAN"}, {0, "North"}}, {2}, true},
      {"subset out of order", "x", {{3, ""}, {0, "north"}}, {3, 1}, false},
      {"subset through a chain", "t", {{4, ""}, {0, "south"}}, {4}, true},
      {"last argument fastest in the variable's own order", "w", {{2, ""}, {0, "ser"}}, {5, 6}, true},
      {"no arguments", "z", {}, {1}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto out = run([&] { select(r.name, r.args); });
    EXPECT_TRUE(argok) << out.out;
    EXPECT_EQ(chosen(), r.comps);
    EXPECT_EQ(isinc, r.increasing);
  }
}

TEST_F(ArgumentComponents, LevelsNamesOnlyWhenAllowed) {
  run([&] { select("y_l", {{2, ""}}, true); });
  EXPECT_TRUE(argok);
  EXPECT_EQ(chosen(), (std::vector<int32_t>{1, 2}));
  // In recovery mode the refusal comes back as argok false; without it the call would stop and run
  // would fail the test.
  recovery(true);
  const auto out = run([&] { select("y_l", {{2, ""}}, false); });
  EXPECT_FALSE(argok);
  EXPECT_TRUE(has(out, " Unknown variable 'y_l'.")) << out.out;
}

TEST_F(ArgumentComponents, MistakesExplainedThenRefusedOrStopped) {
  struct row {
    std::string name;
    std::vector<std::pair<int32_t, std::string>> args;
    std::vector<std::string> lines;
  };
  const std::vector<row> rows = {
      {"q", {}, {" Unknown variable 'q'."}},
      {"x", {{1, ""}}, {" Expected 2 arguments for variable 'x', but found 1."}},
      {"x", {{1, ""}, {0, "east"}},
       {" Argument number 2 of variable 'x' is '\"east\"'.", "  This is not an element of the required set 'REG'."}},
      {"y", {{1, ""}}, {" Argument number 1 of variable 'y' is 'COM'.", "  This is not a subset of the required set 'REG'."}},
      {"x", {{2, ""}, {2, ""}}, {" Argument number 1 of variable 'x' is 'REG'."}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.lines.front());
    recovery(true);
    const auto out = run([&] { select(r.name, r.args); });
    EXPECT_FALSE(argok);
    for (const auto& l : r.lines) EXPECT_TRUE(has(out, l)) << out.out;
    recovery(false);
    const auto stop = kopa_test::expect_captured_stop([&] { select(r.name, r.args); });
    EXPECT_EQ(stop.exit_code, 1);
    EXPECT_NE(stop.text.find("E-Unexpected input in non-recovery mode"), std::string::npos) << stop.text;
    state_registry::reset_all();
    kopa_test::set_startup_store();
    fill_sets();
  }
}

TEST_F(ArgumentComponents, RoomCountsTheSkippedEntries) {
  // Two entries are kept before the list: six components need room for eight.
  const auto stop = kopa_test::expect_captured_stop([&] { select("x", {{1, ""}, {2, ""}}, false, 2, 7); });
  EXPECT_NE(stop.text.find("E-Parameter value problem"), std::string::npos);
  EXPECT_TRUE(has(stop, "MMCOMP")) << stop.out;
  // comps has ten entries, so index 7, the first beyond the stated capacity of 7, can be read and
  // would show an overrun.
  EXPECT_EQ(comps[7], 0) << "nothing written past the capacity";
}

TEST_F(ArgumentComponents, ComponentNumbers) {
  struct row {
    char fastin;
    std::vector<int32_t> sizes, positions;
    int32_t number;
  };
  // With 'f' each position is weighted by the product of the sizes before it: sizes 3, 2, 4 at 1,
  // 1, 2 give 1 + (2-1)*6 = 7. With 'l' the last position is fastest: sizes 3, 2 at 2, 1 give
  // (2-1)*2 + 1 = 3. No arguments give 1.
  const std::vector<row> rows = {
      {'f', {}, {}, 1},          {'f', {3, 2}, {1, 1}, 1},    {'f', {3, 2}, {3, 2}, 6},
      {'f', {3, 2}, {2, 2}, 5},  {'f', {3, 2, 4}, {1, 1, 2}, 7}, {'l', {3, 2}, {2, 1}, 3},
      {'l', {3, 2}, {3, 2}, 6},  {'l', {}, {}, 1},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(qdparg(r.fastin, 15, static_cast<int32_t>(r.sizes.size()), r.sizes, r.positions, errmes), r.number);
  }
  const std::vector<int32_t> eleven(11, 1);
  for (const auto& [fastin, narg, mmarg, text] :
       {std::tuple{'f', 11, 15, "E-Not implemented"}, std::tuple{'l', 8, 15, "E-Not implemented"},
        std::tuple{'x', 1, 15, "E-Unexpected FASTIN"}, std::tuple{'f', 3, 2, "E-MMARG is not large enough"}}) {
    // The tuple lists the argument count before the capacity, but qdparg takes the capacity first.
    const auto s = kopa_test::expect_stop([&] { qdparg(fastin, mmarg, narg, eleven, eleven, errmes); });
    EXPECT_NE(s.text.find(text), std::string::npos) << s.text;
    EXPECT_EQ(s.exit_code, 4);
    state_registry::reset_all();
    kopa_test::set_startup_store();
  }
}

}  // namespace
