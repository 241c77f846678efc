// Registers the servant's reader of its master's Command-file name (the job file) in the
// upward calls of the statement areas (simulation_services), and the end of a master's
// servants at a stop in those of the core (core_services).
#pragma once

void servants_register_hooks();
