// The BLAS routines of the dense kernels, resolved from the BLAS library when the first one
// is called.
#include "sparse_lu/blas_library.h"

#include <dlfcn.h>

#include <atomic>

#include "core/stops.h"

namespace blas_library {

namespace {

// The library's routines, resolved together.
struct entries {
  // Each pointer takes its type from the cblas.h declaration through decltype, which evaluates
  // nothing, so the program needs no link-time reference to the library.
  decltype(&::cblas_isamax) isamax = nullptr;
  decltype(&::cblas_saxpy) saxpy = nullptr;
  decltype(&::cblas_sdot) sdot = nullptr;
  decltype(&::cblas_sscal) sscal = nullptr;
  decltype(&::cblas_sswap) sswap = nullptr;
  decltype(&::cblas_sgemv) sgemv = nullptr;
  decltype(&::cblas_strsv) strsv = nullptr;
  decltype(&::cblas_sgemm) sgemm = nullptr;
  decltype(&::cblas_strsm) strsm = nullptr;
};

// F is deduced from the table member, so the cast gives the pointer that member's own signature. A
// missing symbol is recorded only while why is empty, so the first one missing is reported and why
// must start empty.
template <typename F>
bool resolve(void* handle, const char* symbol, F& target, std::string& why) {
  target = reinterpret_cast<F>(::dlsym(handle, symbol));
  if (!target && why.empty()) why = std::string("it has no routine ") + symbol;
  return target != nullptr;
}

// Opens the library and resolves every routine; why says what failed. The handle stays
// open for the rest of the run.
entries open_entries(const char* name, std::string& why) {
  entries e;
  // RTLD_NOW makes symbols the library itself lacks fail here instead of in the middle of a
  // computation; RTLD_LOCAL keeps its names out of the lookup of objects loaded later.
  void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, from which a std::string must not be built.
    const char* reason = ::dlerror();
    why = reason ? reason : "it cannot be opened";
    return e;
  }
  // A miss does not end the sequence: if sdot and strsm were both absent, why would name
  // cblas_sdot.
  resolve(handle, "cblas_isamax", e.isamax, why);
  resolve(handle, "cblas_saxpy", e.saxpy, why);
  resolve(handle, "cblas_sdot", e.sdot, why);
  resolve(handle, "cblas_sscal", e.sscal, why);
  resolve(handle, "cblas_sswap", e.sswap, why);
  resolve(handle, "cblas_sgemv", e.sgemv, why);
  resolve(handle, "cblas_strsv", e.strsv, why);
  resolve(handle, "cblas_sgemm", e.sgemm, why);
  resolve(handle, "cblas_strsm", e.strsm, why);
  return e;
}

// Kept apart from the table so that loaded() can answer without calling library(), which would
// itself load.
std::atomic<bool> is_loaded{false};

// The routines, loaded at the first call; a library that cannot be used stops the run.
const entries& library() {
  // The static's initialiser runs once, even if several threads arrive together; later calls just
  // read the table.
  static const entries e = [] {
    std::string why;
    entries opened = open_entries(KOPA_BLAS_LIBRARY, why);
    if (!why.empty()) {
      std::string errmes;
      stops::stop(stops::routine{"BLAS"}, errmes,
                  std::string("E-Cannot use the BLAS library ") + KOPA_BLAS_LIBRARY + ": " + why,
                  stops::error_class::program);
    }
    // Relaxed order is enough because the flag guards no other data: the table is published by the
    // static's own initialisation.
    is_loaded.store(true, std::memory_order_relaxed);
    return opened;
  }();
  return e;
}

}  // namespace

// The index counts from 0, as in the C interface: for the values 1, -5, 3 with incx 1 it is 1.
size_t isamax(int n, const float* x, int incx) { return library().isamax(n, x, incx); }
void saxpy(int n, float alpha, const float* x, int incx, float* y, int incy) {
  library().saxpy(n, alpha, x, incx, y, incy);
}
float sdot(int n, const float* x, int incx, const float* y, int incy) { return library().sdot(n, x, incx, y, incy); }
void sscal(int n, float alpha, float* x, int incx) { library().sscal(n, alpha, x, incx); }
void sswap(int n, float* x, int incx, float* y, int incy) { library().sswap(n, x, incx, y, incy); }
void sgemv(CBLAS_ORDER order, CBLAS_TRANSPOSE trans, int m, int n, float alpha, const float* a, int lda,
           const float* x, int incx, float beta, float* y, int incy) {
  library().sgemv(order, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}
void strsv(CBLAS_ORDER order, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, int n, const float* a,
           int lda, float* x, int incx) {
  library().strsv(order, uplo, trans, diag, n, a, lda, x, incx);
}
void sgemm(CBLAS_ORDER order, CBLAS_TRANSPOSE transa, CBLAS_TRANSPOSE transb, int m, int n, int k, float alpha,
           const float* a, int lda, const float* b, int ldb, float beta, float* c, int ldc) {
  library().sgemm(order, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void strsm(CBLAS_ORDER order, CBLAS_SIDE side, CBLAS_UPLO uplo, CBLAS_TRANSPOSE transa, CBLAS_DIAG diag, int m,
           int n, float alpha, const float* a, int lda, float* b, int ldb) {
  library().strsm(order, side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

const char* library_name() { return KOPA_BLAS_LIBRARY; }

bool loaded() { return is_loaded.load(std::memory_order_relaxed); }

// The table is discarded and is_loaded stays untouched, so loaded() does not change, though the
// library is really opened in this process.
std::string cannot_use(const char* name) {
  std::string why;
  (void)open_entries(name, why);
  return why;
}

}  // namespace blas_library
