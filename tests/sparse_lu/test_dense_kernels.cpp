// The dense kernels ma50e, ma50f and ma50g: pivot choices, rank, the factors reproducing
// the matrix, and the three agreeing.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lu_fixture.h"
#include "sparse_lu/dense_kernels.h"

using testing::ElementsAre;

namespace {

using DenseKernels = LuTest;

enum class kernel { e, f, g };

struct result {
  std::vector<float> a;  // the factors, leading dimension lda
  std::vector<int32_t> ipiv;
  int32_t rank = -1;
  float sgemm_seconds = 0.0f;
};

// Runs one kernel on a copy of the column-major m x n matrix `a` held with leading
// dimension lda; rows beyond m hold a sentinel the kernel must not touch.
result run(kernel which, int32_t m, int32_t n, int32_t lda, const std::vector<float>& a, float pivtol,
           int32_t nb = 0, float sgemm_seconds = 0.0f) {
  result r{a, std::vector<int32_t>(static_cast<size_t>(n), 0), -1, sgemm_seconds};
  switch (which) {
    case kernel::e: sparse_lu::ma50e(m, n, r.a, lda, pivtol, r.ipiv, r.rank); break;
    case kernel::f: sparse_lu::ma50f(m, n, r.a, lda, pivtol, r.ipiv, r.rank); break;
    case kernel::g: sparse_lu::ma50g(m, n, r.a, lda, nb, pivtol, r.ipiv, r.rank, r.sgemm_seconds); break;
  }
  return r;
}

constexpr float pad = -777.0f;

// A seeded matrix with entries in (-1, 1); the columns listed in `zero` are replaced by
// zeros, then those in `dependent` by combinations of two earlier columns.
std::vector<float> make_matrix(int32_t m, int32_t n, int32_t lda, uint32_t seed, const std::vector<int32_t>& dependent,
                               const std::vector<int32_t>& zero) {
  std::vector<float> a(static_cast<size_t>(lda) * static_cast<size_t>(n), pad);
  uint64_t s = seed * 2654435761u + 1;
  auto next = [&s] {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(static_cast<double>(s >> 11) / 9007199254740992.0 * 2.0 - 1.0);
  };
  auto at = [&](int32_t i, int32_t j) -> float& { return a[static_cast<size_t>(i - 1 + (j - 1) * lda)]; };
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= m; ++i) at(i, j) = next();
  for (int32_t j : zero)
    for (int32_t i = 1; i <= m; ++i) at(i, j) = 0.0f;
  for (int32_t j : dependent)
    for (int32_t i = 1; i <= m; ++i) at(i, j) = 0.5f * at(i, 1) - 0.25f * at(i, j - 1);
  return a;
}

// Checks the factors against the matrix in double precision: with P the row interchanges
// ipiv(1 .. rank) and Q the column moves of the rejections, P A Q = L U, where a column
// rejected with -j in ipiv has its U part in rows 1 .. j-1 only. Returns the largest
// difference; the rows at and below a rejection must be zero in every kernel but ma50f.
double reconstruction_error(int32_t m, int32_t n, int32_t lda, const std::vector<float>& a0, const result& r,
                            bool rejected_rows_zero) {
  const int32_t rank = r.rank;
  auto f = [&](int32_t i, int32_t j) { return static_cast<double>(r.a[static_cast<size_t>(i - 1 + (j - 1) * lda)]); };
  // Replays the column moves: rejection number q lands in position n - q + 1 when j = -ipiv there.
  std::vector<int32_t> col(static_cast<size_t>(n));
  for (int32_t c = 0; c < n; ++c) col[static_cast<size_t>(c)] = c + 1;
  for (int32_t k = 1, j = 1, q = 1; k <= n; ++k) {
    if (q <= n - rank && -r.ipiv[static_cast<size_t>(n - q)] == j) {
      std::swap(col[static_cast<size_t>(j - 1)], col[static_cast<size_t>(n + j - k - 1)]);
      ++q;
    } else {
      ++j;
    }
  }
  std::vector<double> pa(static_cast<size_t>(m) * static_cast<size_t>(n));
  auto PA = [&](int32_t i, int32_t j) -> double& { return pa[static_cast<size_t>(i - 1 + (j - 1) * m)]; };
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= m; ++i) PA(i, j) = a0[static_cast<size_t>(i - 1 + (col[static_cast<size_t>(j - 1)] - 1) * lda)];
  for (int32_t i = 1; i <= rank; ++i) {
    const int32_t ip = r.ipiv[static_cast<size_t>(i - 1)];
    EXPECT_GE(ip, i);
    EXPECT_LE(ip, m);
    for (int32_t j = 1; j <= n; ++j) std::swap(PA(i, j), PA(ip, j));
  }
  double worst = 0.0;
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t urows = j <= rank ? j : -r.ipiv[static_cast<size_t>(j - 1)] - 1;
    for (int32_t i = 1; i <= m; ++i) {
      double lu = 0.0;
      for (int32_t p = 1; p <= std::min(i, urows); ++p) lu += (p == i ? 1.0 : f(i, p)) * f(p, j);
      worst = std::max(worst, std::abs(lu - PA(i, j)));
      if (rejected_rows_zero && j > rank && i > urows) {
        EXPECT_EQ(f(i, j), 0.0) << "row " << i << " column " << j;
      }
    }
  }
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = m + 1; i <= lda; ++i) EXPECT_EQ(r.a[static_cast<size_t>(i - 1 + (j - 1) * lda)], pad);
  return worst;
}

struct size_case {
  const char* name;
  int32_t m, n, lda, nb;
  std::vector<int32_t> dependent, zero;
  int32_t rank;
};

// Sizes square and not, full rank and not, blocks smaller and larger than the matrix,
// rejections met inside a block and at its end.
const std::vector<size_case>& size_cases() {
  static const std::vector<size_case> cases{
      {"one", 1, 1, 1, 2, {}, {}, 1},
      {"square_small", 5, 5, 5, 2, {}, {}, 5},
      {"tall", 9, 4, 9, 3, {}, {}, 4},
      {"wide", 4, 9, 4, 3, {}, {}, 4},
      {"square_blocks", 40, 40, 40, 8, {}, {}, 40},
      {"block_larger_than_n", 30, 30, 30, 64, {}, {}, 30},
      {"wide_blocks", 30, 50, 30, 7, {}, {}, 30},
      {"tall_blocks", 50, 30, 50, 16, {}, {}, 30},
      {"padded_rows", 12, 10, 15, 4, {}, {}, 10},
      {"deficient_early", 20, 20, 20, 4, {3, 6}, {}, 18},
      {"deficient_at_block_end", 20, 20, 20, 5, {5, 19, 20}, {}, 17},
      {"deficient_one_block", 16, 16, 16, 32, {2, 9}, {12}, 13},
      {"deficient_wide", 12, 20, 12, 4, {4}, {2}, 12},
      {"deficient_tall", 25, 12, 25, 4, {7, 8}, {1}, 9},
  };
  return cases;
}

class KernelSizes : public DenseKernels, public testing::WithParamInterface<size_case> {};

TEST_P(KernelSizes, FactorsReproduceTheMatrixAndTheKernelsAgree) {
  const size_case& c = GetParam();
  const auto a0 = make_matrix(c.m, c.n, c.lda, static_cast<uint32_t>(c.m * 131 + c.n), c.dependent, c.zero);
  // Dependent columns leave rounding-size remainders: a tolerance well above them rejects them.
  const float pivtol = c.dependent.empty() ? 0.0f : 1e-3f;
  const result e = run(kernel::e, c.m, c.n, c.lda, a0, pivtol);
  const result f = run(kernel::f, c.m, c.n, c.lda, a0, pivtol);
  const result g = run(kernel::g, c.m, c.n, c.lda, a0, pivtol, c.nb);
  EXPECT_EQ(e.rank, c.rank);
  const double tol = 1e-5 * std::max(c.m, c.n) + pivtol;
  EXPECT_LT(reconstruction_error(c.m, c.n, c.lda, a0, e, true), tol);
  EXPECT_LT(reconstruction_error(c.m, c.n, c.lda, a0, f, false), tol);
  EXPECT_LT(reconstruction_error(c.m, c.n, c.lda, a0, g, true), tol);
  EXPECT_EQ(f.rank, e.rank);
  EXPECT_EQ(g.rank, e.rank);
  EXPECT_EQ(f.ipiv, e.ipiv);
  EXPECT_EQ(g.ipiv, e.ipiv);
  for (int32_t j = 1; j <= e.rank; ++j)
    for (int32_t i = 1; i <= c.m; ++i) {
      const size_t p = static_cast<size_t>(i - 1 + (j - 1) * c.lda);
      EXPECT_NEAR(f.a[p], e.a[p], tol) << i << "," << j;
      EXPECT_NEAR(g.a[p], e.a[p], tol) << i << "," << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, KernelSizes, testing::ValuesIn(size_cases()),
                         [](const testing::TestParamInfo<size_case>& i) { return std::string(i.param.name); });

class EveryKernel : public DenseKernels, public testing::WithParamInterface<kernel> {};

TEST_P(EveryKernel, OneByOne) {
  const result zero = run(GetParam(), 1, 1, 1, {0.0f}, 0.0f, 4);
  EXPECT_EQ(zero.rank, 0);
  EXPECT_THAT(zero.ipiv, ElementsAre(-1));
  const result two = run(GetParam(), 1, 1, 1, {2.0f}, 0.0f, 4);
  EXPECT_EQ(two.rank, 1);
  EXPECT_THAT(two.ipiv, ElementsAre(1));
  EXPECT_THAT(two.a, ElementsAre(2.0f));
}

// A pivot equal to the tolerance is rejected; one just above it is taken.
TEST_P(EveryKernel, PivotMustExceedTheTolerance) {
  const result at = run(GetParam(), 2, 2, 2, {0.5f, 0.0f, 1.0f, 1.0f}, 0.5f, 4);
  EXPECT_EQ(at.rank, 1);
  EXPECT_THAT(at.ipiv, ElementsAre(1, -1));
  const result above = run(GetParam(), 2, 2, 2, {0.5f, 0.0f, 1.0f, 1.0f}, 0.4f, 4);
  EXPECT_EQ(above.rank, 2);
  EXPECT_THAT(above.ipiv, ElementsAre(1, 2));
}

// A zero first column of a square matrix ends last with -1, the others keep their order.
TEST_P(EveryKernel, ZeroFirstColumnMovesToTheEnd) {
  const int32_t n = 6;
  const auto a0 = make_matrix(n, n, n, 7, {}, {1});
  const result r = run(GetParam(), n, n, n, a0, 0.0f, 2);
  EXPECT_EQ(r.rank, n - 1);
  EXPECT_EQ(r.ipiv[n - 1], -1);
  EXPECT_LT(reconstruction_error(n, n, n, a0, r, GetParam() != kernel::f), 1e-4);
  for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(r.a[static_cast<size_t>(i - 1 + (n - 1) * n)], 0.0f);
}

// More columns than rows: after m pivots the rest are rejected without a search, keep
// their U entries in rows 1 .. m, and record -(m+1).
TEST_P(EveryKernel, ColumnsBeyondTheRowsKeepTheirU) {
  const int32_t m = 3, n = 6;
  const auto a0 = make_matrix(m, n, m, 11, {}, {});
  const result r = run(GetParam(), m, n, m, a0, 0.0f, 2);
  EXPECT_EQ(r.rank, m);
  EXPECT_THAT(std::span(r.ipiv).subspan(m), testing::Each(-(m + 1)));
  EXPECT_LT(reconstruction_error(m, n, m, a0, r, true), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Kernels, EveryKernel, testing::Values(kernel::e, kernel::f, kernel::g),
                         [](const testing::TestParamInfo<kernel>& i) {
                           return std::string(i.param == kernel::e ? "ma50e" : i.param == kernel::f ? "ma50f" : "ma50g");
                         });

// One block: no sgemm, the seconds stay as they were; several blocks add a non-negative time.
TEST_F(DenseKernels, SgemmTimeOnlyWithSeveralBlocks) {
  const auto a0 = make_matrix(40, 40, 40, 3, {}, {});
  EXPECT_EQ(run(kernel::g, 40, 40, 40, a0, 0.0f, 40, 1.5f).sgemm_seconds, 1.5f);
  EXPECT_EQ(run(kernel::g, 40, 40, 40, a0, 0.0f, 128, 1.5f).sgemm_seconds, 1.5f);
  EXPECT_GE(run(kernel::g, 40, 40, 40, a0, 0.0f, 8, 1.5f).sgemm_seconds, 1.5f);
}

}  // namespace
