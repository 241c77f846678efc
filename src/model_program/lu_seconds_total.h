// Processor seconds the run spends inside its LU decompositions and its solves with the
// factors, summed over every pass from what the pass driver hands back. The program prints
// none of it; a benchmark reads it to relate the whole run to its LU work without the
// rounding of the per-pass figures in the LOG.
#pragma once
#include "linear_solve/lu_seconds.h"

struct lu_seconds_total_t : lu_seconds_t {
  void add(const lu_seconds_t& pass) {
    decomposition += pass.decomposition;
    solves += pass.solves;
  }
  void reset() { *this = lu_seconds_total_t{}; }
};
extern lu_seconds_total_t lu_seconds;
