#include "header_array/har_stream.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <map>

#include "core/unit_io.h"

namespace har_stream {

namespace {
// The current position of each unit, with the file it belongs to: a position kept for
// another file that was open on the unit before is not used.
struct unit_position {
  std::string file;
  int64_t pos = 1;
};
std::map<int32_t, unit_position>& positions() {
  static std::map<int32_t, unit_position> p;
  return p;
}

template <typename T>
T load(std::span<const std::byte> b, size_t at) {
  T v{};
  if (at + sizeof(T) <= b.size()) std::memcpy(&v, b.data() + at, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    // Header-array files are little-endian.
    auto* p = reinterpret_cast<unsigned char*>(&v);
    std::reverse(p, p + sizeof(T));
  }
  return v;
}

template <typename T>
void store(std::vector<std::byte>& buf, T v) {
  std::byte tmp[sizeof(T)];
  std::memcpy(tmp, &v, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(tmp, tmp + sizeof(T));
  buf.insert(buf.end(), tmp, tmp + sizeof(T));
}
}  // namespace

int64_t current_pos(int32_t unit) {
  auto it = positions().find(unit);
  if (it == positions().end() || it->second.file != unit_io::name_of(unit)) return 1;
  return it->second.pos;
}

void set_pos(int32_t unit, int64_t pos) { positions()[unit] = unit_position{unit_io::name_of(unit), pos}; }

int64_t file_size(int32_t unit) {
  const unit_io::unit_inquiry q = unit_io::inquire(unit);
  return q.size < 0 ? 0 : q.size;
}

std::string access_word(int32_t unit) {
  std::string a = unit_io::inquire(unit).access;
  for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return a;
}

void forget(int32_t unit) { positions().erase(unit); }
void reset_for_tests() { positions().clear(); }

int read_bytes(int32_t unit, int64_t pos, std::span<std::byte> data) {
  if (pos < 1) pos = current_pos(unit);
  if (data.empty()) {
    set_pos(unit, pos);
    return unit_io::iostat_ok;
  }
  const int ios = unit_io::read_stream(unit, pos, data);
  if (ios == unit_io::iostat_ok) set_pos(unit, pos + static_cast<int64_t>(data.size()));
  return ios;
}

int write_bytes(int32_t unit, int64_t pos, std::span<const std::byte> data) {
  if (pos < 1) pos = current_pos(unit);
  const int ios = data.empty() ? unit_io::iostat_ok : unit_io::write_stream(unit, pos, data);
  if (ios == unit_io::iostat_ok) set_pos(unit, pos + static_cast<int64_t>(data.size()));
  return ios;
}

void field_reader::bytes(std::span<std::byte> out) {
  if (ios_ != 0) {
    std::fill(out.begin(), out.end(), std::byte{0});
    return;
  }
  ios_ = read_bytes(unit_, 0, out);
  if (ios_ != 0) std::fill(out.begin(), out.end(), std::byte{0});
  consumed_ += static_cast<int64_t>(out.size());
}

int32_t field_reader::i32() {
  std::byte b[4];
  bytes(b);
  return load<int32_t>(b, 0);
}
int64_t field_reader::i64() {
  std::byte b[8];
  bytes(b);
  return load<int64_t>(b, 0);
}
float field_reader::f32() {
  std::byte b[4];
  bytes(b);
  return load<float>(b, 0);
}
double field_reader::f64() {
  std::byte b[8];
  bytes(b);
  return load<double>(b, 0);
}
bool field_reader::logical() { return i32() != 0; }
std::string field_reader::chars(int64_t n) {
  if (n <= 0) return {};
  std::vector<std::byte> b(static_cast<size_t>(n));
  bytes(b);
  std::string s(static_cast<size_t>(n), '\0');
  std::memcpy(s.data(), b.data(), s.size());
  return s;
}

record_builder& record_builder::i32(int32_t v) { store(buf_, v); return *this; }
record_builder& record_builder::i64(int64_t v) { store(buf_, v); return *this; }
record_builder& record_builder::f32(float v) { store(buf_, v); return *this; }
record_builder& record_builder::f64(double v) { store(buf_, v); return *this; }
record_builder& record_builder::logical(bool v) { store(buf_, static_cast<int32_t>(v ? 1 : 0)); return *this; }
record_builder& record_builder::chars(std::string_view text, size_t n) {
  for (size_t k = 0; k < n; ++k) buf_.push_back(static_cast<std::byte>(k < text.size() ? text[k] : ' '));
  return *this;
}
record_builder& record_builder::bytes(std::span<const std::byte> b) {
  buf_.insert(buf_.end(), b.begin(), b.end());
  return *this;
}

int write_framed(int32_t unit, std::span<const std::byte> payload) {
  std::vector<std::byte> rec;
  rec.reserve(payload.size() + 8);
  store(rec, static_cast<int32_t>(payload.size()));
  rec.insert(rec.end(), payload.begin(), payload.end());
  store(rec, static_cast<int32_t>(payload.size()));
  return write_bytes(unit, 0, rec);
}

int32_t get_i32(std::span<const std::byte> b, size_t at) { return load<int32_t>(b, at); }
int64_t get_i64(std::span<const std::byte> b, size_t at) { return load<int64_t>(b, at); }
float get_f32(std::span<const std::byte> b, size_t at) { return load<float>(b, at); }
double get_f64(std::span<const std::byte> b, size_t at) { return load<double>(b, at); }

framed_record read_framed(int32_t unit) {
  framed_record r;
  const int64_t pos = current_pos(unit);
  std::byte lb[4];
  r.ios = read_bytes(unit, pos, lb);
  if (r.ios != 0) return r;
  r.len = load<int32_t>(lb, 0);
  r.len1 = r.len;
  // A length that the file cannot hold is never used to size a buffer.
  if (r.len < 0 || pos + 8 + static_cast<int64_t>(r.len) - 1 > file_size(unit)) {
    r.ios = unit_io::iostat_end;
    return r;
  }
  r.payload.resize(static_cast<size_t>(r.len) + 4);
  r.ios = read_bytes(unit, pos + 4, r.payload);
  if (r.ios != 0) return r;
  r.len1 = load<int32_t>(r.payload, static_cast<size_t>(r.len));
  r.payload.resize(static_cast<size_t>(r.len));
  return r;
}

}  // namespace har_stream

namespace har_stream {
int64_t remaining(int32_t unit) {
  const int64_t r = file_size(unit) - current_pos(unit) + 1;
  return r < 0 ? 0 : r;
}
}  // namespace har_stream
