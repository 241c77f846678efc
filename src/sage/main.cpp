// Process entry of the sage program: records the command line, runs the model program and
// turns the run_stop that ends every run into the process exit code.
#include "core/command_line.h"
#include "core/run_signals.h"
#include "core/run_stop.h"
#include "model_program/main_program.h"
#include "sage/sage_model.h"

int main(int argc, char** argv) {
  set_command_line(argc, argv);
  run_signals::install();
  return run_to_exit_code([] { model_main(sage_model()); });
}
