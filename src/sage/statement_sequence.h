// The model's statement sequence for one pass: one generated routine, m00001, that carries
// out the model's statements 2 to 50 in the order of the model source. The main program
// calls it on every pass after filling the per-statement flags doig, setting kvinc1 zdzval
// and ndzval to 0 and pushing "read_formula_write". SET and SUBSET statements go to mzst
// and mzniss, READ, WRITE and DISPLAY to mzdorwd, on every pass (the services decide
// whether the pass does anything); a formula or the assertion runs its own routine between
// mzchmembefig and mzchmemaftig unless its doig flag is 'n', echoing itself when the pass
// echoes and the flag is 'y'. FILE and COEFFICIENT statements and the declarations of
// variables, equations and updates (statements 51 to 78) have no step. m00001 ends with
// the range check of the first pass after the preliminary pass (or of post-simulation
// pass 3).
// Every routine here returns its status in errmes.
#pragma once
#include <array>
#include <span>
#include <string>

#include "model_program/generated_model.h"
#include "model_routines/statement_steps.h"

namespace sage_sequence {

using model_sequence::pass_arguments;
using model_sequence::statement_routine;

void m00001(pass_arguments& a, std::string& errmes);

// The rows of m00001.
extern const std::span<const model_steps::step> m00001_steps;

// The routine in the order in which a pass calls it.
constexpr std::array<statement_routine, 1> pass_routines{m00001};

}  // namespace sage_sequence
