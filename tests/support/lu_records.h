// What the pass driver hands the LU routines from the run's shared records, made the same
// way for tests that call those routines directly: the pivot-reuse state and the
// left-hand-side workspace.
#pragma once
#include "command_file/sim_settings.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/factor_storage.h"
#include "sparse_lu/mzmnz.h"

namespace kopa_test {

inline sparse_lu::reuse_state run_reuse() {
  return {ma48mod::ma48mod_vars, ::m_ma50flo, cplog9.cpstatechprevstep};
}
inline sparse_lu::lhs_workspace run_workspace() { return sparse_lu::lhs_workspace(mzmnz::mzmnz_vars); }

}  // namespace kopa_test
