// Registers the statements area's routines in the core's upward calls (core_services).
#pragma once

// The placeholder wncnsi, the Information-file unit and the arithmetic error report.
void statements_register_hooks();
// The arithmetic error report alone (core_services.mzier).
void mzier_register_hooks();
