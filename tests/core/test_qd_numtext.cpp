/*
 * Checks the routines that turn integers and reals into text inside fixed-width character fields,
 * and those that place a text in a field and shorten it. Table rows run through fields first
 * filled with '#', so a position the routine left alone shows up in the comparison, while blanks
 * prove that the rest was padded. Failing input goes through the fixture's expect_stop, which
 * captures the run and looks for the message in its output. Because the fields are captured by
 * reference, a test can still look at what was written before the stop.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "core/qd_numtext.h"
#include "core_fixtures.h"

using kopa_test::line_index;
using kopa_test::outcome;
using kopa_test::run_captured;

namespace {

class NumText : public core_test::stop_fixture {
 protected:
  // Runs f and expects a stop whose error-return block shows `text`.
  template <typename F>
  void expect_stop(F&& f, const std::string& text, int code = exit_internal) {
    outcome r = run_captured(std::forward<F>(f));
    EXPECT_TRUE(r.stopped) << text;
    EXPECT_EQ(r.exit_code, code) << text;
    EXPECT_GE(line_index(r, " (" + text + ")"), 0) << r.out;
    // gtest calls SetUp once before a test, but several stops are expected within one test, so the
    // fixture is set up again by hand for the next call.
    SetUp();
  }
};

TEST_F(NumText, NonNegativeIntegerDigits) {
  struct row {
    int32_t value;
    size_t width;
    const char* field;
    int32_t length;
  };
  // The field width may equal the digit count, as for 7 in one column; otherwise blanks follow, as
  // for the ten digits of 2147483647 in twelve columns.
  const row rows[] = {
      {0, 4, "0   ", 1},
      {7, 1, "7", 1},
      {2147483647, 12, "2147483647  ", 10},
      {1000, 4, "1000", 4},
  };
  for (const row& c : rows) {
    std::string field(c.width, '#'), e;
    int32_t n = 0;
    qdpitc(c.value, field, n, e);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(n, c.length);
  }
  // A zero into an empty field: nothing written, length 1.
  std::string empty, e;
  int32_t n = 0;
  qdpitc(0, empty, n, e);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(empty, "");

  std::string small(3, ' ');
  // __LINE__ stands inside a string literal, where the preprocessor does not expand it, so the
  // message holds these very characters.
  expect_stop([&] { qdpitc(12345, small, n, e); },
              "E-At line __LINE__: input character string not long enough");
  // The leading digits that fit are written before the stop, and n already holds the length the
  // whole number needs: 5, although the field takes 3.
  EXPECT_EQ(small, "123");
  EXPECT_EQ(n, 5);
  expect_stop([&] { qdpitc(-1, small, n, e); },
              "E-At line __LINE__: Negative integer not allowed in qdpitc");
}

TEST_F(NumText, SixtyFourBitDigitsWithCommas) {
  struct row {
    int64_t value;
    bool comma;
    const char* text;
  };
  // Commas are counted from the right. The largest value has 19 digits and six commas, 25
  // characters, which still fits the 30 columns used below.
  const row rows[] = {
      {999, true, "999"},
      {1000, true, "1,000"},
      {123456, true, "123,456"},
      {1234567, true, "1,234,567"},
      {0, true, "0"},
      {9223372036854775807LL, false, "9223372036854775807"},
      {9223372036854775807LL, true, "9,223,372,036,854,775,807"},
  };
  for (const row& c : rows) {
    std::string field(30, '#'), e;
    int32_t n = 0;
    qdpi8tc(c.value, c.comma, field, n, e);
    EXPECT_EQ(field.substr(0, static_cast<size_t>(n)), c.text);
    EXPECT_EQ(n, static_cast<int32_t>(std::string(c.text).size()));
    // Finding no other character from offset n on shows that the '#' filling was overwritten with
    // blanks up to the end.
    EXPECT_EQ(field.find_first_not_of(' ', static_cast<size_t>(n)), std::string::npos);
  }
  std::string field(30, ' '), e;
  int32_t n = 0;
  // The expected text names qdpitc although qdpi8tc is called; both routines report a negative
  // number in the same words.
  expect_stop([&] { qdpi8tc(-5, true, field, n, e); },
              "E-At line __LINE__: Negative integer not allowed in qdpitc");
}

TEST_F(NumText, SignedIntegers) {
  struct row {
    bool always_sign;
    int32_t value;
    const char* text;
  };
  // qdistc puts a sign in front of zero and positive numbers too, qdaitc writes just the minus.
  // The most negative value is a case of its own, since its magnitude does not fit in an int32_t
  // and a plain negation would overflow.
  const row rows[] = {
      {false, -5, "-5"},         {false, 42, "42"},          {false, 0, "0"},
      {false, -2147483647 - 1, "-2147483648"},
      {true, 0, "+0"},           {true, -17, "-17"},         {true, 5, "+5"},
      {true, 2147483647, "+2147483647"},
  };
  for (const row& c : rows) {
    std::string field(14, '#'), e;
    int32_t n = 0;
    if (c.always_sign)
      qdistc(c.value, field, n, e);
    else
      qdaitc(c.value, field, n, e);
    EXPECT_EQ(field, std::string(c.text) + std::string(14 - std::string(c.text).size(), ' '));
    EXPECT_EQ(n, static_cast<int32_t>(std::string(c.text).size()));
  }
  std::string field(3, ' '), e;
  int32_t n = 0;
  expect_stop([&] { qdistc(-1234, field, n, e); },
              "E-At line __LINE__: input character string not long enough");
  // The sign takes the first of three columns, which leaves room for two of the four digits.
  EXPECT_EQ(field, "-12");
}

TEST_F(NumText, RealInAFieldOfGivenWidth) {
  struct row {
    float value;
    const char* type;
    int32_t w, d, e;
    const char* text;
  };
  // The text comes out left-justified in the 16 columns, whatever w is. 123456.00 needs nine
  // characters, so a width of 8 gives eight asterisks, while -0.250 fills its width of 6 exactly.
  // With e at 0 the exponent has two digits, with 3 it becomes +004. EN keeps the exponent a
  // multiple of three, hence 12.346E+03, and G turns to exponent form for the small 1.0e-5.
  const row rows[] = {
      {1234.567f, "F", 10, 2, 0, "1234.57"},
      {0.5f, "F", 10, 2, 0, "0.50"},
      {-0.25f, "F", 6, 3, 0, "-0.250"},
      {123456.0f, "F", 8, 2, 0, "********"},
      {1234.567f, "E", 12, 4, 2, "0.1235E+04"},
      {1234.567f, "E", 12, 4, 0, "0.1235E+04"},
      {1234.567f, "D", 12, 4, 0, "0.1235D+04"},
      {1234.567f, "ES", 12, 3, 0, "1.235E+03"},
      {12345.67f, "EN", 12, 3, 0, "12.346E+03"},
      {1234.567f, "G", 12, 5, 0, "1234.6"},
      {1.0e-5f, "G", 12, 3, 0, "0.100E-04"},
      {1234.567f, "E", 14, 4, 3, "0.1235E+004"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(std::string(c.type) + " " + c.text);
    std::string out(16, '#'), e;
    int32_t n = 0;
    mzr2dnc(c.value, c.type, c.w, c.d, c.e, out, n, e);
    EXPECT_EQ(out, std::string(c.text) + std::string(16 - std::string(c.text).size(), ' '));
    EXPECT_EQ(n, static_cast<int32_t>(std::string(c.text).size()));
  }
  std::string out(10, ' '), e;
  int32_t n = 0;
  // The type letters are matched as they stand: lower case, an unknown second letter and blanks
  // are refused alike.
  expect_stop([&] { mzr2dnc(1.0f, "f", 10, 2, 0, out, n, e); }, "E-illegal formattype");
  expect_stop([&] { mzr2dnc(1.0f, "EX", 10, 2, 0, out, n, e); }, "E-illegal formattype");
  expect_stop([&] { mzr2dnc(1.0f, "  ", 10, 2, 0, out, n, e); }, "E-illegal formattype");
  expect_stop([&] { mzr2dnc(1.0f, "E", 5, 2, 1, out, n, e); }, "E-ndecimal+nexponents too big");
  expect_stop([&] { mzr2dnc(1.0f, "F", 11, 2, 0, out, n, e); },
              "E-char string too small for field width");
  // D editing takes no exponent digits: the write itself fails.
  std::string wide(16, ' ');
  outcome r = run_captured([&] { mzr2dnc(1.0f, "D", 12, 4, 2, wide, n, e); });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_GE(line_index(r, " (ERROR RETURN FROM ROUTINE:MZR2DNC)"), 0) << r.out;
}

TEST_F(NumText, RealWithDecimals) {
  struct row {
    float value;
    int32_t ndec;
    size_t width;
    const char* text;
  };
  // The last column is a mark: '*' for zero, minus zero included, and blank otherwise, NaN among
  // them. The number is right-justified before it. 949999.0 and 950000.0 both have eight
  // characters, yet the second goes to exponent form; for negative numbers the change comes
  // between 94999 and 95000, a digit earlier, as the minus takes a column.
  const row rows[] = {
      {0.0f, 1, 9, "     0.0*"},
      {0.0f, 0, 5, "  0.*"},
      {-0.0f, 2, 8, "   0.00*"},
      {1234.5f, 1, 9, "  1234.5 "},
      {-1234.5f, 1, 9, " -1234.5 "},
      {2.0e6f, 1, 9, " 0.2E+07 "},
      {949999.0f, 1, 9, "949999.0 "},
      {950000.0f, 1, 9, " 0.1E+07 "},
      {-94999.0f, 1, 9, "-94999.0 "},
      {-95000.0f, 1, 9, "-0.1E+06 "},
      {0.125f, 3, 9, "   0.125 "},
      {std::nanf(""), 1, 9, "     NaN "},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.text);
    std::string out(c.width, '#'), e;
    rtoch(c.value, c.ndec, out, e);
    EXPECT_EQ(out, c.text);
    // These flags are sticky, so one raised in an earlier row could show here too. FE_INEXACT is
    // left out because ordinary rounding raises it.
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO), 0);
  }
  std::string out(9, ' '), e;
  expect_stop([&] { rtoch(1.0f, 7, out, e); }, "E-NDEC too large", exit_error);
  expect_stop([&] { rtoch(1.0f, -1, out, e); }, "E-NDEC too small", exit_error);
}

TEST_F(NumText, PlacingTextInAField) {
  struct row {
    const char* posch;
    const char* ellipsis;
    const char* text;
    size_t width;
    const char* result;
  };
  // When centring leaves an odd number of blanks, the extra one goes right: "ab" in 7 gets two
  // before and three after. Ellipsis "d" keeps the point and three characters after it, so width
  // 10 holds "abcd", two dots and ".txt". With "c" and width 6 the last column stays blank.
  const row rows[] = {
      {"l", "r", "ab", 7, "ab     "},
      {"c", "r", "ab", 7, "  ab   "},
      {"c", "r", "abc", 8, "  abc   "},
      {"r", "r", "ab", 7, "     ab"},
      {"r", "r", "ab   ", 3, " ab"},      // trailing blanks do not count
      {"c", "r", "", 3, "   "},
      {"l", "l", "abcdefghij", 6, "..ghij"},
      {"l", "r", "abcdefghij", 6, "abcd.."},
      {"l", "c", "abcdefghij", 6, "ab..j "},
      {"l", "c", "abcdefghij", 3, "a.."},
      {"l", "d", "abcdefghij.txt", 10, "abcd...txt"},
      {"l", "d", "abcdefghij.txt", 9, "abc...txt"},
      {"l", "d", "abcdefghij.txt", 6, "...txt"},
      {"l", "d", "abcdefghij.txt", 5, "abc.."},  // the suffix does not fit: cut at the right
      {"l", "d", "abcdefghijkl", 6, "######"},    // no point: nothing written
      {"l", "d", "abcdefghij.tx", 6, "######"},   // two characters after the point
      {"l", "x", "abcdefghij", 6, "######"},
      {"x", "lr", "abcdefghij", 6, "######"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(std::string(c.posch) + c.ellipsis + " " + c.text);
    std::string out(c.width, '#'), e;
    qdptcs2(c.posch, c.text, out, c.ellipsis, e);
    EXPECT_EQ(out, c.result);
  }
  std::string out(6, ' '), e;
  qdptcs("l", "abcdefghij", out, e);
  EXPECT_EQ(out, "abcd..");
  std::string seven(7, ' ');
  // posch matters when the text fits; the last table row has the same "x" with a text too long for
  // its field and expects no stop.
  expect_stop([&] { qdptcs2("x", "ab", seven, "r", e); }, "E-Unexpected POSCH");
  expect_stop([&] { qdptcs2("lr", "ab", seven, "r", e); }, "E-Unexpected POSCH");
  std::string two(2, ' ');
  // A field of two columns is refused even though "a" would fit in it.
  expect_stop([&] { qdptcs("l", "a", two, e); }, "E-WIDTH too small");
}

}  // namespace
