// The close-to-reopen memory of new header-array files.
#include "header_array/closed_files.h"

#include <algorithm>
#include <ctime>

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

// Whether time a is after time b.
bool later(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}


// The index a walk made, for a unit: the index kept, else a copy of the walk's places.
std::unique_ptr<har_files::unit_index> index_for_unit(std::unique_ptr<har_files::unit_index> index, const walked& w) {
  if (index) return index;
  return w.places ? w.places->copy_of_places() : nullptr;
}

// Most files kept, closed and for reading each; past it all of them are let go.
constexpr size_t most_kept = 64;

}  // namespace

walked walked::copy() const {
  walked c;
  c.names = names;
  c.end = end;
  if (places) c.places = places->copy_of_places();
  return c;
}

void keep(const std::string& path, walked headers, std::unique_ptr<har_files::unit_index> index) {
  record.closed.erase(path);
  if (!index && !headers.places) return;
  closed_file c;
  if (!stat_of(path, c.seen) || headers.end != static_cast<int64_t>(c.seen.st_size) + 1) return;
  c.headers = std::move(headers);
  c.index = std::move(index);
  if (record.closed.size() >= most_kept) record.closed.clear();
  record.closed.emplace(path, std::move(c));
}

bool reopen(int32_t unit) {
  forget(unit);
  const auto it = record.closed.find(unit_io::name_of(unit));
  if (it == record.closed.end()) return false;
  closed_file c = std::move(it->second);
  record.closed.erase(it);
  if ((!c.index && !c.headers.places) || har_stream::current_pos(unit) != 1) return false;
  struct stat now {};
  // Nothing of the file can be behind the run here: it is open on this unit only, just
  // opened, and its last close waited for its writes.
  if (!stat_of(unit_io::name_of(unit), now) || !untouched(c.seen, now)) return false;
  const int64_t end = c.headers.end;
  const std::string last_name = c.headers.names.empty() ? std::string() : c.headers.names.back().substr(0, 4);
  std::unique_ptr<har_files::unit_index> index = index_for_unit(std::move(c.index), c.headers);
  if (!index) return false;
  record.by_unit[unit] = std::move(c.headers);
  har_files::install_har_file_index(unit, std::move(*index));
  har_stream::set_pos(unit, end);
  // The messages name the last header on the file, as after a walk.
  if (!last_name.empty()) read_write_error_handler::set_error_info(unit, last_name);
  return true;
}

bool reread(int32_t unit) {
  const auto it = record.read_files.find(unit_io::name_of(unit));
  if (it == record.read_files.end() || har_stream::current_pos(unit) != 1) return false;
  struct stat now {};
  if (!stat_of(it->first, now) || !untouched(it->second.seen, now)) {
    record.read_files.erase(it);
    return false;
  }
  const read_file& r = it->second;
  walked headers = r.headers.copy();
  std::unique_ptr<har_files::unit_index> index = index_for_unit(nullptr, headers);
  if (!index) return false;
  har_files::install_har_file_index(unit, std::move(*index));
  har_stream::set_pos(unit, headers.end);
  if (!r.last_name.empty()) read_write_error_handler::set_error_info(unit, r.last_name);
  record.by_unit[unit] = std::move(headers);
  return true;
}

bool identity(int32_t unit, struct stat& seen) { return stat_of(unit_io::name_of(unit), seen); }

bool times_settled(const timespec& now, const struct stat& seen) {
  if (seen.st_mtim.tv_nsec == 0 && seen.st_ctim.tv_nsec == 0)
    return now.tv_sec > std::max(seen.st_mtim.tv_sec, seen.st_ctim.tv_sec) + 2;
  return later(now, seen.st_mtim) && later(now, seen.st_ctim);
}

void keep_read(int32_t unit, const struct stat& seen, const walked& headers, std::string_view last_name) {
  const std::string path = unit_io::name_of(unit);
  record.read_files.erase(path);
  if (!headers.places) return;
  read_file r;
  r.seen = seen;
  timespec now {};
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return;
  if (!times_settled(now, seen)) return;
  r.headers = headers.copy();
  if (!r.headers.places) return;
  r.last_name = last_name;
  if (record.read_files.size() >= most_kept) record.read_files.clear();
  record.read_files.emplace(path, std::move(r));
}

void forget_read(int32_t unit) { record.read_files.erase(unit_io::name_of(unit)); }

const walked* known(int32_t unit) {
  const auto it = record.by_unit.find(unit);
  return it == record.by_unit.end() ? nullptr : &it->second;
}

void forget(int32_t unit) { record.by_unit.erase(unit); }

}  // namespace closed_files
