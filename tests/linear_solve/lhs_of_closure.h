// sage's left-hand side under the closure in kvinc1.endcmp (whole variables endogenous or
// exogenous): the columns of the endogenous variables, in variable order, taken from the
// equations in the workspace (kvinc5 colptr, all columns).
#pragma once
#include <cstdint>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "sparse_lu/mzmnz.h"

namespace lhs_of_closure {

// A matrix in coordinate form, 1-based row and column numbers.
struct coo {
  int32_t rows = 0, cols = 0;
  std::vector<int32_t> row, col;
  std::vector<float> value;
  void add(int32_t r, int32_t c, float v) {
    row.push_back(r);
    col.push_back(c);
    value.push_back(v);
  }
};

inline coo lhs() {
  coo m;
  m.rows = kvinc1.totrow;
  const auto& w = mzmnz::mzmnz_vars;
  int32_t full = 0;
  for (int32_t v = 1; v <= kvinc1.numcvc; ++v) {
    const bool endogenous = kvinc1.endcmp(v) > 0;
    for (int32_t k = 1; k <= kvinc1.cvcncp(v); ++k) {
      ++full;
      if (!endogenous) continue;
      ++m.cols;
      for (int32_t p = kvinc5.colptr(full); p < kvinc5.colptr(full + 1); ++p)
        m.add(w.eqrow.data()[static_cast<size_t>(p - 1)], m.cols, w.eqcoef.data()[static_cast<size_t>(p - 1)]);
    }
  }
  return m;
}

}  // namespace lhs_of_closure
