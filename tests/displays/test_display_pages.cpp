// Displays on the Display file: whole arrays of 2, 3 and 12 dimensions against pages
// worked out by hand (data/display_*.txt, derivations in data/display_fixtures.md),
// headings, page settings, page continuation, restricted displays, totals, and the
// rows, templates and pieces the tables are made of; the many small submatrices of a
// display formatted ahead on several threads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../support/stdin_feed.h"
#include "../support/stops.h"
#include "../support/thread_signals.h"
#include "core/fixed_field.h"
#include "core/table_columns.h"
#include "core/unit_io.h"
#include "../support/display_fixture.h"
#include "coefficients/compact_transfer.h"
#include "core/state_registry.h"
#include "displays/display_helpers.h"
#include "displays/display_pages.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using namespace kopa_test;
using display_driver::display_array;

const std::string form_feed(1, '\f');

std::vector<std::string> fixture(const std::string& name) {
  return read_lines(std::filesystem::path(KOPA_TEST_DATA) / name);
}

// The arrays of the fixtures.
struct fixture_arrays {
  std::vector<float> x = {1.5f, -2.25f, 0.0f, 1234.5f, 0.0001f, 150000.0f};
  std::vector<int32_t> n = {1, 2, 3, 4, 5, 6, 7, 7, 7, 8, 8, 8};
  std::vector<double> d12;
  fixture_arrays() {
    for (int i = 1; i <= 48; ++i) d12.push_back(0.5 * i);
  }
  display_array two(DisplayTest& t) {
    auto a = t.whole("X", {COM, REG});
    a.values.array = std::span<float>(x);
    return a;
  }
  display_array three(DisplayTest& t) {
    auto a = t.whole("N", {COM, REG, REG});
    a.values.array = std::span<int32_t>(n);
    return a;
  }
  display_array twelve(DisplayTest& t) {
    auto a = t.whole("D12", {COM, YRS, REG, ONE, ONE, ONE, ONE, ONE, ONE, ONE, ONE, REG});
    a.values.array = std::span<double>(d12);
    return a;
  }
};

class Displays : public DisplayTest {
 protected:
  fixture_arrays arrays;
};

TEST_F(Displays, ArraysOfTwoThreeAndTwelveDimensionsMatchTheirPages) {
  const struct {
    const char* file;
    display_array (fixture_arrays::*make)(DisplayTest&);
    int32_t page, line;  // where the Display file stands afterwards
  } cases[] = {{"display_2d.txt", &fixture_arrays::two, 1, 32},
               {"display_3d.txt", &fixture_arrays::three, 1, 44},
               {"display_12d.txt", &fixture_arrays::twelve, 2, 26}};
  for (const auto& c : cases) {
    mzdspi.dspcpn = 1;
    mzdspi.dspcln = 15;
    const auto lines = display({(arrays.*c.make)(*this)});
    EXPECT_EQ(lines, fixture(c.file)) << c.file;
    EXPECT_EQ(mzdspi.dspcpn, c.page) << c.file;
    EXPECT_EQ(mzdspi.dspcln, c.line) << c.file;
  }
}

TEST_F(Displays, ConsecutiveDisplaysContinueOnTheSamePage) {
  // X ends at line 32 of page 1; the first table of N fits below it (to line 49), its
  // second does not: a form feed, the short page header, the submatrix labels only.
  const auto lines = display({arrays.two(*this), arrays.three(*this)});
  const auto two = fixture("display_2d.txt");
  ASSERT_GT(lines.size(), two.size());
  EXPECT_TRUE(std::equal(two.begin(), two.end(), lines.begin()));
  const auto page = std::find(lines.begin(), lines.end(), "Page 2 of this Display file");
  ASSERT_NE(page, lines.end());
  EXPECT_EQ(*(page - 1), form_feed);
  EXPECT_EQ(*(page + 1), std::string(128, '-'));
  EXPECT_EQ(*(page + 3), " Next submatrix contains numbers from N(COM,REG,\"south\") part, which are");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Display of (all of) 'N(COM,REG,REG)'."), 1);
  EXPECT_EQ(mzdspi.dspcpn, 2);
  EXPECT_EQ(mzdspi.dspcln, 14);
}

TEST_F(Displays, PageWidthSplitsTheColumnsIntoBlocks) {
  std::vector<double> w = {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6};
  auto a = whole("W", {COM, YRS});
  a.values.array = std::span<double>(w);
  // 70 characters hold (70 - 17) / 13 = 4 value slots: the four columns fill the first
  // block, the row totals come as a block of their own with the matrix total.
  mzdspi.dsppw = 70;
  EXPECT_THAT(display({a}),
              ElementsAre("", std::string(69, '+'), "Display of (all of) 'W(COM,YRS)'.",
                          " This coefficient is of size 3x4. real (double) data.", "",
                          " Next submatrix contains numbers from W(COM,YRS) part, which are",
                          "  positions (1-3, 1-4) of W(COM,YRS).", "",
                          "  COLUMN                1            2            3            4", "  ROW",
                          "   1 food            0.500000     2.000000     3.500000     5.000000",
                          "   2 mfg             1.000000     2.500000     4.000000     5.500000",
                          "   3 svc             1.500000     3.000000     4.500000     6.000000", "   COLUMN",
                          "   TOTALS            3.000000     7.500000    12.000000    16.500000", "",
                          " Next submatrix contains numbers from W(COM,YRS) part, which are",
                          "  positions (1-3, 1-4) of W(COM,YRS).", "", "                     ROW",
                          "  ROW                TOTALS", "   1 food           11.000000", "   2 mfg            13.000000",
                          "   3 svc            15.000000", "   MATRIX", "   TOTAL            39.000000"));
  // 132 characters: one block, the row totals its last column, "ROW" over "TOTALS".
  mzdspi.dsppw = 132;
  mzdspi.dspdec = 2;
  mzdspi.dspcpn = 1;
  mzdspi.dspcln = 15;
  const auto lines = display({a});
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_THAT(std::vector(lines.begin() + 8, lines.end()),
              ElementsAre("  COLUMN               1         2         3         4      ROW",
                          "  ROW                                                       TOTALS",
                          "   1 food             0.50      2.00      3.50      5.00     11.00",
                          "   2 mfg              1.00      2.50      4.00      5.50     13.00",
                          "   3 svc              1.50      3.00      4.50      6.00     15.00", "   COLUMN",
                          "   TOTALS             3.00      7.50     12.00     16.50     39.00"));
}

TEST_F(Displays, DecimalsAndPageSettingsAreCheckedAndClipped) {
  auto a = arrays.two(*this);
  const struct {
    int32_t dec, stored;
    const char* food;
  } decimals[] = {{12, 10, "   1 food            1.5000000000  1234.5000000000  1236.0000000000"},
                  {-1, 0, "   1 food               2.     1234.     1236."},
                  {1, 1, "   1 food              1.5    1234.5    1236.0"}};
  for (const auto& d : decimals) {
    mzdspi.dspdec = d.dec;
    const auto lines = display({a});
    EXPECT_EQ(mzdspi.dspdec, d.stored);
    EXPECT_THAT(lines, testing::Contains(d.food)) << d.dec;
  }
  // The zero mark where no decimal or one decimal is shown: after the point.
  mzdspi.dspdec = 0;
  EXPECT_THAT(display({a}), testing::Contains("   3 svc            0.*      150000.   150000."));
  mzdspi.dspdec = 6;
  const struct {
    int32_t width, length;
    bool accepted;
  } settings[] = {{69, 58, false}, {201, 58, false}, {132, 19, false}, {70, 58, true}, {200, 20, true}};
  for (const auto& s : settings) {
    mzdspi.dsppw = s.width;
    mzdspi.dsppl = s.length;
    const auto r = run_captured([&] { display({a}); });
    EXPECT_EQ(r.stopped, !s.accepted) << s.width << " " << s.length;
    if (!s.accepted) {
      EXPECT_THAT(r.text, HasSubstr("E-DSPWID or DSPLPG not as expected"));
    }
    state_registry::reset_all();
    SetUp();
  }
}

TEST_F(Displays, NewPageDisplaysCarryTheirHeadingOnEveryPage) {
  mzdspl.dspanp = true;
  mzdspi.dsppl = 20;
  const auto lines = display({arrays.two(*this), arrays.two(*this)});
  const std::string dashes(128, '-');
  const std::vector<std::string> first(lines.begin(), lines.begin() + 22);
  EXPECT_THAT(first, ElementsAre(form_feed, "Page 1 of Display of (all of) 'X(COM,REG)'.",
                                 " This coefficient is of size 3x2. real (single) data.", dashes, "",
                                 " Next submatrix contains numbers from X(COM,REG) part, which are",
                                 "  positions (1-3, 1-2) of X(COM,REG).", "",
                                 "  COLUMN                1            2         ROW",
                                 "  ROW                                          TOTALS",
                                 " No. Name            north        south",
                                 "   1 food            1.500000  1234.500000  1236.000000",
                                 "   2 mfg            -2.250000 0.100000E-03    -2.249900",
                                 "   3 svc          0.0000*      150000.      150000.", "   COLUMN",
                                 "   TOTALS           -0.750000  151234.      151234.", "", dashes,
                                 "Page 1 of Display of (all of) 'X(COM,REG)'.", form_feed,
                                 "Page 1 of Display of (all of) 'X(COM,REG)'.",
                                 " This coefficient is of size 3x2. real (single) data."));
  EXPECT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines.back(), "Page 1 of Display of (all of) 'X(COM,REG)'.");
  EXPECT_EQ(mzdspi.dspcpn, 1);
  EXPECT_EQ(mzdspi.dspcln, 15);
}

TEST_F(Displays, HeadingsNameTheDisplayedPartAndTheCaller) {
  auto part = arrays.two(*this);
  part.eltnoarray[1] = 2;
  part.stposarray[1] = 2;
  part.hmtowritearray[1] = 1;
  auto scalar = whole("S", {});
  scalar.values.array = std::span<float>(arrays.x).first(1);
  scalar.label = std::span<const std::string>();
  const std::vector<std::string> labels = {std::string(80, ' '), "Values at the start", "", "in millions"};
  auto labelled = arrays.three(*this);
  labelled.label = labels;
  const auto lines = display({part, scalar, labelled});
  EXPECT_THAT(lines, testing::IsSupersetOf({"Display of the X(COM,\"south\") part of",
                                            " 'X(COM,REG)'. This part is of size 3x1. real (single) data.",
                                            "Display of (all of) 'S'.",
                                            " This coefficient is of size 1. real (single) data.",
                                            "         1           1.500000", "Values at the start", "in millions"}));
  // The fixed element shows in the labels of the piece; the matrix has one column.
  EXPECT_THAT(lines, testing::Contains(" Next submatrix contains numbers from X(COM,\"south\") part, which are"));
  EXPECT_THAT(lines, testing::Contains("  positions (1-3, 2) of X(COM,REG)."));

  EXPECT_THAT(lines, testing::Contains("         1        1234.500000 0.100000E-03  150000.      151234."));

  auto vl = arrays.two(*this);
  vl.caller = "vl";
  mzdspi.dspcpn = 1;
  mzdspi.dspcln = 50;
  EXPECT_THAT(display({vl}), testing::Contains("Page 2 of this VELMOR output"));
  vl.caller = "zz";
  auto r = run_captured([&] { display({vl}); });
  EXPECT_THAT(r.text, HasSubstr("E-Unexpected CALLER"));
  EXPECT_EQ(r.exit_code, 4);
}

TEST_F(Displays, AnEmptySetGivesTheNoticeAlone) {
  auto e = arrays.two(*this);
  e.hmtowritearray[1] = 0;
  EXPECT_THAT(display({e}), ElementsAre("", "", "", " ", std::string(131, '+'), "Display of the X(COM,REG) part of",
                                        " 'X(COM,REG)'. This part is of size 3x0. real (single) data.", "", "", "",
                                        "  (There is no data to show since one of the sets is empty.)", "", " "));
  EXPECT_EQ(mzdspi.dspcln, 15 + 4 + 3 + 5);
  // On a page of its own: the page is filled and closed with its footer.
  mzdspl.dspanp = true;
  mzdspi.dsppl = 20;
  const auto lines = display({e});
  // Form feed, page header (3), notice (5), 20 - 8 - 3 blank lines, footer (2).
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], form_feed);
  EXPECT_EQ(lines[1], "Page 1 of Display of the X(COM,REG) part of");
  EXPECT_EQ(lines[6], "  (There is no data to show since one of the sets is empty.)");
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[18], std::string(128, '-'));
  EXPECT_EQ(lines[19], "Page 1 of Display of the X(COM,REG) part of");
  EXPECT_EQ(mzdspi.dspcpn, 1);
  EXPECT_EQ(mzdspi.dspcln, 3 + 5);
}

TEST_F(Displays, OneDimensionalArraysAsARowOrAColumn) {
  auto v = whole("V", {COM});
  v.values.array = std::span<float>(arrays.x).first(3);
  const auto row = display({v});
  EXPECT_THAT(std::vector(row.begin() + 8, row.end()),
              ElementsAre("  COLUMN                1            2            3         ROW",
                          "  ROW                                                       TOTALS",
                          " No.                 food          mfg          svc",
                          "         1           1.500000    -2.250000  0.0000*        -0.750000"));
  mzdspl.d1drow = false;
  const auto column = display({v});
  EXPECT_THAT(std::vector(column.begin() + 8, column.end()),
              ElementsAre("  COLUMN                1", "  ROW", "   1 food            1.500000",
                          "   2 mfg            -2.250000", "   3 svc          0.0000*", "   COLUMN",
                          "   TOTALS           -0.750000"));
}

TEST_F(Displays, IntegerTotalsDoNotWrapAround) {
  // 32-bit sums would show 0 for two -2147483648s; the matrix total needs 12 characters
  // and shows as asterisks.
  std::vector<int32_t> big(6, INT32_MIN);
  auto a = whole("I", {COM, REG});
  a.values.array = std::span<int32_t>(big);
  const auto lines = display({a});
  EXPECT_THAT(std::vector(lines.begin() + 11, lines.end()),
              ElementsAre("   1 food        -2147483648 -2147483648 -4294967296",
                          "                      NEXT 2 ROWS ARE IDENTICAL WITH ROW 1.", "   COLUMN",
                          "   TOTALS        -6442450944 -6442450944 ***********"));
}

TEST_F(Displays, RowsHeldBackBeforeAPageBreakAreNoted) {
  // 40 rows: 1 to 6 differ, 7 to 39 repeat row 6, row 40 differs. With 30 lines a page
  // (26 for the table), row 6 ends at line 19 of page 2 and the page breaks at row 25,
  // while rows 7 to 24 are held back: their note opens page 3, before row 25.
  std::vector<float> v(80);
  for (int32_t r = 1; r <= 40; ++r) {
    const auto k = static_cast<size_t>(r - 1);
    const int32_t same = std::min(r, 6);
    v[k] = r == 40 ? 1.0f : static_cast<float>(same);
    v[k + 40] = r == 40 ? 1.0f : static_cast<float>(10 * same);
  }
  display_array a;
  a.cname = "R";
  a.cdim = 2;
  a.dimarray[0] = a.hmtowritearray[0] = 40;
  a.dimarray[1] = a.hmtowritearray[1] = 2;
  a.stposarray.fill(1);
  a.bigsetnoarray[0] = a.smallsetnoarray[0] = YRS;
  a.bigsetnoarray[1] = a.smallsetnoarray[1] = REG;
  a.values.array = std::span<float>(v);
  mzdspi.dsppl = 30;
  const auto lines = display({a});
  const auto page3 = std::find(lines.begin(), lines.end(), "Page 3 of this Display file");
  ASSERT_NE(page3, lines.end());
  EXPECT_THAT(std::vector(page3 + 2, lines.end()),
              ElementsAre("", " Next submatrix contains numbers from R(YRS,REG) part, which are",
                          "  positions (1-40, 1-2) of R(YRS,REG).", "",
                          "  COLUMN                1            2         ROW",
                          "  ROW                                          TOTALS",
                          " No.                 north        south",
                          "                      NEXT 18 ROWS ARE IDENTICAL WITH ROW 6.",
                          "        25           6.000000    60.000000    66.000000",
                          "                      NEXT 14 ROWS ARE IDENTICAL WITH ROW 25.",
                          "        40           1.000000     1.000000     2.000000", "   COLUMN",
                          "   TOTALS          220.000000  2191.000000  2411.000000"));
}

TEST_F(Displays, RestrictedDisplaysCopyOnlyTheDisplayedPart) {
  // X2(COM, YRS) stored over 3 x 2000 positions; displayed: SCOM (food, svc) through its
  // map, and the first two positions of the second argument. The work arrays hold those
  // 4 values, so a display succeeds under a ceiling far below the whole array's size.
  std::vector<double> full(6000, 0.0);
  full[0] = 1.25, full[2] = 3.5, full[3] = 4.0, full[5] = 6.0;
  display_array a;
  a.cname = "X2";
  a.cdim = 2;
  a.dimarray[0] = 3;
  a.dimarray[1] = 2000;
  a.hmtowritearray[0] = a.hmtowritearray[1] = 2;
  a.stposarray.fill(1);
  a.bigsetnoarray[0] = COM;
  a.smallsetnoarray[0] = SCOM;
  a.bigsetnoarray[1] = YRS;
  a.smallsetnoarray[1] = REG;
  a.values.array = std::span<double>(full);
  compact_transfer::subset_path p;
  p.nssmap[0] = 1;
  const std::vector<int64_t> starts = {0}, maps = {1, 3};
  p.ssmpsk = starts;
  p.ssmp = maps;
  model_tables::set_allocation_ceiling_for_tests(4096);
  const auto lines = display_lines([&](int32_t u) {
    a.dspun = u;
    display_driver::mzdspss(a, p, errmes);
  });
  model_tables::set_allocation_ceiling_for_tests(0);
  EXPECT_THAT(lines, testing::IsSupersetOf({"Display of the X2(SCOM,REG) part of",
                                            " 'X2(COM,YRS)'. This part is of size 2x2. real (single) data.",
                                            "   1 food            1.250000     4.000000     5.250000",
                                            "   2 svc             3.500000     6.000000     9.500000"}));
  EXPECT_FALSE(wnmzcom1::tables.rwork.allocated());
  EXPECT_FALSE(wnmzcom1::tables.iwork.allocated());
  // Without a restriction the request goes straight to the display.
  p.nssmap[0] = 0;
  auto whole_x = arrays.two(*this);
  EXPECT_EQ(display_lines([&](int32_t u) {
              whole_x.dspun = u;
              display_driver::mzdspss(whole_x, p, errmes);
            }),
            fixture("display_2d.txt"));
}

// --- The parts of a table ---

TEST_F(Displays, TableRowsTakeTheFixedOrTheGeneralForm) {
  const auto row = [&](char type, int32_t ndec, int32_t valwid, std::vector<double> values) {
    std::vector<float> r(values.begin(), values.end());
    std::vector<int64_t> i(values.begin(), values.end());
    return display_lines([&](int32_t u) {
      display_pages::wr2d1r(type, u, ndec, valwid, std::string(17, ' '), r, i, values,
                            static_cast<int32_t>(values.size()), errmes);
    })[0];
  };
  const std::string label(17, ' ');
  EXPECT_EQ(row('r', 3, 12, {1234.5678, 123456789, 0.0000001234, 0.00001, 0}),
            label + "    1234.568    0.123E+09    0.123E-06        0.000     0.0*");
  // fmax = 10**8 - 1 is 1.0E+08 in 32 bits: just below it the fixed form, at it the general.
  EXPECT_EQ(row('d', 3, 12, {99999999.0, 100000000.0, -9999999.0, -10000000.0}),
            label + "99999999.000    0.100E+09 -9999999.000   -0.100E+08");
  EXPECT_EQ(row('d', 3, 12, {-0.0, 2.9e-7, 3.1e-7}), label + "   -0.0*        0.290E-06        0.000");
  EXPECT_EQ(row('i', 0, 11, {INT32_MIN, 0, 7}), label + "-2147483648           0           7");
  // Without decimals the general form has one digit before the point and none after.
  EXPECT_EQ(row('d', 0, 9, {1.0e9, 1.0e-8, -5.0}), label + "   1.E+09    1.E-08       -5.");
  EXPECT_EQ(row('r', 3, 12, {}), "");
  // 17 + 15 x 12 = 197: fifteen 11-character fields fit, a sixteenth does not.
  EXPECT_EQ(row('i', 0, 11, std::vector<double>(15, 1)).size(), 17u + 15u * 12u - 1u);
  auto r = run_captured([&] { row('i', 0, 11, std::vector<double>(16, 1)); });
  EXPECT_THAT(r.text, HasSubstr("E-TMPLIN too short"));
  r = run_captured([&] { row('r', 3, 40, {1}); });
  EXPECT_THAT(r.text, HasSubstr("E-VALWID problem"));
  r = run_captured([&] { row('x', 3, 12, {1}); });
  EXPECT_THAT(r.text, HasSubstr("E-Unexpected DTYPE: x"));
}

TEST_F(Displays, RowLabelsShowNumbersAndNames) {
  const struct {
    int32_t row, set;
    int64_t element;
    const char* label;
  } cases[] = {{2, COM, 0, "   2 mfg         "}, {2, YRS, 0, "         2       "}, {2, COM, 1, "         2       "},
               {123456, YRS, 0, "     *****       "}};
  for (const auto& c : cases) {
    std::string rowst;
    display_pages::wr2drs(rowst, c.row, c.set, c.element, true, errmes);
    EXPECT_EQ(rowst, c.label) << c.row;
  }
  std::string rowst;
  const auto r = run_captured([&] { display_pages::wr2drs(rowst, 0, COM, 0, true, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-ROWINT problem"));
}

TEST_F(Displays, TemplateLinesPlaceSegmentsAndParameters) {
  const auto line = [&](const std::string& text, int32_t width = 20) {
    const std::vector<std::string> parlin = {text};
    const std::vector<std::string> pars = {"3", "12", "", "1", "4"};
    return display_lines([&](int32_t u) { display_pages::wrparl(u, parlin, 1, 1, pars, width, errmes); })[0];
  };
  EXPECT_EQ(line("Page %1 of this Display file", 60), "Page 3 of this Display file");
  EXPECT_EQ(line("Row %7 and % 2 stay"), "Row %7 and % 2 stay");
  EXPECT_EQ(line("%C(hello%C)"), "       hello");
  EXPECT_EQ(line("ab%L(cd%L)ef"), "abcdef");
  EXPECT_EQ(line("%L(x%L)"), "x");
  EXPECT_EQ(line("ab%L(c"), "ab%L(c");  // fewer than three characters after "(": text
  EXPECT_EQ(line("%L(xyz%L)"), "xyz");
  EXPECT_EQ(line("ab%L(%L)cd"), "abcd");
  EXPECT_EQ(line("%C(%2 %C)"), "        12");
  EXPECT_EQ(line(std::string(20, 'x')), std::string(19, 'x'));
}

TEST_F(Displays, PiecesOfAManyDimensionalArrayComeInStorageOrder) {
  std::vector<int32_t> v(16);
  for (int32_t k = 0; k < 16; ++k) v[static_cast<size_t>(k)] = k + 1;
  auto a = whole("F", {REG, REG, REG, REG});
  a.values.array = std::span<int32_t>(v);
  std::vector<std::string> order;
  for (const auto& l : display({a}))
    if (l.find("  positions (") == 0) order.push_back(l);
  EXPECT_THAT(order, ElementsAre("  positions (1-2, 1-2, 1, 1) of F(REG,REG,REG,REG).",
                                 "  positions (1-2, 1-2, 2, 1) of F(REG,REG,REG,REG).",
                                 "  positions (1-2, 1-2, 1, 2) of F(REG,REG,REG,REG).",
                                 "  positions (1-2, 1-2, 2, 2) of F(REG,REG,REG,REG)."));
  // On pages of their own, the first piece begins a page and the last closes it.
  mzdspl.dspanp = true;
  const auto paged = display({arrays.three(*this)});
  EXPECT_EQ(std::count(paged.begin(), paged.end(), form_feed), 1);
  EXPECT_EQ(std::count(paged.begin(), paged.end(), "Page 1 of Display of (all of) 'N(COM,REG,REG)'."), 2);
  // Thirteen arguments are refused.
  mzdspl.dspanp = false;
  auto many = whole("M", std::vector<int32_t>(13, ONE));
  many.values.array = std::span<int32_t>(v).first(1);
  const auto r = run_captured([&] { display({many}); });
  EXPECT_THAT(r.text, HasSubstr("E-Not implemented for ACTDIM>12"));
}

TEST_F(Displays, MatrixHeadersWithoutRoomForTheLabelsStop) {
  auto a = arrays.two(*this);
  for (size_t k = 2; k < 15; ++k) a.dimarray[k] = a.stposarray[k] = a.hmtowritearray[k] = 1;
  display_pages::display_controls c;
  c.pgefmt = {58, 132, 1, 0, 15, 9};
  c.valfmt = {9, 6, 1, 1, 1};
  display_pages::page_texts t;
  t.phead.assign(5, std::string(200, ' '));
  t.pfoot.assign(4, std::string(200, ' '));
  t.mhead.assign(8, std::string(200, ' '));
  t.nmhead = 7;
  display_pages::display_flow f;
  const auto r = run_captured([&] { display_pages::wrrimt(a, c, t, f, 12, true, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Too many matrix headers already defined"));
  EXPECT_EQ(fixed_field::rtrim(f.result), "E-Too many matrix headers already defined");
}

}  // namespace

namespace {

using namespace kopa_test;

class DisplayParts : public DisplayTest {
 protected:
  // The page control about to close page 4 of a table of rows 1 to 3 and open the next.
  static display_pages::page_state page_four(display_pages::page_texts& t, int32_t conten) {
    display_pages::page_state p;
    p.texts = &t;
    p.row = p.s1 = 1;
    p.e1 = 3;
    p.chkpft = 1;
    p.pgelen = 30;
    p.pgewid = 80;
    p.pgenum = 4;
    p.newpge = 1;
    p.conten = conten;
    return p;
  }

  std::vector<std::string> matrix(std::vector<float> values, int32_t rows, int32_t threshold) {
    return display_lines([&](int32_t u) {
      display_pages::matrix_piece m;
      m.rarray = values;
      m.dim1 = m.n1 = rows;
      m.dim2 = m.n2 = static_cast<int32_t>(values.size()) / rows;
      display_pages::display_controls c;
      c.pgefmt = {58, 132, 1, 0, 0, 9};
      c.cntfmt = {2, 1, 1, 1};
      c.valfmt = {9, 1, 1, threshold, 1};
      display_pages::page_texts t;
      t.phead.assign(5, std::string(200, ' '));
      t.pfoot.assign(4, std::string(200, ' '));
      t.mhead.assign(8, std::string(200, ' '));
      display_pages::display_flow f;
      f.lout = u;
      f.usesei = false;
      display_pages::wr2dmt(m, c, t, f, errmes);
      EXPECT_EQ(c.cntfmt[0], 2);  // the content code is put back
    });
  }
};

TEST_F(DisplayParts, RepeatedRowsBelowTheThresholdArePrinted) {
  // Rows 2 and 3 repeat row 1; row 4 differs.
  const std::vector<float> v = {1, 1, 1, 2};
  const std::vector<std::string> all = {"         1             1.0", "         2             1.0", "         3             1.0",
                                        "         4             2.0"};
  const auto rows = [&](int32_t threshold) {
    const auto lines = matrix(v, 4, threshold);
    return std::vector(lines.begin() + 3, lines.end());
  };
  EXPECT_EQ(rows(3), all);
  EXPECT_EQ(rows(0), all);
  EXPECT_THAT(rows(2), ElementsAre("         1             1.0",
                                   "                      NEXT 2 ROWS ARE IDENTICAL WITH ROW 1.",
                                   "         4             2.0"));
}

// A table large enough to be formatted on several threads: its lines do not depend on the
// thread count, its rows are the lines wr2d1r writes one by one, and its repeated rows
// still become a note.
TEST_F(DisplayParts, LargeTablesAreTheSameOnAnyNumberOfThreads) {
  constexpr int32_t rows = 4000, cols = 12;  // enough values for a team of three
  std::vector<float> v(static_cast<size_t>(rows * cols));
  for (size_t k = 0; k < v.size(); ++k) v[k] = k % 7 == 0 ? 0.0f : static_cast<float>(k % 997) * 1.25f - 300.0f;
  for (int32_t r = 10; r < 20; ++r)
    for (int32_t c = 0; c < cols; ++c) v[static_cast<size_t>(r + c * rows)] = v[static_cast<size_t>(9 + c * rows)];
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const auto one = matrix(v, rows, 2);
  omp_set_num_threads(4);
  const auto four = matrix(v, rows, 2);
  // A runtime free to give fewer threads (OMP_DYNAMIC) changes nothing either.
  const int dynamic = omp_get_dynamic();
  omp_set_dynamic(1);
  const auto adjusted = matrix(v, rows, 2);
  omp_set_dynamic(dynamic);
  omp_set_num_threads(threads);
  EXPECT_EQ(one, four);
  EXPECT_EQ(one, adjusted);
  std::vector<float> first;  // row 1 of the first column block (the page holds 11 columns)
  for (int32_t c = 0; c < 11; ++c) first.push_back(v[static_cast<size_t>(c * rows)]);
  const auto alone = display_lines([&](int32_t u) {
    display_pages::wr2d1r('r', u, 1, 9, std::string(9, ' ') + "1" + std::string(7, ' '), first, {}, {}, 11, errmes);
  });
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_THAT(one, testing::Contains(alone[0]));
  EXPECT_THAT(one, testing::Contains("                      NEXT 10 ROWS ARE IDENTICAL WITH ROW 10."));
}

// The values of a 14 x 2 x n x n array (kopa's shape: many small submatrices), with zeros,
// runs of repeated rows and values of every size, as one of the three kinds.
struct small_submatrices {
  std::vector<float> r;
  std::vector<double> d;
  std::vector<int32_t> i;
  display_driver::display_array a;
  small_submatrices(char type, int32_t n) {
    const std::array<int64_t, 4> dims{14, 2, n, n};
    a.cname = "SHR";
    a.cdim = 4;
    a.dimarray.fill(1);
    a.stposarray.fill(1);
    a.hmtowritearray.fill(1);
    std::copy(dims.begin(), dims.end(), a.dimarray.begin());
    std::copy(dims.begin(), dims.end(), a.hmtowritearray.begin());
    const size_t size = static_cast<size_t>(28 * n * n);
    for (size_t k = 0; k < size; ++k) {
      const size_t row = k % 14, piece = k / 28;
      // Rows 5 to 8 repeat row 4 in every third piece.
      const size_t from = piece % 3 == 0 && row >= 5 && row <= 8 ? k - (row - 4) : k;
      const double v = from % 11 == 0 ? 0.0 : static_cast<double>(from % 9973) * 0.37 - 900.0 + (from % 5 == 0 ? 2.5e7 : 0.0);
      r.push_back(static_cast<float>(v));
      d.push_back(v);
      i.push_back(static_cast<int32_t>(v));
    }
    if (type == 'r') a.values.array = std::span<float>(r);
    else if (type == 'd') a.values.array = std::span<double>(d);
    else a.values.array = std::span<int32_t>(i);
  }
};

// The pages of a display of submatrices: their length, page mode, repeated-row threshold,
// content code, whether a footer closes each page, and the page header's template.
struct page_setup {
  int32_t length = 58, mode = 0, threshold = 2, content = 1;
  bool footer = true, names = false;
  std::string head = "Page %1 of this Display file";
};

// One display of the submatrices on unit u, headed as the display driver heads it (by
// element names when the setup says so); the tables written as their pages were built apart
// from the run are counted in `apart`.
void display_submatrices(const display_driver::display_array& a, int32_t u, const page_setup& s,
                         std::string& errmes, size_t* apart = nullptr) {
  display_pages::display_controls c;
  c.pgefmt = {s.length, 132, 1, s.mode, 0, 9};
  c.cntfmt = {s.content, 1, 1, 1};
  c.valfmt = {9, 4, 1, s.threshold, 1};
  display_pages::page_texts t;
  t.phead.assign(5, std::string(200, ' '));
  t.pfoot.assign(4, std::string(200, ' '));
  t.mhead.assign(8, std::string(200, ' '));
  t.phead[0] = fixed_field::fit(s.head, 200);
  t.pfoot[0] = fixed_field::fit("End of page %1", 200);
  t.nphead = 1;
  t.npfoot = s.footer ? 1 : 0;
  t.mhead[0] = fixed_field::fit("Display of (all of) 'SHR'.", 200);
  t.nmhead = 1;
  display_pages::display_flow f;
  f.lout = u;
  f.usesei = s.names;
  f.nemhst = 1;
  display_pages::wrrimt(a, c, t, f, 12, false, errmes);
  if (apart != nullptr) *apart = f.written_apart;
}

// The submatrices of a display are formatted on several threads ahead of their writing,
// their pages built there too: the Display file is the same on any number of threads, page
// breaks falling inside the submatrices, repeated rows held back across them, on pages of
// their own or continued, short or long, with footers or without, with every kind of
// totals. A page header that must take the output routine's reading (a layout marker)
// leaves every piece with a page break to the run's thread, and the pieces after it are
// still taken as built when their page state holds.
TEST_F(DisplayParts, ManySmallSubmatricesAreTheSameOnAnyNumberOfThreads) {
  const struct {
    char type;
    int32_t n;
    page_setup pages;
  } cases[] = {
      {'r', 56, {}},  // two batches
      {'i', 28, {.length = 20, .mode = 3, .threshold = 0, .content = 2}},
      {'d', 28, {.length = 31, .threshold = 3, .content = 4, .footer = false}},
      {'r', 28, {.length = 40, .content = 5, .head = "Page %1 \\\\tof this Display file"}},
      {'d', 40, {.length = 25, .mode = 2, .content = 3}},
  };
  const int threads = omp_get_max_threads();
  for (const auto& c : cases) {
    const small_submatrices s(c.type, c.n);
    const auto on = [&](int n, size_t& apart) {
      omp_set_num_threads(n);
      return display_lines([&](int32_t u) { display_submatrices(s.a, u, c.pages, errmes, &apart); });
    };
    size_t serial = 0, apart = 0, beside = 0;
    const auto one = on(1, serial), two = on(2, beside), four = on(4, apart);
    EXPECT_EQ(one, two) << c.type << c.n;
    EXPECT_EQ(one, four) << c.type << c.n;
    EXPECT_EQ(serial, 0u);
    const bool marked = c.pages.head.find('\\') != std::string::npos;
    EXPECT_GT(apart, marked ? 0u : static_cast<size_t>(c.n * c.n / 2)) << c.type << c.n;
    EXPECT_LT(apart, static_cast<size_t>(c.n * c.n)) << c.type << c.n;  // the first piece is the run's
    const auto pages = std::count(one.begin(), one.end(), form_feed);
    EXPECT_GT(pages, c.n) << c.type;  // breaks inside submatrices too
    EXPECT_EQ(std::count_if(one.begin(), one.end(), [](const std::string& l) { return l.starts_with("Page "); }), pages);
    std::set<std::string> described;  // each submatrix, its heading repeated on later pages
    for (const auto& l : one)
      if (l.starts_with("Next submatrix")) described.insert(l);
    EXPECT_EQ(described.size(), static_cast<size_t>(c.n * c.n)) << c.type;
    if (c.pages.threshold > 0) {
      EXPECT_THAT(one, testing::Contains(testing::HasSubstr("ROWS ARE IDENTICAL WITH ROW"))) << c.type;
    }
  }
  omp_set_num_threads(threads);
}

// Submatrices labelled by element names (row labels, the column elements' heading, the
// element labels of each piece's description, numbers for a set whose names are not
// known), many of them: built apart on a team and on the helper threads, the same as on
// one thread.
TEST_F(DisplayParts, SubmatricesLabelledByNamesAreTheSameOnAnyNumberOfThreads) {
  wnmzcom1::setupeladi8(errmes);  // the element addresses, as the display driver sets them up
  auto a = whole("NAMED", {COM, REG, YRS, YRS, YRS, YRS, YRS, COM, REG});
  for (size_t k = static_cast<size_t>(a.cdim); k < a.dimarray.size(); ++k) a.dimarray[k] = a.stposarray[k] = a.hmtowritearray[k] = 1;
  std::vector<float> v(static_cast<size_t>(6 * 6144));
  for (size_t k = 0; k < v.size(); ++k) v[k] = k % 13 == 0 ? 0.0f : static_cast<float>(k % 4099) * 0.5f - 700.0f;
  a.values.array = std::span<float>(v);
  const page_setup pages{.length = 27, .names = true};
  const int threads = omp_get_max_threads();
  const auto on = [&](int n, size_t& apart) {
    omp_set_num_threads(n);
    return display_lines([&](int32_t u) { display_submatrices(a, u, pages, errmes, &apart); });
  };
  size_t serial = 0, apart = 0;
  const auto one = on(1, serial), four = on(4, apart);
  omp_set_num_threads(threads);
  EXPECT_EQ(one, four);
  EXPECT_GT(apart, 6000u);
  EXPECT_THAT(one, testing::Contains(testing::StartsWith(" No. Name")));
  EXPECT_THAT(one, testing::Contains(testing::HasSubstr("NAMED(COM,REG,4,4,4,4,4,\"svc\",\"south\")")));
}

// A disk that fills during a display formatted and paged ahead stops the run where the serial
// writing stops it: the same failure, the same lines in the file before it.
TEST_F(DisplayParts, AFullDiskStopsADisplayFormattedAheadWhereItStopsOnOneThread) {
  const small_submatrices s('r', 48);
  const int threads = omp_get_max_threads();
  const auto on = [&](int n) {
    omp_set_num_threads(n);
    int32_t u = 0;
    qdunit("new", u, errmes);
    const auto name = dir_ / ("full" + std::to_string(n) + ".dis");
    unit_io::open_options o;
    o.status = "replace";
    std::string msg;
    EXPECT_EQ(unit_io::open(u, name.string(), o, msg), 0) << msg;
    unit_io::faults.disk_room = 600000;
    unit_io::faults.full_file = ".dis";
    const auto r = expect_captured_stop([&] { display_submatrices(s.a, u, {}, errmes); });
    unit_io::faults.reset();
    unit_io::close(u, false);
    return std::pair{r.text, read_lines(name)};
  };
  const auto one = on(1);
  for (const int n : {2, 4}) {
    const auto many = on(n);
    EXPECT_EQ(one.first, many.first) << n;
    EXPECT_EQ(one.second, many.second) << n;
  }
  omp_set_num_threads(threads);
  EXPECT_GT(one.second.size(), 1000u);
}

// The room of the pieces formatted ahead is kept from display to display: a display
// after one stopped midway, with pieces formatted ahead and not written, is the display
// written on one thread.
TEST_F(DisplayParts, ADisplayAfterOneStoppedMidwayIsTheSameAsOnOneThread) {
  const small_submatrices stopped('r', 48), next('d', 28);
  const int threads = omp_get_max_threads();
  const auto shown = [&](int n) {
    omp_set_num_threads(n);
    return display_lines([&](int32_t u) { display_submatrices(next.a, u, {.threshold = 3}, errmes); });
  };
  const auto one = shown(1);
  for (const int n : {2, 4}) {
    omp_set_num_threads(n);
    int32_t u = 0;
    qdunit("new", u, errmes);
    unit_io::open_options o;
    o.status = "replace";
    std::string msg;
    ASSERT_EQ(unit_io::open(u, (dir_ / "stopped.dis").string(), o, msg), 0) << msg;
    unit_io::faults.disk_room = 600000;
    unit_io::faults.full_file = ".dis";
    expect_captured_stop([&] { display_submatrices(stopped.a, u, {}, errmes); });
    unit_io::faults.reset();
    unit_io::close(u, false);
    errmes.clear();
    EXPECT_EQ(one, shown(n)) << n;
  }
  omp_set_num_threads(threads);
}

// The helpers are kept from display to display: several displays in a row on one Display
// file, continued on the same pages, are the same bytes on one, several or two threads,
// the helpers started at the first of them and no more after, fewer when fewer threads are
// allowed; the state registry's reset ends them.
TEST_F(DisplayParts, DisplaysInARowShareTheHelpersAndTheirBytes) {
  const small_submatrices r('r', 28), d('d', 32), i('i', 30);
  const int threads = omp_get_max_threads();
  const auto shown = [&](int n, std::vector<size_t>& helpers) {
    omp_set_num_threads(n);
    return display_lines([&](int32_t u) {
      for (const auto* s : {&r, &d, &i, &r}) {
        size_t apart = 0;
        display_submatrices(s->a, u, {.length = 33, .threshold = 3}, errmes, &apart);
        helpers.push_back(display_pages::display_helpers().size());
        EXPECT_EQ(apart > 0, n > 1) << n;
      }
    });
  };
  std::vector<size_t> none, many, beside;
  const auto one = shown(1, none);
  EXPECT_EQ(one, shown(6, many));
  EXPECT_EQ(one, shown(2, beside));
  omp_set_num_threads(threads);
  EXPECT_THAT(none, testing::Each(0u));
  EXPECT_THAT(many, testing::Each(5u));  // one fewer than the threads
  EXPECT_THAT(beside, testing::Each(1u));
  // The helpers take none of the run's signals.
  const auto mask = test_support::blocked_signals_of(display_pages::helper_thread_name);
  ASSERT_TRUE(mask.has_value());
  EXPECT_TRUE(test_support::holds_the_runs_signals(*mask));
  state_registry::reset_all();
  EXPECT_EQ(display_pages::display_helpers().size(), 0u);
}

TEST_F(DisplayParts, PausesAtTheTerminalEndOrSilenceTheDisplay) {
  const int saved = ::dup(0);
  const struct {
    const char* answer;
    char intres;
    bool intflg;
    int32_t npfoot;
  } cases[] = {{"f\n", 'f', true, 1}, {"N\n", 'n', false, 0}, {"go on\n", 'c', true, 1}};
  for (const auto& c : cases) {
    feed_stdin((dir_ / "answers.txt").string(), c.answer);
    display_pages::page_texts t;
    t.pfoot = {"End of page %1"};
    t.npfoot = 1;
    display_pages::page_state p = page_four(t, 2);
    p.intflg = true;
    const display_pages::column_heading columns{"  COLUMN         ", 0, "", "  ROW"};
    p.fclnt = &columns;
    const auto out = run_captured([&] { display_pages::chknpg(p, errmes); });
    EXPECT_FALSE(out.stopped) << out.text;
    EXPECT_EQ(p.intres, c.intres) << c.answer;
    EXPECT_EQ(p.intflg, c.intflg) << c.answer;
    EXPECT_EQ(t.npfoot, c.npfoot) << c.answer;
    EXPECT_EQ(p.pgenum, 5);
    EXPECT_THAT(out.out, HasSubstr("End of page 4"));  // the old page is closed first
    EXPECT_EQ(out.out.find("COLUMN") != std::string::npos, c.intres != 'f') << c.answer;
  }
  ::dup2(saved, 0);
  ::close(saved);
  terminal_input::reset_for_tests();
}

// The page lines of a table gathered in its sink are the lines the output routine writes
// one by one (templates with parameters, blank lines, the form feed, column headings and
// the element-name heading; a template line with a layout marker still takes the
// routine's reading), and a stop of the page control leaves what was gathered in the file.
TEST_F(DisplayParts, PageLinesGatheredAreTheLinesWrittenOneByOne) {
  display_pages::page_texts t;
  t.phead = {"Page %1 of this Display file", "%C(centred%C)", ""};
  t.pfoot = {"End of page %1 %R(right%R)"};
  t.mhead = {"Next submatrix \\\\tfrom row %2", " ! a comment-like line   "};
  t.nphead = 3;
  t.npfoot = 1;
  t.nmhead = 2;
  const display_pages::column_heading columns{"  COLUMN         ", 2, "", "  ROW"};
  const auto page = [&](display_pages::line_sink* sink, int32_t u, int32_t conten) {
    display_pages::page_state p = page_four(t, conten);
    p.luout = u;
    p.sink = sink;
    p.curlin = 20;
    p.lsp = 3;
    p.rsp = 3;
    p.firstc = 1;
    p.lastc = 2;
    p.fclnt = &columns;
    p.chhead = " No. Name      dom    imp   ";
    return p;
  };
  const auto direct = display_lines([&](int32_t u) {
    auto p = page(nullptr, u, 2);
    display_pages::chknpg(p, errmes);
  });
  const auto gathered = display_lines([&](int32_t u) {
    display_pages::line_sink sink(u);
    auto p = page(&sink, u, 2);
    display_pages::chknpg(p, errmes);
    sink.flush();
  });
  EXPECT_EQ(gathered, direct);
  EXPECT_THAT(direct, testing::Contains(form_feed));
  EXPECT_THAT(direct, testing::Contains("Next submatrix \tfrom row 1"));

  // Content 3 without the row-totals block is a fault of the program: the page closed
  // and opened before it is in the file.
  int32_t u = 0;
  qdunit("new", u, errmes);
  const auto name = dir_ / "stopped.dis";
  unit_io::open_options o;
  o.status = "replace";
  std::string msg;
  ASSERT_EQ(unit_io::open(u, name.string(), o, msg), 0) << msg;
  display_pages::line_sink sink(u);
  auto p = page(&sink, u, 3);
  const auto r = expect_captured_stop([&] { display_pages::chknpg(p, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Invalid format mix"));
  const auto stopped = read_lines(name);
  EXPECT_THAT(stopped, testing::Contains(testing::StartsWith("End of page")));
  EXPECT_THAT(stopped, testing::Contains("Page 5 of this Display file"));
}

}  // namespace

namespace {

// Jobs handed over one to three at a time, in quick succession, to a pool of more helpers
// than jobs, which wakes only as many helpers as there are jobs: none is lost, though a
// helper woken for one hand-over may not yet have taken its job when the next comes.
TEST(DisplayHelperPool, FewerJobsThanHelpersAreAllDoneByTheHelpers) {
  std::mutex m;
  std::condition_variable cv;
  int done = 0, handed = 0;
  display_pages::helper_pool pool;  // ended before what its jobs touch
  ASSERT_EQ(pool.ensure(4), 4u);
  for (int round = 0; round < 300; ++round) {
    std::vector<display_pages::helper_pool::job> jobs;
    for (int k = 0; k <= round % 3; ++k)
      jobs.emplace_back([&] {
        { std::lock_guard lock(m); ++done; }
        cv.notify_all();
      });
    handed += static_cast<int>(jobs.size());
    pool.hand_over(&pool, std::move(jobs));
  }
  std::unique_lock lock(m);
  EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return done == handed; }))
      << done << " of " << handed;
}

}  // namespace
