// The set-up of the main program after the model tables: the extra statements of the
// Command file checked and recorded, the fixed set elements loaded, the run's action
// flags derived, then the simulation set-up, which this program does not have yet.
#include <algorithm>
#include <string>

#include "command_file/derived_flags.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qdrcon.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "model_program/model_setup.h"
#include "model_program/mzbas1.h"
#include "model_tables/kvinc6.h"
#include "model_tables/scratch_files.h"
#include "model_tables/wnmzcom1.h"
#include "parser/checking_run.h"
#include "statements/set_element_tables.h"

namespace {

constexpr std::string_view rname = "MZPROG";

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// The first step whose subsystem this program lacks: the run must not go on as if it
// had been done.
[[noreturn]] void not_built(std::string_view step, std::string& errmes) {
  out("\\\\n %% The run stops before " + std::string(step) +
      ":\\\\n   the simulation set-up is not part of this program yet.");
  errmes = fixed_field::fit("E-Simulation set-up not available in this program", 70);
  termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
}

// Step 1: the extra statements, checked and added to the tables, their actions in the
// EXS file.
void extra_statements(std::string& errmes) {
  auto& c = model_counts;
  auto& au = mz_auxiliary_units;
  auto& rf = model_run_flags;
  auto& t = wnmzcom1::tables;
  au.exsop = false;
  rf.exsuse = false;
  if (!main_settings.iscmdf) return;
  // The scratch folder is a new folder of the run's own under the temporary folder (never
  // a name a user's folder may bear); a minimum-memory data job needs it at once, any
  // other run makes it when a coefficient first goes there.
  if (c.datamanipminmem) coefficient_scratch::make_scratch_folder(errmes);
  mzpeac(au.exsun, au.exsop, rf.exsuse, c.allexs, true, c.el2un, errmes);
  // The subset-map entries in use: up to the end mark of the last map, none while the
  // maps are not placed (an end mark below 1).
  const int64_t end_mark = t.ssmpst(int64_t{t.numss} + 1);
  kvinc6::kvinc6_vars.nssmp = end_mark >= 1 ? end_mark - 1 : 0;
  // No statement updates a file declared by an extra statement.
  for (int32_t f = c.numflo + 1; f <= t.numfl; ++f) t.fludst.set(f, "n");
}

// Step 2 (debug option 81): counts and capacities of the tables extra statements grow.
void report_capacities() {
  const auto& t = wnmzcom1::tables;
  const auto pair = [](std::string_view name, int32_t n, int32_t mm) {
    return "[NUM" + std::string(name) + "=" + std::to_string(n) + ", MMN" + std::string(name) + "=" +
           std::to_string(mm) + "]";
  };
  out("\\\\n " + pair("ST", t.numst, t.mmnst));
  out(" " + pair("SS", t.numss, t.mmnss));
  out(" " + pair("IG", t.numig, t.mmnig));
  out(" " + pair("FL", t.numfl, t.mmnfl));
  out(" " + pair("WR", t.numwr, t.mmnwr));
  out(" " + pair("TR", t.numtr, t.mmntr) + "\\\\n");
}

// Step 4: what this run does, from what the model can do and the user's choices.
void derive_action_flags(std::string& errmes) {
  auto& c = model_counts;
  auto& ms = main_settings;
  auto& rf = model_run_flags;
  const auto& t = wnmzcom1::tables;
  bool pgdsim = kvinc1.pgdsim;
  mzpop(c.pgdoeq, c.pgdods, c.pgdowr, pgdsim, c.pgdoud, c.pgdoas, option_phase_results.pgdocp ? 1 : 0, ms.tneq,
        ms.tnds, ms.tnwr, ms.tnsm, ms.tnud, ms.tnas, ms.ceaa, rf.doud, rf.echall, ms.svef, t.numds, t.numwr, t.numtr,
        c.numdso, c.numwro, c.numas, c.numaso, c.ndspg, c.nwrpg, c.naspg, errmes);
}

}  // namespace

void mz_setup_phase(std::string& errmes) {
  auto& c = model_counts;
  auto& rf = model_run_flags;
  // The fixed elements of the table file into the set-element work file, the echo of
  // header-array reads on again.
  set_elements::mzrfe(mz_auxiliary_units.axtun, c.el2un, errmes);
  std::string e(70, ' ');
  qdseha("on", e);

  extra_statements(errmes);
  if (mzdebg::debg[81]) report_capacities();
  set_elements::mztem(c.el2un, errmes);
  derive_action_flags(errmes);
  set_elements::copy_stelstorig();
  set_elements::mzmels(errmes);

  // Step 6: closure and shocks, read from the Command file by a simulation.
  rf.doclos = rf.doshck = false;
  if (main_settings.iscmdf && kvinc1.pgdsim) not_built("reading the closure and shocks of the Command file", errmes);
  // Step 7: the subtotal statements, counted for every run.
  not_built("counting the subtotal statements of the Command file", errmes);
}
