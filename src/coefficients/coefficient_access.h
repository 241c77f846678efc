// The values of coefficients and variables that the set routines read or write (the
// start of an intertemporal set, ranking values, the values of a set mapping). The
// storage belongs to the model's generated routines, reached through coefficient_services;
// a routine reached while its entry is empty stops as an internal error.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace coefficient_access {
void mzal1c(int32_t csno, std::string& errmes);
void mzda1c(int32_t csno, std::string& errmes);
// The first value of integer coefficient csno.
int32_t first_integer(int32_t csno, std::string& errmes);
// The current values of coefficient ("cs") or variable ("vc") `number` into `out` from its
// first entry; an integer coefficient's into `int_out`.
void current_values(std::string_view caller, std::string_view kind, int32_t number, std::span<float> out,
                    std::span<int32_t> int_out, std::string& errmes);
}  // namespace coefficient_access
