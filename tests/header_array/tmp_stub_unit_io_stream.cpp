// Temporary stand-in for the stream access of the unit layer until it is merged: byte
// reads and writes at 1-based positions on the file open on the unit.
#include <filesystem>
#include <fstream>

#include "core/unit_io.h"

namespace unit_io {

unit_inquiry inquire(int32_t unit) {
  unit_inquiry q;
  q.open = is_open(unit);
  if (!q.open) return q;
  q.name = name_of(unit);
  q.form = "unformatted";
  q.access = "stream";
  std::error_code ec;
  const auto sz = std::filesystem::file_size(q.name, ec);
  q.size = ec ? -1 : static_cast<int64_t>(sz);
  return q;
}

int read_stream(int32_t unit, int64_t pos, std::span<std::byte> data) {
  if (!is_open(unit)) return iostat_not_open;
  std::ifstream f(name_of(unit), std::ios::binary);
  f.seekg(pos - 1);
  f.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return f.gcount() == static_cast<std::streamsize>(data.size()) ? iostat_ok : iostat_end;
}

int write_stream(int32_t unit, int64_t pos, std::span<const std::byte> data) {
  if (!is_open(unit)) return iostat_not_open;
  std::fstream f(name_of(unit), std::ios::binary | std::ios::in | std::ios::out);
  if (!f) return iostat_write_failed;
  f.seekp(pos - 1);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return f ? iostat_ok : iostat_write_failed;
}

}  // namespace unit_io
