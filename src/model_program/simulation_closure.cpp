// The closure and shocks of a simulation, from the Command file to the shared records,
// the shock work file and the top of the Solution file.
#include "model_program/simulation_closure.h"

#include <algorithm>
#include <numeric>
#include <span>
#include <vector>

#include "coefficients/range_checks.h"
#include "core/qd_callinfo.h"
#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "simulation/closure_statements.h"
#include "simulation/run_files.h"
#include "simulation/step_shocks.h"
#include "solution_files/column_rows.h"
#include "solution_files/shock_work_file.h"
#include "solution_files/solution_top.h"
#include "variables/cmf_variable_lists.h"
#include "variables/variable_list.h"

namespace simulation_closure {

namespace {

const stops::routine rn{"MZCLSH"};

// The condensed variables as the closure statements see them, in variable order.
using condensed_variables = variable_selection::variable_columns;

condensed_variables condensed(int32_t numcvc, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  condensed_variables c;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    if (tables.vcstat(v)[0] != 'c') continue;
    c.names.push_back(tables.vcnam(v));
    c.levels.push_back(tables.vclev(v) > 0 ? tables.vclevc(v) : std::string());
    c.sizes.push_back(tables.ncp(v));
    const int32_t n = tables.vcnind(v);
    c.nind.push_back(n);
    for (int32_t k = 0; k < n; ++k) c.sets.push_back(tables.vcstn(tables.vcstnp(v) + k));
  }
  if (static_cast<int32_t>(c.names.size()) != numcvc)
    stops::stop(rn, errmes, "E-Condensed variables do not match NUMCVC", stops::error_class::program);
  return c;
}

// The subtotal statements, one after another, as pointer lists chosen from the shocked
// components, onto the subtotals work file; the description holds up to 80 characters.
// All of them, also while a complementarity run that does not work them out is under way;
// with complementarities the approximate solution may be one of them (cpch2).
void write_subtotals(const variable_selection::variable_list& vars, const closure_statements::closure_and_shocks& cs,
                     const run_context& rc, std::string& errmes) {
  const auto& run_record = *rc.files;
  const int32_t nsubto = rc.system.nsubtoac;
  if (nsubto <= 0) return;
  if (!run_record.flags.sbtop) stops::stop(rn, errmes, "E-Subtotals work file not open", stops::error_class::program);
  const int32_t ncol = std::accumulate(vars.vectle.begin(), vars.vectle.begin() + vars.nvar, 0);
  const int32_t mmcomp = std::max(1, *std::max_element(vars.vectle.begin(), vars.vectle.begin() + vars.nvar));
  std::vector<int32_t> newcom(static_cast<size_t>(vars.nvar)), newlis(static_cast<size_t>(std::max(ncol, 1))),
      comps(static_cast<size_t>(mmcomp));
  std::string bset(static_cast<size_t>(ncol), ' '), sset = bset;
  for (int32_t k = 1; k <= nsubto; ++k) {
    // The approximate complementarity solution as the first or the last subtotal: all the
    // shocks, worked out in the approximate run.
    if ((rc.method.cpch2 == 'f' && k == 1) || (rc.method.cpch2 == 'l' && k == nsubto)) {
      step_shocks::write_subtotal(run_record.sbtun, k, "Approximate complementarity solution", cs.shcomp,
                                  std::span<const int32_t>(cs.shlst).first(static_cast<size_t>(cs.tshlst)), errmes);
      continue;
    }
    int32_t nnewls = 0, totalc = 0;
    std::string sbtdes(80, ' ');
    cmf_variable_lists::cmchss("shocked", "subtotal", '?', vars, ncol, "MMLIST", cs.shcomp, cs.tshlst,
                               cs.shlst, {}, 0, {}, newcom, nnewls, newlis, totalc, 80, bset, sset, mmcomp, "MMCOMP",
                               comps, !vars.vcnind.empty(), !vars.vcnind.empty(), sbtdes, !vars.cvclvn.empty(), errmes);
    step_shocks::write_subtotal(run_record.sbtun, k, sbtdes, newcom,
                                std::span<const int32_t>(newlis).first(static_cast<size_t>(nnewls)), errmes);
  }
}

}  // namespace

void set_closure_and_shocks(run_context& rc, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCLSH");
  const auto& run_record = *rc.files;
  // The sets block follows after the simulation (postsim sets are known only then), except
  // in an analyse-closure run, whose Solution file is complete now.
  const bool analyse = rc.steps.analyse_closure;
  // A servant's closure and shocks are its master's: read back from the master's shock
  // work file (its subtotals are on the master's subtotals work file).
  if (rc.servant.isslave) {
    if (!run_record.flags.swkop) stops::stop(rn, errmes, "E-Shock work file not open", stops::error_class::program);
    float uma28 = rc.lu.uma28;
    shock_work_file::mzresl(run_record.swkun, uma28, errmes);
    put_back_pivot_parameter(rc, uma28);
    take_closure_counts(rc);
    solution_top::mzssim(analyse ? "all" : "notstss", false, rc.method.tssl, 0, rc.method.autacc, errmes);
    return;
  }
  const condensed_variables vars = condensed(rc.system.numcvc, errmes);
  const closure_statements::closure_and_shocks cs = closure_statements::read_closure(vars.list(), rc.system.totrow, errmes);
  put_back_closure(rc, cs, errmes);
  write_subtotals(vars.list(), cs, rc, errmes);
  if (!run_record.flags.swkop) stops::stop(rn, errmes, "E-Shock work file not open", stops::error_class::program);
  shock_work_file::write_closure(
      run_record.swkun, rc.system.numcvc,
      {cs.excmp, cs.endcmp, cs.shcomp, cs.exlst, cs.endlst, cs.shlst, cs.shock, std::nullopt}, rc.lu.uma28, errmes);
  solution_top::mzssim(analyse ? "all" : "notstss", false, rc.method.tssl, 0, rc.method.autacc, errmes);
}

}  // namespace simulation_closure
