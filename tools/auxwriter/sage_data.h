// The input data of the model sage at any size: balanced input-output data of N commodities
// (one industry each), F primary factors and U final users, the same for the same seed.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "auxwriter/input_data.h"

namespace auxwriter {

struct sage_size {
  int32_t commodities = 3, factors = 2, users = 2;
  uint64_t seed = 1;
};

// The largest sizes: the maximum sizes of sage's read sets COM, FAC and FIN.
inline constexpr int32_t sage_max_commodities = 2000, sage_max_factors = 100, sage_max_users = 100;

// Number of sector groups of N commodities: ceil(sqrt(N)), each a run of neighbouring
// commodities.
int32_t sage_sectors(int32_t commodities);

// Number of the model's equations (and of its endogenous variables) at a size:
// N^2 + N (F + U + 3) + F + U + 2.
int64_t sage_equations(const sage_size& s);

// The data set of logical file BASEDATA, written to `file` (a plain file name) by
// write_input_files: the sets COM, FAC, FIN, LAB (the first ceil(F/2) factors), SEC, the
// mapping MSEC (each commodity's sector group, as element names), and VINT, VFAC, VFIN,
// PTAX. Throws std::invalid_argument on a size outside 1 .. the maxima.
input_data sage_data(const sage_size& s, const std::string& file);

}  // namespace auxwriter
