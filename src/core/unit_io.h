// Unit-based record I/O under the unit table: every open file is known by a unit number.
// Formatted sequential files hold one record per line ("\n" line ends; a "\r" before the
// line end is dropped on reading). All file I/O is buffered. The terminal is standard
// output and is not a unit here.
//
// A unit keeps its form and access kind, so unformatted sequential records, direct
// access with fixed-length records and stream access can be added beside the formatted
// sequential records; opening with those is refused for now (iostat_unsupported).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>
#include <string>
#include <string_view>

namespace unit_io {

// I/O status codes: 0 success, -1 end of file, positive an error.
constexpr int iostat_ok = 0;
constexpr int iostat_end = -1;
// Errors.
constexpr int iostat_not_open = 1;          // the unit is not connected
constexpr int iostat_bad_option = 2;        // unknown specifier value or missing name
constexpr int iostat_not_found = 3;         // status "old" (or action "read") and no file
constexpr int iostat_exists = 4;            // status "new" and the file exists
constexpr int iostat_open_failed = 5;       // the system refused to open or create it
constexpr int iostat_in_use = 6;            // the file is open on another unit
constexpr int iostat_read_not_allowed = 7;  // reading a unit opened with action "write"
constexpr int iostat_write_not_allowed = 8; // writing a unit opened with action "read"
constexpr int iostat_read_failed = 9;
constexpr int iostat_write_failed = 10;
constexpr int iostat_delete_failed = 11;
constexpr int iostat_unsupported = 12;      // form or access not available yet
constexpr int iostat_is_folder = 13;        // the name is a folder

// The message text of an I/O status (empty for 0 and end of file has its own text).
std::string iostat_text(int iostat);

struct open_options {
  std::string status = "unknown";   // "old", "new", "replace", "unknown", "scratch"
  std::string form = "formatted";   // "formatted" or "unformatted"
  std::string access = "sequential";
  std::string position = "asis";    // "asis", "rewind", "append"
  std::string action = "readwrite"; // "read", "write", "readwrite"
  int32_t recl = 0;
};

// Opens `name` on `unit`; returns an I/O status and, for a failure, a message naming the
// file in `iomsg`. A unit already open is closed (kept) first. Specifier values are
// compared without regard to case and trailing blanks.
int open(int32_t unit, std::string_view name, const open_options& opts, std::string& iomsg);
// Closes the unit; deletes the file when `delete_file` (a scratch file always). Closing a
// unit that is not open does nothing. Returns an I/O status.
int close(int32_t unit, bool delete_file);
bool is_open(int32_t unit);
// The absolute name of the file open on the unit (empty when none).
std::string name_of(int32_t unit);
// The unit that has `name` open, or 0; names are compared as canonical absolute paths.
int32_t unit_of(std::string_view name);
// Writes one formatted record. A sequential write makes this record the last of the
// file: what followed the current position is cut off. Returns an I/O status.
int write_line(int32_t unit, std::string_view line);
// Reads one formatted record (without its line end). A last line without line end is
// still a record. Returns an I/O status (iostat_end after the last record).
int read_line(int32_t unit, std::string& line);
int rewind(int32_t unit);
int flush(int32_t unit);
// Unformatted sequential records: each record framed by its length in bytes as a 4-byte
// little-endian integer before and after the data.
int write_record(int32_t unit, std::span<const std::byte> data);
// Reads the next record whole; iostat_end after the last one.
int read_record(int32_t unit, std::vector<std::byte>& data);
// Steps back over the record just read or written (sequential access).
int backspace(int32_t unit);
// Positions after the last record (to append).
int position_end(int32_t unit);
// Direct access: fixed-length records of recl bytes numbered from 1.
int write_direct(int32_t unit, int64_t rec, std::span<const std::byte> data);
int read_direct(int32_t unit, int64_t rec, std::span<std::byte> data);
// Stream access: bytes at 1-based positions.
int write_stream(int32_t unit, int64_t pos, std::span<const std::byte> data);
int read_stream(int32_t unit, int64_t pos, std::span<std::byte> data);

struct unit_inquiry {
  bool open = false;
  std::string name;      // absolute path
  std::string form;      // "formatted" / "unformatted"
  std::string access;    // "sequential" / "direct" / "stream"
  int32_t recl = 0;
  int64_t size = -1;     // file size in bytes
};
unit_inquiry inquire(int32_t unit);

// Closes every unit (keeping the files, deleting scratch files); for tests and the end
// of the process.
void close_all();

// Writes one line to the terminal (standard output).
void terminal_write_line(std::string_view line);
void terminal_flush();

}  // namespace unit_io
