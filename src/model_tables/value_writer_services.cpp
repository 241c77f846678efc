/*
 * Defines the one shared table of callbacks and registers its reset, which empties every entry.
 */
#include "model_tables/value_writer_services.h"

#include "core/state_registry.h"

value_writer_services_t value_writer_services;

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "value_writer_services",
                                    [] { value_writer_services.reset(); }};
}  // namespace
