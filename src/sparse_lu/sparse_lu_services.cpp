#include "sparse_lu/sparse_lu_services.h"

#include "core/state_registry.h"

sparse_lu_services_t sparse_lu_services;

// No upward call registered, as before the start-up registers the areas' services.
namespace {
const state_registry::registrar reg{state_registry::rank::sparse_lu, "sparse_lu_services",
                                    [] { sparse_lu_services.reset(); }};
}  // namespace
