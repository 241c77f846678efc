// The one instance each of the command-line and Command-file settings records, reset together
// by the state registry.
#include "command_file/cmf_state.h"

#include "core/state_registry.h"

qdbas1_cmdline_t qdbas1_cmdline;
mzbas1::mzbas1_t mzbas1::mzbas1_vars;
mz_auxiliary_units_t mz_auxiliary_units;

namespace {
const state_registry::registrar reg{state_registry::rank::command_file, "cmf_state",
                                    [] {
                                      qdbas1_cmdline.reset();
                                      mzbas1::mzbas1_vars.reset();
                                      mz_auxiliary_units.reset();
                                    }};
}  // namespace
