// Reading the headers of a header-array file (module read_header_methods): the
// in-memory index built when a file is opened, the on-demand read of a subheader's data,
// and the record-by-record copy of a header to another file.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "header_array/closed_files.h"
#include "header_array/header_index_types.h"

namespace read_header_methods {

// Builds the index of the file open for stream access on unitnr, from its current
// position to its end, replacing any index the unit had. Headers are indexed by name,
// position and version; their subheaders are read when first asked for.
void create_har_file_index(int32_t unitnr);
// The headers from the unit's current position to the end of its file, walked as the index
// walk walks them and checked as parse_next_header checks them: their names appended to
// w.names in file order (each 40 characters or longer, duplicates kept), their places to
// w.places while it is set and every header is taken in place (a header read record by
// record lets it go); w.end and the unit's position become the position after the last.
void walk_header_names(int32_t unitnr, closed_files::walked& w);
// Whether the index walk takes the headers it can in place, from the bytes the read window
// holds (the default), or reads every header record by record (tests compare the two).
void set_index_in_place(bool in_place);
// Reads the data of the subheader ("DATA" when absent) into the memory target attached
// to it (create_header_methods::register_header_data_obj).
void read_header_data(int32_t unitnr, std::string_view header,
                      std::optional<std::string_view> subheader = {});
// Appends a copy of the header's records to the file on outunit and indexes it there.
void transfer_header(std::string_view header, int32_t inunit, int32_t outunit);

// Reads one header at the current position into hindex (a new record) and moves past its
// data; at_end becomes true when no header follows.
void parse_next_header(int32_t unitnr, header_index_types::header_index* hindex, bool& at_end);
// Reads the subheaders of a header indexed without them (header_index::described false)
// from the file; the unit's position and the names error messages give are kept.
void describe_header(int32_t unitnr, header_index_types::header_index& hindex);

}  // namespace read_header_methods
