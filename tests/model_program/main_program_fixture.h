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
#include "main_program_setup.h"
#include "model_program/main_program.h"
#include "model_program/model_setup.h"
#include "model_program/main_program_state.h"
#include "model_tables/auxiliary_files.h"

class MainProgramTest : public kopa_test::run_state {
 protected:
  void SetUp() override {
    kopa_test::run_state::SetUp();
    kopa_test::begin_main_program();
  }
  // The other words of the command line as start-up keeps them.
  static void words(bool cmfcml, const std::vector<std::string>& w) {
    qdbas1_cmdline.cmfcml = cmfcml;
    qdbas1_cmdline.pgmaxotherwordscommandline = 15;
    qdbas1_cmdline.pgnumotherwordscommandline = static_cast<int32_t>(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
      qdbas1_cmdline.pgotherwordscommandline[i] = fixed_field::fit(w[i], 512);
      qdbas1_cmdline.lenpgotherwordscmdline[i] = static_cast<int32_t>(w[i].size());
    }
  }
  // The model-table phase as the main program runs it, on the auxiliary files `root`.axs
  // and `root`.axt.
  void open_and_fill_tables(const std::filesystem::path& root) { kopa_test::open_and_fill_tables(root, errmes); }
  std::string errmes = std::string(70, ' ');
};
