// The block solves ma50c and ma50h on small factor layouts built by hand: the block's
// matrix is rebuilt from its factors in double precision and the solutions are checked
// against it in both orientations.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../support/capture.h"
#include "core/mzdebg.h"
#include "core/unit_io.h"
#include "lu_fixture.h"
#include "sparse_lu/block_solve.h"
#include "sparse_lu/dense_kernels.h"

namespace {

using BlockSolve = LuTest;
using entries = std::vector<std::pair<int32_t, float>>;  // (row or pivot step, value)

struct sparse_column {
  int32_t pivot_row = 0;  // 0: no pivot, no L entries
  float pivot = 0.0f;
  entries below;          // the column's other L entries
};

struct block_case {
  const char* name;
  int32_t m, n;
  std::vector<sparse_column> sparse;  // the np sparse pivot steps
  std::vector<entries> u;             // per column 1 .. n, its U entries (pivot step, value)
  std::vector<int32_t> dense_rows;    // MF rows, increasing
  std::vector<float> dense;           // the MF x NF full part by columns, before factorisation
  bool singular;
};

// A block's factors in the layout ma50c reads, and its matrix in double precision.
struct block {
  int32_t m = 0, n = 0, np = 0;
  std::vector<float> fact;
  std::vector<int32_t> irnf, iptrl, iptru;
  std::vector<double> a;  // m x n by columns
  double A(int32_t i, int32_t j) const { return a[static_cast<size_t>(i - 1 + (j - 1) * m)]; }
};

block build(const block_case& c) {
  block b;
  b.m = c.m;
  b.n = c.n;
  b.np = static_cast<int32_t>(c.sparse.size());
  const auto mf = static_cast<int32_t>(c.dense_rows.size()), nf = b.n - b.np;
  b.fact = {0.0f, 0.0f};
  b.irnf = {0, mf};
  // The columns of the lower factor (the values the forward substitution removes).
  std::vector<std::vector<double>> low(static_cast<size_t>(b.n), std::vector<double>(static_cast<size_t>(b.m), 0.0));
  for (int32_t j = 1; j <= b.n; ++j) {
    for (auto [p, v] : c.u[static_cast<size_t>(j - 1)]) {
      b.fact.push_back(-v);
      b.irnf.push_back(p);
    }
    b.iptru.push_back(static_cast<int32_t>(b.fact.size()));
    if (j <= b.np && c.sparse[static_cast<size_t>(j - 1)].pivot_row > 0) {
      const sparse_column& s = c.sparse[static_cast<size_t>(j - 1)];
      b.fact.push_back(1.0f / s.pivot);
      b.irnf.push_back(s.pivot_row);
      low[static_cast<size_t>(j - 1)][static_cast<size_t>(s.pivot_row - 1)] = s.pivot;
      for (auto [r, v] : s.below) {
        b.fact.push_back(v);
        b.irnf.push_back(r);
        low[static_cast<size_t>(j - 1)][static_cast<size_t>(r - 1)] = v;
      }
    }
    b.iptrl.push_back(static_cast<int32_t>(b.fact.size()));
  }
  for (int32_t j = 1; j <= nf; ++j)
    for (int32_t i = 1; i <= mf; ++i)
      low[static_cast<size_t>(b.np + j - 1)][static_cast<size_t>(c.dense_rows[static_cast<size_t>(i - 1)] - 1)] =
          c.dense[static_cast<size_t>(i - 1 + (j - 1) * mf)];
  // The full part, factorised by the dense kernel, with its rows and pivot record.
  std::vector<float> d = c.dense;
  std::vector<int32_t> ipiv(static_cast<size_t>(std::max(nf, 0)));
  if (mf > 0 && nf > 0) {
    int32_t rank = 0;
    float seconds = 0.0f;
    sparse_lu::ma50g(mf, nf, d, mf, 2, 0.0f, ipiv, rank, seconds);
  }
  b.fact.insert(b.fact.end(), d.begin(), d.end());
  b.irnf.insert(b.irnf.end(), c.dense_rows.begin(), c.dense_rows.end());
  b.irnf.insert(b.irnf.end(), ipiv.begin(), ipiv.end());
  const size_t len = std::max(b.fact.size(), b.irnf.size());
  b.fact.resize(len, 0.0f);
  b.irnf.resize(len, 0);
  // Column j of the matrix: its own lower-factor column plus U times the earlier ones.
  b.a.assign(static_cast<size_t>(b.m) * static_cast<size_t>(b.n), 0.0);
  for (int32_t j = 1; j <= b.n; ++j) {
    for (int32_t i = 1; i <= b.m; ++i) b.a[static_cast<size_t>(i - 1 + (j - 1) * b.m)] = low[static_cast<size_t>(j - 1)][static_cast<size_t>(i - 1)];
    for (auto [p, v] : c.u[static_cast<size_t>(j - 1)])
      for (int32_t i = 1; i <= b.m; ++i)
        b.a[static_cast<size_t>(i - 1 + (j - 1) * b.m)] += v * low[static_cast<size_t>(p - 1)][static_cast<size_t>(i - 1)];
  }
  return b;
}

struct solved {
  std::vector<float> x;
  std::vector<int32_t> info;
};

solved solve(const block& b, bool trans, const std::vector<float>& rhs, const std::vector<int32_t>& iq, int32_t icntl5,
             int32_t trace_column = 0) {
  const std::vector<int32_t> icntl{6, 6, 0, 0, icntl5, 0, 0};
  const size_t big = static_cast<size_t>(std::max(b.m, b.n));
  solved s{std::vector<float>(big, -9.0f), std::vector<int32_t>(7, 0)};
  std::vector<float> w(big, -9.0f);
  sparse_lu::ma50c(b.m, b.n, icntl, iq, b.np, trans, static_cast<int32_t>(b.fact.size()), b.fact, b.irnf, b.iptrl,
                   b.iptru, rhs, s.x, w, s.info, mzdebg::debg, trace_column);
  s.x.resize(static_cast<size_t>(trans ? b.m : b.n));
  return s;
}

const std::vector<block_case>& block_cases() {
  static const std::vector<block_case> cases{
      {"all_sparse", 3, 3,
       {{2, 2.0f, {{1, 1.0f}, {3, -1.0f}}}, {3, 4.0f, {{1, 0.5f}}}, {1, -3.0f, {}}},
       {{}, {{1, 0.5f}}, {{1, -1.0f}, {2, 2.0f}}}, {}, {}, false},
      {"all_dense", 3, 3, {}, {{}, {}, {}}, {1, 2, 3}, {1.0f, 4.0f, -2.0f, 3.0f, 1.0f, 0.5f, -1.0f, 2.0f, 5.0f}, false},
      {"mixed", 4, 4,
       {{3, 2.0f, {{1, 1.0f}, {4, 0.5f}}}, {1, -1.0f, {{2, 3.0f}}}},
       {{}, {{1, 0.25f}}, {{1, 1.5f}, {2, -0.5f}}, {{2, 1.0f}}}, {2, 4}, {1.0f, 3.0f, 2.0f, -1.0f}, false},
      {"sparse_column_without_pivot", 3, 3,
       {{1, 2.0f, {{2, 1.0f}}}, {}, {2, 5.0f, {{3, 1.0f}}}},
       {{}, {{1, 3.0f}}, {}}, {}, {}, true},
      {"first_column_without_pivot", 2, 2, {{}, {1, 2.0f, {{2, 1.0f}}}}, {{}, {}}, {}, {}, true},
      {"dense_part_rank_deficient", 3, 3,
       {{2, 4.0f, {{1, 1.0f}}}},
       {{}, {{1, 0.5f}}, {{1, -1.0f}}}, {1, 3}, {1.0f, 2.0f, 2.0f, 4.0f}, true},
      {"dense_part_without_rows", 2, 3,
       {{1, 2.0f, {{2, 1.0f}}}, {2, 3.0f, {}}},
       {{}, {{1, 1.0f}}, {{1, 2.0f}, {2, -1.0f}}}, {}, {}, true},
  };
  return cases;
}

class BlockCases : public BlockSolve, public testing::WithParamInterface<block_case> {};

// Both orientations, with and without a column permutation, with the level-2 BLAS and the
// level-1 loops: a nonsingular block gives back the solution its right-hand side was made
// from (in double precision); a singular one solves a consistent system.
TEST_P(BlockCases, SolvesMatchTheMatrix) {
  const block_case& c = GetParam();
  const block b = build(c);
  const auto n = static_cast<size_t>(b.n), m = static_cast<size_t>(b.m);
  std::vector<int32_t> reversed(n);
  for (size_t j = 0; j < n; ++j) reversed[j] = static_cast<int32_t>(n - j);
  for (const bool trans : {false, true}) {
    for (const auto& iq : {std::vector<int32_t>(n, 0), reversed}) {
      const bool permuted = iq[0] > 0;
      // The matrix the caller sees: column j of the block is its column iq(j).
      auto A = [&](int32_t i, int32_t j) { return b.A(i, j); };
      std::vector<double> orig(m * n);
      for (int32_t j = 1; j <= b.n; ++j)
        for (int32_t i = 1; i <= b.m; ++i)
          orig[static_cast<size_t>(i - 1) + static_cast<size_t>((permuted ? iq[static_cast<size_t>(j - 1)] : j) - 1) * m] = A(i, j);
      auto op = [&](const std::vector<double>& v) {  // A v or A^T v
        std::vector<double> r(trans ? n : m, 0.0);
        for (size_t j = 0; j < n; ++j)
          for (size_t i = 0; i < m; ++i) {
            if (trans) r[j] += orig[i + j * m] * v[i];
            else r[i] += orig[i + j * m] * v[j];
          }
        return r;
      };
      // A consistent right-hand side from a chosen solution; a singular block's chosen
      // solution is 0 where its columns (rows when transposed) lack a pivot.
      std::vector<double> chosen(trans ? m : n);
      for (size_t k = 0; k < chosen.size(); ++k) chosen[k] = 1.0 + 0.5 * static_cast<double>(k) * (k % 2 ? -1 : 1);
      const std::vector<double> rhs = op(chosen);
      const std::vector<float> rhs_f(rhs.begin(), rhs.end());
      const std::vector<float> keep = rhs_f;
      const solved blas = solve(b, trans, rhs_f, iq, 128);
      const solved loops = solve(b, trans, rhs_f, iq, 0);
      const std::string where = std::string(trans ? "transposed" : "plain") + (permuted ? ", permuted" : "");
      EXPECT_EQ(rhs_f, keep) << where;
      EXPECT_THAT(blas.info, testing::Each(0)) << where;
      for (size_t k = 0; k < blas.x.size(); ++k) EXPECT_NEAR(blas.x[k], loops.x[k], 1e-5) << where << " " << k;
      if (!c.singular) {
        for (size_t k = 0; k < chosen.size(); ++k) EXPECT_NEAR(blas.x[k], chosen[k], 1e-4) << where << " " << k;
      }
      const std::vector<double> got = op(std::vector<double>(blas.x.begin(), blas.x.end()));
      for (size_t k = 0; k < rhs.size(); ++k) EXPECT_NEAR(got[k], rhs[k], 1e-4) << where << " residual " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BlockCases, testing::ValuesIn(block_cases()),
                         [](const testing::TestParamInfo<block_case>& i) { return std::string(i.param.name); });

// Components of columns without pivot are 0, whatever the right-hand side.
TEST_F(BlockSolve, ColumnsWithoutPivotGiveZero) {
  const std::vector<float> rhs{3.0f, -7.0f, 11.0f};
  const std::vector<int32_t> no_iq(3, 0);
  EXPECT_EQ(solve(build(block_cases()[3]), false, rhs, no_iq, 128).x[1], 0.0f);
  EXPECT_EQ(solve(build(block_cases()[4]), false, rhs, no_iq, 128).x[0], 0.0f);
  const solved no_rows = solve(build(block_cases()[6]), false, rhs, no_iq, 128);
  EXPECT_EQ(no_rows.x[2], 0.0f);
}

// A dense part with every pivot record entry negative has rank 0: all zero, both ways.
TEST_F(BlockSolve, DenseRankZeroGivesZeros) {
  const std::vector<float> a(4, 0.0f);
  const std::vector<int32_t> ipiv{-1, -1};
  for (const bool trans : {false, true})
    for (const int32_t icntl5 : {0, 128}) {
      std::vector<float> b{5.0f, -2.0f};
      sparse_lu::ma50h(trans, 2, 2, a, 2, ipiv, b, icntl5);
      EXPECT_THAT(b, testing::ElementsAre(0.0f, 0.0f));
    }
}

// Bad sizes set INFO(1) = -1 and touch nothing else.
TEST_F(BlockSolve, BadSizesSetTheStatusOnly) {
  const block b = build(block_cases()[0]);
  const std::vector<int32_t> icntl{6, 6, 0, 0, 128, 0, 0}, iq(3, 0);
  const std::vector<float> rhs{1.0f, 2.0f, 3.0f};
  for (const auto& [m, n] : {std::pair{0, 3}, std::pair{3, 0}}) {
    std::vector<float> x(3, -9.0f), w(3, -9.0f);
    std::vector<int32_t> info(7, 5);
    sparse_lu::ma50c(m, n, icntl, iq, b.np, false, 0, b.fact, b.irnf, b.iptrl, b.iptru, rhs, x, w, info, mzdebg::debg,
                     0);
    EXPECT_THAT(info, testing::ElementsAre(-1, 5, 5, 5, 5, 5, 5));
    EXPECT_THAT(x, testing::Each(-9.0f));
  }
}

// Print level 1 writes the error lines of bad sizes to the error unit; level 3 the entry
// lines of a call to the diagnostic unit; level 0 writes nothing.
TEST_F(BlockSolve, PrintLevelsWriteTheirLines) {
  const block b = build(block_cases()[2]);
  const int32_t unit = 77;
  const auto file = dir_ / "ma50c.txt";
  std::string iomsg;
  ASSERT_EQ(unit_io::open(unit, file.string(), unit_io::open_options{}, iomsg), 0) << iomsg;
  const std::vector<int32_t> iq(4, 0);
  const std::vector<float> rhs{1.0f, 2.0f, 3.0f, 4.0f};
  std::vector<float> x(4), w(4);
  std::vector<int32_t> info(7, 0);
  for (const int32_t level : {0, 1, 3}) {
    const std::vector<int32_t> icntl{unit, unit, level, 0, 128, 0, 0};
    sparse_lu::ma50c(0, 4, icntl, iq, b.np, false, 0, b.fact, b.irnf, b.iptrl, b.iptru, rhs, x, w, info,
                     mzdebg::debg, 0);
    sparse_lu::ma50c(4, 4, icntl, iq, b.np, true, 0, b.fact, b.irnf, b.iptrl, b.iptru, rhs, x, w, info,
                     mzdebg::debg, 0);
  }
  ASSERT_EQ(unit_io::close(unit, false), 0);
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "\n **** Error return from MA50C ****\n M =       0 N =       4\n"
            "\n **** Error return from MA50C ****\n M =       0 N =       4\n"
            "\n Entering MA50C with M=     4 N =     4 NP =   2 TRANS = T\n Size of full submatrix    2 by    2\n");
}

// Debug option 24 traces the updates touching the watched column and reports large
// values; the watched column 0 gives the report only; the arithmetic is unchanged.
TEST_F(BlockSolve, TraceOfTheWatchedColumn) {
  const block b = build(block_cases()[2]);
  const std::vector<int32_t> no_iq(4, 0);
  const std::vector<float> rhs{1.0e7f, 2.0f, -3.0f, 4.0f};
  const solved quiet = solve(b, false, rhs, no_iq, 128);
  mzdebg::debg[mzdebg::trace_block_solve] = true;
  solved traced;
  const std::string watched = kopa_test::stdout_of([&] { traced = solve(b, false, rhs, no_iq, 128, 1); });
  EXPECT_EQ(traced.x, quiet.x);
  // Column 1: its pivot (position 3, row 3) and its entry in row 1 (position 4); row 1's
  // U entries in column 2 (position 6, sparse) and column 3 (position 9, dense).
  std::vector<std::string> lines;
  for (const std::string& line : kopa_test::split_lines(watched))
    if (line.find("Case") != std::string::npos) lines.push_back(line);
  ASSERT_EQ(lines.size(), 8u) << watched;
  const char* const starts[] = {"MA50C. Case 0. When I=X0ImpDRelColNo, IA1=3, IRNF(IA1)=3, X(I)=",
                                "MA50C. Case 0. When I=X0ImpDRelColNo, IA1=3, IRNF(IA1)=3, W(IRNF(IA1))=",
                                "MA50C. Case 1. I=1, II=4, FACT(II)=",
                                "MA50C. Case 1. I=1, II=4, W(X0ImpDRelColNo)=",
                                "MA50C. Case 2. II=9, FACT(II)=",
                                "MA50C. Case 2. II=9, J=3, X(X0ImpDRelColNo)=",
                                "MA50C. Case 3. II=6, FACT(II)=",
                                "MA50C. Case 3. II=6, J=2, X(X0ImpDRelColNo)="};
  for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k].find(starts[k]), 1u) << lines[k];
  const std::string none = kopa_test::stdout_of([&] { solve(b, false, rhs, no_iq, 128, 0); });
  EXPECT_EQ(none.find("Case"), std::string::npos) << none;
  EXPECT_THAT(none, testing::HasSubstr("MA50C. Large value. I="));
  const std::string transposed = kopa_test::stdout_of([&] { solve(b, true, rhs, no_iq, 128, 1); });
  EXPECT_EQ(transposed, "");
}

}  // namespace
