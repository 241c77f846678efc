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

std::string file_digest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  uint64_t h = 14695981039346656037ull;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      h ^= static_cast<unsigned char>(buffer[i]);
      h *= 1099511628211ull;
    }
    if (!in) break;
  }
  if (in.bad()) return {};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace exchange_files
