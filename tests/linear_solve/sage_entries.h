// sage's linearised equations as (row, column, value) triplets of their own, for checks
// against what the driver's routines make of the workspace.
#pragma once
#include <cstdint>
#include <vector>

#include "sage/linearised_equations.h"

namespace kopa_test {

struct sage_entries {
  std::vector<int32_t> row, column;
  std::vector<float> value;
};

inline sage_entries entries_of(const sage_linear::equation_data& d) {
  sage_linear::entry_storage probe;
  sage_linear::write_linearised_equations(d, probe);
  sage_entries e;
  const auto n = static_cast<size_t>(probe.count);
  e.row.resize(n);
  e.column.resize(n);
  e.value.resize(n);
  sage_linear::entry_storage out{e.row, e.column, e.value, 0};
  sage_linear::write_linearised_equations(d, out);
  return e;
}

}  // namespace kopa_test
