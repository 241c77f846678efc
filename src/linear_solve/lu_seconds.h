// Processor seconds of LU work: a pass's decomposition (analysis and factorisation) and
// its solves with the factors (refinement included), and the scope that measures them.
// The pass driver hands a pass's figures back to its caller (pass_carry); the program
// prints none of them.
#pragma once

struct lu_seconds_t {
  double decomposition = 0;  // analysis and factorisation
  double solves = 0;         // solves with the factors, refinement included
};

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
