/*
 * Holds the single table of text-data hooks and registers its reset with the state registry.
 */
#include "coefficients/text_data_services.h"

#include "core/state_registry.h"

text_data_services_t text_data_services;

namespace {
const state_registry::registrar reg{state_registry::rank::coefficients, "text_data_services",
                                    [] { text_data_services.reset(); }};
}  // namespace
