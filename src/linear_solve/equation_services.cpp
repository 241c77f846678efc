/*
 * Defines the shared record of equation hooks and registers the reset that empties it again.
 */
#include "linear_solve/equation_services.h"

#include "core/state_registry.h"

equation_services_t equation_services;

namespace {
const state_registry::registrar reg{state_registry::rank::linear_solve, "equation_services",
                                    [] { equation_services.reset(); }};
}  // namespace
