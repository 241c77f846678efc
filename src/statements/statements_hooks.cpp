/*
 * Fills the function pointers in core_services, through which core code reaches this area's
 * routines; register before they are called.
 */
#include "statements/statements_hooks.h"

#include "core/core_services.h"
#include "expressions/wnunits.h"
#include "statements/mzier.h"
#include "statements/wncnsi.h"

void statements_register_hooks() {
  mzier_register_hooks();
  core_services.wncnsi = &wncnsi;
  // Wrapped in a function so that each call reads the unit's present value.
  core_services.infun = [] { return wnunits::infun; };
}

void mzier_register_hooks() { core_services.mzier = &mzier; }
