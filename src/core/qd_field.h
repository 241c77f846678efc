// Fixed-length text fields: a field keeps its declared length; what is written into it
// is cut to that length or padded with blanks. Positions count from 1.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace qd_field {

// Length without trailing blanks.
inline int32_t len_trim(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return static_cast<int32_t>(n);
}

inline std::string_view trimmed(std::string_view s) { return s.substr(0, len_trim(s)); }

// Replaces the whole field by `text`, blank-padded or cut to the field's length.
inline void set_field(std::string& field, std::string_view text) {
  const size_t n = std::min(field.size(), text.size());
  field.replace(0, n, text.substr(0, n));
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), ' ');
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

}  // namespace qd_field
