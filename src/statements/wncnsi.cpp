#include "statements/wncnsi.h"
#include "statements/mzier.h"

#include "core/error_handlers.h"
#include "core/hooks.h"

namespace wnunits {
int32_t infun = 0;
int32_t eltun = 0;
}  // namespace wnunits

void wncnsi(std::string& errmes) {
  qdncal("WNCNSI", errmes);
  peret("WNCNSI");
}

void statements_register_hooks() {
  mzier_register_hooks();
  core_hooks::wncnsi = &wncnsi;
  core_hooks::infun = [] { return wnunits::infun; };
}
