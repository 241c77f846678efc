// What the run knows of a header-array file's headers without reading them again. For an
// open unit: the names of the headers up to a position, in file order, learnt by the walk
// at its opening or kept from its last close; headers are only ever appended, so the
// duplicate-header check at its close reads only the headers after that position. For the
// new file closed last: its names and its index, so that reopening it to append does not
// walk it again. Only the next header-array file opened may take them, and only when it is
// the same file, untouched since (device, inode, size, modification and change times).
// Nothing here stops the run.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "header_array/har_files.h"

namespace closed_files {

// The headers of a file up to a position: their names in file order (duplicates kept,
// each 40 characters or longer) and the position after the last of them.
struct walked {
  std::vector<std::string> names;
  int64_t end = 1;
};

// The file closed last: its identity when closed, its headers and (when it held only what
// was read from the file) its index.
struct closed_file {
  struct stat seen {};
  walked headers;
  std::unique_ptr<har_files::unit_index> index;
};

// The record (one instance, reset by the state registry).
struct closed_files_t {
  std::optional<closed_file> last;
  std::map<int32_t, walked> by_unit;  // open units whose file's headers up to `end` are known
  void reset() {
    last.reset();
    by_unit.clear();
  }
};
extern closed_files_t record;

// Keeps what the close of the file `path` learnt (called once the file is closed).
void keep(const std::string& path, walked headers, std::unique_ptr<har_files::unit_index> index);
// Called when the header-array file on `unit` is about to be indexed: the file closed last
// is taken when it is this one, untouched, the unit at its start and its index kept. Its
// index is then installed for the unit, its headers become known for the unit, the unit
// is positioned at the file's end, and the answer is true (no walk needed). Whatever the
// answer, the file closed last is no longer kept.
bool reopen(int32_t unit);
// The headers known for the unit's file, or null.
const walked* known(int32_t unit);
// Forgets what was known for the unit (its file is closed).
void forget(int32_t unit);

}  // namespace closed_files
