// The analysis of a whole matrix: block structure and permutations of small matrices
// with known blocks, the layout it leaves for the factorisation, argument errors and
// structural singularity, reuse of the saved transversal, block order and pivots on an
// unchanged pattern, fresh analyses when the pattern changed under them, and seeded
// larger matrices checked for valid permutations and block upper triangular form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../support/lu_records.h"
#include "../support/capture.h"
#include "../support/sparse_matrices.h"
#include "../support/stops.h"
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "lu_fixture.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/factor_storage.h"

namespace {

using sparse_lu::keep_layout;
using sparse_lu::ma48_controls;
using sparse_lu::ma48_info;
using sparse_matrices::coo_matrix;

size_t at(int64_t k) { return static_cast<size_t>(k); }

const char* const reuse_transversal = " Reusing permutations for zero free diagonal";
const char* const reuse_order = " Reusing strong connect permutations";
const char* const order_failed = " Failed reusing strong connect permutation: recomputing pivot structure";
const char* const pivots_reused = " ReUse of pivots successful";

// One analysis of a matrix in arrays of its own (LA = 2 NE, KEEP of 10 N + 7 entries).
struct analysis {
  int32_t n = 0, ne = 0;
  std::vector<float> a;
  std::vector<int32_t> irn, jcn, keep, lindepj;
  ma48_info info;
  sparse_lu::lu_analysis work;
  std::string out;
  keep_layout layout() const { return {n, n}; }
  int32_t K(int64_t k) const { return keep[at(k - 1)]; }
  int32_t nb() const { return K(layout().kblock() + 3); }
  int32_t order(int32_t jb) const { return K(layout().nblock() + 3 * int64_t{jb}); }
  int32_t signed_order(int32_t jb) const { return K(layout().mblock() + 3 * int64_t{jb}); }
  std::vector<int32_t> row_perm() const { return {keep.begin(), keep.begin() + n}; }
  std::vector<int32_t> col_perm() const { return {keep.begin() + n, keep.begin() + 2 * n}; }
};

// With `work` and `reuse` given, the analysis runs on them; else on a work object of its
// own and the run's reuse records.
analysis analyse(const coo_matrix& m, const ma48_controls& c, int32_t la_less = 0,
                 sparse_lu::lu_analysis* work = nullptr, const sparse_lu::reuse_state* reuse = nullptr) {
  analysis r;
  r.n = m.n;
  r.ne = static_cast<int32_t>(m.entries());
  const int32_t la = 2 * r.ne - la_less;
  r.a.assign(at(std::max(la, 1)), 0.0f);
  r.irn.assign(at(std::max(la, 1)), 0);
  r.jcn.assign(at(std::max(r.ne, 1)), 0);
  std::copy(m.value.begin(), m.value.end(), r.a.begin());
  std::copy(m.row.begin(), m.row.end(), r.irn.begin());
  std::copy(m.col.begin(), m.col.end(), r.jcn.begin());
  r.keep.assign(at(keep_layout::allocated(m.n)), 0);
  r.out = kopa_test::stdout_of(
      [&] { ma48mod::ma48a_clean(m.n, m.n, r.ne, 1, la, r.a, r.irn, r.jcn, r.keep, c, r.info, r.lindepj,
                                 work != nullptr ? *work : r.work, reuse != nullptr ? *reuse : kopa_test::run_reuse()); });
  return r;
}

ma48_controls defaults() {
  ma48_controls c;
  sparse_lu::ma48i(c, mzdebg::debg);
  return c;
}

coo_matrix from_entries(int32_t n, const std::vector<std::array<float, 3>>& e) {
  coo_matrix m;
  m.n = n;
  for (const auto& x : e) m.add(static_cast<int32_t>(x[0]), static_cast<int32_t>(x[1]), x[2]);
  return m;
}

bool is_permutation_of_1_to_n(std::vector<int32_t> p) {
  std::sort(p.begin(), p.end());
  for (size_t k = 0; k < p.size(); ++k)
    if (p[k] != static_cast<int32_t>(k) + 1) return false;
  return true;
}

// Everything a successful analysis promises the factorisation: permutations, a block
// table covering the order, every entry in its permuted column's diagonal-block part or
// above the block diagonal, a triangular block's diagonal heading its columns, the
// pivot counts of the non-triangular blocks within their orders, and JCN mapping every given
// entry to its position.
void expect_valid(const analysis& r, const coo_matrix& m, const std::string& label) {
  SCOPED_TRACE(label);
  const int32_t n = r.n;
  const keep_layout l = r.layout();
  ASSERT_GE(r.info(1), 0);
  ASSERT_TRUE(is_permutation_of_1_to_n(r.row_perm()));
  ASSERT_TRUE(is_permutation_of_1_to_n(r.col_perm()));
  std::vector<int32_t> block_of(at(n) + 1, 0), col_pos(at(n) + 1, 0);
  int32_t first = 1;
  ASSERT_GE(r.nb(), 1);
  for (int32_t jb = 1; jb <= r.nb(); ++jb) {
    ASSERT_GE(r.order(jb), 1);
    const bool tri = r.signed_order(jb) < 0;
    if (tri) {
      EXPECT_EQ(r.signed_order(jb), -r.order(jb));
    } else {
      EXPECT_GE(r.signed_order(jb), 0);
      EXPECT_LE(r.signed_order(jb), r.order(jb));
    }
    for (int32_t p = first; p < first + r.order(jb); ++p) block_of[at(p)] = jb;
    for (int32_t p = first; p < first + r.order(jb); ++p) {
      const int64_t d0 = r.K(l.iptrd() + p), d1 = r.K(l.iptrd() + p + 1);
      const int64_t o0 = r.K(l.iptro() + p), o1 = r.K(l.iptro() + p + 1);
      if (tri) {
        ASSERT_LT(d0, d1);
        EXPECT_EQ(r.irn[at(d0 - 1)], p) << "diagonal of triangular position " << p;
      }
      for (int64_t e = d0; e < d1; ++e) {
        const int32_t q = r.irn[at(e - 1)];
        EXPECT_TRUE(q >= first && q < first + r.order(jb)) << "row " << q << " of column " << p;
      }
      for (int64_t e = o0; e < o1; ++e) EXPECT_LT(r.irn[at(e - 1)], first) << "row above block of column " << p;
    }
    first += r.order(jb);
  }
  ASSERT_EQ(first, n + 1);
  EXPECT_EQ(r.K(l.iptro() + 1), r.K(l.iptrd() + n + 1));
  for (int32_t p = 1; p <= n; ++p) col_pos[at(r.col_perm()[at(p - 1)])] = p;
  for (int32_t k = 1; k <= r.ne; ++k) {
    const int32_t row = m.row[at(k - 1)], col = m.col[at(k - 1)];
    if (row < 1 || row > n || col < 1 || col > n) continue;
    const int32_t pr = r.K(row), pc = col_pos[at(col)];
    EXPECT_LE(block_of[at(pr)], block_of[at(pc)]) << "entry (" << row << ", " << col << ") below the block diagonal";
    const int32_t pos = k == 1 ? std::abs(r.jcn[0]) : r.jcn[at(k - 1)];
    ASSERT_GE(pos, 1);
    EXPECT_EQ(r.irn[at(pos - 1)], pr) << "entry " << k;
    const bool in_diag = pos >= r.K(l.iptrd() + pc) && pos < r.K(l.iptrd() + pc + 1);
    const bool in_off = pos >= r.K(l.iptro() + pc) && pos < r.K(l.iptro() + pc + 1);
    EXPECT_TRUE(in_diag || in_off) << "entry " << k << " outside its column";
  }
  EXPECT_EQ(r.info(10), n);
}

// Runs in the sparse LU fixture: the output routine is set up for the reuse messages.
class Analysis : public LuTest {};

// A 5 x 5 matrix whose columns 2, 4, 5 (rows 1, 3, 5) form one strongly connected block
// reaching the two singletons (2, 1) and (4, 3); the singletons come first, merged into a
// triangular block of order 2.
coo_matrix known_blocks() {
  return from_entries(5, {{2, 1, 3.0f}, {4, 3, 2.0f}, {1, 2, 4.0f}, {3, 2, 1.0f}, {3, 4, 5.0f}, {5, 4, 1.0f},
                          {5, 5, 6.0f}, {1, 5, 1.0f}, {2, 5, 1.0f}, {4, 4, 1.0f}, {2, 2, 1.0f}});
}

TEST_F(Analysis, FindsKnownBlocksAndReportsTheirStatistics) {
  struct case_t {
    const char* label;
    coo_matrix m;
    int32_t min_order;
    std::vector<int32_t> signed_orders;
    std::array<int32_t, 12> info;  // entries 1..12
  };
  const std::vector<case_t> cases{
      // Diagonal with one explicit zero: one triangular block, rank 3 of 4.
      {"diagonal", from_entries(4, {{3, 3, 2.0f}, {1, 1, 1.0f}, {2, 2, 0.0f}, {4, 4, -1.0f}}), 1, {-4},
       {0, 0, 8, 4, 3, 0, 0, 0, 0, 4, 0, 0}},
      {"triangular then full", known_blocks(), 1, {-2, 3}, {0, 0, 22, 11, 5, 0, 3, 3, 6, 5, 0, 0}},
      // A block below the minimum order absorbs the next one.
      {"merged by minimum order", known_blocks(), 3, {5}, {0, 0, 22, 11, 5, 0, 5, 5, 11, 5, 0, 0}},
      {"one full block", from_entries(2, {{1, 1, 1.0f}, {1, 2, 2.0f}, {2, 1, 3.0f}, {2, 2, 1.0f}}), 1, {2},
       {0, 0, 8, 4, 2, 0, 2, 2, 4, 2, 0, 0}},
      // Column 2 holds explicit zeros only: the block is numerically singular.
      {"numerically singular block", from_entries(2, {{1, 1, 1.0f}, {1, 2, 0.0f}, {2, 1, 3.0f}, {2, 2, 0.0f}}), 1,
       {2}, {2, 0, 8, 4, 1, 0, 2, 2, 4, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    fresh();
    ma48_controls ctl = defaults();
    ctl.i(6) = c.min_order;
    const analysis r = analyse(c.m, ctl);
    expect_valid(r, c.m, c.label);
    std::vector<int32_t> orders;
    for (int32_t jb = 1; jb <= r.nb(); ++jb) orders.push_back(r.signed_order(jb) < 0 ? -r.order(jb) : r.order(jb));
    EXPECT_EQ(orders, c.signed_orders) << c.label;
    EXPECT_EQ(r.info.info, c.info) << c.label;
    EXPECT_EQ(r.info.rinfo, c.signed_orders.size() == 1 && c.signed_orders[0] < 0 ? 0.0f : 1.0e7f) << c.label;
  }
}

TEST_F(Analysis, DuplicatesAreSummedAndOutOfRangeEntriesLeftOut) {
  // Entry 4 repeats entry 1; entry 5 lies outside the matrix.
  const coo_matrix dup = from_entries(3, {{1, 1, 1.0f}, {2, 2, 0.5f}, {3, 3, 1.0f}, {1, 1, 2.0f}, {2, 1, 1.0f}});
  const analysis r = analyse(dup, defaults());
  expect_valid(r, dup, "duplicates");
  EXPECT_EQ(r.info(1), 1);
  EXPECT_EQ(r.info(11), 1);
  EXPECT_LT(r.jcn[0], 0);
  EXPECT_EQ(-r.jcn[0], r.jcn[3]);
  EXPECT_EQ(r.K(r.layout().iptro() + 4) - 1, 4) << "one entry for the repeated position";

  fresh();
  const coo_matrix out = from_entries(2, {{1, 1, 1.0f}, {2, 2, 1.0f}, {3, 1, 1.0f}, {1, 2, 1.0f}});
  const analysis o = analyse(out, defaults());
  expect_valid(o, out, "out of range");
  EXPECT_EQ(o.info(1), 1);
  EXPECT_EQ(o.info(12), 1);
  EXPECT_EQ(o.jcn[2], o.ne);
  EXPECT_GT(o.jcn[0], 0);
}

TEST_F(Analysis, RefusedArgumentsChangeOnlyInfo) {
  const coo_matrix m = known_blocks();
  struct case_t {
    const char* label;
    int32_t mm, ne, job, la_less, status;
  };
  const std::vector<case_t> cases{{"no rows", 0, 11, 1, 0, -1},
                                  {"no entries", 5, 0, 1, 0, -2},
                                  {"LA below 2 NE", 5, 11, 1, 1, -3},
                                  {"job", 5, 11, 4, 0, -6}};
  for (const auto& c : cases) {
    std::vector<float> a(22, 0.0f);
    std::vector<int32_t> irn(22, 7), jcn(11, 7), keep(at(keep_layout::allocated(5)), 9), lindepj;
    sparse_lu::lu_analysis analysis;
    ma48_info info;
    ma48mod::ma48a_clean(c.mm, c.mm, c.ne, c.job, 22 - c.la_less, a, irn, jcn, keep, defaults(), info, lindepj, analysis, kopa_test::run_reuse());
    EXPECT_EQ(info(1), c.status) << c.label;
    if (c.status == -3) {
      EXPECT_EQ(info(3), 22);
    }
    EXPECT_TRUE(std::all_of(keep.begin(), keep.end(), [](int32_t v) { return v == 9; })) << c.label;
    EXPECT_TRUE(std::all_of(irn.begin(), irn.end(), [](int32_t v) { return v == 7; })) << c.label;
  }
}

TEST_F(Analysis, ArgumentsThatDoNotFitTheirArraysStop) {
  std::vector<float> a(22);
  std::vector<int32_t> irn(22), jcn(11), keep(at(keep_layout::allocated(5))), lindepj;
  sparse_lu::lu_analysis analysis;
  ma48_info info;
  const char* const shorter = "E-Analysis arrays shorter than the sizes given";
  struct case_t {
    const char* label;
    const char* text;
    std::function<void()> call;
  };
  const std::vector<case_t> cases{
      {"LA beyond A", shorter,
       [&] { ma48mod::ma48a_clean(5, 5, 11, 1, 23, a, irn, jcn, keep, defaults(), info, lindepj, analysis, kopa_test::run_reuse()); }},
      {"NE beyond JCN", shorter,
       [&] {
         ma48mod::ma48a_clean(5, 5, 11, 1, 22, a, irn, std::span(jcn).first(10), keep, defaults(), info, lindepj, analysis, kopa_test::run_reuse());
       }},
      {"short KEEP", shorter,
       [&] {
         ma48mod::ma48a_clean(5, 5, 11, 1, 22, a, irn, jcn, std::span(keep).first(50), defaults(), info, lindepj, analysis,
                              kopa_test::run_reuse());
       }},
      {"not square", "E-The analysis takes square matrices only",
       [&] { ma48mod::ma48a_clean(5, 4, 11, 1, 22, a, irn, jcn, keep, defaults(), info, lindepj, analysis, kopa_test::run_reuse()); }},
  };
  for (const auto& c : cases) {
    const auto r = kopa_test::expect_captured_stop(c.call);
    EXPECT_EQ(r.exit_code, 4) << c.label;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.label << r.out;
  }
}

TEST_F(Analysis, StructurallySingularMatrixListsUnmatchedRowsAndColumns) {
  // Column 2 is empty; rows 1 and 2 both hold only column 1.
  const coo_matrix m = from_entries(3, {{1, 1, 1.0f}, {2, 1, 1.0f}, {3, 3, 1.0f}});
  const analysis r = analyse(m, defaults());
  EXPECT_EQ(r.info(1), -4);
  EXPECT_EQ(r.info(10), 2);
  EXPECT_EQ(r.K(3 + 1), 2);
  EXPECT_TRUE(r.K(1) == 1 || r.K(1) == 2);
  EXPECT_FALSE(m_ma50flo.attempt_reuse);
  EXPECT_EQ(ma48mod::ma48mod_vars.diag_perm.size(), 4u);

  for (const uint64_t seed : {1, 2, 3}) {
    fresh();
    const coo_matrix s = sparse_matrices::structurally_singular(sparse_matrices::economic(60, seed), seed);
    const analysis q = analyse(s, defaults());
    EXPECT_EQ(q.info(1), -4) << seed;
    EXPECT_LT(q.info(10), s.n) << seed;
  }
}

TEST_F(Analysis, SamePatternReusesTheSavedOrderAndPivots) {
  for (const uint64_t seed : {1, 2}) {
    fresh();
    const coo_matrix m = sparse_matrices::economic(80, seed);
    const analysis first = analyse(m, defaults());
    expect_valid(first, m, "first");
    EXPECT_EQ(first.out.find(reuse_transversal), std::string::npos);
    coo_matrix next = m;
    for (float& v : next.value) v *= 1.01f;
    const analysis second = analyse(next, defaults());
    expect_valid(second, next, "second");
    EXPECT_NE(second.out.find(reuse_transversal), std::string::npos) << second.out;
    EXPECT_NE(second.out.find(reuse_order), std::string::npos) << second.out;
    EXPECT_NE(second.out.find(pivots_reused), std::string::npos) << second.out;
    EXPECT_EQ(second.keep, first.keep) << seed;
  }
}

TEST_F(Analysis, PivotThatNoLongerPassesIsReplacedInItsBlockOnly) {
  // Two full 2 x 2 blocks, the second above the first's columns; the second, searched
  // first, loses its saved pivot, and the first still reuses its own.
  auto two_blocks = [](float a33) {
    return from_entries(4, {{1, 1, 4.0f}, {1, 2, 1.0f}, {2, 1, 1.0f}, {2, 2, 4.0f}, {3, 3, a33}, {3, 4, 1.0f},
                            {4, 3, 1.0f}, {4, 4, 4.0f}, {1, 3, 1.0f}});
  };
  const analysis first = analyse(two_blocks(4.0f), defaults());
  ASSERT_EQ(first.nb(), 2);
  const analysis second = analyse(two_blocks(1.0e-6f), defaults());
  expect_valid(second, two_blocks(1.0e-6f), "changed values");
  EXPECT_NE(second.out.find(reuse_order), std::string::npos) << second.out;
  EXPECT_NE(second.out.find(" Failed Reusing pivots in subblock 2 "), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find(" Failed Reusing pivots in subblock 1 "), std::string::npos) << second.out;
  EXPECT_NE(second.out.find(" Only part of previous pivots have been reused"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find(pivots_reused), std::string::npos) << second.out;
  EXPECT_EQ(second.info(5), 4);
}

TEST_F(Analysis, StateChangeInThePreviousStepRefusesReuse) {
  const coo_matrix m = known_blocks();
  analyse(m, defaults());
  cplog9.cpstatechprevstep = true;
  const analysis second = analyse(m, defaults());
  expect_valid(second, m, "after a state change");
  EXPECT_EQ(second.out, "");
}

// The analysis keeps its saved transversal, block order and pivots in the records its
// caller hands in, and reads the previous step's state change from there: the run's own
// records stay as they were.
TEST_F(Analysis, ReuseStateIsTheOneHandedIn) {
  const coo_matrix m = sparse_matrices::economic(80, 1);
  ma48mod::ma48mod_t order;
  m_ma50flo_t search;
  sparse_lu::lu_analysis work;
  const sparse_lu::reuse_state mine{order, search, false};
  const analysis first = analyse(m, defaults(), 0, &work, &mine);
  expect_valid(first, m, "first");
  EXPECT_FALSE(order.diag_perm.empty());
  EXPECT_FALSE(order.strong_perm.empty());
  EXPECT_FALSE(search.pivs.empty());
  EXPECT_TRUE(search.attempt_reuse);
  EXPECT_TRUE(ma48mod::ma48mod_vars.diag_perm.empty());
  EXPECT_TRUE(ma48mod::ma48mod_vars.strong_perm.empty());
  EXPECT_TRUE(m_ma50flo.pivs.empty());
  EXPECT_FALSE(m_ma50flo.attempt_reuse);
  // A state change the run's record tells of is not this caller's.
  cplog9.cpstatechprevstep = true;
  const analysis second = analyse(m, defaults(), 0, &work, &mine);
  EXPECT_NE(second.out.find(pivots_reused), std::string::npos) << second.out;
  EXPECT_EQ(second.keep, first.keep);
  // The one handed in refuses reuse.
  cplog9.cpstatechprevstep = false;
  const sparse_lu::reuse_state changed{order, search, true};
  const analysis third = analyse(m, defaults(), 0, &work, &changed);
  EXPECT_EQ(third.out, "");
  EXPECT_EQ(third.keep, first.keep);
  EXPECT_TRUE(m_ma50flo.pivs.empty());
}

// One work object serves analyses of matrices of every size and shape in turn, larger and
// smaller than the ones before, with the results of a fresh object each time.
TEST_F(Analysis, OneWorkObjectServesEverySize) {
  const std::vector<coo_matrix> matrices{sparse_matrices::trade(600, 2), sparse_matrices::economic(40, 1),
                                         sparse_matrices::power_law(900, 3), known_blocks(),
                                         sparse_matrices::recursive_dynamic(300, 1)};
  sparse_lu::lu_analysis work;
  for (size_t k = 0; k < matrices.size(); ++k) {
    SCOPED_TRACE(k);
    fresh();
    const analysis fresh_work = analyse(matrices[k], defaults());
    fresh();
    const auto reuse = kopa_test::run_reuse();
    const analysis kept = analyse(matrices[k], defaults(), 0, &work, &reuse);
    expect_valid(kept, matrices[k], "kept work");
    EXPECT_EQ(kept.keep, fresh_work.keep);
    EXPECT_EQ(kept.irn, fresh_work.irn);
    EXPECT_EQ(kept.jcn, fresh_work.jcn);
    EXPECT_EQ(kept.info.info, fresh_work.info.info);
  }
}

TEST_F(Analysis, EntryBelowTheSavedBlockDiagonalRecomputesTheOrder) {
  const coo_matrix m = known_blocks();
  const analysis first = analyse(m, defaults());
  ASSERT_EQ(first.nb(), 2);
  // Row 5 lies in the later (full) block, column 1 in the earlier (triangular) one.
  coo_matrix changed = m;
  changed.add(5, 1, 1.0f);
  const analysis second = analyse(changed, defaults());
  expect_valid(second, changed, "changed");
  EXPECT_NE(second.out.find(reuse_transversal), std::string::npos) << second.out;
  EXPECT_NE(second.out.find(order_failed), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find(pivots_reused), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("Only part"), std::string::npos) << second.out;
  EXPECT_TRUE(m_ma50flo.attempt_reuse);
}

TEST_F(Analysis, SavedTransversalThatNoLongerFitsGivesAFreshAnalysis) {
  // The first pattern matches row 1 to column 1 only through (1, 1); the second loses
  // that entry but stays nonsingular through (1, 2) and (2, 1).
  const coo_matrix m = from_entries(3, {{1, 1, 1.0f}, {2, 2, 1.0f}, {3, 3, 1.0f}, {2, 3, 1.0f}});
  analyse(m, defaults());
  ASSERT_TRUE(m_ma50flo.attempt_reuse);
  const coo_matrix changed = from_entries(3, {{1, 2, 1.0f}, {2, 1, 1.0f}, {3, 3, 1.0f}, {2, 3, 1.0f}});
  const analysis second = analyse(changed, defaults());
  expect_valid(second, changed, "changed");
  EXPECT_EQ(second.out.find(reuse_transversal), std::string::npos) << second.out;
  EXPECT_EQ(second.info(5), 3);
  // The same as an analysis that never saw the first pattern.
  fresh();
  const analysis fresh = analyse(changed, defaults());
  EXPECT_EQ(second.keep, fresh.keep);
  EXPECT_EQ(second.irn, fresh.irn);
  EXPECT_EQ(ma48mod::ma48mod_vars.diag_perm[1], 2);
}

TEST_F(Analysis, SeededMatricesGetValidPermutationsInBlockUpperTriangularForm) {
  struct family {
    const char* label;
    std::function<coo_matrix(uint64_t)> make;
  };
  const std::vector<family> families{
      {"sage", [](uint64_t s) { return sparse_matrices::sage_lhs(3, 2, 2, s); }},
      {"economic", [](uint64_t s) { return sparse_matrices::economic(300, s); }},
      {"circuit", [](uint64_t s) { return sparse_matrices::circuit(200, s); }},
      {"convection_diffusion", [](uint64_t s) { return sparse_matrices::convection_diffusion(12, s); }},
      {"recursive_dynamic", [](uint64_t s) { return sparse_matrices::recursive_dynamic(400, s); }},
      {"trade", [](uint64_t s) { return sparse_matrices::trade(300, s); }},
      {"dense_columns", [](uint64_t s) { return sparse_matrices::dense_columns(300, s); }},
      {"power_law", [](uint64_t s) { return sparse_matrices::power_law(300, s); }},
  };
  for (const auto& f : families)
    for (const uint64_t seed : {1, 7}) {
      fresh();
      const coo_matrix m = f.make(seed);
      const analysis r = analyse(m, defaults());
      expect_valid(r, m, std::string(f.label) + " seed " + std::to_string(seed));
      EXPECT_EQ(r.info(1), 0) << f.label;
      EXPECT_EQ(r.info(5), m.n) << f.label;
    }
}

// The pivots the search chooses on the benchmark's shapes, pinned: the permutations and
// the block table (KEEP) of each, hashed. A change of the search that keeps its pivots
// keeps these; any other changes every factor and result of a simulation.
TEST_F(Analysis, PivotsOfTheBenchmarkShapesStayAsTheyAre) {
  struct pinned {
    const char* label;
    std::function<coo_matrix()> make;
    uint64_t digest;
  };
  const std::vector<pinned> cases{
      {"economic", [] { return sparse_matrices::economic(2000, 1); }, 0xacf018696d95638dull},
      {"circuit", [] { return sparse_matrices::circuit(2000, 1); }, 0x2f8d2ce9984cf6e9ull},
      {"recursive_dynamic", [] { return sparse_matrices::recursive_dynamic(4000, 1); }, 0x3ab417f4b60674deull},
      {"trade", [] { return sparse_matrices::trade(2000, 1); }, 0x6f6d4a8417339f2dull},
      {"dense_columns", [] { return sparse_matrices::dense_columns(2000, 1); }, 0xced3e87b624d58a7ull},
      {"power_law", [] { return sparse_matrices::power_law(2000, 1); }, 0x702cd81681fc9247ull},
  };
  for (const auto& c : cases) {
    fresh();
    const coo_matrix m = c.make();
    const analysis r = analyse(m, defaults());
    ASSERT_EQ(r.info(1), 0) << c.label;
    uint64_t h = 0xcbf29ce484222325ull;
    for (const int32_t k : r.keep)
      for (int b = 0; b < 4; ++b) h = (h ^ ((static_cast<uint32_t>(k) >> (8 * b)) & 0xffu)) * 0x100000001b3ull;
    EXPECT_EQ(h, c.digest) << c.label << std::hex << " 0x" << h;
  }
}

TEST_F(Analysis, ChainOfAMillionColumnsIsOneTriangularBlock) {
  // Upper bidiagonal: every column reaches the one before it, a path as long as the order.
  constexpr int32_t n = 1000000;
  coo_matrix m;
  m.n = n;
  for (int32_t j = 1; j <= n; ++j) {
    m.add(j, j, 2.0f);
    if (j > 1) m.add(j - 1, j, 1.0f);
  }
  const analysis r = analyse(m, defaults());
  EXPECT_EQ(r.info(1), 0);
  EXPECT_EQ(r.nb(), 1);
  EXPECT_EQ(r.signed_order(1), -n);
  EXPECT_EQ(r.info(5), n);
  EXPECT_EQ(r.info(10), n);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

// Allocations counted while `body` runs; -1 where the build cannot count them.
int64_t allocations_of(const std::function<void()>& body) {
#if defined(__SANITIZE_ADDRESS__)
  static int64_t count = 0;
  static bool counting = false;
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(
                                    [](const volatile void*, size_t) {
                                      if (counting) ++count;
                                    },
                                    [](const volatile void*) {}) != 0;
  if (!installed) return -1;
  count = 0;
  counting = true;
  body();
  counting = false;
  return count;
#else
  body();
  return -1;
#endif
}

// A small matrix analysed again in the work object of the first analysis: the search's
// per-row and per-column vectors come from the storage the first one left, so the call
// allocates a few scratch arrays, not three per row and column.
TEST_F(Analysis, AnalysisInAKeptWorkObjectAllocatesNothingPerRowOrColumn) {
  constexpr int32_t n = 200;
  coo_matrix m;  // one irreducible block
  m.n = n;
  for (int32_t j = 1; j <= n; ++j) {
    m.add(j, j, 4.0f);
    m.add(j % n + 1, j, 1.0f);
    m.add((j + 6) % n + 1, j, 0.5f);
  }
  sparse_lu::lu_analysis work;
  const analysis first = analyse(m, defaults(), 0, &work);
  ASSERT_EQ(first.info(7), n);
  fresh();
  analysis again;
  again.ne = first.ne;
  again.a.assign(m.value.begin(), m.value.end());
  again.a.resize(at(2 * again.ne));
  again.irn.assign(m.row.begin(), m.row.end());
  again.irn.resize(at(2 * again.ne));
  again.jcn = m.col;
  again.keep.assign(at(keep_layout::allocated(n)), 0);
  const ma48_controls c = defaults();
  const auto reuse = kopa_test::run_reuse();
  const int64_t allocations = allocations_of([&] {
    ma48mod::ma48a_clean(n, n, again.ne, 1, 2 * again.ne, again.a, again.irn, again.jcn, again.keep, c, again.info,
                         again.lindepj, work, reuse);
  });
  if (allocations < 0) GTEST_SKIP() << "allocations are counted in sanitizer builds";
  EXPECT_EQ(again.keep, first.keep);
  EXPECT_LT(allocations, 3 * n / 10) << allocations;
}

// The search storage of a small matrix stays in the work object for the next analysis;
// a large matrix's goes back before the factorisation needs the memory.
TEST_F(Analysis, WorkObjectKeepsOnlyASmallMatrixsSearchStorage) {
  auto cycle = [](int32_t n) {  // one irreducible block
    coo_matrix m;
    m.n = n;
    for (int32_t j = 1; j <= n; ++j) {
      m.add(j, j, 4.0f);
      m.add(j % n + 1, j, 1.0f);
      m.add((j + 6) % n + 1, j, 0.5f);
    }
    return m;
  };
  auto store_bytes = [](const sparse_lu::lu_analysis& w) {
    return w.search_vectors.store.indices.slab_bytes() + w.search_vectors.store.values.slab_bytes();
  };
  sparse_lu::lu_analysis work;
  ASSERT_EQ(analyse(cycle(300), defaults(), 0, &work).info(1), 0);
  const int64_t small = store_bytes(work);
  EXPECT_GT(small, 0);
  fresh();
  ASSERT_EQ(analyse(cycle(25000), defaults(), 0, &work).info(1), 0);
  EXPECT_EQ(store_bytes(work), 0);
  fresh();
  ASSERT_EQ(analyse(cycle(300), defaults(), 0, &work).info(1), 0);
  EXPECT_EQ(store_bytes(work), small);
}

// The analysis reports what its own work arrays held: its copy of the matrix by columns
// (rows, values, entry map), the block's copy, and the block search's per-row and
// per-column vectors of rows and values, each at least 4 bytes an entry; capacities
// rounded up to powers of two and the per-row and per-column records keep it below twice
// that plus some 400 bytes a column.
TEST_F(Analysis, ReportsTheBytesItsWorkArraysHeld) {
  constexpr int32_t n = 3000;
  coo_matrix m;  // one irreducible block: a cycle through all columns, and a second band
  m.n = n;
  for (int32_t j = 1; j <= n; ++j) {
    m.add(j, j, 4.0f);
    m.add(j % n + 1, j, 1.0f);
    m.add((j + 6) % n + 1, j, 0.5f);
  }
  const analysis r = analyse(m, defaults());
  ASSERT_EQ(r.info(1), 0);
  ASSERT_EQ(r.info(7), n);  // the whole matrix is one block
  const int64_t ne = r.ne;
  EXPECT_GE(r.info.work_bytes, 3 * 4 * ne + 2 * 4 * ne + 3 * 4 * ne);
  EXPECT_LE(r.info.work_bytes, 2 * (8 * 4 * ne) + 400 * int64_t{n});
  EXPECT_GE(r.info.work_bytes, r.work.held_bytes());
}

// The scratch of the analysis's single steps (the column lists' sort, the block order's
// search, the rearrangement) is kept from call to call, and counted with the rest.
TEST_F(Analysis, HeldBytesCountTheScratchOfTheSingleSteps) {
  sparse_lu::lu_analysis w;
  const int64_t empty = w.held_bytes();
  for (auto* v : {&w.given, &w.next, &w.mark, &w.first, &w.listed_at, &w.node_start, &w.node_len, &w.strong_iw,
                  &w.block_of, &w.position, &w.block_of_pos}) {
    const int64_t before = w.held_bytes();
    v->assign(1000, 0);
    EXPECT_EQ(w.held_bytes() - before, static_cast<int64_t>(v->capacity() * sizeof(int32_t)));
  }
  EXPECT_GE(w.held_bytes() - empty, 11 * 4000);
}

}  // namespace

namespace {

// A full block whose third column is the sum of the first two: the block interface's
// singularity analysis names the three columns, in the matrix's own numbering.
TEST_F(Analysis, NumericallySingularBlockNamesItsDependentColumns) {
  const coo_matrix m = from_entries(3, {{1, 1, 1}, {2, 1, 1}, {3, 1, 2}, {1, 2, 1}, {2, 2, 2}, {3, 2, 1},
                                        {1, 3, 2}, {2, 3, 3}, {3, 3, 3}});
  const analysis r = analyse(m, defaults());
  ASSERT_GE(r.lindepj.size(), 2u) << r.out;
  std::vector<int32_t> cols(r.lindepj.begin() + 1, r.lindepj.end());
  std::sort(cols.begin(), cols.end());
  EXPECT_EQ(cols, (std::vector<int32_t>{1, 2, 3})) << r.out;
}

}  // namespace
