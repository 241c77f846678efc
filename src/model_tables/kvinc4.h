// Module kvinc4: totals of the non-postsim coefficients after the preliminary pass (real
// and integer values as 64-bit reals, the string-pool length) and the byte pool of the
// string-valued coefficients that are not post-simulation coefficients, sized from
// tpchcsmem (allocation and element access in string_pools.h).
#pragma once
#include <cstdint>

#include "core/table_columns.h"

struct kvinc4_t {
  double tprcmdouble = 0, tpicmdouble = 0;
  int64_t tpchcsmem = 0;
  model_tables::column<char> chcsmem{' '};  // the pool, bytes 1..dimchcsmem
  int64_t dimchcsmem = 0;                   // its size as last requested
  void reset() { *this = kvinc4_t{}; }
};
extern kvinc4_t kvinc4;
