// The model tables (module wnmzcom1): one family of parallel columns per kind of model
// item, with its count NUM<code> and capacity MMN<code>. The families are declared in
// their own headers; this record joins them into the one shared instance.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "model_tables/coefficient_sizes.h"
#include "model_tables/coefficient_tables.h"
#include "model_tables/data_statement_tables.h"
#include "model_tables/formula_tables.h"
#include "model_tables/mapping_tables.h"
#include "model_tables/memory_tables.h"
#include "model_tables/scratch_files.h"
#include "model_tables/set_tables.h"
#include "model_tables/simulation_tables.h"
#include "model_tables/statement_groups.h"
#include "model_tables/string_constant_pools.h"
#include "model_tables/work_arrays.h"

struct wnmzcom1_t : statement_group_tables,
                    set_tables,
                    mapping_tables,
                    work_arrays,
                    coefficient_tables,
                    coefficient_sizes,
                    scratch_files,
                    formula_tables,
                    simulation_tables,
                    data_statement_tables,
                    memory_tables,
                    string_constant_pools {
  // Saved seed of the model's random-number generator: unallocated until the first
  // qdsrnd, which keeps it current; the main program puts it back as the seed.
  std::optional<std::vector<int32_t>> origseedvalues;

  // Every count 0, every column unallocated, the loop tables at their initial entries.
  void reset() { *this = wnmzcom1_t(); }
};

namespace wnmzcom1 {
extern wnmzcom1_t tables;
}  // namespace wnmzcom1
