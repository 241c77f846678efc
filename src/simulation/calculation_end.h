// The end of a simulation's calculations: the end-of-simulation solution put where the
// post-simulation passes read the variables (mzetsp), and the list of the components for
// which a convergence problem was reported (mzwmve).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/table_columns.h"

// Which program runs the model (mzbas1): the generated program (istgprog) or the
// interpreter (isvantre).
struct program_kind {
  bool istgprog = false, isvantre = false;
};

// Variables 1 .. numvc with status vcstat ('c', 'b' values in endsol, packed in variable
// order; 'B' a place in the results only) and their starts vcwkst in the results: in the
// generated program the values go into each variable's own storage, else into simres
// (whose 'B' parts the interpreter sets to 0).
void mzetsp(const program_kind& program, int32_t numvc, const model_tables::text_column& vcstat,
            const model_tables::column<int32_t>& vcwkst, std::span<const float> endsol, std::span<float> simres,
            std::string& errmes);

// Lists every kept component i (1 .. tbcol) with mvsint(i) above 0 by its label and
// subinterval, after one warning; the kept variables are bvcncp(1 .. numbvc) components
// long, in order. errmes becomes "W-Convergence problems" when anything was listed.
void mzwmve(int32_t numbvc, const model_tables::column<int32_t>& bvcncp, int32_t tbcol,
            const model_tables::column<int32_t>& mvsint, std::string& errmes);
