// Fixed-length text fields: a std::string stands for a blank-padded field whose declared
// length is its size. Only the blank (' ') pads a field; positions count from 1; letter
// case is ASCII only.
//
// Lifetime rule: every function that returns std::string_view returns a view into its
// argument and must not outlive it (do not keep the view of a temporary string). Every
// function that builds new text returns a std::string of its own. Functions taking a
// std::string& change that field in place.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace fixed_field {

// --- Views into the argument ---

// The text without its trailing blanks.
inline std::string_view rtrim(std::string_view s) {
  const size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view() : s.substr(0, n + 1);
}

// The text without its leading blanks.
inline std::string_view ltrim(std::string_view s) {
  const size_t n = s.find_first_not_of(' ');
  return n == std::string_view::npos ? std::string_view() : s.substr(n);
}

// The text without its leading and trailing blanks.
inline std::string_view trim(std::string_view s) { return ltrim(rtrim(s)); }

// --- Plain values ---

// Length without trailing blanks.
inline int32_t len_trim(std::string_view s) { return static_cast<int32_t>(rtrim(s).size()); }

inline bool is_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A status text whose first letter is 'E' reports an error.
inline bool starts_with_e(std::string_view s) { return !s.empty() && s[0] == 'E'; }

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// --- New text ---

// The text without its trailing blanks, as a string of its own.
inline std::string rtrim_copy(std::string_view s) { return std::string(rtrim(s)); }

// The text cut or blank-padded to `width` characters.
inline std::string fit(std::string_view s, size_t width) {
  std::string r(s.substr(0, std::min(s.size(), width)));
  r.resize(width, ' ');
  return r;
}

// Lower-case copy.
inline std::string lower(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), ascii_lower);
  return r;
}

// The integer right-aligned in `width` columns (wider when it needs more).
inline std::string int_field(int64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(v));
  return buf;
}

// --- Writes into a field ---

// Assignment to a fixed-length field: the field keeps its length, the text is cut or
// blank-padded.
inline void assign(std::string& field, std::string_view s) { field = fit(s, field.size()); }

// The text cut or blank-padded into a field of characters held elsewhere (the text may
// lie in the field itself).
inline void fit_into(std::span<char> field, std::string_view s) {
  const size_t n = std::min(s.size(), field.size());
  if (n > 0) std::memmove(field.data(), s.data(), n);
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), ' ');
}

// Puts `text` into a result field. A non-empty field is fixed-length (as `assign`); an
// empty field takes the text whole.
inline void put_result(std::string& field, std::string_view text) {
  if (field.empty())
    field.assign(text);
  else
    assign(field, text);
}

// The letter c, blank-padded to the field's length (at least 1 character).
inline void put_letter(std::string& field, char c) {
  field.assign(field.empty() ? 1 : field.size(), ' ');
  field[0] = c;
}

// Writes `text` into the field from position `pos` on, as far as the field reaches.
inline void put_at(std::string& field, int64_t pos, std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) {
    const int64_t p = pos + static_cast<int64_t>(k);
    if (p >= 1 && p <= static_cast<int64_t>(field.size())) field[static_cast<size_t>(p - 1)] = text[k];
  }
}

// Blanks the field from position `pos` to its end.
inline void blank_from(std::string& field, int64_t pos) {
  for (int64_t p = std::max<int64_t>(pos, 1); p <= static_cast<int64_t>(field.size()); ++p)
    field[static_cast<size_t>(p - 1)] = ' ';
}

}  // namespace fixed_field
