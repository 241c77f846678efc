/*
 * Walks boxes of column-major arrays and compares the 1-based positions visited with lists worked
 * out by hand. The test goes from init through done, position and step (or step_run) to release,
 * and a restart allows a second pass over the same indexer. Other tests cover listed positions,
 * empty counts, a shifted start and shared holders. The last one checks how subset maps are
 * combined into the mappings and offsets of a selection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "header_array/indexing_types.h"

using namespace indexing_types;

namespace {

// Every position of one walk, element by element, and the state after it.
std::vector<int64_t> walk(indexer* d) {
  std::vector<int64_t> out;
  while (!d->done()) {
    out.push_back(d->position());
    d->step();
  }
  return out;
}

// Expands each run into its nmemcontel neighbouring positions, so it must give the same list as
// walk. For columns 2-3 of a 2x3 array the runs start at 3 and 5 and give 3, 4, 5, 6.
std::vector<int64_t> walk_runs(indexer* d) {
  std::vector<int64_t> out;
  while (!d->done()) {
    for (int64_t k = 0; k < d->nmemcontel; ++k) out.push_back(d->position() + k);
    d->step_run();
  }
  return out;
}

struct walk_case {
  const char* name;
  std::vector<int32_t> dims, offset, ntodo, order;
  std::vector<int64_t> expected;
  int32_t nmemcontdim;
  int64_t nmemcontel;
};

}  // namespace

TEST(IndexingTypes, WalksBoxesInOrder) {
  // With first index fastest, the inner block starts at 1 + 1 + 1*3 + 1*9 = 14 and its second row
  // is 15.
  const std::vector<walk_case> cases = {
      {"whole 2x3", {2, 3}, {1, 1}, {2, 3}, {}, {1, 2, 3, 4, 5, 6}, 2, 6},
      {"row 2 of 2x3", {2, 3}, {2, 1}, {1, 3}, {}, {2, 4, 6}, 0, 1},
      {"transposed 2x3", {2, 3}, {1, 1}, {2, 3}, {2, 1}, {1, 3, 5, 2, 4, 6}, 0, 1},
      {"columns 2-3 of 2x3", {2, 3}, {1, 2}, {2, 2}, {}, {3, 4, 5, 6}, 1, 2},
      {"inner block 3x3x2", {3, 3, 2}, {2, 2, 2}, {2, 1, 1}, {}, {14, 15}, 0, 1},
      {"scalar", {}, {}, {}, {}, {1}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    indexer* d = nullptr;
    if (c.order.empty()) {
      indexer_init(d, c.dims, c.offset, c.ntodo);
    } else {
      indexer_init(d, c.dims, c.offset, c.ntodo, {}, std::span<const int32_t>(c.order));
    }
    EXPECT_EQ(d->nmemcontdim, c.nmemcontdim);
    EXPECT_EQ(d->nmemcontel, c.nmemcontel);
    const int64_t start = d->position();
    EXPECT_EQ(walk(d), c.expected);
    EXPECT_TRUE(d->done());
    EXPECT_EQ(d->position(), start);  // the final carry brings the walk back to its start
    indexer_restart(d);
    EXPECT_EQ(walk_runs(d), c.expected);
    indexer_restart(d);
    EXPECT_EQ(walk(d), c.expected);
    EXPECT_EQ(indexer_min_position(*d), *std::min_element(c.expected.begin(), c.expected.end()));
    EXPECT_EQ(indexer_max_position(*d), *std::max_element(c.expected.begin(), c.expected.end()));
    indexer_release(d);
    EXPECT_EQ(d, nullptr);
  }
}

// The first index runs through 4, 2, 7 in list order, and the second column adds the 8 rows of the
// first dimension, giving 12, 10, 15. The lowest position is 2, not the position the walk starts
// at.
TEST(IndexingTypes, MappedDimensionFollowsItsList) {
  std::vector<mappings> maps(2);
  maps[0].map = std::vector<int64_t>{4, 2, 7};
  const std::vector<int32_t> dims{8, 2}, off{1, 1}, todo{3, 2};
  indexer* d = nullptr;
  indexer_init(d, dims, off, todo, maps);
  EXPECT_EQ(d->nmemcontdim, 0);
  EXPECT_EQ(walk(d), (std::vector<int64_t>{4, 2, 7, 12, 10, 15}));
  EXPECT_EQ(indexer_min_position(*d), 2);
  EXPECT_EQ(indexer_max_position(*d), 15);
  indexer_release(d);
}

TEST(IndexingTypes, EmptyCountEndsAtOnceAndAfterRestart) {
  const std::vector<int32_t> dims{4, 3}, off{1, 1}, todo{4, 0};
  indexer* d = nullptr;
  indexer_init(d, dims, off, todo);
  EXPECT_EQ(d->nitertot, 0);
  EXPECT_TRUE(d->done());
  indexer_restart(d);
  EXPECT_TRUE(d->done());
  indexer_release(d);
}

TEST(IndexingTypes, VectorOffsetShiftsEveryPosition) {
  const std::vector<int32_t> dims{10}, off{1}, todo{10};
  indexer* d = nullptr;
  // The last argument is the position of the first element, not a distance added to it: ten
  // elements from 101 end at 110.
  indexer_init(d, dims, off, todo, {}, {}, 101);
  auto pos = walk(d);
  ASSERT_EQ(pos.size(), 10u);
  EXPECT_EQ(pos.front(), 101);
  EXPECT_EQ(pos.back(), 110);
  indexer_release(d);
}

TEST(IndexingTypes, SharedHoldersKeepTheWalk) {
  const std::vector<int32_t> dims{3}, off{1}, todo{3};
  indexer* a = nullptr;
  indexer* b = nullptr;
  indexer_init(a, dims, off, todo);
  // Both pointers now hold one indexer, so releasing a clears a and leaves b able to walk.
  indexer_retain(b, a);
  EXPECT_EQ(a->ref_count, 2);
  indexer_release(a);
  EXPECT_EQ(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ref_count, 1);
  EXPECT_EQ(walk(b), (std::vector<int64_t>{1, 2, 3}));
  indexer_retain(b, nullptr);
  EXPECT_EQ(b, nullptr);
}

TEST(IndexingTypes, ProcessMappingConsumesSubsetNumbersPerDimension) {
  // Subset 1 maps 1..3 to 2,4,6 of subset 2; subset 2 maps 1..6 to 11..16 of the big set;
  // subset 3 is an interval starting after 5 elements.
  const std::vector<int32_t> nssmap{2, -1, 0}, ssdecn{1, 2, 3};
  const std::vector<int64_t> ssmp{2, 4, 6, 11, 12, 13, 14, 15, 16}, ssmpst{1, 4, 1};
  const std::vector<int64_t> ssios{0, 0, 5}, stpos{2, 3, 4}, num{2, 1, 1};
  std::vector<mappings> mapping;
  std::vector<int64_t> offset;
  process_mapping(3, nssmap, ssdecn, ssmp, ssmpst, ssios, stpos, num, mapping, offset);
  ASSERT_EQ(mapping.size(), 3u);
  ASSERT_TRUE(mapping[0].map.has_value());
  // Elements 2 and 3 of subset 1 are 4 and 6 in subset 2, which map on to 14 and 16.
  EXPECT_EQ(*mapping[0].map, (std::vector<int64_t>{14, 16}));
  EXPECT_FALSE(mapping[1].map.has_value());
  EXPECT_FALSE(mapping[2].map.has_value());
  // The second dimension starts at 3 + 5 = 8 through its interval; the third has no subset and
  // keeps 4.
  EXPECT_EQ(offset, (std::vector<int64_t>{2, 8, 4}));
}
