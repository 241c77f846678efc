// Arrays written in each layout, line for line: the statement, the comment lines, the
// matrix comment lines and the bodies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fixed_field.h"
#include "text_data/how_much_data.h"
#include "text_data_fixture.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace kopa_test {
namespace {

using namespace text_data;

// Element (i,j) of the 2x3 array sits at position i + 2(j-1): mfg in region s is (2,2), so 2 + 2 =
// 4. Expected texts are compared with their blanks, so a change of spacing in a checked line fails
// the test.
class Layouts : public TextDataTest {
 protected:
  // SALES(COM,REG) = 1..6, first index fastest.
  std::vector<float> sales = {1, 2, 3, 4, 5, 6};
  // Builds a fresh write request for each call, so the options of one layout never carry over to
  // the next. With sets false the request keeps no set or coefficient names. A run that stops or
  // comes back not ok fails here, before the caller looks at the lines.
  std::vector<std::string> write_sales(std::string_view dftopt, int32_t mcprow = 0, bool sets = true) {
    auto q = whole("w", {2, 3}, dftopt);
    if (sets) with_sets(q, {com, reg}, "SALES");
    q.mcprow = mcprow;
    bool ok = false;
    auto lines = written([&] { rwrictx(q, reals(sales), ok, errmes); });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(last.stopped) << last.out;
    return lines;
  }
};

// The order word depends on the shape as well as on dftopt: a one-dimensional array gets none,
// even when "col" is asked for. The spreadsheet form puts a comma after each size, the last one
// included.
TEST_F(Layouts, StatementsAsWritten) {
  struct statement_case {
    char type;
    std::vector<int32_t> sizes;
    std::string dftopt;
    std::string expected;
  };
  const std::vector<statement_case> cases = {
      {'r', {3, 4}, "col", " 3 4  real col_order;"},
      {'r', {5}, "row", " 5  real ;"},
      {'r', {5}, "col", " 5  real ;"},
      {'c', {12}, "row", " 12  strings length 20 ;"},
      {'i', {2, 3}, "sso", " 2,3, integer spreadsheet;"},
  };
  // The string length is set for each case but may show only in the statement of type 'c'.
  // Contains is used because just the statement line is of interest here, not what else is put on
  // the unit.
  for (const auto& c : cases) {
    hmd_request r;
    r.acttp = "w";
    r.rqdtp = c.type;
    r.dftopt = c.dftopt;
    r.lengthstringsonfile = 20;
    for (size_t i = 0; i < c.sizes.size(); ++i) r.orsz[i] = c.sizes[i];
    const auto lines = written([&] { txphmd2(unit, r, errmes); });
    EXPECT_THAT(lines, testing::Contains(c.expected)) << c.expected;
    EXPECT_TRUE(r.doneok);
  }
}

// txphmd writes the statement as txphmd2 does, and leaves the caller's string length.
TEST_F(Layouts, StatementWithoutAStringLengthOfItsOwn) {
  hmd_request r;
  r.acttp = "w";
  r.rqdtp = 'r';
  r.dftopt = "col";
  r.lengthstringsonfile = 20;
  r.orsz[0] = 3;
  r.orsz[1] = 4;
  // The same 3x4 real request as the first case of the test above must give the same statement
  // through this entry, with the 20 set by the caller still in the request afterwards.
  const auto lines = written([&] { txphmd(unit, r, errmes); });
  EXPECT_THAT(lines, testing::Contains(" 3 4  real col_order;"));
  EXPECT_TRUE(r.doneok);
  EXPECT_EQ(r.lengthstringsonfile, 20);
}

// Slice texts of seven separate pairs: ranges, single positions, placeholders and empty
// sizes; more than seven positions, none, or a negative size stop.
TEST_F(Layouts, SliceTextsOfSevenPairs) {
  std::string chr(30, ' ');
  int32_t l = 0;
  // The first list holds starts, the second sizes, and only the first 4 pairs count. Start 1 with
  // size 3 ends at 1 + 3 - 1 = 3 and gives 1-3; start -1 gives the placeholder %1; start 5 with
  // size 1 gives 5; size 0 gives 0 whatever the start, here 2.
  qdcpsz(4, {1, -1, 5, 2, 0, 0, 0}, {3, 1, 1, 0, 0, 0, 0}, chr, l, errmes);
  // The buffer keeps its 30 characters, so only the first l of them are the text.
  EXPECT_EQ(chr.substr(0, static_cast<size_t>(l)), "(1-3, %1, 5, 0)");
  EXPECT_EQ(l, 15);
  // Each case breaks one rule: too many positions, no position, or a negative size in a position
  // that is in use.
  const struct {
    int32_t acdim;
    int32_t size;
    const char* text;
  } stops[] = {{8, 1, "E-Cannot handle ACDIM>7. Use QDCPSZ2 instead?"},
               {0, 1, "E-Expected ACDIM at least 1"},
               {1, -2, "E-Unexpected N value"}};
  for (const auto& c : stops) {
    const auto r = expect_captured_stop([&] { qdcpsz(c.acdim, {1, 1, 1, 1, 1, 1, 1}, {c.size, 1, 1, 1, 1, 1, 1}, chr, l, errmes); });
    EXPECT_EQ(fixed_field::rtrim(r.text), c.text);
  }
}

// The map gives, for each position kept, its 1-based place in the original sizes. With sizes 3, 1,
// 4 and ones after them, dropping leaves 3 and 4, and the second kept position maps to place 3.
TEST_F(Layouts, ShownSizesDropOrKeepPositionsOfSizeOne) {
  sizes15 orsz;
  orsz.fill(1);
  orsz[0] = 3, orsz[2] = 4;
  sizes15 rqsz, rqmap;
  int32_t rqdim = 0;
  shown_sizes(false, orsz, rqsz, rqdim, rqmap);
  EXPECT_EQ(rqdim, 2);
  EXPECT_EQ(rqsz[0], 3);
  EXPECT_EQ(rqsz[1], 4);
  EXPECT_EQ(rqmap[1], 3);
  // Keeping retains the 1 between 3 and 4 but not the ones after the last larger size, so 3 of the
  // 15 positions remain.
  shown_sizes(true, orsz, rqsz, rqdim, rqmap);
  EXPECT_EQ(rqdim, 3);
  EXPECT_EQ(rqsz[1], 1);
  // When all sizes are 1 there is still one dimension to show, and its map entry is 0 because it
  // stands for no original position.
  orsz.fill(1);
  shown_sizes(false, orsz, rqsz, rqdim, rqmap);
  EXPECT_EQ(rqdim, 1);
  EXPECT_EQ(rqmap[0], 0);
}

// Each data line is one element of REG with the elements of COM across it, which is the storage
// order: 1 and 2, then 3 and 4. The heading names the elements across, and the remark at the end
// of a line names the one that is fixed.
TEST_F(Layouts, ColumnLayoutWithElementLabels) {
  EXPECT_THAT(write_sales("col"),
              ElementsAre("", "! Coefficient SALES(COM,REG)", "",
                          " ! (Entries are written one \"column\" at a time - maximum of 4 per line.)", "", " ",
                          " 2 3  real col_order;", " ",
                          "! The matrix SALES(%1,%2)  with %1 in COM and %2 in REG. +++++++++++++++++++++", "",
                          "! %1=food            mfg", "  1.0000000       2.0000000    ! %2=n",
                          "  3.0000000       4.0000000    ! %2=s", "  5.0000000       6.0000000    ! %2=w", ""));
}

// Eight lines come before the matrix line, the statement being the one at index 6. The values now
// step through storage by 2, so food reads 1, 3, 5.
TEST_F(Layouts, RowLayoutWithElementLabels) {
  const auto lines = write_sales("row");
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 8, lines.end()),
              ElementsAre("! The matrix SALES(%1,%2)  with %1 in COM and %2 in REG. +++++++++++++++++++++", "",
                          "! %2=n               s               w", "  1.0000000       3.0000000       5.0000000    ! %1=food",
                          "  2.0000000       4.0000000       6.0000000    ! %1=mfg", ""));
  EXPECT_EQ(lines[6], " 2 3  real row_order;");
}

// The matrix line comes two places earlier than with sets, at index 6. It gives the position
// ranges 1-2 and 1-3 in place of set names, and the labels are element numbers.
TEST_F(Layouts, WithoutSetInformationLabelsShowNumbersAndMatricesTheirPlace) {
  const auto lines = write_sales("row", 0, false);
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 6, lines.end()),
              ElementsAre("! The (%1, %2) submatrix with %1=1-2, %2=1-3.  +++++++++++++++++++++++++++++++", "",
                          "! %2=      1              2               3",
                          "  1.0000000       3.0000000       5.0000000    ! %1=1",
                          "  2.0000000       4.0000000       6.0000000    ! %1=2", ""));
}

// This layout has no "how much data" statement; the cell in the corner and the element names
// describe the data instead. The set names are joined by a colon because a comma would split that
// cell in two. When the heading wraps, its second line repeats the corner cell, unlike the data
// lines.
TEST_F(Layouts, LabelledSpreadsheet) {
  EXPECT_THAT(write_sales("sse"), ElementsAre("", "! Coefficient SALES(COM,REG)", "SALES(COM:REG),n,s,w",
                                              "food,1.0000000,3.0000000,5.0000000",
                                              "mfg,2.0000000,4.0000000,6.0000000", ""));
  // 84 characters a line: two values a line, continuation lines begin with an empty cell.
  EXPECT_THAT(write_sales("sse", 84),
              ElementsAre("", "! Coefficient SALES(COM,REG)", "SALES(COM:REG),n,s", "SALES(COM:REG),w",
                          "food,1.0000000,3.0000000", ",5.0000000", "mfg,2.0000000,4.0000000", ",6.0000000", ""));
}

// Here the statement is present and the element names are not, even though the request has sets.
// Each line is a row of the array, so the first takes storage positions 1, 3 and 5.
TEST_F(Layouts, SpreadsheetWithoutLabels) {
  const auto lines = write_sales("sso");
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 2, lines.end()),
              ElementsAre("", " ", " 2,3, real spreadsheet;", " ", "1.0000000,3.0000000,5.0000000",
                          "2.0000000,4.0000000,6.0000000", ""));
}

TEST_F(Layouts, SpreadsheetCellsOfEveryKind) {
  // 64-bit reals keep 15 digits without labels; a three-digit exponent is never asterisks.
  std::vector<double> d = {1.5, 1.0e100};
  std::vector<int32_t> i = {7, -42};
  // A 1x2 array, so both values belong to one row. The same request serves the reals and the
  // integers; integers are padded to 10 characters.
  auto q = whole("w", {1, 2}, "sso");
  q.fixdim = true;
  bool ok = false;
  auto lines = written([&] { rwrictx(q, doubles(d), ok, errmes); });
  EXPECT_EQ(lines[lines.size() - 2], "1.50000000000000,1.000000000000000D+100");
  lines = written([&] { rwrictx(q, ints(i), ok, errmes); });
  EXPECT_EQ(lines[lines.size() - 2], "         7,       -42");
  q.dftopt = "sse";
  with_sets(q, {time, reg}, "X");
  // REG has three elements, so the second size goes from 2 to 3 both in the block and in the
  // array, and d gets a third value to match. TIME has no element names, which is why the row
  // label is #1.
  q.hmtoreadorwritearray[1] = q.dimarray[1] = 3;
  q.fixdim = true;
  d = {1.5, 1.0e100, -2.0};
  lines = written([&] { rwrictx(q, doubles(d), ok, errmes); });
  EXPECT_THAT(std::vector<std::string>(lines.end() - 3, lines.end()),
              ElementsAre("X(TIME:REG),n,s,w", "#1,1.500000,1.0000000E+100,-2.000000", ""));
}

TEST_F(Layouts, ThreeDimensionsAsMatricesWithCountLine) {
  // SALES(COM,REG,TIME): TIME has no element names.
  std::vector<float> v(12);
  // With 2x3 = 6 values to a matrix, the second one starts at storage position 7, so its food row
  // reads 7, 9, 11.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i + 1);
  auto q = whole("w", {2, 3, 2}, "row");
  with_sets(q, {com, reg, time}, "SALES");
  bool ok = false;
  auto lines = written([&] { rwrictx(q, reals(v), ok, errmes); });
  const std::vector<std::string> expected = {
      "", "! Coefficient SALES(COM,REG,TIME)", "",
      " ! (Entries are written one \"row\" at a time - maximum of 4 per line.)", "", " ",
      " 2 3 2  real row_order;", " ", "! (This array is shown as 2 matrices - each of size 2x3.)", " ",
      "! The matrix SALES(%1,%2,1)  with %1 in COM and %2 in REG. +++++++++++++++++++", "",
      "! %2=n               s               w", "  1.0000000       3.0000000       5.0000000    ! %1=food",
      "  2.0000000       4.0000000       6.0000000    ! %1=mfg", "",
      "! The matrix SALES(%1,%2,2)  with %1 in COM and %2 in REG. +++++++++++++++++++", "",
      "! %2=n               s               w", "  7.0000000       9.0000000       11.000000    ! %1=food",
      "  8.0000000       10.000000       12.000000    ! %1=mfg", ""};
  EXPECT_THAT(lines, ElementsAreArray(expected));
  // The labelled spreadsheet: the matrix lines, a corner cell naming the matrix.
  q.dftopt = "sse";
  // The request is reused with only the layout changed. The set names stay, the statement goes,
  // and the colon replaces the comma in the matrix names too.
  lines = written([&] { rwrictx(q, reals(v), ok, errmes); });
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 2, lines.end()),
              ElementsAre("! (This array is shown as 2 matrices - each of size 2x3.)", " ",
                          "! The matrix SALES(%1:%2:1)  with %1 in COM and %2 in REG. +++++++++++++++++++",
                          "SALES(COM:REG:1),n,s,w", "food,1.0000000,3.0000000,5.0000000",
                          "mfg,2.0000000,4.0000000,6.0000000", "",
                          "! The matrix SALES(%1:%2:2)  with %1 in COM and %2 in REG. +++++++++++++++++++",
                          "SALES(COM:REG:2),n,s,w", "food,7.0000000,9.0000000,11.000000",
                          "mfg,8.0000000,10.000000,12.000000", ""));
}

// The statement still gives both sizes, 2 and 0, so the shape is on the file although no value is.
// The single element of v must not show up after it.
TEST_F(Layouts, EmptyBlockWritesOnlyTheNoDataLine) {
  std::vector<float> v(1);
  auto q = whole("w", {2, 0}, "row");
  bool ok = false;
  const auto lines = written([&] { rwrictx(q, reals(v), ok, errmes); });
  EXPECT_THAT(std::vector<std::string>(lines.end() - 4, lines.end()),
              ElementsAre(" 2 0  real row_order;", " ", " ! (Is no data to show.)", " "));
}

// Each string is padded to its length of 8, then two blanks and the remark with the element name
// follow. The statement has no order word, as the array has one dimension.
TEST_F(Layouts, StringArrayOneLinePerString) {
  std::vector<std::string> v = {"apple", "banana"};
  auto q = whole("w", {2}, "col");
  with_sets(q, {com}, "NAMES");
  bool ok = false;
  const auto lines = written([&] { rwrictx(q, strings(v, 8), ok, errmes); });
  EXPECT_THAT(lines, ElementsAre("", "! Coefficient NAMES(COM)", "", " ", " 2  strings length 8 ;",
                                 "! The entries in column 1 of this matrix", "apple     !  food",
                                 "banana    !  mfg"));
}

TEST_F(Layouts, PrinterLines) {
  std::vector<float> v = {1.0f, 1.0e10f, 3, 4, 5, 6, 7};
  std::vector<int32_t> iv = {5, -12, 300};
  // The three numbers after the array are start, count and step. Unlabelled reals go five to a
  // line and labelled ones four, so seven values split as 5 + 2 and as 4 + 3. The column heading
  // is repeated for the second group, but the row label %2=2 stands only after the first.
  const auto lines = written([&] {
    qdtoar('u', unit, v, 1, 7, 1, errmes);
    qdtoai('u', unit, iv, 1, 3, 1, errmes);
    slice_labels lab;
    lab.addlab = true;
    lab.chrow = '2';
    lab.setnor = time;
    lab.elnor = 2;
    lab.setnoc = time;
    qdoardie('u', unit, std::span<const float>(v), 1, 7, 1, lab, errmes);
  });
  EXPECT_THAT(lines, ElementsAre("  1.0000000      1.00000000E+10   3.0000000       4.0000000       5.0000000",
                                 "  6.0000000       7.0000000", "  5  -12  300", "",
                                 "!       1              2               3               4",
                                 "  1.0000000      1.00000000E+10   3.0000000       4.0000000    ! %2=2",
                                 "!       5              6               7", "  5.0000000       6.0000000       7.0000000"));
}

// The front ends of one kind of array print what the printer prints for that kind.
TEST_F(Layouts, PrinterFrontEndsOfOneKind) {
  std::vector<float> v = {1.0f, 2.5f, 3, 4, 5, 6};
  std::vector<int32_t> iv = {5, -12, 300};
  std::vector<double> dv = {0.5, 1.0e10};
  slice_labels lab;
  lab.addlab = true;
  lab.chrow = '2';
  lab.setnor = time;
  lab.elnor = 2;
  lab.setnoc = time;
  // The expected text comes from the general printer. Start 2, count 3 and step 2 take positions
  // 2, 4 and 6 of v, which are 2.5, 4 and 6. The last call has default labels because its front
  // end takes none.
  const auto direct = written([&] {
    qdoardie('u', unit, std::span<const float>(v), 2, 3, 2, lab, errmes);
    qdoardie('u', unit, std::span<const int32_t>(iv), 1, 3, 1, lab, errmes);
    qdoardie('u', unit, std::span<const double>(dv), 1, 2, 1, slice_labels{}, errmes);
  });
  // The calls must keep the order of the block above, since the two outputs are compared as a
  // whole.
  const auto fronts = written([&] {
    qdoare('u', unit, v, 2, 3, 2, lab, errmes);
    qdoaie('u', unit, iv, 1, 3, 1, lab, errmes);
    qdtoardi('u', unit, std::span<const double>(dv), 1, 2, 1, errmes);
  });
  EXPECT_EQ(fronts, direct);
  // Equal outputs could both be empty or both be wrong, so one line is also checked against its
  // known text.
  EXPECT_THAT(direct, testing::Contains("  2.5000000       4.0000000       6.0000000    ! %2=2"));
}

// Positions are 1-based, so start 0 is out of bounds even though three values are asked for and
// three exist. The finish reported is 0 + (3 - 1) * 1 = 2.
TEST_F(Layouts, PrinterBoundsStop) {
  std::vector<float> v(3);
  const auto r = expect_captured_stop([&] { qdtoar('t', 0, v, 0, 3, 1, errmes); });
  EXPECT_EQ(r.text, "E-Bounds problem, SingleArray case");
  EXPECT_NE(line_index(r, " START=0, FINISH=2"), -1) << r.out;
}

TEST_F(Layouts, MappingsStringsAndGamsTopBlock) {
  auto& tables = wnmzcom1::tables;
  std::string e;
  // MAPRC from REG (n, s, w) to COM (food, mfg).
  std::vector<int32_t> map = {2, 1, 2};
  // Type 'c' writes the name of the target element and type 'i' its number. In both the remark
  // names the source element, one line for each element of REG.
  EXPECT_THAT(written([&] { wrmptx('c', unit, "MAPRC", map, 0, reg, com, errmes); }),
              ElementsAre(" 3 strings length 12 longname", " \"Mapping MAPRC from REG(3) to COM(2)\" ;",
                          "mfg            ! n maps to mfg", "food           ! s maps to food",
                          "mfg            ! w maps to mfg"));
  // Targets 0 and 3 lie outside 1 to 2. They are written as they stand with a %% remark, and the
  // writer does not stop.
  map = {2, 0, 3};
  EXPECT_THAT(written([&] { wrmptx('i', unit, "MAPRC", map, 0, reg, com, errmes); }),
              ElementsAre(" 3 integer longname", " \"Mapping MAPRC from REG(3) to COM(2)\" ;",
                          "2         ! n maps to mfg", "0         ! %% Value not in the required range 1 to 2",
                          "3         ! %% Value not in the required range 1 to 2"));
  // TIME has no element names, so the remark falls back on the element number and the set name.
  map = {1, 2};
  EXPECT_THAT(written([&] { wrmptx('i', unit, "MTC", map, 0, time, com, errmes); }),
              ElementsAre(" 2 integer longname", " \"Mapping MTC from TIME(2) to COM(2)\" ;",
                          "1         ! Element number 1 of set TIME maps to food",
                          "2         ! Element number 2 of set TIME maps to mfg"));
  std::vector<std::string> names = {"r1", "r2", "r3"};
  EXPECT_THAT(written([&] { txwcar(unit, names, 12, 1, 3, 12, true, "REG", "Set REG regions", errmes); }),
              ElementsAre(" 3 strings length 12 header \"REG\"  longname", "  \"Set REG regions\" ;", "r1", "r2", "r3"));
  // With no strings to write, the statement still appears with a count of 0. The header and long
  // name are left out along with their flag and texts.
  EXPECT_THAT(written([&] { txwcar(unit, names, 12, 2, 0, 12, false, "", "", errmes); }),
              ElementsAre(" 0 strings length 12 ;"));
  // The opening comment lines begin with * because ! only starts a comment once the $eolcom line
  // at the end of the block has been read.
  EXPECT_THAT(written([&] { txtbgf("top", unit, errmes); }),
              ElementsAre("*", "* In what follows, any part of a line beginning with !", "* is treated as a comment.",
                          "* [This is the QUORLAN comment style.]", "*", " ", "$offeolcom", "$eolcom !", " "));
  (void)tables;
  (void)e;
}

}  // namespace
}  // namespace kopa_test
