// The main program's state on a fresh run without the test framework, for the test
// fixtures and the benchmarks alike: this program's model and the file layer's hooks, and
// the model-table phase on a model's auxiliary files.
#pragma once
#include <filesystem>
#include <string>

#include "core/fixed_field.h"
#include "core/qdbas1.h"
#include "files/files_hooks.h"
#include "kopa/kopa_generated.h"
#include "kopa/kopa_model.h"
#include "model_program/main_program.h"
#include "model_program/main_program_state.h"
#include "model_program/model_setup.h"
#include "model_tables/auxiliary_files.h"

namespace kopa_test {

inline void begin_main_program() {
  set_this_model(kopa_model());
  files_register_hooks();
}

// The model-table phase as the main program runs it, on the auxiliary files `root`.axs
// and `root`.axt (named as the Command file would name them: a test program is not kopa).
inline void open_and_fill_tables(const std::filesystem::path& root, std::string& errmes) {
  qdbas1_variables.programfullpathnameknown = false;
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  fixed_field::assign(mzbas1_vars.axsfil, root.string());
  fixed_field::assign(mzbas1_vars.axtfil, root.string());
  mzoaxf("mz", mzbas1_vars.axsfil, mzbas1_vars.axtfil, mz_auxiliary_units.axsun, mz_auxiliary_units.axtun,
         mz_auxiliary_units.axsop, mz_auxiliary_units.axtop, false, errmes);
  bool pgdocp = true;
  read_statement_file_counts(kopa_generated::rqvno, model_counts, pgdocp, errmes);
  mz_size_and_fill_tables(errmes);
}

}  // namespace kopa_test
