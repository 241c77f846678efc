// Solving with factors in the older MA28 layout, in both orientations, against a dense
// double-precision solve of the matrix the factors stand for.
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "lu_fixture.h"
#include "lu_pipeline.h"
#include "sparse_lu/older_factors.h"

using testing::HasSubstr;

namespace {

using kopa_test::expect_captured_stop;

using OlderFactors = LuTest;

using entries = std::vector<std::pair<int32_t, float>>;  // (permuted column, value)

// One row of the permuted matrix: its off-diagonal entries, its stored L entries (added
// in the elimination: the multipliers negated), its pivot and its U entries.
struct row_spec {
  entries off, l;
  float pivot = 0.0f;
  entries u;
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Factors in the MA28 layout and the dense n x n matrix they stand for (by rows, in
// the unpermuted numbering).
struct ma28_factors {
  int32_t n = 0;
  std::vector<float> a;
  std::vector<int32_t> icn, ikeep;
  std::array<int32_t, 2> idisp{};
  std::vector<double> dense;
  int32_t licn() const { return static_cast<int32_t>(a.size()); }
};

// ip(i): the unpermuted row of permuted row i; iq(i): the unpermuted column of permuted
// column i (negative for a row without pivot); block_ends: the rows that end a block
// (their IP stored negative; the last row's stays positive). Without off-diagonal blocks
// (one_block) LENOFF(1) is -1, and the off-diagonal part holds NaNs and the other rows
// claim entries there, which the solve must not touch.
ma28_factors build(const std::vector<row_spec>& rows, const std::vector<int32_t>& ip, const std::vector<int32_t>& iq,
                   const std::vector<int32_t>& block_ends, bool one_block) {
  const auto n = static_cast<int32_t>(rows.size());
  ma28_factors f;
  f.n = n;
  f.ikeep.assign(5 * static_cast<size_t>(n), 0);
  auto K = [&](int32_t i, int32_t c) -> int32_t& { return f.ikeep[static_cast<size_t>((c - 1) * n + i - 1)]; };
  auto put = [&](const entries& e) {
    for (const auto& [j, v] : e) {
      f.a.push_back(v);
      f.icn.push_back(j);
    }
  };
  for (int32_t i = 1; i <= n; ++i) {
    const row_spec& r = rows[static_cast<size_t>(i - 1)];
    if (one_block) {
      K(i, 5) = i == 1 ? -1 : 1;
    } else {
      K(i, 5) = static_cast<int32_t>(r.off.size());
      put(r.off);
    }
  }
  if (one_block) put({{1, nan}, {2, nan}});
  f.idisp[0] = static_cast<int32_t>(f.a.size()) + 1;
  for (int32_t i = 1; i <= n; ++i) {
    const row_spec& r = rows[static_cast<size_t>(i - 1)];
    const bool singular = iq[static_cast<size_t>(i - 1)] <= 0;
    put(r.l);
    if (!singular) put({{i, r.pivot}});
    put(r.u);
    K(i, 1) = static_cast<int32_t>(r.l.size() + r.u.size()) + (singular ? 0 : 1);
    K(i, 4) = static_cast<int32_t>(r.l.size());
    const bool ends = std::find(block_ends.begin(), block_ends.end(), i) != block_ends.end();
    K(i, 2) = ends && i < n ? -ip[static_cast<size_t>(i - 1)] : ip[static_cast<size_t>(i - 1)];
    K(i, 3) = iq[static_cast<size_t>(i - 1)];
  }
  f.idisp[1] = static_cast<int32_t>(f.a.size());
  // M = O + L U with L = I - (stored L) and U the pivots and U entries, by permuted rows.
  const auto nn = static_cast<size_t>(n);
  std::vector<double> lower(nn * nn, 0.0), upper(nn * nn, 0.0), m(nn * nn, 0.0);
  for (size_t i = 0; i < nn; ++i) {
    const row_spec& r = rows[i];
    lower[i * nn + i] = 1.0;
    for (const auto& [j, v] : r.l) lower[i * nn + static_cast<size_t>(j - 1)] = -double{v};
    if (iq[i] > 0) upper[i * nn + i] = r.pivot;
    for (const auto& [j, v] : r.u) upper[i * nn + static_cast<size_t>(j - 1)] = v;
    if (!one_block)
      for (const auto& [j, v] : r.off) m[i * nn + static_cast<size_t>(j - 1)] = v;
  }
  for (size_t i = 0; i < nn; ++i)
    for (size_t k = 0; k < nn; ++k)
      for (size_t j = 0; j < nn; ++j) m[i * nn + j] += lower[i * nn + k] * upper[k * nn + j];
  f.dense.assign(nn * nn, 0.0);
  for (size_t i = 0; i < nn; ++i)
    for (size_t j = 0; j < nn; ++j)
      f.dense[static_cast<size_t>(ip[i] - 1) * nn + static_cast<size_t>(std::abs(iq[j]) - 1)] = m[i * nn + j];
  return f;
}

// Solves A x = b (or A' x = b) in double.
std::vector<double> dense_solve(std::vector<double> a, std::vector<double> b, size_t n, bool transpose) {
  if (transpose)
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) std::swap(a[i * n + j], a[j * n + i]);
  return lu_pipeline::dense_solve(std::move(a), std::move(b), n);
}

// Solves through ma28c in both orientations and compares with the dense solve; IKEEP
// (and so IP) is unchanged, and nothing is dropped.
void expect_dense_solution(const ma28_factors& f, const std::vector<float>& b) {
  ma28g::ma28g_vars.idisp = f.idisp;
  for (const int32_t mtype : {1, 2}) {
    SCOPED_TRACE(mtype == 1 ? "A x = b" : "A' x = b");
    const auto ikeep = f.ikeep;
    std::vector<float> x = b, w(static_cast<size_t>(f.n), -7.0f);
    ma28f::ma28f_vars.resid = -1.0f;
    sparse_lu::ma28c(f.n, f.a, f.licn(), f.icn, f.ikeep, x, w, mtype);
    const auto expected = dense_solve(f.dense, std::vector<double>(b.begin(), b.end()), static_cast<size_t>(f.n), mtype != 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(x[i], expected[i], 1e-5 * (1.0 + std::fabs(expected[i]))) << "x(" << i + 1 << ")";
    EXPECT_EQ(f.ikeep, ikeep);
    EXPECT_EQ(ma28f::ma28f_vars.resid, 0.0f);
  }
}

TEST_F(OlderFactors, OneBlockSolvesWithoutTheOffDiagonalPart) {
  // A 4 x 4 block with L and U entries, rows and columns permuted; LENOFF(1) = -1, while
  // the other rows' LENOFF and the positions before IDISP(1) hold what must not be read.
  const std::vector<row_spec> rows{
      {{}, {}, 4.0f, {{2, 1.0f}, {4, -0.5f}}},
      {{}, {{1, -0.25f}}, 3.0f, {{3, 0.75f}}},
      {{}, {{2, 0.5f}}, -2.5f, {{4, 1.25f}}},
      {{}, {{1, 0.2f}, {3, -0.4f}}, 5.0f, {}},
  };
  const auto f = build(rows, {3, 1, 4, 2}, {2, 4, 1, 3}, {4}, true);
  expect_dense_solution(f, {1.0f, -2.0f, 0.5f, 3.0f});
}

TEST_F(OlderFactors, BlocksWithOffDiagonalEntriesSolveInBothOrientations) {
  // Blocks of 2, 1 and 3 rows; the later blocks' rows reach back into earlier blocks.
  const std::vector<row_spec> rows{
      {{}, {}, 2.0f, {{2, 0.5f}}},
      {{}, {{1, 0.5f}}, -3.0f, {}},
      {{{1, 1.5f}, {2, -0.5f}}, {}, 4.0f, {}},
      {{{3, 2.0f}}, {}, 1.5f, {{5, 0.25f}, {6, -1.0f}}},
      {{{1, -1.0f}}, {{4, -0.5f}}, 2.5f, {{6, 0.5f}}},
      {{{2, 0.75f}, {3, 0.5f}}, {{4, 0.25f}, {5, 1.0f}}, -4.0f, {}},
  };
  const auto f = build(rows, {2, 5, 1, 6, 3, 4}, {6, 1, 3, 5, 2, 4}, {2, 3, 6}, false);
  expect_dense_solution(f, {1.0f, 2.0f, -1.0f, 0.5f, 3.0f, -2.0f});
  // Zeros in the leading rows: those rows' updates are skipped, the result is the same.
  expect_dense_solution(f, {0.0f, 0.0f, 0.0f, 0.5f, 3.0f, -2.0f});
  expect_dense_solution(f, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f});
}

TEST_F(OlderFactors, LastRowOfABlockEndsItWhateverTheSignOfIp) {
  // Two blocks whose last row's IP is stored negative as well: the solve is the same and
  // IP comes back as it was.
  const std::vector<row_spec> rows{
      {{}, {}, 2.0f, {}},
      {{{1, 1.0f}}, {}, 4.0f, {{3, 1.0f}}},
      {{{1, -2.0f}}, {{2, 0.5f}}, 3.0f, {}},
  };
  auto f = build(rows, {2, 3, 1}, {3, 1, 2}, {1, 3}, false);
  f.ikeep[static_cast<size_t>(f.n + f.n - 1)] = -f.ikeep[static_cast<size_t>(f.n + f.n - 1)];
  expect_dense_solution(f, {1.0f, -1.0f, 2.0f});
}

// A 3 x 3 system whose second block's last row has no pivot: its component is dropped
// (0 in the solution, its magnitude in mresid and resid) and the rest is solved.
TEST_F(OlderFactors, SingularRowIsDroppedAndReported) {
  const float p1 = 2.0f, p2 = 4.0f, o21 = 1.5f, u23 = 0.5f, s32 = -0.25f;
  const std::vector<row_spec> rows{
      {{}, {}, p1, {}},
      {{{1, o21}}, {}, p2, {{3, u23}}},
      {{}, {{2, s32}}, 0.0f, {}},
  };
  const auto f = build(rows, {1, 2, 3}, {1, 2, -3}, {1, 3}, false);
  ma28g::ma28g_vars.idisp = f.idisp;
  const double b1 = 3.0, b2 = -1.0, b3 = 2.0;
  struct case_t {
    int32_t mtype;
    std::array<double, 3> x;
    double dropped;
  };
  // A x = b: x1 = b1/p1, w2 = b2 - o21 x1, w3 = b3 + s32 w2 is dropped, x2 = w2/p2.
  const double x1 = b1 / p1, w2 = b2 - o21 * x1;
  // A' x = b: z2 = b2/p2, b3 - u23 z2 is dropped, z1 = (b1 - o21 z2)/p1.
  const double z2 = b2 / p2;
  for (const case_t& c : {case_t{1, {x1, w2 / p2, 0.0}, std::fabs(b3 + s32 * w2)},
                          case_t{2, {(b1 - o21 * z2) / p1, z2, 0.0}, std::fabs(b3 - u23 * z2)}}) {
    SCOPED_TRACE(c.mtype);
    std::vector<float> x{static_cast<float>(b1), static_cast<float>(b2), static_cast<float>(b3)}, w(3);
    const auto ikeep = f.ikeep;
    sparse_lu::ma28c(f.n, f.a, f.licn(), f.icn, f.ikeep, x, w, c.mtype);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(x[i], c.x[i], 1e-6) << "x(" << i + 1 << ")";
    EXPECT_EQ(x[2], 0.0f);
    EXPECT_NEAR(ma30h::ma30h_vars.mresid, c.dropped, 1e-6);
    EXPECT_GT(ma30h::ma30h_vars.mresid, 0.0f);
    EXPECT_EQ(ma28f::ma28f_vars.resid, ma30h::ma30h_vars.mresid);
    EXPECT_EQ(f.ikeep, ikeep);
  }
  // A regular solve afterwards reports nothing dropped.
  std::vector<float> x{0.0f, 0.0f, 0.0f}, w(3);
  sparse_lu::ma28c(f.n, f.a, f.licn(), f.icn, f.ikeep, x, w, 1);
  EXPECT_EQ(ma28f::ma28f_vars.resid, 0.0f);
}

// Two rows without pivot, each a block of its own: both components are dropped and
// mresid keeps the larger magnitude, whichever is dropped last.
TEST_F(OlderFactors, MresidIsTheLargestDroppedMagnitude) {
  const auto f = build({{}, {}}, {1, 2}, {-1, -2}, {1, 2}, false);
  ma28g::ma28g_vars.idisp = f.idisp;
  for (const int32_t mtype : {1, 2})
    for (const std::vector<float>& b : {std::vector<float>{5.0f, -1.0f}, std::vector<float>{1.0f, -5.0f}}) {
      SCOPED_TRACE(testing::Message() << "mtype " << mtype << ", b " << b[0] << " " << b[1]);
      std::vector<float> x = b, w(2);
      sparse_lu::ma28c(f.n, f.a, f.licn(), f.icn, f.ikeep, x, w, mtype);
      EXPECT_EQ(x, std::vector<float>(2, 0.0f));
      EXPECT_EQ(ma28f::ma28f_vars.resid, 5.0f);
    }
  // In the transposed solve a row without pivot ends the block's forward pass: the rows
  // after it are dropped with it, even one that has a pivot.
  const auto g = build({{}, {{}, {}, 2.0f, {}}}, {1, 2}, {-1, 2}, {2}, false);
  ma28g::ma28g_vars.idisp = g.idisp;
  std::vector<float> x{3.0f, 4.0f}, w(2);
  sparse_lu::ma28c(g.n, g.a, g.licn(), g.icn, g.ikeep, x, w, 2);
  EXPECT_EQ(x, std::vector<float>(2, 0.0f));
  EXPECT_EQ(ma28f::ma28f_vars.resid, 4.0f);
}

TEST_F(OlderFactors, DamagedLayoutStopsBeforeReadingOutsideTheArrays) {
  const std::vector<row_spec> rows{
      {{}, {}, 2.0f, {{2, 1.0f}}},
      {{{1, 1.0f}}, {}, 4.0f, {}},
  };
  const auto good = build(rows, {1, 2}, {1, 2}, {1, 2}, false);
  struct case_t {
    const char* what;
    int32_t row, column, value;  // IKEEP(row, column) = value; column 0: IDISP(row) = value
    const char* text;
  };
  for (const case_t& c : {case_t{"IDISP(2) beyond LICN", 2, 0, 99, "E-IDISP outside the factor arrays"},
                          case_t{"row longer than the LU part", 2, 1, 5, "E-Factor rows longer than their parts of A"},
                          case_t{"L longer than the row", 1, 4, 3, "E-Row lengths of the factors out of range"},
                          case_t{"off-diagonal part too long", 2, 5, 4, "E-Factor rows longer than their parts of A"},
                          case_t{"negative off-diagonal length", 2, 5, -1, "E-Off-diagonal row length below 0"}}) {
    SCOPED_TRACE(c.what);
    auto f = good;
    if (c.column == 0)
      f.idisp[static_cast<size_t>(c.row - 1)] = c.value;
    else
      f.ikeep[static_cast<size_t>((c.column - 1) * f.n + c.row - 1)] = c.value;
    ma28g::ma28g_vars.idisp = f.idisp;
    std::vector<float> x{1.0f, 1.0f}, w(2);
    const auto r = expect_captured_stop([&] { sparse_lu::ma28c(f.n, f.a, f.licn(), f.icn, f.ikeep, x, w, 1); });
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_EQ(r.exit_code, 4);
    fresh();
  }
}

}  // namespace
