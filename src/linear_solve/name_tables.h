// Which model tables the names of the left-hand side's rows (components of equations) and
// columns (components of variables) may use: the argument tables of the variables
// (vcarav), the sets (stav), their elements (stelav) and the equations (eqav); useqst:
// only equations of status 'c' occupy rows. In a run of a generated program all tables
// are there; a routine given fewer names by number instead.
#pragma once

namespace linear_solve {

struct name_tables {
  bool vcarav = true, stav = true, stelav = true, eqav = true, useqst = true;
};

}  // namespace linear_solve
