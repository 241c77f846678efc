// The record of the model kopa for the main program.
#include "kopa/kopa_model.h"

#include "kopa/kopa_generated.h"
#include "kopa/kopa_hooks.h"
#include "kopa/statement_sequence.h"

// The record is a function-local static, so it is initialised no later than the first call and
// once only, even when threads race to it. Callers get a reference to the same const object, which
// lives until the program ends, so they may keep its address.
const generated_model_t& kopa_model() {
  static const generated_model_t model{
      .prognv = kopa_generated::prognv,
      .years = kopa_generated::years,
      .progkind = kopa_generated::progkind,
      .program_version = kopa_generated::program_version,
      .caller = kopa_generated::caller,
      .trace_root = kopa_generated::trace_root,
      .datepg = kopa_generated::datepg,
      .generation_release = kopa_generated::generation_release,
      .generation_qddir = kopa_generated::generation_qddir,
      .auxiliary_root = kopa_generated::auxiliary_root,
      .rqvno = kopa_generated::rqvno,
      .statements = kopa_sequence::pass_routines,
      .register_hooks = kopa_register_hooks,
      .simulation = {},  // a data job: no equations
  };
  return model;
}
