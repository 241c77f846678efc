// Central error stop, normal stop, warning counts and the registered-file list
// (modules termination and termination_types).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace termination {

// Error classes: the class handler of the error stop that a failure goes through.
enum class error_class : int32_t {
  program = 15300,         // internal program error (exit 4)
  user = 15500,            // user or data error, or passed up
  input = 17000,           // bad input (recoverable in recovery mode)
  internal_write = 23200,  // internal write (text conversion)
  end_of_file = 23500,     // end of file during a read
  write = 23600,
  read = 23700,
  allocation = 24200,
  deallocation = 24300,
};

// Returns only for bad input in recovery mode and for an error an active context
// ignores; otherwise ends the run through qdstop (run_stop is thrown). A stop may start
// inside another one (a class handler, a context action, the servant's Finished file):
// the inner stop runs its whole sequence. A stop started while such an inner stop runs
// prints its error-return lines and ends the run at once, with exit code 4 after an
// internal-error banner, 2 for a message beginning "E2", else 1.
void error_stop(std::string_view caller, std::string_view errmes, error_class cls,
                std::optional<int32_t> iostatus = {}, std::optional<int32_t> unit_nr = {});

// The name of the routine that stops; a type of its own so that it cannot change places
// with the message.
struct routine {
  constexpr explicit routine(std::string_view n) : name(n) {}
  std::string_view name;
};

// The error stop where it cannot come back: every class but `input` (which returns in
// recovery mode), outside the simulation contexts that ignore errors. Should the stop
// return all the same, that is a program fault (std::logic_error).
//   termination::stop(termination::routine{"MZRAXS"}, errmes, termination::error_class::user);
[[noreturn]] void stop(routine r, std::string_view errmes, error_class cls,
                       std::optional<int32_t> iostatus = {}, std::optional<int32_t> unit_nr = {});

void print_original_err_format(std::string_view caller, std::string_view errmes);

// A write to `unit` that failed: says which file and what the system said ("No space
// left on device") and ends the run through the error stop as a failed write (class
// write, exit 1). A LOG file or run-report file that fails takes no more output first, so
// that the stop does not write to it again; a lost LOG file is said on standard error.
[[noreturn]] void write_failed(routine r, int32_t unit, int iostat);

// Ends the run after signal `sig` (core/run_signals.h): the terminal is flushed, the
// registered files are settled as by an error stop and every unit is closed (kept, its
// output written); the exit code is 128 + sig.
[[noreturn]] void signal_stop(int sig);
// Whether a stop (error or normal) is running.
bool stop_in_progress();

// Warning counter: action "in" adds counter, "st" sets it; category default "general".
// Any other action is a caller's fault: the message is printed and the run halts with
// exit code 4.
void qdwrn(std::string_view action, int32_t counter, std::string_view wtype = "general");

// Normal stop: summaries, closing of the standard files, run report, exit code (4 after
// an internal-error banner, 2 for a status beginning "E2", 1 for "E", else 0). An empty
// status counts as a blank one.
[[noreturn]] void qdstop(std::string_view errmes);

// Restores the module state (registered files, contexts, warning counts, stop guards)
// for tests.
void reset_for_tests();

}  // namespace termination

namespace termination_types {

struct file_termination {
  int32_t unit_nr = 0;
  std::string fname;             // 80 characters
  std::string file_description;  // 50 characters
  std::string faction;           // "keep", "delete" or "werr" (10 characters)
};

void add_file_handle(int32_t unit_nr, std::string_view description, std::string_view faction,
                     std::string_view fname);
void set_file_handle(int32_t unit_nr, std::string_view description, std::string_view faction);
void delete_file_handle(int32_t unit_nr);
// The file registered on `unit_nr` is kept by a stop from now on (its description stays);
// nothing when the unit is not registered.
void keep_at_stop(int32_t unit_nr);
// The registered files in order (for tests and diagnostics).
std::vector<file_termination> registered_files();
// One line per registered file on standard output: unit, description, action (a
// debugging aid).
void print_file_handles();
void destroy_file_termination_type();
// Output files this run has created and not yet completed, by full name: an error stop
// (or a signal) deletes every one of them after settling the registered units, so that a
// run that stops half-way leaves no output that looks complete. A file leaves the list
// when the run completes it; a stop after that says it is kept complete.
void add_incomplete_output(std::string_view fname);
void complete_output(std::string_view fname);
std::vector<std::string> incomplete_outputs();
// A run that ends without results: deletes, without a word, every registered file that a
// stop would delete and every listed incomplete output; the files a stop keeps (the LOG
// file, the Display file ...) stay registered for the normal stop to close.
void discard_unfinished_files();
void activate_error_handling(std::string_view rname);
void deactivate_error_handling(std::string_view rname);

}  // namespace termination_types

// Error-return messages (defined with the class handlers, core/error_handlers.h).
void peret(std::string_view name);
void peretm(std::string_view name, std::string_view errmes);
