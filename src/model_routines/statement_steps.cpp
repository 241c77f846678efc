// The loop over the rows of a statement-sequence table: formulas and assertions run, skipped or
// echoed by their flags, and the division-by-zero default set in place.
#include "model_routines/statement_steps.h"

#include "coefficients/coefficient_views.h"
#include "coefficients/range_checks.h"
#include "coefficients/statement_memory.h"
#include "command_file/kvinc1.h"
#include "core/qd_output.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/read_write_executor.h"
#include "reads_writes/transfer_statements.h"
#include "sets/set_statements.h"
#include "sets/subset_statements.h"
#include "coefficients/coefficient_services.h"

namespace model_steps {

namespace {

// A formula or assertion: skipped when its flag is 'n'; echoed when the pass echoes and
// the flag is 'y'; otherwise run between the allocation and release of its coefficients.
void run_routine(const step& s, std::string& errmes) {
  const char flag = wnmzcom1::tables.doig(s.ig)[0];
  if (kvinc1.echo1 && flag == 'y') {
    qd_output::qd_to_out_1('t', 0,
                           s.kind == step_kind::formula ? " Formula for '" + std::string(s.echo) + "'"
                                                        : " Assertion \"" + std::string(s.echo) + "\"");
  }
  if (flag == 'n') return;
  mzchmembefig(s.ig, errmes);
  s.routine(errmes);
  mzchmemaftig(s.ig, errmes);
}

// The value of element 1 of coefficient 1. A coefficient that holds no values
// on this pass (not yet computed, or freed) leaves the value in force unchanged rather
// than reading storage that is not there.
void zerodivide_from_c1(std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (tables.numcs < 1 || tables.csisallocated.size() < 1 || !tables.csisallocated(1)) return;
  coefficient_views v;
  coefficient_services.mzctp(1, v, errmes);
  if (!v.cvrp.empty()) kvinc1.zdzval = v.cvrp[0];
  else if (!v.cvdp.empty()) kvinc1.zdzval = static_cast<float>(v.cvdp[0]);
}

}  // namespace

void run_steps(std::span<const step> steps, model_sequence::pass_arguments& a, std::string& errmes) {
  for (const step& s : steps) {
    switch (s.kind) {
      case step_kind::set: mzst("mz", s.ig, a.sertab, errmes); break;
      case step_kind::subset: mzniss(s.ig, errmes); break;
      case step_kind::read_write: mzdorwd(s.ig, errmes); break;
      case step_kind::transfer: mztrhd("mz", s.ig, a.doud, errmes); break;
      case step_kind::formula:
      case step_kind::assertion: run_routine(s, errmes); break;
      case step_kind::zerodivide:
      case step_kind::zerodivide_c1:
        // Post-simulation passes 2 and 3 keep the value the main program set.
        if (psimmod1.postsimpass2 || psimmod1.postsimpass3) break;
        if (s.kind == step_kind::zerodivide) kvinc1.zdzval = s.value;
        else zerodivide_from_c1(errmes);
        break;
    }
  }
}

void end_of_pass_range_check(model_sequence::pass_arguments& a, std::string& errmes) {
  if ((a.fstpas || psimmod1.postsimpass3) && !a.caivdone) {
    range_test_step rt;
    rt.kstepa = a.kstepa;
    rt.kmstsl = a.kmstsl;
    rt.ksinta = a.ksinta;
    rt.autacc = a.autacc;
    rt.postsimpass3 = psimmod1.postsimpass3;
    rt.silen = a.silen;
    rt.minsil = a.minsil;
    rt.minsfl = a.minsfl;
    rt.udrtst = a.udrtst;
    rt.inrtst = a.inrtst;
    mzcaiv(rt, a.ovok, a.contsi, errmes);
    a.caivdone = true;
  }
}

}  // namespace model_steps
