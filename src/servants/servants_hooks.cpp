/*
 * Fills two service tables with callbacks: one ends the servants, the other rereads the job file
 * at each call for the master's Command-file name.
 */
#include "servants/servants_hooks.h"

#include "coefficients/simulation_services.h"
#include "core/core_services.h"
#include "model_tables/mslave.h"
#include "servants/launcher.h"
#include "servants/servant_side.h"

void servants_register_hooks() {
  core_services.end_servants = &end_servants;
  simulation_services.mastercmffile = [] {
    servant_job job;
    std::string errmes(70, ' ');
    mzrjsl("cmffile", job, errmes);
    return mslave::mastercmffile;
  };
}
