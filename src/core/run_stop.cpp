// The immediate halt, and the main program's wrapper that turns a run_stop into the exit code and
// an escaped exception into an error stop (an internal error should that stop fail).
#include "core/run_stop.h"

#include <cstdio>
#include <string>

#include "core/termination.h"
#include "core/unit_io.h"

void qd_halt(std::string_view text, int exit_code) {
  unit_io::terminal_flush();
  std::fprintf(stderr, "STOP %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  throw run_stop(exit_code, std::string(text));
}

namespace {

int finish(const run_stop& stop) {
  unit_io::terminal_flush();
  unit_io::close_all();
  return stop.exit_code;
}

// The error stop for an exception that escaped the run. Should that stop itself fail
// other than by ending the run, the process still ends as an internal error.
int stop_after_escape(const std::string& message) {
  try {
    termination::stop(termination::routine{"MAIN"}, message, termination::error_class::program);
  } catch (const run_stop& stop) {
    return finish(stop);
  } catch (...) {
    unit_io::terminal_flush();
    unit_io::close_all();
  }
  return exit_internal;
}

}  // namespace

int run_to_exit_code(void (*body)()) {
  try {
    body();
  } catch (const run_stop& stop) {
    return finish(stop);
  } catch (const std::exception& e) {
    return stop_after_escape(std::string("E-Unexpected C++ exception: ") + e.what());
  } catch (...) {
    return stop_after_escape("E-Unexpected C++ exception of unknown type");
  }
  return finish(run_stop(exit_ok, ""));
}
