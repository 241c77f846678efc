// The left-hand side of a pass: from the equations matrix of all condensed components
// (compressed columns) the columns of the endogenous components are kept, compacted in
// place, and given their coordinate form; empty rows and columns and a matrix that is not
// square stop the run. LHS column c is the c-th endogenous component, the variables in
// order and within a variable its components in increasing order.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "linear_solve/name_tables.h"

namespace linear_solve {

// Marks which of the lenvar components of one variable are in a list of which numcom
// are its own: positi(c) is the rank of component c among them, 0 when it is not listed.
// All components (numcom = lenvar) take no list entries; otherwise the numcom entries
// after the cursor nlistu are read and nlistu advances past them. numcom > lenvar does
// nothing.
void cntpos(int32_t lenvar, int32_t numcom, std::span<const int32_t> list, int32_t& nlistu, std::span<int32_t> positi);

// A choice of components per variable: count(k) of variable k (0 none, its length all) and
// the joined list of the components of the partly chosen variables (total entries).
struct component_lists { std::span<const int32_t> count; std::span<const int32_t> list; int32_t total = 0; };

// Keeps the endogenous columns of the matrix (a: values, irn: rows, colptr: the pointers
// of the vectle-long variables' columns, one more than the columns), compacted in place;
// on return colptr holds the NENDOG + 1 pointers of the kept columns and icn their column
// numbers. Returns LHSNZ, the kept entries. caller "mz" or "yl"; drowp - 1 bounds the
// columns; isup17 with LHSNZ < mmnzpr prints the arrays; isup26 waives the square shape.
// An empty row or column sets lhsing (mzsin1) and stops.
int32_t ylflhm(std::string_view caller, std::span<const int32_t> vectle, int32_t nequat,
               const component_lists& endogenous, std::span<float> a, std::span<int32_t> irn, std::span<int32_t> icn,
               std::span<int32_t> colptr, int32_t drowp, const name_tables& tables, int32_t isup17, int32_t mmnzpr,
               int32_t isup26, bool& lhsing, std::string& errmes);

}  // namespace linear_solve
