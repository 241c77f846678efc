/*
 * Answers three questions about a variable list: the printable name of a variable, the slice of
 * the joined argument sets that belongs to it, and the number behind a name.
 */
#include "variables/variable_list.h"

#include <numeric>

#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "variables/selection_support.h"

namespace variable_selection {

std::string variable_list::name(int32_t v) const {
  return selection_support::message_name(var[model_tables::at(v)]);
}

std::span<const int32_t> variable_list::argument_sets(int32_t v) const {
  // The counts before v give the start: with counts 2, 0, 3, variable 3 begins after two entries
  // and takes three.
  const auto before = std::accumulate(vcnind.begin(), vcnind.begin() + (v - 1), size_t{0},
                                      [](size_t a, int32_t n) { return a + static_cast<size_t>(n); });
  return vcstn.subspan(before, static_cast<size_t>(vcnind[static_cast<size_t>(v - 1)]));
}

int32_t variable_list::find(std::string_view wanted, bool levok, std::string& errmes) const {
  bool found = false;
  int32_t pos = 0;
  gicfd(wanted, nvar, var, 1, nvar, found, pos, errmes);
  // Levels names are searched only after the names fail, so a variable's own name wins.
  if (!found && levok && !cvclvn.empty()) gicfd(wanted, nvar, cvclvn, 1, nvar, found, pos, errmes);
  return found ? pos : 0;
}

}  // namespace variable_selection
