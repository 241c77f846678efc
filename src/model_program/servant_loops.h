// The master's and the servant's branches of the run sequence: which calculations and
// passes this run does itself, the servants started after the master's first step (of
// its accurate run, with complementarities), the stop test at every pass, the wait for
// the servants before the extrapolation and their results taken into the steps' state, a
// servant's job and its end, and the servants' folders removed at the end of the
// master's run.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

#include "model_program/simulation_steps.h"

namespace servant_loops {

// Before the run opens any output file (its LOG file first): a run that asks to be a
// master checks the servant folders it may use (2 and 3, or 1 and 2 with servants of
// earlier calculations), so that it stops, when one is not its to use, before it has
// replaced a file of an earlier run.
void check_servant_folders_first(std::string& errmes);
// Step 14 of the set-up, once the run files are open: a run asked to be a master becomes
// one (its servants' plan and folders) or says why not. A servant reads its job's
// post-simulation flag.
void servant_choices(std::string& errmes);
// At the end of a servant's preliminary pass, before its end processing: the sets of its
// master's set file taken in place of its own. A servant of a later subinterval without
// its master's first step, in a simulation whose later subintervals it cannot start from
// its master's files, is refused.
void end_of_servant_preliminary_pass(const run_context& rc, std::string& errmes);
// After the first step of a master's shared calculations in every subinterval: the
// servants' folders written, with the subinterval, the first step's data and results (and
// the closure of the accurate complementarity run), and the servants started.
void after_first_step(const simulation_steps::state& s, const run_context& rc, std::string& errmes);
// Whether a servant of a later calculation takes its first step of calculation 1 from its
// master: its subinterval, of a master that started it after its first step (its job file
// holds that step's headers), its SLC file without that step's values.
bool takes_first_step_from_master(const run_context& rc, std::string& errmes);
// That step taken from the job file: the first-step solution of the servant's calculation
// and the pivot-reuse state; the data and levels at the start kept as a step keeps them.
// A master in its accurate complementarity run hands over that run's closure and shocks
// too (its SLC file, its shock work file).
void take_first_step_from_master(simulation_steps::state& s, run_context& rc, std::string& errmes);
// Whether this pass is the first step of a servant given its master's first step: it runs
// no statements.
bool runs_no_statements_at_first_step(const run_context& rc);
// That step: the calculation must be the servant's ("E-Expect KMSTSL=ThisSlaveKMSTSL");
// the coefficient values of the master's first step from the SLC file, its first-step
// solution and pivots from the job file, then the step.
void servant_first_step(simulation_steps::state& s, run_context& rc, std::string& errmes);
// At the head of subinterval 1 of a servant (rc its context): its job read, which names the
// subinterval it does (put back, and into rc).
void read_job(run_context& rc, std::string& errmes);
// Whether the head of the subinterval of rc prints its heading: a servant heads only its own.
bool heads_subinterval(const run_context& rc);
// At the head of the subinterval of rc (a master's subinterval is not broken off at its
// start) of a servant: the subinterval values of the job taken (put back, and into rc) at
// the subinterval it is to do. False when the subinterval is passed over at once (one
// before the servant's, after the first, whose preliminary pass it does).
bool servant_subinterval(run_context& rc);
// At the head of every pass but the preliminary pass of a servant: in a subinterval before
// its own the rest of the subinterval is passed over (true); the next subinterval head
// follows.
bool skips_rest_of_subinterval(const run_context& rc, std::string& errmes);
// Whether a servant is passing over the rest of the current subinterval.
bool skipping_subinterval();
// Whether the first step of subinterval ksint reads the data at its start from their
// files: a servant's own subinterval after the first (the run holds no data of its start).
bool starts_from_files(int32_t ksint);
// At the start of every pass (before its heading): the master's stop test; a stop
// request breaks the subinterval off.
void pass_start(const run_context& rc, std::string& errmes);
// Whether this run does the passes of calculation kmstsl of subinterval ksint itself: a
// master passes over the calculations of its servants; a servant does its own and the
// preliminary pass and first step of calculation 1 (which read the data; they solve the
// first steps of all, or take them from the master).
bool does_calculation(int32_t kmstsl, int32_t ksint);
// Whether a servant ends calculation kmstsl after the pass kstepa it has just done.
bool ends_calculation_early(int32_t kmstsl, int32_t kstepa);
// Whether the end-of-calculation results of kmstsl are this run's.
bool keeps_results_of(int32_t kmstsl);
// At the start of the extrapolation calculation of a master: the wait for the servants,
// their results into the steps' state (none when a stop request breaks the subinterval
// off).
void before_extrapolation(simulation_steps::state& s, const run_context& rc, std::string& errmes);
// After a calculation's results are kept: a servant whose calculation this was writes its
// output file and ends its loops (true).
bool servant_finished(const simulation_steps::state& s, run_context& rc, std::string& errmes);
// Whether a servant has done its calculation, or been told to stop, and ended its loops.
bool ended();
// Whether a master has broken off the current subinterval: a servant stopped with a
// coefficient out of range ("outrange" on its master-stop file, automatic accuracy), the
// other servants were told to stop and waited for. The subinterval's remaining passes are
// not done; it is redone, shorter.
bool subinterval_given_up();
// At the end of a master's run without error: the servants' folders removed, unless
// keep_folders (debug option 124). Returns its status in errmes.
void remove_servant_folders(bool keep_folders, std::string& errmes);

}  // namespace servant_loops
