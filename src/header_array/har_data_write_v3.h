// Version-3 typed data-record writers, one per pair of element types (memory type first,
// then the type on file). Each writes the data records of one subheader at the unit's
// current position, full or sparse, walking the array with `index`, which it hands back
// restarted.
#pragma once
#include <cstdint>
#include <span>

#include "core/m_str.h"
#include "header_array/indexing_types.h"

#define KOPA_V3_WRITER(FROM, TO, MEMTYPE)                                                     \
  namespace har_data_write_##FROM##_##TO {                                                    \
  void write_header_##FROM##_##TO(int32_t unitnr, std::span<const MEMTYPE> array,             \
                                  indexing_types::indexer* index, int64_t nnon_zero, bool issparse); \
  }
KOPA_V3_WRITER(i, i, int32_t)
KOPA_V3_WRITER(i, r, int32_t)
KOPA_V3_WRITER(i, d, int32_t)
KOPA_V3_WRITER(r, r, float)
KOPA_V3_WRITER(r, d, float)
KOPA_V3_WRITER(d, r, double)
KOPA_V3_WRITER(d, d, double)
#undef KOPA_V3_WRITER

namespace har_data_write_c_c {
// Fixed-length strings (the walk's first dimension runs over the characters of one string).
void write_header_c_c(int32_t unitnr, std::span<const char> array, indexing_types::indexer* index,
                      int64_t nnon_zero, bool issparse);
}
namespace har_data_write_s_c {
// String values; max_len is the declared string length.
void write_header_s_c(int32_t unitnr, std::span<const m_str::str> array, indexing_types::indexer* index,
                      int64_t nnon_zero, bool issparse, int32_t max_len);
}
