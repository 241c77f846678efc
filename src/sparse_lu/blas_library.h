// The single-precision BLAS routines of the dense kernels, taken from the BLAS library,
// which the program loads at the first of these calls rather than as it starts: the library
// starts a pool of threads as it loads, which a run that makes no BLAS call (a model
// without equations) never needs. The routines have the arguments of the library's C
// interface (cblas.h) and do what its routines of the same name do.
// The first call loads the library; the callers make their calls outside parallel regions.
// Every routine here stops on failure.
#pragma once
#include <cblas.h>

#include <cstddef>
#include <string>

namespace blas_library {

size_t isamax(int n, const float* x, int incx);
void saxpy(int n, float alpha, const float* x, int incx, float* y, int incy);
float sdot(int n, const float* x, int incx, const float* y, int incy);
void sscal(int n, float alpha, float* x, int incx);
void sswap(int n, float* x, int incx, float* y, int incy);
void sgemv(CBLAS_ORDER order, CBLAS_TRANSPOSE trans, int m, int n, float alpha, const float* a, int lda,
           const float* x, int incx, float beta, float* y, int incy);
void strsv(CBLAS_ORDER order, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, int n, const float* a,
           int lda, float* x, int incx);
void sgemm(CBLAS_ORDER order, CBLAS_TRANSPOSE transa, CBLAS_TRANSPOSE transb, int m, int n, int k, float alpha,
           const float* a, int lda, const float* b, int ldb, float beta, float* c, int ldc);
void strsm(CBLAS_ORDER order, CBLAS_SIDE side, CBLAS_UPLO uplo, CBLAS_TRANSPOSE transa, CBLAS_DIAG diag, int m,
           int n, float alpha, const float* a, int lda, float* b, int ldb);

// The library's file name as the dynamic linker looks it up.
const char* library_name();
// Whether the library has been loaded (by a call above).
bool loaded();
// Why the library of that name cannot be used (it cannot be opened, or lacks one of the
// routines above); empty when it can. Loads nothing for the routines above.
std::string cannot_use(const char* name);

}  // namespace blas_library
