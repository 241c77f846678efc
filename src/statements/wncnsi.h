// Model-language services the core's error stop uses: the placeholder wncnsi, and the
// registration of the Information-file unit (expressions/wnunits.h) with the core.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>

#include "expressions/wnunits.h"

// Placeholder: must not be called in this program. Reports that and returns
// "E-Routine should not be called".
void wncnsi(std::string& errmes);

// Registers the model-language services the core's stops call.
void statements_register_hooks();
