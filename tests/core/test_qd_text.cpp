/*
 * Checks the text helpers: finding words in a line, reading integers, reals and comma lists,
 * testing and changing case, searching and replacing, quoting, and replacing control characters.
 * Positions count from 1 and ends are inclusive. Bad input has two outcomes: most readers clear a
 * flag and leave the error text as it was, while wrong arguments or fields that are too short set
 * the error text and stop the run. Results are preset to the opposite or to an odd value before a
 * call, so a routine that forgets to set one fails the test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qd_text.h"
#include "../support/capture.h"
#include "../support/run_state.h"
#include "../support/stops.h"

using testing::HasSubstr;

using kopa_test::stdout_of;
using kopa_test::expect_stop;

namespace {

class QdText : public kopa_test::run_state {};

// tstart and tend are the first and last position of the word, both belonging to it, so a
// one-character word has them equal.
struct word_case {
  const char* line;
  int32_t startp;
  bool isspch;
  const char* spch;
  bool quotsp;
  bool found;
  int32_t tstart, tend;
};

TEST_F(QdText, NextWordOfALine) {
  // With isspch set, a character of spch is a word by itself: "x=1" gives 1, 2 and 3 in turn. Tabs
  // separate words as blanks do. With quotsp set, a word that begins with a quote runs to the
  // closing one, blanks and both quotes included, here 6 to 18; a quote inside a word has no such
  // effect.
  const word_case cases[] = {
      {"  abc  def", 1, false, " ", false, true, 3, 5},
      {"  abc  def", 6, false, " ", false, true, 8, 10},
      {"  abc  def", 11, false, " ", false, false, 0, 0},
      {"  abc     ", 6, false, " ", false, false, 0, 0},
      {"x=1", 1, true, "=,", false, true, 1, 1},
      {"x=1", 2, true, "=,", false, true, 2, 2},
      {"x=1", 3, true, "=,", false, true, 3, 3},
      {"a,b", 1, true, "=,", false, true, 1, 1},
      {"\tab\tc", 1, false, " ", false, true, 2, 3},
      {"open \"my file.txt\" x", 5, false, " ", true, true, 6, 18},
      {"ab\"c d", 1, false, " ", true, true, 1, 4},   // a quote inside a word
      {"ab\"c d", 1, false, " ", false, true, 1, 4},
      {"\"\"", 1, false, " ", true, true, 1, 2},
      {"\t\t", 1, false, " ", false, false, 0, 0},    // only tabs: no word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " from " + std::to_string(c.startp));
    // Presetting the opposite answer makes the check fail if the routine returns without setting
    // found.
    bool found = !c.found;
    int32_t ts = 0, te = 0;
    std::string errmes(70, ' ');
    qdgnw3(c.line, c.startp, c.isspch, c.spch, c.quotsp, found, ts, te, errmes);
    EXPECT_EQ(found, c.found);
    if (c.found) {
      EXPECT_EQ(ts, c.tstart);
      EXPECT_EQ(te, c.tend);
    }
    // The 70 blanks must come back as they were: finding no word is a normal result, not an error.
    EXPECT_EQ(errmes, std::string(70, ' '));
    // The call stack of qd_callinfo has to be empty again on the paths that find no word as well.
    EXPECT_EQ(qd_callinfo::stack_depth(), 0);
  }
}

TEST_F(QdText, WrappersWalkALine) {
  std::string errmes;
  bool found = false;
  int32_t ts = 0, te = 0;
  std::vector<std::string> words;
  const std::string line = "  abc  def";
  // The next search begins right after the last word; the start may lie past the end of the line,
  // which gives found false and ends the loop.
  for (int32_t p = 1; ; p = te + 1) {
    qdgnwl(line, p, found, ts, te, errmes);
    if (!found) break;
    // Turns positions from 1 with an inclusive end into offset and length: 3 and 5 become
    // substr(2, 3), "abc".
    words.push_back(line.substr(ts - 1, te - ts + 1));
  }
  EXPECT_EQ(words, (std::vector<std::string>{"abc", "def"}));
  qdgnw2("key=value", 4, true, "=", found, ts, te, errmes);
  EXPECT_TRUE(found);
  EXPECT_EQ(ts, 4);
  EXPECT_EQ(te, 4);
}

TEST_F(QdText, UnmatchedQuoteIsReported) {
  for (const char* line : {"a \"bc", "abc \""}) {
    SCOPED_TRACE(line);
    bool found = true;
    int32_t ts = 0, te = 0;
    std::string errmes;
    // find counts from 0 and the routine from 1. The search starts on the quote itself, since a
    // quote within a word would not open a quoted text.
    const int32_t qpos = static_cast<int32_t>(std::string(line).find('"')) + 1;
    const std::string out = stdout_of([&] {
      qdgnw3(line, qpos, false, " ", true, found, ts, te, errmes);
    });
    EXPECT_FALSE(found);
    EXPECT_THAT(out, HasSubstr(" %% No matching quote for quote in position " + std::to_string(qpos) + "."))
        << out;
    // The question mark follows qpos blanks, which puts it under the quote in a line printed with
    // the terminal's one leading blank.
    EXPECT_THAT(out, HasSubstr(std::string(static_cast<size_t>(qpos), ' ') + "?")) << out;
  }
}

struct int_case {
  const char* text;
  bool isint;
  int32_t value;
  const char* mess;  // what qdctip2 says (trimmed)
};

TEST_F(QdText, TextToNonNegativeInteger) {
  // Trailing blanks are ignored, leading ones are not, and an empty text is reported as if a blank
  // had been found. Leading zeros do not count towards the size. 2147483648 is one too large, and
  // 26 digits, more than 64 bits hold, must still be seen as too large and not wrap round.
  const int_case cases[] = {
      {"123", true, 123, ""},
      {"12a", false, -1, "found a which is not a digit"},
      {"2147483647", true, 2147483647, ""},
      {"2147483648", false, -1, "largest integer allowed is 2147483647"},
      {"99999999999", false, -1, "largest integer allowed is 2147483647"},
      {"99999999999999999999999999", false, -1, "largest integer allowed is 2147483647"},
      {"007", true, 7, ""},
      {"0000000000000123", true, 123, ""},
      {"12   ", true, 12, ""},
      {" 12", false, -1, "found   which is not a digit"},
      {"   ", false, -1, "found   which is not a digit"},
      {"", false, -1, "found   which is not a digit"},
      {"-1", false, -1, "found - which is not a digit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string errmes(70, ' ');
    bool isint = !c.isint;
    int32_t value = 99;
    qdctip(c.text, isint, value, errmes);
    EXPECT_EQ(isint, c.isint);
    EXPECT_EQ(value, c.value);

    bool alldigits = false, toolarge = false;
    // The x filling shows that the whole message field is rewritten: a short or empty message is
    // padded with blanks to 60.
    std::string mess(60, 'x');
    qdctip2(c.text, alldigits, toolarge, mess, value, errmes);
    EXPECT_EQ(mess.size(), 60u);
    // For a field of blanks find_last_not_of gives npos, and npos + 1 is 0, so substr yields the
    // empty text expected for a good number.
    EXPECT_EQ(mess.substr(0, mess.find_last_not_of(' ') + 1), c.mess);
    // toolarge tells a number out of range from a text that is no number, a difference qdctip does
    // not report.
    EXPECT_EQ(toolarge, std::string(c.mess).starts_with("largest"));
    EXPECT_EQ(errmes, std::string(70, ' '));
  }
}

TEST_F(QdText, SignedAnd64BitIntegers) {
  std::string errmes;
  bool ok = false;
  int32_t v = 0;
  const std::pair<const char*, int32_t> good[] = {{"-12", -12}, {"12", 12}, {"-2147483647", -2147483647}};
  for (const auto& [t, want] : good) {
    qdctai(t, ok, v, errmes);
    EXPECT_TRUE(ok) << t;
    EXPECT_EQ(v, want) << t;
  }
  // One minus directly before the digits is accepted; a plus sign, a second minus or a blank
  // between is not.
  for (const char* t : {"+12", "-", "--1", "- 1"}) {
    qdctai(t, ok, v, errmes);
    EXPECT_FALSE(ok) << t;
    // A failed text leaves -1, which is also a valid signed value, so ok has to be looked at and
    // not the number.
    EXPECT_EQ(v, -1) << t;
  }
  int64_t v8 = 0;
  qdcti8p("9223372036854775807  ", ok, v8, errmes);
  EXPECT_TRUE(ok);
  EXPECT_EQ(v8, INT64_MAX);
  // 9223372036854775808 is INT64_MAX plus one. On failure this routine leaves 0, not the -1 of the
  // 32-bit ones.
  for (const char* t : {"9223372036854775808", "1 2", "", "x"}) {
    qdcti8p(t, ok, v8, errmes);
    EXPECT_FALSE(ok) << t;
    EXPECT_EQ(v8, 0) << t;
  }
  EXPECT_EQ(errmes, "");
}

TEST_F(QdText, AllDigits) {
  // Trailing blanks are allowed, an inner one is not, and a text without a single digit is false
  // although nothing in it is wrong.
  const std::pair<const char*, bool> cases[] = {
      {"2019", true}, {"2019   ", true}, {"20 19", false}, {"2a", false}, {"   ", false}, {"", false}};
  for (const auto& [t, want] : cases) {
    std::string errmes;
    bool all = !want;
    qdalldg(t, all, errmes);
    EXPECT_EQ(all, want) << '"' << t << '"';
  }
}

TEST_F(QdText, RawIntegerReadingIsRangeChecked) {
  struct c32 {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Unlike qdctip, this reading skips leading blanks and ends at a comma, so "42,7" gives 42.
  // Negative numbers are refused.
  const c32 cases[] = {{"42", true, 42},         {"  42 ", true, 42},   {"42,7", true, 42},
                       {"2147483647", true, 2147483647},             {"5000000000", false, 0},
                       {"-5", false, 0},          {"abc", false, 0},    {"   ", false, 0},
                       {"4.5", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string errmes(70, ' ');
    int32_t v = 0;
    const std::string out = stdout_of([&] { qdchti(c.text, v, errmes); });
    if (c.ok) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(errmes, std::string(70, ' '));
    } else {
      EXPECT_EQ(errmes[0], 'E');
      // 705032704 is 5000000000 minus 4294967296, the value that would be left if the number were
      // cut to 32 bits.
      EXPECT_NE(v, 705032704);
      EXPECT_THAT(out, HasSubstr("QDCHTI")) << out;
    }
  }
  std::string errmes;
  int64_t v8 = 0;
  qdchti8("5000000000", v8, errmes);
  EXPECT_EQ(v8, 5000000000);
  EXPECT_EQ(errmes, "");
  stdout_of([&] { qdchti8("99999999999999999999", v8, errmes); });
  // Twenty nines are digits throughout but exceed 64 bits; the overflow is reported with this same
  // text.
  EXPECT_EQ(errmes, "E-Character is not a digit");
}

TEST_F(QdText, RealFromText) {
  struct rc {
    const char* text;
    bool ok;
    float value;
  };
  // A blank or comma ends the number, but a letter stuck to it, as in "1.5x", spoils it. The
  // exponent may use D or have no letter at all, so "1.0+3" is 1000, and "2*4.5" is a repeat count
  // with the value 4.5. 1e39 lies above the largest float, about 3.4e38, and is refused, not
  // turned into infinity.
  const rc cases[] = {
      {"  2.5E1", true, 25.0f}, {"", false, 0},        {"   ", false, 0},
      {"abc", false, 0},        {"1", true, 1.0f},     {"2", true, 2.0f},
      {"-3.5", true, -3.5f},    {"1.5E-3", true, 1.5e-3f}, {"2.D0", true, 2.0f},
      {"12,5", true, 12.0f},    {"3.5 xyz", true, 3.5f}, {",", false, 0},
      {"1.5x", false, 0},       {"1e39", false, 0},    {"-1e39", false, 0},
      {".5", true, 0.5f},       {"1.0+3", true, 1000.0f}, {"1.5E", false, 0},
      {"inf", false, 0},        {"2*4.5", true, 4.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string errmes(70, ' ');
    bool ok = !c.ok;
    float v = 0;
    qdchtr(c.text, ok, v, errmes);
    EXPECT_EQ(ok, c.ok);
    // The value is compared after a success only; the test sets no rule for what v holds after a
    // failure.
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
    EXPECT_EQ(errmes, std::string(70, ' '));
  }
  std::string errmes;
  bool ok = false;
  double d = 0;
  qdchtdbl("0.1", ok, d, errmes);
  EXPECT_TRUE(ok);
  // An exact comparison is meant: 0.1 read by way of a float would give a different double.
  EXPECT_EQ(d, 0.1);
  // The text refused for a float above is within the range of a double; 1e400 is beyond that too.
  qdchtdbl("1e39", ok, d, errmes);
  EXPECT_TRUE(ok);
  EXPECT_EQ(d, 1e39);
  qdchtdbl("1e400", ok, d, errmes);
  EXPECT_FALSE(ok);
}

TEST_F(QdText, CommaListOfIntegers) {
  struct lc {
    const char* text;
    bool doneok;
    std::vector<int32_t> values;  // the values read, the failed one included
  };
  // An item that cannot be read is stored as -1 and counted, so "1,x" gives two values. An empty
  // item before a comma ends the reading uncounted: "1,,2" gives one value and ",1" none. The
  // blank in "1, 2" is a leading blank of the item and makes it fail.
  const lc cases[] = {
      {"1,2,3", true, {1, 2, 3}},
      {"10", true, {10}},
      {"1, 2", false, {1, -1}},
      {"1,,2", false, {1}},
      {"1,2,", false, {1, 2, -1}},
      {",1", false, {}},
      {"", false, {-1}},
      {"1,x", false, {1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<int32_t, 5> values{};
    int32_t n = -7;
    bool done = !c.doneok;
    std::string errmes;
    qdpli(c.text, 5, n, values, done, errmes);
    EXPECT_EQ(done, c.doneok);
    ASSERT_EQ(n, static_cast<int32_t>(c.values.size()));
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(values[i], c.values[i]);
  }
}

TEST_F(QdText, CommaListLimitsStop) {
  std::array<int32_t, 5> values{};
  int32_t n = 0;
  bool done = false;
  std::string errmes;
  // A third value against a limit of 2 stops the run. The inner stdout_of keeps the printed report
  // out of the test output, and errmes, captured by reference, still holds the message afterwards.
  expect_stop([&] { stdout_of([&] { qdpli("1,2,3", 2, n, values, done, errmes); }); });
  EXPECT_EQ(errmes, "E-MaxNumValues is not large enough");
  errmes.clear();
  const std::string long_text(129, '1');
  expect_stop([&] { stdout_of([&] { qdpli(long_text, 5, n, values, done, errmes); }); });
  EXPECT_EQ(errmes, "E-TempString is not long enough");
}

// A bounded list is parsed only within its bounds; beyond them it is refused without a
// stop, however long, and its items are counted for the caller's message.
TEST_F(QdText, BoundedCommaListRefusesLongListsWithoutStopping) {
  // items is the number of items in the text, also for a refused list, where no value is returned.
  struct bc {
    std::string text;
    bool doneok;
    std::vector<int32_t> values;
    int64_t items;
  };
  const bc cases[] = {
      {"3,5", true, {3, 5}, 2},
      {"4  ", true, {4}, 1},
      {"1,2,3", false, {}, 3},
      {std::string(20, '1') + "," + std::string(20, '2'), false, {}, 2},
      {"1," + std::string(130, '0'), false, {}, 2},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", false, {}, 21},
  };
  for (const auto& c : cases) {
    std::array<int32_t, 20> values{};
    int32_t n = -7;
    bool done = !c.doneok;
    std::string errmes;
    // At most 2 values and 40 characters are allowed here. Two items of 20 digits and a comma make
    // 41 characters, so that list is refused although its item count is fine.
    const int64_t items = qdpli_bounded(c.text, 2, 40, n, values, done, errmes);
    // The clamp keeps the range inside the array even if n comes back wrong, for instance still at
    // its preset -7.
    const std::vector<int32_t> got(values.begin(), values.begin() + std::clamp(n, 0, 20));
    // Comparing tuples checks the results together, the empty error text included: a refusal sets
    // no error.
    EXPECT_EQ(std::tuple(items, done, n, got, errmes),
              std::tuple(c.items, c.doneok, static_cast<int32_t>(c.values.size()), c.values, std::string()))
        << c.text;
  }
}

TEST_F(QdText, CharacterClassesAndCase) {
  std::string errmes;
  bool a = false;
  for (char c : std::string("0123456789")) {
    qdisdg(c, a, errmes);
    EXPECT_TRUE(a) << c;
  }
  // '/' and ':' are the ASCII neighbours of '0' and '9', so a limit off by one would show here.
  for (char c : std::string("a/ :")) {
    qdisdg(c, a, errmes);
    EXPECT_FALSE(a) << c;
  }
  for (char c : std::string("azAZ")) {
    qdislt(c, a, errmes);
    EXPECT_TRUE(a) << c;
  }
  // '@' comes just before 'A', and \xe9 is outside ASCII and negative where char is signed.
  for (char c : std::string("1_@ \xe9")) {
    qdislt(c, a, errmes);
    EXPECT_FALSE(a) << c;
  }

  std::string s = "aBc1_z ";
  wntrcs(s, "UPPER", errmes);
  EXPECT_EQ(s, "ABC1_Z ");
  // Trailing blanks in the type are ignored, and characters other than letters pass unchanged.
  wntrcs(s, "lower   ", errmes);
  EXPECT_EQ(s, "abc1_z ");
  std::string empty;
  // The empty text is dealt with before the type is looked at, so even an unknown type raises no
  // error.
  wntrcs(empty, "sideways", errmes);  // an empty text is left alone
  EXPECT_EQ(errmes, "");
  expect_stop([&] { stdout_of([&] { wntrcs(s, "", errmes); }); });
  EXPECT_EQ(errmes, "E - Empty TYPE");
  // The type must be wholly in upper or wholly in lower case; a mixed spelling is refused.
  expect_stop([&] { stdout_of([&] { wntrcs(s, "Upper", errmes); }); });
  EXPECT_EQ(errmes, "E - Invalid TYPE of case translation");
}

TEST_F(QdText, CaseBlindEquality) {
  struct ec {
    const char* a;
    const char* b;
    bool iccheq_result;
    bool icceq2_result;
  };
  // iccheq wants equal lengths, while icceq2 takes trailing blanks as absent. So "Abc" and "aBC  "
  // differ for the first and match for the second, and an empty text matches a blank one.
  const ec cases[] = {
      {"Abc", "aBC", true, true},
      {"Abc", "aBC  ", false, true},
      {"abc", "abc ", false, true},
      {"abc", "abd", false, false},
      {"a_1", "A_1", true, true},
      {"", "", true, true},
      {"", " ", false, true},
      {"ab", "abc", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "|" + c.b);
    std::string errmes;
    bool r = !c.iccheq_result;
    iccheq(c.a, c.b, r, errmes);
    EXPECT_EQ(r, c.iccheq_result);
    r = !c.icceq2_result;
    icceq2(c.a, c.b, r, errmes);
    EXPECT_EQ(r, c.icceq2_result);
  }
}

TEST_F(QdText, FillReplaceAndFind) {
  std::string errmes;
  std::string f(4, 'x');
  initch(f, "-", errmes);
  EXPECT_EQ(f, "----");
  expect_stop([&] { stdout_of([&] { initch(f, "ab", errmes); }); });
  EXPECT_EQ(errmes, "E-LEN(CH) not 1");

  errmes.clear();
  std::string path = "a b c   ";
  qdrcst(path, " ", "_", errmes);
  // Blanks are replaced up to the last other character; the three at the end are padding and stay.
  EXPECT_EQ(path, "a_b_c   ");  // only the trimmed part
  expect_stop([&] { stdout_of([&] { qdrcst(path, "ab", "_", errmes); }); });
  EXPECT_EQ(errmes, "E-Expect InChar and OutChar to be single characters");

  struct fc {
    const char* s;
    const char* d;
    bool found;
    int32_t pos;
  };
  // The last occurrence counts: "/" in "a/b/c" is at 4, and "aa" in "aaa" at 2, though it overlaps
  // an earlier match. Trailing blanks of the text are searched too. An empty search text is not
  // found, and the position is then 0.
  const fc finds[] = {{"a/b/c", "/", true, 4}, {"aaa", "aa", true, 2}, {"abc", "x", false, 0},
                      {"abc", "abcd", false, 0}, {"abc", "", false, 0}, {"x y ", " ", true, 4}};
  for (const auto& c : finds) {
    bool found = !c.found;
    int32_t pos = -5;
    qdfplc(c.s, c.d, found, pos, errmes);
    EXPECT_EQ(found, c.found) << c.s << "|" << c.d;
    EXPECT_EQ(pos, c.pos) << c.s << "|" << c.d;
  }
  EXPECT_EQ(nlfnam("abc  ", 512, errmes), 3);
  // A blank or empty name has length 1, not 0.
  EXPECT_EQ(nlfnam("   ", 512, errmes), 1);
  EXPECT_EQ(nlfnam("", 512, errmes), 1);
}

TEST_F(QdText, RemovingAndAddingQuotes) {
  // Double quotes are removed when they enclose at least one character and nothing but blanks
  // follows. The string keeps its length, the two freed positions becoming blanks at the end. An
  // empty pair, a lone quote and single quotes stay.
  const std::pair<const char*, const char*> omq[] = {
      {"\"abc\"   ", "abc     "},
      {"\"a b\"", "a b  "},
      {"\"abc\" x", "\"abc\" x"},
      {"\"\"   ", "\"\"   "},
      {"\"\"", "\"\""},
      {"abc", "abc"},
      {"\"abc", "\"abc"},
      {"'abc'", "'abc'"},
  };
  for (const auto& [in, want] : omq) {
    std::string s = in;
    std::string errmes;
    qdomq(s, errmes);
    EXPECT_EQ(s, want) << in;
  }

  std::string errmes;
  std::string out(12, 'x');
  qdadqn("\"a b\"  ", out, errmes);
  // A text already in quotes gets no second pair; its trailing blanks are dropped before the field
  // is padded.
  EXPECT_EQ(out, "\"a b\"       ");
  qdadqn("my file", out, errmes);
  EXPECT_EQ(out, "\"my file\"   ");
  qdadqn("", out, errmes);
  // An empty text is quoted as one blank, so the result never is a bare pair of quotes.
  EXPECT_EQ(out, "\" \"         ");
  std::string small(11, ' ');
  expect_stop([&] { stdout_of([&] { qdadqn("abcdefghij", small, errmes); }); });
  EXPECT_EQ(errmes, "E-OutputString too short");
  // Ten letters and two quotes need 12 positions. With 11, the text is written up to the last
  // letter, the closing quote is lost, and then the run stops.
  EXPECT_EQ(small, "\"abcdefghij");

  std::string huge(1025, 'a');
  expect_stop([&] { stdout_of([&] { qdomq(huge, errmes); }); });
  EXPECT_EQ(errmes, "E-NEWSTR not long enough");
}

TEST_F(QdText, ControlCharacters) {
  const std::string line = "a\tb";
  struct cc {
    const char* spstr;
    const char* igstr;
    const char* out;
    bool anycc;
    int32_t fstpos;
  };
  // Characters in spstr turn into blanks without being reported and those in igstr are kept. Other
  // control characters also turn into blanks, but set the flag and the position of the first, here
  // 2.
  const cc cases[] = {
      {"\t", "", "a b", false, 0},
      {"", "\t", "a\tb", false, 0},
      {"", "", "a b", true, 2},
  };
  for (const auto& c : cases) {
    std::string errmes;
    std::string out(5, 'x');
    bool any = !c.anycc;
    int32_t fst = -1;
    qdrmcc(line, c.spstr, c.igstr, out, any, fst, errmes);
    EXPECT_EQ(out, std::string(c.out) + "  ");
    EXPECT_EQ(any, c.anycc);
    EXPECT_EQ(fst, c.fstpos);
  }

  std::string errmes;
  std::string out(6, ' ');
  bool any = false;
  int32_t fst = 0, num = 0;
  // The length is given because the text is built from raw bytes. \x7f counts as a control
  // character too, so positions 2, 4 and 5 are replaced by the given '?', three in all.
  qdrmcc2(std::string("x\x01y\x7f\r", 5), "", "", '?', true, out, any, fst, num, errmes);
  EXPECT_EQ(out, "x?y?? ");
  EXPECT_TRUE(any);
  EXPECT_EQ(fst, 2);
  EXPECT_EQ(num, 3);
  std::string keep = "unchanged";
  // With the flag false the routine just looks and counts; the output string is not touched.
  qdrmcc2("a\x01", "", "", '?', false, keep, any, fst, num, errmes);
  EXPECT_EQ(keep, "unchanged");
  EXPECT_EQ(num, 1);
  std::string shortout(2, ' ');
  expect_stop([&] { stdout_of([&] { qdrmcc("abc", "", "", shortout, any, fst, errmes); }); });
  EXPECT_EQ(errmes, "E-OUTSTR not long enough");
}

}  // namespace
