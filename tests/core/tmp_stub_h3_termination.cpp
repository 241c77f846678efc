// Temporary stand-in for the error stop and error-return lines until their branch is
// merged: prints what the real routines print and throws as they end.
#include <algorithm>
#include <vector>

#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/termination.h"

qdbas1_variables_t qdbas1_variables;

namespace {
// Names of the routines with error handling active, oldest first. A name may stand here more than
// once; error_stop searches the list.
std::vector<std::string> contexts;
}

namespace termination {
// Text that starts with 'E' is kept and other text gets "E-" in front. A prog_err_id error throws
// code 4 whatever its text; otherwise "E2..." throws 2 and the rest 1, so "bad value" becomes
// "E-bad value" with code 1.
void error_stop(std::string_view caller, std::string_view errmes, int32_t error_type,
                std::optional<int32_t>, std::optional<int32_t>) {
  qdsstp(true);
  std::string msg = (!errmes.empty() && errmes[0] == 'E') ? std::string(errmes)
                                                          : "E-" + std::string(errmes);
  // While this name is active the call returns to its caller with nothing printed or thrown, but
  // the stop flag set above stays on.
  if (std::find(contexts.begin(), contexts.end(), "mzkven1clos") != contexts.end()) return;
  print_original_err_format(caller, msg);
  throw run_stop(error_type == prog_err_id ? 4 : (msg.rfind("E2", 0) == 0 ? 2 : 1), msg);
}
void print_original_err_format(std::string_view caller, std::string_view errmes) {
  qd_output::qd_to_out_1('t', 0, " ");
  qd_output::qd_to_out('t', 0, "(ERROR RETURN FROM ROUTINE:", caller, ")");
  qd_output::qd_to_out('t', 0, "(", errmes, ")");
}
void qdwrn(std::string_view, int32_t, std::string_view) {}
void reset_for_tests() { contexts.clear(); }
}  // namespace termination

namespace termination_types {
void activate_error_handling(std::string_view rname) { contexts.emplace_back(rname); }
void delete_file_handle(int32_t) {}
// Removes the oldest matching entry only, so a name activated twice needs two calls. An unknown
// name is ignored.
void deactivate_error_handling(std::string_view rname) {
  auto it = std::find(contexts.begin(), contexts.end(), rname);
  if (it != contexts.end()) contexts.erase(it);
}
}  // namespace termination_types

void peretm(std::string_view name, std::string_view errmes) {
  qd_output::qd_to_out_1('t', 0, " ");
  qd_output::qd_to_out('t', 0, "  (ERROR RETURN FROM ROUTINE: ", name, ")");
  qd_output::qd_to_out('t', 0, "  (", errmes, ")");
}
