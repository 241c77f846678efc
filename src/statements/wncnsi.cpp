// The placeholder wncnsi and the statements area's registration of its hooks.
#include "statements/wncnsi.h"

#include "reads_writes/value_mover.h"
#include "statements/mzier.h"

#include "core/error_handlers.h"
#include "core/hooks.h"

void wncnsi(std::string& errmes) {
  qdncal("WNCNSI", errmes);
  peret("WNCNSI");
}

void statements_register_hooks() {
  mzier_register_hooks();
  value_mover::register_scratch_hooks();
  core_hooks::wncnsi = &wncnsi;
  core_hooks::infun = [] { return wnunits::infun; };
}
