// The Newton error reports of a model written for Newton's method ("report newton errors =",
// "report newton min_error ="): which passes report the Newton errors of the equations
// (the residuals of their levels equations at the data of the pass), and the report itself:
// a heading that names the stage, one line per equation whose error exceeds the threshold,
// and a closing count (layout in docs/simulation_steps.md).
// Every routine here stops on failure.
#pragma once
#include <span>
#include <string>

#include "model_program/run_context.h"

namespace newton_reports {

// Whether the current pass reports its Newton errors: a model with the Newton variable, and
// step 1 of calculation 1 in subinterval 1 with the report at the start, or in a later
// subinterval with the reports after each subinterval; the report after the simulation
// while it is made (rnwterrend and the position's rnwtpasend); or every pass with the
// reports at all stages.
bool reports_on_pass(const run_context& rc);

// Whether any Newton errors are reported in this run (a model with the Newton variable).
bool any_reports(const run_context::newton_t& newton);

// The report of the Newton errors of the equations (errors[r - 1] of equation r), headed
// by the stage of the pass `at` (after the simulation while its rnwtpasend is set); with a
// threshold above 0 only the equations whose error exceeds it in size.
void report(const run_context::position_t& at, float threshold, std::span<const float> errors, std::string& errmes);

}  // namespace newton_reports
