// Exchange files written whole and renamed into place.
#include "core/exchange_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/state_registry.h"

namespace exchange_files {

// Writes line lists to a ".part" file next to the target and renames it into place, and reads such
// files back. The stamped write adds the shared run token as a last line, which the stamped read
// splits off again. The one-line, plain and stamped writers all end in the same rename step. A
// separate byte digest gives file contents a fixed-length text for comparison.
run_token_t run_token;

namespace {
const state_registry::registrar reg{state_registry::rank::core, "run_token", [] { run_token.reset(); }};
}  // namespace

bool of_this_run(std::string_view token) { return !run_token.token.empty() && token == run_token.token; }

bool publish_stamped(const std::string& path, std::vector<std::string> lines, std::string& reason) {
  // The list was passed by value, so the caller's own lines stay without the token line.
  if (!run_token.token.empty()) lines.push_back(std::string(token_line_start) + run_token.token);
  return publish_lines(path, lines, reason);
}

bool read_stamped(const std::string& path, std::vector<std::string>& lines, std::string& token) {
  lines.clear();
  token.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (in.bad()) return false;
  if (!lines.empty() && lines.back().starts_with(token_line_start)) {
    token = lines.back().substr(token_line_start.size());
    lines.pop_back();
  }
  return true;
}

bool publish_file(const std::string& from, const std::string& to, std::string& reason) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (!ec) return true;
  // The reason is taken before the removal below, which reuses and overwrites ec.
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
    // Buffered bytes go out here, so a failed write shows in the stream state before the rename.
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
    // The xor comes before the multiplication, as FNV-1a requires; the product wraps modulo 2^64.
    h_ ^= static_cast<uint64_t>(b);
    h_ *= 1099511628211ull;
  }
}

std::string hex_digits(uint64_t bits) {
  // Sixteen digits and the terminating null; 255 gives 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

std::string digest::text() const { return hex_digits(h_); }

std::string file_digest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  digest d;
  char buffer[65536];
  // A short last block fails the read but still has bytes to add: 70000 bytes come as 65536 and
  // 4464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    d.add(std::as_bytes(std::span<const char>(buffer, static_cast<size_t>(in.gcount()))));
    if (!in) break;
  }
  if (in.bad()) return {};
  return d.text();
}

}  // namespace exchange_files
