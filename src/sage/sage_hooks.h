// Registers the model's generated routines: the routines every generated program shares,
// then the model's store routines in store_services.
#pragma once

void sage_register_hooks();
