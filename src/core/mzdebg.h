// Debug options (module mzdebg): flags 1 to 400, all off at start, switched on by the
// Command-file statement "debug options = ... ;" and "-deb=" on the command line. A
// routine tests its flag by its name below before printing extra detail.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace mzdebg {

constexpr int32_t number_of_debug_options = 400;

// debg[n] for n = 1 .. 400; element 0 is unused.
extern std::array<bool, number_of_debug_options + 1> debg;

// The options the code tests, by name, with what each does when on. Index debg with
// these names; the numbers are what users give in the Command file and after "-deb=".
enum option : std::size_t {
  extrapolation_files_always = 1,    // the extrapolation-accuracy file and XAC lists as if extrapolating
  skip_end_file_settling = 6,        // leave the files alone at the end-of-run settling (phase 'e')
  print_condition_estimate = 7,      // print the condition estimate of each refinement iteration
  equations_file_disposal = 9,       // keep (off) or delete (on) the new Equations file at the end
  print_refinement_steps = 10,       // print each refinement iteration and check the unscaled residuals
  clear_fmrhsc = 12,                 // FMRHSC false on every pass
  do_all_reads_formulas = 14,        // run every READ and FORMULA the pass filter admits (DOALLI)
  ma50bg_progress = 20,              // print MA50BG's progress every 50 pivots
  trace_block_solve = 24,            // trace the watched column through MA48D's block solve
  skip_date_check = 26,              // compare no dates of the auxiliary files
  trace_pivot_row_changes = 27,      // print every sparse pivot MA50BG takes from another row
  accuracy_warnings_all_types = 29,  // check the accuracy of every variable, percentage changes included
  suppress_shock_check_stop = 30,    // go on after a failed shock/solution check
  pretend_failure_job2 = 31,         // make MA48BG pretend it failed with JOB=2
  pretend_failure_reuse = 33,        // make MA48BG pretend it failed in reuse mode
  no_redo_after_suspend = 36,        // in reuse mode, do not redo the LU from scratch when MA50BG is suspended
  all_accuracy_warnings = 42,        // print every accuracy warning, not the first ten
  compound_step_shocks = 43,         // split percentage shocks over the steps by compounding
  expression_error_counter = 45,     // name the counter of an expression error that cannot be located
  pivot_reuse_notices = 47,          // say which reuse-of-pivots strategy is used
  no_pivot_work_file = 53,           // write no pivot work file under automatic accuracy
  print_scaling_factors = 72,        // print the row and column scaling factors at the first step
  scaling_extremes = 73,             // report the smallest and largest scaling factors
  older_scaling = 74,          // scale by MC19 instead of MC29; under automatic accuracy no EWK file and no EWK rewind
  every_range_failure = 76,    // report every range-check failure, beyond the limits
  ma48c_refinement = 77,       // let MA48C refine (JOB=4) instead of our own refinement
  report_capacities = 81,      // report the statement counts and table capacities
  memory_notices = 95,         // report the memory still available at set points
  memory_details = 96,         // print the detail lines of the memory reports
  memory_totals = 97,          // print the memory totals of the model tables
  release9_reuse_first = 100,  // with 148, the older (Release 9) reuse-of-pivots strategy
  size_only_when_short = 109,  // on lack of space in MA50BG, give only the size needed
  trace_ma50bg_calls = 114,    // print each MA48BG call of MA50BG
  block_times = 117,           // print the CPU time of each factorised block
  print_mstsol = 123,          // print MSTSOL when it is read or written
  keep_work_files = 124,       // keep every work file and servant folder
  largest_block_times = 127,   // keep and print the largest block times
  no_retry_after_suspend = 128,             // do not try more when MA50BG is suspended
  allow_path_method = 130,                  // accept "method = path ;"
  no_compression_after_failure = 134,       // no compression of the LU storage after its growth failed
  pause_before_mzsim1 = 135,                // pause for the user before MZSIM1
  block_lu_counts = 137,                    // print the LU entry counts of each block
  no_compression_before_growth = 138,       // grow the LU storage without trying compression first
  print_shock_comparisons = 139,            // print each shock compared with its solution
  list_set_tables = 141,                    // list the set tables on the first pass
  servant_pauses = 142,                     // pause for the user at each pass of a master or servant
  servant_process_ends_wait = 143,          // a servant the master started has finished when its process ends
  servant_takes_earlier_calculation = 145,  // a single servant takes an earlier multi-step calculation
  release9_reuse_second = 148,              // with 100, the older (Release 9) reuse-of-pivots strategy
  extra_update_pass = 161,                  // one extra pass after the last pass of each calculation
  exact_table_sizes = 165,                  // size the model tables without spare rows
  grade_each_subinterval = 171,             // act on low accuracy at each subinterval
  report_temp_update_files = 174,           // report the temporary update file of each logical file
  print_doig = 176,                         // print the DOIG flags at the end of MZRFTD
  reallocation_times = 178,                 // report the reallocations of the LU storage and their time
  cpvrsl_off = 182,                         // leave CPVRSL false in the approximate complementarity run
  older_file_format = 184,          // write the Solution, Environment and Equations files in the older record format
  print_hash_probes = 185,          // print the probe count of each name lookup
  no_low_accuracy_action = 191,     // take no action when the accuracy is too low
  print_largest_shock_error = 192,  // print the largest shock/solution error
  show_all_shock_errors = 197,      // show every shock/solution check failure
  strict_shock_tolerances = 198,    // check the shocks with strict tolerances
  print_shock_overwrites = 199,     // print each solution value overwritten by its shock
  report_temp_copy_deletion = 201,  // report each deleted temporary copy of a file
  larger_pivot_threshold = 207,     // pivot threshold CNTL(1) 0.5 instead of 0.4
  small_stacks = 211,               // start the evaluation stacks small, to exercise their growth
  gragg_unsuitable_warning = 223,   // warn and go on when a shock does not suit Gragg
  print_largest_residual_ratios = 226,  // print the largest residual ratio of each category
  test_refinement_methods = 228,        // solve each right-hand side four times with the other refinement methods
  no_stop_on_bad_iterations = 229,      // go on refining after more than one bad iteration
  compare_residual_sums = 231,          // compare the residual sums, not their ratios, between iterations
  column_order_table_writer = 232,      // write a WRITE (TABLE) to a text file in column order
  no_element_labels = 233,              // write no element labels in text files
  skip_unallocated_coefficients = 234,  // skip the WRITE or DISPLAY of an unallocated coefficient
  minimum_memory_data = 236,            // keep each coefficient of a data job in a scratch file
  pass_start_times = 240,               // print the time at the start of each pass
  frame_read_write_display = 242,       // frame each read, write and display with its start and end time
  compose_implied_subsets = 243,        // compose implied subsets whose elements are known
  dump_cuv = 248,                       // write the DumpCUV file
  linear_subset_search = 249,           // find subset elements by linear search
  check_set_operations = 258,           // compute every set operation a second way and compare
  stop_after_tables = 260,              // stop after the model tables are read
};

// All flags off (for tests).
void reset_for_tests();

}  // namespace mzdebg
