// Temporary stand-in for the terminal layer until its branch is merged.
#include <cstdio>

#include "core/unit_io.h"

namespace unit_io {
void terminal_flush() { std::fflush(stdout); }
}  // namespace unit_io
