// The model's statement sequence for one pass: four generated routines that carry out the
// model's statements in the order of the model source (m00001 statements 5 to 75,
// m00002 78 to 136, m00003 137 to 203, m00004 204 to 235). The main program calls all
// four on every pass, in this order, after filling the per-statement flags doig, setting
// kvinc1 zdzval and ndzval to 0 and pushing "read_formula_write". SET and SUBSET
// statements go to mzst and mzniss, READ, WRITE and DISPLAY to mzdorwd, TRANSFER to
// mztrhd, on every pass (the services decide whether the pass does anything); a formula
// or assertion runs its own routine between mzchmembefig and mzchmemaftig unless its
// doig flag is 'n', echoing itself when the pass echoes and the flag is 'y'; a
// ZERODIVIDE statement sets zdzval in place. m00004 ends with the range check of the
// first pass after the preliminary pass (or of post-simulation pass 3).
// Every routine here returns its status in errmes.
#pragma once
#include <array>
#include <string>

#include "model_program/generated_model.h"
#include "model_routines/statement_steps.h"

namespace kopa_sequence {

using model_sequence::pass_arguments;
using model_sequence::statement_routine;
using model_steps::end_of_pass_range_check;
using model_steps::run_steps;
using model_steps::step;
using model_steps::step_kind;

void m00001(pass_arguments& a, std::string& errmes);
void m00002(pass_arguments& a, std::string& errmes);
void m00003(pass_arguments& a, std::string& errmes);
void m00004(pass_arguments& a, std::string& errmes);

// The rows of m00001 to m00004.
extern const std::span<const step> m00001_steps, m00002_steps, m00003_steps, m00004_steps;

// The four routines in the order in which a pass calls them.
constexpr std::array<statement_routine, 4> pass_routines{m00001, m00002, m00003, m00004};

}  // namespace kopa_sequence
