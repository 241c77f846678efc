// The two runs of a simulation of a model with complementarities, as the run sequence
// meets them. The approximate run (one Euler calculation) follows the model's bounded
// variables step by step and reports where a component crosses its bound; its end point
// gives each component's state: at its bound or not. The subinterval is then done again
// as the accurate run with the user's method and steps, in the closure of those states: a
// component at its bound is exogenous, shocked to its bound, and the same component of the
// complementarity's released variable is endogenous (its shocks go to record "SHCI" of the
// shock work file). At the end of the accurate run the states are checked against its
// results (state/bound errors). A complementarity's table column is laid out in
// docs/work_files.md.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "simulation/complementarities.h"

namespace simulation_steps {
struct state;
}

namespace complementarity_runs {

// One component of a complementarity: the columns of its bounded and released variables,
// its bound, whether the bound is a lower one, and its state ('f' free, 'b' at its bound).
struct component {
  int32_t complementarity = 0, number = 0;
  size_t bounded = 0, released = 0;
  double bound = 0.0;
  bool lower = true;
  char state = 'f';
};

// What the runs carry: the components of every complementarity (from the first approximate
// run on) and the user's settings the approximate run replaces.
struct state {
  std::vector<component> components;
  complementarities::cppr_saved saved;
  void reset() { *this = state{}; }
};

// The head of a subinterval of a simulation with complementarities: the approximate run
// made ready (mzcppr "approx", the step lengths of its passes) and the subtotals given to
// the accurate run. Refuses what these runs cannot do yet: several subintervals, automatic
// accuracy, subtotals of the approximate run, skipping the accurate run.
void subinterval_head(state& cp, std::string& errmes);

// At the end of every step pass of the approximate run: the bounded components' levels
// after the step, a crossing of a bound reported (complementarity report_state_changes),
// and the part of the run done. In the accurate run: its first pass is done.
void after_step(state& cp, const simulation_steps::state& s, std::string& errmes);

// At the end of the approximate run's calculation: the states from its end point, and the
// accurate run made ready (its closure and shocks, the data back at the start of the
// subinterval, mzcppr "accurate"). True when the accurate run follows (always after an
// approximate run). Subtotals (worked out in the accurate run) are refused when a
// state changes.
bool end_of_approximate_run(state& cp, simulation_steps::state& s, std::string& errmes);

// At the end of the accurate run: each component's state checked against the results (a
// free one within its bound, one at its bound with its released variable moved the way
// that holds it there), reported as warnings or, with "complementarity state/bound_error =
// fatal ;", as an error.
void check_accurate_run(const state& cp, const simulation_steps::state& s, std::string& errmes);

}  // namespace complementarity_runs
