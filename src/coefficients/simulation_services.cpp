/*
 * Defines the shared table of hooks and gives the state registry a callback that empties it.
 */
#include "coefficients/simulation_services.h"

#include "core/state_registry.h"

simulation_services_t simulation_services;

namespace {
const state_registry::registrar reg{state_registry::rank::coefficients, "simulation_services",
                                    [] { simulation_services.reset(); }};
}  // namespace
