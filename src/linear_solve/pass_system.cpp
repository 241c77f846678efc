#include "linear_solve/pass_system.h"

#include <algorithm>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "coefficients/range_checks.h"
#include "core/mzdebg.h"
#include "core/qdbas1.h"
#include "sparse_lu/factorisation.h"
#include "sparse_lu/mzmnz.h"

namespace linear_solve {

void pass_system::take_views() {
  const sparse_lu::workspace_views v = workspace.views();
  eqcoef = v.eqcoef;
  eqrow = v.eqrow;
  eqcol = v.eqcol;
  mmnz = v.mmnz;
  mmnz1 = v.mmnz1;
  mmnz2 = v.mmnz2;
  mmnz48 = v.mmnz48;
}

namespace {

// The first n elements of a record's array (fewer when it holds fewer).
template <typename T>
std::span<T> first_of(std::vector<T>& v, int32_t n) {
  return std::span<T>(v).first(std::min(static_cast<size_t>(std::max(n, 0)), v.size()));
}

}  // namespace

pass_run pass_run_of_run() {
  pass_run r;
  r.kstep = mzrun1.kstep;
  r.nstep = mzrun1.nstep;
  r.ksint = mzrun1.ksint;
  r.nsint = mzrun1.nsint;
  r.kmstsl = mzrun1.kmstsl;
  r.usoebc = mzrun1.usoebc;
  r.numcvc = kvinc1.numcvc;
  r.pgdsim = kvinc1.pgdsim;
  r.cvcncp = first_of(kvinc1.cvcncp.data(), r.numcvc);
  r.endcmp = first_of(kvinc1.endcmp.data(), r.numcvc);
  r.shcomp = first_of(kvinc1.shcomp.data(), r.numcvc);
  r.cvcnam = first_of(kvinc1.cvcnam.data(), r.numcvc);
  r.cvctp = first_of(kvinc1.cvctp.data(), r.numcvc);
  r.colptr = kvinc5.colptr.data();
  r.endlst = kvinc5.endlst.data();
  r.mstsl = kvinc5.mstsl;
  r.tndlst = kvinc5.tndlst;
  r.tshock = kvinc5.tshock;
  r.nmstsl = kvinc5.nmstsl;
  r.shock = kvinc5.shock.data();
  r.cumcol = kvinc5.cumcol.data();
  r.mstsol = kvinc5.mstsol.data();
  r.mmnrow = kvinc5.mmnrow;
  r.mmncol = kvinc5.mmncol;
  r.mbncol = kvinc5.mbncol;
  r.nsubto = kvinc5.nsubto;
  r.mmsbt = kvinc5.mmsbt;
  r.dscal = kvinc5.dscal;
  r.dsimrw = kvinc5.dsimrw;
  r.autac0 = cplog4.autac0;
  r.cpdoap = cplog1.cpdoap;
  r.cpslen = cpdbl2.cpslen;
  r.cpslenpreviousstep = cpdbl3.cpslenpreviousstep;
  r.shlst = kvinc5.shlst.data();
  r.tshlst = kvinc5.tshlst;
  r.mmcomp = kvinc5.mmcomp;
  r.shenv = kvinc5.shenv.data();
  r.names = {kvinc1.numcvc,  kvinc1.dcvcsn, &kvinc1.cvcnam, &kvinc1.cvcncp,
             &kvinc1.endcmp, &kvinc5.endlst, &kvinc1.cvcnin, &kvinc1.cvcsn};
  r.arguments_sized = kvinc1.cvcnin.size() == kvinc1.cvcncp.size();
  r.split = step_shocks::split_settings_of_run();
  r.shock_label = step_shocks::shock_label(r.split);
  return r;
}

void put_back_sizes(const pass_system& sys) {
  kvinc1.totrow = sys.totrow;
  kvinc1.totcol = sys.totcol;
  mzmnz::mzmnz_vars.eqnz = sys.lhsnz;
}

void start_pivot_reuse() {
  if (!mzpf1.rupiv) m_ma50flo.attempt_reuse = false;
}

void put_back(const pass_system& sys) {
  if (sys.refinement_tested)
    for (const size_t option :
         {mzdebg::ma48c_refinement, mzdebg::no_stop_on_bad_iterations, mzdebg::compare_residual_sums})
      mzdebg::debg[option] = false;
}

void record_factorisation(const sparse_lu::ma48_info& info) {
  qdbas1_variables.totalcpuforreallocatesma48 += info.growth_seconds;
  tsgemmcpu.totalsgemmcpu += info.multiply_seconds;
  static_cast<sparse_lu::block_entry_counts&>(mzma48b1) = info.counts;
}

pass_system pass_system_of_run() {
  pass_system s;
  s.totrow = kvinc1.totrow;
  s.totcol = kvinc1.totcol;
  s.workspace = sparse_lu::lhs_workspace(mzmnz::mzmnz_vars);
  s.take_views();
  s.lhsnz = mzmnz::mzmnz_vars.eqnz;
  s.lhnzor = mzmnz::mzmnz_vars.eqnz;
  s.keep = kvinc5.ikeep1.data();
  sparse_lu::ma48i(s.controls, mzdebg::debg);
  s.rscal = kvinc5.rscal.data();
  s.cscal = kvinc5.cscal.data();
  s.rhs = kvinc5.rhs.data();
  s.itrefr = kvinc5.itrefr.data();
  s.itrefy = kvinc5.itrefy.data();
  s.itrfar = kvinc5.itrfar.data();
  s.itrefaccwarnvalues = kvinc5.itrefaccwarnvalues.data();
  s.simrw = kvinc5.simrw.data();
  s.itrfdr = kvinc5.itrfdr.data();
  s.iww = kvinc5.iww.data();
  s.itref = mzpf1.itref;
  s.wrnens = mzpf1.wrnens;
  s.rcpu = mzpf1.rcpu;
  s.uma28 = mzpf1.uma28;
  s.debg = mzdebg::debg;
  s.saved_order = &ma48mod::ma48mod_vars;
  s.search = &m_ma50flo;
  s.state_changed = cplog9.cpstatechprevstep;
  s.run = pass_run_of_run();
  s.records = {&ylnz2, &nwnz, &mzpiv2lh2, &mznzbg, &mzsin1, &run_files::record};
  return s;
}

}  // namespace linear_solve
