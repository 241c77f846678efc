// The steps of a simulation as the run sequence meets them: the simulation made ready once
// the closure and shocks are known, the linear system of every step pass built and solved
// with the step's results taken, the model's updates of the step, the results of each
// multi-step calculation kept, the extrapolation from them, the subintervals chained, and
// the simulation's results and updated data written at its end. The run sequence owns the
// loops and calls these at their places, each with the run context of the call (where the
// run is, the method, the system's sizes and the closure). The arithmetic is described in
// docs/simulation_steps.md.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "command_file/sim_settings.h"
#include "linear_solve/pass_driver.h"
#include "model_program/run_context.h"
#include "servants/newton_start.h"

namespace simulation_steps {

// A state of the simulation: per column of the condensed system (the components of the
// condensed variables in order), then per component of the backsolved variables, its position relative to the data at the start of the
// current subinterval, 100 ln(level ratio) for a percentage-change variable and the
// change itself for a change variable.
using position = std::vector<double>;

// Everything the steps carry from pass to pass.
struct state {
  // The columns: kind ('p' percentage change, 'c' change), endogenous (their row in the
  // solution, 0 for an exogenous column), and the model variable of each condensed one.
  std::vector<char> kind;
  std::vector<int32_t> solution_row;
  // The entries after the condensed columns are the components of the backsolved
  // variables (solution_row -1), moved by the same rules with the changes their equations
  // give at each step.
  std::vector<int32_t> model_variable, first_column;  // per condensed variable
  // Where each kept variable starts in the state, and the state index of each kept value in
  // the order of the kept variables (that of the Solution file and the results arrays).
  std::vector<size_t> kept_first, kept;
  // The column of every shock value, and the total shocks of the simulation.
  std::vector<int32_t> shocked_column;
  std::vector<float> total_shock;
  linear_solve::pass_carry carry;  // what the pass driver carries from pass to pass
  // The positions of the data the model holds: its current values and its updated values
  // (current from the next pass that copies them).
  position current, updated;
  // The current values of the updated coefficients at the start of the subinterval (per
  // coefficient, its single- or double-precision values), so that every multi-step
  // calculation starts from exactly those data, as a servant's does.
  std::vector<std::vector<float>> start_reals;
  std::vector<std::vector<double>> start_doubles;
  // The pivot sequences the LU kept for reuse after the first step of the subinterval.
  std::vector<pivot_save> start_pivots;
  bool start_reuse = false;
  // The current calculation: the state reached and the one before it (the midpoint steps
  // advance from the state two steps back).
  position now, before;
  // The result of each multi-step calculation of the subinterval, and of the subinterval.
  std::array<position, 3> calculation{};
  position subinterval;
  // The whole simulation so far: the subintervals' results added.
  position simulation;
  // The levels values at the start of the simulation of the columns of variables with
  // levels (NaN for the others), taken at the first step.
  std::vector<double> pre_levels;
  // The counts of the endogenous results (vnpfig) and of the updated data values (dnpfig)
  // agreeing to 0 .. maxfig figures: of the last extrapolation and summed over the
  // subintervals carried on.
  std::vector<int32_t> vnpfig, vnpfig_simulation, dnpfig, dnpfig_simulation;
  // The subtotals (entry k - 1 for subtotal k), in the same coordinates and moved by the
  // same rules as the total: the calculation's state and the one before it, each
  // calculation's result, the subinterval's and the simulation's. Their exogenous columns
  // follow only the shocks of the subtotal (`shocked`, per column).
  struct subtotal_positions {
    std::vector<char> shocked;
    position now, before, subinterval, simulation;
    std::array<position, 3> calculation{};
  };
  std::vector<subtotal_positions> subtotals;
  // The shock to a complementarity's bound replaces the user's shock of its released
  // component: each pair (released column, bounded column) gives the bounded column to
  // the subtotals that sum over the released one.
  std::vector<std::pair<size_t, size_t>> subtotal_moves;
  // The simulation's state the subtotals share out (empty: the simulation's own; the
  // approximate complementarity run's when its subtotals are the simulation's).
  position subtotal_base;
  bool started = false;
  void reset() { *this = state{}; }
};

// Once, at the end of the preliminary pass of a simulation, after the work arrays are
// allocated and the closure and shocks are set.
void start_simulation(state& s, const run_context& rc, std::string& errmes);

// The closure of the steps from the context's lists (rc.closure): the solution row of every endogenous column and the columns of the shock
// values with their totals. Part of start_simulation; again when the closure changes.
void take_closure(state& s, const run_context& rc, std::string& errmes);

// The current subinterval done again from its start, in the closure of the context's lists: the model's data updated back to the subinterval's start (they become current at
// the next pass, whose current values are those of the start), the calculations' states
// cleared and the pass driver's carry dropped.
void restart_subinterval(state& s, const run_context& rc, std::string& errmes);

// At every pass of a simulation, where the updated values become current (mzutcall).
void updated_values_current(state& s);

// At the end of a step pass of a multi-step calculation (after the model's statements and
// the extra actions; on the first pass of calculations 2 and 3, which run no statements,
// at its end): the step's linear system solved, its results, the updated values of the
// step, and the calculation's state carried forward.
void solve_step(state& s, run_context& rc, std::string& errmes);
// The status columns of the step and its shocks (step_shocks::mzprs) over the arrays of rc,
// as `request` asks: the shocks and the subtotal's list it leaves go back to the run's
// records and into rc.
void prepare_step_shocks(run_context& rc, const step_shocks::step_request& request, std::string& errmes);
// The first step in a servant whose master solved it: the data at the start of the
// subinterval, the levels and the Newton base point kept as the first step keeps them,
// and the master's pivot sequences (pivots, reuse) kept for the servant's own
// calculation; no step taken.
void take_solved_first_step(state& s, const run_context& rc, const std::vector<pivot_save>& pivots, bool reuse,
                            std::string& errmes);

// Whether the run measures Newton errors (a model with the Newton variable, under Newton's
// method or with Newton error reports): then it keeps their base point from the first
// step of the simulation.
bool measures_newton_errors(const run_context& rc);
// Where the Newton errors are measured from, as a master hands it to its servants: the
// model's base point (its own list of values) and the simulation's state so far (the
// subintervals carried on); and a servant's taking of them in place of its own.
newton_start newton_start_of(const state& s, std::string& errmes);
void take_newton_start(state& s, const newton_start& start, std::string& errmes);

// The step just solved dropped: the calculation's state (and the subtotals') back at the
// start of the step, and the model's data updated back there, so that the next pass does
// the step again (shorter).
void redo_step(state& s, const run_context& rc, std::string& errmes);

// At the end of a multi-step calculation (not the extrapolation): its results kept.
void end_of_calculation(state& s, const run_context& rc, std::string& errmes);

// The results of a calculation that reached `at`, every kept component in the order of the
// Solution file, in single precision: what the calculation's end keeps of it.
std::vector<float> kept_results(const state& s, const position& at);

// The extrapolation pass: the results (and the updated data) combined from the calculations.
void extrapolate(state& s, const run_context& rc, std::string& errmes);

// At the end of a subinterval: with automatic accuracy it is judged; one accurate enough
// (or any without automatic accuracy) has its result added to the simulation's and the
// next one is measured from its end; one that is not has its result dropped and the data
// taken back to its start, to be redone shorter. The cumulative solutions go to the ENS
// file (and, when carried on under automatic accuracy, to the PNS file). True when the
// subinterval is carried on.
bool end_of_subinterval(state& s, const run_context& rc, std::string& errmes);
// The end of a subinterval under automatic accuracy that is not judged: its calculations
// were broken off (a servant's coefficient out of range). Its result is dropped and the
// data taken back to its start, to be redone shorter; at the minimum subinterval length
// the run stops ("E-Minimum subinterval length fails"). False: not carried on.
bool end_of_given_up_subinterval(state& s, const run_context& rc, std::string& errmes);

// The length of the subinterval that redoes one of length `silen` that was not accurate
// enough: half of it, but not below the minimum subinterval length.
double redone_length(double silen, float minsil);

// After the last subinterval: the simulation's results on the Solution file and the
// updated data files written.
void end_of_simulation(state& s, const run_context& rc, std::string& errmes);

// The results so far, per column: the percentage change (or the change) of every
// component over the whole simulation.
std::vector<double> results(const state& s);

// The results of subtotal k (1 .. the number of subtotals) so far, per column, in the
// units of results(): a linear decomposition, the subtotals of shocks that partition the
// shocked components add up to the total. A percentage change gets the share of the
// total's log change that the subtotal's log change is.
std::vector<double> subtotal_results(const state& s, size_t k);

// The heap bytes the state's own arrays hold (the pass driver's carry, the LU's, apart).
int64_t held_bytes(const state& s);

}  // namespace simulation_steps
