#include "core/core_services.h"

#include "core/state_registry.h"

core_services_t core_services;

// No upward call registered, as before the start-up registers the areas' services.
namespace {
const state_registry::registrar reg{state_registry::rank::core, "core_services", [] { core_services.reset(); }};
}  // namespace
