// The debug-option flags, cleared by the state registry.
#include "core/mzdebg.h"

#include "core/state_registry.h"

namespace mzdebg {

std::array<bool, number_of_debug_options + 1> debg{};

void reset_for_tests() { debg.fill(false); }

namespace {
const state_registry::registrar reg{state_registry::rank::core, "mzdebg", [] { reset_for_tests(); }};
}  // namespace

}  // namespace mzdebg
