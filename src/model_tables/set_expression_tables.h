// Module mzbas1, set-expression part: the terms of every set's expression and the
// singleton element names, as the auxiliary table file carries them ("NTSE", "SXPA",
// "NSSG", "SSGA"), and the work stacks of the set-expression evaluator. Only the
// allocators and the reader that the start-up needs are here; the growers, the evaluator
// and the operator conversions belong with the set statements.
#pragma once
#include <cstdint>
#include <string>

#include "core/table_columns.h"

struct mzbas1_setexp_t {
  int32_t dimntermssetexp = 0, dimsetexparray = 0, dimnumsetsingleton = 0, dimsetsingletonarray = 0;
  model_tables::column<int32_t> ntermssetexp;     // per set: terms of its expression
  model_tables::column<int32_t> setexparray;      // all terms, set after set
  model_tables::column<int32_t> numsetsingleton;  // per set: singletons of its expression
  model_tables::text_column setsingletonarray{12};
  // Evaluator stacks: sets, operators, elements.
  int32_t dimsetexpstack = 0, topsetexpstack = 0;
  model_tables::column<int32_t> setexpstartstack, setexpsizestack, setexpstposstack, setexpendposstack;
  int32_t dimsetexpopstack = 0, topsetexpopstack = 0;
  model_tables::text_column setexpopstack{1};
  model_tables::column<int32_t> setexpoppostack;
  int32_t dimsetexpeltstack = 0, topsetexpeltstack = 0;
  model_tables::text_column setexpeltstack{12};
  model_tables::text_column setexplongeltstack{40};
  void reset() { *this = mzbas1_setexp_t{}; }
};
extern mzbas1_setexp_t mzbas1_setexp;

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
