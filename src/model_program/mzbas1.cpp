/*
 * Defines three shared records of the main program and resets them together with mzbas1_vars.
 */
#include "model_program/mzbas1.h"

mz_auxiliary_units_t mz_auxiliary_units;
command_line_settings_t command_line_settings;
option_phase_results_t option_phase_results;

void reset_main_program_state() {
  mzbas1::mzbas1_vars.reset();
  mz_auxiliary_units.reset();
  command_line_settings.reset();
  option_phase_results.reset();
}
