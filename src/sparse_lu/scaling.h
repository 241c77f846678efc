// Scaling of the left-hand-side matrix by rows and columns before its factorisation:
// the driver mzsim2 and the two scaling routines, mc29a (the usual one) and mc19ax (under
// debug option 74). Both find the natural logarithms r(i), c(j) that minimise
// sum (log|a(i,j)| + r(i) + c(j))^2 over the entries (Curtis and Reid's least-squares
// scaling, by conjugate gradients on its normal equations, at most 100 iterations, until
// the weighted sum of squares of the residual is at most 0.1 times the entry count).
// Zero entries and entries outside the matrix take no part.
//
// Arrays are 1-based as the routines' argument lists have them: entry k is element k - 1
// of its span.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace mc19b {
// lp: unit for messages (not used); ifail: the result of the last mc19ax call.
struct mc19b_t {
  int32_t lp = 0, ifail = 0;
  void reset() { *this = mc19b_t{}; }
};
extern mc19b_t mc19b_vars;
}  // namespace mc19b

namespace sparse_lu {

// Scales the totrow x totrow matrix of lhsnz entries (eqcoef, eqrow, eqcol) in place:
// eqcoef(k) = (rscal(row) eqcoef(k)) cscal(col), with the factors left in rscal and
// cscal. debg: the debug options (element 0 unused): 74 chooses mc19ax, 73 reports the
// factors' range, 72 lists them at the first step of the first multi-step calculation of
// the first subinterval (kstepa = kmstsl = ksinta = 1). mmnrow, dscal, dsimrw, mmnz,
// mmnz1 and mmnz2 are the capacities of the arrays; spans or capacities too short for the
// sizes stop the run. A failure of mc29a stops with "E-Error scaling LHS".
void mzsim2(std::span<const bool> debg, int32_t mmnrow, int32_t totrow, int32_t lhsnz, int32_t dsimrw, int32_t mmnz,
            int32_t mmnz1, int32_t mmnz2, int32_t kstepa, int32_t kmstsl, int32_t ksinta, int32_t dscal,
            std::span<float> rscal, std::span<float> cscal, std::span<float> eqcoef, std::span<const int32_t> eqrow,
            std::span<const int32_t> eqcol, std::span<float> simrw, std::string& errmes);

// The logarithms r(1..m), c(1..n) for the m x n matrix of ne entries (a, irn, icn); w has
// 2m + 3n entries. ifail: 0 done, -1 m or n < 1, -2 ne < 1 (r and c then unset; with
// lp >= 1 the error is written to unit lp).
void mc29a(int32_t m, int32_t n, int32_t ne, std::span<const float> a, std::span<const int32_t> irn,
           std::span<const int32_t> icn, std::span<float> r, std::span<float> c, std::span<float> w, int32_t lp,
           int32_t& ifail);

// The same for a square matrix of order n with na entries; w has 5n entries. The result is
// in mc19b ifail: 0 done, 1 n < 1, 3 an entry outside the matrix (each reported; r and c
// then hold partial sums). Failures are printed here and not stopped.
void mc19ax(int32_t n, int32_t na, std::span<const float> a, std::span<const int32_t> irn,
            std::span<const int32_t> icn, std::span<float> r, std::span<float> c, std::span<float> w,
            std::string& errmes);

}  // namespace sparse_lu
