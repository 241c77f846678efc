// Empty rows and columns of a matrix in coordinate form, and the names of its rows.
//
// eqrcz2 counts the entries of every row and column (all entries, and those that are not
// zero; NaN counts as not zero) and lists the rows and columns that have no entries or
// only zero entries. A matrix of type "lhs" is a left-hand side (its columns the
// endogenous components, named by variable component); "eqs" the whole equations matrix
// (columns by number). Rows are named by equation component when the equation, set and
// element tables are there, else listed by number as compact ranges.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "linear_solve/name_tables.h"

namespace linear_solve {

// The name of equation row eqnum into chr (blank-padded to its length, or at its own
// length when empty) and its used length into lchar: the label of the equation component,
// rows counted over the equations in order (with tables.useqst only those of status 'c'),
// or "number " and the row number without the tables.
void qdeqn0(int32_t eqnum, const name_tables& tables, std::string& chr, int32_t& lchar, std::string& errmes);

// What eqrcz2 found: some row (column) has no entries (rowne, colne) or only zero
// entries (rowaez, colaez; an empty one counts here too).
struct empty_lines {
  bool rowne = false, rowaez = false, colne = false, colaez = false;
};

// The matrix of eqnz entries eqcoef, eqrow, eqcol (1-based spans: element k-1 is entry
// k), rows 1 .. totrow, columns 1 .. totcol. dmrwpt and dmclpt are the capacities of the
// caller's row and column pointers, which must exceed totrow + 1 and totcol + 1.
empty_lines eqrcz2(int32_t totrow, int32_t totcol, std::string_view type, int32_t eqnz, std::span<const float> eqcoef,
                   std::span<const int32_t> eqrow, std::span<const int32_t> eqcol, const name_tables& tables,
                   int32_t dmrwpt, int32_t dmclpt, std::string& errmes);

}  // namespace linear_solve
