// Small helpers for fixed-length text fields: a std::string stands for a blank-padded
// field whose declared length is its size.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

namespace fixed_field {

// The text without its trailing blanks.
inline std::string_view rtrim(std::string_view s) {
  const size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view() : s.substr(0, n + 1);
}

// The text without its trailing blanks, as a string of its own.
inline std::string trimmed(std::string_view s) { return std::string(rtrim(s)); }

// The text cut or blank-padded to `width` characters.
inline std::string fit(std::string_view s, size_t width) {
  std::string r(s.substr(0, std::min(s.size(), width)));
  r.resize(width, ' ');
  return r;
}

// Assignment to a fixed-length field: the field keeps its length, the text is cut or
// blank-padded.
inline void assign(std::string& field, std::string_view s) { field = fit(s, field.size()); }

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace fixed_field
