// Unit-based record I/O under the unit table: every open file is known by a unit number.
// Formatted sequential files hold one record per line. The terminal is standard output
// and is not a unit here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace unit_io {

// I/O status codes: 0 success, -1 end of file, positive an error.
constexpr int iostat_ok = 0;
constexpr int iostat_end = -1;

struct open_options {
  std::string status = "unknown";   // "old", "new", "replace", "unknown", "scratch"
  std::string form = "formatted";   // "formatted" or "unformatted"
  std::string access = "sequential";
  std::string position = "asis";    // "asis", "rewind", "append"
  std::string action = "readwrite"; // "read", "write", "readwrite"
  int32_t recl = 0;
};

// Opens `name` on `unit`; returns an I/O status and a message for a failure.
int open(int32_t unit, std::string_view name, const open_options& opts, std::string& iomsg);
// Closes the unit; deletes the file when `delete_file`. Returns an I/O status.
int close(int32_t unit, bool delete_file);
bool is_open(int32_t unit);
// The name of the file open on the unit (empty when none).
std::string name_of(int32_t unit);
// The unit that has `name` open, or 0.
int32_t unit_of(std::string_view name);
// Writes one formatted record. Returns an I/O status.
int write_line(int32_t unit, std::string_view line);
// Reads one formatted record (without its line end). Returns an I/O status.
int read_line(int32_t unit, std::string& line);
int rewind(int32_t unit);
int flush(int32_t unit);
// Closes every unit (keeping the files); for tests and the end of the process.
void close_all();

// Writes one line to the terminal (standard output).
void terminal_write_line(std::string_view line);
void terminal_flush();

}  // namespace unit_io
