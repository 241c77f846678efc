/*
 * Moves state between the run's global records and the pass_system that one pass works on.
 * pass_system_of_run copies sizes, settings and refinement figures in, and links other records by
 * pointer, so changes through those pointers reach the run at once. Copied values reach it only
 * through put_back_sizes, put_back and record_factorisation. start_pass must come before the
 * pass's first record_factorisation, which adds to the multiply time it zeroes.
 */
#include "linear_solve/pass_system.h"

#include <algorithm>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "coefficients/range_checks.h"
#include "core/mzdebg.h"
#include "core/qdbas1.h"
#include "model_tables/mznzbg.h"
#include "sparse_lu/factorisation.h"
#include "sparse_lu/mzmnz.h"

namespace linear_solve {

void put_back_sizes(const pass_system& sys) {
  kvinc1.totrow = sys.totrow;
  kvinc1.totcol = sys.totcol;
  mzmnz::mzmnz_vars.eqnz = sys.lhsnz;
}

void start_pass() {
  tsgemmcpu.totalsgemmcpu = 0.0f;
  // The flag is only ever cleared here: with rupiv set it keeps whatever value it already had.
  if (!mzpf1.rupiv) m_ma50flo.attempt_reuse = false;
}

void put_back(const pass_system& sys) {
  ma28h.maxit = sys.refinement.maxit;
  ma28h.noiter = sys.refinement.noiter;
  ma28h.errmax = sys.refinement.errmax;
  if (sys.refinement_tested)
    for (const size_t option :
         {mzdebg::ma48c_refinement, mzdebg::no_stop_on_bad_iterations, mzdebg::compare_residual_sums})
      mzdebg::debg[option] = false;
}

// Times are added, so a second call for the same factorisation would count them twice: multiplies
// of 0.5 s and 0.25 s after start_pass leave 0.75.
void record_factorisation(const sparse_lu::ma48_info& info, const sparse_lu::lhs_workspace& workspace) {
  qdbas1_variables.increasemmnzratema48 = workspace.settings().increasemmnzratema48;
  qdbas1_variables.compressma48a = workspace.settings().compressma48a;
  qdbas1_variables.totalcpuforreallocatesma48 += info.growth_seconds;
  qdbas1_variables.totalcpuforcompressionsma48a += info.compression_seconds;
  tsgemmcpu.totalsgemmcpu += info.multiply_seconds;
  // The cast assigns only the block_entry_counts base of mzma48b1; any other members keep their
  // values.
  static_cast<sparse_lu::block_entry_counts&>(mzma48b1) = info.counts;
  // The largest workspace the run's factorisations have used.
  const sparse_lu::workspace_views used = workspace.views();
  mznzbg.mmnzbig = std::max(mznzbg.mmnzbig, used.mmnz);
  mznzbg.mmnz1big = std::max(mznzbg.mmnz1big, used.mmnz1);
  mznzbg.mmnz2big = std::max(mznzbg.mmnz2big, used.mmnz2);
}

pass_system pass_system_of_run(const pass_run& run) {
  pass_system s;
  s.totrow = run.totrow;
  s.totcol = run.totcol;
  s.workspace = sparse_lu::lhs_workspace(
      mzmnz::mzmnz_vars, {.increasemmnzratema48 = qdbas1_variables.increasemmnzratema48,
                          .compressma48a = qdbas1_variables.compressma48a,
                          .mzmnzworkfile = qdbas1_variables.mzmnzworkfile,
                          .debg = run.debg});
  // Taken only once the workspace is in place in s, and stale after it grows.
  s.views = s.workspace.views();
  s.lhsnz = mzmnz::mzmnz_vars.eqnz;
  s.lhnzor = mzmnz::mzmnz_vars.eqnz;
  const lu_run& lu = run.lu;
  s.keep = lu.keep;
  sparse_lu::ma48i(s.controls, run.debg);
  // Filled by position, in the order maxit, noiter, errmax; put_back returns these copies to
  // ma28h.
  s.refinement = {ma28h.maxit, ma28h.noiter, ma28h.errmax};
  s.rscal = lu.rscal;
  s.cscal = lu.cscal;
  s.rhs = lu.rhs;
  s.itrefr = lu.itrefr;
  s.itrefy = lu.itrefy;
  s.itrfar = lu.itrfar;
  s.itrefaccwarnvalues = lu.itrefaccwarnvalues;
  s.simrw = lu.simrw;
  s.itrfdr = lu.itrfdr;
  s.iww = lu.iww;
  s.itref = lu.itref;
  s.wrnens = lu.wrnens;
  s.rcpu = lu.rcpu;
  s.uma28 = lu.uma28;
  s.mmi = lu.mmi;
  s.mmr = lu.mmr;
  s.file_form = lu.file_form;
  s.command_file = &qdcm::state;
  s.debg = run.debg;
  s.saved_order = &ma48mod::ma48mod_vars;
  s.search = &m_ma50flo;
  s.state_changed = run.state_changed;
  s.run = run;
  // Also filled by position, so the order must follow records_t; the last nested braces fill
  // accuracy.
  s.records = {&ylnz2,
               &nwnz,
               &mzpiv2lh2,
               &mznzbg,
               &mzsin1,
               &run_files::record,
               {{&mzbas1::mzbas1_vars.maxresidrat1wholesim, &mzbas1::mzbas1_vars.maxresidrat2wholesim,
                 &mzbas1::mzbas1_vars.maxresidrat3wholesim},
                &ylwens.nwens}};
  return s;
}

}  // namespace linear_solve
