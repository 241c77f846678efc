// Model-language services the core's error stop uses: the Information-file unit of the
// parser (module wnunits) and the placeholder wncnsi.
#pragma once
#include <cstdint>
#include <string>

namespace wnunits {
extern int32_t infun;  // unit of the Information file; 0 when none is open
extern int32_t eltun;  // the compiler's direct-access file of element names
}  // namespace wnunits

// Placeholder: must not be called in this program. Reports that and returns
// "E-Routine should not be called"; nothing stops.
void wncnsi(std::string& errmes);

// Registers the model-language services the core's stops call.
void statements_register_hooks();
