// The two runs of a simulation of a model with complementarities, as the run sequence
// meets them. The approximate run (one Euler calculation of steps of varying length)
// follows the model's bounded variables step by step: a component that leaves its state
// within a step has the step redone up to where it does, and from the next step on the
// run's closure holds it at its bound (exogenous, shocked to it, the same component of the
// complementarity's released variable endogenous) or releases it. The subinterval is then
// done again as the accurate run with the user's method and steps, in the closure of the
// states the approximate run ends in (its shocks go to record "SHCI" of the shock work
// file), unless the approximate run's results are the simulation's. At the end the states
// are checked against the results (state/bound errors). Over several subintervals the
// states go on from one subinterval to the next (complementarity_subintervals.h). A
// complementarity's table column is laid out in docs/work_files.md.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model_program/run_context.h"
#include "simulation/complementarities.h"

namespace simulation_steps {
struct state;
}

namespace complementarity_runs {

// One component of a complementarity: the columns of its bounded and released variables,
// its bound, whether the bound is a lower one, and its state ('f' free, 'b' at its bound).
// `held`: the current approximate run started with it held at its bound (the state carried
// from the subinterval before). `moved`: its released component has been endogenous (at
// the bound) within the current subinterval's approximate run, or held from its start.
struct component {
  int32_t complementarity = 0, number = 0;
  size_t bounded = 0, released = 0;
  double bound = 0.0;
  bool lower = true;
  char state = 'f';
  bool held = false;
  bool moved = false;
};

// The user's closure and shocks as the run's lists held them when the simulation started
// (kvinc1 excmp, endcmp, shcomp; kvinc5 exlst, endlst, shlst, shock), for the runs whose
// closure the states change.
struct user_closure {
  std::vector<int32_t> cvcncp;  // the components of each condensed variable
  std::vector<int32_t> excmp, endcmp, shcomp, exlst, endlst, shlst;
  std::vector<float> shock;
};

// What the runs carry: the components of every complementarity (from the first approximate
// step on), the user's closure and shocks (as the run's lists held them, and per column:
// exogenous 'x' or 'n', shocked 'y' or 'n', the total shock), the user's settings the
// approximate run replaces, and the states at the start of the current subinterval (a
// subinterval that automatic accuracy redoes starts from them again). In the approximate
// run with steps of varying length: the part of the subinterval the current step ends at
// (`target`), whether the current step redoes a longer one (`redoing`) and the components
// whose crossing made it do so.
struct state {
  std::vector<component> components;
  user_closure user;
  std::string user_exogenous, user_shocked;
  std::vector<double> user_shock;
  complementarities::cppr_saved saved;
  std::vector<char> start_states;
  double target = 0.0;
  bool redoing = false;
  std::vector<size_t> redo_for;
  // The subtotals worked out in the approximate run (their end points in the subinterval,
  // and their sums over the subintervals before) and the approximate runs' results summed
  // over the subintervals, which they share out: up to the subinterval under way
  // (`approx_end`) and up to the one before (`approx_before`).
  std::vector<std::vector<double>> approx_subtotals, approx_simulation;
  std::vector<double> approx_end, approx_before;
  void reset() { *this = state{}; }
};

// The head of a subinterval of a simulation with complementarities: the approximate run
// made ready (in a later subinterval the states carried on, then mzcppr "approx", the step
// lengths of its passes) and the subtotals given to the run that works them out (the
// approximate run unless "complementarity subtotals = accurate ;").
void subinterval_head(state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes);

// Whether each column is exogenous ('x' or 'n') and shocked ('y' or 'n') in the closure the
// run context rc's lists hold.
void closure_states(const run_context& rc, std::string& exogenous, std::string& shocked, std::string& errmes);

// The closure of the states: the user's, with a component at its bound exogenous and
// shocked and its released component endogenous; it becomes the run's lists (cpxnap,
// cpshap, mzcpep). A bounded variable must be endogenous and its released variable
// exogenous in the user's closure. The shock to a bound belongs to the subtotals that sum
// over the user's shock of its released component (simulation_steps state subtotal_moves).
void closure_of_states(const state& cp, simulation_steps::state& s, run_context& rc, std::string& exogenous,
                       std::string& shocked, std::string& errmes);

// At the head of every pass after the first of a run with steps of varying length: the
// part done and the part the next step reaches, and the number of steps reduced when the
// next step ends the run (rc's npassa).
void pass_report(run_context& rc);

// The end-of-pass test of a run with steps of varying length: true while the run is not
// done (the number of passes shown, rc's npassa, grows to one more than the passes made).
bool another_pass(run_context& rc);

// At the end of every step pass of the approximate run: the bounded components after the
// step against their bounds and, at a bound, the released components against their own
// shocks (one held from the start of the run stays at its bound within it). With steps of varying length a crossing within a step has the step redone up
// to the crossing ("complementarity redo_steps", at least "redo_step_min_fraction" of
// it), and the state changes from the next step on: the closure of the run changes (a
// component at its bound exogenous, shocked to it, its released component endogenous),
// reported with "complementarity report_state_changes". In the accurate run: its first
// pass is done.
void after_step(state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes);

// At the end of the approximate run's calculation: the states it ends in, and the accurate
// run made ready (its closure and shocks, the data back at the start of the subinterval,
// mzcppr "accurate"). True when the accurate run follows; without it
// ("complementarity do_acc_run = no ;") the states are checked against the approximate
// run's results, which are the simulation's.
bool end_of_approximate_run(state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes);

// At the end of the accurate run: each component's state checked against the results (a
// free one within its bound, one at its bound with its released variable moved the way
// that holds it there), reported as warnings or, with "complementarity state/bound_error =
// fatal ;", as an error; subtotals worked out in the approximate run become the
// subinterval's (they share out the approximate run's results).
void end_of_accurate_run(const state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes);

}  // namespace complementarity_runs
