// Solving with the factors of ma48bg (MA48C, MA48D and MC41A's argument lists): one
// right-hand side of A x = b or its transpose, with iterative refinement, the two
// componentwise backward errors and an estimate of the error in the solution; the block
// substitution over the block triangular form; and the reverse-communication estimator of
// a matrix's 1-norm.
//
// Arrays are 1-based as the routines' argument lists have them: entry k is element k - 1
// of its span; debg is indexed by option number (element 0 unused). All arithmetic is
// single precision.
// Every routine here stops on failure. Only the column-permutation work vector failing to
// be had stops the run; the outcomes of a solve are returned in INFO(1).
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "sparse_lu/factor_storage.h"

namespace sparse_lu {

// Solves A x = rhs (trans false) or A' x = rhs (trans true) with the factors in a, irn
// (length la) and keep. job 1 the solution only; 2 also the backward errors in
// error(1:2); 3 iterative refinement (at most ICNTL(9) passes, stagnation factor CNTL(5));
// 4 as 3 plus the error estimate in error(3) for a square matrix. w holds the larger of
// m + n + max(m, n) and 3 nr + nc entries (nr + max(m, n) for job 1), iw nr entries (nr =
// m, nc = n; the other way round when transposed). info(1): 0, -1 (m or n < 1), -6 (job
// out of range), -8 (refinement did not converge), -9 (the estimate failed). For job 2
// and above rhs returns permuted into the order of the factors. The residual of the
// transposed system runs in parallel with the same result for any number of threads.
// Reads debug option 24 (the block solver's trace).
void ma48c(int32_t m, int32_t n, bool trans, int32_t job, int32_t la, std::span<const float> a,
           std::span<const int32_t> irn, std::span<const int32_t> keep, const ma48_controls& controls,
           std::span<float> rhs, std::span<float> x, std::array<float, 3>& error, std::span<float> w,
           std::span<int32_t> iw, ma48_info& info, std::span<const bool> debg);

// The block substitution of ma48c for an n x n matrix whose factors form several blocks
// or a triangular block: a and irn the factor area (length la), aa and irna the ne matrix
// entries in permuted form, iptrd and iptro their column starts (n + 1 each), iblock the
// block table as triples (order, packed columns or negative for triangular, start of the
// factors; the first triple's third entry holds the block count, nb is not read), iptrl
// and iptru the per-column ends of the L and U parts. rhs is overwritten; w is the block
// solver's work (at least the largest block order). Under debug option 24 it reports the
// watched column relative to each non-triangular block it solves.
void ma48d(int32_t n, int32_t ne, int32_t la, std::span<const float> a, std::span<const float> aa,
           std::span<const int32_t> irn, std::span<const int32_t> irna, std::span<const int32_t> iptrd,
           std::span<const int32_t> iptro, int32_t nb, std::span<const int32_t> iblock,
           std::span<const int32_t> iptrl, std::span<const int32_t> iptru, std::span<float> rhs, std::span<float> x,
           bool trans, std::span<const int32_t> icntl5, std::span<float> w, std::span<const bool> debg);

// The estimator's memory between calls.
struct mc41a_state { int32_t jump = 1, iter = 0, j = 0, jlast = 0; };

// One step of the estimate of the 1-norm of an n x n matrix B known only through
// products. Start with kase 0; on return kase 1 asks for x to be overwritten with B x,
// kase 2 with B' x, and the routine called again; kase 0 means est holds the estimate and
// w the product that gave it; kase -1 means n < 1. iw keeps the last sign pattern. At
// most 11 products.
void mc41a(int32_t n, int32_t& kase, std::span<float> x, float& est, std::span<float> w, std::span<int32_t> iw,
           mc41a_state& state);

}  // namespace sparse_lu
