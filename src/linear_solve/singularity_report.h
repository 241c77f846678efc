// The report on a structurally singular left-hand side: its structural rank and rank
// deficiency, the endogenous variable components that cannot be solved for and the
// equations that would not be used, named from the run's tables.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>

#include "linear_solve/name_tables.h"

namespace linear_solve {

// strank: the structural rank of the left-hand side of order totrow (INFO(10) of the
// analysis). The unmatched rows and columns are read from the factors' keep array as the
// analysis leaves them for a structurally singular matrix: rows at 1 .. m, columns at
// totrow + 1 .. totrow + m, m = totrow - strank; the columns are named from `names`. Only
// prints.
void print_singularity_report(int32_t strank, int32_t totrow, std::span<const int32_t> keep,
                              const condensed_names& names);

}  // namespace linear_solve
