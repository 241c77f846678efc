// The steps of a simulation: until they are built, each stops naming what is missing.
#include "model_program/simulation_steps.h"

#include "model_program/model_setup.h"

namespace simulation_steps {

void start_simulation(std::string& errmes) { mz_not_built("the first step of a simulation", "the simulation steps are", errmes); }
void solve_step(std::string& errmes) { mz_not_built("solving a step", "the simulation steps are", errmes); }
void end_of_calculation(std::string& errmes) { mz_not_built("the end of a calculation", "the simulation steps are", errmes); }
void extrapolate(std::string& errmes) { mz_not_built("the extrapolation", "the simulation steps are", errmes); }
void end_of_simulation(std::string& errmes) { mz_not_built("the end of a simulation", "the simulation steps are", errmes); }

}  // namespace simulation_steps
