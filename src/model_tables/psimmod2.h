// Module psimmod2: the same totals for the post-simulation coefficients, and the byte
// pool of the post-simulation string-valued coefficients. The integer totals are 64-bit
// so that a large model cannot wrap them.
#pragma once
#include <cstdint>

#include "core/table_columns.h"

struct psimmod2_t {
  int64_t tprcmps = 0, tpicmps = 0;
  double tprcmpsdouble = 0, tpicmpsdouble = 0;
  int64_t tpchcsmemps = 0;
  model_tables::column<char> chcsmemps{' '};  // the pool, bytes 1..dimchcsmemps
  int64_t dimchcsmemps = 0;                   // its size as last requested
  void reset() { *this = psimmod2_t{}; }
};
extern psimmod2_t psimmod2;
