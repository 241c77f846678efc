// What the run knows of a header-array file's headers without reading them again. For an
// open unit: the names of the headers up to a position, in file order, learnt by the walk
// at its opening or kept from its last close, and the places a walk over them makes;
// headers are only ever appended, so the duplicate-header check at its close reads only
// the headers after that position. For the new files closed: their names and their
// indexes, so that reopening one to append does not walk it again. The next opening of the
// same name takes them, and only when it is the same file, untouched since (device, inode,
// size, modification and change times). For files opened only to be read: what the walk
// over each learnt, taken again when the same file is opened untouched. Nothing here stops
// the run.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "header_array/har_files.h"

namespace closed_files {

// The headers of a file up to a position: their names in file order (duplicates kept,
// each 40 characters or longer), the position after the last of them and, when the walk
// took every one of them in place, the index it made of them (by place only).
struct walked {
  std::vector<std::string> names;
  int64_t end = 1;
  std::unique_ptr<har_files::unit_index> places;
  walked copy() const;
};

// A new file closed: its identity when closed, its headers and (when it held only what was
// read from the file) its index.
struct closed_file {
  struct stat seen {};
  walked headers;
  std::unique_ptr<har_files::unit_index> index;
};

// A file opened only to be read, walked whole: its identity before the walk, what the walk
// learnt (its places always set) and the name the messages give after it (empty: none).
struct read_file {
  struct stat seen {};
  walked headers;
  std::string last_name;
};

// The record (one instance, reset by the state registry).
struct closed_files_t {
  std::map<std::string, closed_file> closed;  // by the file's absolute name
  std::map<int32_t, walked> by_unit;  // open units whose file's headers up to `end` are known
  std::map<std::string, read_file> read_files;  // by the file's absolute name
  void reset() {
    closed.clear();
    by_unit.clear();
    read_files.clear();
  }
};
extern closed_files_t record;

// Keeps what the close of the file `path` learnt (called once the file is closed), in
// place of what an earlier close of it kept.
void keep(const std::string& path, walked headers, std::unique_ptr<har_files::unit_index> index);
// Called when the header-array file on `unit` is about to be indexed: what the close of
// the file of that name kept is taken when it is this file, untouched, the unit at its
// start and its index kept. Its index is then installed for the unit, its headers become
// known for the unit, the unit is positioned at the file's end, and the answer is true (no
// walk needed). Whatever the answer, that file's close is no longer kept.
bool reopen(int32_t unit);
// Called when the file on `unit`, opened only to be read and at its start, is about to be
// indexed: when what a walk over it learnt is kept and the file is the same, untouched,
// that index is installed for the unit, its headers become known for the unit, the unit is
// positioned after them and the answer is true (no walk needed).
bool reread(int32_t unit);
// The identity of the file open on `unit` (false when it cannot be had).
bool identity(int32_t unit, struct stat& seen);
// Keeps what the walk over the whole file on `unit` (opened only to be read) learnt, for
// its next opening: `seen` is the file's identity taken before the walk, last_name the
// name the messages give after it. A file changed in the system's last tick of file times
// is not kept: a change within the same tick would not show in its times.
void keep_read(int32_t unit, const struct stat& seen, const walked& headers, std::string_view last_name);
// Whether a write to a file seen at time `now` would show in its times: the clock has moved
// past the tick of both (a file system that keeps whole seconds, or two, some seconds past).
bool times_settled(const timespec& now, const struct stat& seen);
// Forgets what was kept of the file on `unit` for reading (it is opened for writing).
void forget_read(int32_t unit);
// The headers known for the unit's file, or null.
const walked* known(int32_t unit);
// Forgets what was known for the unit (its file is closed).
void forget(int32_t unit);

}  // namespace closed_files
