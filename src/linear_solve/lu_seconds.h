// Processor seconds the run spends inside its LU decompositions (analysis and
// factorisation) and its solves with the factors, summed over every pass. The
// program prints none of it; a benchmark reads it to relate the whole run to
// its LU work without the rounding of the per-pass figures in the LOG.
#pragma once

struct lu_seconds_t {
  double decomposition = 0;  // analysis and factorisation
  double solves = 0;         // solves with the factors, refinement included
  void reset() { *this = lu_seconds_t{}; }
};
extern lu_seconds_t lu_seconds;

// Adds the processor seconds of its lifetime to `total`.
class lu_seconds_scope {
 public:
  explicit lu_seconds_scope(double& total);
  ~lu_seconds_scope();
  lu_seconds_scope(const lu_seconds_scope&) = delete;
  lu_seconds_scope& operator=(const lu_seconds_scope&) = delete;

 private:
  double& total_;
  double start_;
};
