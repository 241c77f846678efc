// Small text helpers of the file layer: fixed-length result fields, trimming and the
// right-aligned integer fields of its messages.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace files_text {

// The text without trailing blanks.
inline std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

inline bool is_blank(std::string_view s) { return trim_right(s).empty(); }

// Puts `text` into a result field. A non-empty field is fixed-length: the text is
// blank-padded or cut to its current length. An empty field takes the text whole.
inline void put_field(std::string& field, std::string_view text) {
  if (field.empty()) {
    field.assign(text);
    return;
  }
  const std::size_t n = field.size();
  field.assign(text.substr(0, n));
  field.resize(n, ' ');
}

// The integer right-aligned in `width` columns (wider when it needs more).
inline std::string int_field(int64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(v));
  return buf;
}

inline bool starts_with_e(std::string_view errmes) { return !errmes.empty() && errmes[0] == 'E'; }

// Lower-case copy (ASCII letters only).
inline std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

}  // namespace files_text
