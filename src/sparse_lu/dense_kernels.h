// The dense kernels that finish a diagonal block once its full part has been reached: LU
// factorisation of an M x N column-major matrix with row interchanges, in which a column
// whose best pivot is not larger in magnitude than pivtol is rejected (zeroed from the row
// of its rejection down and moved to the end), so that the factorisation reveals the rank.
//
// The three kernels make the same pivot choices and give the same factors of the accepted
// columns; they differ in the BLAS level that carries the work:
//   ma50e  left-looking by columns, level 1 (isamax, sswap, sscal, saxpy)
//   ma50f  left-looking by columns with each row of U formed at once, level 2 (sgemv)
//   ma50g  blocks of nb columns, right-looking between blocks, levels 1 to 3 (strsm, sgemm)
//
// On return, with rank accepted pivots:
//  - columns 1 .. rank hold L below the diagonal (unit diagonal not stored) and U on and
//    above it;
//  - columns rank+1 .. n hold the rejected columns: their U part in the rows of the pivots
//    taken before them, zero from the row of their rejection down (ma50f also carries
//    their entries in the rows of later pivots through its row-of-U products);
//  - ipiv(i), i <= rank, is the row swapped with row i when pivot i was taken; a column
//    rejected when j-1 pivots had been taken has ipiv = -j in the position it was moved to.
//
// a(i + (j-1) lda - 1) is A(i, j); ipiv(k) is element k-1. m > 0 and n > 0. Nothing is
// allocated; the BLAS calls work in place.
#pragma once
#include <cstdint>
#include <span>

namespace sparse_lu {

void ma50e(int32_t m, int32_t n, std::span<float> a, int32_t lda, float pivtol, std::span<int32_t> ipiv, int32_t& rank);
void ma50f(int32_t m, int32_t n, std::span<float> a, int32_t lda, float pivtol, std::span<int32_t> ipiv, int32_t& rank);
// sgemm_seconds: the processor seconds of the sgemm updates are added here (the driver adds
// its total to the shared record tsgemmcpu).
void ma50g(int32_t m, int32_t n, std::span<float> a, int32_t lda, int32_t nb, float pivtol, std::span<int32_t> ipiv,
           int32_t& rank, float& sgemm_seconds);

}  // namespace sparse_lu
