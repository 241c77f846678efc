// The model's one coefficient store, reset by the state registry, with the fixed extents of sets
// 10 and 12 and the access of a coefficient's array by number.
#include "kopa/kopa_c1.h"

#include "core/fixed_field.h"
#include "core/state_registry.h"
#include "core/termination.h"

namespace kopa_c1 {

kopa_c1_t store;

namespace {
const state_registry::registrar reg{state_registry::rank::kopa, "kopa_c1", [] { store.reset(); }};
}  // namespace

int32_t fixed_set_size(int32_t setno) {
  switch (setno) {
    case 10: return 2;
    case 12: return 4;
    default: return 0;
  }
}

coefficient_array& array(int32_t csno) { return store.c.at(static_cast<size_t>(csno - 1)); }

}  // namespace kopa_c1
