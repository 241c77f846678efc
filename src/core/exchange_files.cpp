// Exchange files written whole and renamed into place.
#include "core/exchange_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace exchange_files {

bool publish_file(const std::string& from, const std::string& to, std::string& reason) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (!ec) return true;
  reason = ec.message();
  std::filesystem::remove(from, ec);
  return false;
}

bool publish_lines(const std::string& path, std::span<const std::string> lines, std::string& reason) {
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) {
      reason = std::strerror(errno);
      return false;
    }
    for (const std::string& l : lines) out << l << '\n';
    out.flush();
    if (!out) {
      reason = std::strerror(errno);
      out.close();
      std::error_code ec;
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  return publish_file(part, path, reason);
}

bool publish_line(const std::string& path, std::string_view line, std::string& reason) {
  const std::string l(line);
  return publish_lines(path, std::span<const std::string>(&l, 1), reason);
}

void digest::add(std::span<const std::byte> bytes) {
  for (const std::byte b : bytes) {
    h_ ^= static_cast<uint64_t>(b);
    h_ *= 1099511628211ull;
  }
}

std::string digest::text() const {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h_));
  return text;
}

std::string file_digest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  digest d;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    d.add(std::as_bytes(std::span<const char>(buffer, static_cast<size_t>(in.gcount()))));
    if (!in) break;
  }
  if (in.bad()) return {};
  return d.text();
}

}  // namespace exchange_files
