/*
 * Checks how numbers and ranges are packed into output lines of limited width. qdlstc gets a list
 * one number at a time and joins neighbours into ranges; the caller holds its state between calls,
 * and a last call with the flag false prints what is still pending. prnumc and prdshc append one
 * number or one range to a line, keep chleft at the count of free columns at its end, and tell
 * through room whether the item went in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/qd_ranges.h"
#include "../support/capture.h"
#include "../support/run_state.h"
#include "../support/stops.h"

using kopa_test::stdout_of;

namespace {

class QdRanges : public kopa_test::run_state {};

// The lines a qdlstc list prints on the terminal (unit 0).
std::vector<std::string> list_lines(const std::vector<int32_t>& numbers, int32_t llwid,
                                    size_t line_len = 80) {
  std::string line(line_len, ' ');
  bool islast = false;
  int32_t last = 0, rngst = 0, curend = 0;
  std::string errmes;
  const std::string out = stdout_of([&] {
    // The same line and state variables must go through the whole series, as the open range and
    // the half-filled line live in them.
    for (int32_t n : numbers) qdlstc(0, llwid, line, true, n, islast, last, rngst, curend, errmes);
    // Without this closing call the last range would stay unprinted. The 0 is a filler, and after
    // an empty list nothing is printed.
    qdlstc(0, llwid, line, false, 0, islast, last, rngst, curend, errmes);
  });
  EXPECT_FALSE(islast);
  EXPECT_EQ(errmes, "");
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    // The terminal puts one blank in front of every line.
    EXPECT_EQ(l.substr(0, 1), " ");
    lines.push_back(l.substr(1));
  }
  return lines;
}

TEST_F(QdRanges, ListsPrintRanges) {
  struct lc {
    std::vector<int32_t> numbers;
    int32_t llwid;
    std::vector<std::string> lines;
  };
  // Only a number one above the last extends a range, and the order is kept: in 5, 3, 4, 4 the
  // second 4 stands alone. " 1, 3, 5, 7," is exactly 12 characters, so the 9 opens the next line,
  // which has no leading blank.
  const lc cases[] = {
      {{1, 2, 3, 5, 7, 8}, 80, {" 1-3, 5, 7-8"}},
      {{7}, 80, {" 7"}},
      {{}, 80, {}},
      {{3, 4}, 80, {" 3-4"}},
      {{5, 3, 4, 4}, 80, {" 5, 3-4, 4"}},
      {{1, 3, 5, 7, 9, 11, 13, 15}, 12, {" 1, 3, 5, 7,", "9, 11, 13,", "15"}},
      {{100, 101, 102, 200, 300, 301}, 14, {" 100-102, 200,", "300-301"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.numbers));
    EXPECT_EQ(list_lines(c.numbers, c.llwid), c.lines);
  }
}

TEST_F(QdRanges, NarrowLineNeverPrintsALoneComma) {
  // A width smaller than one item: every item still reaches a line of its own.
  const auto lines = list_lines({10000, 10001, 20000}, 4);
  // The range is longer than the width of 4 and is printed whole with its comma, not cut.
  EXPECT_EQ(lines, (std::vector<std::string>{" 10000-10001,", "20000"}));
  for (const auto& l : lines) EXPECT_NE(l, ",");
}

TEST_F(QdRanges, LineWidthIsTheShorterOfWishAndField) {
  EXPECT_EQ(list_lines({1, 3, 5, 7, 9, 11, 13, 15}, 200, 12),
            (std::vector<std::string>{" 1, 3, 5, 7,", "9, 11, 13,", "15"}));
}

// chleft starts at the full width; the next free column is width minus chleft, so line and chleft
// must change together.
struct prline {
  int32_t width;
  int32_t chleft;
  std::string line;
  explicit prline(int32_t w) : width(w), chleft(w), line(static_cast<size_t>(w), ' ') {}
};

TEST_F(QdRanges, AppendNumbers) {
  prline l(10);
  bool room = false;
  std::string errmes;
  // The second argument 1 asks for ", " in front, which is left out on an empty line. So the 5
  // takes one column, and ", 12" below takes four: 9 becomes 5.
  prnumc(5, 1, l.width, l.chleft, l.line, room, errmes);
  EXPECT_TRUE(room);
  EXPECT_EQ(l.line, "5         ");
  EXPECT_EQ(l.chleft, 9);
  prnumc(12, 1, l.width, l.chleft, l.line, room, errmes);
  EXPECT_EQ(l.line, "5, 12     ");
  EXPECT_EQ(l.chleft, 5);
  prnumc(345, 1, l.width, l.chleft, l.line, room, errmes);  // ", " fits, 3 digits do not
  // After ", " three columns are left for three digits, and that is refused: a number needs one
  // free column behind it.
  EXPECT_FALSE(room);
  EXPECT_EQ(l.line, "5, 12,    ");
  EXPECT_EQ(l.chleft, 3);
  // The refused call has already put the separator in the line, so 2 is passed here to keep it
  // from being written twice.
  prnumc(9, 2, l.width, l.chleft, l.line, room, errmes);  // no separator
  EXPECT_TRUE(room);
  EXPECT_EQ(l.line, "5, 12, 9  ");
  EXPECT_EQ(l.chleft, 2);
  prnumc(1, 1, l.width, l.chleft, l.line, room, errmes);
  EXPECT_FALSE(room);
  EXPECT_EQ(l.chleft, 0);
  prnumc(1, 2, l.width, l.chleft, l.line, room, errmes);
  EXPECT_FALSE(room);

  prline one(3);
  one.chleft = 1;
  one.line = "12 ";
  prnumc(4, 1, one.width, one.chleft, one.line, room, errmes);
  // With one column left just the comma is written, without its blank.
  EXPECT_EQ(one.line, "12,");
  EXPECT_EQ(one.chleft, 0);
  EXPECT_FALSE(room);
  prnumc(4, 1, one.width, one.chleft, one.line, room, errmes);
  EXPECT_EQ(one.line, "12,");
  EXPECT_FALSE(room);
}

TEST_F(QdRanges, AppendRanges) {
  bool room = false;
  std::string errmes;
  prline l(20);
  prdshc(3, 9, l.width, l.chleft, l.line, room, errmes);
  EXPECT_TRUE(room);
  EXPECT_EQ(l.line, "3 - 9               ");
  EXPECT_EQ(l.chleft, 15);
  prdshc(10, 120, l.width, l.chleft, l.line, room, errmes);
  EXPECT_TRUE(room);
  // ", 10 - 120" has ten characters, so chleft goes from 15 to 5.
  EXPECT_EQ(l.line, "3 - 9, 10 - 120     ");
  EXPECT_EQ(l.chleft, 5);

  prline part(11);
  part.line = "12345      ";
  part.chleft = 6;
  prdshc(3, 9, part.width, part.chleft, part.line, room, errmes);
  EXPECT_FALSE(room);
  // ", 3 - 9" needs seven columns and six are free. The comma alone is written and counted, one
  // column, unlike the two that prnumc counts.
  EXPECT_EQ(part.line, "12345,     ");
  EXPECT_EQ(part.chleft, 5);

  prline full(5);
  full.line = "12345";
  full.chleft = 0;
  prdshc(3, 9, full.width, full.chleft, full.line, room, errmes);
  EXPECT_FALSE(room);
  EXPECT_EQ(full.line, "12345");
  EXPECT_EQ(full.chleft, 0);
  // Lack of room is told through room alone and leaves the error text empty.
  EXPECT_EQ(errmes, "");
}

TEST_F(QdRanges, EmptyLineTakesARangeThatFitsExactly) {
  bool room = false;
  std::string errmes;
  prline l(6);  // "3 - 9" and one free position
  prdshc(3, 9, l.width, l.chleft, l.line, room, errmes);
  EXPECT_TRUE(room);
  EXPECT_EQ(l.line, "3 - 9 ");
  EXPECT_EQ(l.chleft, 1);
  // A width of 5 equals the length of "3 - 9" but leaves no free position, so nothing is written.
  prline tight(5);
  prdshc(3, 9, tight.width, tight.chleft, tight.line, room, errmes);
  EXPECT_FALSE(room);
  EXPECT_EQ(tight.line, "     ");
}

}  // namespace
