#include "model_program/mzbas1.h"

mzbas1_program_t mzbas1_program;
mz_auxiliary_units_t mz_auxiliary_units;
command_line_settings_t command_line_settings;
option_phase_results_t option_phase_results;

void reset_main_program_state() {
  mzbas1_program.reset();
  mz_auxiliary_units.reset();
  command_line_settings.reset();
  option_phase_results.reset();
}
