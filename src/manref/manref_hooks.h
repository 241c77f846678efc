// Registers the manual-reference routine that the core's arithmetic reports call
// (core_services.manreftt).
#pragma once

void manref_register_hooks();
