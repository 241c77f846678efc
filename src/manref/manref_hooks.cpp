// The manual-reference area's registration of its reference printer in the arithmetic hooks.
#include "core/arith_hooks.h"
#include "manref/qdmanref.h"

void manref_register_hooks() { arith_hooks::manreftt = &qdmanref::manreftt; }
