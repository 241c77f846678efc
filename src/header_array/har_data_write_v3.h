// The block copiers (one per pair of element types, source first) and their shared
// helpers (module har_data_write_methods). The writers of data records are in
// v3_data_blocks.h.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "core/m_str.h"
#include "header_array/data_container_types.h"
#include "header_array/indexing_types.h"

namespace har_data_write_methods {

// How many leading dimensions of a block are used whole, unmapped and from position 1
// (their elements lie in one run of consecutive positions).
int32_t determine_mem_cont_dim(int32_t acdim, std::span<const int64_t> numtousearray,
                               std::span<const int64_t> dimarray, std::span<const int32_t> nssmap,
                               std::span<const int64_t> stposarray);
// Stops the run (class 15300) unless the block lies inside the array.
void test_write_input(std::span<const int64_t> stposarray, std::span<const int64_t> numtousearray,
                      std::span<const int64_t> dimarray, std::span<const int32_t> nssmap, int32_t acdim);
// Stops the run (class 15300) unless a block copy fits its source and target.
void test_copy_input(int32_t acdim, bool copywithgaps, std::span<const int32_t> nssmap,
                     std::span<const int64_t> stposarray, std::span<const int64_t> dimarray,
                     std::span<const int64_t> numtousearray, std::span<const int64_t> dimoutarray,
                     int64_t stposoutarray, int64_t sizeoutarray);

}  // namespace har_data_write_methods

// Block copiers: a block of `array` (extents dimarray, per dimension a start, a count and
// a chain of subset maps) into `outarray`, packed from stposoutarray on ("nogaps") or at
// the same coordinates of a target of extents dimoutarray ("gaps").
#define KOPA_BLOCK_COPIER(NAME, SRC, DST)                                                        \
  void NAME(int32_t acdim, std::string_view copystyle, std::span<const int32_t> nssmap,          \
            std::span<const int32_t> ssdecn, std::span<const int64_t> ssmp,                      \
            std::span<const int64_t> ssmpst, std::span<const int64_t> ssios,                     \
            std::span<const int64_t> numtousearray, std::span<const int64_t> dimarray,           \
            std::span<const int64_t> stposarray, std::span<const SRC> array,                     \
            std::span<const int64_t> dimoutarray, int64_t sizeoutarray, int64_t stposoutarray,   \
            std::span<DST> outarray);
namespace har_data_write_i_r { KOPA_BLOCK_COPIER(copy_header_i_r, int32_t, float) }
namespace har_data_write_i_d { KOPA_BLOCK_COPIER(copy_header_i_d, int32_t, double) }
namespace har_data_write_i_i { KOPA_BLOCK_COPIER(copy_header_i_i, int32_t, int32_t) }
namespace har_data_write_r_d { KOPA_BLOCK_COPIER(copy_header_r_d, float, double) }
namespace har_data_write_r_r { KOPA_BLOCK_COPIER(copy_header_r_r, float, float) }
namespace har_data_write_d_r { KOPA_BLOCK_COPIER(copy_header_d_r, double, float) }
namespace har_data_write_d_d { KOPA_BLOCK_COPIER(copy_header_d_d, double, double) }
namespace har_data_write_d_i { KOPA_BLOCK_COPIER(copy_header_d_i, double, int32_t) }
namespace har_data_write_r_i { KOPA_BLOCK_COPIER(copy_header_r_i, float, int32_t) }
namespace har_data_write_l_l { KOPA_BLOCK_COPIER(copy_header_l_l, logical4, logical4) }
namespace har_data_write_q_q { KOPA_BLOCK_COPIER(copy_header_q_q, int64_t, int64_t) }
// Single characters, the character position counted among the dimensions.
namespace har_data_write_c_c { KOPA_BLOCK_COPIER(copy_header_c_c, char, char) }
// String values: every target element written becomes a copy; all others become empty.
namespace har_data_write_s_c { KOPA_BLOCK_COPIER(copy_header_s_s, m_str::str, m_str::str) }
#undef KOPA_BLOCK_COPIER
