#include "statements/mzier.h"

#include <string_view>

#include "core/arith_hooks.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/termination.h"

namespace aritherror {
aritherror_t aritherror_vars;

namespace {
const state_registry::registrar reg{state_registry::rank::statements, "aritherror",
                                    [] { aritherror_vars.reset(); }};
}  // namespace
}  // namespace aritherror

void mzier(int32_t ier, int32_t /*axtun*/, std::string& errmes) {
  static constexpr std::string_view rname = "MZIER";
  qd_callinfo::trace_scope trace(rname);
  const aritherror::aritherror_t& c = aritherror::aritherror_vars;
  const std::string ca(fixed_field::rtrim(c.currentaction));
  const std::string ca2(fixed_field::rtrim(c.currentaction2));

  if (ier == 1) {
    errmes = "E-Do not expect IER=1 here";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  const bool update_mode = ier == -120;
  if (update_mode) {
    qd_output::qd_to_out('t', 0, "\\\\n   This occurred while completing ", ca, ".");
  } else if (ier <= -100) {
    qd_output::qd_to_out('t', 0, "\\\\n   This occurred doing ", ca, ",\\\\n    ", ca2, ".");
  } else {
    // The reports of the generated routines' own codes come with the statement tables.
    errmes = "E-Unexpected IER=" + std::to_string(ier);
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  if (!errmes.empty() && errmes[0] == 'E') return;

  if (!update_mode)
    qd_output::qd_to_out('t', 0, "\\\\n    This occurred doing ", ca, ",\\\\n    ", ca2, ".");
  if (arith_hooks::manreftt) arith_hooks::manreftt("qdd9.7.4", "[See section 7.4 of QDD-9.]", errmes);
  qd_output::qd_to_out_1('t', 0,
                         "\\\\n    If you have a log file search for \"Arithmetic error report\" "
                         "to locate the\\\\n    start of the report.");
  qd_output::qd_to_out_1('t', 0,
                         "\\\\n    End of arithmetic error report\\\\n    ------------------------------");
  errmes = "E-Arithmetic error";
  termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
}

void mzier_register_hooks() { arith_hooks::mzier = &mzier; }
