// Old-format (version 1) data records: the 1C, 2I and 2R sequences (module
// putheaders_v1), the RE and RL real arrays in FULL and SPSE storage with their slab cut
// (modules har_data_write_*, har_data_write_methods). Writers append at the unit's
// current position and hand back the walk they are given restarted; readers read from
// the current position. Every record is checked.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "core/m_str.h"
#include "header_array/header_info_types.h"
#include "header_array/indexing_types.h"

namespace putheaders_v1 {

// 1C: the strings of the subheader's data container (fixed-length characters, or string
// values written with len_out characters each).
void write_header_1c(int32_t unitnr, header_info_types::header_info* hinfo);
void write_header_1c_s(int32_t unitnr, header_info_types::header_info* hinfo, int32_t len_out);
// 2I and 2R: a one- or two-dimensional array (dimensions from onfile_dim).
void write_header_2i(int32_t unitnr, header_info_types::header_info* hinfo, int64_t& max_rec_len);
void write_header_2r(int32_t unitnr, header_info_types::header_info* hinfo, int64_t& max_rec_len);

void read_header_1c(int32_t unitnr, std::span<char> cvec, indexing_types::indexer* index,
                    int64_t& max_rec_len);
void read_header_1c_s(int32_t unitnr, std::span<m_str::str> svec, indexing_types::indexer* index,
                      int32_t ch_len, int64_t& max_rec_len);
void read_header_2i(int32_t unitnr, std::span<int32_t> array, indexing_types::indexer* index,
                    int64_t max_rec_len);
void read_header_2r(int32_t unitnr, std::span<float> array, indexing_types::indexer* index,
                    int64_t max_rec_len);
void read_header_2r_d(int32_t unitnr, std::span<double> array, indexing_types::indexer* index,
                      int64_t max_rec_len);

}  // namespace putheaders_v1

namespace har_data_write_methods {

// The slab list of the cut of an array of sizes numtousearray(1..acdim) into slabs of at
// most maxwrt values. st_end_pos holds 14 entries per slab: (start, end) of dimensions 1..7.
void compute_appropriate_slice(int32_t acdim, std::span<const int64_t> numtousearray, int64_t maxwrt,
                               std::vector<int32_t>& st_end_pos, std::vector<int32_t>& nwrites,
                               int32_t& nrec);

}  // namespace har_data_write_methods

// RE and RL data records; sparse ones from `gathered` when given (nnon_zero is then its
// number of entries), else from a walk of the array.
namespace har_data_write_i_r {
void write_header_i_r_v1(int32_t unitnr, std::span<const int32_t> array, indexing_types::indexer* index,
                         int64_t nnon_zero, bool issparse,
                         const data_container_types::nonzero_entries<int32_t>* gathered = nullptr);
}
namespace har_data_write_r_r {
void write_header_r_r_v1(int32_t unitnr, std::span<const float> array, indexing_types::indexer* index,
                         int64_t nnon_zero, bool issparse,
                         const data_container_types::nonzero_entries<float>* gathered = nullptr);
void read_header_r_r_v1(int32_t unitnr, std::span<float> array, indexing_types::indexer* index,
                        bool issparse);
}
namespace har_data_write_d_r {
void write_header_d_r_v1(int32_t unitnr, std::span<const double> array, indexing_types::indexer* index,
                         int64_t nnon_zero, bool issparse,
                         const data_container_types::nonzero_entries<double>* gathered = nullptr);
}
namespace har_data_write_r_d {
void read_header_r_d_v1(int32_t unitnr, std::span<double> array, indexing_types::indexer* index,
                        bool issparse);
}
namespace har_data_write_r_i {
void read_header_r_i_v1(int32_t unitnr, std::span<int32_t> array, indexing_types::indexer* index,
                        bool issparse);
}
