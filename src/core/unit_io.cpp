// The unit table over stdio streams: record layouts by form and access, 64-bit positioning,
// vectored stream transfers, writes behind the run, system-failure texts and the faults
// that tests inject.
#include "core/unit_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include "core/fixed_field.h"
#include "core/qdrcon.h"
#include "core/run_inputs.h"
#include "core/run_signals.h"
#include "core/state_registry.h"
#include "core/unit_writer.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#define KOPA_VECTORED_IO 1
#endif

namespace fs = std::filesystem;

namespace unit_io {
namespace {

constexpr std::size_t buffer_size = 64 * 1024;

enum class form_kind { formatted, unformatted };
enum class access_kind { sequential, direct, stream };
enum class last_op { none, read, write };

// One connected unit. Form and access select the record layout.
struct unit_record {
  std::string path;  // canonical absolute name
  std::FILE* fp = nullptr;
  form_kind form = form_kind::formatted;
  access_kind access = access_kind::sequential;
  bool can_read = true;
  bool can_write = true;
  bool scratch = false;
  int32_t recl = 0;
  last_op last = last_op::none;  // last sequential transfer (a write ends the file)
  bool at_end = false;           // a sequential read met the end of the file
  // Formatted sequential read-ahead: bytes rbuf[rpos, rlen) are read from the file but
  // not yet consumed.
  std::vector<char> rbuf;
  std::size_t rpos = 0;
  std::size_t rlen = 0;
  // Unformatted and direct units: the logical position, the stdio position and direction
  // (a seek is needed only when either changes) and the file size as written so far.
  int64_t pos = 0;
  int64_t fpos = -1;
  last_op dir = last_op::none;
  int64_t size = 0;
  // Formatted sequential: records read since the open or the last rewind (the number of
  // the record last read), for messages that name a line.
  int64_t lines = 0;
  // Writes behind the run (a unit that may write a regular file, but the LOG file): while
  // `behind`, the unit's writes since its last other operation are gathered in `piece`, to
  // go at byte offset piece_at, or handed to the writer thread, and the stdio stream holds
  // none of them and stands where they began.
  bool may_go_behind = false;
  bool behind = false;
  std::shared_ptr<unit_writer::behind_file> behind_file;  // made at the first write behind
  std::vector<char> piece;
  int64_t piece_at = 0;
  // A replaced file whose old bytes the writer thread cuts off, as its first job for the
  // file: until the unit settles, the file is to the run as empty as it will be. The cut
  // is handed over with the unit's first piece (`cut_pending` until then), so that a file
  // deleted before it needs none.
  bool cut_behind = false;
  bool cut_pending = false;
  // The file holds only what the unit wrote: the open created or replaced it.
  bool own_bytes = false;
};

struct unit_table {
  // Both end after every unit is closed; the releaser, which lets go of deleted files, after
  // the writer, whose writes may wait for the room it gives back.
  unit_writer::writer releaser{unit_writer::releaser_name};
  unit_writer::writer writer{unit_writer::thread_name, &releaser};
  std::map<int32_t, unit_record> units;
  ~unit_table();
};

unit_table& table() {
  static unit_table t;
  return t;
}

unit_writer::writer& writer() { return table().writer; }
unit_writer::writer& releaser() { return table().releaser; }

// Waits until the unit's writes behind the run are done (the stream then stands after
// them, as if it had written them) and gives the failure of one of them, or iostat_ok. A
// failure is kept: every later status of the unit gives it again, so that no operation
// after a lost write looks like a success.
int settle(unit_record& r);

// The end of the process: what is still behind is written before the files are closed.
unit_table::~unit_table() {
  for (auto& [u, rec] : units) {
    settle(rec);
    if (rec.fp) std::fclose(rec.fp);
    if (rec.scratch) {
      std::error_code ec;
      fs::remove(rec.path, ec);
    }
  }
}

// The last failure that came from the system.
struct failure_record {
  int errnum = 0;
  std::string file;
  std::string text;  // "<file>: <reason>"
  void reset() { *this = failure_record{}; }
};
failure_record last_system_failure;
// Standard output: the first failed write, kept until the end of the run.
failure_record terminal_failure_record;
// The first write behind the run that failed on a file the run keeps, kept until the end
// of the run.
failure_record lost_write_record;

const state_registry::registrar reg_failures{state_registry::rank::core, "unit_io failures", [] {
                                                last_system_failure.reset();
                                                terminal_failure_record.reset();
                                                lost_write_record.reset();
                                              }};

// Records errnum as the reason of a failure on `path` and returns `code`.
int system_failure(int code, const std::string& path, int errnum) {
  last_system_failure.errnum = errnum;
  last_system_failure.file = path;
  last_system_failure.text = path + ": " + std::strerror(errnum);
  return code;
}

// Whether the faults injected by a test hit the file `path`.
bool faulted(const std::string& path) {
  const std::string& f = faults.full_file;
  return f.empty() || (path.size() >= f.size() && path.compare(path.size() - f.size(), f.size(), f) == 0);
}

// Takes room for n more bytes on a disk that a test lets fill; false (errno ENOSPC) when
// they do not fit, and the disk stays full.
bool take_room(const std::string& path, std::size_t n) {
  if (faults.disk_room < 0 || !faulted(path)) return true;
  if (static_cast<uint64_t>(faults.disk_room) < n) {
    faults.disk_room = 0;
    errno = ENOSPC;
    return false;
  }
  faults.disk_room -= static_cast<int64_t>(n);
  return true;
}

unit_record* find(int32_t unit) {
  auto it = table().units.find(unit);
  return it == table().units.end() ? nullptr : &it->second;
}

int seek64(std::FILE* fp, int64_t pos) {
#ifdef _WIN32
  return _fseeki64(fp, pos, SEEK_SET);
#else
  return fseeko(fp, static_cast<off_t>(pos), SEEK_SET);
#endif
}

int seek64_end(std::FILE* fp) {
#ifdef _WIN32
  return _fseeki64(fp, 0, SEEK_END);
#else
  return fseeko(fp, 0, SEEK_END);
#endif
}

int64_t tell64(std::FILE* fp) {
#ifdef _WIN32
  return _ftelli64(fp);
#else
  return static_cast<int64_t>(ftello(fp));
#endif
}

// Lower case, trailing blanks removed: specifier values are compared like that.
std::string norm(std::string_view s) { return fixed_field::lower(fixed_field::trim(s)); }

std::string canonical_name(const fs::path& p) {
#if defined(__unix__) || defined(__APPLE__)
  // A file that exists: its canonical name at once, without a look at every folder first.
  if (!p.filename().empty()) {
    if (char* real = ::realpath(p.c_str(), nullptr)) {
      std::string name(real);
      std::free(real);
      return name;
    }
  }
#endif
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  if (ec) return p.string();
  fs::path c = fs::weakly_canonical(a, ec);
  return ec ? a.lexically_normal().string() : c.string();
}

// The unit whose file has this canonical name, or 0.
int32_t unit_with_path(const std::string& path) {
  for (const auto& [u, r] : table().units)
    if (r.path == path) return u;
  return 0;
}

// Whether the canonical name of `name` can be a unit's, looked at without finding it: when
// the name's last part is a plain name and not a symbolic link, that part ends the canonical
// name too, so a name no unit's file ends with is no unit's (one lstat instead of a walk
// over every folder of the name).
bool may_name_a_unit(const std::string& name) {
  const fs::path last = fs::path(name).filename();
  if (last.empty() || last == "." || last == "..") return true;
#if defined(__unix__) || defined(__APPLE__)
  struct stat link {};
  if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return true;
#else
  return true;
#endif
  const std::string& tail = last.native();
  for (const auto& [u, r] : table().units) {
    const std::string& p = r.path;
    if (p.size() > tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0 &&
        p[p.size() - tail.size() - 1] == fs::path::preferred_separator)
      return true;
  }
  return false;
}

std::string sys_text() { return std::strerror(errno); }

// Creates a new empty scratch file in the temporary folder.
bool make_scratch(std::string& path, std::string& iomsg) {
  static std::mt19937_64 gen{std::random_device{}()};
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  if (ec) dir = fs::current_path(ec);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "kopa_scratch_%016llx.tmp",
                  static_cast<unsigned long long>(gen()));
    fs::path p = dir / buf;
    std::FILE* f = std::fopen(p.string().c_str(), "wbx");
    if (f) {
      std::fclose(f);
      path = canonical_name(p);
      return true;
    }
    if (errno != EEXIST) break;
  }
  iomsg = "Cannot create scratch file in " + dir.string() + ": " + sys_text();
  return false;
}

// Logical position of a formatted sequential unit: the file position less unread
// read-ahead.
int64_t logical_pos(unit_record& r) {
  int64_t pos = tell64(r.fp);
  if (pos < 0) return pos;
  return pos - static_cast<int64_t>(r.rlen - r.rpos);
}

void drop_readahead(unit_record& r) { r.rpos = r.rlen = 0; }

// Cuts the file at `pos` when it is longer (a sequential write ends the file there).
bool cut_file(unit_record& r, int64_t pos) {
  if (r.cut_behind) return true;  // nothing of the old file is left after `pos`: it is cut behind
  std::error_code ec;
  auto size = fs::file_size(r.path, ec);
  if (!ec && size > static_cast<std::uintmax_t>(pos)) {
    if (std::fflush(r.fp) != 0) return false;
    fs::resize_file(r.path, static_cast<std::uintmax_t>(pos), ec);
    if (ec) return false;
  }
  return true;
}

// Before the first write after opening, reading or rewinding: move the file position to
// the logical one and cut the file there (a sequential write ends the file).
int begin_writing(unit_record& r) {
  r.at_end = false;
  if (r.last == last_op::write) return iostat_ok;
  if (r.form == form_kind::formatted) {
    int64_t pos = logical_pos(r);
    if (pos < 0 || seek64(r.fp, pos) != 0) return iostat_write_failed;
    drop_readahead(r);
    if (!cut_file(r, pos)) return iostat_write_failed;
    // A last line without line end gets one, so that the new record is not glued to it.
    if (pos > 0) {
      if (seek64(r.fp, pos - 1) != 0) return iostat_write_failed;
      const int c = std::fgetc(r.fp);
      std::clearerr(r.fp);
      if (seek64(r.fp, pos) != 0) return iostat_write_failed;
      if (c != '\n' && c != EOF && std::fputc('\n', r.fp) == EOF) return iostat_write_failed;
    }
  } else {
    if (r.size > r.pos) {
      if (!cut_file(r, r.pos)) return iostat_write_failed;
      r.size = r.pos;
      r.fpos = -1;  // the stdio position may lie past the new end
    }
  }
  r.last = last_op::write;
  return iostat_ok;
}

// Positions the stdio stream for a transfer in direction `dir` at `pos`; a seek happens
// only when the position or the direction changes, so that consecutive transfers stay
// inside the stdio buffer.
bool place(unit_record& r, int64_t pos, last_op dir) {
  if (r.fpos != pos || r.dir != dir) {
    if (seek64(r.fp, pos) != 0) {
      r.fpos = -1;
      return false;
    }
  }
  r.fpos = pos;
  r.dir = dir;
  return true;
}

bool read_at(unit_record& r, int64_t pos, void* buf, std::size_t n) {
  if (!place(r, pos, last_op::read)) return false;
  if (n == 0) return true;
  std::size_t got = std::fread(buf, 1, n, r.fp);
  r.fpos = pos + static_cast<int64_t>(got);
  if (got != n) {
    std::clearerr(r.fp);
    r.fpos = -1;
    return false;
  }
  return true;
}

// A failed write keeps the system's reason (last_failure).
bool write_at(unit_record& r, int64_t pos, const void* buf, std::size_t n) {
  errno = 0;
  if (!place(r, pos, last_op::write)) {
    system_failure(iostat_write_failed, r.path, errno != 0 ? errno : EIO);
    return false;
  }
  if (n == 0) return true;
  if (!take_room(r.path, n)) {
    system_failure(iostat_write_failed, r.path, ENOSPC);
    return false;
  }
  std::size_t put = std::fwrite(buf, 1, n, r.fp);
  if (put != n) {
    system_failure(iostat_write_failed, r.path, errno != 0 ? errno : EIO);
    std::clearerr(r.fp);
    r.fpos = -1;
    return false;
  }
  r.fpos = pos + static_cast<int64_t>(n);
  if (r.fpos > r.size) r.size = r.fpos;
  return true;
}

// Whether the unit holds the LOG file, which is written in place, in order with the terminal.
bool is_log_unit(int32_t unit) {
  const char c = qdrun.QDRCON[19];
  return (c == 'l' || c == 'b') && qdrun.QDRCNI[3] == unit;
}

// A descriptor of the stream's file for the writer threads (close-on-exec), or none.
std::shared_ptr<unit_writer::behind_file> duplicate_of(std::FILE* fp) {
  const int fd = ::fcntl(fileno(fp), F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? nullptr : std::make_shared<unit_writer::behind_file>(fd);
}

// Makes the unit's writes from here on go behind the run, from byte offset `at` (a
// formatted sequential unit: from its stream's position). Sets `behind` false when they
// stay in place. Returns an I/O status: the stream's own buffer must reach the file first.
int go_behind(int32_t unit, unit_record& r, int64_t at, bool& behind) {
  // A unit that has become the LOG file's goes on in place.
  if (r.behind && is_log_unit(unit)) {
    if (const int st = settle(r); st != iostat_ok) return st;
  }
  behind = r.behind;
  if (behind || !r.may_go_behind || is_log_unit(unit)) return iostat_ok;
  errno = 0;
  if (std::fflush(r.fp) != 0) return system_failure(iostat_write_failed, r.path, errno != 0 ? errno : EIO);
  if (r.form == form_kind::formatted && r.access == access_kind::sequential) {
    at = tell64(r.fp);
    if (at < 0) return iostat_ok;
  }
  if (!r.behind_file) {
    r.behind_file = duplicate_of(r.fp);
    if (!r.behind_file) return iostat_ok;
  }
  r.behind = behind = true;
  r.piece_at = at;
  return iostat_ok;
}

// The error number of the unit's first write behind the run that failed, 0 when none did.
int behind_error(const unit_record& r) {
  return r.behind_file ? r.behind_file->errnum.load(std::memory_order_acquire) : 0;
}

// Hands the cut of a replaced file's old bytes and the bytes gathered to the writer thread.
void hand_piece(unit_record& r) {
  if (r.cut_pending) {
    r.cut_pending = false;
    unit_writer::piece p;
    p.file = r.behind_file;
    p.cut = true;
    p.fault = faulted(r.path) ? faults.cut_errno : 0;
    writer().hand_over(std::move(p));
  }
  if (r.piece.empty()) return;
  const auto n = static_cast<int64_t>(r.piece.size());
  unit_writer::piece p;
  p.file = r.behind_file;
  p.at = r.piece_at;
  p.bytes = std::move(r.piece);
  p.fault = faulted(r.path) ? faults.behind_errno : 0;
  p.slow_us = faulted(r.path) ? faults.slow_write_us : 0;
  p.full_while_releasing = faulted(r.path) && faults.full_while_releasing;
  writer().hand_over(std::move(p));
  r.piece = std::vector<char>();
  r.piece_at += n;
}

// The most buffers the units writing behind the run held at once, for the memory report.
struct gathering_record {
  int64_t most = 0;
  void reset() { *this = gathering_record{}; }
};
gathering_record gathering;
const state_registry::registrar reg_gathering{state_registry::rank::core, "unit_io gathering",
                                              [] { gathering.reset(); }};

// A unit took a buffer to gather in: the units' buffers counted again.
void count_gathering() {
  int64_t held = 0;
  for (const auto& [unit, r] : table().units) held += static_cast<int64_t>(r.piece.capacity());
  gathering.most = std::max(gathering.most, held);
}

// Gathers n bytes to go at byte offset `at` of a unit that writes behind the run, handing
// over each full piece. A write behind that failed fails this one.
int put_behind(unit_record& r, int64_t at, const void* buf, std::size_t n) {
  if (const int err = behind_error(r); err != 0) return system_failure(iostat_write_failed, r.path, err);
  if (!r.piece.empty() && at != r.piece_at + static_cast<int64_t>(r.piece.size())) hand_piece(r);
  if (r.piece.empty()) r.piece_at = at;
  const char* b = static_cast<const char*>(buf);
  while (n > 0) {
    if (r.piece.capacity() == 0) {
      r.piece = writer().buffer();
      count_gathering();
    }
    const std::size_t k = std::min(n, unit_writer::piece_size - r.piece.size());
    r.piece.insert(r.piece.end(), b, b + k);
    b += k;
    n -= k;
    if (r.piece.size() >= unit_writer::piece_size) hand_piece(r);
  }
  return iostat_ok;
}

// write_at for a unit that may be writing behind the run.
bool put_at(unit_record& r, int64_t pos, const void* buf, std::size_t n) {
  if (!r.behind) return write_at(r, pos, buf, n);
  if (n == 0) return true;
  if (!take_room(r.path, n)) {
    system_failure(iostat_write_failed, r.path, ENOSPC);
    return false;
  }
  if (put_behind(r, pos, buf, n) != iostat_ok) return false;
  r.size = std::max(r.size, pos + static_cast<int64_t>(n));
  return true;
}

int settle(unit_record& r) {
  if (r.behind) {
    hand_piece(r);
    writer().wait_for(r.behind_file->last);
    writer().give_back(std::move(r.piece));
    r.piece = std::vector<char>();
    r.behind = false;
    r.cut_behind = false;
    if (r.form == form_kind::formatted && r.access == access_kind::sequential) {
      errno = 0;
      if (seek64(r.fp, r.piece_at) != 0) return system_failure(iostat_write_failed, r.path, errno != 0 ? errno : EIO);
    } else {
      r.fpos = -1;  // the stream is placed again at its next transfer
    }
  }
  const int err = behind_error(r);
  return err != 0 ? system_failure(iostat_write_failed, r.path, err) : iostat_ok;
}

// A replaced file opened without cutting it: its old bytes are cut off by the writer thread
// as its first job for the file (handed over with the unit's first piece), the unit's writes
// going behind the run from the start, or here when it cannot be. Returns the error number
// of a cut that failed here, or 0.
int cut_replaced_file(unit_record& r) {
  r.size = 0;
  if (r.may_go_behind && !r.behind_file) r.behind_file = duplicate_of(r.fp);
  if (!r.may_go_behind || !r.behind_file) {
    errno = 0;
    return ::ftruncate(fileno(r.fp), 0) == 0 ? 0 : (errno != 0 ? errno : EIO);
  }
  r.behind = r.cut_behind = r.cut_pending = true;
  r.piece_at = 0;
  return 0;
}

// Record lengths are 4-byte little-endian words whatever the machine's byte order.
void put_le32(unsigned char* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get_le32(const unsigned char* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Only files are ever deleted: a device, pipe or socket given as a file name stays.
bool is_deletable(const std::string& path) {
  std::error_code ec;
  const auto st = fs::symlink_status(path, ec);
  return !ec && (fs::is_regular_file(st) || fs::is_symlink(st));
}

// The flush or close fault a test injects for the unit, or 0.
int flush_fault(const unit_record& r) { return r.can_write && faulted(r.path) ? faults.flush_errno : 0; }

// A descriptor of the unit's file kept open across its deletion (the unit's duplicate for
// the writer thread, else a new one), or none when no descriptor is left.
std::shared_ptr<unit_writer::behind_file> kept_descriptor(unit_record& r) {
  if (r.behind_file) return std::move(r.behind_file);
  return r.fp ? duplicate_of(r.fp) : nullptr;
}

int close_record(unit_record& r, bool delete_file) {
  const bool deleting = (delete_file || r.scratch) && is_deletable(r.path);
  // A replaced file deleted before its old bytes were cut loses its name first: once no
  // name is left to it they need no cut (what the unit wrote still goes to it, its failure
  // given as before; another name still shows exactly the unit's bytes).
  std::error_code removal;
  const bool removed_first = deleting && r.cut_pending;
  if (removed_first) {
    fs::remove(r.path, removal);
    if (!removal && unit_writer::unnamed(fileno(r.fp))) r.cut_pending = false;
  }
  int st = settle(r);
  if (const int err = behind_error(r);
      err != 0 && !delete_file && !r.scratch && lost_write_record.errnum == 0) {
    lost_write_record.errnum = err;
    lost_write_record.file = r.path;
    lost_write_record.text = r.path + ": " + std::strerror(err);
  }
  // A file deleted here loses its name at once, but its last descriptor is let go by the
  // releaser thread once its writes are done (they are, once settled): the system releases
  // the file's pages and room with that last reference, and waits there for pages still
  // being written back (a previous run's output, or bytes the system began to write back at
  // a close). A file that holds only the unit's bytes has them dropped first, once no name
  // is left to it, so that none of them is written back at all.
  std::shared_ptr<unit_writer::behind_file> kept = deleting ? kept_descriptor(r) : nullptr;
  r.behind_file.reset();
  if (r.fp) {
    const int injected = flush_fault(r);
    errno = 0;
    if (std::fclose(r.fp) != 0) {
      if (st == iostat_ok) st = system_failure(iostat_write_failed, r.path, errno);
    } else if (injected != 0 && st == iostat_ok) {
      st = system_failure(iostat_write_failed, r.path, injected);
    }
  }
  r.fp = nullptr;
  if (deleting) {
    if (!removed_first) fs::remove(r.path, removal);
    if (removal && st == iostat_ok) st = system_failure(iostat_delete_failed, r.path, removal.value());
  }
  if (kept) {
    unit_writer::piece p;
    p.file = std::move(kept);
    p.release = true;
    p.cut = r.own_bytes;
    p.slow_us = faulted(r.path) ? faults.slow_write_us : 0;
    releaser().hand_over(std::move(p));
  }
  return st;
}

// Checks common to every transfer: the unit exists, allows the direction, and has the
// form and access the operation is made for.
int transfer_unit(int32_t unit, bool writing, form_kind form, access_kind access, unit_record*& r) {
  r = find(unit);
  if (!r) return iostat_not_open;
  if (writing && !r->can_write) return iostat_write_not_allowed;
  if (!writing && !r->can_read) return iostat_read_not_allowed;
  if (r->access != access) return iostat_wrong_access;
  if (r->form != form) return iostat_wrong_form;
  return iostat_ok;
}

// Byte offset of direct record `rec`, or -1 when it is out of range.
int64_t record_offset(const unit_record& r, int64_t rec) {
  if (rec < 1 || rec - 1 > (std::numeric_limits<int64_t>::max() - r.recl) / r.recl) return -1;
  return (rec - 1) * r.recl;
}

// Start of the formatted record that ends just before `pos` (searching backwards for the
// line end before it, in buffered blocks).
bool line_start_before(unit_record& r, int64_t pos, int64_t& start) {
  std::vector<char> buf(buffer_size);
  int64_t end = pos;
  bool skip_own_end = true;  // the record's own line end just before pos
  while (end > 0) {
    const int64_t from = end > static_cast<int64_t>(buffer_size) ? end - static_cast<int64_t>(buffer_size) : 0;
    const std::size_t n = static_cast<std::size_t>(end - from);
    if (seek64(r.fp, from) != 0 || std::fread(buf.data(), 1, n, r.fp) != n) {
      std::clearerr(r.fp);
      return false;
    }
    for (std::size_t i = n; i-- > 0;) {
      if (skip_own_end) {
        skip_own_end = false;
        if (buf[i] == '\n') continue;
      }
      if (buf[i] == '\n') {
        start = from + static_cast<int64_t>(i) + 1;
        return true;
      }
    }
    skip_own_end = false;
    end = from;
  }
  start = 0;
  return true;
}

}  // namespace

std::string iostat_text(int iostat) {
  switch (iostat) {
    case iostat_ok: return "";
    case iostat_end: return "end-of-file condition occurred";
    case iostat_not_open: return "Unit is not connected";
    case iostat_bad_option: return "Bad OPEN specifier";
    case iostat_not_found: return "File does not exist";
    case iostat_exists: return "File already exists";
    case iostat_open_failed: return "Cannot open file";
    case iostat_in_use: return "File already opened in another unit";
    case iostat_read_not_allowed: return "Cannot read from file opened for WRITE";
    case iostat_write_not_allowed: return "Cannot write to file opened for READ";
    case iostat_read_failed: return "Read error";
    case iostat_write_failed: return "Write error";
    case iostat_delete_failed: return "Cannot delete file";
    case iostat_unsupported: return "Formatted stream access is not supported";
    case iostat_is_folder: return "Name is a folder";
    case iostat_wrong_access: return "Operation not allowed for the unit's access kind";
    case iostat_bad_position: return "Record number or file position out of range";
    case iostat_record_too_long: return "Data longer than the record length";
    case iostat_corrupt_record:
      return "Damaged unformatted record: its length points past the end of the file or "
             "differs from its trailing length";
    case iostat_wrong_form: return "Tried formatted or unf read from opposite file type";
    case iostat_past_end: return "Tried to read past end-of-file record";
    case iostat_short_record: return "Attempted to read more data than exists in a record";
    default: return "I/O error " + std::to_string(iostat);
  }
}

int open(int32_t unit, std::string_view name, const open_options& opts, std::string& iomsg) {
  run_signals::act_if_pending();  // a recorded signal ends the run here
  const std::string status = norm(opts.status);
  const std::string form = norm(opts.form);
  const std::string access = norm(opts.access);
  const std::string position = norm(opts.position);
  const std::string action = norm(opts.action);
  auto fail = [&](int code, const std::string& detail) {
    iomsg = iostat_text(code);
    if (!detail.empty()) iomsg += ": " + detail;
    return code;
  };

  unit_record rec;
  if (form == "formatted") rec.form = form_kind::formatted;
  else if (form == "unformatted") rec.form = form_kind::unformatted;
  else return fail(iostat_bad_option, "FORM='" + opts.form + "'");
  if (access == "sequential") rec.access = access_kind::sequential;
  else if (access == "direct") rec.access = access_kind::direct;
  else if (access == "stream") rec.access = access_kind::stream;
  else return fail(iostat_bad_option, "ACCESS='" + opts.access + "'");
  if (rec.form == form_kind::formatted && rec.access == access_kind::stream)
    return fail(iostat_unsupported, "FORM='" + form + "', ACCESS='" + access + "'");
  if (rec.access == access_kind::direct && opts.recl < 1)
    return fail(iostat_bad_option, "RECL=" + std::to_string(opts.recl) + " for direct access");
  if (action == "read") rec.can_write = false;
  else if (action == "write") rec.can_read = false;
  else if (action != "readwrite") return fail(iostat_bad_option, "ACTION='" + opts.action + "'");
  if (position != "asis" && position != "rewind" && position != "append")
    return fail(iostat_bad_option, "POSITION='" + opts.position + "'");
  if (status != "old" && status != "new" && status != "replace" && status != "unknown" &&
      status != "scratch")
    return fail(iostat_bad_option, "STATUS='" + opts.status + "'");
  rec.recl = opts.recl;

  // A unit already connected is closed first (kept), as a new connection replaces it.
  if (unit_record* old = find(unit)) {
    close_record(*old, false);
    table().units.erase(unit);
  }

  std::error_code ec;
  // An existing file replaced by a unit that writes it: its old bytes are cut off behind the
  // run (the system drops the old file's cached pages in the call, which takes a while).
  bool cut_behind = false;
  if (status == "scratch") {
    if (!make_scratch(rec.path, iomsg)) return iostat_open_failed;
    rec.scratch = rec.own_bytes = true;
  } else {
    const std::string trimmed = fixed_field::rtrim_copy(name);
    if (trimmed.empty()) return fail(iostat_bad_option, "no file name");
    rec.path = canonical_name(fs::path(trimmed));
    const std::string& p = rec.path;
    if (int32_t other = unit_with_path(p); other != 0)
      return fail(iostat_in_use, p + " (unit " + std::to_string(other) + ")");
    auto st = fs::status(p, ec);
    bool exists = fs::exists(st);
    if (exists && fs::is_directory(st)) return fail(iostat_is_folder, p);
    if (status == "old" && !exists) return fail(iostat_not_found, p);
    if (status == "new" && exists) return fail(iostat_exists, p);
    if (status == "unknown" && !exists && !rec.can_write) return fail(iostat_not_found, p);
    if (status == "new" || status == "replace" || !exists) {
      // Nothing the run reads is ever replaced by a file it creates.
      run_inputs::refuse_replacing(p);
      rec.own_bytes = true;
      cut_behind = status == "replace" && exists && fs::is_regular_file(st) && rec.can_write &&
                   position != "append" && faults.create_errno == 0;
    }
    if ((status == "new" || status == "replace" || !exists) && !cut_behind) {
      std::FILE* f = faults.create_errno != 0 ? nullptr : std::fopen(p.c_str(), status == "new" ? "wbx" : "wb");
      if (!f) {
        const int err = faults.create_errno != 0 ? faults.create_errno : errno;
        system_failure(iostat_open_failed, p, err);
        return fail(status == "new" && err == EEXIST ? iostat_exists : iostat_open_failed,
                    p + ": " + std::strerror(err));
      }
      std::fclose(f);
    }
  }

  // A file opened for writing only still needs reading for the record framing checks of
  // backspace; the action decides what the caller may do.
  rec.fp = std::fopen(rec.path.c_str(), rec.can_write ? "r+b" : "rb");
  if (!rec.fp) {
    system_failure(iostat_open_failed, rec.path, errno);
    std::string detail = rec.path + ": " + sys_text();
    if (rec.scratch) fs::remove(rec.path, ec);
    return fail(iostat_open_failed, detail);
  }
  std::setvbuf(rec.fp, nullptr, _IOFBF, buffer_size);
  // Writes to a regular file may go behind the run; a device or pipe is written in place.
  struct stat file_status {};
  rec.may_go_behind = rec.can_write && ::fstat(fileno(rec.fp), &file_status) == 0 && S_ISREG(file_status.st_mode);
  const auto size = fs::file_size(rec.path, ec);
  rec.size = ec ? 0 : static_cast<int64_t>(size);
  if (cut_behind) {
    if (const int err = cut_replaced_file(rec); err != 0) {
      system_failure(iostat_open_failed, rec.path, err);
      std::string detail = rec.path + ": " + std::strerror(err);
      close_record(rec, false);  // a failed open leaves nothing connected
      return fail(iostat_open_failed, detail);
    }
  }
  if (position == "append") {
    if (rec.form == form_kind::formatted && rec.access == access_kind::sequential) {
      if (seek64_end(rec.fp) != 0) {
        std::string detail = rec.path + ": " + sys_text();
        close_record(rec, false);  // a failed open leaves nothing connected
        return fail(iostat_open_failed, detail);
      }
    } else {
      rec.pos = rec.size;
    }
  }
  table().units.emplace(unit, std::move(rec));
  return iostat_ok;
}

int close(int32_t unit, bool delete_file) {
  unit_record* r = find(unit);
  if (!r) return iostat_ok;
  int st = close_record(*r, delete_file);
  table().units.erase(unit);
  return st;
}

bool is_open(int32_t unit) { return find(unit) != nullptr; }

std::string name_of(int32_t unit) {
  unit_record* r = find(unit);
  return r ? r->path : std::string();
}

int32_t unit_of(std::string_view name) {
  if (table().units.empty()) return 0;
  const std::string trimmed = fixed_field::rtrim_copy(name);
  if (trimmed.empty()) return 0;
  if (!may_name_a_unit(trimmed)) return 0;
  return unit_with_path(canonical_name(fs::path(trimmed)));
}

int write_line(int32_t unit, std::string_view line) {
  run_signals::act_if_pending();  // a recorded signal ends the run here
  unit_record* r = nullptr;
  if (int st = transfer_unit(unit, true, form_kind::formatted, access_kind::sequential, r); st != 0)
    return st;
  errno = 0;
  if (int st = begin_writing(*r); st != iostat_ok) return system_failure(st, r->path, errno != 0 ? errno : EIO);
  if (!take_room(r->path, line.size() + 1)) return system_failure(iostat_write_failed, r->path, ENOSPC);
  bool behind = false;
  if (int st = go_behind(unit, *r, 0, behind); st != iostat_ok) return st;
  if (behind) {
    const int64_t at = r->piece_at + static_cast<int64_t>(r->piece.size());
    if (int st = put_behind(*r, at, line.data(), line.size()); st != iostat_ok) return st;
    return put_behind(*r, at + static_cast<int64_t>(line.size()), "\n", 1);
  }
  if (!line.empty() && std::fwrite(line.data(), 1, line.size(), r->fp) != line.size())
    return system_failure(iostat_write_failed, r->path, errno);
  if (std::fputc('\n', r->fp) == EOF) return system_failure(iostat_write_failed, r->path, errno);
  return iostat_ok;
}

int read_line(int32_t unit, std::string& line) {
  line.clear();
  unit_record* r = nullptr;
  if (int st = transfer_unit(unit, false, form_kind::formatted, access_kind::sequential, r); st != 0)
    return st;
  if (int st = settle(*r); st != iostat_ok) return st;
  // The last record written is the last of the file.
  if (r->last == last_op::write) {
    r->at_end = true;
    return iostat_end;
  }
  r->last = last_op::read;
  if (r->rbuf.empty()) r->rbuf.resize(buffer_size);
  bool got_any = false;
  for (;;) {
    if (r->rpos == r->rlen) {
      r->rpos = 0;
      r->rlen = std::fread(r->rbuf.data(), 1, r->rbuf.size(), r->fp);
      if (r->rlen == 0) {
        if (std::ferror(r->fp)) {
          std::clearerr(r->fp);
          return iostat_read_failed;
        }
        std::clearerr(r->fp);
        if (!got_any) {
          r->at_end = true;
          return iostat_end;
        }
        break;  // last line without line end
      }
    }
    got_any = true;
    const char* start = r->rbuf.data() + r->rpos;
    std::size_t avail = r->rlen - r->rpos;
    const void* nl = std::memchr(start, '\n', avail);
    if (nl) {
      std::size_t n = static_cast<const char*>(nl) - start;
      line.append(start, n);
      r->rpos += n + 1;
      break;
    }
    line.append(start, avail);
    r->rpos = r->rlen;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++r->lines;
  return iostat_ok;
}

int64_t lines_read(int32_t unit) {
  const unit_record* r = find(unit);
  return r ? r->lines : 0;
}

int rewind(int32_t unit) {
  unit_record* r = find(unit);
  if (!r) return iostat_not_open;
  if (int st = settle(*r); st != iostat_ok) return st;
  // What was written goes to the file first: a failure is a failed write, with its reason.
  if (r->can_write) {
    errno = 0;
    if (std::fflush(r->fp) != 0) return system_failure(iostat_write_failed, r->path, errno != 0 ? errno : EIO);
    if (const int injected = flush_fault(*r); injected != 0) return system_failure(iostat_write_failed, r->path, injected);
  }
  r->last = last_op::none;
  r->at_end = false;
  r->lines = 0;
  if (r->form == form_kind::formatted && r->access == access_kind::sequential) {
    if (seek64(r->fp, 0) != 0) return iostat_read_failed;
    drop_readahead(*r);
  } else {
    r->pos = 0;
  }
  return iostat_ok;
}

int flush(int32_t unit) {
  unit_record* r = find(unit);
  if (!r) return iostat_not_open;
  if (int st = settle(*r); st != iostat_ok) return st;
  if (std::fflush(r->fp) != 0) return system_failure(iostat_write_failed, r->path, errno);
  if (const int injected = flush_fault(*r); injected != 0) return system_failure(iostat_write_failed, r->path, injected);
  return iostat_ok;
}

int write_record(int32_t unit, std::span<const std::byte> data) {
  run_signals::act_if_pending();  // a recorded signal ends the run here
  unit_record* r = nullptr;
  if (int st = transfer_unit(unit, true, form_kind::unformatted, access_kind::sequential, r); st != 0)
    return st;
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    return iostat_record_too_long;
  errno = 0;
  if (int st = begin_writing(*r); st != iostat_ok) return system_failure(st, r->path, errno != 0 ? errno : EIO);
  bool behind = false;
  if (int st = go_behind(unit, *r, r->pos, behind); st != iostat_ok) return st;
  unsigned char len[4];
  put_le32(len, static_cast<uint32_t>(data.size()));
  const int64_t n = static_cast<int64_t>(data.size());
  if (!put_at(*r, r->pos, len, 4) || !put_at(*r, r->pos + 4, data.data(), data.size()) ||
      !put_at(*r, r->pos + 4 + n, len, 4))
    return iostat_write_failed;
  r->pos += n + 8;
  return iostat_ok;
}

int read_record(int32_t unit, std::vector<std::byte>& data) {
  data.clear();
  unit_record* r = nullptr;
  if (int st = transfer_unit(unit, false, form_kind::unformatted, access_kind::sequential, r); st != 0)
    return st;
  if (int st = settle(*r); st != iostat_ok) return st;
  if (r->last == last_op::write || r->pos >= r->size) {
    r->at_end = true;
    return iostat_end;
  }
  r->last = last_op::read;
  // The length words are checked against the file before anything is taken from them.
  const int64_t left = r->size - r->pos;
  if (left < 8) return iostat_corrupt_record;
  unsigned char len[4];
  if (!read_at(*r, r->pos, len, 4)) return iostat_read_failed;
  const int64_t n = static_cast<int32_t>(get_le32(len));
  if (n < 0 || n > left - 8) return iostat_corrupt_record;
  data.resize(static_cast<std::size_t>(n));
  unsigned char tail[4];
  if (!read_at(*r, r->pos + 4, data.data(), data.size()) || !read_at(*r, r->pos + 4 + n, tail, 4)) {
    data.clear();
    return iostat_read_failed;
  }
  if (get_le32(tail) != get_le32(len)) {
    data.clear();
    return iostat_corrupt_record;
  }
  r->pos += n + 8;
  return iostat_ok;
}

int backspace(int32_t unit) {
  unit_record* r = find(unit);
  if (!r) return iostat_not_open;
  if (r->access != access_kind::sequential) return iostat_wrong_access;
  if (int st = settle(*r); st != iostat_ok) return st;
  if (r->at_end) {
    // After an end of file only the end condition is taken back.
    r->at_end = false;
    if (r->form == form_kind::formatted) {
      // The stream may have been writing: settle it at the logical position for reading.
      if (std::fflush(r->fp) != 0) return iostat_write_failed;
      const int64_t pos = logical_pos(*r);
      if (pos < 0 || seek64(r->fp, pos) != 0) return iostat_read_failed;
      drop_readahead(*r);
    }
    r->last = last_op::none;
    return iostat_ok;
  }
  if (r->form == form_kind::formatted) {
    if (std::fflush(r->fp) != 0) return iostat_write_failed;
    const int64_t pos = logical_pos(*r);
    if (pos < 0) return iostat_read_failed;
    int64_t start = 0;
    if (pos > 0 && !line_start_before(*r, pos, start)) return iostat_read_failed;
    if (seek64(r->fp, start) != 0) return iostat_read_failed;
    drop_readahead(*r);
    r->last = last_op::none;
    if (r->lines > 0) --r->lines;
    return iostat_ok;
  }
  if (r->pos == 0) {
    r->last = last_op::none;
    return iostat_ok;
  }
  // The trailing length of the record before the position leads to its start; both
  // length words must agree.
  if (r->pos < 8 || r->pos > r->size) return iostat_corrupt_record;
  unsigned char tail[4];
  if (!read_at(*r, r->pos - 4, tail, 4)) return iostat_read_failed;
  const int64_t n = static_cast<int32_t>(get_le32(tail));
  if (n < 0 || n > r->pos - 8) return iostat_corrupt_record;
  unsigned char len[4];
  if (!read_at(*r, r->pos - 8 - n, len, 4)) return iostat_read_failed;
  if (get_le32(len) != get_le32(tail)) return iostat_corrupt_record;
  r->pos -= n + 8;
  r->last = last_op::none;
  return iostat_ok;
}

int position_end(int32_t unit) {
  unit_record* r = find(unit);
  if (!r) return iostat_not_open;
  if (r->access != access_kind::sequential) return iostat_wrong_access;
  if (int st = settle(*r); st != iostat_ok) return st;
  r->at_end = false;
  if (r->form == form_kind::formatted) {
    if (seek64_end(r->fp) != 0) return iostat_read_failed;
    drop_readahead(*r);
  } else {
    r->pos = r->size;
  }
  r->last = last_op::none;
  return iostat_ok;
}

namespace {

int direct_unit(int32_t unit, bool writing, unit_record*& r) {
  r = find(unit);
  if (!r) return iostat_not_open;
  if (writing && !r->can_write) return iostat_write_not_allowed;
  if (!writing && !r->can_read) return iostat_read_not_allowed;
  if (r->access != access_kind::direct) return iostat_wrong_access;
  return settle(*r);
}

}  // namespace

int write_direct(int32_t unit, int64_t rec, std::span<const std::byte> data) {
  run_signals::act_if_pending();  // a recorded signal ends the run here
  unit_record* r = nullptr;
  if (int st = direct_unit(unit, true, r); st != iostat_ok) return st;
  const int64_t at = record_offset(*r, rec);
  if (at < 0) return iostat_bad_position;
  const std::size_t recl = static_cast<std::size_t>(r->recl);
  if (data.size() > recl) return iostat_record_too_long;
  if (!write_at(*r, at, data.data(), data.size())) return iostat_write_failed;
  if (data.size() < recl) {
    // Formatted records are padded with blanks, unformatted ones with zero bytes.
    const std::vector<char> pad(recl - data.size(), r->form == form_kind::formatted ? ' ' : '\0');
    if (!write_at(*r, at + static_cast<int64_t>(data.size()), pad.data(), pad.size()))
      return iostat_write_failed;
  }
  return iostat_ok;
}

int read_direct(int32_t unit, int64_t rec, std::span<std::byte> data) {
  unit_record* r = nullptr;
  if (int st = direct_unit(unit, false, r); st != iostat_ok) return st;
  const int64_t at = record_offset(*r, rec);
  if (at < 0) return iostat_bad_position;
  if (data.size() > static_cast<std::size_t>(r->recl)) return iostat_short_record;
  if (at + r->recl > r->size) return iostat_past_end;
  if (!read_at(*r, at, data.data(), data.size())) return iostat_read_failed;
  return iostat_ok;
}

int write_stream(int32_t unit, int64_t pos, std::span<const std::byte> data) {
  run_signals::act_if_pending();  // a recorded signal ends the run here
  unit_record* r = nullptr;
  if (int st = transfer_unit(unit, true, form_kind::unformatted, access_kind::stream, r); st != 0)
    return st;
  if (pos < 1 || static_cast<uint64_t>(pos - 1) >
                     static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - data.size())
    return iostat_bad_position;
  bool behind = false;
  if (int st = go_behind(unit, *r, pos - 1, behind); st != iostat_ok) return st;
  if (!put_at(*r, pos - 1, data.data(), data.size())) return iostat_write_failed;
  return iostat_ok;
}

int read_stream(int32_t unit, int64_t pos, std::span<std::byte> data) {
  unit_record* r = nullptr;
  if (int st = transfer_unit(unit, false, form_kind::unformatted, access_kind::stream, r); st != 0)
    return st;
  if (int st = settle(*r); st != iostat_ok) return st;
  if (pos < 1) return iostat_bad_position;
  if (pos - 1 > r->size || static_cast<uint64_t>(r->size - (pos - 1)) < data.size()) return iostat_end;
  if (!read_at(*r, pos - 1, data.data(), data.size())) return iostat_read_failed;
  return iostat_ok;
}

namespace {
size_t total_bytes(auto pieces) {
  size_t n = 0;
  for (const auto& p : pieces) n += p.size();
  return n;
}

#ifdef KOPA_VECTORED_IO
// Transfers the pieces at byte offset `at` with preadv or pwritev, IOV_MAX pieces a call,
// resuming after short transfers. The stdio stream is settled first: pending output
// written, and before a write the read-ahead dropped (it would show the old bytes); its
// next transfer repositions it.
template <typename Piece, typename Call>
bool vectored(unit_record& r, int64_t at, std::span<const Piece> pieces, Call call, bool writing) {
  if ((writing || r.dir == last_op::write) && std::fflush(r.fp) != 0) return false;
  r.fpos = -1;
  const int fd = fileno(r.fp);
  std::vector<iovec> iov;
  iov.reserve(std::min<size_t>(pieces.size(), IOV_MAX));
  size_t k = 0, skip = 0;  // next piece, and bytes of it already transferred
  while (k < pieces.size()) {
    iov.clear();
    for (size_t j = k; j < pieces.size() && iov.size() < IOV_MAX; ++j) {
      const size_t off = j == k ? skip : 0;
      if (pieces[j].size() > off) {
        iov.push_back({const_cast<std::byte*>(pieces[j].data()) + off, pieces[j].size() - off});
      }
    }
    if (iov.empty()) break;
    const ssize_t got = call(fd, iov.data(), static_cast<int>(iov.size()), static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size_t left = static_cast<size_t>(got);
    while (k < pieces.size() && left >= pieces[k].size() - skip) {
      left -= pieces[k].size() - skip;
      skip = 0;
      ++k;
    }
    skip += left;
  }
  return true;
}
#endif
}  // namespace

int write_stream_gather(int32_t unit, int64_t pos, std::span<const std::span<const std::byte>> pieces) {
  unit_record* r = nullptr;
  if (int st = transfer_unit(unit, true, form_kind::unformatted, access_kind::stream, r); st != 0)
    return st;
  const size_t n = total_bytes(pieces);
  if (pos < 1 || static_cast<uint64_t>(pos - 1) >
                     static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - n)
    return iostat_bad_position;
  bool behind = false;
  if (int st = go_behind(unit, *r, pos - 1, behind); st != iostat_ok) return st;
  if (behind) {
    // Copied into the unit's pieces: the caller's memory is its own again on return.
    if (!take_room(r->path, n)) return system_failure(iostat_write_failed, r->path, ENOSPC);
    int64_t at = pos - 1;
    for (const auto& p : pieces) {
      if (int st = put_behind(*r, at, p.data(), p.size()); st != iostat_ok) return st;
      at += static_cast<int64_t>(p.size());
    }
    r->size = std::max(r->size, at);
    return iostat_ok;
  }
#ifdef KOPA_VECTORED_IO
  if (!take_room(r->path, n)) return system_failure(iostat_write_failed, r->path, ENOSPC);
  errno = 0;
  if (!vectored(*r, pos - 1, pieces, [](int fd, const iovec* v, int c, off_t at) { return ::pwritev(fd, v, c, at); }, true))
    return system_failure(iostat_write_failed, r->path, errno != 0 ? errno : EIO);
  r->size = std::max(r->size, pos - 1 + static_cast<int64_t>(n));
#else
  int64_t at = pos - 1;
  for (const auto& p : pieces) {
    if (!write_at(*r, at, p.data(), p.size())) return iostat_write_failed;
    at += static_cast<int64_t>(p.size());
  }
#endif
  return iostat_ok;
}

int read_stream_scatter(int32_t unit, int64_t pos, std::span<const std::span<std::byte>> pieces) {
  unit_record* r = nullptr;
  if (int st = transfer_unit(unit, false, form_kind::unformatted, access_kind::stream, r); st != 0)
    return st;
  if (int st = settle(*r); st != iostat_ok) return st;
  const size_t n = total_bytes(pieces);
  if (pos < 1) return iostat_bad_position;
  if (pos - 1 > r->size || static_cast<uint64_t>(r->size - (pos - 1)) < n) return iostat_end;
#ifdef KOPA_VECTORED_IO
  if (!vectored(*r, pos - 1, pieces, [](int fd, const iovec* v, int c, off_t at) { return ::preadv(fd, v, c, at); }, false))
    return iostat_read_failed;
#else
  int64_t at = pos - 1;
  for (const auto& p : pieces) {
    if (!read_at(*r, at, p.data(), p.size())) return iostat_read_failed;
    at += static_cast<int64_t>(p.size());
  }
#endif
  return iostat_ok;
}

void reserve_stream(int32_t unit, int64_t pos, int64_t n) {
  unit_record* r = find(unit);
  if (r == nullptr || !r->can_write || r->access != access_kind::stream || pos < 1 || n <= 0) return;
  bool behind = false;
  if (go_behind(unit, *r, pos - 1, behind) == iostat_ok && behind) {
    // In order with the unit's writes, behind the run.
    hand_piece(*r);
    unit_writer::piece p;
    p.file = r->behind_file;
    p.at = pos - 1;
    p.reserve = n;
    writer().hand_over(std::move(p));
    return;
  }
#if defined(__linux__)
  (void)::fallocate(fileno(r->fp), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(pos - 1), static_cast<off_t>(n));
#endif
}

unit_inquiry inquire(int32_t unit) {
  unit_inquiry q;
  unit_record* r = find(unit);
  if (!r) return q;
  q.open = true;
  q.name = r->path;
  q.form = r->form == form_kind::formatted ? "formatted" : "unformatted";
  q.access = r->access == access_kind::sequential ? "sequential"
             : r->access == access_kind::direct   ? "direct"
                                                  : "stream";
  q.recl = r->recl;
  if (r->form == form_kind::formatted && r->access == access_kind::sequential) {
    settle(*r);  // a failure is given by the unit's next status
    std::fflush(r->fp);
    std::error_code ec;
    const auto size = fs::file_size(r->path, ec);
    if (!ec) q.size = static_cast<int64_t>(size);
  } else {
    q.size = r->size;
  }
  return q;
}

name_inquiry inquire(std::string_view name) {
  name_inquiry q;
  const std::string trimmed = fixed_field::rtrim_copy(name);
  if (trimmed.empty()) return q;
  std::error_code ec;
  const auto st = fs::status(trimmed, ec);
  q.exists = !ec && fs::exists(st) && !fs::is_directory(st);
  q.unit = unit_of(trimmed);
  q.open = q.unit != 0;
  return q;
}

void close_all() {
  for (auto& [u, r] : table().units) close_record(r, false);
  table().units.clear();
  writer().stop();
  releaser().stop();
}

void write_in_place(int32_t unit) {
  if (unit_record* r = find(unit)) {
    settle(*r);  // a failure is given by the unit's next status
    r->may_go_behind = false;
  }
}

int64_t behind_buffer_bytes() {
  return gathering.most > 0 ? gathering.most + static_cast<int64_t>(unit_writer::piece_size) : 0;
}

void settle_writes() {
  for (auto& [u, r] : table().units) settle(r);  // a failure is given by the unit's next status
}

namespace {
const state_registry::registrar reg{state_registry::rank::core, "unit_io", [] { close_all(); }};

void note_terminal_failure(bool failed) {
  if (!failed || terminal_failure_record.errnum != 0) return;
  terminal_failure_record.errnum = errno != 0 ? errno : EIO;
  terminal_failure_record.text = std::string("standard output: ") + std::strerror(terminal_failure_record.errnum);
}
}  // namespace

void terminal_write_line(std::string_view line) {
  run_signals::act_if_pending();  // a recorded signal ends the run here
  errno = 0;
  bool failed = !line.empty() && std::fwrite(line.data(), 1, line.size(), stdout) != line.size();
  failed = std::fputc('\n', stdout) == EOF || failed;
  note_terminal_failure(failed);
}

void terminal_flush() {
  errno = 0;
  note_terminal_failure(std::fflush(stdout) != 0);
}

std::string terminal_failure() { return terminal_failure_record.text; }

std::string lost_write() {
  settle_writes();
  for (auto& [u, r] : table().units) {
    const int err = behind_error(r);
    if (err != 0 && !r.scratch && lost_write_record.errnum == 0) return r.path + ": " + std::strerror(err);
  }
  return lost_write_record.text;
}

std::string last_failure() { return last_system_failure.text; }

int last_errno() { return last_system_failure.errnum; }

std::string last_failure_file() { return last_system_failure.file; }

bool retry_cannot_help(int errnum) {
  static constexpr int lasting[] = {EACCES, EPERM, EROFS, ENOENT, ENOTDIR, ENAMETOOLONG, EISDIR, ELOOP};
  return std::find(std::begin(lasting), std::end(lasting), errnum) != std::end(lasting);
}

fault_injection faults;
namespace {
const state_registry::registrar reg_faults{state_registry::rank::core, "unit_io faults", [] { faults.reset(); }};
}  // namespace

}  // namespace unit_io
