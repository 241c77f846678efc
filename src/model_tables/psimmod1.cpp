// The one instance of the post-simulation pass record, reset by the state registry.
#include "model_tables/psimmod1.h"

#include "core/state_registry.h"

psimmod1_t psimmod1;

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "psimmod1", [] { psimmod1.reset(); }};
}  // namespace
