// The one instance of the run-wide qdbas1 state, reset by the state registry.
#include "core/qdbas1.h"

#include "core/state_registry.h"

qdbas1_variables_t qdbas1_variables;

namespace {
const state_registry::registrar reg{state_registry::rank::core, "qdbas1_variables",
                                    [] { qdbas1_variables.reset(); }};
}  // namespace
