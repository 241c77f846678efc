// The growable vectors and chains of the pivot search: capacities, fill merging, lazy
// deletion and compaction against a plain map of the same operations, and the chains
// against a std::list.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "sparse_lu/pivot_vectors.h"
#include "../support/run_state.h"
#include "../support/stops.h"

namespace {

using namespace ma50flo_types;

class PivotVectors : public kopa_test::run_state {
 protected:
  vector_store store;  // the vectors' storage
};

TEST_F(PivotVectors, CapacityIsTheNextPowerOfTwoAboveTheLength) {
  const std::vector<std::pair<int32_t, int32_t>> cases{{0, 1}, {1, 2}, {5, 8}, {7, 8}, {8, 16}, {1000, 1024}};
  for (auto [len, cap] : cases) {
    ivec_p v;
    rvec_p r;
    create_vector(store, v, &r, len);
    EXPECT_EQ(pow2(v.ipow), cap) << len;
    EXPECT_EQ(static_cast<int32_t>(v.ivec.size()), cap) << len;
    EXPECT_EQ(static_cast<int32_t>(r.rvec.size()), cap) << len;
    EXPECT_EQ(v.nelement, len);
    EXPECT_FALSE(v.has_aug());
  }
}

// The capacity index is exponent(x) + 1 with x = f * 2^exponent(x), 0.5 <= f < 1: checked
// against that definition at every power of two up to the largest capacity and beside it.
TEST_F(PivotVectors, CapacityIndexIsTheBinaryExponentPlusOne) {
  for (int64_t p = 1; p < (int64_t{1} << 30); p *= 2)
    for (const int64_t x : {p - 1, p, p + 1, 3 * p / 2}) {
      int e = 0;
      if (x != 0) std::frexp(static_cast<double>(x), &e);
      EXPECT_EQ(capacity_index(x), e + 1) << x;
    }
}

// The column's live entries, main and fill parts together, checked for order on the way.
std::map<int32_t, float> live_entries(const ivec_p& col, const rvec_p& val, const std::vector<uint8_t>& used_row) {
  std::map<int32_t, float> live;
  EXPECT_TRUE(std::is_sorted(col.ivec.begin(), col.ivec.begin() + col.vec_len));
  EXPECT_TRUE(std::is_sorted(col.ivec_aug.begin(), col.ivec_aug.begin() + col.vec_len_aug));
  EXPECT_LE(col.vec_len, static_cast<int32_t>(col.ivec.size()));
  int32_t live_aug = 0;
  for (int32_t k = 0; k < col.vec_len; ++k) {
    if (!used_row[static_cast<size_t>(col.ivec[k])]) {
      EXPECT_TRUE(live.emplace(col.ivec[k], val.rvec[k]).second);
    }
  }
  for (int32_t k = 0; k < col.vec_len_aug; ++k) {
    if (!used_row[static_cast<size_t>(col.ivec_aug[k])]) {
      EXPECT_TRUE(live.emplace(col.ivec_aug[k], val.rvec_aug[k]).second);
      ++live_aug;
    }
  }
  EXPECT_EQ(live_aug, col.nelement_aug);
  EXPECT_EQ(static_cast<int32_t>(live.size()), col.nelement);
  return live;
}

TEST_F(PivotVectors, TwentyOneFillEntriesMergeIntoTheMainPartAtTheLast) {
  const int32_t m = 60;
  std::vector<uint8_t> used(m + 1, 0);
  ivec_p col;
  rvec_p val;
  create_vector(store, col, &val, 3);
  for (int32_t k = 0; k < 3; ++k) {
    col.ivec[k] = 10 * (k + 1);  // rows 10, 20, 30
    val.rvec[k] = static_cast<float>(k + 1);
  }
  std::map<int32_t, float> model{{10, 1.0f}, {20, 2.0f}, {30, 3.0f}};
  // Fill rows 59, 57, ...: each arrives below the others, so the fill part must stay sorted.
  for (int32_t f = 1; f <= 21; ++f) {
    const int32_t row = 61 - 2 * f;
    const float value = 100.0f + static_cast<float>(f);
    merge_col_val_fill(store, col, &row, 1, val, &value, used);
    model[row] = value;
    if (f < 21) {
      EXPECT_TRUE(col.has_aug()) << f;
      EXPECT_EQ(col.nelement_aug, f);
      EXPECT_EQ(col.vec_len, 3);
    }
    EXPECT_EQ(live_entries(col, val, used), model) << f;
  }
  EXPECT_FALSE(col.has_aug());
  EXPECT_EQ(col.nelement_aug, 0);
  EXPECT_EQ(col.ipow2, -1);
  EXPECT_EQ(col.vec_len, 24);
}

TEST_F(PivotVectors, CompactingAColumnOfUsedRowsLeavesItEmpty) {
  std::vector<uint8_t> used{0, 1, 1, 1};
  ivec_p col;
  rvec_p val;
  create_vector(store, col, &val, 3);
  const int32_t rows[] = {1, 2, 3, 0};
  std::copy(std::begin(rows), std::end(rows), col.ivec.begin());
  col.nelement = 0;
  merge_col_val_vec(store, col, val, used);
  EXPECT_EQ(col.nelement, 0);
  EXPECT_EQ(col.vec_len, 0);
}

// Random fill, deaths of rows and compactions of one column, mirrored in a map: every
// live entry survives every merge and compaction with its value.
TEST_F(PivotVectors, MergesAndCompactionsKeepEveryLiveEntryOfAColumn) {
  std::mt19937 gen(4711);
  for (int trial = 0; trial < 40; ++trial) {
    const int32_t m = 20 + static_cast<int32_t>(gen() % 200);
    std::vector<uint8_t> used(static_cast<size_t>(m) + 1, 0);
    std::map<int32_t, float> model;
    const int32_t len0 = static_cast<int32_t>(gen() % 10);
    ivec_p col;
    rvec_p val;
    create_vector(store, col, &val, len0);
    std::vector<int32_t> rows(static_cast<size_t>(m));
    for (int32_t r = 0; r < m; ++r) rows[static_cast<size_t>(r)] = r + 1;
    std::shuffle(rows.begin(), rows.end(), gen);
    std::vector<int32_t> first(rows.begin(), rows.begin() + len0);
    std::sort(first.begin(), first.end());
    for (int32_t k = 0; k < len0; ++k) {
      col.ivec[k] = first[static_cast<size_t>(k)];
      val.rvec[k] = static_cast<float>(gen() % 1000);
      model[col.ivec[k]] = val.rvec[k];
    }
    for (int step = 0; step < 80; ++step) {
      const unsigned op = gen() % 3;
      if (op == 0) {  // fill: new rows neither live nor used
        std::vector<int32_t> fill;
        std::vector<float> fval;
        const int32_t want = 1 + static_cast<int32_t>(gen() % 8);
        for (int32_t tries = 0; tries < 4 * want && static_cast<int32_t>(fill.size()) < want; ++tries) {
          const int32_t r = 1 + static_cast<int32_t>(gen() % static_cast<unsigned>(m));
          bool stored = false;
          for (int32_t k = 0; k < col.vec_len; ++k) stored = stored || col.ivec[k] == r;
          for (int32_t k = 0; k < col.vec_len_aug; ++k) stored = stored || col.ivec_aug[k] == r;
          if (stored || used[static_cast<size_t>(r)] || std::count(fill.begin(), fill.end(), r)) continue;
          fill.push_back(r);
        }
        std::sort(fill.begin(), fill.end());
        for (int32_t r : fill) {
          fval.push_back(static_cast<float>(gen() % 1000) + 0.5f);
          model[r] = fval.back();
        }
        if (!fill.empty())
          merge_col_val_fill(store, col, fill.data(), static_cast<int32_t>(fill.size()), val, fval.data(), used);
      } else if (op == 1 && !model.empty()) {  // a live row dies
        auto it = model.begin();
        std::advance(it, gen() % model.size());
        const int32_t r = it->first;
        const bool in_aug =
            std::find(col.ivec_aug.begin(), col.ivec_aug.begin() + col.vec_len_aug, r) != col.ivec_aug.begin() + col.vec_len_aug;
        used[static_cast<size_t>(r)] = 1;
        --col.nelement;
        if (in_aug) --col.nelement_aug;
        model.erase(it);
      } else {
        merge_col_val_vec(store, col, val, used);
        EXPECT_FALSE(col.has_aug());
        EXPECT_EQ(col.vec_len, col.nelement);
      }
      ASSERT_EQ(live_entries(col, val, used), model) << "trial " << trial << " step " << step;
    }
  }
}

// Random appends, column deaths, filters and growths of one row vector, mirrored in a
// list: the live columns keep their arrival order.
TEST_F(PivotVectors, RowFiltersAndGrowthKeepTheLiveColumnsInArrivalOrder) {
  std::mt19937 gen(815);
  const int32_t n = 300;
  std::vector<uint8_t> used(n + 1, 0);
  ivec_p row;
  create_vector(store, row, nullptr, 0);
  std::vector<int32_t> model;
  int32_t next_col = 1;
  for (int step = 0; step < 600 && next_col <= n; ++step) {
    const unsigned op = gen() % 4;
    if (op <= 1) {
      const int32_t nadd = 1 + static_cast<int32_t>(gen() % 5);
      resize_row_vec(store, row, nadd, used);
      ASSERT_GE(static_cast<int32_t>(row.ivec.size()), row.vec_len + nadd);
      for (int32_t k = 0; k < nadd && next_col <= n; ++k) {
        row.ivec[row.vec_len++] = next_col;
        ++row.nelement;
        model.push_back(next_col++);
      }
    } else if (op == 2 && !model.empty()) {
      const size_t k = gen() % model.size();
      used[static_cast<size_t>(model[k])] = 1;
      --row.nelement;
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
    } else {
      filter_row_col(row, used);
      EXPECT_EQ(row.vec_len, row.nelement);
    }
    std::vector<int32_t> live;
    for (int32_t k = 0; k < row.vec_len; ++k)
      if (!used[static_cast<size_t>(row.ivec[k])]) live.push_back(row.ivec[k]);
    ASSERT_EQ(live, model) << step;
  }
}

TEST_F(PivotVectors, GrowingARowWithCorruptCountsStopsWithBad) {
  std::vector<uint8_t> used(5, 0);
  ivec_p row;
  create_vector(store, row, nullptr, 2);
  row.ivec[0] = 1;
  row.ivec[1] = 2;
  row.nelement = 3;  // one more live entry than stored
  const auto r = kopa_test::expect_captured_stop([&] { resize_row_vec(store, row, 4, used); });
  EXPECT_NE((r.out + r.err + r.text).find("BAD"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.exit_code, 4);
}

// Random takes and gives of blocks of every small capacity, each live block filled with
// its own tag: no two live blocks share an entry, a block given back serves the next
// request of its capacity, and after reuse_all the store starts over in one slab as large
// as all it had.
TEST_F(PivotVectors, StoreBlocksNeverOverlapAndAreHandedOutAgain) {
  std::mt19937 gen(2027);
  vector_pool<int32_t> pool;
  for (int round = 0; round < 3; ++round) {
    std::vector<std::pair<pool_array<int32_t>, int32_t>> live;  // block, its tag
    int32_t next_tag = 1;
    for (int step = 0; step < 3000; ++step) {
      if (live.empty() || gen() % 3 != 0) {
        const auto k = static_cast<int32_t>(1 + gen() % 9);
        live.emplace_back(pool.take(k), next_tag++);
        ASSERT_EQ(static_cast<int32_t>(live.back().first.size()), pow2(k));
        std::fill(live.back().first.begin(), live.back().first.end(), live.back().second);
      } else {
        const size_t at = gen() % live.size();
        pool_array<int32_t> block = live[at].first;
        const int32_t* given = block.data();
        const size_t cap = block.size();
        pool.give(block);
        EXPECT_TRUE(block.empty());
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        pool_array<int32_t> again = pool.take(std::countr_zero(cap) + 1);
        EXPECT_EQ(again.data(), given);
        std::fill(again.begin(), again.end(), next_tag);
        live.emplace_back(again, next_tag++);
      }
    }
    for (const auto& [block, tag] : live)
      ASSERT_TRUE(std::all_of(block.begin(), block.end(), [t = tag](int32_t x) { return x == t; })) << tag;
    const int64_t held = pool.slab_bytes();
    pool.reuse_all(0);
    EXPECT_EQ(pool.slab_bytes(), held);
  }
  pool.trim(0);
  EXPECT_EQ(pool.slab_bytes(), 0);
}

// A block handed to a pool it did not come from, or to its own pool after the pool
// started over, would be handed out twice: the run stops instead.
TEST_F(PivotVectors, StoreRefusesBlocksNotItsOwnOrFromBeforeItsReuse) {
  vector_pool<int32_t> pool, other;
  pool_array<int32_t> foreign = other.take(3);
  const auto r = kopa_test::expect_captured_stop([&] { pool.give(foreign); });
  EXPECT_NE((r.out + r.err + r.text).find("E-Vector given back to a store it did not come from"), std::string::npos)
      << r.out << r.err;
  pool_array<int32_t> stale = pool.take(3);
  pool.reuse_all(0);
  const auto s = kopa_test::expect_captured_stop([&] { pool.give(stale); });
  EXPECT_NE((s.out + s.err + s.text).find("E-Vector given back"), std::string::npos) << s.out << s.err;
  pool_array<int32_t> moved_block = pool.take(2);
  vector_pool<int32_t> moved = std::move(pool);
  moved.give(moved_block);
  EXPECT_TRUE(moved_block.empty());
}

// A block's vectors as loaded and after its search stay in the store when it is small and
// go back when it holds more than the bytes kept.
TEST_F(PivotVectors, ReleasingTheVectorsKeepsOnlyASmallStore) {
  block_vectors v;
  create_vector(v.store, v.col_row_map.emplace_back(), &v.vals.emplace_back(), 1000);
  const int64_t held = v.store.indices.slab_bytes() + v.store.values.slab_bytes();
  ASSERT_GE(held, 2 * 1024 * 4);
  release_vectors(v, held);
  EXPECT_EQ(v.store.indices.slab_bytes() + v.store.values.slab_bytes(), held);
  EXPECT_EQ(v.col_row_map.size(), 1u);
  release_vectors(v, held - 1);
  EXPECT_EQ(v.store.indices.slab_bytes() + v.store.values.slab_bytes(), 0);
  EXPECT_TRUE(v.col_row_map.empty());
  EXPECT_TRUE(v.vals.empty());
}

// The chains against a std::list under random adds, removals and moves to the tail.
TEST_F(PivotVectors, ChainsFollowAListModel) {
  std::mt19937 gen(99);
  const int32_t n = 50;
  std::vector<ilinked_list> nodes(n + 1);
  ilinked_list_p head;
  std::list<int32_t> model;
  auto in_list = [&](int32_t e) { return std::find(model.begin(), model.end(), e) != model.end(); };
  for (int step = 0; step < 2000; ++step) {
    const int32_t e = 1 + static_cast<int32_t>(gen() % n);
    const unsigned op = gen() % 3;
    if (!in_list(e)) {
      ll_add_element(nodes, e, head);
      model.push_front(e);
    } else if (op == 0) {
      ll_remove_element(nodes, e, head);
      model.remove(e);
      EXPECT_EQ(nodes[e].next, 0);
      EXPECT_EQ(nodes[e].prev, 0);
    } else {
      move_to_end(nodes, e, head);
      model.remove(e);
      model.push_back(e);
    }
    std::vector<int32_t> forward, backward;
    for (int32_t k = head.list; k != 0; k = nodes[k].next) forward.push_back(k);
    for (int32_t k = head.last; k != 0; k = nodes[k].prev) backward.push_back(k);
    std::reverse(backward.begin(), backward.end());
    ASSERT_EQ(forward, std::vector<int32_t>(model.begin(), model.end())) << step;
    ASSERT_EQ(backward, forward) << step;
    ASSERT_EQ(head.len_list, static_cast<int32_t>(model.size()));
  }
}

TEST_F(PivotVectors, SingleNodeChains) {
  std::vector<ilinked_list> nodes(3);
  ilinked_list_p head;
  ll_add_element(nodes, 2, head);
  move_to_end(nodes, 2, head);
  EXPECT_EQ(head.list, 2);
  EXPECT_EQ(head.last, 2);
  EXPECT_EQ(head.len_list, 1);
  ll_remove_element(nodes, 2, head);
  EXPECT_EQ(head.list, 0);
  EXPECT_EQ(head.last, 0);
  EXPECT_EQ(head.len_list, 0);
}

}  // namespace
