/*
 * Fills in the call slots of the core and coefficients areas with simulation routines, so that
 * code there can call up into the simulation.
 */
#include "simulation/simulation_hooks.h"

#include "coefficients/simulation_services.h"
#include "coefficients/statement_memory.h"
#include "core/core_services.h"
#include "simulation/master_stop.h"
#include "model_tables/mslave.h"
#include "simulation/run_files.h"

void simulation_register_hooks() {
  core_services.mzcmsf = &mzcmsf;
  // Read at each call, not at registration, so values mslave takes later are still seen.
  core_services.isslave = [] { return mslave::isslave; };
  core_services.thisslavefinishedfile = [] { return mslave::thisslavefinishedfile; };
  // The CVL and value-dump files for the statements that free coefficients and dump values.
  simulation_services.value_files = [] {
    const auto& run_record = run_files::record;
    run_value_files f;
    f.wrcvl = run_record.wrcvl;
    f.cvlun = run_record.slcun;
    f.dumpun = run_record.dumpcuvallstepsunit;
    return f;
  };
}
