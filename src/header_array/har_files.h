// The registry of the in-memory indexes of open header-array files (module har_files):
// per unit an ordered dictionary of its headers, keyed by full header name (case-blind;
// names equal but for letter case are kept apart, a query preferring the exact spelling).
// Nothing here reads or writes a file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/m_str.h"
#include "header_array/header_index_types.h"

namespace har_files {

using registry_t = m_dict_str_dict_str_header_index::dict_str_dict_str_header_index;
// The registry; null while no header-array file has an index.
extern registry_t* index;

// Gives the unit a new, empty index, replacing any it had.
void ensure_har_file_index(int32_t unitnr);
// Enters hindex in the unit's index under its header_name (an entry of the same name is
// replaced in place).
void add_header_to_har_file(int32_t unitnr, header_index_types::header_index* hindex);
// hindex (null on entry) becomes a counted reference to the unit's entry for `header`;
// a missing entry is made when should_generate, else the run stops. When generating only
// the exact spelling is taken as existing.
void get_header_index(int32_t unitnr, std::string_view header, header_index_types::header_index*& hindex,
                      bool should_generate);
// hinfo (null on entry) becomes a counted reference to subheader `subheader` ("DATA"
// when absent) of `header`, which must exist.
void get_subheader_info(int32_t unitnr, const m_str::str& header, std::optional<m_str::str> subheader,
                        header_info_types::header_info*& hinfo);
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
