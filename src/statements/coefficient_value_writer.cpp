// Stand-in until the coefficient store exists (see the header).
#include "statements/coefficient_value_writer.h"

#include "core/qd_callinfo.h"
#include "core/termination.h"

// Takes the full argument list but uses errmes alone: it opens a trace scope, sets the E- status
// and stops under MZWCUVV with class program.
void mzwcuvv(std::string_view, int32_t, std::string_view, int32_t, std::string_view, std::string_view, bool, bool,
             std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZWCUVV");
  errmes = "E-Coefficient values not available in this program";
  termination::stop(termination::routine{"MZWCUVV"}, errmes, termination::error_class::program);
}
