/*
 * Defines the shared hook table and registers a reset that empties it.
 */
#include "files/file_services.h"

#include "core/state_registry.h"

file_services_t file_services;

namespace {
const state_registry::registrar reg{state_registry::rank::files, "file_services", [] { file_services.reset(); }};
}  // namespace
