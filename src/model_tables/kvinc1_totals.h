// Module kvinc1, pass part: the run flags of the preliminary pass and the totals of the
// non-postsim coefficients (the run-option part of kvinc1 is in command_file/sim_settings.h,
// the model-table part in kvinc1_tables.h). The totals are 64-bit so that they cannot wrap.
#pragma once
#include <cstdint>

struct kvinc1_totals_t {
  bool prelim = false;  // the current pass is the preliminary pass
  bool didpre = false;  // the preliminary pass has been done (set by mzapr1)
  bool runtcs = false;  // set true at start by a generated program's main program
  int64_t tprcm = 0;    // real values of the non-postsim coefficients
  int64_t tpicm = 0;    // integer values of the non-postsim coefficients
  void reset() { *this = kvinc1_totals_t{}; }
};
extern kvinc1_totals_t kvinc1_totals;
