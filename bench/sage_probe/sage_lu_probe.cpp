// The sage program for the simulation benchmark: the same entry as sage's own,
// which it runs unchanged; after the run it writes the processor seconds of the
// run's LU decompositions and of its solves, at full precision, to the file
// that the environment variable KOPA_LU_SECONDS_FILE names (nothing when it is
// not set).
#include <cstdlib>
#include <fstream>
#include <iomanip>

#include "core/command_line.h"
#include "core/run_signals.h"
#include "core/run_stop.h"
#include "model_program/lu_seconds_total.h"
#include "model_program/main_program.h"
#include "sage/sage_model.h"

int main(int argc, char** argv) {
  set_command_line(argc, argv);
  run_signals::install();
  const int code = run_to_exit_code([] { model_main(sage_model()); });
  if (const char* path = std::getenv("KOPA_LU_SECONDS_FILE")) {
    std::ofstream out(path);
    out << std::setprecision(17) << lu_seconds.decomposition << ' ' << lu_seconds.solves << '\n';
    if (!out.flush() && code == 0) return 1;
  }
  return code;
}
