#include "sparse_lu/dense_kernels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "files/elapsed_time.h"
#include "sparse_lu/blas_library.h"

namespace sparse_lu {
namespace {

// A column-major matrix with leading dimension lda, addressed 1-based.
struct dense {
  float* p;
  int32_t lda;
  float* at(int32_t i, int32_t j) const {
    return p + (static_cast<size_t>(i) - 1) + (static_cast<size_t>(j) - 1) * static_cast<size_t>(lda);
  }
  float& operator()(int32_t i, int32_t j) const { return *at(i, j); }
};

// Looks for the pivot of column j among rows j .. m and records its row in ipiv(j);
// true when it is larger in magnitude than pivtol.
bool find_pivot(const dense& a, int32_t m, int32_t j, float pivtol, std::span<int32_t> ipiv) {
  const auto jp = j + static_cast<int32_t>(blas_library::isamax(m - j + 1, a.at(j, j), 1));
  ipiv[static_cast<size_t>(j) - 1] = jp;
  return std::abs(a(jp, j)) > pivtol;
}

// Takes the pivot of column j: swaps rows j and ipiv(j) over columns c1 .. c2 and scales
// the multipliers below the diagonal.
void take_pivot(const dense& a, int32_t m, int32_t j, std::span<const int32_t> ipiv, int32_t c1, int32_t c2) {
  const int32_t jp = ipiv[static_cast<size_t>(j) - 1];
  if (jp != j && c2 >= c1) blas_library::sswap(c2 - c1 + 1, a.at(j, c1), a.lda, a.at(jp, c1), a.lda);
  if (j < m) blas_library::sscal(m - j, 1.0f / a(j, j), a.at(j + 1, j), 1);
}

// Rejects column j: zero from row j down, then exchanged with the column in position
// `last` (the last one not yet examined, or j itself at the final step), where -j records
// the rejection.
void reject(const dense& a, int32_t m, int32_t j, int32_t last, std::span<int32_t> ipiv) {
  if (j <= m) std::fill(a.at(j, j), a.at(j, j) + (m - j + 1), 0.0f);
  if (last != j) blas_library::sswap(m, a.at(1, j), 1, a.at(1, last), 1);
  ipiv[static_cast<size_t>(last) - 1] = -j;
}

// Applies the row interchanges ipiv(i1 .. i2), in order, to columns c1 .. c2.
void apply_swaps(const dense& a, int32_t i1, int32_t i2, std::span<const int32_t> ipiv, int32_t c1, int32_t c2) {
  if (c2 < c1) return;
  for (int32_t i = i1; i <= i2; ++i) {
    const int32_t ip = ipiv[static_cast<size_t>(i) - 1];
    if (ip != i) blas_library::sswap(c2 - c1 + 1, a.at(i, c1), a.lda, a.at(ip, c1), a.lda);
  }
}

}  // namespace

void ma50e(int32_t m, int32_t n, std::span<float> a_, int32_t lda, float pivtol, std::span<int32_t> ipiv,
           int32_t& rank) {
  const dense a{a_.data(), lda};
  int32_t j = 1;
  for (int32_t k = 1; k <= n; ++k) {
    // Forward substitution with the unit lower triangle brings column j up to date; a
    // column examined after all rows are pivoted gets its U entries in rows 1 .. m too.
    for (int32_t i = 1; i <= std::min(j - 1, m - 1); ++i) blas_library::saxpy(m - i, -a(i, j), a.at(i + 1, i), 1, a.at(i + 1, j), 1);
    if (j <= m && find_pivot(a, m, j, pivtol, ipiv)) {
      take_pivot(a, m, j, ipiv, 1, n + j - k);
      ++j;
      continue;
    }
    reject(a, m, j, n + j - k, ipiv);
  }
  rank = j - 1;
}

void ma50f(int32_t m, int32_t n, std::span<float> a_, int32_t lda, float pivtol, std::span<int32_t> ipiv,
           int32_t& rank) {
  const dense a{a_.data(), lda};
  int32_t j = 1;
  for (int32_t k = 1; k <= n; ++k) {
    if (j <= m) {
      // Rows 1 .. j-1 of column j already hold U; the rest takes their contribution.
      if (j > 1)
        blas_library::sgemv(CblasColMajor, CblasNoTrans, m - j + 1, j - 1, -1.0f, a.at(j, 1), lda, a.at(1, j), 1, 1.0f,
                    a.at(j, j), 1);
      if (find_pivot(a, m, j, pivtol, ipiv)) {
        take_pivot(a, m, j, ipiv, 1, n + j - k);
        // Row j of U for every later column.
        if (j < n && j > 1)
          blas_library::sgemv(CblasColMajor, CblasTrans, j - 1, n - j, -1.0f, a.at(1, j + 1), lda, a.at(j, 1), lda, 1.0f,
                      a.at(j, j + 1), lda);
        ++j;
        continue;
      }
    }
    reject(a, m, j, n + j - k, ipiv);
  }
  rank = j - 1;
}

void ma50g(int32_t m, int32_t n, std::span<float> a_, int32_t lda, int32_t nb, float pivtol, std::span<int32_t> ipiv,
           int32_t& rank, float& sgemm_seconds) {
  const dense a{a_.data(), lda};
  int32_t j = 1, j1 = 1, j2 = std::min(n, nb);
  for (int32_t k = 1; k <= n; ++k) {
    bool accepted = false;
    if (j <= m) {
      // Column j takes the contribution of the block's earlier pivots (earlier blocks
      // reached it through their sgemm).
      if (j > j1)
        blas_library::sgemv(CblasColMajor, CblasNoTrans, m - j + 1, j - j1, -1.0f, a.at(j, j1), lda, a.at(j1, j), 1, 1.0f,
                    a.at(j, j), 1);
      accepted = find_pivot(a, m, j, pivtol, ipiv);
      if (accepted) {
        take_pivot(a, m, j, ipiv, j1, j2);
        // Row j of U within the block.
        if (j < j2 && j > j1)
          blas_library::sgemv(CblasColMajor, CblasTrans, j - j1, j2 - j, -1.0f, a.at(j1, j + 1), lda, a.at(j, j1), lda,
                      1.0f, a.at(j, j + 1), lda);
        ++j;
      }
    }
    if (!accepted) {
      const int32_t last = n + j - k;
      reject(a, m, j, last, ipiv);
      if (j2 < last) {
        // The column brought in comes from beyond the block: give it the block's row
        // interchanges and its U part within the block.
        apply_swaps(a, j1, j - 1, ipiv, j, j);
        if (j > j1)
          blas_library::strsv(CblasColMajor, CblasLower, CblasNoTrans, CblasUnit, j - j1, a.at(j1, j1), lda, a.at(j1, j), 1);
      } else {
        --j2;
      }
    }
    if (j <= j2) continue;
    // The block is complete; the n - k columns still to be examined follow it.
    const int32_t rest = n - k;
    apply_swaps(a, j1, j2, ipiv, 1, j1 - 1);
    apply_swaps(a, j1, j2, ipiv, j2 + 1, j2 + rest);
    if (rest > 0 && j2 >= j1) {
      blas_library::strsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, j2 - j1 + 1, rest, 1.0f,
                  a.at(j1, j1), lda, a.at(j1, j2 + 1), lda);
      if (j2 < m) {
        const float before = cpu_seconds();
        blas_library::sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m - j2, rest, j2 - j1 + 1, -1.0f, a.at(j2 + 1, j1),
                    lda, a.at(j1, j2 + 1), lda, 1.0f, a.at(j2 + 1, j2 + 1), lda);
        sgemm_seconds += cpu_seconds() - before;
      }
    }
    j1 = j2 + 1;
    j2 = std::min(j2 + nb, j2 + rest);
  }
  rank = j - 1;
}

}  // namespace sparse_lu
