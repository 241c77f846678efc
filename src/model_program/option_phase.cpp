// The option and Command-file phase of the main program: run options, the Command file
// read with the command-line parameters put in and stored, debug options, extra
// statements, the auxiliary files, the identity report, the Command file's option
// statements and then the command line's overrides.
#include <filesystem>
#include <system_error>

#include "command_file/cmf_params.h"
#include "command_file/cmf_reader.h"
#include "command_file/cmf_state.h"
#include "command_file/file_guard.h"
#include "command_file/option_screens.h"
#include "command_file/option_statements.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/qd_random.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/closing.h"
#include "files/constants.h"
#include "files/elapsed_time.h"
#include "model_program/generated_model.h"
#include "model_program/main_program.h"
#include "model_program/model_setup.h"
#include "model_program/main_program_state.h"
#include "model_program/servant_loops.h"
#include "model_tables/mslave.h"

namespace {

constexpr std::string_view rname = "MZPROG";

void out(std::string_view s) { qd_output::qd_to_out_1('t', 0, std::string(s)); }

using fixed_field::rtrim_copy;

// The name under which "-newcmf=" writes the new Command file (".cmf" added when missing).
std::string new_cmf_name(std::string_view given) {
  std::string n = rtrim_copy(given);
  const std::string tail = fixed_field::lower(n.size() >= 4 ? n.substr(n.size() - 4) : std::string());
  return tail == ".cmf" ? n : n + ".cmf";
}

// The new Command file must not be the Command file it is made from: writing it would
// destroy the user's file.
void refuse_newcmf_over_original(std::string& errmes) {
  if (!mzbas1::mzbas1_vars.newcmfsetcommandline) return;
  namespace fs = std::filesystem;
  const fs::path original = rtrim_copy(qdbas1_cmdline.cmdfil);
  const fs::path target = new_cmf_name(mzbas1::mzbas1_vars.newcmfnamecommandline);
  std::error_code ec;
  if (!fs::exists(target, ec) || !fs::equivalent(original, target, ec)) return;
  qd_output::qd_to_out('t', 0, "\\\\n %% The new Command file \\\"", target.string(),
                       "\\\" named by -newcmf= is the Command file itself.\\\\n   Choose another name for the new file.");
  errmes = "E-newcmf= names the Command file itself";
  termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
}

}  // namespace

void mz_option_phase(std::string& errmes) {
  auto& debg = mzdebg::debg;
  const std::string_view prognv = this_model().prognv;
  const std::string_view caller = this_model().caller;

  if (debg[mzdebg::pivot_reuse_notices]) {
    if (debg[mzdebg::release9_reuse_second] && debg[mzdebg::release9_reuse_first])
      out(" ** DEBG(100,148) set so get Rel 9 reuse of pivots strategy. **");
    if (!debg[mzdebg::release9_reuse_second] && !debg[mzdebg::release9_reuse_first])
      out(" ** [Now using Release 10 reuse of pivots strategy.] **");
  }

  mzcop(caller, main_settings, prognv, errmes);

  if (main_settings.iscmdf) {
    mzbas1::mzbas1_vars.origcmfname = qdbas1_cmdline.cmdfil;
    clseq(main_settings.cmdfun, "keep", errmes);
    refuse_newcmf_over_original(errmes);
    std::string newname(512, ' ');
    mzrwcmf(rtrim_copy(qdbas1_cmdline.cmdfil), newname, errmes);
    if (mzbas1::mzbas1_vars.newcmffilewritten) fixed_field::assign(qdbas1_cmdline.cmdfil, newname);
  } else if (mzbas1::mzbas1_vars.newcmfsetcommandline) {
    out("\\\\n %%WARNING. Command line option -newcmf= ignored\\\\n   since no Command file being used here.");
    termination::qdwrn("in", 1);
  }

  if (main_settings.usenwt) newtl.nwtask = true;

  qdrpt(option_phase_results.isrpt, option_phase_results.rptun, errmes);
  qdcm::qdalcm('p', 1, 1, errmes);
  if (main_settings.iscmdf) {
    mzrcmf(true, errmes);
    qdcm::qdalcm('d', qdcm::state.ncm, qdcm::state.cmst[1], errmes);
    mzrcmf(false, errmes);
    add_logical_file_inputs();
    cmdbop(mzdebg::number_of_debug_options, debg, errmes);
  }
  if (debg[mzdebg::memory_notices]) {
    float rmbyte = 0.0f;
    qdhmem("at the start", rmbyte, errmes);
  }
  mzcexs(main_settings.iscmdf, option_phase_results.nexfl, option_phase_results.nexst, option_phase_results.nexss,
         option_phase_results.nexwr, option_phase_results.nexds, option_phase_results.nexig, option_phase_results.nextr,
         debg, errmes);

  mzoaxf(caller, mzbas1::mzbas1_vars.axsfil, mzbas1::mzbas1_vars.axtfil, mz_auxiliary_units.axsun,
         mz_auxiliary_units.axtun, mz_auxiliary_units.axsop, mz_auxiliary_units.axtop, main_settings.iscmdf, errmes);
  mzipnv(caller, prognv, mz_auxiliary_units.axtun, option_phase_results.informativeprognv, errmes);
  // The servant folders before the first output file (the LOG file) is opened.
  servant_loops::check_servant_folders_first(errmes);
  if (main_settings.iscmdf) mzopcf(caller, main_settings, prognv, errmes);

  // The command line wins over the Command file.
  if (command_line_settings.request_transpose) {
    main_settings.ludecomposetranspose = true;
    out("[Will LU decompose transpose (command line)]");
  }
  if (command_line_settings.request_no_pivot_reuse) {
    mzpf1.rupiv = false;
    out("[Will not reuse pivots (command line)]");
  }
  if (command_line_settings.request_ma28) {
    main_settings.use48 = false;
    out("[Will use MA28 (command line)]");
  }
  if (command_line_settings.request_no_simulation) {
    main_settings.tnsm = true;
    out("[Not doing a simulation (command line)]");
  }
  if (main_settings.ludecomposetranspose && !main_settings.use48) {
    out("\\\\n %% Sorry. You cannot LU decompose the tranpose of the LHS Matrix\\\\n   when using the MA28 routines.");
    stops::stop(stops::routine{rname}, errmes, "E-Cannot LU decomp tranpose if using MA28",
                termination::error_class::user);
  }

  int32_t machf = 0;
  qdbnf1("machf", machf, errmes);
  kvinc1.reqf = std::clamp(kvinc1.reqf, 0, machf);

  // The form of the Solution, Environment (LU) and Equations files: header arrays, or
  // under debug option 184 the older sequential binary form.
  qdbas1_variables.programslfilewritetype = mzdebg::debg[mzdebg::older_file_format] ? "4b" : "ha";
  qdbas1_variables.programenvfilewritetype = qdbas1_variables.programeqfilewritetype =
      qdbas1_variables.programslfilewritetype;

  if (mslave::isslave) {
    // A servant does none of the writes the first pass of an accurate complementarity run
    // catches up on: they are its master's.
    cplog1a.cpfstpasdoneaccrun = true;
    // It does no complementarity run: a master of a model with complementarities starts it
    // at its accurate run, whose closure, shocks and first step it hands over.
    main_settings.cpalsc = false;
    if (main_settings.dsalls) {
      main_settings.dsalls = false;
      out("\\\\n [This servant program will not do Displays at all steps\\\\n   though the master program will do so for "
          "steps it carries out.]");
      out(main_settings.wtalls
              ? " [However this program will do writes to the terminal\\\\n  for all steps it carries out.]\\\\n"
              : " ");
    }
  }
  option_phase_results.pgdocp = main_settings.cpalsc;
  option_phase_results.role = mslave_roles.ismaster ? "master " : mslave::isslave ? "servant" : "       ";

  qdsrnd(mz_auxiliary_units.axtun, main_settings.randst, errmes);
  qdcpu(option_phase_results.start_cpu, errmes);

  mz_model_tables_phase(errmes);
}
