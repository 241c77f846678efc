// Temporary stand-in for the number formatter until its branch is merged (I0 only).
#include <string>

#include "core/fortran_format.h"

namespace fortran_format {
std::string write_int(int64_t value, std::string_view) { return std::to_string(value); }
}  // namespace fortran_format
