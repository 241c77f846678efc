// The linear system of one pass as the driver hands it to its callees: the left-hand-side
// workspace with its capacities, the factors' keep array, the scaling, the work vectors of
// the solves, the controls and status of the sparse routines and the flags of the run.
// The driver takes it from the shared records at its entry (pass_system_of_run); the
// routines below the driver read and write only through it. Its spans view the records'
// arrays: anything that may grow the workspace (the factorisation, a re-allocation)
// leaves them stale, and the driver takes them again afterwards.
#pragma once
#include <cstdint>
#include <span>

#include "sparse_lu/factor_storage.h"

namespace linear_solve {

struct pass_system {
  // Rows (equations) of the condensed system, which is also the order of the left-hand
  // side, and the columns of all condensed components.
  int32_t totrow = 0, totcol = 0;

  // The workspace (mzmnz): values eqcoef(1..mmnz1), row indices eqrow(1..mmnz), column
  // indices eqcol(1..mmnz2); mmnz48 = min(mmnz, mmnz1) is the length the factors use.
  std::span<float> eqcoef;
  std::span<int32_t> eqrow, eqcol;
  int32_t mmnz = 0, mmnz1 = 0, mmnz2 = 0, mmnz48 = 0;

  // The left-hand-side entries in use (lhsnz; lhnzor before any transposition) and the
  // positions of the first of them in eqcoef and eqcol (lhscst) and in eqrow (lhsrst).
  int32_t lhsnz = 0, lhnzor = 0, lhscst = 1, lhsrst = 1;

  // The factors: the keep array (kvinc5 ikeep1, 10 N + 7 entries), the controls and the
  // status of the last sparse call; use48 false means the older (MA28) factors.
  std::span<int32_t> keep;
  sparse_lu::ma48_controls controls;
  sparse_lu::ma48_info info;
  bool use48 = true;
  bool ludecomposetranspose = false;  // the factors are those of the transposed matrix

  // Scaling: with scaleq the matrix was factorised as diag(rscal) LHS diag(cscal) (of the
  // transposed matrix when ludecomposetranspose).
  bool scaleq = false;
  std::span<float> rscal, cscal;

  // Work vectors of the solves (kvinc5), N entries each unless said: rhs (the right-hand
  // side kept for refinement and the residual check), itrefr, itrefy, itrfar, itrfdr
  // (real64), itrefaccwarnvalues (largest magnitude per column during refinement), simrw
  // (dsimrw entries, real work of the factorisation and the solves), iww (9 N, integer work).
  std::span<float> rhs, itrefr, itrefy, itrfar, itrefaccwarnvalues, simrw;
  std::span<double> itrfdr;
  std::span<int32_t> iww;

  // Settings of the run (mzpf1): iterative refinement, residual warnings, CPU reports.
  bool itref = true, wrnens = true, rcpu = true;

  // The debug options, element 0 unused (mzdebg debg).
  std::span<const bool> debg;
};

// The system as the shared records hold it now: sizes from kvinc1, the workspace from
// mzmnz, keep, scaling and work vectors from kvinc5, settings from mzpf1, the debug
// options; lhsnz from mzmnz eqnz, the start positions 1, controls from ma48i, use48 true.
pass_system pass_system_of_run();

}  // namespace linear_solve
