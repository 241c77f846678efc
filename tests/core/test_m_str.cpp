/*
 * Exercises the string type of m_str and the free functions around it: assignment, comparison,
 * hashing, concatenation, number conversion and reference counting. Results are mostly read back
 * through s2c and ilen. A str can be uninitialised, which is a different state from empty text, so
 * many checks ask for initialised() as well as the length. Errors end in a stop instead of a
 * return value; those calls run inside a lambda whose stop is captured and compared by exit code
 * and text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/m_str.h"
#include "core/run_stop.h"
#include "core/unit_io.h"
#include "../support/stops.h"

using testing::HasSubstr;

using namespace m_str;

namespace {

// Runs f, which must stop, and checks the message twice: as the text carried by the stop and as a
// line of the printed block, where one blank precedes it. The block is searched as a substring, so
// other output around it does not matter.
void expect_internal_stop(const std::string& message, const std::function<void()>& f) {
  const auto r = kopa_test::expect_captured_stop(f);
  EXPECT_EQ(r.exit_code, exit_error) << message;
  EXPECT_EQ(r.text, message);
  EXPECT_THAT(r.out, HasSubstr(" %%INTERNAL ERROR FROM m_str%%\n " + message + "\n"))
      << r.out;
}

}  // namespace

TEST(MStr, StatesAndConstruction) {
  str uninit;
  EXPECT_FALSE(uninit.initialised());
  EXPECT_EQ(ilen(uninit), 0);
  EXPECT_EQ(uninit.ref_count, 1);

  str empty = str_from_line_char("");
  EXPECT_TRUE(empty.initialised());
  EXPECT_EQ(ilen(empty), 0);

  str blanks = str_from_line_char("ab  ");
  EXPECT_EQ(ilen(blanks), 4);
  EXPECT_EQ(ilen_trim(blanks), 2);
  EXPECT_EQ(s2c(blanks), "ab  ");

  // Any byte value is a character, NUL included.
  str raw = str_from_line_char(std::string_view("a\0\xff", 3));
  EXPECT_EQ(ilen(raw), 3);

  // The copy owns its text: assigning a shorter value to the source afterwards must not show
  // through it.
  str copy = str_from_str(blanks);
  char_to_str(blanks, "xyz");
  EXPECT_EQ(s2c(copy), "ab  ");
  EXPECT_EQ(s2c(blanks), "xyz");

  EXPECT_EQ(s2c(str_from_bool(true)), "True");
  EXPECT_EQ(s2c(str_from_bool(false)), "False");

  // Destroying returns the value to the uninitialised state, and it can then be assigned again.
  str_destroy(copy);
  EXPECT_FALSE(copy.initialised());
  EXPECT_EQ(ilen(copy), 0);
  str_to_str(copy, blanks);
  EXPECT_EQ(s2c(copy), "xyz");
}

TEST(MStr, Assignments) {
  str target("old");
  std::vector<std::string> chars{"ab", "cd", "ef"};
  char_vec_to_str(target, chars);
  EXPECT_EQ(s2c(target), "abcdef");
  char_vec_to_str(target, std::vector<std::string>{});
  EXPECT_TRUE(target.initialised());
  EXPECT_EQ(ilen(target), 0);

  // An empty part adds nothing and the trailing blank of the last part is kept: 1 + 0 + 3 = 4
  // characters.
  std::vector<str> parts{str("x"), str(""), str("yz ")};
  str_vec_to_str(target, parts);
  EXPECT_EQ(s2c(target), "xyz ");
  EXPECT_EQ(ilen_str_vec(parts), 4);

  // The destination keeps its length of 5. Longer text is cut, shorter text is padded with blanks,
  // and an uninitialised source gives a field of blanks, so old contents do not survive.
  std::string field(5, '?');
  str_to_char(field, str("abcdefg"));
  EXPECT_EQ(field, "abcde");
  str_to_char(field, str("ab"));
  EXPECT_EQ(field, "ab   ");
  str_to_char(field, str());
  EXPECT_EQ(field, "     ");

  // One character goes into each cell, and cells past the end of the text become a blank.
  std::vector<std::string> cells(4, "?");
  str_to_char_vec(cells, str("ab"));
  EXPECT_EQ(cells, (std::vector<std::string>{"a", "b", " ", " "}));

  std::vector<str> one{str("keep")};
  str_to_str_vec(one, str("new"));
  EXPECT_EQ(s2c(one[0]), "new");
  char_to_str_vec(one, "chars");
  EXPECT_EQ(s2c(one[0]), "chars");
  // A single value can be assigned only to a vector of one element. With two elements neither
  // receives it, and both end up uninitialised.
  std::vector<str> two{str("a"), str("b")};
  str_to_str_vec(two, str("new"));
  EXPECT_FALSE(two[0].initialised());
  EXPECT_FALSE(two[1].initialised());

  // Source and target are the same object, so the text must survive even though the target is
  // being replaced.
  str self("same");
  str_to_str(self, self);
  EXPECT_EQ(s2c(self), "same");
}

TEST(MStr, EqualityIgnoresCaseOrderingDoesNot) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
    int order;  // -1 a before b, 0 same bytes, 1 a after b
  };
  // Equality folds only the ASCII letters: '[' and '{' differ by 0x20 just as 'A' and 'a' do, yet
  // stay different, and so do the bytes E9 and C9. Ordering compares raw bytes as unsigned values,
  // so "abc" (97 first) comes after "ABC" (65 first) although the two are equal. Code that sorts
  // with lesser and searches with equals must allow for this.
  const Case cases[] = {
      {"abc", "ABC", true, 1},   {"abc", "abc ", false, -1}, {"ABC", "abc", true, -1},
      {"ab", "abc", false, -1},  {"abc", "abc", true, 0},    {"", "", true, 0},
      {"a[", "A{", false, 1},   {"\xe9", "\xc9", false, 1}, {"b", "a\xff", false, 1},
  };
  for (const Case& c : cases) {
    const str a(c.a), b(c.b);
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(equals(a, b), c.equal);
    EXPECT_EQ(nequals(a, b), !c.equal);
    EXPECT_EQ(equals_str_char(a, c.b), c.equal);
    EXPECT_EQ(equals_char_str(c.a, b), c.equal);
    EXPECT_EQ(nequals_str_char(a, c.b), !c.equal);
    EXPECT_EQ(nequals_char_str(c.a, b), !c.equal);
    EXPECT_EQ(lesser(a, b), c.order < 0);
    EXPECT_EQ(lesser_eq(a, b), c.order <= 0);
    EXPECT_EQ(greater(a, b), c.order > 0);
    EXPECT_EQ(greater_eq(a, b), c.order >= 0);
  }
  // The operators follow equals.
  EXPECT_TRUE(str("Abc") == "aBC");
  EXPECT_TRUE("abc" == str("ABC"));
  EXPECT_TRUE(str("abc") == std::string_view("ABC"));
  EXPECT_TRUE(str("abc") != str("abd"));
  // An uninitialised value compares as the empty text.
  EXPECT_TRUE(equals(str(), str("")));
  EXPECT_TRUE(lesser(str(), str("a")));
}

// The expected numbers pin the hash itself, so a changed mixing step fails here even if equal
// texts still hash alike. Folding case keeps the hash in line with equals: "abc" and "ABC" must
// give the same value. With no characters to mix in, the result is 0.
TEST(MStr, HashIsCaseBlindOneAtATime) {
  EXPECT_EQ(joaat_hash_str(str("a")), 3392050242LL);
  EXPECT_EQ(joaat_hash_str(str("abc")), 3977453403LL);
  EXPECT_EQ(joaat_hash_str(str("ABC")), 3977453403LL);
  EXPECT_EQ(joaat_hash_str(str("")), 0);
  EXPECT_EQ(joaat_hash_str(str()), 0);
  // A zero byte still counts as a character.
  EXPECT_NE(joaat_hash_str(str(std::string_view("a\0", 2))), joaat_hash_str(str("a")));
  for (const char* k : {"WARNINGS", "x", "\xff\xfe\xfd long text with bytes"}) {
    // The hash is an unsigned 32-bit number held in 64 bits. The value for "a", 3392050242, is
    // already past the largest signed 32-bit integer, so narrowing it would make it negative.
    const int64_t h = joaat_hash_str(str(k));
    EXPECT_GE(h, 0);
    EXPECT_LE(h, 4294967295LL);
  }
}

TEST(MStr, ConcatenationAndTrimAndRepeat) {
  EXPECT_EQ(s2c(str("ab") + str("cd")), "abcd");
  EXPECT_EQ(s2c(str("ab") + "cd "), "abcd ");
  EXPECT_EQ(s2c(" ab" + str("cd")), " abcd");
  str both = str("") + str("");
  EXPECT_TRUE(both.initialised());
  EXPECT_EQ(ilen(both), 0);

  // Trimming removes trailing blanks only. A tab counts as text, and a value of nothing but blanks
  // becomes empty, not uninitialised.
  EXPECT_EQ(s2c(str_trim(str("ab  "))), "ab");
  str trimmed = str_trim(str("   "));
  EXPECT_TRUE(trimmed.initialised());
  EXPECT_EQ(ilen(trimmed), 0);
  EXPECT_EQ(s2c(str_trim(str("ab\t"))), "ab\t");
  EXPECT_EQ(ilen_trim(str("ab\t")), 3);
  EXPECT_EQ(ilen_trim(str("  ")), 0);

  EXPECT_EQ(s2c(repeat_str_int(str("ab"), 3)), "ababab");
  EXPECT_EQ(s2c(repeat_int_str(2, str("x "))), "x x ");
  // A count of zero or less is no error and gives an initialised empty value.
  for (int32_t n : {0, -1}) {
    str r = repeat_str_int(str("ab"), n);
    EXPECT_TRUE(r.initialised());
    EXPECT_EQ(ilen(r), 0);
  }
  EXPECT_EQ(ilen(repeat_str_int(str(""), 3)), 0);
}

// Comparison treats an uninitialised value as empty text, but concatenation stops, and the message
// tells which operand was at fault, also in the overloads that take plain characters on one side.
TEST(MStr, ConcatenationOfUninitialisedStops) {
  expect_internal_stop("first entry on string concatination not initialized",
                       [] { concat_str_str(str(), str("a")); });
  expect_internal_stop("second entry on string concatination not initialized",
                       [] { concat_str_str(str("a"), str()); });
  expect_internal_stop("first entry on string concatination not initialized",
                       [] { concat_str_char(str(), "a"); });
  expect_internal_stop("second entry on string concatination not initialized",
                       [] { concat_char_str("a", str()); });
}

TEST(MStr, InternalStopBlock) {
  // Compares the whole block exactly, including the blank lines and the backtrace heading, where
  // the helper above looks for the message part only.
  const auto r = kopa_test::expect_captured_stop([] { mstr_error_stop("some message"); });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_EQ(r.out,
            " \n %%INTERNAL ERROR FROM m_str%%\n some message\n \n Backtrace for this error\n"
            " \n Please report this error to the program's maintainers.\n");
}

TEST(MStr, RepeatBeyondLengthLimitIsAllocationStop) {
  // This stop writes to standard error, so the test captures that stream itself. Terminal output
  // is flushed before the capture begins.
  unit_io::terminal_flush();
  testing::internal::CaptureStderr();
  try {
    // Three characters repeated 1000000000 times make 3000000000, more than a signed 32-bit length
    // can hold. The request has to be refused before the text is built.
    repeat_str_int(str("abc"), 1000000000);
    ADD_FAILURE() << "no stop";
  } catch (const run_stop& s) {
    EXPECT_EQ(s.exit_code, exit_error);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("\nAllocation would exceed memory limit\n")) << err;
}

TEST(MStr, IntegerConversion) {
  struct Case {
    int32_t i;
    const char* form;  // nullptr: no format
    const char* out;
  };
  // The field keeps its leading blanks here. A missing width is taken from the digits, so "I.5"
  // writes 7 as 00007, and the sign comes on top of the minimum digits: -5 under "I0.3" is -005.
  // One stray character after the width is tolerated, as in "I5x". Zero under "I0.0" still prints
  // 0.
  const Case cases[] = {
      {0, nullptr, "0"},
      {-5, nullptr, "-5"},
      {-2147483647 - 1, nullptr, "-2147483648"},
      {2147483647, nullptr, "2147483647"},
      {5, "I3", "  5"},
      {5, "I0.3", "005"},
      {-5, "I0.3", "-005"},
      {-12, "I3", "-12"},
      {42, "I10", "        42"},
      {7, "I.5", "00007"},
      {7, "I", "7"},
      {7, "i4", "   7"},
      {7, "I5.3", "  007"},
      {7, "I5x", "    7"},
      {0, "I0.0", "0"},
      {-123, "I3", "-123"},  // the sign is written beyond a width the digits fill
      {1, "I30.30", "000000000000000000000000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form ? c.form : "(none)");
    const str s = c.form ? str_from_int(c.i, std::string_view(c.form)) : str_from_int(c.i);
    EXPECT_EQ(s2c(s), c.out);
  }
  // The first format wins when both are given.
  EXPECT_EQ(s2c(str_from_int(5, std::string_view("I2"), std::string_view("I9"))), " 5");
}

TEST(MStr, IntegerConversionStops) {
  struct Case {
    const char* form;
    const char* message;
  };
  // Covers a wrong letter, trailing characters, more digits than width, and the limit of 30, which
  // "I30.30" above just meets. The 20-digit width does not fit in 64 bits and must still be
  // reported as too wide, not wrap to a small number.
  const Case cases[] = {
      {"F5", "format needs integer str_from_int"},
      {"", "format needs integer str_from_int"},
      {"I5.3x", "Bad format"},
      {"I5xy", "Bad format"},
      {"I2.5", "BAD format"},
      {"I31", "format of str_from_int wider than 30 characters"},
      {"I.31", "format of str_from_int wider than 30 characters"},
      {"I99999999999999999999", "format of str_from_int wider than 30 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    expect_internal_stop(c.message, [&] { str_from_int(5, std::string_view(c.form)); });
  }
  // Five digits do not fit a width of 3, and this conversion stops instead of writing asterisks.
  expect_internal_stop("too short for int", [] { str_from_int(12345, std::string_view("I3")); });
  expect_internal_stop("too short for int", [] { str_from_int(123, std::string_view("I2.2")); });
  // Giving only the second format stops, whereas a second format next to a first one is ignored.
  expect_internal_stop("NYI", [] { str_from_int(5, std::nullopt, std::string_view("I3")); });
}

TEST(MStr, FormattedConversions) {
  struct Case {
    double r;
    const char* form;  // nullptr: default 1PG15.7E2
    const char* out;
  };
  // Real conversions drop the blanks around the field, so "F12.2" yields 3.14 alone. Overflow
  // stays visible: 12.50000 needs 8 characters, so "F7.5" gives 7 asterisks. Blanks inside a
  // format are ignored. The 32-bit and 64-bit versions share one expected text, although a value
  // such as 123.456 differs in binary between them.
  const Case reals[] = {
      {1.5, nullptr, "1.500000"},         {123.456, nullptr, "123.4560"},
      {0.25, nullptr, "0.2500000"},       {1234567.0, nullptr, "1234567."},
      {0.05, nullptr, "5.0000000E-02"},   {12345678.0, nullptr, "1.2345678E+07"},
      {-2.0, nullptr, "-2.000000"},       {0.0, nullptr, "0.000000"},
      {3.14159, "F12.2", "3.14"},         {12.5, "F7.5", "*******"},
      {-0.5, "F7.3", "-0.500"},           {2.5, " F 6 . 2 ", "2.50"},
  };
  for (const Case& c : reals) {
    SCOPED_TRACE(c.out);
    if (c.form) {
      EXPECT_EQ(s2c(str_from_re8(c.r, std::string_view(c.form))), c.out);
      EXPECT_EQ(s2c(str_from_re(static_cast<float>(c.r), std::string_view(c.form))), c.out);
    } else {
      EXPECT_EQ(s2c(str_from_re8(c.r)), c.out);
      EXPECT_EQ(s2c(str_from_re(static_cast<float>(c.r))), c.out);
    }
  }
  // A 32-bit real is written from its shortest decimal form, not from the tail of its
  // binary value (0.0500000007...).
  EXPECT_EQ(s2c(str_from_re(0.05f)), "5.0000000E-02");
  EXPECT_EQ(s2c(str_from_re(0.1f, std::string_view("1PG15.8E2"))), "0.10000000");
  // The second format replaces the first.
  EXPECT_EQ(s2c(str_from_re8(1.0, std::string_view("F5.1"), std::string_view("F6.3"))), "1.000");
  // A 64-bit real whose exponent needs three digits gives asterisks.
  EXPECT_EQ(s2c(str_from_re8(1.0e200)), "***************");

  // The 64-bit integer conversion also drops leading blanks: 42 under "I6" is 42, while
  // str_from_int keeps them.
  EXPECT_EQ(s2c(str_from_int8(-9223372036854775807LL)), "-9223372036854775807");
  EXPECT_EQ(s2c(str_from_int8(42)), "42");
  EXPECT_EQ(s2c(str_from_int8(42, std::string_view("I6"))), "42");
}

TEST(MStr, PreparedRealFormAppendsTheConversionsText) {
  // Values whose text is easy to get wrong: ties at the last digit, the shortest decimal
  // of a float, extremes, signed zero, non-finite values, and one too wide for E2.
  const double values[] = {0.0,     -0.0,        0.05,     0.1,      1.0 / 3.0, 2.5e-8, 123456789.0,
                           1.25e-3, -9.9999999,  99999995.0, 1.0e10, 1.0e-40,   3.4e38, 6.0221e23,
                           1.0e200, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (const char* form : {"1PG15.8E2", "1PG15.7E2", "1PG15.7E3", " F 12 . 3 ", "ES14.6E3"}) {
    // One prepared form serves all the values, so append must leave nothing behind that changes
    // the next text. The one-shot conversions act as the reference. The short prefixes show that
    // append adds to the line and does not replace it.
    const real_form prepared(form);
    for (const double v : values) {
      SCOPED_TRACE(std::string(form) + " " + std::to_string(v));
      std::string line = "a,";
      prepared.append(line, v);
      EXPECT_EQ(line, "a," + s2c(str_from_re8(v, std::string_view(form))));
      line = "b";
      prepared.append(line, static_cast<float>(v));
      EXPECT_EQ(line, "b" + s2c(str_from_re(static_cast<float>(v), std::string_view(form))));
    }
  }
  expect_internal_stop("Bad format for real (I5)", [] { real_form bad("I5"); });
  // 1.0 needs 26 characters in this form and would fit the 30 asked for, so the stop is about the
  // width of the field and not about the value.
  expect_internal_stop("Output field too narrow for format (ES30.20)", [] {
    std::string line;
    real_form("ES30.20").append(line, 1.0);
  });
}

TEST(MStr, FormattedConversionRejectsWhatCannotBeWritten) {
  const auto bad = kopa_test::expect_captured_stop([] { str_from_re8(1.0, std::string_view("Q5")); });
  EXPECT_EQ(bad.exit_code, exit_error);
  // The value 1 would fit easily, so it is the width of 25 that is refused.
  const auto wide = kopa_test::expect_captured_stop([] { str_from_int8(1, std::string_view("I25")); });
  EXPECT_EQ(wide.exit_code, exit_error);
}

TEST(MStr, RetainAndRelease) {
  str* a = new str("shared");
  str* ref = nullptr;
  // A new str starts with a count of 1, and sharing it raises the count to 2. Retaining the same
  // value through the same pointer must not count twice, or one release could no longer balance
  // it.
  str_retain(ref, a);
  EXPECT_EQ(ref, a);
  EXPECT_EQ(a->ref_count, 2);
  str_retain(ref, a);  // the same value again: nothing changes
  EXPECT_EQ(a->ref_count, 2);

  str* other = new str("other");
  str* holder = other;
  // The last reference to the other value goes away here, so the pointer named other must not be
  // used after this line.
  str_retain(holder, a);  // releases other (count 1 -> freed), then shares a
  EXPECT_EQ(holder, a);
  EXPECT_EQ(a->ref_count, 3);

  // The count drops from 3 to 2 and the pointer is left as it was. Only the release that takes the
  // count to 0 sets its argument to null.
  str_release(ref);
  EXPECT_EQ(ref, a);  // still referred to by others
  EXPECT_EQ(a->ref_count, 2);
  str_release(holder);
  // The count is 1 by now, so releasing through last frees the value. The pointers a, ref and
  // holder still hold the old address and must not be followed.
  str* last = a;
  str_release(last);
  EXPECT_EQ(last, nullptr);
  str* none = nullptr;
  str_release(none);
  EXPECT_EQ(none, nullptr);
}
