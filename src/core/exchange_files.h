// Exchange files between runs that read each other's files (a master and its servants):
// a file is written whole under a temporary name in its own folder and then renamed to
// its name, so that a reader that tests for the file never meets it half written.
// Every routine here returns its status in errmes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace exchange_files {

// The token of the master run that exchange files belong to: a master's own (made when it
// plans its servants), a servant's its master's (from its job file); empty in a run of
// neither kind and in a servant started without one. Every text file a servant writes
// back ends with the token line "run <token>", so that a master takes only the files of
// its own servants.
struct run_token_t {
  std::string token;
  void reset() { token.clear(); }
};
extern run_token_t run_token;
inline constexpr std::string_view token_line_start = "run ";
// Whether a file's token is this run's (never when this run has none).
bool of_this_run(std::string_view token);

// Writes the lines to `path` through "<path>.part" and a rename; false with the
// system's reason in `reason` when the file cannot be written (the temporary file is
// removed then).
bool publish_lines(const std::string& path, std::span<const std::string> lines, std::string& reason);
// One line.
bool publish_line(const std::string& path, std::string_view line, std::string& reason);
// The lines and, when this run has a token, the token line after them.
bool publish_stamped(const std::string& path, std::vector<std::string> lines, std::string& reason);
// The lines of a text exchange file before its token line, and the token (empty when the
// file has none); false when the file cannot be read.
bool read_stamped(const std::string& path, std::vector<std::string>& lines, std::string& token);
// Moves a complete file written under `from` to `to` (same folder); false with the reason.
bool publish_file(const std::string& from, const std::string& to, std::string& reason);
// 64 bits in 16 hexadecimal digits.
std::string hex_digits(uint64_t bits);
// A digest of bytes (64-bit FNV-1a), given in 16 hexadecimal digits, so that a reader can
// tell what it reads from what was written.
class digest {
 public:
  void add(std::span<const std::byte> bytes);
  std::string text() const;

 private:
  uint64_t h_ = 14695981039346656037ull;
};
// The digest of the file's bytes; empty when it cannot be read.
std::string file_digest(const std::string& path);

}  // namespace exchange_files
