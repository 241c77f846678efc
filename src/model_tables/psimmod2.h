// Module psimmod2: the same totals for the post-simulation coefficients. The integer
// totals are 64-bit so that a large model cannot wrap them.
#pragma once
#include <cstdint>

struct psimmod2_t {
  int64_t tprcmps = 0, tpicmps = 0;
  double tprcmpsdouble = 0, tpicmpsdouble = 0;
  int64_t tpchcsmemps = 0;
  void reset() { *this = psimmod2_t{}; }
};
extern psimmod2_t psimmod2;
