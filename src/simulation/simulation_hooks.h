// Registers the simulation area's servant routines in the core's upward calls
// (core_services) and the run's value files in simulation_services.
#pragma once

void simulation_register_hooks();
