// Fortran-compatible formatted output of single numbers: the one number formatter of the
// program. Edit descriptors: Iw, Iw.m, I0, Fw.d, Ew.d[Ee], Dw.d, ESw.d[Ee], ENw.d[Ee],
// Gw.d[Ee], G0, with an optional scale-factor prefix "kP" ("1PG15.7E2"). A value that
// does not fit its width gives w asterisks. Rounding is to nearest on the exact binary
// value (ties to even on exact halves), as the compiler's run time does.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace fortran_format {

// kind 4: the value is a 32-bit real (affects G0 and list-directed widths only).
std::string write_real(double value, std::string_view descriptor, int kind = 8);
std::string write_int(int64_t value, std::string_view descriptor);
// True when the descriptor is well formed for the item type.
bool valid_real_descriptor(std::string_view descriptor);
bool valid_int_descriptor(std::string_view descriptor);

}  // namespace fortran_format
