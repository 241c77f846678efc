// Little-endian fields and framed records of header-array files, for hand-made files.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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
}  // namespace har_bytes
