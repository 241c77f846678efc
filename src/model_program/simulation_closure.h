// The closure and shocks of a simulation, set once the condensed system is laid out: the
// statements of the Command file are read over the condensed variables, the result is
// kept in the closure and shock records (kvinc1, kvinc5), written to the shock work file
// for the steps and the servants, and the top of the Solution file (everything but its
// sets block) is written.
// Every routine here stops on failure.
#pragma once
#include <string>

#include "model_program/run_context.h"

namespace simulation_closure {

// The condensed system's rows (rc.system.totrow) are as many as its endogenous components
// must be.
void set_closure_and_shocks(run_context& rc, std::string& errmes);

}  // namespace simulation_closure
