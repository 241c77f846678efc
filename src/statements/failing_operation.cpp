// The failing operation found by rebuilding the statement in search mode, and the statement
// printed back as model text; a damaged statement gives its status back without a stop, and
// a statement that cannot be printed says so.
#include "statements/failing_operation.h"

#include <algorithm>

#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "expressions/expression_processor.h"
#include "expressions/expression_renderer.h"
#include "expressions/expression_stacks.h"

failing_operation find_failing_operation(std::span<const std::string> records, std::string_view igtype,
                                         std::string_view errortype, int32_t number,
                                         const token_records::object_tables& names) {
  failing_operation out;
  std::string errmes;
  wnstack_t& stacks = wnstack::stacks;
  const auto n = static_cast<int32_t>(records.size());
  // The statement's records stand at the bottom of VESK, the rebuild above them.
  {
    token_records::failing_operation_scope soft;
    try {
      if (!stacks.vesk.allocated()) wnstack::wnavek("p", std::max(2 * n, 100), std::max(n, 1), errmes);
      if (n > stacks.mmvesk) wnstack::wnavek("d", 2 * n, n, errmes);
    } catch (const token_records::expression_failure&) {
      out.status = errmes;
      return out;
    }
  }
  for (int32_t i = 1; i <= n; ++i) stacks.vesk(i) = records[static_cast<size_t>(i - 1)];
  processor_request req;
  req.igtype = std::string(igtype);
  req.source.records = std::span<const std::string>(stacks.vesk.data()).subspan(0, static_cast<size_t>(n));
  req.rdst = 1;
  req.rdend = n;
  req.veskip = n;
  req.inskip = 1;
  req.names = names;
  req.findaritherrorexp = true;
  req.aritherrortype = std::string(errortype);
  req.errorno = number;
  processor_result res;
  wnrwov2(req, res, errmes);
  if (!errmes.empty() && errmes[0] == 'E') {
    out.status = errmes;
    return out;
  }
  if (!res.errorfound) return out;
  out.found = true;
  const int32_t left_first = res.errorexpend - res.lenerrorexp1 - res.lenerrorexp2 + 1;
  for (int32_t i = left_first; i <= res.errorexpend - res.lenerrorexp2; ++i) out.left.push_back(stacks.vesk(i));
  for (int32_t i = res.errorexpend - res.lenerrorexp2 + 1; i <= res.errorexpend; ++i)
    out.right.push_back(stacks.vesk(i));
  return out;
}

std::string print_statement(std::span<const std::string> records, int32_t first, int32_t last,
                            const token_records::object_tables& names) {
  std::string errmes;
  token_records::failing_operation_scope soft;
  try {
    wncndm2("mzkv", 0, records, first, last, "TER", 0, names, errmes);
  } catch (const token_records::expression_failure& f) {
    // The report goes on, and says what is missing from it: a counted warning, in the
    // form the run's end tells the user to search for.
    termination::qdwrn("in", 1);
    qd_output::qd_to_out_1('t', 0,
                           "\\\\n %%W [Unable to print this expression: " + f.routine + " stopped with \"" +
                               std::string(fixed_field::rtrim(f.message)) + "\"]");
  }
  return errmes;
}
