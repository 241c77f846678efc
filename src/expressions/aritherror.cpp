// The one instance of the arithmetic-error context, reset by the state registry.
#include "expressions/aritherror.h"

#include "core/state_registry.h"

namespace aritherror {
aritherror_t aritherror_vars;

namespace {
const state_registry::registrar reg{state_registry::rank::expressions, "aritherror",
                                    [] { aritherror_vars.reset(); }};
}  // namespace
}  // namespace aritherror
