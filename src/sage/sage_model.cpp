// The record of the model sage for the main program.
#include "sage/sage_model.h"

#include "sage/sage_generated.h"
#include "sage/sage_hooks.h"
#include "sage/simulation_routines.h"
#include "sage/statement_sequence.h"

// Hands out one record for the whole run; building it stores the address of sage_register_hooks
// but registers nothing, so the hooks still have to be run through the record.
const generated_model_t& sage_model() {
  // Built on the first call and kept, so later calls return the same object. The designated
  // initialisers must keep the order in which generated_model_t declares its members, or the code
  // does not compile.
  static const generated_model_t model{
      .prognv = sage_generated::prognv,
      .years = sage_generated::years,
      .progkind = sage_generated::progkind,
      .program_version = sage_generated::program_version,
      .caller = sage_generated::caller,
      .trace_root = sage_generated::trace_root,
      .datepg = sage_generated::datepg,
      .generation_release = sage_generated::generation_release,
      .generation_qddir = sage_generated::generation_qddir,
      .auxiliary_root = sage_generated::auxiliary_root,
      .rqvno = sage_generated::rqvno,
      .statements = sage_sequence::pass_routines,
      .register_hooks = sage_register_hooks,
      .simulation = {.allocate_variables = sage_simulation::allocate_variables,
                     .linearised_equations = sage_simulation::linearised_equations,
                     .newton_base = sage_simulation::newton_base,
                     .newton_errors = sage_simulation::newton_errors,
                     .newton_base_values = sage_simulation::newton_base_values,
                     .take_newton_base_values = sage_simulation::take_newton_base_values,
                     .updates = sage_simulation::updates,
                     .backsolve = sage_simulation::backsolve},
  };
  // The reference stays valid until the program ends, because the record is static.
  return model;
}
