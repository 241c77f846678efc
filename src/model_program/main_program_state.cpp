// The one instance each of the main program's command-line settings and option-phase results,
// reset by the state registry.
#include "model_program/main_program_state.h"

#include "core/state_registry.h"

command_line_settings_t command_line_settings;
option_phase_results_t option_phase_results;

namespace {
const state_registry::registrar reg{state_registry::rank::model_program, "main_program", [] {
  command_line_settings.reset();
  option_phase_results.reset();
}};
}  // namespace
