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

namespace exchange_files {

// Writes the lines to `path` through "<path>.part" and a rename; false with the
// system's reason in `reason` when the file cannot be written (the temporary file is
// removed then).
bool publish_lines(const std::string& path, std::span<const std::string> lines, std::string& reason);
// One line.
bool publish_line(const std::string& path, std::string_view line, std::string& reason);
// Moves a complete file written under `from` to `to` (same folder); false with the reason.
bool publish_file(const std::string& from, const std::string& to, std::string& reason);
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
