/*
 * Points the shared service tables at sage's own storage and equation routines, so that general
 * code reaches them through function pointers.
 */
#include "sage/sage_hooks.h"

#include "linear_solve/equation_services.h"
#include "model_routines/model_routines_hooks.h"
#include "model_routines/model_store.h"
#include "sage/equation_names.h"
#include "sage/sage_c1.h"

void sage_register_hooks() {
  // The shared hooks go first, so a slot that both set ends up with sage's routine.
  model_routines_register_hooks();
  store_services.ssctp = sage_c3::ssctp;
  store_services.ssutp = sage_c3::ssutp;
  store_services.ssvtp = sage_c3::ssvtp;
  store_services.ssal1c = sage_c5::ssal1c;
  store_services.ssda1c = sage_c6::ssda1c;
  store_services.ssalvc = sage_c5::ssalvc;
  store_services.ssdauc = sage_c6::ssdauc;
  store_services.arrays = [] { return std::span<model_store::coefficient_array>(sage_c1::store.c); };
  store_services.shapes = [] { return std::span<const model_store::coefficient_shape>(sage_c1::shapes); };
  equation_services.qdeqn1 = sage_equations::qdeqn1;
}
