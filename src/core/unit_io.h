// Unit-based record I/O under the unit table: every open file is known by a unit number.
// All file I/O is buffered; file positions are 64-bit. The terminal is standard output and
// is not a unit here. A unit has a form and an access kind:
// - formatted sequential: one record per line ("\n" line ends; a "\r" before the line
//   end is dropped on reading);
// - unformatted sequential: each record framed by its length in bytes as a 4-byte
//   little-endian integer before and after the data;
// - direct (formatted or unformatted): fixed-length records of recl bytes numbered from 1,
//   a shorter record padded with blanks (formatted) or zero bytes (unformatted);
// - unformatted stream: bytes at 1-based positions.
// A read never trusts a length word beyond the file: a damaged file gives an error status.
// Writes to a regular file (the LOG file apart) go behind the run: gathered into pieces that
// one writer thread (core/unit_writer.h) writes in order while the run goes on. Every other
// operation on the unit waits first until they are done; a write that failed behind is a
// failed write (iostat_write_failed, its reason in last_failure()) at the unit's next status
// and at every status after it, its close included.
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
constexpr int iostat_unsupported = 12;      // formatted stream access
constexpr int iostat_is_folder = 13;        // the name is a folder
constexpr int iostat_wrong_access = 14;     // operation not made for the unit's access kind
constexpr int iostat_bad_position = 15;     // record number or byte position below 1 or too large
constexpr int iostat_record_too_long = 16;  // data longer than the record length
constexpr int iostat_corrupt_record = 17;   // record framing damaged: a length word points past
                                            // the end of the file or disagrees with its twin
// Codes whose texts the I/O status report knows.
constexpr int iostat_wrong_form = 5001;     // record read or write of the other form
constexpr int iostat_past_end = 5008;       // direct record beyond the end of the file
constexpr int iostat_short_record = 5016;   // reading more bytes than the record holds

// The message text of an I/O status (empty for 0).
std::string iostat_text(int iostat);

struct open_options {
  std::string status = "unknown";   // "old", "new", "replace", "unknown", "scratch"
  std::string form = "formatted";   // "formatted" or "unformatted"
  std::string access = "sequential";
  std::string position = "asis";    // "asis", "rewind", "append"
  std::string action = "readwrite"; // "read", "write", "readwrite"
  int32_t recl = 0;                 // record length in bytes, required for direct access
};

// Opens `name` on `unit`; returns an I/O status and, for a failure, a message naming the
// file in `iomsg`. A unit already open is closed (kept) first. Specifier values are
// compared without regard to case and trailing blanks. Before a file is created or
// replaced it is compared with every file the run reads (core/run_inputs.h): one of them
// stops the run before anything is written. An existing file replaced by a unit that may
// write it is cut behind the run (empty to the run at once; a failure of the cut is a failed
// write behind, given by the unit's next status).
int open(int32_t unit, std::string_view name, const open_options& opts, std::string& iomsg);
// Closes the unit; deletes the file when `delete_file` (a scratch file always; only files
// are deleted, never a device or pipe named as one). The unit is gone afterwards even when
// closing fails: a failed close is final (the data not yet written are lost), its reason
// in last_failure(). Closing a unit that is not open does nothing. Returns an I/O status.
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
// The number of the formatted record last read on the unit, counted from the open or the
// last rewind (a backspace steps back one); 0 for a unit that is not open.
int64_t lines_read(int32_t unit);
// Sequential units: back to the start. Other units: nothing to do but checks. What was
// written is flushed first (a failure: iostat_write_failed, its reason in last_failure()).
int rewind(int32_t unit);
int flush(int32_t unit);
// Unformatted sequential records: each record framed by its length in bytes as a 4-byte
// little-endian integer before and after the data.
int write_record(int32_t unit, std::span<const std::byte> data);
// Records of 2^31 bytes or more cannot be framed (iostat_record_too_long).
int write_record(int32_t unit, std::span<const std::byte> data);
// Reads the next record whole; iostat_end after the last one; iostat_corrupt_record (the
// position unchanged) when its framing is damaged.
int read_record(int32_t unit, std::vector<std::byte>& data);
// Steps back over the record just read or written (sequential access, either form).
// After an end of file it only cancels the end, as the next read then gives the last
// record's successor again.
int backspace(int32_t unit);
// Positions after the last record (to append).
int position_end(int32_t unit);
// Direct access: fixed-length records of recl bytes numbered from 1. A write shorter than
// recl is padded; a read takes the first data.size() bytes of the record (at most recl),
// iostat_past_end when the record lies beyond the end of the file.
int write_direct(int32_t unit, int64_t rec, std::span<const std::byte> data);
int read_direct(int32_t unit, int64_t rec, std::span<std::byte> data);
// Stream access: bytes at 1-based positions. Writing beyond the end leaves zero bytes in
// the gap; a read that would pass the end of the file gives iostat_end and reads nothing.
int write_stream(int32_t unit, int64_t pos, std::span<const std::byte> data);
int read_stream(int32_t unit, int64_t pos, std::span<std::byte> data);
// Stream access, gathered and scattered: the pieces are written (filled) one after another
// from pos, in as few system calls as the system allows, without a copy through a buffer.
// The statuses are those of write_stream and read_stream for the pieces' bytes as one
// span; a read that would pass the end of the file gives iostat_end and reads nothing.
int write_stream_gather(int32_t unit, int64_t pos, std::span<const std::span<const std::byte>> pieces);
int read_stream_scatter(int32_t unit, int64_t pos, std::span<const std::span<std::byte>> pieces);
// Stream access: asks the file system to set aside the room of n bytes from pos that are
// about to be written, so that a large write does not reserve it a block at a time. Only
// a hint: the size and contents of the file stay as they are, and a refusal is ignored.
void reserve_stream(int32_t unit, int64_t pos, int64_t n);

struct unit_inquiry {
  bool open = false;
  std::string name;      // absolute path
  std::string form;      // "formatted" / "unformatted"
  std::string access;    // "sequential" / "direct" / "stream"
  int32_t recl = 0;
  int64_t size = -1;     // file size in bytes
};
unit_inquiry inquire(int32_t unit);
// Inquiry by name: whether a file of that name exists and the unit that has it open (0).
struct name_inquiry {
  bool exists = false;
  bool open = false;
  int32_t unit = 0;
};
name_inquiry inquire(std::string_view name);

// Closes every unit (keeping the files, deleting scratch files) and ends the writer and
// releaser threads; for tests and the end of the process.
void close_all();
// The unit's writes go to its file in place from now on, in order with the terminal (the
// LOG file before the run knows it as its LOG file); what is behind is written first, a
// failure of it given by the unit's next status.
void write_in_place(int32_t unit);
// Waits until every write behind the run is done, so that the files hold what was written
// (before another program is started or a file is read by name). A write that failed
// behind is given by its unit's next status.
void settle_writes();
// The bytes of the buffers that writing behind the run takes at most: those the units
// gathering at once held, and one piece the writer thread writes. The buffers the writer's
// queue holds beyond it depend on how fast the disk takes them and are not counted.
int64_t behind_buffer_bytes();

// Writes one line to the terminal (standard output).
void terminal_write_line(std::string_view line);
void terminal_flush();
// The first failed write to standard output ("standard output: <reason>"), empty when
// none: the run cannot end as a success after it.
std::string terminal_failure();
// The first write behind the run that failed on a file the run keeps ("<file>: <reason>";
// a file deleted at its close does not count), empty when none; waits for the writes still
// behind first. The run cannot end as a success after one, whether or not its caller was
// given the failure.
std::string lost_write();

// The last failure that came from the system (open, write, flush, close, delete):
// "<file>: <reason>", and its error number; empty and 0 when none.
std::string last_failure();
int last_errno();
// The file of the last failure (absolute name), empty when none.
std::string last_failure_file();
// Whether a failure with this error number cannot change by trying again: no permission,
// read-only file system, no such folder, name too long, a folder, a link loop.
bool retry_cannot_help(int errnum);

// Fault injection for tests: a full disk or a read-only folder where neither can be made.
struct fault_injection {
  int create_errno = 0;  // an open that would create or replace a file fails with it
  int flush_errno = 0;   // flushing or closing a unit open for writing fails with it
  // A disk that fills: the bytes written to files from now on may reach disk_room, and a
  // write that does not fit fails with ENOSPC, as does every write after it. Negative:
  // no limit.
  int64_t disk_room = -1;
  // A write that the writer thread performs fails with it (a failure found behind the
  // run, given by the unit's next status).
  int behind_errno = 0;
  // A slow disk: each write behind the run, and each release of a deleted file, takes
  // this many microseconds more.
  int slow_write_us = 0;
  // Cutting a replaced file's old bytes off behind the run fails with it (given, as a
  // failed write behind, by the unit's next status).
  int cut_errno = 0;
  // A disk without room until the files deleted before are let go: a write behind the run
  // finds it full while the releaser still has files to let go.
  bool full_while_releasing = false;
  // When given, the faults above (but create_errno) hit only the files whose name ends
  // with it ("kopa.dis"); the other files are written as usual.
  std::string full_file;
  void reset() { *this = fault_injection{}; }
};
extern fault_injection faults;

}  // namespace unit_io
