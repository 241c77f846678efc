// The complementarity runs of a simulation of several subintervals or with automatic
// accuracy. Each subinterval does its approximate run from its start data and the states
// the subinterval before left, then its accurate run; the states go on to the next
// subinterval, and a subinterval that automatic accuracy redoes starts again from the
// states it started from. An approximate run that starts with components held at their
// bounds runs in the closure of those states (the bounded component exogenous, its
// released component endogenous), its shocks on record "SHCA" of the shock work file until
// the closure changes within the run (another component crossing its bound). A held
// component stays at its bound through the run; its end gives its state from its released
// variable: still held while that variable stays on the side of the user's path that holds
// the bound, released otherwise, its released variable then shocked back to the user's
// path in the accurate run. The accurate run's shocks are those of the subinterval. docs/simulation_steps.md tells the arithmetic.
// Every routine here stops on failure.
#pragma once
#include <string>
#include <vector>

#include "core/stops.h"
#include "model_program/complementarity_runs.h"

namespace complementarity_runs {

// The user's path of a column of kind `kind` ('p' a percentage change) shocked by `w` over
// the simulation, at the fraction `f` of the simulation, in the state's coordinates: the
// level moves linearly from its start to its shocked value. A level that would not be
// positive stops the run in `caller`'s name.
double user_path(char kind, double w, double f, const stops::routine& caller, std::string& errmes);

// Once the simulation has started (its closure and shocks read): the user's closure and
// shocks kept from the run's lists.
void keep_user_closure(state& cp, const run_context& rc);

// At the head of the approximate run of a subinterval after the first: the states at its
// start kept (for a redo), the components at their bounds held, and the run's closure
// (kvinc5 cpxnap, cpshap, then mzcpep) and shocks ("SHCA", kvinc5 shock) made from them;
// the user's closure when none is held.
void carry_states(state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes);

// At the end of an approximate run: the run's lists and shocks (which the steps split in
// place) back to the user's, from which the accurate run's closure and the shock work
// file's user shocks are made.
void user_closure_back(state& cp, simulation_steps::state& s, run_context& rc, std::string& errmes);

// The state at the end of the approximate run (its position `end` over the subinterval) of
// a component held at its bound from the run's start: 'b' while its released variable
// holds it there, 'f' when the released variable has gone to the other side of the user's
// path (the bound no longer binds).
char held_state(const state& cp, const component& c, const simulation_steps::state& s, const run_context& rc,
                const std::vector<double>& end, std::string& errmes);

// The user's shocks over the current subinterval (the context's sidone, silen), per
// column of the condensed system (0 where there is none).
std::vector<double> subinterval_shocks(const state& cp, const simulation_steps::state& s, const run_context& rc,
                                       std::string& errmes);

// In the accurate run's closure (per column 'x'/'n' exogenous and 'y'/'n' shocked, and the
// shocks): the released variable of a component that ends free after being at its bound
// in the subinterval (held from its start, or moved there within the approximate run)
// exogenous and shocked back to the user's path at the end of the subinterval.
void release_to_path(const state& cp, const simulation_steps::state& s, const run_context& rc,
                     const std::string& exogenous, std::string& shocked, std::vector<double>& shock,
                     std::string& errmes);

// How far the released variable of c lies, in the state's coordinates, above the user's
// path at the end of the subinterval when the simulation stands at `at` (from its start).
double released_above_path(const state& cp, const component& c, const simulation_steps::state& s,
                           const run_context& rc, const std::vector<double>& at, std::string& errmes);

// At the end of a subinterval: one carried on keeps its end states; one that automatic
// accuracy redoes goes back to the states it started from.
void end_of_subinterval(state& cp, bool accepted);

}  // namespace complementarity_runs
