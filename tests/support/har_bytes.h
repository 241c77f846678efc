// Little-endian fields and framed records of header-array files, for hand-made files.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace har_bytes {
inline std::string i32(int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}
inline std::string i64(int64_t v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}
inline std::string f32(float v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}
inline std::string pad(std::string_view t, std::size_t n) {
  std::string s(t.substr(0, n));
  s.resize(n, ' ');
  return s;
}
// One framed record.
inline std::string rec(const std::string& body) {
  return i32(static_cast<int32_t>(body.size())) + body + i32(static_cast<int32_t>(body.size()));
}
inline int32_t get_i32(const std::string& s, std::size_t at) {
  int32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
inline int64_t get_i64(const std::string& s, std::size_t at) {
  int64_t v = 0;
  std::memcpy(&v, s.data() + at, 8);
  return v;
}
// Where the records of header `name` lie in a header-array file: the position of the
// first byte of each record's length field, from the name record on.
inline std::vector<std::size_t> records_of(const std::string& file, std::string_view name) {
  std::vector<std::size_t> out;
  for (std::size_t at = 0; at + 4 <= file.size(); at += 8 + static_cast<std::size_t>(get_i32(file, at))) {
    const bool name_record = get_i32(file, at) == 4;
    if (name_record && !out.empty()) break;
    if (name_record && pad(name, 4) == file.substr(at + 4, 4)) out.clear(), out.push_back(at);
    else if (!out.empty()) out.push_back(at);
  }
  return out;
}
// Overwrites bytes of the payload of record k (0: the name record) of a header; false when
// the header has no record k.
inline bool patch_record(std::string& file, std::string_view header, std::size_t k, std::size_t offset,
                         const std::string& bytes) {
  const std::vector<std::size_t> r = records_of(file, header);
  if (r.size() <= k) return false;
  file.replace(r[k] + 4 + offset, bytes.size(), bytes);
  return true;
}
// Takes header `header` (its name record and the records up to the next name record) out
// of a header-array file; false when the file has no such header.
inline bool remove_header(std::string& file, std::string_view header) {
  const std::vector<std::size_t> r = records_of(file, header);
  if (r.empty()) return false;
  const std::size_t end = r.back() + 8 + static_cast<std::size_t>(get_i32(file, r.back()));
  file.erase(r.front(), end - r.front());
  return true;
}
}  // namespace har_bytes
