/*
 * Defines the timing hook table and registers a reset that empties both entries.
 */
#include "model_routines/timing_services.h"

#include "core/state_registry.h"

timing_services_t timing_services;

namespace {
const state_registry::registrar reg{state_registry::rank::model_routines, "timing_services", [] { timing_services.reset(); }};
}  // namespace
