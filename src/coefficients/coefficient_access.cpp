// The hooks of coefficient allocation, release and current values, and the wrappers that
// stop as an internal error while the model's routines have not registered them.
#include "coefficients/coefficient_access.h"

#include "coefficients/coefficient_views.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "coefficients/coefficient_services.h"

namespace coefficient_access {

namespace {
template <class Hook>
Hook& required(Hook& hook, std::string_view rname, std::string& errmes) {
  if (!hook)
    stops::stop(stops::routine{rname}, errmes, "E-Coefficient storage not available",
                termination::error_class::program);
  return hook;
}
}  // namespace

void mzal1c(int32_t csno, std::string& errmes) { required(coefficient_services.mzal1c, "MZAL1C", errmes)(csno, errmes); }
void mzda1c(int32_t csno, std::string& errmes) { required(coefficient_services.mzda1c, "MZDA1C", errmes)(csno, errmes); }

int32_t first_integer(int32_t csno, std::string& errmes) {
  const auto v = coefficient_values::integers(csno, "MZCTP", errmes);
  if (v.empty())
    stops::stop(stops::routine{"MZCTP"}, errmes, "E-Coefficient has no values", termination::error_class::program);
  return v[0];
}

void current_values(std::string_view caller, std::string_view kind, int32_t number, std::span<float> out,
                    std::span<int32_t> int_out, std::string& errmes) {
  required(coefficient_services.mzcuvtv, "MZCUVTV", errmes)(caller, kind, number, false, out, 1, int_out, 1, errmes);
}

}  // namespace coefficient_access
