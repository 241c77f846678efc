/*
 * Defines the shared hook record and registers a reset that sets its hooks back to null.
 */
#include "coefficients/coefficient_services.h"

#include "core/state_registry.h"

coefficient_services_t coefficient_services;

namespace {
const state_registry::registrar reg{state_registry::rank::coefficients, "coefficient_services",
                                    [] { coefficient_services.reset(); }};
}  // namespace
