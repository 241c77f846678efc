// The solutions of a pass: every right-hand-side column (the cumulative solution in
// column 1, one column per subtotal after it) solved in place with the pass's factors,
// refined and checked; at the first step of the first calculation also the first-step
// columns of the other calculations, which share that step's left-hand side.
//
// Arrays are 1-based: entry k is element k - 1 of its span.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "linear_solve/pass_system.h"

namespace linear_solve {

// Solves the nsubto + 1 columns of cols (column j from element (j - 1) * ld) in place:
// each holds the right-hand side on entry (already multiplied by the scale factors of the
// right-hand side when scaled) and its solution on return.
void mzs1c(pass_system& sys, std::span<float> cols, int32_t ld, int32_t nsubto, std::string& errmes);

// column j (1 .. nsubto + 1) of cumcol starts at element (j - 1) * mmnrow; block k (2, 3)
// of mstsol at ((k - 1) * (mmsbt + 1) + j - 1) * mbncol. Scales the right-hand sides,
// solves cumcol and, at kstepa = kmstsl = 1, the blocks of calculations 2 .. nmstsl.
void mzs3c(pass_system& sys, int32_t kstepa, int32_t kmstsl, int32_t nmstsl, int32_t nsubto, int32_t mmsbt,
           std::span<float> cumcol, int32_t mmnrow, std::span<float> mstsol, int32_t mbncol, std::string& errmes);

}  // namespace linear_solve
