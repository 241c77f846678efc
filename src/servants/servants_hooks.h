// Registers the servant's reader of its master's Command-file name (the job file) in the
// upward calls of the statement areas (simulation_services).
#pragma once

void servants_register_hooks();
