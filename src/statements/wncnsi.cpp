#include "statements/wncnsi.h"
#include "core/state_registry.h"
#include "statements/mzier.h"
#include "statements/value_mover.h"

#include "core/error_handlers.h"
#include "core/hooks.h"

namespace wnunits {
int32_t infun = 0;
int32_t eltun = 0;

namespace {
const state_registry::registrar reg{state_registry::rank::statements, "wnunits", [] {
  infun = 0;
  eltun = 0;
}};
}  // namespace
}  // namespace wnunits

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
