// A system whose factors are the older kind's of a diagonal matrix D while the left-hand
// side that the residual check reads is another matrix M given in coordinates: the
// refinement then steps y += D^-1 (b - M y), with every step known in advance. The arrays
// are the system's own; the pass_system views them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "command_file/kvinc1.h"
#include "linear_solve/pass_system.h"
#include "sparse_lu/older_factors.h"
#include "work_vectors.h"
#include "model_program/run_context.h"

namespace kopa_test {

struct older_factors_system {
  int32_t n = 0;
  // Workspace: D's pivots (positions 1 .. n), then M's values and columns; M's rows.
  std::vector<float> eqcoef;
  std::vector<int32_t> eqcol, eqrow, ikeep;
  work_vectors work;
  linear_solve::pass_system sys;

  struct entry {
    int32_t row, col;
    float value;
  };
  older_factors_system(const std::vector<float>& d, const std::vector<entry>& m) : n(static_cast<int32_t>(d.size())) {
    const auto un = static_cast<size_t>(n);
    eqcoef = d;
    for (int32_t i = 1; i <= n; ++i) eqcol.push_back(i);
    for (const entry& e : m) {
      eqcoef.push_back(e.value);
      eqcol.push_back(e.col);
      eqrow.push_back(e.row);
    }
    // One block, no off-diagonal part: LENR 1, IP, IQ the identity (the last row ends the
    // block), LENRL 0, LENOFF(1) -1.
    ikeep.assign(5 * un, 0);
    for (size_t i = 0; i < un; ++i) {
      ikeep[i] = 1;
      ikeep[un + i] = static_cast<int32_t>(i + 1);
      ikeep[2 * un + i] = static_cast<int32_t>(i + 1);
    }
    ikeep[2 * un - 1] = -n;
    ikeep[4 * un] = -1;
    ma28g::ma28g_vars.idisp = {1, n};

    auto& s = sys;
    s.totrow = s.totcol = n;
    const auto values = static_cast<int32_t>(eqcoef.size());
    s.views = {eqcoef, eqrow, eqcol, static_cast<int32_t>(eqrow.size()), values, values, values, values};
    s.lhsnz = s.lhnzor = static_cast<int32_t>(m.size());
    s.lhscst = n + 1;
    s.lhsrst = 1;
    s.keep = ikeep;
    s.use48 = false;
    // The condensed variables as the run's records hold them (their types may be set later).
    const auto nvc = std::min(static_cast<size_t>(std::max(kvinc1.numcvc, 0)), kvinc1.endcmp.data().size());
    s.run.endcmp = std::span<const int32_t>(kvinc1.endcmp.data()).first(nvc);
    s.run.cvctp = std::span<const std::string>(kvinc1.cvctp.data()).first(std::min(nvc, kvinc1.cvctp.data().size()));
    s.run.names = run_context_of_run().pass_run().names;
    work.attach(n, s);
  }
};

}  // namespace kopa_test
