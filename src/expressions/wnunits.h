// The model-language units (module wnunits): the Information file, where the parser and
// the statement renderer write, and the compiler's direct-access file of element names.
#pragma once
#include <cstdint>

namespace wnunits {
extern int32_t infun;  // unit of the Information file; 0 when none is open
extern int32_t eltun;  // the compiler's direct-access file of element names
}  // namespace wnunits
