// Solves with the factors of one block as the block factorisation leaves them: ma50c for
// the whole block (its sparse pivot steps and its dense part), ma50h for the dense part.
//
// Layout read by ma50c (1-based, entry k of a span is element k-1):
//  - sparse part, columns j = 1 .. n: the U entries of column j are
//    FACT(IPTRL(j-1)+1 .. IPTRU(j)) (column 1 has none), stored negated, IRNF giving the
//    pivot step they belong to; the L entries FACT(IPTRU(j)+1 .. IPTRL(j)) exist only for
//    columns 1 .. np: first the reciprocal of the pivot with the pivot's row, then the
//    entries below it with their rows. A column of 1 .. np without L entries has no
//    pivot: its solution component is 0.
//  - dense part: MF = IRNF(2) rows and NF = n - np columns from IF1 = IPTRL(n) + 1, the
//    factors by columns with leading dimension MF; IRNF(IF1 .. IF1+MF-1) its rows in
//    increasing order, then IRNF(IF1+MF ..) its pivot record (see ma50h).
#pragma once
#include <cstdint>
#include <span>

namespace sparse_lu {

// Solves A x = b (trans false) or A^T x = b (trans true) for one block. b is read only;
// w is work of max(m, n) entries. iq is used only when iq(1) > 0 (x(iq(j)) takes the
// solution of pivot column j). m < 1 or n < 1 sets info(1) = -1 and does nothing else;
// otherwise info is not written. icntl(1) and icntl(2) are the error and diagnostic
// units, icntl(3) the print level (1: the error lines, 3: the entry lines; the listings
// of level 4 are not written), icntl(5) the BLAS control handed to ma50h.
// With debug option 24 (trans false): a trace of the updates touching trace_column (the
// watched column relative to the block, 0 when none) and a report of every solution
// component larger in magnitude than 1.0e6.
void ma50c(int32_t m, int32_t n, std::span<const int32_t> icntl /*7*/, std::span<const int32_t> iq, int32_t np, bool trans,
           int32_t lfact, std::span<const float> fact, std::span<const int32_t> irnf, std::span<const int32_t> iptrl,
           std::span<const int32_t> iptru, std::span<const float> b, std::span<float> x, std::span<float> w,
           std::span<int32_t> info /*7*/, std::span<const bool> debg, int32_t trace_column);

// Solves with the dense factors of an m x n matrix a (leading dimension lda) as the dense
// kernels leave them, in place in b (max(m, n) entries). The rank is min(m, n) less the
// trailing entries of ipiv(1 .. min(m, n)) below 1; ipiv(k), k <= rank, is the row
// exchanged with row k, and -ipiv(k), k > rank, the position exchanged with k. The
// components beyond the rank are 0. icntl5 >= 1 uses strsv, otherwise saxpy and sdot loops.
void ma50h(bool trans, int32_t m, int32_t n, std::span<const float> a, int32_t lda, std::span<const int32_t> ipiv,
           std::span<float> b, int32_t icntl5);

}  // namespace sparse_lu
