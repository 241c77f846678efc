// The right-hand sides of a pass: one column per result column (column 1 the total,
// column k + 1 subtotal k), each the sum over the shocked columns of the equations matrix
// of shock times column. mzsim1 builds them for the current multi-step calculation and,
// at the first step of the first of several calculations, the first-step right-hand
// sides of the others, which share that step's left-hand side.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command_file/qdcm.h"
#include "linear_solve/lhs_assembly.h"
#include "linear_solve/pass_system.h"

namespace linear_solve {

// The pass: lhrhdn the left-hand side of this pass is in the workspace already, rustp1
// the first pass's factors come from the pivot work file; step kstep of subinterval
// ksint of nsint, kstepa the pass of calculation kmstsl of nstep steps; newtan the Newton
// mode ('u' ordinary, 'c' with the Newton correction, 'n' the correction only); the
// automatic-accuracy subinterval (autacc, sidone, silen); swkun the shock work file.
struct rhs_pass {
  bool lhrhdn = false, rustp1 = false;
  int32_t kstep = 1, kstepa = 1, kmstsl = 1, nstep = 1, ksint = 1, nsint = 1;
  char newtan = ' ';
  bool autacc = false;
  double sidone = 0.0, silen = 1.0;
  int32_t swkun = 0;
  bool pause = false;  // debug option 135: wait for the user first
};
// Reads the simulation's arrays through the pass system's run (shocks and their lists,
// cumcol, mstsol, shenv, nsubto, mstsl; the shocks read again into the run's shock
// vector) and the equations matrix in the workspace (eqcoef, eqrow) through its colptr.
void mzsim1(const rhs_pass& pass, const pass_system& sys, std::string& errmes);

// An equations matrix in compressed columns: values a, row numbers irn, column c's
// entries at colptr(c) .. colptr(c + 1) - 1.
struct column_matrix {
  std::span<const float> a;
  std::span<const int32_t> irn, colptr;
};

// Result column ksubto into target(1 .. totrow): the shocked columns c (shenv(c, 1) "s")
// also marked for it (shenv(c, ksubto) "s"), each times its shock, the shock found by the
// column's rank among the shocked columns. shenv(c, j) is element (j - 1) mmncol + c.
void mzstrh(std::span<const float> shock, const column_matrix& eq, int32_t totrow, int32_t totcol,
            std::span<const std::string> shenv, int32_t mmncol, int32_t ksubto, std::span<float> target,
            std::string& errmes);

// What ylcirh does besides adding up: anytot sums into sbtcol; shinic scales the shocked
// columns in place by their shocks; anyivc writes the shocked columns chosen in
// `individual` to rhsuni (isup16 non-zero prints them too); tconrh writes sbtcol there
// (mmtend its capacity); mmrlr, mmrli the record lengths of real and integer sequences.
struct rhs_outputs {
  bool anytot = true, shinic = false, anyivc = false, tconrh = false;
  int32_t isup16 = 0;
  component_lists individual;
  int32_t rhsuni = 0, mmrlr = 0, mmrli = 0, mmtend = 0;
};
struct rhs_counts { int32_t nshuse = 0, numrhs = 0; };  // shock values used, columns written

// Adds the shocked columns (shocked, over variables of vectle components) times their
// shocks into sbtcol(1 .. nequat). nshcol and nindiv are work vectors of at least the
// largest vectle entries.
rhs_counts ylcirh(std::span<const int32_t> vectle, int32_t nequat, const component_lists& shocked,
                  std::span<const float> shock, const rhs_outputs& out, std::span<float> a,
                  std::span<const int32_t> irn, std::span<const int32_t> colptr, std::span<float> sbtcol,
                  std::span<int32_t> nshcol, std::span<int32_t> nindiv, std::string& errmes);

// The shocked components of the condensed variables (entry k - 1 is variable k): names,
// shocked and all components (shcomp, cvcncp), the shocked list of the variables shocked
// in part (shlst), and their shocks, variable after variable in the order of their
// components.
struct shocked_components {
  std::span<const std::string> names;
  std::span<const int32_t> shcomp, cvcncp, shlst;
  std::span<const float> shock;  // the first tshock are the shocks given
  int32_t tshock = 0;
};
// Says that the shocks are too large: the largest of them ("The largest shock" then
// `of_what` and its value; without `of_what` no value, as the shocks held are a step's
// share), the component and variable given it, and the Command-file statements that shock
// that variable. The caller stops.
void say_largest_shock(const shocked_components& s, std::optional<std::string_view> of_what,
                       const qdcm::qdcm_t& command_file);

}  // namespace linear_solve
