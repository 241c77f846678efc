// kopa's input data at larger sizes: the example data set copied into blocks. The
// commodities, margins and industries are copied `copies` times (each copy an economy of
// its own: a copy's industries use and make only that copy's commodities, its margins
// serve only them; the final demanders buy from every copy); the regions are copied
// regions / 4 times (the first copy keeps the example's names; each group of four a nation of its own: imports enter through its
// ports). Every block is the example's block times a whole number of 1 to 3 drawn per
// (copy, region group) from the seed, so that every balance identity of the example holds
// exactly in every block and therefore in total, and every assertion holds; distances
// between groups grow with the groups' separation.
#pragma once
#include <cstdint>

#include "auxwriter/input_data.h"

namespace auxwriter {

struct kopa_size {
  int32_t copies = 1;   // copies of the commodities and industries
  int32_t regions = 4;  // a multiple of 4
  uint64_t seed = 1;
};

// The scaled data set from the example's (models/kopa/data/kopa_data.json, as read by
// load_input_data). Throws std::invalid_argument on a size below 1 or regions that are
// not a multiple of 4, or when `example` is not kopa's data set.
input_data kopa_scaled_data(const input_data& example, const kopa_size& s);

}  // namespace auxwriter
