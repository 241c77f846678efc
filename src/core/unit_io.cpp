#include "core/unit_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace unit_io {
namespace {

constexpr std::size_t buffer_size = 64 * 1024;

enum class form_kind { formatted, unformatted };
enum class access_kind { sequential, direct, stream };
enum class last_op { none, read, write };

// One connected unit. Form and access select the record layout; only formatted
// sequential records exist so far.
struct unit_record {
  std::string path;  // canonical absolute name
  std::FILE* fp = nullptr;
  form_kind form = form_kind::formatted;
  access_kind access = access_kind::sequential;
  bool can_read = true;
  bool can_write = true;
  bool scratch = false;
  int32_t recl = 0;
  last_op last = last_op::none;
  // Read-ahead: bytes rbuf[rpos, rlen) are read from the file but not yet consumed.
  std::vector<char> rbuf;
  std::size_t rpos = 0;
  std::size_t rlen = 0;
};

struct unit_table {
  std::map<int32_t, unit_record> units;
  ~unit_table() {
    for (auto& [u, rec] : units) {
      if (rec.fp) std::fclose(rec.fp);
      if (rec.scratch) {
        std::error_code ec;
        fs::remove(rec.path, ec);
      }
    }
  }
};

unit_table& table() {
  static unit_table t;
  return t;
}

unit_record* find(int32_t unit) {
  auto it = table().units.find(unit);
  return it == table().units.end() ? nullptr : &it->second;
}

// Lower case, trailing blanks removed: specifier values are compared like that.
std::string norm(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string canonical_name(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  if (ec) return p.string();
  fs::path c = fs::weakly_canonical(a, ec);
  return ec ? a.lexically_normal().string() : c.string();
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

// Logical position of a sequential unit: the file position less unread read-ahead.
long logical_pos(unit_record& r) {
  long pos = std::ftell(r.fp);
  if (pos < 0) return pos;
  return pos - static_cast<long>(r.rlen - r.rpos);
}

void drop_readahead(unit_record& r) { r.rpos = r.rlen = 0; }

// Before the first write after opening, reading or rewinding: move the file position to
// the logical one and cut the file there (a sequential write ends the file).
int begin_writing(unit_record& r) {
  if (r.last == last_op::write) return iostat_ok;
  long pos = logical_pos(r);
  if (pos < 0 || std::fseek(r.fp, pos, SEEK_SET) != 0) return iostat_write_failed;
  drop_readahead(r);
  std::error_code ec;
  auto size = fs::file_size(r.path, ec);
  if (!ec && size > static_cast<std::uintmax_t>(pos)) {
    if (std::fflush(r.fp) != 0) return iostat_write_failed;
    fs::resize_file(r.path, static_cast<std::uintmax_t>(pos), ec);
    if (ec) return iostat_write_failed;
  }
  r.last = last_op::write;
  return iostat_ok;
}

int close_record(unit_record& r, bool delete_file) {
  int st = iostat_ok;
  if (r.fp && std::fclose(r.fp) != 0) st = iostat_write_failed;
  r.fp = nullptr;
  if (delete_file || r.scratch) {
    std::error_code ec;
    fs::remove(r.path, ec);
    if (ec && st == iostat_ok) st = iostat_delete_failed;
  }
  return st;
}

}  // namespace

std::string iostat_text(int iostat) {
  switch (iostat) {
    case iostat_ok: return "";
    case iostat_end: return "End of file";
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
    case iostat_unsupported: return "Form or access not supported";
    case iostat_is_folder: return "Name is a folder";
    default: return "I/O error " + std::to_string(iostat);
  }
}

int open(int32_t unit, std::string_view name, const open_options& opts, std::string& iomsg) {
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
  if (rec.form != form_kind::formatted || rec.access != access_kind::sequential)
    return fail(iostat_unsupported, "FORM='" + form + "', ACCESS='" + access + "'");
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
  if (status == "scratch") {
    if (!make_scratch(rec.path, iomsg)) return iostat_open_failed;
    rec.scratch = true;
  } else {
    std::string trimmed(name);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (trimmed.empty()) return fail(iostat_bad_option, "no file name");
    rec.path = canonical_name(fs::path(trimmed));
    const std::string& p = rec.path;
    if (int32_t other = unit_of(p); other != 0)
      return fail(iostat_in_use, p + " (unit " + std::to_string(other) + ")");
    auto st = fs::status(p, ec);
    bool exists = fs::exists(st);
    if (exists && fs::is_directory(st)) return fail(iostat_is_folder, p);
    if (status == "old" && !exists) return fail(iostat_not_found, p);
    if (status == "new" && exists) return fail(iostat_exists, p);
    if (status == "unknown" && !exists && !rec.can_write) return fail(iostat_not_found, p);
    if (status == "new" || status == "replace" || !exists) {
      std::FILE* f = std::fopen(p.c_str(), status == "new" ? "wbx" : "wb");
      if (!f) {
        const int err = errno;
        return fail(status == "new" && err == EEXIST ? iostat_exists : iostat_open_failed,
                    p + ": " + std::strerror(err));
      }
      std::fclose(f);
    }
  }

  rec.fp = std::fopen(rec.path.c_str(), rec.can_write ? "r+b" : "rb");
  if (!rec.fp) {
    int code = iostat_open_failed;
    std::string detail = rec.path + ": " + sys_text();
    if (rec.scratch) fs::remove(rec.path, ec);
    return fail(code, detail);
  }
  std::setvbuf(rec.fp, nullptr, _IOFBF, buffer_size);
  if (position == "append" && std::fseek(rec.fp, 0, SEEK_END) != 0) {
    std::string detail = rec.path + ": " + sys_text();
    close_record(rec, false);
    return fail(iostat_open_failed, detail);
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
  std::string trimmed(name);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (trimmed.empty()) return 0;
  const std::string want = canonical_name(fs::path(trimmed));
  for (const auto& [u, r] : table().units)
    if (r.path == want) return u;
  return 0;
}

int write_line(int32_t unit, std::string_view line) {
  unit_record* r = find(unit);
  if (!r) return iostat_not_open;
  if (!r->can_write) return iostat_write_not_allowed;
  if (int st = begin_writing(*r); st != iostat_ok) return st;
  if (!line.empty() && std::fwrite(line.data(), 1, line.size(), r->fp) != line.size())
    return iostat_write_failed;
  if (std::fputc('\n', r->fp) == EOF) return iostat_write_failed;
  return iostat_ok;
}

int read_line(int32_t unit, std::string& line) {
  line.clear();
  unit_record* r = find(unit);
  if (!r) return iostat_not_open;
  if (!r->can_read) return iostat_read_not_allowed;
  // The last record written is the last of the file.
  if (r->last == last_op::write) return iostat_end;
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
        if (!got_any) return iostat_end;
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
  return iostat_ok;
}

int rewind(int32_t unit) {
  unit_record* r = find(unit);
  if (!r) return iostat_not_open;
  if (std::fseek(r->fp, 0, SEEK_SET) != 0) return iostat_read_failed;
  drop_readahead(*r);
  r->last = last_op::none;
  return iostat_ok;
}

int flush(int32_t unit) {
  unit_record* r = find(unit);
  if (!r) return iostat_not_open;
  return std::fflush(r->fp) == 0 ? iostat_ok : iostat_write_failed;
}

void close_all() {
  for (auto& [u, r] : table().units) close_record(r, false);
  table().units.clear();
}

void terminal_write_line(std::string_view line) {
  if (!line.empty()) std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void terminal_flush() { std::fflush(stdout); }

}  // namespace unit_io
