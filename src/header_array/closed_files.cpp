// The close-to-reopen memory of new header-array files.
#include "header_array/closed_files.h"

#include "core/state_registry.h"
#include "core/unit_io.h"
#include "header_array/har_stream.h"
#include "header_array/read_write_error_handler.h"

namespace closed_files {

closed_files_t record;

namespace {

const state_registry::registrar reg{state_registry::rank::header_array, "closed_files", [] { record.reset(); }};

bool stat_of(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The same file, neither written nor replaced since it was seen.
bool untouched(const struct stat& was, const struct stat& now) {
  return was.st_dev == now.st_dev && was.st_ino == now.st_ino && was.st_size == now.st_size &&
         same_time(was.st_mtim, now.st_mtim) && same_time(was.st_ctim, now.st_ctim);
}

}  // namespace

void keep(const std::string& path, walked headers, std::unique_ptr<har_files::unit_index> index) {
  record.last.reset();
  if (!index) return;
  closed_file c;
  if (!stat_of(path, c.seen) || headers.end != static_cast<int64_t>(c.seen.st_size) + 1) return;
  c.headers = std::move(headers);
  c.index = std::move(index);
  record.last = std::move(c);
}

bool reopen(int32_t unit) {
  forget(unit);
  std::optional<closed_file> c = std::move(record.last);
  record.last.reset();
  if (!c || !c->index || har_stream::current_pos(unit) != 1) return false;
  struct stat now {};
  // Nothing of the file can be behind the run here: it is open on this unit only, just
  // opened, and its last close waited for its writes.
  if (!stat_of(unit_io::name_of(unit), now) || !untouched(c->seen, now)) return false;
  const int64_t end = c->headers.end;
  const std::string last_name = c->headers.names.empty() ? std::string() : c->headers.names.back().substr(0, 4);
  record.by_unit[unit] = std::move(c->headers);
  har_files::install_har_file_index(unit, std::move(*c->index));
  har_stream::set_pos(unit, end);
  // The messages name the last header on the file, as after a walk.
  if (!last_name.empty()) read_write_error_handler::set_error_info(unit, last_name);
  return true;
}

const walked* known(int32_t unit) {
  const auto it = record.by_unit.find(unit);
  return it == record.by_unit.end() ? nullptr : &it->second;
}

void forget(int32_t unit) { record.by_unit.erase(unit); }

}  // namespace closed_files
