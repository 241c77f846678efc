// The storage of a coefficient as the runtime reaches it: the model's generated routine
// mzctp (registered by the model's area) fills the views of coefficient csno. The views
// are the rank-1 runs of the coefficient's own storage in column-major order (the first
// argument fastest); element (a1, ..., an) is at 1 + sum (ai - 1) * csmult(i). A view
// record is refilled whole for every use, so no member keeps an old target; views are
// valid until the coefficient is freed or allocated again.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct coefficient_views {
  std::span<float> cvrp;    // real values (single precision)
  std::span<double> cvdp;   // real values (double precision)
  std::span<int32_t> cvip;  // integer values
  std::span<char> cscp;     // a string coefficient: its pool from its first byte to the pool's end
};

namespace mzbas1 {
// A view reset to the reset target of its type: one element of the module's own, so that a
// reset view points at no coefficient but can still be read and written (bounds 1 to 1).
void mzinitspv3(std::span<float>& cvrp, std::string& errmes);
void mzinitdpv3(std::span<double>& cvdp, std::string& errmes);
void mzinitipv3(std::span<int32_t>& cvip, std::string& errmes);
void mzinitcp(std::span<char>& cscp, std::string& errmes);
}  // namespace mzbas1

// The view rank of coefficient ("cs"), updated coefficient ("uc", as "cs") or variable
// ("vc") csvcno: 1 for a string-valued coefficient, inside the interpreter, or with at
// most one argument; else the number of arguments, or 7 for more than 7 arguments when
// the store keeps them as rank-7 arrays (maxdimptrtgprog 7).
void mzptrdim(std::string_view csvctp, int32_t csvcno, int32_t& pointerdim, std::string& errmes);

// The views of the updated values of coefficient csno: the real views through the model's
// mzutp, the integer and string views empty. Without the hook, a stop (internal error).
void mzutp4(int32_t csno, coefficient_views& views, std::string& errmes);

namespace coefficient_values {
// The integer values of coefficient csno through mzctp; without the hook, or for a
// coefficient without integer values, a stop under rname (internal error).
std::span<int32_t> integers(int32_t csno, std::string_view rname, std::string& errmes);
// The views of coefficient csno (current values) or variable vcno through the model's
// hooks; without the hook, a stop under rname (internal error).
coefficient_views current(int32_t csno, std::string_view rname, std::string& errmes);
coefficient_views variable(int32_t vcno, std::string_view rname, std::string& errmes);
}  // namespace coefficient_values
