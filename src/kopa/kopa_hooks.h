// Registers the model's generated routines in the upward calls of lower areas
// (coefficient_services, postsim_services).
#pragma once

void kopa_register_hooks();
