// The block triangular form: the blocks of mc13d against the strongly connected
// components of a brute-force reachability closure on a seeded sample, the order after a
// transversal as the analysis uses it, a search a million nodes deep, and arguments
// that do not fit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "sparse_lu/block_triangular.h"
#include "sparse_lu/transversal.h"
#include "tiny_patterns.h"

namespace {

using lu_test::pattern;

class BlockTriangular : public kopa_test::run_state {};

struct blocks {
  std::vector<int32_t> ior, ib;
  int32_t num = -1;
};

constexpr int32_t untouched = -99;

blocks blocks_of(const pattern& p, const lu_test::back_to_back& s) {
  blocks b;
  b.ior.assign(static_cast<size_t>(p.n) + 1, 0);
  b.ib.assign(static_cast<size_t>(p.n) + 1, 0);
  b.ior[0] = b.ib[0] = untouched;
  std::vector<int32_t> iw(3 * static_cast<size_t>(p.n) + 1, 0);
  mc13d(p.n, s.icn, s.licn, s.ip, s.lenr, b.ior, b.ib, b.num, iw);
  return b;
}

// The blocks are exactly the strongly connected components, in an order in which every
// edge leads to the same or an earlier block.
void expect_components(const pattern& p, const blocks& b) {
  const auto n = static_cast<size_t>(p.n);
  ASSERT_EQ(b.ior[0], untouched);
  ASSERT_EQ(b.ib[0], untouched);
  ASSERT_GE(b.num, n > 0 ? 1 : 0);
  ASSERT_LE(b.num, p.n);
  // block_of(node), from the positions.
  std::vector<int32_t> block_of(n + 1, 0), seen(n + 1, 0);
  for (int32_t blk = 1; blk <= b.num; ++blk) {
    const int32_t first = b.ib[static_cast<size_t>(blk)];
    const int32_t last = blk < b.num ? b.ib[static_cast<size_t>(blk) + 1] - 1 : p.n;
    ASSERT_LE(first, last) << "block " << blk;
    if (blk == 1) {
      ASSERT_EQ(first, 1);
    }
    for (int32_t pos = first; pos <= last; ++pos) {
      const int32_t node = b.ior[static_cast<size_t>(pos)];
      ASSERT_TRUE(node >= 1 && node <= p.n);
      ASSERT_FALSE(seen[static_cast<size_t>(node)]) << "node " << node << " placed twice";
      seen[static_cast<size_t>(node)] = 1;
      block_of[static_cast<size_t>(node)] = blk;
    }
  }
  const auto reach = lu_test::reachability(p);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      const bool together = reach[i][j] && reach[j][i];
      EXPECT_EQ(block_of[i + 1] == block_of[j + 1], together) << "nodes " << i + 1 << " and " << j + 1;
    }
  for (size_t i = 0; i < n; ++i)
    for (const int32_t k : p.lists[i])
      EXPECT_LE(block_of[static_cast<size_t>(k)], block_of[i + 1]) << "edge " << i + 1 << " -> " << k;
}

TEST_F(BlockTriangular, WorkedCases) {
  struct worked {
    const char* name;
    pattern p;
    std::vector<int32_t> ior, ib;  // entries 1..n, ib 1..num
  };
  const std::vector<worked> cases = {
      {"irreducible: one block", {3, {{1, 2}, {2, 3}, {3, 1}}}, {3, 2, 1}, {1}},
      {"diagonal: n blocks of one", {3, {{1}, {2}, {3}}}, {1, 2, 3}, {1, 2, 3}},
      {"a chain: the last node first", {3, {{1, 2}, {2, 3}, {3}}}, {3, 2, 1}, {1, 2, 3}},
      {"empty lists", {2, {{}, {}}}, {1, 2}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto b = blocks_of(c.p, lu_test::stored(c.p));
    EXPECT_EQ(b.num, static_cast<int32_t>(c.ib.size()));
    EXPECT_EQ(std::vector<int32_t>(b.ior.begin() + 1, b.ior.end()), c.ior);
    EXPECT_EQ(std::vector<int32_t>(b.ib.begin() + 1, b.ib.begin() + 1 + b.num), c.ib);
  }
}

// Random patterns, their lists stored back to back and scattered with gaps.
TEST_F(BlockTriangular, BlocksAreTheStronglyConnectedComponents) {
  std::mt19937 gen(1812);
  for (int trial = 0; trial < 3000; ++trial) {
    const auto p = lu_test::random_pattern(gen, 1 + static_cast<int32_t>(gen() % 10), gen() % 60);
    SCOPED_TRACE("trial " + std::to_string(trial));
    const auto b = blocks_of(p, lu_test::stored(p));
    expect_components(p, b);
    const auto c = blocks_of(p, lu_test::scattered(p));
    EXPECT_EQ(c.ior, b.ior);
    EXPECT_EQ(c.num, b.num);
  }
}

// As the analysis uses them: columns placed by the transversal (node k is the list
// matched to index k) give a zero-free diagonal, and the order is block triangular.
TEST_F(BlockTriangular, OrderAfterTheTransversal) {
  std::mt19937 gen(99);
  int done = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const auto n = 1 + static_cast<int32_t>(gen() % 10);
    const auto p = lu_test::random_pattern(gen, n, 15 + gen() % 40);
    const auto s = lu_test::stored(p);
    std::vector<int32_t> iperm(static_cast<size_t>(n) + 1, 0);
    int32_t numnz = 0;
    mc21_methods::mc21a_interface(n, s.icn, s.licn, s.ip, s.lenr, iperm, numnz);
    if (numnz < n) continue;
    ++done;
    pattern placed{n, {}};
    for (int32_t k = 1; k <= n; ++k) placed.lists.push_back(p.lists[static_cast<size_t>(iperm[static_cast<size_t>(k)] - 1)]);
    SCOPED_TRACE("trial " + std::to_string(trial));
    const auto b = blocks_of(placed, lu_test::stored(placed));
    expect_components(placed, b);
    for (int32_t k = 1; k <= n; ++k) {
      const auto& list = placed.lists[static_cast<size_t>(k - 1)];
      ASSERT_NE(std::find(list.begin(), list.end(), k), list.end()) << "structural zero on the diagonal at " << k;
    }
  }
  EXPECT_GT(done, 300);
}

// Node i leads to node i + 1 only: a depth-first path through every node. Every node is
// a block of its own, the last node placed first.
TEST_F(BlockTriangular, SearchAMillionDeepNeedsNoCallStack) {
  constexpr int32_t n = 1'000'000;
  std::vector<int32_t> icn(n + 1), ip(n + 1), lenr(n + 1);
  for (int32_t i = 1; i <= n; ++i) {
    ip[i] = i;
    icn[i] = i < n ? i + 1 : n;
    lenr[i] = 1;
  }
  std::vector<int32_t> ior(n + 1), ib(n + 1), iw(3 * static_cast<size_t>(n) + 1);
  int32_t num = 0;
  mc13d(n, icn, n, ip, lenr, ior, ib, num, iw);
  ASSERT_EQ(num, n);
  for (int32_t pos = 1; pos <= n; ++pos) {
    ASSERT_EQ(ior[pos], n + 1 - pos);
    ASSERT_EQ(ib[pos], pos);
  }
}

TEST_F(BlockTriangular, ArgumentsThatDoNotFitStop) {
  const pattern p{3, {{1, 2}, {2}, {3}}};
  const auto good = lu_test::stored(p);  // icn (1,2,2,3), ip (1,3,4), lenr (2,1,1)
  struct bad_case {
    const char* name;
    int32_t n, licn;
    std::vector<int32_t> icn, ip, lenr;
    size_t iw_size;
    const char* text;
  };
  const std::vector<bad_case> cases = {
      {"order below zero", -2, good.licn, good.icn, good.ip, good.lenr, 10, "E-Order of the pattern below zero"},
      {"index array short", 3, 9, good.icn, good.ip, good.lenr, 10, "E-Index array shorter than its given length"},
      {"lengths short", 3, good.licn, good.icn, good.ip, {0, 2}, 10, "E-List starts or lengths shorter than the order"},
      {"length below zero", 3, good.licn, good.icn, good.ip, {0, 2, -1, 1}, 10, "E-List length below zero"},
      {"list beyond the array", 3, good.licn, good.icn, {0, 1, 3, 4}, {0, 2, 1, 2}, 10,
       "E-List lies outside the index array"},
      {"list before the array", 3, good.licn, good.icn, {0, 0, 3, 4}, good.lenr, 10,
       "E-List lies outside the index array"},
      {"index above n", 3, good.licn, {0, 1, 2, 7, 3}, good.ip, good.lenr, 10, "E-Index out of range in a list"},
      {"workspace short", 3, good.licn, good.icn, good.ip, good.lenr, 9,
       "E-Order or workspace arrays shorter than the order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> ior(4, 0), ib(4, 0), iw(c.iw_size, 0);
    int32_t num = -1;
    const auto r = kopa_test::expect_captured_stop([&] { mc13d(c.n, c.icn, c.licn, c.ip, c.lenr, ior, ib, num, iw); });
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
    EXPECT_EQ(num, -1);
    EXPECT_EQ(ior, std::vector<int32_t>(4, 0));
    state_registry::reset_all();
    kopa_test::set_startup_store();
  }
}

}  // namespace
