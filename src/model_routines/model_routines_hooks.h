// Registers the routines that every generated program shares in the upward calls of lower
// areas (coefficient_services, postsim_services) and the main program's per-action CPU
// timing in timing_services, through which the formula frame reaches it. A model's own
// register_hooks calls it and then fills store_services with its store routines.
#pragma once

void model_routines_register_hooks();
