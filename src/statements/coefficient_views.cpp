#include "statements/coefficient_views.h"

#include "core/state_registry.h"
#include "core/termination.h"
#include "statements/statement_stops.h"

namespace statements_hooks {
void (*mzctp)(int32_t csno, coefficient_views& views, std::string& errmes) = nullptr;

namespace {
const state_registry::registrar reg{state_registry::rank::statements, "statements_hooks_mzctp",
                                    [] { mzctp = nullptr; }};
}  // namespace
}  // namespace statements_hooks

namespace coefficient_values {

std::span<int32_t> integers(int32_t csno, std::string_view rname, std::string& errmes) {
  using termination::error_class;
  if (statements_hooks::mzctp == nullptr)
    statement_stops::stop(rname, errmes, "E-Coefficient values not available in this program", error_class::program);
  coefficient_views v;
  statements_hooks::mzctp(csno, v, errmes);
  if (v.cvip.empty())
    statement_stops::stop(rname, errmes, "E-Coefficient " + std::to_string(csno) + " has no integer values",
                          error_class::program);
  return v.cvip;
}

}  // namespace coefficient_values
