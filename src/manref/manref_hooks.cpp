// The manual-reference area's registration of its reference printer in the core's services.
#include "manref/manref_hooks.h"

#include "core/core_services.h"
#include "manref/qdmanref.h"

void manref_register_hooks() { core_services.manreftt = &qdmanref::manreftt; }
