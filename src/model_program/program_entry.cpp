// The main program of a generated model program: its identity and run flags, the
// call-trace root, the run-wide defaults, start-up, its own command-line words and the
// option phase, then the loops and the end of the run.
#include <filesystem>
#include <string>
#include <system_error>

#include "command_file/cmf_state.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/run_inputs.h"
#include "core/run_signals.h"
#include "simulation/run_files.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "files/files_hooks.h"
#include "header_array/header_array_hooks.h"
#include "logical_files/logical_files_hooks.h"
#include "manref/manref_hooks.h"
#include "model_tables/model_tables_hooks.h"
#include "model_program/generated_model.h"
#include "model_program/main_program.h"
#include "model_program/run_sequence.h"
#include "model_program/main_program_state.h"
#include "reads_writes/reads_writes_hooks.h"
#include "servants/servants_hooks.h"
#include "simulation/simulation_hooks.h"
#include "statements/statements_hooks.h"
#include "text_data/text_data_hooks.h"

namespace {

constexpr int32_t word_table_size = 15;  // words the command-line word tables hold

// Run-wide defaults that the main program sets before start-up, on records that the
// state registry has just reset.
void set_run_defaults() {
  newtrptlog.rnwterrinit = true;
  mzincf.incflg = true;
  mzincf.incfrl = 0.0f;
  cplog5.cprsar = true;
  cplog6.cpsbef = true;
  cplog7.cpskac = false;
  cplog8.cpsubtotonapprox = true;
}

}  // namespace

void mz_program_start(std::string& errmes) {
  qd_callinfo::init_callinfo(0.05f, false, 55);
  qd_callinfo::callinfo_push(this_model().trace_root);
  run_files::mzipfl();  // no run file is open yet
  set_run_defaults();  // resets module mzbas1 too: its program flags come after
  // The program itself is among the files the run reads: nothing it creates replaces it.
  {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    run_inputs::add("program", ec ? std::string("/proc/self/exe") : exe.string());
  }
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  mzbas1_vars.istgprog = true;
  mzbas1_vars.isvantre = false;
  mzbas1_vars.axsfil = fixed_field::fit(this_model().auxiliary_root, 512);
  mzbas1_vars.axtfil = mzbas1_vars.axsfil;

  qdbas1_cmdline.pgmaxotherwordscommandline = word_table_size;
  qdstrt(this_model().prognv, this_model().years, true, false, this_model().progkind,
         this_model().program_version, errmes);
  // A LOG file named on the command line is already open: the options do not offer one.
  if (qdbas1_cmdline.logcml || qdbas1_cmdline.loncml) main_settings.tlogop = false;
  if (qdbas1_cmdline.pgmaxotherwordscommandline > word_table_size) {
    errmes = "E-LocalDimOtherWords too small";
    termination::stop(termination::routine{"MZPROG"}, errmes, termination::error_class::program);
  }
}

void model_fresh_run(const generated_model_t& model) {
  set_this_model(model);
  // Every shared record as a new run has it, hooks empty; a signal already recorded (the
  // handlers are installed first) stays, to be acted on.
  run_signals::keep_pending_across(state_registry::reset_all);
  manref_register_hooks();
  files_register_hooks();
  header_array_register_hooks();
  model_tables_register_hooks();
  logical_files_register_hooks();
  simulation_register_hooks();
  servants_register_hooks();
  reads_writes_register_hooks();
  statements_register_hooks();
  text_data::text_data_register_hooks();
  model.register_hooks();
  run_services.statements = model.statements;
}

void model_run() {
  std::string errmes(70, ' ');
  mz_program_start(errmes);
  mz_command_line_words(errmes);
  mz_option_phase(errmes);
  mz_calculation_loops(errmes);
  mz_end_of_run(errmes);
}

void model_main(const generated_model_t& model) {
  model_fresh_run(model);
  model_run();
}
