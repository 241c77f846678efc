// The model-language unit numbers, zero until opened and reset by the state registry.
#include "expressions/wnunits.h"

#include "core/state_registry.h"

namespace wnunits {
int32_t infun = 0;
int32_t eltun = 0;

namespace {
const state_registry::registrar reg{state_registry::rank::expressions, "wnunits", [] {
  infun = 0;
  eltun = 0;
}};
}  // namespace
}  // namespace wnunits
