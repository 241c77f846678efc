// Reading the data records of header-array files into memory arrays: the version-3
// typed readers (one per pair of element types, the type on file first), the character
// readers, and the read dispatch by type on file and type in memory (module
// har_data_read). Every reader follows the walk it is given and hands it back restarted.
// Every record read is checked (read_write_error_handler); lengths and counts read from
// the file are checked against what the record holds before they are used.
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

// Version-3 typed readers: file type first, memory type second.
#define KOPA_V3_READER(FROM, TO, MEMTYPE)                                                  \
  namespace har_data_write_##FROM##_##TO {                                                 \
  void read_header_##FROM##_##TO(int32_t unitnr, std::span<MEMTYPE> array,                 \
                                 indexing_types::indexer* index, bool issparse);           \
  }
KOPA_V3_READER(i, r, float)
KOPA_V3_READER(i, d, double)
KOPA_V3_READER(i, i, int32_t)
KOPA_V3_READER(r, d, double)
KOPA_V3_READER(r, r, float)
KOPA_V3_READER(r, i, int32_t)
KOPA_V3_READER(d, r, float)
KOPA_V3_READER(d, d, double)
KOPA_V3_READER(d, i, int32_t)
KOPA_V3_READER(l, l, logical4)
KOPA_V3_READER(q, q, int64_t)
#undef KOPA_V3_READER

namespace har_data_write_c_c {
// Type c on file into fixed-length characters (the walk's first dimension runs over the
// characters of one string); max_len is the string length on file.
void read_header_c_c(int32_t unitnr, std::span<char> array, indexing_types::indexer* index,
                     bool issparse, int32_t max_len);
}  // namespace har_data_write_c_c
namespace har_data_write_s_c {
// Type c on file into string values.
void read_header_c_s(int32_t unitnr, std::span<m_str::str> array, indexing_types::indexer* index,
                     bool issparse, int32_t max_len);
}  // namespace har_data_write_s_c
