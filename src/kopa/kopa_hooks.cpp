/*
 * Connects the shared store services to kopa's own coefficient storage, by function pointer or
 * small lambda.
 */
#include "kopa/kopa_hooks.h"

#include "kopa/kopa_c1.h"
#include "model_routines/model_routines_hooks.h"
#include "model_routines/model_store.h"

void kopa_register_hooks() {
  model_routines_register_hooks();
  store_services.ssctp = kopa_c3::ssctp;
  store_services.ssutp = kopa_c3::ssutp;
  store_services.ssvtp = kopa_c3::ssvtp;
  store_services.ssal1c = kopa_c5::ssal1c;
  store_services.ssda1c = kopa_c6::ssda1c;
  // Returns a view, not a copy; store.reset() assigns in place, so the address holds.
  store_services.arrays = [] { return std::span<model_store::coefficient_array>(kopa_c1::store.c); };
  store_services.shapes = [] { return std::span<const model_store::coefficient_shape>(kopa_c1::shapes); };
}
