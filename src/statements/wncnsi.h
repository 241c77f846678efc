// The model-language placeholder wncnsi that the core's error stop calls
// (core_services.wncnsi, registered by statements_register_hooks).
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>

#include "expressions/wnunits.h"

// Placeholder: must not be called in this program. Reports that and returns
// "E-Routine should not be called".
void wncnsi(std::string& errmes);
