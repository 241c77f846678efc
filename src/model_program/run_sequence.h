// The run sequence of the main program after the model tables: the last set-up steps
// before the calculation loops, the loops over subintervals, calculations and passes,
// one pass over the model's statements, the end of the preliminary pass, the end of the
// run and the closing of the run's files. A model without equations (a data job) runs
// exactly two passes: the preliminary pass (pass 0, sets and subsets) and pass 1 (reads,
// formulas, writes, displays and transfers); a simulation runs its subintervals, each with
// its multi-step calculations (and their extrapolation), each with its passes (steps);
// a master passes over the calculations of its servants and waits for them before the
// extrapolation, a servant does only its own (model_program/servant_loops.h).
// Every routine here returns its status in errmes.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model_program/complementarity_runs.h"
#include "model_program/generated_model.h"
#include "model_program/simulation_steps.h"

// The routines of the statements area that the sequence calls around the passes, and the
// model's statement sequence (set from the model's record when a run starts). The main
// program uses these; a test of the sequence on a model of its own may give another
// statement sequence (and routines that record their calls). The state registry restores
// the defaults (no statement sequence).
struct run_services_t {
  void (*mzoadf)(std::string_view prognv, std::string& errmes);
  void (*mzbpre)(std::string& errmes);
  // Stops on failure.
  void (*mzalanpc)(std::string& errmes);
  // Stops on failure.
  void (*mzutcall)(std::string& errmes);
  void (*mzcdf)(char phase, bool accok, int32_t ksint, std::string& errmes);
  void (*mzcdfe)(bool isextp, std::string& errmes);
  std::span<const model_sequence::statement_routine> statements;
  run_services_t();
  void reset() { *this = run_services_t{}; }
};
extern run_services_t run_services;

// State of the loops that no other record holds.
struct run_loop_state_t {
  int32_t ncalc = 1;             // calculations of a subinterval (the extrapolation included)
  bool extrap = false;           // an extrapolation calculation is done
  double sidone = 0.0, silen = 1.0, sitot = 1.0;  // fractions of the simulation: done, this subinterval, at its end
  int32_t nwensalloksubint = 0;  // warnings of equations not well satisfied in subintervals not redone
  bool ewk_rewind = false;       // rewind the EWK work file in this subinterval
  bool doig_keep = false;        // the statement choice of the previous pass stands
  bool repmastservelapsed = true;       // report the elapsed time of the calculations
  bool extra_pass_done = false;         // debug option 161: the extra pass of this calculation has run
  bool szendn = false;                  // the end of pass 0 has laid out the system of the equations
  simulation_steps::state simulation;   // the steps of a simulation
  complementarity_runs::state complementarity;  // the runs of a model with complementarities
  char newtan = 'u';                    // the shocks of the pass (mznewt): 'u' the usual ones
  int32_t newton_left = 0;              // Newton correction passes still to follow the last step
  bool newton_correction = false;       // this pass is a Newton correction (kstep stays the step's)
  model_sequence::pass_arguments args;   // what the statement routines read (ovok persists)
  float cpu_run_end = 0.0f;
  std::array<int32_t, 3> calculation_start{}, step1_start{}, pass_start{}, statements_start{};
  float calculation_cpu = 0.0f, pass_cpu = 0.0f, statements_cpu = 0.0f;
  void reset() { *this = run_loop_state_t{}; }
};
extern run_loop_state_t run_loop_state;

// The set-up steps after the model's logical data files are opened: the Display file's
// name checked against them, the "start with MMNZ" statements, the warning limits, the
// temporary LOG file closed, the number of calculations, the SSL and SUP checks.
void mz_setup_before_loops(std::string& errmes);
// The subinterval, calculation and pass loops up to the end of the run.
void mz_calculation_loops(std::string& errmes);
// The end of the preliminary pass: the coefficient stores, the model report, the memory
// estimates, the simulation work arrays and, for a run that solves equations, the layout
// of the condensed system with its condensed and kept variables.
void mz_end_of_preliminary_pass(std::string& errmes);
// The end of the run: the CPU total, the logical data files closed, the warning summaries,
// the run files settled and the normal stop (never returns).
// Stops on failure.
[[noreturn]] void mz_end_of_run(std::string& errmes);

// Settles every run file still open at the normal end (keep or delete by kind and keep
// flags; kept files echoed), then prints where the inputs came from. A failed close turns
// the rest into the error-state rules (errmes beginning 'E' on return).
void mzcmf(std::string& errmes);
