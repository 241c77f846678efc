// The steps of a simulation as the run sequence meets them: the solution arrays made ready
// once the closure and shocks are known, the linear system of every step pass built and
// solved with the step's results taken, the model's updates and the updated data, the
// results of each multi-step calculation kept, the extrapolation from them, and the
// simulation's results written to the Solution file at its end. The run sequence owns the
// loops and calls these at their places; the counters of the pass are those of mzrun1,
// kvinc1 and run_loop_state.
// Every routine here stops on failure.
#pragma once
#include <string>

namespace simulation_steps {

// Once, at the end of the preliminary pass of a simulation, after the work arrays are
// allocated and the closure and shocks are set.
void start_simulation(std::string& errmes);

// In a step pass of a multi-step calculation, after the model's statements and the extra
// actions: the step's linear system solved, its results, the updated values and the
// updated data of the step, and the calculation's results carried forward.
void solve_step(std::string& errmes);

// At the end of a multi-step calculation (not the extrapolation): its results kept.
void end_of_calculation(std::string& errmes);

// The extrapolation pass: the results (and updated data) combined from the calculations.
void extrapolate(std::string& errmes);

// After the last calculation: the simulation's results on the Solution file.
void end_of_simulation(std::string& errmes);

}  // namespace simulation_steps
