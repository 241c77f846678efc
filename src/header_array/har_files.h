// The registry of the in-memory indexes of open header-array files (module har_files):
// per unit an ordered dictionary of its headers, keyed by full header name (case-blind;
// names equal but for letter case are kept apart, a query preferring the exact spelling).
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

// One unit's headers: ordered, keys equal but for letter case kept apart.
using unit_index = m_dict_str_header_index::dict_str_header_index;
// The registry: unit number to the unit's headers.
using registry_t = std::unordered_map<int32_t, std::unique_ptr<unit_index>>;
// The registry; null while no header-array file has an index.
extern std::unique_ptr<registry_t> index;

// Gives the unit a new, empty index, replacing any it had; `expected` headers are
// made room for.
void ensure_har_file_index(int32_t unitnr, size_t expected = 0);
// Enters hindex in the unit's index under its header_name (an entry of the same name is
// replaced in place) and returns the entry.
header_index_types::header_index& add_header_to_har_file(int32_t unitnr,
                                                         std::unique_ptr<header_index_types::header_index> hindex);
// The unit's entry for `header` (the index keeps it); a missing entry is made when
// should_generate, else the run stops. When generating only the exact spelling is taken
// as existing.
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

// The four-character on-file name of a header whose name is longer than four
// characters: "X" and three code bytes from n, the number of headers already indexed.
std::string coded_header_name(int32_t n);

// Drops every index (tests).
void reset_for_tests();

}  // namespace har_files
