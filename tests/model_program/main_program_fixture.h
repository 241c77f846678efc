// Fresh run state for the main program's routines: every module as a new process has
// it, the start-up's run-control store, and the command line's and main program's state.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "command_file/basic_options.h"
#include "command_file/cmf_state.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qdbas1.h"
#include "files/files_hooks.h"
#include "kopa/kopa_generated.h"
#include "kopa/kopa_model.h"
#include "model_program/main_program.h"
#include "model_program/model_setup.h"
#include "model_program/main_program_state.h"
#include "model_tables/auxiliary_files.h"

class MainProgramTest : public kopa_test::run_state {
 protected:
  void SetUp() override {
    kopa_test::run_state::SetUp();
    set_this_model(kopa_model());
    files_register_hooks();
  }
  // The other words of the command line as start-up keeps them.
  static void words(bool cmfcml, const std::vector<std::string>& w) {
    auto& cl = qdbas1_cmdline;
    cl.cmfcml = cmfcml;
    cl.pgmaxotherwordscommandline = 15;
    cl.pgnumotherwordscommandline = static_cast<int32_t>(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
      cl.pgotherwordscommandline[i] = fixed_field::fit(w[i], 512);
      cl.lenpgotherwordscmdline[i] = static_cast<int32_t>(w[i].size());
    }
  }
  // The model-table phase as the main program runs it, on the auxiliary files `root`.axs
  // and `root`.axt (named as the Command file would name them: a test program is not kopa).
  void open_and_fill_tables(const std::filesystem::path& root) {
    qdbas1_variables.programfullpathnameknown = false;
    auto& p = mzbas1::mzbas1_vars;
    fixed_field::assign(p.axsfil, root.string());
    fixed_field::assign(p.axtfil, root.string());
    auto& au = mz_auxiliary_units;
    mzoaxf("mz", p.axsfil, p.axtfil, au.axsun, au.axtun, au.axsop, au.axtop, false, errmes);
    bool pgdocp = true;
    read_statement_file_counts(kopa_generated::rqvno, model_counts, pgdocp, errmes);
    mz_size_and_fill_tables(errmes);
  }
  std::string errmes = std::string(70, ' ');
};
