// The registry of the in-memory indexes of open header-array files (module har_files):
// per unit an ordered dictionary of its headers, keyed by full header name without regard
// to letter case ("abcd" and "ABCD" are one header, the later one read or written).
// Nothing here writes a file; a header indexed without its subheaders is read whole
// (read_header_methods::describe_header) when it is first asked for here.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "core/m_str.h"
#include "header_array/header_index_types.h"

namespace har_files {

// One unit's headers in the order they were entered, looked up by name without regard to
// letter case: a name entered again in any letter case keeps its first spelling as the
// key and its place in the order, and takes the later header. A header of a file that was
// read may be held by its place only (what the walk over the file learnt of it); its
// record is made when it is first asked for. Nothing is allocated per header held by its
// place: the names share one buffer and the table is flat.
class unit_index {
 public:
  // What the walk over a file learns of a header without describing it.
  struct place {
    int64_t pos = -1;          // position of its name record
    int32_t version = 1;       // 1 old format, 3 version 3
    int32_t max_rec_len = 0;   // longest of the records the walk passed over
    int64_t data_end = 0;      // where the DATA records end, when the walk found them
  };

  // Enters the record under `name`; an entry of that name (in any letter case) gets it
  // where it stands.
  header_index_types::header_index& set(std::string_view name, std::unique_ptr<header_index_types::header_index> h);
  // For a walk that enters a file's headers in order: entries appended without a lookup
  // (by place, or with the record); settle(), which every other use of the index makes
  // first, then makes them what set would have made, a later entry of a name entered
  // before going to that entry's place (a place replacing the record).
  void append_place(std::string_view name, const place& where);
  void append(std::string_view name, std::unique_ptr<header_index_types::header_index> h);
  void settle();
  // Makes room for n entries and their names of name_bytes characters.
  void reserve(size_t n, size_t name_bytes);
  // The header's record, made from its place when first asked for (not yet described);
  // null when absent.
  header_index_types::header_index* get(std::string_view name);
  // The position of the header's name record, without making its record; none when absent.
  std::optional<int64_t> pos_of(std::string_view name);
  int32_t size() {
    settle();
    return static_cast<int32_t>(entries_.size());
  }
  // The names in the order entered.
  std::vector<m_str::str> keys();
  // Whether the index holds only what was read from the file (walked, described or copied
  // in from another file): no header registered for writing and none handed out for
  // reading into, so that a fresh walk over the file would make the same index.
  bool from_file_only() const { return from_file_only_; }
  void mark_handed_out() { from_file_only_ = false; }
  // A copy, when every header is held by its place only (as a walk over the file left
  // them); else null.
  std::unique_ptr<unit_index> copy_of_places() const;

 private:
  struct entry {
    size_t name_at = 0;  // the name in names_
    uint32_t name_len = 0;
    uint32_t hash = 0;  // of the name without regard to letter case
    place where;
    uint32_t record = 0;  // its record in records_ + 1; 0 while held by its place
  };
  std::string_view name_of(const entry& e) const { return std::string_view(names_).substr(e.name_at, e.name_len); }
  static constexpr size_t none = static_cast<size_t>(-1);
  // The number of the name's entry, or none.
  size_t find(std::string_view name, uint32_t hash) const;
  // The same; `end` receives the free slot where the probe stopped (where an entry of
  // that name would go).
  size_t find(std::string_view name, uint32_t hash, size_t& end) const;
  entry& add(std::string_view name);
  // The entry of that name, made when absent.
  entry& entry_for(std::string_view name);

  // Enters an entry number in the lookup table.
  void place_slot(uint32_t hash, size_t k);

  // The entry's record, made when absent.
  std::unique_ptr<header_index_types::header_index>& record_of(entry& e);

  std::string names_;
  std::vector<entry> entries_;  // plain values, moved as bytes when the table grows
  std::vector<std::unique_ptr<header_index_types::header_index>> records_;
  size_t settled_ = 0;  // entries from here on were appended and are not looked up yet
  // Open addressing: the entry's hash in the high half and its number + 1 in the low half;
  // 0 for a free slot.
  std::vector<uint64_t> slots_;
  bool from_file_only_ = true;
};
// The registry: unit number to the unit's headers.
using registry_t = std::unordered_map<int32_t, std::unique_ptr<unit_index>>;
// The registry; null while no header-array file has an index.
extern std::unique_ptr<registry_t> index;

// Gives the unit a new, empty index, replacing any it had.
void ensure_har_file_index(int32_t unitnr);
// Gives the unit the index `headers`, replacing any it had.
void install_har_file_index(int32_t unitnr, unit_index&& headers);
// Enters hindex in the unit's index under its header_name (an entry of the same name is
// replaced in place) and returns the entry.
header_index_types::header_index& add_header_to_har_file(int32_t unitnr,
                                                         std::unique_ptr<header_index_types::header_index> hindex);
// The unit's entry for `header` (the index keeps it); a missing entry is made when
// should_generate, else the run stops.
header_index_types::header_index& get_header_index(int32_t unitnr, std::string_view header, bool should_generate);
// Subheader `subheader` ("DATA" when absent) of `header`, which must exist.
header_info_types::header_info& get_subheader_info(int32_t unitnr, std::string_view header,
                                                   std::optional<std::string_view> subheader = {});
// Whether the header (and, when given, its subheader) is in the unit's index; headerpos
// receives the position of its name record (0 when the answer is false).
bool file_has_header(int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader = {},
                     int64_t* headerpos = nullptr);
// The unit's header names in index order.
void get_headers_on_file(int32_t unitnr, std::vector<m_str::str>& headers);
// Forgets the unit's index; the registry is freed with its last unit.
void remove_har_file_index(int32_t unitnr);
// Takes the unit's index out of the registry when it holds only what was read from the
// file (unit_index::from_file_only), else null; the unit is left without an index either way.
std::unique_ptr<unit_index> take_har_file_index(int32_t unitnr);

// The four-character on-file name of a header whose name is longer than four
// characters: "X" and three code bytes from n, the number of headers already indexed.
std::string coded_header_name(int32_t n);

// Drops every index (tests).
void reset_for_tests();

}  // namespace har_files
