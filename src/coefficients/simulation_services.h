// Upward calls of the statement areas to the simulation and servant side: the run's value
// files (simulation_register_hooks) and a servant's master Command file (no area of this
// program registers it).
#pragma once
#include <string>

#include "coefficients/statement_memory.h"

struct simulation_services_t {
  // The CVL and value-dump files of the run; empty: no such file is open.
  run_value_files (*value_files)() = nullptr;
  // In a servant run: the master's Command-file name, from the servant's job file; empty:
  // a servant run stops at the opening of the logical data files.
  std::string (*mastercmffile)() = nullptr;

  void reset() { *this = simulation_services_t{}; }
};
extern simulation_services_t simulation_services;
