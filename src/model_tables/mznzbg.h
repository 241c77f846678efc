// Module mznzbg: the largest LU capacities and left-hand-side nonzeros reached so far in
// the run (0 at start), kept up to date by the LU factorisation and the solution driver.
#pragma once
#include <cstdint>

struct mznzbg_t {
  int32_t mmnzbig = 0, mmnz1big = 0, mmnz2big = 0, lhsnzbig = 0;
  // The most bytes the LU routines' own work arrays held (outside the workspace MMNZ).
  int64_t luworkbig = 0;
  void reset() { *this = mznzbg_t{}; }
};
extern mznzbg_t mznzbg;
