/*
 * Checks the m_str string operations: slicing, case mapping, unquoting, left adjustment, searching
 * and replacing. Positions count from 1 and a failed search yields -1. Most tests walk a table of
 * inputs and wanted results, and one compares the searches with a plain scan written out in the
 * test. Besides the text, several tests look at whether the result is initialised, because an
 * empty string and an uninitialised one give the same text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/m_str_search.h"

using m_str::str;

namespace {

// Copies the viewed bytes into a string of its own, so the result outlives a temporary str passed
// in. An uninitialised str comes out as "".
std::string text(const str& s) { return std::string(s.view()); }

TEST(MStrSearch, Slices) {
  struct sc {
    const char* s;
    int32_t istart;
    std::optional<int32_t> iend, stride;
    const char* want;
  };
  // Both ends are inclusive, and positions outside the text read as blanks: "abc" from 2 to 5
  // gives "bc" and two blanks. A stride of -2 from 5 to 1 visits 5, 3 and 1, giving "eca". A start
  // beyond the end gives an empty result that is still initialised.
  const sc cases[] = {
      {"abcdef", 2, 4, {}, "bcd"},  {"abcdef", 4, 3, {}, ""},     {"abc", 2, 5, {}, "bc  "},
      {"abcde", 1, 5, 2, "ace"},    {"abcde", 5, 1, -2, "eca"},   {"abcde", 3, {}, {}, "cde"},
      {"abc", 0, 2, {}, " ab"},     {"abcde", 1, 4, 2, "ac"},     {"", 1, {}, {}, ""},
      {"abcdef", 6, 1, -1, "fedcba"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " " + std::to_string(c.istart));
    const str r = m_str::slice(str(c.s), c.istart, c.iend, c.stride);
    EXPECT_TRUE(r.initialised());
    EXPECT_EQ(text(r), c.want);
  }
}

TEST(MStrSearch, CaseMapping) {
  // The two bytes above 127 must pass through both mappings unchanged.
  const str s(std::string_view("aBc1\xe9\xc9", 6));
  EXPECT_EQ(text(m_str::upper(s)), std::string("ABC1\xe9\xc9"));
  EXPECT_EQ(text(m_str::lower(s)), std::string("abc1\xe9\xc9"));
  EXPECT_EQ(text(m_str::upper(str(""))), "");
  EXPECT_TRUE(m_str::upper(str("")).initialised());
}

TEST(MStrSearch, Unquoting) {
  struct uc {
    const char* in;
    bool initialised;
    const char* out;
  };
  // An opening quote without the same quote at the end leaves the result uninitialised, whereas a
  // lone quote gives an initialised empty string. Text that does not begin with a quote is copied
  // as it is, even if it ends with one.
  const uc cases[] = {
      {"'x y'", true, "x y"}, {"\"x y\"", true, "x y"}, {"\"", true, ""},   {"''", true, ""},
      {"\"abc", false, ""},   {"'abc\"", false, ""},    {"abc", true, "abc"}, {"", true, ""},
      {"a'", true, "a'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // Starts with old content, so a failure that left the output alone would show.
    str out("left over");
    m_str::unquote_string(str(c.in), out);
    EXPECT_EQ(out.initialised(), c.initialised);
    EXPECT_EQ(text(out), c.out);
  }
}

TEST(MStrSearch, LeftAdjust) {
  EXPECT_EQ(text(m_str::adj_l(str("  ab c"))), "ab c  ");
  EXPECT_EQ(text(m_str::adj_l(str("abc"))), "abc");
  EXPECT_EQ(text(m_str::adj_l(str("   "))), "   ");
  EXPECT_FALSE(m_str::adj_l(str()).initialised());
}

TEST(MStrSearch, ForwardAndBackwardSearch) {
  struct fc {
    const char* s;
    const char* pat;
    std::optional<int32_t> start;
    int32_t left, right;  // lindex_str and rindex_str with the same start
  };
  // The start bounds where a match may begin: for "bc" in "abcabc" with start 4, forward finds 5
  // and backward finds 2. Start 99 gives -1 forward, while backward falls back to the last match
  // at 5. An empty pattern matches at the start itself.
  const fc cases[] = {
      {"abcabc", "bc", {}, 2, 5},     {"abcabc", "bc", 3, 5, 2},    {"abcabc", "bc", 4, 5, 2},
      {"abcabc", "bc", 5, 5, 5},      {"abcabc", "bc", 6, -1, 5},   {"ab", "abc", {}, -1, -1},
      {"abcabc", "x", {}, -1, -1},    {"abcabc", "", 3, 3, 3},      {"abcabc", "abcabc", {}, 1, 1},
      {"aaaa", "aa", {}, 1, 3},       {"aaaa", "aa", 2, 2, 2},      {"abcabc", "bc", 0, 2, -1},
      {"xabcabd", "abd", {}, 5, 5},   {"abcabc", "ca", {}, 3, 3},   {"abcabc", "bc", 99, -1, 5},
      {"ABCabc", "abc", {}, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.s) + "|" + c.pat + "|" + (c.start ? std::to_string(*c.start) : "-"));
    EXPECT_EQ(m_str::lindex_str(str(c.s), str(c.pat), c.start), c.left);
    EXPECT_EQ(m_str::rindex_str(str(c.s), str(c.pat), c.start), c.right);
    EXPECT_EQ(m_str::lindex_char(str(c.s), c.pat, c.start, true), c.left);
    EXPECT_EQ(m_str::rindex_char(str(c.s), c.pat, c.start, true), c.right);
  }
  // A trailing blank of the pattern takes part.
  EXPECT_EQ(m_str::lindex_char(str("ab abX ab "), "ab "), 1);
  EXPECT_EQ(m_str::lindex_char(str("ab abX ab "), "ab ", 2), 8);
  // The last "ab" has no blank after it, so the match at 1 is the last one.
  EXPECT_EQ(m_str::rindex_char(str("ab abX ab"), "ab "), 1);
}

// Every search agrees with a plain scan, over all starts, on texts with repeats.
TEST(MStrSearch, SearchesAgreeWithPlainScan) {
  const std::string texts[] = {"abracadabra", "aaabaaabaaa", "mississippi", "xyzzyx zz"};
  const std::string pats[] = {"a", "abra", "aa", "ssi", "zz", "issip", "ba", "q", "yx z"};
  for (const auto& t : texts) {
    const int32_t n = static_cast<int32_t>(t.size());
    for (const auto& p : pats) {
      const int32_t m = static_cast<int32_t>(p.size());
      for (int32_t start = 1; start <= n + 1; ++start) {
        int32_t want_l = -1, want_r = -1;
        for (int32_t k = start; k + m - 1 <= n; ++k)
          if (t.compare(k - 1, m, p) == 0) { want_l = k; break; }
        // Starts at the last place where the pattern still fits, so compare does not see a
        // shortened piece of text.
        for (int32_t k = std::min(start, n - m + 1); k >= 1; --k)
          if (t.compare(k - 1, m, p) == 0) { want_r = k; break; }
        ASSERT_EQ(m_str::lindex_str(str(t), str(p), start), want_l) << t << "|" << p << "|" << start;
        ASSERT_EQ(m_str::rindex_str(str(t), str(p), start), want_r) << t << "|" << p << "|" << start;
      }
    }
  }
}

TEST(MStrSearch, Replacing) {
  const str s("a-b-c-d");
  EXPECT_EQ(text(m_str::replace_char_char(s, "-", "+")), "a+b-c-d");
  EXPECT_EQ(text(m_str::replace_char_char(s, "-", "::", 2)), "a::b::c-d");
  EXPECT_EQ(text(m_str::replace_char_char(s, "-", "", 10)), "abcd");
  EXPECT_EQ(text(m_str::replace_char_char(s, "-", "+", 1, true)), "a-b-c+d");
  // The dashes stand at 2, 4 and 6. Going backward from 4 replaces those at 4 and 2; the forward
  // call below from 3 replaces those at 4 and 6. Text outside the searched part is kept.
  EXPECT_EQ(text(m_str::replace_char_char(s, "-", "+", 2, true, 4)), "a+b+c-d");
  EXPECT_EQ(text(m_str::replace_char_char(s, "-", "+", 5, false, 3)), "a-b+c+d");
  EXPECT_EQ(text(m_str::replace_str_str(s, str("x"), str("y"), 3)), "a-b-c-d");
  EXPECT_EQ(text(m_str::replace_str_char(str("aaaa"), str("aa"), "b", 5)), "bb");
  EXPECT_EQ(text(m_str::replace_char_str(str("aaaa"), "aa", str("b"), 5, true)), "bb");
  // Matches do not overlap and are taken from the end here: positions 2 and 3 become "b" and the
  // first "a" remains. A forward pass would give "ba".
  EXPECT_EQ(text(m_str::replace_char_char(str("aaa"), "aa", "b", 5, true)), "ab");
  EXPECT_EQ(text(m_str::replace_char_char(s, "", "+", 5)), "a-b-c-d");
  EXPECT_EQ(text(m_str::replace_char_char(s, "-", "+", 0)), "a-b-c-d");
}

}  // namespace
