// Model-table string-constant pools of the interpreter-style work: the characters of the
// string constants, their lengths, and the string work area (allocated by the main program
// before the tables).
#pragma once
#include <cstdint>

#include "core/table_columns.h"

struct string_constant_pools {
  int32_t dimgschconst = 5000, dimlengschconst = 50, mmgsstr = 0, dimgsstrwork = 20000;
  model_tables::column<char> gschconst{' '};
  model_tables::column<int32_t> lengschconst, gsstrlen, gsstrstartpos;
  model_tables::column<char> gsstrwork{' '};
};
