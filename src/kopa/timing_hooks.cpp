// The per-action CPU timing hooks that the model's formula routines call, empty until the main
// program registers them.
#include "core/state_registry.h"
#include "kopa/formula_routines.h"

namespace kopa_hooks {
void (*mzicpu1act)(std::string_view, double&) = nullptr;
void (*mzcpu1act)(std::string_view, double, int32_t, int32_t, std::string&) = nullptr;
namespace {
const state_registry::registrar reg{state_registry::rank::kopa, "kopa_timing_hooks", [] {
                                      mzicpu1act = nullptr;
                                      mzcpu1act = nullptr;
                                    }};
}  // namespace
}  // namespace kopa_hooks
