// Text searching (Boyer-Moore-Horspool forwards and backwards), slicing, case mapping,
// unquoting, replacing and left-adjusting of m_str::str.
#include "core/m_str_search.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace m_str {

namespace {

using bmh_table = std::array<int32_t, 256>;

// The cast to unsigned char keeps bytes above 127 from becoming negative table indices where char
// is signed. The position is not checked, so callers must keep it within 1 to the length.
inline unsigned char byte_at(std::string_view s, int64_t pos) {  // pos from 1
  return static_cast<unsigned char>(s[static_cast<size_t>(pos - 1)]);
}

// Each byte's entry is m minus its last position among the first m - 1 characters.
void init_bmh_table_forward(std::string_view pat, bmh_table& table) {
  const auto m = static_cast<int32_t>(pat.size());
  table.fill(m);
  // Ascending order lets a later occurrence overwrite an earlier one, which leaves the smallest
  // shift. The final character is left out because its entry would be 0 and the search would stop
  // advancing. For "abcab" the entries are a = 1, c = 2, b = 3 and 5 for every other byte.
  for (int32_t i = 1; i <= m - 1; ++i) table[byte_at(pat, i)] = m - i;
}

// Each byte's entry is its first position among characters 2 to m, less 1.
void init_bmh_table_backward(std::string_view pat, bmh_table& table) {
  const auto m = static_cast<int32_t>(pat.size());
  table.fill(m);
  // Descending order makes the occurrence nearest the front win, again the smallest shift.
  // Character 1 is left out, since its entry would be 0. For "abcab" this gives b = 1, c = 2, a =
  // 3 and 5 for other bytes.
  if (m >= 2)
    for (int32_t i = m; i >= 2; --i) table[byte_at(pat, i)] = i - 1;
}

// Compares from the window's last position leftwards; skips by the entry of the text
// byte under the window's last position.
int32_t bmh_search_forward(std::string_view str1, std::string_view pat, const bmh_table& table,
                           int32_t istart, bool ic) {
  (void)ic;
  const auto m = static_cast<int64_t>(pat.size());
  const auto n = static_cast<int64_t>(str1.size());
  // An empty pattern matches where the search starts; lindex_str has already made sure that istart
  // is at most one past the end of the text.
  if (m == 0) return istart;
  // k is the text position under the window's last character, held in 64 bits so that the sum and
  // later shifts cannot overflow.
  int64_t k = istart + m - 1;
  while (k <= n) {
    int64_t j = 0;
    while (j < m && byte_at(pat, m - j) == byte_at(str1, k - j)) ++j;
    if (j == m) return static_cast<int32_t>(k - m + 1);
    // Searching "xxabcab" for "abcab" starts at k = 5 on 'c', shifts by 2 to k = 7 and matches
    // there, so the result is 7 - 5 + 1 = 3.
    k += table[byte_at(str1, k)];
  }
  return -1;
}

// Mirror image: compares from the window's first position rightwards and moves back by
// the entry of the text byte under the window's first position.
int32_t bmh_search_backward(std::string_view str1, std::string_view pat, const bmh_table& table,
                            int32_t istart, bool ic) {
  (void)ic;
  const auto m = static_cast<int64_t>(pat.size());
  const auto n = static_cast<int64_t>(str1.size());
  // The window must fit in the text, so a start too far right is pulled back to n - m + 1. A
  // pattern longer than the text makes this 0 or less and the loop is skipped.
  int64_t s = std::min<int64_t>(n - m + 1, istart);
  while (s > 0) {
    int64_t j = 0;
    while (j < m && byte_at(str1, s + j) == byte_at(pat, 1 + j)) ++j;
    if (j == m) return static_cast<int32_t>(s);
    // An empty pattern has a table full of zeros but never gets here, because it matches at once
    // above.
    s -= table[byte_at(str1, s)];
  }
  return -1;
}

str map_bytes(const str& self, const std::array<int32_t, 256>& map) {
  // An uninitialised value stays uninitialised instead of becoming an empty text.
  if (!self.initialised()) return str();
  std::string out(self.view());
  for (char& c : out) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
  return str(out);
}

}  // namespace

str upper(const str& self) { return map_bytes(self, upper_map); }
str lower(const str& self) { return map_bytes(self, lower_map); }

str slice(const str& self, int32_t istart, std::optional<int32_t> iend,
          std::optional<int32_t> stride) {
  const std::string_view v = self.view();
  const int64_t n = static_cast<int64_t>(v.size());
  const int64_t last = iend.value_or(static_cast<int32_t>(n));
  const int64_t step = stride.value_or(1);
  if (step == 0) mstr_error_stop("slice with stride 0");
  // With istart 2, last 7 and step 2 this is (5 + 2) / 2 = 3, for positions 2, 4 and 6. A negative
  // step works too: from 5 to 1 by -2 gives (-4 - 2) / -2 = 3, for positions 5, 3 and 1.
  const int64_t count = (last - istart + step) / step;  // truncated towards zero
  if (count <= 0) return str(std::string_view());
  // Starting from blanks means the loop only has to copy the positions that exist.
  std::string out(static_cast<size_t>(count), ' ');
  int64_t p = istart;
  for (int64_t k = 0; k < count; ++k, p += step)
    if (p >= 1 && p <= n) out[static_cast<size_t>(k)] = v[static_cast<size_t>(p - 1)];
  return str(out);
}

void unquote_string(const str& str_in, str& str_out) {
  // Resetting the output first is what leaves it uninitialised on the paths below that assign
  // nothing. The two arguments must therefore be different objects.
  str_out = str();
  const std::string_view v = str_in.view();
  if (!str_in.initialised()) return;
  if (v.empty() || (v.front() != '"' && v.front() != '\'')) {
    str_out = str(v);
    return;
  }
  if (v.back() == v.front()) {
    const auto len = static_cast<int32_t>(v.size());
    // A text of 5 characters with its quotes yields positions 2 to 4. A lone quote character is
    // its own closing quote: slice(2, 0) has a negative count and gives a zero-length text.
    str_out = slice(str_in, 2, len - 1);
  }
}

str adj_l(const str& str1) {
  if (!str1.initialised()) return str();
  const std::string_view v = str1.view();
  // For an all-blank text the find returns npos; the minimum turns that into the full length, so
  // substr stays in range and the same number of blanks is put back.
  const size_t lead = std::min(v.find_first_not_of(' '), v.size());
  std::string out(v.substr(lead));
  out.append(lead, ' ');
  return str(out);
}

int32_t lindex_str(const str& self, const str& pat, std::optional<int32_t> start_pos,
                   std::optional<bool> ic) {
  const std::string_view text = self.view();
  const std::string_view p = pat.view();
  const int32_t start = std::max(start_pos.value_or(1), 1);
  // The pattern must fit between start and the end: with 5 characters, start 4 and a pattern of 3,
  // 5 < 6 gives -1. The sum is done in 64 bits so that a very large start cannot overflow.
  if (static_cast<int64_t>(text.size()) < static_cast<int64_t>(start) + static_cast<int64_t>(p.size()) - 1)
    return -1;
  bmh_table table;
  init_bmh_table_forward(p, table);
  return bmh_search_forward(text, p, table, start, ic.value_or(false));
}

int32_t rindex_str(const str& self, const str& pat, std::optional<int32_t> start_pos,
                   std::optional<bool> ic) {
  // start_pos is the last position at which a match may start.
  const std::string_view text = self.view();
  const std::string_view p = pat.view();
  bmh_table table;
  init_bmh_table_backward(p, table);
  // The start is passed on unclamped: the search cuts it down at the right end and returns -1 for
  // 0 or less, which replace_str_str relies on to end its backward loop.
  return bmh_search_backward(text, p, table, start_pos.value_or(self.length()),
                             ic.value_or(false));
}

int32_t lindex_char(const str& self, std::string_view pat, std::optional<int32_t> start_pos,
                    std::optional<bool> ic) {
  // The temporary pattern lives until the call returns, so the views taken of it inside lindex_str
  // stay valid.
  return lindex_str(self, str(pat), start_pos, ic);
}

int32_t rindex_char(const str& self, std::string_view pat, std::optional<int32_t> start_pos,
                    std::optional<bool> ic) {
  return rindex_str(self, str(pat), start_pos, ic);
}

str replace_str_str(const str& self, const str& pat, const str& subs,
                    std::optional<int32_t> max_rep, std::optional<bool> reverse,
                    std::optional<int32_t> start, std::optional<bool> ic) {
  const std::string_view text = self.view();
  const std::string_view p = pat.view();
  const auto m = static_cast<int32_t>(p.size());
  const bool back = reverse.value_or(false);
  const int32_t most = max_rep.value_or(1);
  std::vector<int32_t> hits;
  // An empty pattern would be found at the same position again and again, so it is kept out of the
  // loop.
  if (m > 0) {
    int32_t at = start.value_or(back ? self.length() : 1);
    while (static_cast<int32_t>(hits.size()) < most) {
      const int32_t hit = back ? rindex_str(self, pat, at, ic) : lindex_str(self, pat, at, ic);
      if (hit < 0) break;
      hits.push_back(hit);
      // Stepping by the whole pattern length keeps matches from overlapping. For "aa" in "aaaaa"
      // the forward search finds 1 and 3, the backward one 4 and 2. Searches run on the original
      // text, so inserted text is never searched.
      at = back ? hit - m : hit + m;
    }
  }
  if (hits.empty()) return self;
  // Backward hits arrive in descending order, but the copying below needs them ascending.
  std::sort(hits.begin(), hits.end());
  std::string out;
  // from is the 0-based offset of the first character not yet copied, while hits count from 1.
  // Replacing "bc" by "X" in "abcabc" with hits 2 and 5 copies "a", "X", moves from to 3, copies
  // "a", "X" and ends at 6, giving "aXaX".
  size_t from = 0;
  for (const int32_t h : hits) {
    out.append(text.substr(from, static_cast<size_t>(h - 1) - from));
    out.append(subs.view());
    from = static_cast<size_t>(h - 1 + m);
  }
  out.append(text.substr(from));
  return str(out);
}

str replace_str_char(const str& self, const str& pat, std::string_view subs,
                     std::optional<int32_t> max_rep, std::optional<bool> reverse,
                     std::optional<int32_t> start, std::optional<bool> ic) {
  return replace_str_str(self, pat, str(subs), max_rep, reverse, start, ic);
}

str replace_char_str(const str& self, std::string_view pat, const str& subs,
                     std::optional<int32_t> max_rep, std::optional<bool> reverse,
                     std::optional<int32_t> start, std::optional<bool> ic) {
  return replace_str_str(self, str(pat), subs, max_rep, reverse, start, ic);
}

str replace_char_char(const str& self, std::string_view pat, std::string_view subs,
                      std::optional<int32_t> max_rep, std::optional<bool> reverse,
                      std::optional<int32_t> start, std::optional<bool> ic) {
  return replace_str_str(self, str(pat), str(subs), max_rep, reverse, start, ic);
}

}  // namespace m_str
