/*
 * Exercises the small checking and arithmetic helpers of qd_checks: integer and text assertions, a
 * parameter check, a bounded copy into a character array, sums, products and letter case. Calls
 * that may stop the run go through run_captured, which turns the stop into an outcome with exit
 * code and output lines to compare. The exit code tells the kinds of failure apart: exit_internal
 * for a failed assertion, exit_error for a misused argument or a result out of range. Within a
 * test, SetUp() is called again after a stop or a counted warning, so that the next step starts
 * afresh.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/qd_checks.h"
#include "core_fixtures.h"

using testing::HasSubstr;
using testing::Not;

using kopa_test::line_index;
using kopa_test::outcome;
using kopa_test::run_captured;

namespace {

// The warning count can be read only by ending the run: warning_summary() makes a normal stop and
// picks the line out of its output. A test that goes on afterwards has to call SetUp() first.
class Checks : public core_test::stop_fixture {
 protected:
  // The general-warning total the normal stop reports.
  std::string warning_summary() {
    outcome r = run_captured([] { termination::qdstop(" "); });
    for (const auto& l : r.lines)
      if (l.find("general warning") != std::string::npos) return l;
    return "";
  }
};

TEST_F(Checks, DecodedErrorValues) {
  struct row {
    const char* errval;
    const char* decoded;
  };
  // The value is cut by position: one status character, two characters of type, and the rest as
  // position. So E 1 110 gives the type ' 1' and the position ' 110', while E 23 gives ' 2' and
  // '3', with no blank before the 3.
  const row rows[] = {
      {"E 1 110", "E--TYPE: 1  POSITION: 110"},
      {"E 4 260", "E--TYPE: 4  POSITION: 260"},
      {"E 1", "E- TYPE: 1"},
      {"E1", "E- TYPE:1"},
      {"E", "E"},
      {"E 2", "E- TYPE: 2"},
      {"E 23", "E--TYPE: 2  POSITION:3"},
  };
  for (const row& c : rows) {
    std::string errmes = "untouched";
    dcdev(c.errval, errmes);
    EXPECT_EQ(errmes, c.decoded) << c.errval;
  }
  // An empty value decodes to nothing and leaves the message as it was.
  std::string errmes = "untouched";
  dcdev("", errmes);
  EXPECT_EQ(errmes, "untouched");
}

TEST_F(Checks, EqualIntegersPassAndUnequalOnesStopWithTheDecodedValue) {
  outcome ok = run_captured([] {
    std::string e;
    tsteqi(5, 5, "E 1 110", e);
    tstlei(3, 3, "E 1 120", e);
    tstlei(-7, 3, "E 1 120", e);
    EXPECT_EQ(e, "");
  });
  EXPECT_FALSE(ok.stopped);
  EXPECT_EQ(ok.out, "");

  outcome r = run_captured([] {
    std::string e;
    tsteqi(5, 6, "E 1 110", e);
  });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, "  %% Two unequal integers should have been equal."), 0) << r.out;
  EXPECT_GE(line_index(r, "   Their values are 5 and 6."), 0) << r.out;
  EXPECT_GE(line_index(r, " (ERROR RETURN FROM ROUTINE:TSTEQI)"), 0) << r.out;
  EXPECT_GE(line_index(r, " (E--TYPE: 1  POSITION: 110)"), 0) << r.out;

  SetUp();
  r = run_captured([] {
    std::string e;
    tstlei(4, 3, "E 2 230", e);
  });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, "  %% One integer with value 4  should not have been greater than 3."), 0)
      << r.out;
  EXPECT_GE(line_index(r, " (E--TYPE: 2  POSITION: 230)"), 0) << r.out;
}

TEST_F(Checks, MisusedErrorValues) {
  // tsteqi refuses it at once as a user error.
  outcome r = run_captured([] {
    std::string e;
    tsteqi(5, 5, "X 1 110", e);
  });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_GE(line_index(r, " (E-invalid third argument in TSTEQI)"), 0) << r.out;

  // tstlei warns, counts, hands back an 'E' status and does not compare.
  SetUp();
  // Only the first character of the status is replaced, so the text after it survives: W-earlier
  // becomes E-earlier, and the empty status further down becomes a bare E. The values 4 and 3
  // would fail the comparison, which shows that it is left out.
  std::string e = "W-earlier";
  r = run_captured([&] { tstlei(4, 3, "X 1 110", e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(e, "E-earlier");
  EXPECT_GE(line_index(r, "  %%WARNING in subroutine 'TSTLEI'"), 0) << r.out;
  EXPECT_GE(line_index(r, "   ERRVAL is 'X 1 110'."), 0) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("should not have been")));
  EXPECT_EQ(warning_summary(), "  (There was 1 general warning.)");

  SetUp();
  e.clear();
  // The leading letter has to be a capital E; the lower-case one counts as misuse too.
  r = run_captured([&] { tsteqc("a", "b", "e 1", e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(e, "E");
  EXPECT_GE(line_index(r, "  %%WARNING in subroutine 'TSTEQC'"), 0) << r.out;
}

TEST_F(Checks, CharacterAssertion) {
  // Unequal lengths warn and go on; padded with blanks the texts are equal.
  std::string e(70, ' ');
  outcome r = run_captured([&] { tsteqc("ab", "ab  ", "E 1 110", e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(e, "W-Warning in TSTEQC");
  EXPECT_GE(line_index(r, "   Unequal lengths 2 and 4."), 0) << r.out;
  EXPECT_EQ(warning_summary(), "  (There was 1 general warning.)");

  // The comparison is exact, not case-blind.
  SetUp();
  r = run_captured([] {
    std::string e2;
    tsteqc("ab", "AB", "E 3 310", e2);
  });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, "   Their values are 'ab' and 'AB'."), 0) << r.out;
  EXPECT_GE(line_index(r, " (E--TYPE: 3  POSITION: 310)"), 0) << r.out;
}

TEST_F(Checks, ParameterCheck) {
  outcome r = run_captured([] {
    std::string e = "keep";
    incpar(5, 5, "MMNCS", e);
    EXPECT_EQ(e, "keep");
  });
  EXPECT_FALSE(r.stopped);

  r = run_captured([] {
    std::string e;
    // The first argument is the least value needed and the second the current one. Trailing blanks
    // of the name are dropped in the message.
    incpar(6, 5, "MMNCS   ", e);
  });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, "  (Parameter problem with 'MMNCS'.)"), 0) << r.out;
  EXPECT_GE(line_index(r, "  (Current value is 5 but should be at least 6.)"), 0) << r.out;
  EXPECT_GE(line_index(r, " (E-Parameter value problem)"), 0) << r.out;
}

TEST_F(Checks, CopyIntoCharacterArray) {
  std::array<char, 6> a;
  a.fill('.');
  std::string e;
  // The offset counts from 0 and the room needed is offset plus length: 2 + 3 = 5 just fits a dim
  // of 5. The dots around abc show that nothing else was touched.
  outcome r = run_captured([&] { qdcsca("abc", 5, "DIM", a, 2, e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(std::string(a.begin(), a.end()), "..abc.");

  // Room for 4, 5 needed.
  r = run_captured([&] { qdcsca("abc", 4, "DIM", a, 2, e); });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, "  (Current value is 4 but should be at least 5.)"), 0) << r.out;

  // A dim larger than the array itself does not let it write past the end.
  SetUp();
  // The offset 4 needs 4 + 3 = 7 places, which the dim of 100 would allow but the array of 6 does
  // not.
  r = run_captured([&] { qdcsca("abc", 100, "DIM", a, 4, e); });
  EXPECT_EQ(r.exit_code, exit_internal);

  SetUp();
  r = run_captured([&] {
    std::string e2;
    qdcsca("abc", 5, "DIM", a, -1, e2);
  });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " (E--TYPE: 1  POSITION: 110)"), 0) << r.out;
}

TEST_F(Checks, SumsAndProducts) {
  const std::vector<int32_t> v = {3, -4, 10, 7};
  int32_t total = -1, product = -1;
  std::string e;
  inttot(4, 0, v, total, e);
  EXPECT_EQ(total, 0);
  // The second argument is the number of elements to add, so only 3 - 4 + 10 = 9 is summed. With
  // no elements a sum is 0 and a product is 1, and intprod takes a negative count as none.
  inttot(4, 3, v, total, e);
  EXPECT_EQ(total, 9);
  intprod(0, v, product, e);
  EXPECT_EQ(product, 1);
  intprod(-3, v, product, e);
  EXPECT_EQ(product, 1);
  intprod(4, v, product, e);
  EXPECT_EQ(product, -840);

  // Partial results may leave the 32-bit range when the whole does not.
  const std::vector<int32_t> back = {2000000000, 2000000000, -2000000000};
  inttot(3, 3, back, total, e);
  EXPECT_EQ(total, 2000000000);
  const std::vector<int32_t> zero = {65536, 65536, 0};
  intprod(3, zero, product, e);
  EXPECT_EQ(product, 0);
  const std::vector<int32_t> lowest = {-65536, 32768};
  intprod(2, lowest, product, e);
  // The lowest 32-bit value is written as a difference because 2147483648 alone does not fit an
  // int, and the minus sign is applied only afterwards.
  EXPECT_EQ(product, -2147483647 - 1);
  EXPECT_EQ(e, "");

  outcome r = run_captured([&] { inttot(1, -1, v, total, e); });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " (E--TYPE: 1  POSITION: 110)"), 0) << r.out;
}

TEST_F(Checks, SumsAndProductsBeyondTheRangeStopInsteadOfWrapping) {
  struct row {
    bool product;
    std::vector<int32_t> v;
  };
  // The exact results lie just outside -2147483648 to 2147483647, apart from the first:
  // 4294967296, -2147549184, 2147483648 and -2147483649.
  const row rows[] = {
      {true, {65536, 65536}},
      {true, {-65536, 32769}},
      {false, {2147483647, 1}},
      {false, {-2147483647, -2}},
  };
  for (const row& c : rows) {
    SetUp();
    outcome r = run_captured([&] {
      int32_t out = 0;
      std::string e;
      if (c.product)
        intprod(static_cast<int32_t>(c.v.size()), c.v, out, e);
      else
        inttot(static_cast<int32_t>(c.v.size()), static_cast<int32_t>(c.v.size()), c.v, out, e);
    });
    EXPECT_EQ(r.exit_code, exit_error);
    EXPECT_GE(line_index(r, c.product ? " (E-Integer product out of range)"
                                      : " (E-Integer sum out of range)"),
              0)
        << r.out;
  }
}

TEST_F(Checks, SwapLetterCase) {
  std::string e;
  // The output is longer than the input on purpose: the places past the fourth character keep
  // their fill.
  std::string out(6, '#');
  chcs("aB3z", out, e);
  EXPECT_EQ(out, "Ab3Z##");
  // Accented letters (bytes above 127) and other characters are copied unchanged.
  const std::string accented = "\xC3\xA9t\xC3\xA9 Z!";
  std::string out2(accented.size(), ' ');
  chcs(accented, out2, e);
  EXPECT_EQ(out2, "\xC3\xA9T\xC3\xA9 z!");
  char c = ' ';
  chcs1('q', c, e);
  EXPECT_EQ(c, 'Q');
  chcs1('[', c, e);
  EXPECT_EQ(c, '[');
}

}  // namespace
