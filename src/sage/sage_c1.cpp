// The model's one coefficient store, reset by the state registry, and the access of a
// coefficient's array by number.
#include "sage/sage_c1.h"

#include <algorithm>

#include "core/state_registry.h"

namespace sage_c1 {

sage_c1_t store;

namespace {
const state_registry::registrar reg{state_registry::rank::sage, "sage_c1", [] { store.reset(); }};
}  // namespace

coefficient_array& array(int32_t csno) { return store.c.at(static_cast<size_t>(csno - 1)); }
coefficient_array& variable(int32_t vcno) { return store.v.at(static_cast<size_t>(vcno - 1)); }
coefficient_array& updated(int32_t csno) { return store.u.at(static_cast<size_t>(csno - 1)); }

bool is_updated(int32_t csno) {
  return std::find(updated_coefficients.begin(), updated_coefficients.end(), csno) != updated_coefficients.end();
}

}  // namespace sage_c1
