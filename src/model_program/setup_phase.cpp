// The set-up of the main program after the model tables: the extra statements of the
// Command file checked and recorded, the fixed set elements loaded, the run's action
// flags derived, the subtotals counted, the banner and capability summary, the run's own
// files opened, the post-simulation and servant choices settled; then the opening of the
// model's logical data files, after which the run sequence (run_sequence.h) runs the passes.
#include <algorithm>
#include <string>

#include "coefficients/range_checks.h"
#include "command_file/derived_flags.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_arrays.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "manref/qdmanref.h"
#include "model_program/generated_model.h"
#include "model_program/main_program.h"
#include "model_program/model_setup.h"
#include "model_program/main_program_state.h"
#include "model_program/run_sequence.h"
#include "model_tables/kvinc6.h"
#include "model_tables/psimmod1.h"
#include "model_tables/scratch_files.h"
#include "model_tables/wnmzcom1.h"
#include "parser/checking_run.h"
#include "sets/set_element_tables.h"
#include "model_tables/mslave.h"
#include "model_program/servant_loops.h"
#include "simulation/closure_statements.h"
#include "simulation/run_file_set.h"
#include "simulation/solution_method.h"
#include "simulation/run_files.h"
#include "solution_files/accuracy_summaries.h"

namespace {

constexpr std::string_view rname = "MZPROG";

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// Step 1: the extra statements, checked and added to the tables, their actions in the
// EXS file.
void extra_statements(std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  mz_auxiliary_units.exsop = false;
  model_run_flags.exsuse = false;
  if (!main_settings.iscmdf) return;
  // The scratch folder is a new folder of the run's own under the temporary folder (never
  // a name a user's folder may bear); a minimum-memory data job needs it at once, any
  // other run makes it when a coefficient first goes there.
  if (mzbas1::mzbas1_vars.datamanipminmem) coefficient_scratch::make_scratch_folder(errmes);
  mzpeac(mz_auxiliary_units.exsun, mz_auxiliary_units.exsop, model_run_flags.exsuse, model_counts.allexs, true,
         model_counts.el2un, errmes);
  // The subset-map entries in use: up to the end mark of the last map, none while the
  // maps are not placed (an end mark below 1).
  const int64_t end_mark = tables.ssmpst(int64_t{tables.numss} + 1);
  kvinc6::kvinc6_vars.nssmp = end_mark >= 1 ? end_mark - 1 : 0;
  // No statement updates a file declared by an extra statement.
  for (int32_t f = model_counts.numflo + 1; f <= tables.numfl; ++f) tables.fludst.set(f, "n");
}

// Step 2 (debug option 81): counts and capacities of the tables extra statements grow.
void report_capacities() {
  const auto& tables = wnmzcom1::tables;
  const auto pair = [](std::string_view name, int32_t n, int32_t mm) {
    return "[NUM" + std::string(name) + "=" + std::to_string(n) + ", MMN" + std::string(name) + "=" +
           std::to_string(mm) + "]";
  };
  out("\\\\n " + pair("ST", tables.numst, tables.mmnst));
  out(" " + pair("SS", tables.numss, tables.mmnss));
  out(" " + pair("IG", tables.numig, tables.mmnig));
  out(" " + pair("FL", tables.numfl, tables.mmnfl));
  out(" " + pair("WR", tables.numwr, tables.mmnwr));
  out(" " + pair("TR", tables.numtr, tables.mmntr) + "\\\\n");
}

// Step 4: what this run does, from what the model can do and the user's choices.
void derive_action_flags(std::string& errmes) {
  bool pgdsim = kvinc1.pgdsim;
  mzpop(model_counts.pgdoeq, model_counts.pgdods, model_counts.pgdowr, pgdsim, model_counts.pgdoud, model_counts.pgdoas,
        option_phase_results.pgdocp ? 1 : 0, main_settings.tneq, main_settings.tnds, main_settings.tnwr,
        main_settings.tnsm, main_settings.tnud, main_settings.tnas, main_settings.ceaa, model_run_flags.doud,
        model_run_flags.echall, main_settings.svef, wnmzcom1::tables.numds, wnmzcom1::tables.numwr,
        wnmzcom1::tables.numtr, model_counts.numdso, model_counts.numwro, model_counts.numas, model_counts.numaso,
        model_counts.ndspg, model_counts.nwrpg, model_counts.naspg, errmes);
  // A servant writes none of the model's data files and does no displays: its master
  // writes and displays them.
  if (mslave::isslave) model_counts.pgdowr = model_counts.pgdods = false;
  mzrun1.dowr = model_counts.pgdowr;
}

// Step 7: the subtotal statements, counted for every run (none without a simulation).
void subtotals(std::string& errmes) {
  run_files::mzcsbt(main_settings.iscmdf, kvinc1.pgdsim, kvinc5.nsubto, mzdebg::debg, errmes);
  // With complementarities the approximate solution may be one more subtotal.
  cpch2.cpch2 = ' ';
  if (kvinc1.pgdsim && option_phase_results.pgdocp && cplog8.cpsubtotonapprox &&
      main_settings.cpapproxassubtotset != 'n') {
    if (main_settings.cpapproxassubtotset != ' ') {
      cpch2.cpch2 = main_settings.cpapproxassubtotset;
    } else if (kvinc5.nsubto > 0 && main_settings.cpalsc) {
      cpch2.cpch2 = 'f';
      out("\\\\n (Approximate solution will be first subtotal.)");
    }
  }
  if (cpch2.cpch2 != ' ') ++kvinc5.nsubto;
  // The subtotals of a model with complementarities are its master's approximate run's.
  if (mslave::isslave && model_counts.numcp > 0) kvinc5.nsubto = 0;
  kvinc5.mmsbt = kvinc5.nsubto;
  mzsubt1.nsubtoac = kvinc5.nsubto;
}

// Step 8: the per-action CPU times.
void cpu_time_tables(std::string& errmes) {
  if (!mzrun1.rcpueachact) return;
  auto& tables = wnmzcom1::tables;
  model_tables::alloc_once("MZPROG", errmes, std::max(0, tables.mmnfm), tables.fmcputime);
  model_tables::alloc_once("MZPROG", errmes, std::max(0, tables.mmnvc), tables.vcbscputime);
  model_tables::alloc_once("MZPROG", errmes, std::max(0, tables.mmncs), tables.csudcputime);
}

// Step 9: no pages of what the run does not do.
void page_counts() {
  if (!model_counts.pgdoeq) model_counts.neqpg = 0;
  if (!model_counts.pgdods) model_counts.ndspg = 0;
  if (!model_counts.pgdowr) model_counts.nwrpg = 0;
  if (!model_counts.pgdoas) model_counts.naspg = 0;
}

// Step 10: the banner and what this run can do.
void banner(std::string& errmes) {
  const std::string plus(50, '+');
  out("\\\\n" + plus +
      "\\\\n This program was written by the QUORLAN program MERIX \\\\n as described in the Information file\\\\n '" +
      std::string(fixed_field::rtrim(model_counts.inffil)) + "'");
  out("\\\\n This run of the MERIX-generated program");
  wncdpd(0, model_counts.neqpg, model_counts.tnumce, model_counts.numeq, model_counts.ndspg, model_counts.nwrpg,
         model_counts.naspg, wnmzcom1::tables.numtr, model_counts.skpsmd, kvinc1.pgdsim,
         !model_run_flags.doclos && !mzrun1.wrsvi, errmes);
  out("\\\\n" + plus);
}

// Step 12: the run's own files and settings.
void open_run_files(std::string& errmes) {
  run_file_set::request rq;
  rq.pgdoeq = model_counts.pgdoeq;
  rq.pgdods = model_counts.pgdods;
  rq.pgdsim = kvinc1.pgdsim;
  rq.pgdocp = option_phase_results.pgdocp;
  rq.prognv = this_model().prognv;
  rq.dsppw = mzdspi.dsppw;
  rq.axtun = mz_auxiliary_units.axtun;
  rq.command_line.automaticaccuracy = command_line_settings.automaticaccuracysetcommandline;
  rq.command_line.figuresset = command_line_settings.autaccfiguressetcommandline;
  rq.command_line.figures = command_line_settings.autaccfigurescommandline;
  rq.command_line.percentset = command_line_settings.autaccpercentsetcommandline;
  rq.command_line.percent = command_line_settings.autaccpercentcommandline;
  rq.command_line.criterionset = command_line_settings.autacccriterionsetcommandline;
  rq.command_line.criterion = command_line_settings.autacccriterioncommandline;
  rq.pgdms = model_counts.pgdsim;
  std::string prname(8, ' ');
  qdprn(prname);
  rq.prname = prname;
  rq.solution = {command_line_settings.solutionmethodsetcommandline, command_line_settings.solutionmethodcommandline,
                 command_line_settings.stepssetcommandline,          command_line_settings.stepscommandline,
                 command_line_settings.multistepcalcssetcommandline, command_line_settings.multistepcalcscommandline,
                 command_line_settings.numsubintsetcommandline,      command_line_settings.numsubintcommandline};
  rq.udcset = command_line_settings.udcsetcommandline;
  rq.run = run_file_set::settings_of_run();
  run_file_set::response res;
  run_file_set::mzondf(rq, res, errmes);
  model_counts.pgdoeq = res.pgdoeq;
  run_loop_state.extrap = res.extrap;
}

// Step 20: the Newton variable "$del_Newton" of a model with equations; without it Newton's
// method cannot be used, and no Newton errors are reported.
void newton_variable(std::string& errmes) {
  delnewtl = delnewtl_t{};
  const auto& tables = wnmzcom1::tables;
  if (model_counts.pgdoeq && tables.numvc > 0) {
    bool found = false;
    gicfd("$del_Newton", static_cast<int32_t>(tables.vcnam.data().size()), tables.vcnam.data(), 1, tables.numvc, found,
          delnewtl.delnewti, errmes);
    delnewtl.delnewtl = found;
    if (!found) delnewtl.delnewti = -1;
  }
  if (!delnewtl.delnewtl && main_settings.usenwt) {
    out("\\\\n %% The Newton variable \"$del_Newton\" is not in the model.\\\\n   Did you use option NWT when you "
        "ran MERIX?");
    qdmanref::manreftt("qdd3.7.5", "[See section 7.5 of QDD-3.]", errmes);
    stops::stop(stops::routine{rname}, errmes, "E-Newton variable not found", termination::error_class::user);
  }
  // The Newton errors after the simulation are reported at its end, not on a
  // post-simulation pass (this program runs none): planning one would leave the SLC file
  // written without its sets and never kept.
  if (!delnewtl.delnewtl) newtrptlog = newtrptlog_t{};
}

// Step 13: post-simulation statements run only in simulations.
void postsim_choices(std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  psimmod1.pgdopostsim = false;
  for (int32_t g = 1; g <= tables.numig; ++g)
    if (tables.igpostsim(g)[0] == 'y') psimmod1.pgdopostsim = true;
  const auto ignored = [&](std::string_view why, std::string_view status) {
    out("\\\\n %%WARNING. \\\\n    " + std::string(why) + " so the postsim\\\\n     statements will be ignored.");
    termination::qdwrn("in", 1);
    errmes = fixed_field::fit(status, 70);
    psimmod1.pgdopostsim = false;
  };
  if (psimmod1.pgdopostsim && model_counts.pgdsim && !kvinc1.pgdsim)
    ignored("Are not doing a simulation", "W-Postsim actions will be ignored (not doing sim)");
  else if (psimmod1.pgdopostsim && !model_counts.pgdsim)
    ignored("There are no EQUATIONs or UPDATEs", "W-Postsim actions will be ignored (no Eq etc)");
  psimmod1.dopostsim =
      psimmod1.pgdopostsim && !mzclospluszeros.solnisclosurepluszeros && !mzanalpolclosure.analysepolclosure;
  if (kvinc1.pgdsim && psimmod1.pgdopostsim && !model_run_flags.doud) {
    out("\\\\n %% Cannot do postsim statements since you are not writing updated data.  [Remove \"nud = yes ;\" "
        "from your Command file if it is there.]");
    stops::stop(stops::routine{rname}, errmes, "E-Must do updated data for postsim statements",
                termination::error_class::user);
  }
  if (psimmod1.pgdopostsim && mzrun1.usoebc) {
    bool postsim_sets = false;
    for (int32_t k = 1; k <= tables.numst; ++k) postsim_sets = postsim_sets || tables.stpostsim(k)[0] == 'y';
    if (postsim_sets) {
      out("\\\\n %% Sorry, you cannot start from Equations and BCV files\\\\n   since there are postsim sets in the "
          "model.\\\\n");
      stops::stop(stops::routine{rname}, errmes, "E-Using Eq,SLC not allowed with postsim sets",
                  termination::error_class::user);
    }
  }
  if (command_line_settings.request_no_postsim) {
    main_settings.nopostsimprocessing = true;
    out("[Postsim processing suppressed (from command line)]");
  }
  if (main_settings.nopostsimprocessing)
    psimmod1.dopostsim = false;
  else if (psimmod1.dopostsim)
    psimmod1.dopostsimpass1 = psimmod1.dopostsimpass2 = psimmod1.dopostsimpass3 = true;
}

// Step 14: a run that does no simulation is no master.
void servant_choices() {
  if (!mslave_roles.ismaster) return;
  if (!kvinc1.pgdsim)
    out("\\\\n %% INFORMATION. Ignoring servants statement in Command file since are not doing a simulation.  "
        "[Will not be a master.]");
  else if (kvinc5.nmstsl == 1)
    out("\\\\n %% INFORMATION. Ignoring servants statement in Command file since only doing 1 multi-step "
        "calculation.\\\\n   [Will not be a master.]");
  else if (mzmemwf.nzshm || mzmemwf.csshm)
    out("\\\\n %% INFORMATION. Ignoring servants statement in Command file since are sharing memory. [Will not be "
        "a master.]");
  else
    return;  // a master of servants: the simulation set-up, which stops earlier
  mslave_roles.ismaster = false;
}

// A simulation cannot share memory: its step arrays, which the sharing leaves at one
// element each, are never made whole again. The statement is refused here, once the
// servants statement has been settled, so that the user learns both at once.
void refuse_shared_memory(std::string& errmes) {
  if (!kvinc1.pgdsim || !(mzmemwf.nzshm || mzmemwf.csshm)) return;
  out("\\\\n %% A simulation cannot share memory in this program.\\\\n   Remove the statement "
      "\"share_memory = yes ;\" from your Command file.");
  stops::stop(stops::routine{rname}, errmes, "E-share_memory not possible in a simulation",
              termination::error_class::user);
}

}  // namespace

void mz_setup_phase(std::string& errmes) {
  // The fixed elements of the table file into the set-element work file, the echo of
  // header-array reads on again.
  set_elements::mzrfe(mz_auxiliary_units.axtun, model_counts.el2un, errmes);
  std::string e(70, ' ');
  qdseha("on", e);

  extra_statements(errmes);
  if (mzdebg::debg[mzdebg::report_capacities]) report_capacities();
  set_elements::mztem(model_counts.el2un, errmes);
  derive_action_flags(errmes);
  set_elements::copy_stelstorig();
  set_elements::mzmels(errmes);

  // Step 6: closure and shocks, read from the Command file by a simulation.
  model_run_flags.doclos = model_run_flags.doshck = false;
  if (main_settings.iscmdf && kvinc1.pgdsim)
    closure_statements::mzclos(mzbas1::mzbas1_vars.autohomosimtodo != ' ', model_run_flags.doclos,
                               model_run_flags.doshck, model_run_flags.isfnlv, errmes);
  subtotals(errmes);
  cpu_time_tables(errmes);
  page_counts();
  banner(errmes);
  mzdspi.dspcpn = 1;
  mzdspi.dspcln = 15;
  open_run_files(errmes);
  mzrun1.dspun = run_files::record.dspun;  // displays go to the Display file
  postsim_choices(errmes);
  servant_choices();
  refuse_shared_memory(errmes);
  servant_loops::servant_choices(errmes);
  // Step 15: a UDC file plans post-simulation pass 1, which writes it (and completes the
  // SLC file) at the final data.
  if (run_files::record.wrudc) psimmod1.dopostsimpass1 = true;

  // Step 16: the first settings, which the complementarity runs and the shock split keep.
  kvinc5.dmstsl = kvinc5.nmstsl;
  cpin1.nmsts0 = kvinc5.nmstsl;
  cpch1.meth0 = fixed_field::fit(kvinc1.method, 6);
  cplog4.autac0 = mzrcw1.autacc;
  if (kvinc1.pgdsim) {
    const auto n = static_cast<size_t>(std::clamp(kvinc5.nmstsl, 0, 3));
    cpin1.mstsl0.assign(kvinc5.mstsl.begin(), kvinc5.mstsl.begin() + static_cast<ptrdiff_t>(std::min(n, kvinc5.mstsl.size())));
    qdwiacs("i", 0, 0, errmes);
  }
  // Step 17: an existing BCV file cannot go with extra statements.
  if (wnmzcom1::tables.numig > model_counts.numigo && mzrun1.usoebc) {
    out("\\\\n Using existing BCV file is not compatible with\\\\n  extra MERIX-like statements on Command file.");
    stops::stop(stops::routine{rname}, errmes, "E-BCV and extra statements not compatible",
                termination::error_class::user);
  }
  // Step 18: automatic accuracy and what it cannot go with (simulations only).
  if (mzrcw1.autacc) {
    solution_method::mzcaa(main_settings.usenwt, model_counts.lowmem, kvinc1.scshm, model_counts.ndewk,
                           model_counts.ucshm, model_run_flags.doud, main_settings.tsup, main_settings.tssl, errmes);
  }
  // Step 19: levels results and complementarities need a simulation; levels results also
  // a variable with levels values.
  if (!kvinc1.pgdsim) {
    main_settings.dolev = false;
    option_phase_results.pgdocp = false;
  } else if (mzrun1.usoebc) {
    // The levels values of the variables come from the data, which such a run does not read.
    if (main_settings.dolev)
      out("\\\\n Levels results will not be available since are\\\\n starting from existing Equations and BCV files.");
    main_settings.dolev = false;
  } else {
    const auto& tables = wnmzcom1::tables;
    const auto& vclev = tables.vclev.data();
    const auto last = vclev.begin() + std::clamp<std::ptrdiff_t>(tables.numvc, 0, std::ssize(vclev));
    if (std::all_of(vclev.begin(), last, [](int32_t c) { return c == 0; })) main_settings.dolev = false;
  }
  newton_variable(errmes);
  // Step 22: the model's logical data files.
  run_services.mzoadf(this_model().prognv, errmes);
  mz_setup_before_loops(errmes);
}
