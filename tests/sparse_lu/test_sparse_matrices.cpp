// The generated test matrices have the patterns they claim: square, each position once,
// a full diagonal where the family has one, structurally regular (a full matching) or
// singular as the variant says, numerically singular where it should be, and the same
// for the same seed.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "../support/sparse_matrices.h"

namespace {

using sparse_matrices::coo_matrix;

// Size of a maximum matching of rows to columns (augmenting paths; small matrices).
int32_t structural_rank(const coo_matrix& m) {
  // Slot 0 of both tables stays unused, so the 1-based rows and columns index them directly. In
  // row_of_col a 0 therefore means that the column is still free.
  std::vector<std::vector<int32_t>> cols_of_row(static_cast<size_t>(m.n) + 1);
  for (size_t k = 0; k < m.row.size(); ++k) cols_of_row[static_cast<size_t>(m.row[k])].push_back(m.col[k]);
  std::vector<int32_t> row_of_col(static_cast<size_t>(m.n) + 1, 0);
  int32_t rank = 0;
  for (int32_t r = 1; r <= m.n; ++r) {
    // The marks start afresh for each row but are shared by the whole recursion below it, so one
    // search tries a column at most once and must end.
    std::vector<bool> seen(static_cast<size_t>(m.n) + 1, false);
    // A std::function rather than auto, because the lambda calls itself by name.
    std::function<bool(int32_t)> augment = [&](int32_t i) {
      for (const int32_t c : cols_of_row[static_cast<size_t>(i)]) {
        if (seen[static_cast<size_t>(c)]) continue;
        seen[static_cast<size_t>(c)] = true;
        // A taken column can still be had if its present row finds another. With lists 1: {1, 2}
        // and 2: {1}, row 1 takes column 1; row 2 then sends row 1 on to column 2 and takes column
        // 1, which gives rank 2.
        if (row_of_col[static_cast<size_t>(c)] == 0 || augment(row_of_col[static_cast<size_t>(c)])) {
          row_of_col[static_cast<size_t>(c)] = i;
          return true;
        }
      }
      return false;
    };
    rank += augment(r);
  }
  return rank;
}

// The smallest pivot of a dense LU with partial pivoting, relative to the largest entry.
double smallest_relative_pivot(const coo_matrix& m) {
  const auto n = static_cast<size_t>(m.n);
  std::vector<double> a(n * n, 0.0);
  double big = 0.0;
  for (size_t k = 0; k < m.row.size(); ++k) {
    // Stored by rows and 0-based. The assignment does not add up repeated positions, so the result
    // relies on each position occurring once.
    a[static_cast<size_t>(m.row[k] - 1) * n + static_cast<size_t>(m.col[k] - 1)] = m.value[k];
    big = std::max(big, std::fabs(static_cast<double>(m.value[k])));
  }
  double smallest = INFINITY;
  for (size_t j = 0; j < n; ++j) {
    size_t p = j;
    for (size_t i = j + 1; i < n; ++i)
      if (std::fabs(a[i * n + j]) > std::fabs(a[p * n + j])) p = i;
    // Whole rows are swapped, including the part left of column j that later steps no longer read.
    for (size_t c = 0; c < n; ++c) std::swap(a[j * n + c], a[p * n + c]);
    const double piv = a[j * n + j];
    smallest = std::min(smallest, std::fabs(piv) / big);
    // With a zero pivot the largest candidate was zero, so the column has nothing to eliminate
    // below the diagonal. Going on avoids dividing by zero, and smallest is already 0.
    if (piv == 0.0) continue;
    for (size_t i = j + 1; i < n; ++i) {
      const double f = a[i * n + j] / piv;
      if (f != 0.0)
        for (size_t c = j; c < n; ++c) a[i * n + c] -= f * a[j * n + c];
    }
  }
  return smallest;
}

struct family {
  const char* name;
  std::function<coo_matrix(uint64_t)> make;
  // False only means that the diagonal is not checked, not that it must have gaps.
  bool full_diagonal;
};

const std::vector<family>& families() {
  static const std::vector<family> f = {
      {"sage", [](uint64_t s) { return sparse_matrices::sage_lhs(3, 2, 2, s); }, false},
      {"economic", [](uint64_t s) { return sparse_matrices::economic(60, s); }, true},
      {"circuit", [](uint64_t s) { return sparse_matrices::circuit(80, s); }, true},
      {"convection_diffusion", [](uint64_t s) { return sparse_matrices::convection_diffusion(8, s); }, true},
      {"recursive_dynamic", [](uint64_t s) { return sparse_matrices::recursive_dynamic(120, s); }, true},
      {"trade", [](uint64_t s) { return sparse_matrices::trade(96, s); }, true},
      {"dense_columns", [](uint64_t s) { return sparse_matrices::dense_columns(80, s); }, true},
      {"power_law", [](uint64_t s) { return sparse_matrices::power_law(80, s); }, true},
  };
  return f;
}

// A failed ASSERT leaves only this helper; the calling test carries on with its next check.
void expect_square_and_once(const coo_matrix& m, const std::string& what) {
  ASSERT_EQ(m.row.size(), m.col.size()) << what;
  ASSERT_EQ(m.row.size(), m.value.size()) << what;
  std::set<std::pair<int32_t, int32_t>> seen;
  for (size_t k = 0; k < m.row.size(); ++k) {
    ASSERT_TRUE(m.row[k] >= 1 && m.row[k] <= m.n && m.col[k] >= 1 && m.col[k] <= m.n) << what << " entry " << k;
    ASSERT_TRUE(seen.insert({m.row[k], m.col[k]}).second) << what << ": (" << m.row[k] << ", " << m.col[k] << ") twice";
    ASSERT_TRUE(std::isfinite(m.value[k])) << what;
  }
}

// Counting nonzero diagonal entries proves a full diagonal only if no position repeats, which
// expect_square_and_once checks first.
bool full_diagonal(const coo_matrix& m) {
  int32_t d = 0;
  for (size_t k = 0; k < m.row.size(); ++k) d += m.row[k] == m.col[k] && m.value[k] != 0.0f;
  return d == m.n;
}

TEST(SparseMatrices, FamiliesHaveTheirPatterns) {
  for (const auto& f : families()) {
    const coo_matrix m = f.make(11);
    const std::string what = f.name;
    expect_square_and_once(m, what);
    EXPECT_GE(m.n, 10) << what;
    if (f.full_diagonal) {
      EXPECT_TRUE(full_diagonal(m)) << what;
    }
    EXPECT_EQ(structural_rank(m), m.n) << what;
    EXPECT_GT(smallest_relative_pivot(m), 1e-7) << what;

    // Singular through its values alone: the full matching must survive while a pivot falls below
    // 1e-12, far under the 1e-7 that the regular matrix has to exceed.
    const coo_matrix ns = sparse_matrices::numerically_singular(m, 3);
    expect_square_and_once(ns, what + " numerically singular");
    EXPECT_EQ(structural_rank(ns), ns.n) << what;
    if (f.full_diagonal) {
      EXPECT_TRUE(full_diagonal(ns)) << what;
    }
    EXPECT_LT(smallest_relative_pivot(ns), 1e-12) << what;

    // Here the pattern itself must lack a full matching, whatever the values are.
    const coo_matrix ss = sparse_matrices::structurally_singular(m, 3);
    expect_square_and_once(ss, what + " structurally singular");
    EXPECT_LT(structural_rank(ss), ss.n) << what;
  }
}

TEST(SparseMatrices, SameSeedSameMatrix) {
  for (const auto& f : families()) {
    const coo_matrix a = f.make(5), b = f.make(5), c = f.make(6);
    EXPECT_EQ(a.row, b.row) << f.name;
    EXPECT_EQ(a.col, b.col) << f.name;
    EXPECT_EQ(a.value, b.value) << f.name;
    // Another seed may keep the pattern and change only the values, so a difference in one of the
    // three arrays is enough.
    EXPECT_TRUE(a.row != c.row || a.col != c.col || a.value != c.value) << f.name;
  }
}

TEST(SparseMatrices, SizesAndColumnForm) {
  // sage: N^2 + N (F + U + 3) + F + U + 2 rows.
  EXPECT_EQ(sparse_matrices::sage_lhs(5, 3, 2).n, 25 + 5 * 8 + 3 + 2 + 2);
  const auto cd = sparse_matrices::convection_diffusion(10, 1);
  EXPECT_EQ(cd.n, 100);
  // This is the count of a five-point stencil on a 10 x 10 grid: 500 entries less 10 missing
  // neighbours on each of the four sides, 460 in all.
  EXPECT_EQ(cd.entries(), 5 * 100 - 4 * 10);
  // The economic family's share rows are dense.
  const auto e = sparse_matrices::economic(50, 1, 8, 2);
  int64_t last_row = 0;
  for (const int32_t r : e.row) last_row += r == 50;
  EXPECT_EQ(last_row, 50);

  const auto c = sparse_matrices::to_columns(cd);
  // One start per column plus an end mark, all 1-based: column j occupies positions start[j - 1]
  // to start[j] - 1, and the end mark is 461 here.
  ASSERT_EQ(c.start.size(), 101u);
  EXPECT_EQ(c.start.front(), 1);
  EXPECT_EQ(c.start.back(), cd.entries() + 1);
  // Entries p and p + 1 are compared only within one column, so columns with fewer than two
  // entries are passed over. The strict comparison also rules out a repeated row.
  for (int32_t j = 1; j <= c.n; ++j)
    for (int64_t p = c.start[static_cast<size_t>(j - 1)]; p + 1 < c.start[static_cast<size_t>(j)]; ++p)
      ASSERT_LT(c.row[static_cast<size_t>(p - 1)], c.row[static_cast<size_t>(p)]) << "column " << j;
}

}  // namespace
