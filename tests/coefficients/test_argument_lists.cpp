// Argument lists of arrays written in a line: set names and quoted elements, the problems
// shown under the offending word, and lists that run over several lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "coefficients/argument_lists.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

using kopa_test::run_captured;

// Calls the parser with a fixed table of set names and keeps everything it returns, along with
// what it printed, so each test only compares results.
class ArgumentLists : public kopa_test::run_state {
 protected:
  struct result {
    int32_t narg = 0, endpos = 0;
    // The fillers 99 and 'z' match no expected value, so an entry the parser forgot to set makes a
    // test fail.
    std::vector<int32_t> arg = std::vector<int32_t>(15, 99);
    std::vector<std::string> arge = std::vector<std::string>(15, std::string(12, 'z'));
    bool syntok = false, argok = false, fndend = false;
    kopa_test::outcome shown;
  };
  // One call on `line`, continuing `r` for action 'c'.
  void parse(result& r, char action, const std::string& line, bool argeok = true, bool cfchk = true,
             int32_t mmarg = 15) {
    // Output and a stop are both captured in shown, so a stop inside the parser can be tested like
    // any other result.
    r.shown = run_captured([&] {
      argument_lists::clas(action, line, static_cast<int32_t>(stnam.size()), stnam, argeok, mmarg, r.narg, r.arg,
                           r.arge, r.syntok, r.argok, r.fndend, r.endpos, cfchk, errmes);
    });
  }
  // A set is reported by its position here, counted from 1: REG 1, COM 2, IND 3.
  std::vector<std::string> stnam{"REG", "COM", "IND"};
  std::string errmes;
};

// The sign of arg tells the kinds apart: a set gives its position and a blank element, an element
// with its set gives minus the position, and an element alone gives 0.
TEST_F(ArgumentLists, SoundListsGiveSetPositionsAndElements) {
  struct case_t {
    std::string line;
    bool cfchk;
    std::vector<int32_t> arg;
    std::vector<std::string> arge;
    int32_t endpos;
  };
  // endpos is the 1-based position of the closing parenthesis, so text after it does not count:
  // "(REG,COM) rest" gives 9. An element without a set is sound only with cfchk false, and a colon
  // inside the quotes belongs to the name.
  const std::vector<case_t> cases = {
      {"(REG,COM) rest", true, {1, 2}, {"", ""}, 9},
      {"  (reg , ind)", true, {1, 3}, {"", ""}, 13},
      {"(REG,\"food\":COM)", true, {1, -2}, {"", "food"}, 16},
      {"(REG,\"food\")", false, {1, 0}, {"", "food"}, 12},
      {"(\"abcdefghijkl\":IND)", true, {-3}, {"abcdefghijkl"}, 20},
      {"(\"a:b\")", false, {0}, {"a:b"}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    result r;
    parse(r, 'w', c.line, true, c.cfchk);
    ASSERT_FALSE(r.shown.stopped) << r.shown.text;
    EXPECT_TRUE(r.syntok && r.argok && r.fndend) << r.shown.out;
    EXPECT_EQ(r.shown.out, "");
    ASSERT_EQ(r.narg, static_cast<int32_t>(c.arg.size()));
    for (size_t k = 0; k < c.arg.size(); ++k) {
      EXPECT_EQ(r.arg[k], c.arg[k]) << k;
      // Elements come back padded with blanks to 12 characters, so "food" is compared with eight
      // blanks added.
      EXPECT_EQ(r.arge[k], std::string(c.arge[k]) + std::string(12 - c.arge[k].size(), ' ')) << k;
    }
    EXPECT_EQ(r.endpos, c.endpos);
  }
}

TEST_F(ArgumentLists, ProblemsAreShownUnderTheWord) {
  struct case_t {
    std::string line;
    bool argeok;
    std::string marker, problem;
    bool syntok, argok;
  };
  // The two flags differ: an unknown set name leaves the syntax sound and clears only argok, a
  // missing parenthesis clears only syntok, and a badly formed element clears both. In the line
  // with tabs the marker repeats the tabs, so that the '?' still stands under the word.
  const std::vector<case_t> cases = {
      {"(REG", true, " ?", "Expecting ')' to end arguments", false, true},
      {"(REG,,COM)", true, "     ?", "Expecting a set name", false, true},
      {"REG)", true, "?", "Expecting '('.", false, true},
      {"(REG COM)", true, "     ?", "Expected ',' or ')'.", false, true},
      {"(\"a b\")", true, " ?", "Element name must begin and end with \" and contain no spaces.", false, false},
      {"(NOSUCH,COM)", true, " ?", "Unknown set name 'NOSUCH'.", true, false},
      {"(REG,   \"abcdefghijklm\":COM)", true, "        ?", "Element names are restricted to 12 characters.", false,
       false},  // the ":" that follows is then no set name
      {"(\"food\",REG)", false, " ?", "Element names not allowed here", false, false},
      {"(\"food\",REG", false, " ?", "Element names not allowed here", false, false},
      {"\t(REG,\tx1)", true, "\t     \t?", "Unknown set name 'x1'.", true, false},
      {"(", false, "?", "Expecting set followed by ')' to end arguments", false, true},
      {"(\"food\" REG)", true, "        ?", "Expected ':' and setname.", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    result r;
    parse(r, 'w', c.line, c.argeok);
    ASSERT_FALSE(r.shown.stopped) << r.shown.text;
    // The three lines compared are the input, the marker and the problem; ASSERT stops the test
    // before a missing one is indexed.
    ASSERT_GE(r.shown.lines.size(), 3u) << r.shown.out;
    // Each terminal line begins with the carriage-control blank.
    EXPECT_EQ(r.shown.lines[0], " " + c.line);
    EXPECT_EQ(r.shown.lines[1], " " + c.marker);
    EXPECT_EQ(r.shown.lines[2], " " + c.problem);
    EXPECT_EQ(r.syntok, c.syntok);
    EXPECT_EQ(r.argok, c.argok);
  }
}

TEST_F(ArgumentLists, ListsOverSeveralLinesAndTooManyArguments) {
  result r;
  // With 's' a list that has no ')' yet is no problem: nothing is printed and fndend stays false.
  // The call with 'c' then adds to the same result.
  parse(r, 's', "(REG");
  EXPECT_EQ(r.shown.out, "");
  EXPECT_FALSE(r.fndend);
  parse(r, 'c', "  ,COM)");
  EXPECT_TRUE(r.fndend && r.syntok && r.argok);
  EXPECT_EQ(r.narg, 2);
  EXPECT_EQ(r.arg[1], 2);
  // Counted in the second line alone: two blanks, the comma, COM and the parenthesis make 7.
  EXPECT_EQ(r.endpos, 7);

  result m;
  // Room for two arguments and three given: argok fails, but the syntax is still sound and the
  // closing parenthesis is found.
  parse(m, 'w', "(REG,COM,IND)", true, true, 2);
  EXPECT_TRUE(m.syntok && m.fndend);
  EXPECT_FALSE(m.argok);
  EXPECT_THAT(m.shown.out, HasSubstr("Too many arguments. At most 2  are allowed."));

  // An action letter that the parser does not know stops the run instead of being shown as a
  // problem in the line.
  parse(m, 'x', "(REG)");
  EXPECT_TRUE(m.shown.stopped);
  EXPECT_THAT(m.shown.text, HasSubstr("E-Unexpected ACTION"));
}

}  // namespace
