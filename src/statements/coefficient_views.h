// The storage of a coefficient as the runtime reaches it: the model's generated routine
// mzctp (registered by the model's area) fills the views of coefficient csno.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct coefficient_views {
  std::span<float> cvrp;    // real values (single precision)
  std::span<double> cvdp;   // real values (double precision)
  std::span<int32_t> cvip;  // integer values
  std::span<char> cscp;     // characters of a string coefficient
};

namespace statements_hooks {
// Fills the views of coefficient csno; stops with "E-Coeff not allocated" when it has no
// storage.
extern void (*mzctp)(int32_t csno, coefficient_views& views, std::string& errmes);
}  // namespace statements_hooks

namespace coefficient_values {
// The integer values of coefficient csno through mzctp; without the hook, or for a
// coefficient without integer values, a stop under rname (internal error).
std::span<int32_t> integers(int32_t csno, std::string_view rname, std::string& errmes);
}  // namespace coefficient_values
