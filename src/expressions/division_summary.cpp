// The summary of one statement's divisions by zero, worded for a formula or as a warning.
#include "expressions/division_summary.h"

#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"

// Prints up to two messages about divisions by zero, one for zero by zero and one for nonzero by
// zero, each only when its count is above 0. The kind is trimmed before the comparison, so a
// padded "fm" still selects the formula wording.
void wnedz(int32_t nzdz, float zdzval, int32_t nndz, float ndzval, std::string_view igtype, std::string& /*errmes*/) {
  qd_callinfo::trace_scope trace("WNEDZ");
  const bool formula = fixed_field::rtrim(igtype) == "fm";
  const std::string zdz(m_str::str_from_re(zdzval).view()), ndz(m_str::str_from_re(ndzval).view());
  if (nzdz > 0) {
    if (formula)
      qd_output::qd_to_out('t', 0, " (Number of ZERO DIVIDED BY ZERO operations was ", std::to_string(nzdz),
                           ".)\\\\n   ( Default value used was ", zdz, ". )");
    else
      qd_output::qd_to_out('t', 0, "%%WARNING. Number of ZERO DIVIDED BY ZERO operations was ", std::to_string(nzdz),
                           ".\\\\n   ( Default value used was ", zdz, ". )");
  }
  if (nndz > 0) {
    // The formula wording shows the default ndzval, while the other wording has a fixed text and
    // does not use that value.
    if (formula)
      qd_output::qd_to_out('t', 0, "  < Number of NONZERO DIVIDED BY ZERO operations was ", std::to_string(nndz),
                           ". >   < Default value used was ", ndz, ". >");
    else
      qd_output::qd_to_out('t', 0, "%%WARNING. Number of NONZERO DIVIDED BY ZERO operations was ",
                           std::to_string(nndz), ". \\\\n   < Zero value replaced by 0.00001 >");
  }
}
