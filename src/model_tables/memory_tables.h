// Model-table members of the totals after the preliminary pass.
#pragma once
#include <cstdint>

#include "core/table_columns.h"

struct memory_tables {
  // The table file's "CITS": index sums were converted, so the mapping-value store needs
  // only one entry.
  bool haveconvertediinstosums = false;
  // The table file's "MXDP": the largest number of arguments of the program's pointer
  // views.
  int32_t maxdimptrtgprog = 0;
};
