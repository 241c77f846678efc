// The one instance of the model tables, reset by the state registry.
#include "model_tables/wnmzcom1.h"

#include "core/state_registry.h"

namespace wnmzcom1 {
wnmzcom1_t tables;

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "wnmzcom1", [] { tables.reset(); }};
}  // namespace
}  // namespace wnmzcom1
