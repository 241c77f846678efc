// The pivot search of one block: pivot sequences known by hand (threshold, Markowitz
// cost, dense columns, reuse, zero columns), the guards against zero denominators, and a
// seeded random sample whose sequences are replayed with dense Gaussian elimination in
// double precision, where every pivot must pass the threshold test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "command_file/sim_settings.h"
#include "sparse_lu/pivot_search.h"
#include "../support/capture.h"
#include "../support/run_state.h"
#include "../support/stops.h"

namespace {

using ma50flo_types::block_vectors;
namespace search = sparse_lu::m_ma50flo;

struct entry {
  int32_t r, c;
  float v;
};
struct block {
  int32_t m = 0, n = 0;
  std::vector<entry> e;  // stored entries, explicit zeros included
};

// A block from its rows; the nonzeros are stored.
block from_rows(const std::vector<std::vector<float>>& rows) {
  block b;
  b.m = static_cast<int32_t>(rows.size());
  b.n = b.m ? static_cast<int32_t>(rows[0].size()) : 0;
  for (int32_t r = 0; r < b.m; ++r)
    for (int32_t c = 0; c < b.n; ++c)
      if (rows[r][c] != 0.0f) b.e.push_back({r + 1, c + 1, rows[r][c]});
  return b;
}

// The block's vectors, loaded from column-start form with the rows of a column shuffled.
void load(block_vectors& v, const block& b) {
  std::vector<entry> e = b.e;
  std::stable_sort(e.begin(), e.end(), [](const entry& x, const entry& y) { return x.c < y.c; });
  for (size_t k = 0; k + 1 < e.size(); k += 2)
    if (e[k].c == e[k + 1].c) std::swap(e[k], e[k + 1]);
  std::vector<int32_t> rows, starts(static_cast<size_t>(b.n));
  std::vector<float> vals;
  size_t k = 0;
  for (int32_t c = 1; c <= b.n; ++c) {
    starts[static_cast<size_t>(c - 1)] = static_cast<int32_t>(k) + 1;
    for (; k < e.size() && e[k].c == c; ++k) {
      rows.push_back(e[k].r);
      vals.push_back(e[k].v);
    }
  }
  ma50flo_methods::convert_hsl(v, b.m, b.n, static_cast<int32_t>(e.size()), rows, starts, vals);
}

struct result {
  std::vector<int32_t> ip, iq;
  int32_t np = 0, nnum_sing = 0;
  std::string out;
};

class PivotSearch : public kopa_test::run_state {
 protected:
  void SetUp() override {
    run_state::SetUp();
    m_ma50flo.pivs.resize(4);
  }

  // A fresh run between the cases of a table.
  static void fresh() {
    state_registry::reset_all();
    kopa_test::set_startup_store();
    m_ma50flo.pivs.resize(4);
  }

  // One search of block iblock through the entry, with its output.
  result search(const block& b, float u, int32_t iblock = 1) {
    block_vectors v;
    load(v, b);
    result r;
    r.ip.assign(static_cast<size_t>(b.m) + 1, 0);
    r.iq.assign(static_cast<size_t>(b.n) + 1, 0);
    sparse_lu::pivot_search_work w;
    r.out = kopa_test::stdout_of([&] { search::ma50_flo(v, b.m, b.n, r.ip, r.iq, r.np, r.nnum_sing, iblock, u, w, ::m_ma50flo); });
    return r;
  }

  // The saved pivots of a block as (row, column) pairs.
  static std::vector<std::pair<int32_t, int32_t>> saved(int32_t iblock = 1) {
    const pivot_save& p = m_ma50flo.pivs[static_cast<size_t>(iblock)];
    std::vector<std::pair<int32_t, int32_t>> s;
    for (int32_t k = 1; k <= p.nselect; ++k) s.emplace_back(p.ipiv[static_cast<size_t>(k)], p.jpiv[static_cast<size_t>(k)]);
    return s;
  }

  static void save(const std::vector<std::pair<int32_t, int32_t>>& seq, int32_t iblock = 1) {
    pivot_save& p = m_ma50flo.pivs[static_cast<size_t>(iblock)];
    p.nselect = static_cast<int32_t>(seq.size());
    p.ipiv.assign(seq.size() + 1, 0);
    p.jpiv.assign(seq.size() + 1, 0);
    for (size_t k = 0; k < seq.size(); ++k) {
      p.ipiv[k + 1] = seq[k].first;
      p.jpiv[k + 1] = seq[k].second;
    }
    m_ma50flo.attempt_reuse = true;
  }
};

// ip and iq are permutations, and the np pivots, replayed in double precision, each pass
// the threshold test against the largest entry of its column among the rows not yet
// pivoted (float work in the search: a relative slack of 1e-3).
void expect_valid_order(const block& b, const result& o, float u, const std::string& label) {
  SCOPED_TRACE(label);
  std::vector<int32_t> p(o.ip.begin() + 1, o.ip.end()), q(o.iq.begin() + 1, o.iq.end());
  std::sort(p.begin(), p.end());
  std::sort(q.begin(), q.end());
  std::vector<int32_t> rows(static_cast<size_t>(b.m)), cols(static_cast<size_t>(b.n));
  std::iota(rows.begin(), rows.end(), 1);
  std::iota(cols.begin(), cols.end(), 1);
  ASSERT_EQ(p, rows);
  ASSERT_EQ(q, cols);
  std::vector<std::vector<double>> a(static_cast<size_t>(b.m) + 1, std::vector<double>(static_cast<size_t>(b.n) + 1, 0.0));
  double scale = 0.0;
  for (const entry& x : b.e) {
    a[x.r][x.c] = x.v;
    scale = std::max(scale, std::fabs(static_cast<double>(x.v)));
  }
  std::vector<int32_t> row_at(static_cast<size_t>(b.m) + 1, 0);
  for (int32_t r = 1; r <= b.m; ++r) row_at[static_cast<size_t>(o.ip[r])] = r;
  std::vector<bool> done(static_cast<size_t>(b.m) + 1, false);
  for (int32_t k = 1; k <= o.np; ++k) {
    const int32_t r = row_at[k], c = o.iq[k];
    double mx = 0.0;
    for (int32_t w = 1; w <= b.m; ++w)
      if (!done[w]) mx = std::max(mx, std::fabs(a[w][c]));
    const double piv = a[r][c];
    ASSERT_NE(piv, 0.0) << "pivot " << k << " at (" << r << ", " << c << ")";
    ASSERT_GE(std::fabs(piv), u * mx * (1.0 - 1e-3) - 1e-5 * scale) << "pivot " << k << " at (" << r << ", " << c << ")";
    done[r] = true;
    for (int32_t w = 1; w <= b.m; ++w) {
      if (done[w] || a[w][c] == 0.0) continue;
      const double f = a[w][c] / piv;
      for (int32_t j = 1; j <= b.n; ++j) a[w][j] -= f * a[r][j];
    }
  }
}

TEST_F(PivotSearch, OneByOneBlock) {
  const result r = search(from_rows({{2.0f}}), 0.1f);
  EXPECT_EQ(r.np, 1);
  EXPECT_EQ(r.iq, std::vector<int32_t>({0, 1}));
  EXPECT_EQ(r.ip, std::vector<int32_t>({0, 1}));
  EXPECT_EQ(m_ma50flo.pivs[1].nselect, 1);
  EXPECT_EQ(r.out, "");
}

// Rows: r1 [0.01 0 0 0], r2 [1 2 0 1], r3 [0 1 3 0], r4 [0 0 1 2]. The cheapest entry is
// (1,1), but it is small in its column; the threshold leaves the Markowitz choice (3,3),
// and a search of depth 1 stops at column 1 with (2,1).
// Rows: r1 [1 1 1], r2 [0.5 1 0], r3 [0 1 0.25]: the Markowitz cost picks (2,1) over the
// column's largest entry (1,1) until the threshold rejects 0.5.
TEST_F(PivotSearch, ThresholdAndMarkowitzCostChooseTheFirstPivot) {
  const block small_first = from_rows({{0.01f, 0, 0, 0}, {1, 2, 0, 1}, {0, 1, 3, 0}, {0, 0, 1, 2}});
  const block cheap_not_largest = from_rows({{1, 1, 1}, {0.5f, 1, 0}, {0, 1, 0.25f}});
  struct case_t {
    const char* label;
    const block& b;
    float u;
    int32_t depth;
    std::pair<int32_t, int32_t> first;
  };
  const std::vector<case_t> cases{
      {"threshold rejects the small entry", small_first, 0.1f, 256, {3, 3}},
      {"no threshold to speak of", small_first, 0.001f, 256, {1, 1}},
      {"depth 1 stops at the first column", small_first, 0.1f, 1, {2, 1}},
      {"Markowitz cost over the largest entry", cheap_not_largest, 0.1f, 256, {2, 1}},
      {"threshold above the cheaper entry", cheap_not_largest, 0.6f, 256, {1, 1}},
  };
  for (const case_t& c : cases) {
    fresh();
    m_ma50flo.lu_max_search = c.depth;
    const result r = search(c.b, c.u);
    ASSERT_FALSE(saved().empty()) << c.label;
    EXPECT_EQ(saved().front(), c.first) << c.label;
    EXPECT_EQ(r.np, c.b.n) << c.label;
    EXPECT_EQ(r.nnum_sing, 0) << c.label;
    expect_valid_order(c.b, r, c.u, c.label);
  }
}

// A diagonal block with a full last column: once the first pivot touches it, 39 entries
// over 39 remaining rows is dense, so it is screened out to the end and its last row,
// left empty, follows it; with the limit 1, or no screening allowed, it is pivoted.
TEST_F(PivotSearch, ADenseColumnIsScreenedOut) {
  const int32_t n = 40;
  std::vector<std::vector<float>> rows(n, std::vector<float>(n, 0.0f));
  for (int32_t i = 0; i < n; ++i) {
    rows[i][i] = 2.0f;
    rows[i][n - 1] = i == n - 1 ? 2.0f : 1.0f;
  }
  const block b = from_rows(rows);
  struct case_t {
    float eps;
    int32_t max_dense;
    int32_t np;
  };
  for (const case_t& c : {case_t{0.05f, 45000, n - 1}, case_t{0.0f, 45000, n - 1}, case_t{-3.0f, 45000, n - 1},
                          case_t{1.0f, 45000, n}, case_t{0.05f, 0, n}}) {
    fresh();
    m_ma50flo.lu_eps_col = c.eps;
    m_ma50flo.lu_max_col_dense = c.max_dense;
    const result r = search(b, 0.1f);
    SCOPED_TRACE(testing::Message() << "eps " << c.eps << " max " << c.max_dense);
    EXPECT_EQ(r.np, c.np);
    EXPECT_EQ(m_ma50flo.pivs[1].nselect, c.np);
    EXPECT_EQ(r.iq[n], n);
    EXPECT_EQ(r.ip[n], n);
    expect_valid_order(b, r, 0.1f, "dense column");
  }
}

TEST_F(PivotSearch, ZeroColumnsAreReported) {
  struct case_t {
    const char* label;
    block b;
    int32_t np, singular_j, nto_sing;
  };
  block zero_col = from_rows({{2, 0, 1}, {0, 0, 0}, {0, 0, 3}});
  zero_col.e.push_back({2, 2, 0.0f});  // a column of stored zeros
  zero_col.e.push_back({1, 2, 0.0f});
  zero_col.e.push_back({2, 1, 1.0f});
  const std::vector<case_t> cases{
      {"a column of zeros from the start", zero_col, 0, 2, 0},
      {"all ones: the update leaves column 2 zero", from_rows({{1, 1}, {1, 1}}), 1, 2, 1},
  };
  for (const case_t& c : cases) {
    fresh();
    const result r = search(c.b, 0.1f);
    SCOPED_TRACE(c.label);
    EXPECT_EQ(r.np, c.np);
    EXPECT_EQ(r.nnum_sing, 1);
    EXPECT_EQ(m_ma50flo.singular_j, c.singular_j);
    EXPECT_EQ(m_ma50flo.nto_sing, c.nto_sing);
    std::vector<int32_t> identity(static_cast<size_t>(c.b.n) + 1);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(r.iq, identity);
    EXPECT_EQ(r.ip, identity);
  }
}

TEST_F(PivotSearch, ReuseKeepsASavedSequenceWhileItIsAcceptable) {
  const block b = from_rows({{2, 1, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 1}, {0, 1, 0, 2}});
  // The search's own sequence, then the same again by reuse: silent, the flag kept.
  const result first = search(b, 0.1f);
  const auto own = saved();
  save(own);
  const result again = search(b, 0.1f);
  EXPECT_EQ(again.out, "");
  EXPECT_TRUE(m_ma50flo.attempt_reuse);
  EXPECT_EQ(again.iq, first.iq);
  EXPECT_EQ(saved(), own);
  // A sequence the search would not choose, but acceptable: kept as it is.
  save({{4, 4}, {3, 3}, {2, 2}, {1, 1}});
  const result reversed = search(b, 0.1f);
  EXPECT_EQ(reversed.out, "");
  EXPECT_TRUE(m_ma50flo.attempt_reuse);
  EXPECT_EQ(reversed.iq, std::vector<int32_t>({0, 4, 3, 2, 1}));
  expect_valid_order(b, reversed, 0.1f, "reversed");
}

// Column 3 holds rows 1, 3 and 4..23: the first pivot (1,1) gives it fill in row 2 and
// leaves less than 5% of its main part dead, so that fill stays apart; the second pivot
// (2,2) then meets row 2 in column 3's fill part as its last live fill entry.
TEST_F(PivotSearch, APivotRowInTheLastFillEntryOfAColumnIsNoFill) {
  const int32_t n = 23;
  block b;
  b.m = b.n = n;
  b.e = {{1, 1, 2}, {2, 1, 1}, {2, 2, 2}, {3, 2, 1}, {1, 3, 1}, {3, 3, 2}};
  for (int32_t k = 4; k <= n; ++k) {
    b.e.push_back({k, 3, 0.5f});
    b.e.push_back({k, k, 2});
  }
  std::vector<std::pair<int32_t, int32_t>> diagonal;
  for (int32_t k = 1; k <= n; ++k) diagonal.emplace_back(k, k);
  save(diagonal);
  const result r = search(b, 0.1f);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(m_ma50flo.attempt_reuse);
  EXPECT_EQ(r.np, n);
  EXPECT_EQ(saved(), diagonal);
  expect_valid_order(b, r, 0.1f, "diagonal reuse");
}

TEST_F(PivotSearch, ReuseIsAbandonedWithItsReason) {
  const std::string first2 = " Failed Reusing pivots in subblock 3 for pivot 1 out of 2";
  struct case_t {
    const char* label;
    block b;
    std::vector<std::pair<int32_t, int32_t>> seq;
    float reuse_u;
    std::vector<std::string> lines;
  };
  block stored_zero = from_rows({{0, 1}, {1, 1}});
  stored_zero.e.push_back({1, 1, 0.0f});
  const std::vector<case_t> cases{
      {"the pivot dropped to 1/1000 of its column", from_rows({{0.001f, 1}, {1, 1}}), {{1, 1}, {2, 2}}, 0.1f,
       {first2, "    The pivot elements stability of 0.00100 is less than QDLUHarwellReuseU"}},
      {"the pivot is no entry", from_rows({{2, 0}, {0, 2}}), {{1, 2}, {2, 1}}, 0.1f,
       {first2, "    The pivot element is not part of the matrix anymore"}},
      {"the pivot row is used already", from_rows({{2, 0}, {0, 2}}), {{1, 1}, {1, 2}}, 0.1f,
       {" Failed Reusing pivots in subblock 3 for pivot 2 out of 2",
        "    The pivot column was marked as dense and filtered"}},
      {"the saved pivot lies outside the block", from_rows({{2, 0}, {0, 2}}), {{5, 1}, {2, 2}}, 0.1f,
       {first2, "    The pivot element is not part of the matrix anymore"}},
      {"a stored zero never pivots, even required stability 0", stored_zero, {{1, 1}, {2, 2}}, 0.0f,
       {first2, "    The pivot elements stability of 0.00000 is less than QDLUHarwellReuseU"}},
  };
  for (const case_t& c : cases) {
    fresh();
    m_ma50flo.lu_reuse_u = c.reuse_u;
    save(c.seq, 3);
    const result r = search(c.b, 0.1f, 3);
    SCOPED_TRACE(c.label);
    // The terminal puts one blank before each line.
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(" " + line);
    EXPECT_EQ(kopa_test::split_lines(r.out), expected);
    EXPECT_FALSE(m_ma50flo.attempt_reuse);
    EXPECT_EQ(r.np, 2);
    expect_valid_order(c.b, r, 0.1f, c.label);
  }
}

// Divisions of the search that could meet a zero: the chain of empty columns (its bound
// divides by the chain's length), and a threshold of 0 that would let a stored zero
// pivot. The search runs without the entry's floating-point scope, so that a division by
// zero or an invalid operation would show in the processor's flags.
TEST_F(PivotSearch, NoDivisionByZeroInTheSearch) {
  struct case_t {
    const char* label;
    block b;
    float u;
    int32_t np, nnum_sing;
  };
  block zero_cheapest = from_rows({{0, 1, 0, 0}, {1, 1, 1, 1}, {0, 1, 1, 1}, {0, 0, 1, 2}});
  zero_cheapest.e.push_back({1, 1, 0.0f});
  const std::vector<case_t> cases{
      {"a column emptied by the first pivot", from_rows({{2, 1}, {0, 0}}), 0.1f, 1, 1},
      {"threshold 0 and a stored zero of least cost", zero_cheapest, 0.0f, 4, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.label);
    block_vectors v;
    load(v, c.b);
    result r;
    r.ip.assign(static_cast<size_t>(c.b.m) + 1, 0);
    r.iq.assign(static_cast<size_t>(c.b.n) + 1, 0);
    sparse_lu::pivot_search_work w;
    std::feclearexcept(FE_ALL_EXCEPT);
    search::search_block(v, c.b.m, c.b.n, r.ip, r.iq, r.np, r.nnum_sing, c.u, w);
    const bool raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID) != 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_FALSE(raised);
    EXPECT_EQ(r.np, c.np);
    EXPECT_EQ(r.nnum_sing, c.nnum_sing);
    expect_valid_order(c.b, r, c.u, c.label);
  }
}

TEST_F(PivotSearch, AnEmptyTargetPartHoldsNoEntryOfThePivotColumn) {
  const std::vector<int32_t> c_idx{1, 4, 7}, part_idx;
  const std::vector<float> c_val{1, 2, 3};
  std::vector<float> part_val;
  std::vector<uint8_t> found(3, 0);
  std::feclearexcept(FE_ALL_EXCEPT);
  ma50flo_methods::intersect_lists_2_a(c_idx.data(), c_val.data(), 3, part_idx.data(), part_val.data(), 0, -1.0f,
                                       found.data());
  const bool raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID) != 0;
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_FALSE(raised);
  EXPECT_EQ(found, std::vector<uint8_t>(3, 0));
}

// A random block of order n: a diagonal, scattered entries of mixed sizes (some tiny),
// now and then a full column or a full row, some columns of 30 and more entries.
block random_block(std::mt19937& gen, int32_t n) {
  std::uniform_real_distribution<float> value(-1.0f, 1.0f), unit(0.0f, 1.0f);
  const float density = 0.02f + 0.3f * unit(gen) * unit(gen);
  const int32_t full_col = unit(gen) < 0.3f ? 1 + static_cast<int32_t>(gen() % static_cast<unsigned>(n)) : 0;
  const int32_t full_row = unit(gen) < 0.3f ? 1 + static_cast<int32_t>(gen() % static_cast<unsigned>(n)) : 0;
  block b;
  b.m = b.n = n;
  for (int32_t c = 1; c <= n; ++c)
    for (int32_t r = 1; r <= n; ++r) {
      if (r != c && c != full_col && r != full_row && unit(gen) >= density) continue;
      float x = value(gen);
      if (x == 0.0f) x = 0.5f;
      if (unit(gen) < 0.1f) x *= 1e-3f;
      b.e.push_back({r, c, x});
    }
  return b;
}

// Seeded random blocks under varied settings, searched afresh and then again with reuse
// of the first sequence on changed values: every sequence is a valid elimination order.
TEST_F(PivotSearch, RandomBlocksGiveValidEliminationOrders) {
  std::mt19937 gen(20261218);
  const float thresholds[] = {0.01f, 0.1f, 0.5f, 1.0f};
  const float eps_values[] = {0.05f, 0.0f, 1.0f};
  const int32_t depths[] = {1, 4, 256};
  for (int trial = 0; trial < 150; ++trial) {
    fresh();
    const int32_t n = 1 + static_cast<int32_t>(gen() % 80);
    const float u = thresholds[gen() % 4];
    m_ma50flo.lu_eps_col = eps_values[gen() % 3];
    m_ma50flo.lu_max_search = depths[gen() % 3];
    block b = random_block(gen, n);
    const std::string label = "trial " + std::to_string(trial) + " n " + std::to_string(n);
    const result r = search(b, u);
    expect_valid_order(b, r, u, label);
    EXPECT_EQ(r.nnum_sing == 0, m_ma50flo.singular_j == 0) << label;
    // Same pattern, values perturbed, the first sequence offered for reuse.
    std::uniform_real_distribution<float> wobble(0.5f, 1.5f);
    for (entry& x : b.e) x.v *= wobble(gen);
    m_ma50flo.attempt_reuse = true;
    const result again = search(b, u);
    expect_valid_order(b, again, u, label + " reused");
  }
}

// Sizes and numbers from the caller are checked before they index anything: a block
// that does not fit its arrays, or a block number without a saved record, stops the run
// as a program error.
TEST_F(PivotSearch, ABlockThatDoesNotFitItsArraysStops) {
  struct case_t {
    const char* label;
    int32_t m, n, ne;
    std::vector<int32_t> rows, starts;
    std::vector<float> vals;
    std::string text;
  };
  const std::vector<case_t> cases{
      {"negative row count", -1, 2, 0, {}, {1, 1}, {}, "E-Negative block size"},
      {"row number beyond the block", 2, 2, 2, {1, 3}, {1, 2}, {1, 1}, "E-Row number outside the block"},
      {"row number 0", 2, 2, 2, {0, 1}, {1, 2}, {1, 1}, "E-Row number outside the block"},
      {"starts going back", 2, 2, 3, {1, 2, 1}, {3, 1}, {1, 1, 1}, "E-Column starts out of order or beyond the entries"},
      {"start beyond the entries", 2, 2, 2, {1, 2}, {1, 4}, {1, 1}, "E-Column starts out of order or beyond the entries"},
      {"fewer entries than ne", 2, 2, 3, {1, 2}, {1, 2}, {1, 1}, "E-Block arrays shorter than the block"},
      {"fewer starts than columns", 2, 2, 2, {1, 2}, {1}, {1, 1}, "E-Block arrays shorter than the block"},
      {"an entry twice", 2, 2, 3, {1, 1, 2}, {1, 3}, {1, 1, 1}, "E-Entry repeated in the block"},
  };
  for (const case_t& c : cases) {
    block_vectors v;
    const auto r = kopa_test::expect_captured_stop(
        [&] { ma50flo_methods::convert_hsl(v, c.m, c.n, c.ne, c.rows, c.starts, c.vals); });
    EXPECT_EQ(r.exit_code, 4) << c.label;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.label << ": " << r.out;
  }
  // A block number the saved records do not hold.
  block_vectors v;
  load(v, from_rows({{2}}));
  std::vector<int32_t> ip(2), iq(2);
  int32_t np = 0, nnum_sing = 0;
  sparse_lu::pivot_search_work w;
  const auto r = kopa_test::expect_captured_stop([&] { search::ma50_flo(v, 1, 1, ip, iq, np, nnum_sing, 9, 0.1f, w, ::m_ma50flo); });
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_NE(r.out.find("E-No saved pivot record for this block"), std::string::npos) << r.out;
}

}  // namespace
