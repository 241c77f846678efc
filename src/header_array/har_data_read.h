// Reading the data records of header-array files into memory arrays: the dispatch by
// type on file and type in memory to the readers of version-3 data blocks
// (v3_data_blocks.h) and of old-format records (module har_data_read).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/m_str.h"
#include "header_array/data_container_types.h"
#include "header_array/header_info_types.h"
#include "header_array/indexing_types.h"

namespace har_data_read {

// Reads the subheader's version-3 data block from the current position into its data
// container's array, choosing the reader by data_type (on file) and thisdata (memory).
void read_data_v3(int32_t unitnr, header_info_types::header_info* hinfo);
// Reads the data records of an old-format header (type word onfile_dtype).
void read_data_v1(int32_t unitnr, header_info_types::header_info* hinfo, int64_t max_rec_len);
// Reports a pair of types that cannot be read and stops the run (class 15500).
void print_appropriate_error(std::string_view caller, char out_type,
                                          std::optional<char> in_type = {},
                                          std::optional<std::string_view> in_type_c2 = {});
// The 16-character type text of an element type letter.
void char_to_data_str(char ch, std::string& out_text);
// Moves the file past the version-3 data block at the current position.
void skip_data_block_v3(int32_t unitnr);

}  // namespace har_data_read
