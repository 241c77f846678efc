/*
 * Holds the one record of postsim hooks and registers its reset, which makes them null again.
 */
#include "model_tables/postsim_services.h"

#include "core/state_registry.h"

postsim_services_t postsim_services;

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "postsim_services",
                                    [] { postsim_services.reset(); }};
}  // namespace
