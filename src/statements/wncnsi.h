// Model-language services the core's error stop uses: the placeholder wncnsi, and the
// registration of the Information-file unit (expressions/wnunits.h) with the core.
#pragma once
#include <cstdint>
#include <string>

#include "expressions/wnunits.h"

// Placeholder: must not be called in this program. Reports that and returns
// "E-Routine should not be called"; nothing stops.
void wncnsi(std::string& errmes);
