// Registers the main program's per-action CPU timing in timing_services, through which the
// generated formula routines reach it.
#pragma once

void model_program_register_hooks();
