// Registers the model's generated routines in the upward calls of lower areas
// (coefficient_services, postsim_services), and the main program's per-action CPU timing
// in timing_services, through which the formula routines reach it.
#pragma once

void kopa_register_hooks();
