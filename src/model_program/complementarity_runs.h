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
// its bound, whether the bound is a lower one, its state ('f' free, 'b' at its bound), and
// whether the current approximate run started with it held at its bound (the state carried
// from the subinterval before).
struct component {
  int32_t complementarity = 0, number = 0;
  size_t bounded = 0, released = 0;
  double bound = 0.0;
  bool lower = true;
  char state = 'f';
  bool held = false;
};

// The user's closure and shocks as the run's lists held them when the simulation started
// (kvinc1 excmp, endcmp, shcomp; kvinc5 exlst, endlst, shlst, shock), for the runs whose
// closure the states change.
struct user_closure {
  std::vector<int32_t> excmp, endcmp, shcomp, exlst, endlst, shlst;
  std::vector<float> shock;
};

// What the runs carry: the components of every complementarity (from the first approximate
// run on), the user's settings the approximate run replaces, the user's closure, and the
// states at the start of the current subinterval (a subinterval that automatic accuracy
// redoes starts from them again).
struct state {
  std::vector<component> components;
  complementarities::cppr_saved saved;
  user_closure user;
  std::vector<char> start_states;
  void reset() { *this = state{}; }
};

// The head of a subinterval of a simulation with complementarities: the approximate run
// made ready (in a later subinterval the states carried on, then mzcppr "approx", the step
// lengths of its passes) and the subtotals given to the accurate run. Refuses what these
// runs cannot do yet: subtotals of the approximate run, skipping the accurate run.
void subinterval_head(state& cp, std::string& errmes);

// Whether each column is exogenous ('x' or 'n') and shocked ('y' or 'n') in the closure the
// run's lists hold.
void closure_states(std::string& exogenous, std::string& shocked, std::string& errmes);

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
