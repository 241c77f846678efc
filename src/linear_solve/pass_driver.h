// The solution of one pass of a simulation (mzsim_opt): the right-hand sides of the pass,
// the left-hand side of the endogenous variables (assembled, taken from the caller's
// entries or not needed), optionally transposed and scaled, its LU decomposition (read
// from the pivot work file or an LU file, or computed), the pivot work file and a new LU
// file when asked, and the cumulative solutions of all right-hand sides; then the size of
// the solution against the previous pass and, on pass 1, the shocks of the Newton modes.
// Reads and writes the shared records of the run (workspace, simulation tables, run
// files, the driver's own records).
// Every routine here stops on failure. mzsim_opt hands back in errmes the pass-variation
// warning and the text of a failed factorisation's report that did not end the run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "linear_solve/lu_seconds.h"
#include "sparse_lu/analysis.h"

namespace linear_solve {

// What the caller says about the pass.
struct pass_request {
  // "mz" a generated program, "kv" the interpreter; any other kind (such as "yl") gets
  // no failure report after a failed analysis or factorisation.
  std::string_view caller = "mz";
  bool lhrhdn = false;    // the LHS entries are already in the workspace (eqnz of them), unsorted
  bool rustp1 = false;    // on the first calculation's pass 1, reuse the decomposition of the pivot work file
  bool ludecomposetranspose = false;  // decompose the transpose of the LHS
  char newtan = ' ';      // 'n' a Newton correction pass; 'u', 'c' the shock modes of pass 1
  int32_t kstepa = 1;     // this pass within the multi-step calculation
  int32_t npassa = 1;     // passes of the calculation
  int32_t ksinta = 1;     // subinterval counter of the main program
  bool autacc = false;    // automatic accuracy
  double sidone = 0.0;    // fraction of the simulation done before this subinterval
  double silen = 1.0;     // fraction this subinterval covers
  bool rhonew = false;    // with rustp1 on the first pass: reload the stored right-hand-side entries
  int32_t strhnz = 0;     // stored right-hand-side entries on the equations work file
  // Pass 1 of calculation 1 takes its solution from the stored first-step solutions, as
  // pass 1 of calculations 2 and 3 does (a servant given its master's first step).
  bool stored_first_step = false;
};

// What the caller carries from pass to pass.
struct pass_carry {
  sparse_lu::lu_analysis analysis;  // the analysis's work vectors, kept from pass to pass
  bool use48 = true;    // set true: the factors come from the MA48-style routines
  bool scaleq = false;  // scale the equations; follows an LU file that is used
  int32_t newtcn = 0;   // calls since the last pass that was not a Newton correction
  float prevas = 0.0f;  // sum of |solution| of the previous pass; replaced by this pass's
  lu_seconds_t lu_seconds;  // of this pass: the processor seconds of its decompositions and solves
};

struct pass_run;
// `run`: what the pass reads of the run (linear_solve/pass_system.h).
void mzsim_opt(const pass_request& request, const pass_run& run, pass_carry& carry, std::string& errmes);

}  // namespace linear_solve
