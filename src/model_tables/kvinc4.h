// Module kvinc4: totals of the non-postsim coefficients after the preliminary pass (real
// and integer values as 64-bit reals, the string-pool length); the string pool of
// string-valued coefficients is sized from tpchcsmem.
#pragma once
#include <cstdint>

struct kvinc4_t {
  double tprcmdouble = 0, tpicmdouble = 0;
  int64_t tpchcsmem = 0;
  void reset() { *this = kvinc4_t{}; }
};
extern kvinc4_t kvinc4;
