// What the pass driver hands the LU routines from the run's shared records, made the same
// way for tests that call those routines directly: the pivot-reuse state and the
// left-hand-side workspace with its growth settings.
#pragma once
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "core/qdbas1.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/factor_storage.h"
#include "sparse_lu/mzmnz.h"

namespace kopa_test {

inline sparse_lu::reuse_state run_reuse() {
  return {ma48mod::ma48mod_vars, ::m_ma50flo, cplog9.cpstatechprevstep};
}
// The growth settings as the run's records hold them now, with the run's debug options.
inline mzmnz::growth_settings run_growth_settings() {
  return {qdbas1_variables.increasemmnzratema48, qdbas1_variables.compressma48a, qdbas1_variables.mzmnzworkfile,
          mzdebg::debg};
}
inline sparse_lu::lhs_workspace run_workspace() {
  return sparse_lu::lhs_workspace(mzmnz::mzmnz_vars, run_growth_settings());
}

}  // namespace kopa_test
