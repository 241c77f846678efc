// The size of sage's system nearest a wanted order: F = U = 5 factors and users, the
// commodity count whose number of equations, N^2 + N (F + U + 3) + F + U + 2, lies nearest.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "auxwriter/sage_data.h"

namespace bench_sage {

inline auxwriter::sage_size sage_size_near(int64_t n) {
  constexpr int32_t factors = 5, users = 5;
  auto distance = [&](int32_t c) { return std::llabs(auxwriter::sage_equations({c, factors, users, 1}) - n); };
  int32_t best = 1;
  for (int32_t c = 2; c <= auxwriter::sage_max_commodities; ++c)
    if (distance(c) < distance(best)) best = c;
  return {best, factors, users, 1};
}

}  // namespace bench_sage
