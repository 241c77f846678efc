// Lists of component numbers as text: the piecewise parser, the terminal reader and the
// compact printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "variables/component_text.h"

#include "selection_fixture.h"

namespace {

using namespace component_text;
using kopa_test::has;

// Checks the conversion between lists of component numbers and text, in both directions. Most
// tests call piece, which hands one stretch of text to clcmp; the numbers gather in comp, nsofar
// counts them, and the flags tell whether the list is good, increasing and finished. A list may
// come whole with 'w', or be started with 's' and carried on with 'c' and 'e', in which case the
// calls must follow in that order on the same fields. The remaining tests cover reading from the
// terminal and printing in compact form.
class ComponentText : public kopa_test::SelectionTest {
 protected:
  std::vector<int32_t> comp = std::vector<int32_t>(10, 0);
  int32_t nsofar = 0, endpos = 0;
  bool ok = false, isinc = false, fndend = false;

  // One piece; ending mode: 'n' after ntot numbers, 'i' at a non-integer, ';' at ";".
  void piece(char action, const std::string& text, char mode = 'i', int32_t ntot = 0, bool dupok = false,
             int32_t skip = 0) {
    // Exactly one way of ending goes to the parser: ntot is passed on in mode 'n' and is 0
    // otherwise, and the two end flags follow from the mode.
    clcmp(action, text, static_cast<int32_t>(comp.size()), "DCOMP", comp, skip, mode == 'n' ? ntot : 0, nsofar, ok,
          isinc, fndend, endpos, mode == 'i', mode == ';', dupok, errmes);
  }
  std::vector<int32_t> numbers(int32_t skip = 0) const {
    return {comp.begin() + skip, comp.begin() + skip + nsofar};
  }
};

TEST_F(ComponentText, WholeListsParse) {
  struct row {
    std::string text;
    std::vector<int32_t> numbers;
    bool increasing;
  };
  // The increasing flag looks at the whole list: in "6 1-2" the range rises, but the step from 6
  // to 1 does not.
  const std::vector<row> rows = {
      {"1-3, 5", {1, 2, 3, 5}, true}, {"1,5", {1, 5}, true},   {"3 5", {3, 5}, true},
      {"3-3", {3}, true},            {"4 2", {4, 2}, false}, {"2 - 4 , 7-8", {2, 3, 4, 7, 8}, true},
      {"6 1-2", {6, 1, 2}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    const auto out = run([&] { piece('w', r.text + " ;", ';'); });
    EXPECT_TRUE(ok) << out.out;
    EXPECT_TRUE(fndend);
    EXPECT_EQ(numbers(), r.numbers);
    EXPECT_EQ(isinc, r.increasing);
    EXPECT_EQ(out.out, "") << "no message for a good list";
  }
}

TEST_F(ComponentText, MistakesAreShownUnderTheWord) {
  struct row {
    std::string text, message;
    std::string marker;
  };
  // The marker is searched for as part of the output, so it gives the least number of blanks
  // before the '?', and the line break ties it to the end of its line. In "3 5-6 4-5" the 4 is
  // new, and the clash is at 5, which the range 5-6 already gave. An empty marker leaves the
  // position unchecked.
  const std::vector<row> rows = {
      {"5-3", " Input of the form M - N is only accepted if M is less than or equal to N.", ""},
      {"1,,5", " Expecting an integer.", "   ?"},
      {"1-3,,5", " Expecting an integer.", "     ?"},
      {"2 4 2", " Number 2 is duplicated.", "    ?"},
      {"1-3 x", " Expecting ',' or an integer.", "    ?"},
      {"1 - ;", " Expecting an integer.", "    ?"},
      {"3 5-6 4-5", " Number 5 is duplicated.", "      ?"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    const auto out = run([&] { piece('w', r.text, ';'); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(has(out, r.message)) << out.out;
    if (!r.marker.empty()) {
      EXPECT_TRUE(has(out, r.marker + "\n")) << out.out;
    }
  }
}

TEST_F(ComponentText, DuplicatesAcceptedOnRequest) {
  run([&] { piece('w', "2 4 2 ;", ';', 0, true); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{2, 4, 2}));
}

TEST_F(ComponentText, ListsEndAtTheirEndWord) {
  run([&] { piece('w', "1 2 ; 7", ';'); });
  EXPECT_TRUE(fndend);
  // Positions count from 1. The ";" is at 5 and endpos is one past it, so reading can go on with
  // the rest.
  EXPECT_EQ(endpos, 6);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2}));

  run([&] { piece('s', "4 7 abc", 'i'); });
  EXPECT_TRUE(fndend);
  // In this mode endpos is the start of the word that ended the list, the "a" at 5, so the word is
  // still there to be read.
  EXPECT_EQ(endpos, 5);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{4, 7}));
}

TEST_F(ComponentText, ARangeGoesOnInTheNextPiece) {
  run([&] {
    piece('s', "3 -", ';');
    // The open "3 -" has to survive between calls: the list is not finished, and the 7 in the next
    // piece closes the range.
    EXPECT_FALSE(fndend);
    piece('c', "7", ';');
    piece('e', ";", ';');
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{3, 4, 5, 6, 7}));
}

TEST_F(ComponentText, CountedListsCompleteOrComplain) {
  run([&] {
    piece('s', "1 2", 'n', 3);
    EXPECT_FALSE(fndend);
    piece('c', "3", 'n', 3);
  });
  EXPECT_TRUE(ok);
  // The third number ends a counted list by itself; no end word is needed.
  EXPECT_TRUE(fndend);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3}));

  const auto out = run([&] { piece('s', "1 2 3 4", 'n', 3); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(has(out, " Expected 3 integers but found 4.")) << out.out;
}

TEST_F(ComponentText, TooManyNumbersForTheCountAreRefusedNotAStop) {
  // Room for exactly three numbers: a fourth and fifth typed are the user's mistake.
  comp.assign(3, 0);
  // The count is reported at the first number too many, so the 5 is not included.
  const auto out = run([&] { piece('w', "1 2 3 4 5", 'n', 3); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(has(out, " Expected 3 integers but found 4.")) << out.out;
  // A range is counted as a whole, so here the message says 5 and not 4.
  const auto range = run([&] { piece('w', "1-5", 'n', 3); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(has(range, " Expected 3 integers but found 5.")) << range.out;
}

TEST_F(ComponentText, NoRoomStops) {
  comp.assign(3, 0);
  auto r = kopa_test::expect_captured_stop([&] {
    // The arguments 4 and 3 are the size of the variable and the room in comp. Five numbers break
    // both limits, and the message is about the variable, since that is the user's mistake.
    clcmp2('w', "1-5 ;", true, "x", 4, 3, "DCOMP", comp, 0, 0, nsofar, ok, isinc, fndend, endpos, false, true, false,
           errmes);
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(has(r, " You have specified at least 5 components of")) << r.out;
  EXPECT_TRUE(has(r, " variable 'x' but this only has 4 components.")) << r.out;
  EXPECT_NE(r.text.find("E-Too many components specified"), std::string::npos);

  state_registry::reset_all();
  kopa_test::set_startup_store();
  r = kopa_test::expect_captured_stop([&] {
    // No variable is named here, so a fourth number for three places is reported against the
    // array's own name.
    clcmp('w', "1 2 3 4 ;", 3, "DCOMP", comp, 0, 0, nsofar, ok, isinc, fndend, endpos, false, true, false, errmes);
  });
  EXPECT_TRUE(has(r, "'DCOMP'")) << r.out;
  EXPECT_NE(r.text.find("E-Parameter value problem"), std::string::npos);
}

TEST_F(ComponentText, BadArgumentsStopAsProgramFaults) {
  struct row {
    char action;
    int32_t ntot;
    bool endni, endsco;
    const char* text;
  };
  // The second row asks for a count and for ";" together, the third for no ending at all; both are
  // refused, since the end must be defined in one way.
  for (const auto& r : {row{'x', 0, false, true, "E-Unexpected ACTION"}, row{'w', 2, false, true, "E-NTOT,ENDNI,ENDSCO problem"},
                        row{'w', 0, false, false, "E-NTOT,ENDNI,ENDSCO problem"}}) {
    SCOPED_TRACE(r.text);
    const auto s = kopa_test::expect_stop([&] {
      clcmp(r.action, "1", 10, "DCOMP", comp, 0, r.ntot, nsofar, ok, isinc, fndend, endpos, r.endni, r.endsco, false,
            errmes);
    });
    EXPECT_EQ(s.exit_code, 4);
    EXPECT_NE(s.text.find(r.text), std::string::npos) << s.text;
    state_registry::reset_all();
    kopa_test::set_startup_store();
  }
}

TEST_F(ComponentText, SkipKeepsEarlierEntries) {
  comp.assign(6, 9);
  run([&] { piece('w', "4-5 ;", ';', 0, false, 2); });
  EXPECT_EQ(comp, (std::vector<int32_t>{9, 9, 4, 5, 9, 9}));
}

TEST_F(ComponentText, TerminalLinesUntilTheCountIsRead) {
  feed("1 2\n3\n");
  std::string reply = "  ";
  auto out = run([&] { rdcmp(10, "DCOMP", comp, 3, 0, 40, reply, errmes); });
  EXPECT_EQ(reply, "ok");
  EXPECT_EQ(std::vector<int32_t>(comp.begin(), comp.begin() + 3), (std::vector<int32_t>{1, 2, 3}));

  // The fixed count is 3, but the repeated 1 makes the line invalid, so the reply is "no" and the
  // reader does not ask again.
  feed("1 2 1\n");
  out = run([&] { rdcmp(10, "DCOMP", comp, 3, 0, 40, reply, errmes); });
  EXPECT_EQ(reply, "no");
  EXPECT_TRUE(has(out, " Number 1 is duplicated.")) << out.out;

  // The requested line length of 300 is above the limit of 200; this gives a warning in errmes,
  // and the reading still succeeds.
  feed("5\n");
  out = run([&] { rdcmp(10, "DCOMP", comp, 1, 0, 300, reply, errmes); });
  EXPECT_EQ(reply, "ok");
  EXPECT_TRUE(has(out, " Only the first 200 characters per line will be read.")) << out.out;
  EXPECT_EQ(errmes.substr(0, 31), "W-INPUT LINE SHORTENED IN RDCMP");
}

TEST_F(ComponentText, PrintedCompactly) {
  struct row {
    std::vector<int32_t> numbers;
    int32_t width;
    std::vector<std::string> lines;
  };
  // Three or more numbers in a row become a range, while a pair such as 7, 8 is written out. In
  // the last row "  10 - 12," is exactly 10 characters, so a line may fill the width, its comma
  // included.
  const std::vector<row> rows = {
      {{1, 2, 3, 4, 7, 8, 10}, 80, {"  1 - 4, 7, 8, 10"}},
      {{5, 6, 7}, 80, {"  5 - 7"}},
      {{5, 6}, 80, {"  5, 6"}},
      {{1, 2, 3, 10, 11, 12, 20}, 10, {"  1 - 3,", "  10 - 12,", "  20"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.lines.front());
    const auto out = run([&] {
      prcmp(0, static_cast<int32_t>(r.numbers.size()), r.numbers, static_cast<int32_t>(r.numbers.size()), 0, r.width,
            errmes);
    });
    EXPECT_EQ(out.lines, r.lines) << out.out;
  }
  const std::vector<int32_t> big{12345};
  // Five digits cannot fit in a width of 4 even on a new line, so printing stops instead of
  // splitting the number.
  const auto s = kopa_test::expect_captured_stop([&] { prcmp(0, 1, big, 1, 0, 4, errmes); });
  EXPECT_NE(s.text.find("E-No room to write next part"), std::string::npos);
}

}  // namespace
