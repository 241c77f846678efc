// The model's sets by number, as its formula routines name them.
#pragma once
#include <cstdint>

namespace kopa_sets {
inline constexpr int32_t com = 1, mar = 2, ind = 3, occ = 4, dst = 5, org = 6, ppr = 7, user = 11, src = 10, fac = 12,
                         reg = 13, loccom = 14, distmar = 15;
}  // namespace kopa_sets
