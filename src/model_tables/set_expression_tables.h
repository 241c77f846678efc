// Module mzbas1, set-expression routines (the tables are in the record mzbas1_vars,
// command_file/mzbas1.h): the terms of every set's expression and the
// singleton element names, as the auxiliary table file carries them ("NTSE", "SXPA",
// "NSSG", "SSGA"), and the work stacks of the set-expression evaluator. Only the
// allocators and the reader that the start-up needs are here; the growers, the evaluator
// and the operator conversions belong with the set statements.
#pragma once
#include <cstdint>
#include <string>

#include "command_file/mzbas1.h"

namespace mzbas1 {
// First allocations of the per-set counts (every entry 0) and of the joined arrays.
void mzantermssetexp(int32_t dimarray, std::string& errmes);
void mzanumsetsingleton(int32_t dimarray, std::string& errmes);
void mzasetexparray(int32_t dimarray, std::string& errmes);
void mzasetsingletonarray(int32_t dimarray, std::string& errmes);
// The evaluator's stacks at their starting capacities (2 each with uselowvalues, else
// 100 sets, 100 operators and 20,000 elements).
void mzasetexpstack(bool uselowvalues, std::string& errmes);
// Reads the expression tables of numst sets from the header-array file on readunit;
// without "NTSE" no set has an expression. The per-set counts must be allocated with at
// least numst entries; the joined arrays are allocated here (at least 1 entry).
void mzrdsetexpinfo(int32_t numst, int32_t readunit, std::string& errmes);
}  // namespace mzbas1
