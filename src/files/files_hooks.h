// Registers the file layer's routines in the core's upward hooks (core_hooks).
#pragma once

void files_register_hooks();
