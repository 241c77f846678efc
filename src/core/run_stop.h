// The one way a run ends below main: every stop (error stop, normal stop, immediate
// halt, internal stop of the string module) finishes its own sequence and then throws
// run_stop carrying the exit code. main catches it and returns the code; tests catch
// it and go on.
#pragma once
#include <exception>
#include <string>
#include <string_view>

struct run_stop : std::exception {
  int exit_code;
  std::string text;  // what ended the run, for tests and diagnostics
  run_stop(int code, std::string t) : exit_code(code), text(std::move(t)) {}
  const char* what() const noexcept override { return text.c_str(); }
};

// Exit codes of the process.
constexpr int exit_ok = 0;
constexpr int exit_error = 1;
constexpr int exit_error_e2 = 2;
constexpr int exit_internal = 4;

// Immediate halt: writes "STOP " and the text to standard error and ends the run with
// the exit code, bypassing the error stop, file settlement and the run report. Misuse
// of a container or of the output routine is an internal error (exit 4).
[[noreturn]] void qd_halt(std::string_view text, int exit_code = exit_internal);

// Runs the whole program `body` and returns the process exit code: the code of the
// run_stop that ends it, after the terminal is flushed and every unit closed. A C++
// exception that escapes the run is a program fault: it ends through the central error
// stop as an internal error (files settled, LOG closed, exit 4), never through
// std::terminate.
int run_to_exit_code(void (*body)());
