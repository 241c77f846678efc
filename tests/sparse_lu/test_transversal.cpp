// The maximum transversal: exact results of the Karp-Sipser start and MS-BFS-Graft on
// small patterns, the structural rank against a brute-force maximum on a seeded sample,
// maximality on larger patterns, a propagation as deep as the order, the check of a
// saved transversal, and arguments that do not fit.
#include <gtest/gtest.h>

#include <numeric>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "sparse_lu/transversal.h"
#include "tiny_patterns.h"

namespace {

using lu_test::pattern;
using lu_test::stored;

class Transversal : public kopa_test::run_state {};

// What mc21a_interface returns for a pattern; iperm starts at 0, element 0 at a marker.
struct matching {
  std::vector<int32_t> iperm;
  int32_t numnz = -1;
};

constexpr int32_t untouched = -99;

matching transversal_of(const pattern& p) {
  const auto s = stored(p);
  matching r;
  r.iperm.assign(static_cast<size_t>(p.n) + 1, 0);
  r.iperm[0] = untouched;
  mc21_methods::mc21a_interface(p.n, s.icn, s.licn, s.ip, s.lenr, r.iperm, r.numnz);
  return r;
}

bool holds(const pattern& p, int32_t list, int32_t index) {
  const auto& l = p.lists[static_cast<size_t>(list - 1)];
  return std::find(l.begin(), l.end(), index) != l.end();
}

// The matching is one: every matched index lies in its list, no list is matched twice,
// and numnz counts the matched indices.
void expect_valid_matching(const pattern& p, const matching& m) {
  ASSERT_EQ(m.iperm[0], untouched);
  std::vector<char> used(static_cast<size_t>(p.n) + 1, 0);
  int32_t matched = 0;
  for (int32_t k = 1; k <= p.n; ++k) {
    const int32_t i = m.iperm[static_cast<size_t>(k)];
    if (i == 0) continue;
    ASSERT_TRUE(i >= 1 && i <= p.n) << "index " << k;
    EXPECT_TRUE(holds(p, i, k)) << "index " << k << " matched to list " << i << " that lacks it";
    EXPECT_FALSE(used[static_cast<size_t>(i)]) << "list " << i << " matched twice";
    used[static_cast<size_t>(i)] = 1;
    ++matched;
  }
  EXPECT_EQ(matched, m.numnz);
}

// Whether an augmenting path exists: a breadth-first search over alternating paths from
// every unmatched list with entries, independent of the routine under test.
bool augmenting_path_exists(const pattern& p, const matching& m) {
  std::vector<int32_t> list_of_index(m.iperm.begin(), m.iperm.end());
  std::vector<char> list_matched(static_cast<size_t>(p.n) + 1, 0), seen(static_cast<size_t>(p.n) + 1, 0);
  for (int32_t k = 1; k <= p.n; ++k)
    if (list_of_index[static_cast<size_t>(k)] != 0) list_matched[static_cast<size_t>(list_of_index[static_cast<size_t>(k)])] = 1;
  std::queue<int32_t> lists;
  for (int32_t i = 1; i <= p.n; ++i)
    if (!list_matched[static_cast<size_t>(i)]) lists.push(i);
  while (!lists.empty()) {
    const int32_t i = lists.front();
    lists.pop();
    for (const int32_t k : p.lists[static_cast<size_t>(i - 1)]) {
      if (seen[static_cast<size_t>(k)]) continue;
      seen[static_cast<size_t>(k)] = 1;
      const int32_t owner = list_of_index[static_cast<size_t>(k)];
      if (owner == 0) return true;
      lists.push(owner);
    }
  }
  return false;
}

// The Part's worked cases: each result follows from the order of the Karp-Sipser passes
// and of the search steps.
struct exact_case {
  const char* name;
  pattern p;
  std::vector<int32_t> iperm;  // entries 1..n
  int32_t numnz;
};

TEST_F(Transversal, WorkedCasesGiveTheirExactMatching) {
  const std::vector<exact_case> cases = {
      {"diagonal, matched by the degree-1 pass", {4, {{1}, {2}, {3}, {4}}}, {1, 2, 3, 4}, 4},
      {"two lists holding only index 1: list 1 first", {2, {{1}, {1}}}, {1, 0}, 1},
      {"the drop to degree 1 matches list 1 with index 2", {2, {{1, 2}, {1}}}, {2, 1}, 2},
      {"a blocked greedy start repaired by one augmentation", {3, {{1, 2}, {1, 3}, {1, 3}}}, {3, 1, 2}, 3},
      {"all lists empty", {3, {{}, {}, {}}}, {0, 0, 0}, 0},
      {"an empty list stays unmatched", {3, {{1, 2}, {}, {2, 3}}}, {1, 3, 0}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = transversal_of(c.p);
    EXPECT_EQ(std::vector<int32_t>(m.iperm.begin() + 1, m.iperm.end()), c.iperm);
    EXPECT_EQ(m.numnz, c.numnz);
    EXPECT_EQ(m.iperm[0], untouched);
  }
}

TEST_F(Transversal, UnmatchedIndicesKeepWhatTheCallerSet) {
  const auto s = stored({3, {{1}, {1}, {1}}});
  std::vector<int32_t> iperm{untouched, 0, 7, 8};
  int32_t numnz = -1;
  mc21_methods::mc21a_interface(3, s.icn, s.licn, s.ip, s.lenr, iperm, numnz);
  EXPECT_EQ(iperm, (std::vector<int32_t>{untouched, 1, 7, 8}));
  EXPECT_EQ(numnz, 1);
}

// A graph made by hand, with the neighbours in the order mc21a_interface builds them.
graphgenbp::graph graph_of(const pattern& p) {
  graphgenbp::graph g;
  g.nrows = p.n;
  g.n = 2 * p.n;
  std::vector<std::vector<int32_t>> adj(static_cast<size_t>(g.n) + 1);
  for (int32_t i = 1; i <= p.n; ++i)
    for (const int32_t k : p.lists[static_cast<size_t>(i - 1)]) {
      adj[static_cast<size_t>(i)].push_back(p.n + k);
      adj[static_cast<size_t>(p.n + k)].push_back(i);
    }
  g.vtx_pointer = {0, 1};
  g.endv = {0};
  for (int32_t v = 1; v <= g.n; ++v) {
    g.endv.insert(g.endv.end(), adj[static_cast<size_t>(v)].begin(), adj[static_cast<size_t>(v)].end());
    g.vtx_pointer.push_back(static_cast<int32_t>(g.endv.size()));
  }
  g.m = static_cast<int32_t>(g.endv.size()) - 1;
  return g;
}

TEST_F(Transversal, GreedyStartLeavesTheBlockedListForTheSearch) {
  const auto g = graph_of({3, {{1, 2}, {1, 3}, {1, 3}}});
  std::vector<int32_t> matei(7, 0), unmatchedu;
  graphgenbp::karpsipserinits(g, unmatchedu, matei);
  EXPECT_EQ(matei, (std::vector<int32_t>{0, 4, 6, 0, 1, 0, 2}));
  EXPECT_EQ(unmatchedu, std::vector<int32_t>{3});
  std::vector<int32_t> mate(7, 0);
  int32_t matched_rows = 0;
  graphgenbp::ms_bfs_graft(g, matei, mate, matched_rows);
  EXPECT_EQ(mate, (std::vector<int32_t>{0, 5, 6, 4, 3, 1, 2}));
  EXPECT_EQ(matched_rows, 3);
}

TEST_F(Transversal, SearchFromAnEmptyStartFindsAMaximumMatching) {
  std::mt19937 gen(424242);
  for (int trial = 0; trial < 300; ++trial) {
    const auto p = lu_test::random_pattern(gen, 1 + static_cast<int32_t>(gen() % 9), 10 + gen() % 50);
    const auto g = graph_of(p);
    std::vector<int32_t> matei(static_cast<size_t>(g.n) + 1, 0), mate(matei.size(), 0);
    int32_t matched_rows = -1;
    graphgenbp::ms_bfs_graft(g, matei, mate, matched_rows);
    ASSERT_EQ(matched_rows, lu_test::brute_force_rank(p)) << "trial " << trial;
    for (int32_t u = 1; u <= g.nrows; ++u) {
      const auto partner = static_cast<size_t>(mate[static_cast<size_t>(u)]);
      if (partner != 0) {
        ASSERT_EQ(mate[partner], u);
      }
    }
  }
}

// Structural rank against the brute-force maximum on a seeded sample of small patterns,
// from empty to full; a structurally nonsingular pattern gets a zero-free diagonal.
TEST_F(Transversal, RankEqualsTheBruteForceMaximum) {
  std::mt19937 gen(20261218);
  int singular = 0, nonsingular = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const auto n = 1 + static_cast<int32_t>(gen() % 10);
    const auto p = lu_test::random_pattern(gen, n, gen() % 101);
    const auto m = transversal_of(p);
    SCOPED_TRACE("trial " + std::to_string(trial));
    expect_valid_matching(p, m);
    const int32_t rank = lu_test::brute_force_rank(p);
    ASSERT_EQ(m.numnz, rank);
    if (rank < n) {
      ++singular;
      EXPECT_EQ(std::count(m.iperm.begin() + 1, m.iperm.end(), 0), n - rank);
      continue;
    }
    ++nonsingular;
    for (int32_t k = 1; k <= n; ++k) ASSERT_TRUE(holds(p, m.iperm[static_cast<size_t>(k)], k));
  }
  EXPECT_GT(singular, 500);
  EXPECT_GT(nonsingular, 500);
}

// Larger sparse patterns, where the search runs many phases, grafts and rebuilds: the
// matching leaves no augmenting path.
TEST_F(Transversal, LargerPatternsLeaveNoAugmentingPath) {
  std::mt19937 gen(77);
  for (int trial = 0; trial < 40; ++trial) {
    const auto n = 200 + static_cast<int32_t>(gen() % 1800);
    pattern p{n, std::vector<std::vector<int32_t>>(static_cast<size_t>(n))};
    for (auto& list : p.lists) {
      const uint32_t entries = gen() % 4;  // 0 to 3 entries: many blocked greedy choices
      for (uint32_t e = 0; e < entries; ++e) {
        const auto k = 1 + static_cast<int32_t>(gen() % static_cast<uint32_t>(n));
        if (std::find(list.begin(), list.end(), k) == list.end()) list.push_back(k);
      }
    }
    const auto m = transversal_of(p);
    SCOPED_TRACE("trial " + std::to_string(trial));
    expect_valid_matching(p, m);
    EXPECT_FALSE(augmenting_path_exists(p, m));
  }
}

// List i holds (i, i + 1), the last list only n: the degree-1 pass matches list n, and
// every match lowers the next list to degree 1, a propagation n deep.
TEST_F(Transversal, PropagationAMillionDeepNeedsNoCallStack) {
  constexpr int32_t n = 1'000'000;
  std::vector<int32_t> icn{0}, ip(n + 1), lenr(n + 1);
  icn.reserve(2 * n);
  for (int32_t i = 1; i <= n; ++i) {
    ip[i] = static_cast<int32_t>(icn.size());
    icn.push_back(i);
    if (i < n) icn.push_back(i + 1);
    lenr[i] = i < n ? 2 : 1;
  }
  std::vector<int32_t> iperm(n + 1, 0);
  int32_t numnz = 0;
  mc21_methods::mc21a_interface(n, icn, static_cast<int32_t>(icn.size()) - 1, ip, lenr, iperm, numnz);
  EXPECT_EQ(numnz, n);
  std::vector<int32_t> identity(n + 1);
  std::iota(identity.begin(), identity.end(), 0);
  iperm[0] = 0;
  EXPECT_EQ(iperm, identity);
}

// A saved transversal is reused only while it still places a zero-free diagonal.
TEST_F(Transversal, SavedTransversalIsCheckedAgainstTheNewPattern) {
  const pattern old_pattern{4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}};
  const auto saved = transversal_of(old_pattern);
  ASSERT_EQ(saved.numnz, 4);
  std::vector<int32_t> iperm = saved.iperm;
  iperm[0] = 0;
  const int32_t k1 = 1, list_of_1 = iperm[1];  // the entry the first fault removes
  struct fits_case {
    const char* name;
    pattern p;
    std::vector<int32_t> perm;
    bool fits;
  };
  pattern without = old_pattern;
  auto& l = without.lists[static_cast<size_t>(list_of_1 - 1)];
  l.erase(std::find(l.begin(), l.end(), k1));
  pattern more = old_pattern;
  more.lists[0].push_back(3);
  auto repeated = iperm;
  repeated[2] = repeated[1];
  auto out_of_range = iperm;
  out_of_range[3] = 5;
  auto longer = iperm;
  longer.push_back(0);
  const std::vector<fits_case> cases = {
      {"the same pattern", old_pattern, iperm, true},
      {"an entry more", more, iperm, true},
      {"a matched entry gone", without, iperm, false},
      {"a list matched twice", old_pattern, repeated, false},
      {"a list out of range", old_pattern, out_of_range, false},
      {"a transversal of another order", old_pattern, longer, false},
      {"no transversal saved", old_pattern, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = stored(c.p);
    EXPECT_EQ(mc21_methods::transversal_fits(c.p.n, s.icn, s.licn, s.ip, c.perm), c.fits);
  }
}

TEST_F(Transversal, SavedTransversalOfEveryNonsingularSampleFits) {
  std::mt19937 gen(5);
  for (int trial = 0; trial < 500; ++trial) {
    const auto p = lu_test::random_pattern(gen, 1 + static_cast<int32_t>(gen() % 8), 40 + gen() % 60);
    auto m = transversal_of(p);
    m.iperm[0] = 0;
    const auto s = stored(p);
    EXPECT_EQ(mc21_methods::transversal_fits(p.n, s.icn, s.licn, s.ip, m.iperm), m.numnz == p.n)
        << "trial " << trial;
  }
}

// Arguments that do not fit their arrays stop the run as an internal error before any
// of them is used.
TEST_F(Transversal, ArgumentsThatDoNotFitStop) {
  const auto good = stored({3, {{1, 2}, {2}, {3}}});  // icn (1,2,2,3), ip (1,3,4)
  struct bad_case {
    const char* name;
    int32_t n, licn;
    std::vector<int32_t> icn, ip, iperm;
    const char* text;
  };
  const std::vector<int32_t> iperm(4, 0);
  const std::vector<bad_case> cases = {
      {"order below zero", -1, good.licn, good.icn, good.ip, iperm, "E-Order of the pattern below zero"},
      {"length below zero", 3, -1, good.icn, good.ip, iperm, "E-Length of the index array below zero"},
      {"index array short", 3, 5, good.icn, good.ip, iperm, "E-Index array shorter than its given length"},
      {"starts short", 3, good.licn, good.icn, {0, 1, 3}, iperm, "E-List starts shorter than the order"},
      {"first start not 1", 3, good.licn, good.icn, {0, 2, 3, 4}, iperm, "E-First list does not start at 1"},
      {"starts decrease", 3, good.licn, good.icn, {0, 1, 4, 3}, iperm, "E-List starts decrease"},
      {"last start beyond", 3, good.licn, good.icn, {0, 1, 3, 6}, iperm,
       "E-Last list starts beyond the index array"},
      {"index 0", 3, good.licn, {0, 1, 0, 2, 3}, good.ip, iperm, "E-Index out of range in a list"},
      {"index above n", 3, good.licn, {0, 1, 2, 2, 4}, good.ip, iperm, "E-Index out of range in a list"},
      {"index twice", 3, good.licn, {0, 2, 2, 2, 3}, good.ip, iperm, "E-Index twice in one list"},
      {"transversal short", 3, good.licn, good.icn, good.ip, {0, 0, 0}, "E-Transversal array shorter than the order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto perm = c.iperm;
    int32_t numnz = -1;
    const auto r = kopa_test::expect_captured_stop(
        [&] { mc21_methods::mc21a_interface(c.n, c.icn, c.licn, c.ip, good.lenr, perm, numnz); });
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
    EXPECT_EQ(numnz, -1);
    EXPECT_EQ(perm, c.iperm);
    state_registry::reset_all();
    kopa_test::set_startup_store();
  }
}

}  // namespace
