// Which model tables the names of the left-hand side's rows (components of equations) and
// columns (components of variables) may use: the argument tables of the variables
// (vcarav), the sets (stav), their elements (stelav) and the equations (eqav); useqst:
// only equations of status 'c' occupy rows. In a run of a generated program all tables
// are there; a routine given fewer names by number instead.
// arguments_sized: the condensed variables' argument counts are sized as their components;
// names: the condensed variables, for the names of the columns.
#pragma once
#include <cstdint>

#include "core/table_columns.h"

namespace linear_solve {

// The condensed variables as the columns' names need them, filled by the driver's bridge:
// numcvc variables, their names (cvcnam), components (cvcncp), endogenous components
// (endcmp, listed in endlst where not all are), arguments (cvcnin, their sets in cvcsn,
// whose capacity is dcvcsn). The argument tables are filled from the model tables
// (list_condensed_arguments).
struct condensed_names {
  int32_t numcvc = 0, dcvcsn = 0;
  const model_tables::text_column* cvcnam = nullptr;
  const model_tables::column<int32_t>* cvcncp = nullptr;
  const model_tables::column<int32_t>* endcmp = nullptr;
  const model_tables::column<int32_t>* endlst = nullptr;
  model_tables::column<int32_t>* cvcnin = nullptr;
  model_tables::column<int32_t>* cvcsn = nullptr;
};

struct name_tables {
  bool vcarav = true, stav = true, stelav = true, eqav = true, useqst = true;
  bool arguments_sized = true;
  const condensed_names* names = nullptr;  // the columns' names (given where columns are named)
};


}  // namespace linear_solve
