// Appending a described header to a header-array file (module har_data_write): the one
// writer of header records, in version 1 (fixed records) or version 3 (subheaders), with
// the data records handed to the typed writers. The index records where the header, its
// subheaders and their data begin.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "header_array/header_info_types.h"

namespace har_data_write {

// Appends header `header`, registered in the index of the open unit with a "DATA"
// subheader holding its data, at the end of the file.
void write_header_to_file(int32_t unitnr, std::string_view header, std::optional<int32_t> forced_hversion = {});
// Records the unit's current position as the start of the subheader's data, with its
// string length and data dimensions on file.
void set_hinfo_data_onfile(int32_t unitnr, header_info_types::header_info* hdata);

}  // namespace har_data_write
