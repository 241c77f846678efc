// Start-up of the model program as far as it is built: registers the services of the
// higher areas, sets the run-control defaults and the unit table, and ends through the
// normal stop. The full start-up, Command file and model run come with their areas.
#include <string>

#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "files/build_identity.h"
#include "files/elapsed_time.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "header_array/header_array_hooks.h"
#include "manref/qdmanref.h"
#include "simulation/mslave.h"
#include "statements/wncnsi.h"

namespace {
constexpr int32_t program_version = 41000;
}

int kopa_main() {
  manref_register_hooks();
  files_register_hooks();
  header_array_register_hooks();
  simulation_register_hooks();
  statements_register_hooks();
  qd_callinfo::init_callinfo(0.05f, false, 55);

  std::string errmes(70, ' ');
  record_run_start(errmes);
  qdrun.reset();
  qdrcon_startup_defaults(program_version);
  qdssil(false, errmes);
  int32_t unit = 0;
  std::string undesc = "      ";
  qduni2("begin", unit, undesc, errmes);
  qdscmp(errmes);
  qdbas1_variables.arithmeticproblemfatal = true;
  qdbas1_variables.numberarithmeticproblemsfound = 0;

  qd_output::qd_to_out_1('t', 0, m_str::str("kopa: start-up only; the model run is not built yet."));
  termination::qdstop(errmes);
}
