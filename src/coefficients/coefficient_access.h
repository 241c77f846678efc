// The values of coefficients and variables that the set routines read or write (the
// start of an intertemporal set, ranking values, the values of a set mapping). The
// storage belongs to the model's generated routines, which register the hooks below at
// start-up; a routine reached while its hook is empty stops as an internal error.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace statements_hooks {
// Allocates coefficient csno when it is not allocated yet. (The storage views of a
// coefficient are the hook mzctp of statements/coefficient_views.h.)
extern void (*mzal1c)(int32_t csno, std::string& errmes);
// Frees the storage of coefficient csno (nothing when it has none).
extern void (*mzda1c)(int32_t csno, std::string& errmes);
// The current values (not the updated ones when copy_updated is false) of coefficient
// ("cs") or variable ("vc") `number`, into `out` from its first entry.
extern void (*mzcuvtv)(std::string_view caller, std::string_view kind, int32_t number, bool copy_updated,
                       std::span<float> out, std::string& errmes);
}  // namespace statements_hooks

namespace coefficient_access {
void mzal1c(int32_t csno, std::string& errmes);
void mzda1c(int32_t csno, std::string& errmes);
// The first value of integer coefficient csno.
int32_t first_integer(int32_t csno, std::string& errmes);
void current_values(std::string_view caller, std::string_view kind, int32_t number, std::span<float> out,
                    std::string& errmes);
}  // namespace coefficient_access
