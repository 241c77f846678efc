/*
 * Checks the array helpers: positions and strides of arrays whose first index varies fastest,
 * block copies, reading one value by index, searches in names and integers, and sorting with the
 * order of the original positions. Indices, positions and orders count from 1, while the vectors
 * holding them count from 0, hence the "- 1" in many comparisons. Failures put a text into errmes
 * and stop the run; expect_stop takes the stop and stdout_of keeps the printed text out of the
 * test output. Outputs are often preset to odd values to show whether a call writes them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/qd_arrays.h"
#include "../support/capture.h"
#include "../support/run_state.h"
#include "../support/stops.h"

using testing::HasSubstr;

using kopa_test::stdout_of;
using kopa_test::expect_stop;

namespace {

class QdArrays : public kopa_test::run_state {};

TEST_F(QdArrays, ColumnMajorPositions) {
  std::string errmes;
  int32_t p4 = -1;
  const std::vector<int32_t> dims{3, 4, 5};
  const std::vector<int32_t> idx{2, 3, 4};
  // The strides are 1, 3 and 12, so the position is 1 + 1*1 + 2*3 + 3*12 = 44. The first argument
  // says how many leading indices take part; with 0 the position is 1, and with 1 just the first
  // index counts, giving 2.
  qdarrposi4(3, 3, idx, dims, p4, errmes);
  EXPECT_EQ(p4, 44);
  qdarrposi4(0, 3, idx, dims, p4, errmes);
  EXPECT_EQ(p4, 1);
  qdarrposi4(1, 3, idx, dims, p4, errmes);
  EXPECT_EQ(p4, 2);

  int64_t p8 = -1;
  const std::vector<int64_t> dims8{100000, 100000, 1000};
  const std::vector<int64_t> idx8{1, 1, 1000};
  qdarrposi8(3, 3, idx8, dims8, p8, errmes);
  EXPECT_EQ(p8, 1 + 999LL * 100000 * 100000);
  EXPECT_EQ(errmes, "");

  // Every position of a small array is visited once, in storage order.
  std::vector<int32_t> seen;
  // The first index runs innermost because it varies fastest in storage; any other nesting would
  // not give 1 to 60 in sequence.
  for (int32_t k = 1; k <= 5; ++k)
    for (int32_t j = 1; j <= 4; ++j)
      for (int32_t i = 1; i <= 3; ++i) {
        const std::vector<int32_t> ix{i, j, k};
        qdarrposi4(3, 3, ix, dims, p4, errmes);
        seen.push_back(p4);
      }
  std::vector<int32_t> want(60);
  std::iota(want.begin(), want.end(), 1);
  EXPECT_EQ(seen, want);
}

TEST_F(QdArrays, PositionsBeyondTheirTypeStop) {
  std::string errmes;
  int32_t p4 = 0;
  const std::vector<int32_t> dims{100000, 100000};
  const std::vector<int32_t> idx{1, 30000};  // 2999900001
  expect_stop([&] { stdout_of([&] { qdarrposi4(2, 2, idx, dims, p4, errmes); }); });
  EXPECT_EQ(errmes[0], 'E');

  errmes.clear();
  int64_t p8 = 0;
  // The second stride is INT64_MAX / 2 and is needed three times, which exceeds 64 bits.
  const std::vector<int64_t> dims8{INT64_MAX / 2, 4};
  const std::vector<int64_t> idx8{1, 4};
  expect_stop([&] { stdout_of([&] { qdarrposi8(2, 2, idx8, dims8, p8, errmes); }); });
  EXPECT_EQ(errmes[0], 'E');

  // A stride that overflows does not matter where its index is 1.
  errmes.clear();
  // The third stride would be four times INT64_MAX / 2, but an index of 1 adds zero strides, so
  // the position is simply 5 and no error may be raised.
  const std::vector<int64_t> big{INT64_MAX / 2, 4, 7};
  const std::vector<int64_t> first{5, 1, 1};
  qdarrposi8(3, 3, first, big, p8, errmes);
  EXPECT_EQ(p8, 5);
  EXPECT_EQ(errmes, "");
}

TEST_F(QdArrays, StridesAndBaseOffsets) {
  std::string errmes;
  std::array<int64_t, 15> dims;
  // The entries beyond the third dimension hold a wrong extent on purpose: they must not influence
  // the strides, which are 1 from there on.
  dims.fill(9);
  dims[0] = 3;
  dims[1] = 4;
  dims[2] = 5;
  std::array<int64_t, 15> mult;
  mult.fill(-1);
  qdcmultarr(3, dims, mult, errmes);
  EXPECT_EQ(mult[0], 1);
  EXPECT_EQ(mult[1], 3);
  EXPECT_EQ(mult[2], 12);
  for (int k = 3; k < 15; ++k) EXPECT_EQ(mult[k], 1) << k;

  // Walking the array outermost dimension first gives the same positions as qdarrposi8.
  std::array<int64_t, 15> apos;
  apos.fill(1);
  // Has one entry more than there are dimensions. The calls go from the outermost dimension to the
  // first, and after the call for dimension 1, base[0] is the offset counted from 0. For indices
  // 2, 3, 4 it is 43, one less than position 44.
  std::array<int64_t, 16> base{};
  for (int64_t k = 1; k <= 5; ++k) {
    apos[2] = k;
    // Made once for each k; the inner loops build on what it left in base, so it has to come
    // before the calls for dimensions 2 and 1.
    qdcbpbase(3, 3, apos, mult, base, errmes);
    for (int64_t j = 1; j <= 4; ++j) {
      apos[1] = j;
      qdcbpbase(2, 3, apos, mult, base, errmes);
      for (int64_t i = 1; i <= 3; ++i) {
        apos[0] = i;
        qdcbpbase(1, 3, apos, mult, base, errmes);
        int64_t p = 0;
        qdarrposi8(3, 3, std::span<const int64_t>(apos.data(), 3),
                   std::span<const int64_t>(dims.data(), 3), p, errmes);
        EXPECT_EQ(base[0] + 1, p);
      }
    }
  }
  const auto before = base;
  qdcbpbase(4, 3, apos, mult, base, errmes);  // beyond the dimensions: nothing
  EXPECT_EQ(base, before);
}

// Two arrays of 3*2*2*2 = 24 values. The source holds 1 to 24, all different and none zero, and
// the target holds zeros, so a value copied to the wrong place or left out shows up.
struct block_fixture {
  dims7 d{3, 2, 2, 1, 1, 1, 2};
  std::vector<float> a1, a2;
  block_fixture() : a1(24), a2(24, 0.0f) { std::iota(a1.begin(), a1.end(), 1.0f); }
};

TEST_F(QdArrays, BlockCopy) {
  std::string errmes;
  {
    block_fixture f;
    qdeqr7(f.d, f.a1, f.a2, errmes);
    EXPECT_EQ(f.a2, f.a1);
  }
  {
    block_fixture f;
    // The first corner of the block; n below gives the number of elements in each dimension, not
    // the last index.
    const dims7 s{2, 1, 2, 1, 1, 1, 2};
    const dims7 n{2, 2, 1, 1, 1, 1, 1};
    qdeqar(f.d, f.a1, f.a2, s, n, errmes);
    std::vector<float> want(24, 0.0f);
    for (int i1 = 2; i1 <= 3; ++i1)
      for (int i2 = 1; i2 <= 2; ++i2) {
        // The strides are 1, 3 and 6, and 12 for the seventh dimension, as the extents between are
        // 1. The first element is at 1 + 0 + 6 + 12 = 19, which holds 20.
        const int p = (i1 - 1) + (i2 - 1) * 3 + (2 - 1) * 6 + (2 - 1) * 12;
        want[p] = f.a1[p];
      }
    EXPECT_EQ(f.a2, want);
  }
  {
    block_fixture f;
    const dims7 s{1, 1, 1, 1, 1, 1, 1};
    dims7 n = f.d;
    // One zero count makes the whole block empty. That is no error: errmes is still empty at the
    // end of the test.
    n[4] = 0;
    qdeqar(f.d, f.a1, f.a2, s, n, errmes);
    EXPECT_EQ(f.a2, std::vector<float>(24, 0.0f));
  }
  {
    std::vector<double> a1(24, 2.5), a2(24, 0.0);
    const dims7 d{3, 2, 2, 1, 1, 1, 2};
    qdeqardbl(d, a1, a2, dims7{1, 1, 1, 1, 1, 1, 1}, d, errmes);
    EXPECT_EQ(a2, a1);
  }
  EXPECT_EQ(errmes, "");
}

TEST_F(QdArrays, BlockCopyAssertions) {
  struct bc {
    dims7 s, n;
    const char* position;
  };
  const dims7 ones{1, 1, 1, 1, 1, 1, 1};
  // In these rows the first digit goes with the kind of failure, 1 for a start below 1, 2 for a
  // negative count and 3 for a block that runs past the extent; the second digit is the dimension.
  // In the last row elements 2 and 3 are asked for where the extent is 2.
  const bc cases[] = {
      {{0, 1, 1, 1, 1, 1, 1}, ones, "110"},
      {{1, 1, 1, 1, 1, 0, 1}, ones, "160"},
      {ones, {1, -1, 1, 1, 1, 1, 1}, "220"},
      {ones, {4, 1, 1, 1, 1, 1, 1}, "310"},
      {{1, 1, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 1, 2}, "370"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    block_fixture f;
    std::string errmes(70, ' ');
    expect_stop([&] { stdout_of([&] { qdeqar(f.d, f.a1, f.a2, c.s, c.n, errmes); }); });
    EXPECT_THAT(errmes, HasSubstr(std::string("POSITION: ") + c.position)) << errmes;
    // The target is still all zeros, so the assertions come before anything is copied.
    EXPECT_EQ(f.a2, std::vector<float>(24, 0.0f));
  }
  // Arrays that do not hold their extents are refused, not overrun.
  block_fixture f;
  std::vector<float> small(10, 0.0f);
  std::string errmes;
  expect_stop([&] { stdout_of([&] { qdeqr7(f.d, f.a1, small, errmes); }); });
}

TEST_F(QdArrays, OneValueByIndex) {
  const std::vector<float> sa{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
  const std::vector<double> da{10.0, 20.0, 30.0, 40.0, 50.0, 60.0};
  const std::vector<int32_t> ia{7, 8, 9, 10, 11, 12};
  const std::vector<int32_t> dims{3, 2};
  const std::vector<int32_t> at{2, 2};  // position 5
  std::string errmes;
  float s = -1;
  double d = -1;
  int32_t i = -1;
  // The element type of the span decides which output gets the value, and the other two are set to
  // zero. Indices 2, 2 in a 3 by 2 array mean position 2 + 1*3 = 5.
  get1vria(std::span<const float>(sa), 6, 2, dims, at, s, d, i, errmes);
  EXPECT_EQ(s, 5.5f);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(i, 0);
  get1vria(std::span<const double>(da), 6, 2, dims, at, s, d, i, errmes);
  EXPECT_EQ(d, 50.0);
  EXPECT_EQ(s, 0.0f);
  get1vria(std::span<const int32_t>(ia), 6, 2, dims, at, s, d, i, errmes);
  EXPECT_EQ(i, 11);
  EXPECT_EQ(errmes, "");

  const std::vector<int64_t> dims15(15, 1);
  get1vriap(std::span<const int32_t>(ia), 6, 2, dims15, 6, s, d, i, errmes);
  EXPECT_EQ(i, 12);

  // Two arrays at once cannot be handed over: the array is one value of one kind.
  for (int64_t pos : {0, 7}) {
    errmes.clear();
    expect_stop([&] {
      stdout_of([&] { get1vriap(std::span<const float>(sa), 6, 2, dims15, pos, s, d, i, errmes); });
    });
    EXPECT_EQ(errmes, "E-ArrPosition error");
  }
  // A declared size larger than the array passed is not read beyond the array.
  errmes.clear();
  expect_stop([&] {
    stdout_of([&] { get1vriap(std::span<const float>(sa), 100, 2, dims15, 50, s, d, i, errmes); });
  });
  EXPECT_EQ(errmes, "E-ArrPosition error");

  errmes.clear();
  // With extents and indices all 1 the position would be valid, so the number of dimensions alone
  // causes this stop.
  const std::vector<int32_t> ones16(16, 1);
  expect_stop([&] {
    stdout_of([&] { get1vria(std::span<const float>(sa), 6, 16, ones16, ones16, s, d, i, errmes); });
  });
  EXPECT_EQ(errmes, "E-SizeArrays problem");
}

// Builds elements of one fixed length, filled up with blanks; an item longer than len would be
// cut.
std::vector<std::string> names(std::initializer_list<const char*> items, size_t len) {
  std::vector<std::string> v;
  for (const char* s : items) {
    std::string e(s);
    e.resize(len, ' ');
    v.push_back(e);
  }
  return v;
}

TEST_F(QdArrays, NameSearch) {
  const auto arr = names({"ABCD", "ABC", "", "xyz", "abc"}, 8);
  struct nc {
    const char* name;
    int32_t stpos, number;
    bool found;
    int32_t pos;
  };
  // Case and trailing blanks do not matter, but leading blanks do, and "ab" does not match "ABC".
  // "abc" from 1 finds "ABC" at 2; limited to three entries from 3 it finds 5. An empty name
  // matches the blank entry at 3. When nothing is found pos keeps its old value, here -9.
  const nc cases[] = {
      {"abc", 1, 5, true, 2},  {"ABC  ", 3, 3, true, 5}, {"abcd", 1, 5, true, 1},
      {"XyZ", 1, 5, true, 4},  {"ab", 1, 5, false, -9}, {" abc", 1, 5, false, -9},
      {"", 1, 5, true, 3},     {"   ", 4, 2, false, -9}, {"abc", 1, 0, false, -9},
      {"abcdefghi", 1, 5, false, -9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the wanted answer, so a call that does not set it fails.
    bool found = !c.found;
    int32_t pos = -9;
    std::string errmes;
    gicfd(c.name, 5, arr, c.stpos, c.number, found, pos, errmes);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(pos, c.pos);
  }
  // The 64-bit form never finds a blank name and clears pos.
  bool found = true;
  int64_t pos8 = 9;
  std::string errmes;
  gicfdi8("", 5, arr, 1, 5, found, pos8, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(pos8, 0);
  gicfdi8("xYz", 5, arr, 2, 4, found, pos8, errmes);
  EXPECT_TRUE(found);
  EXPECT_EQ(pos8, 4);
}

TEST_F(QdArrays, NameSearchLimits) {
  const auto arr = names({"a", "b"}, 4);
  bool found = false;
  int32_t pos = 0;
  std::string errmes;
  expect_stop([&] { stdout_of([&] { gicfd("a", 2, arr, 0, 1, found, pos, errmes); }); });
  // Two entries from 2 would reach 3 in an array of 2.
  expect_stop([&] { stdout_of([&] { gicfd("a", 2, arr, 2, 2, found, pos, errmes); }); });
  // The array passed is shorter than arrdim claims.
  expect_stop([&] { stdout_of([&] { gicfd("a", 9, arr, 1, 5, found, pos, errmes); }); });
  int64_t pos8 = 0;
  expect_stop([&] { stdout_of([&] { gicfdi8("a", 2, arr, 0, 1, found, pos8, errmes); }); });
  EXPECT_EQ(errmes, "E-Unexpected STPOS");
  expect_stop([&] { stdout_of([&] { gicfdi8("a", 2, arr, 2, 2, found, pos8, errmes); }); });
  EXPECT_EQ(errmes, "E-Unexpected STPOS/ARRDIM");

  const std::string long_name(250, 'q');
  const auto wide = names({"x"}, 300);
  // The stop is taken inside stdout_of here, the other way round from the calls above, so that the
  // printed text is returned and can be examined.
  const std::string out = stdout_of([&] {
    expect_stop([&] { gicfd(long_name, 1, wide, 1, 1, found, pos, errmes); });
  });
  EXPECT_THAT(out, HasSubstr("Must increase parameter MMLEN declared locally in subroutine 'GICFD'."))
      << out;
  // With elements of 100 characters the same name of 250 cannot match, so the search answers false
  // instead of stopping.
  const auto narrow = names({"x"}, 100);
  found = true;
  gicfd(long_name, 1, narrow, 1, 1, found, pos, errmes);
  EXPECT_FALSE(found);
}

TEST_F(QdArrays, IntegerSearch) {
  const std::vector<int32_t> a{5, 7, 9, 7};
  std::string errmes;
  bool found = false;
  int32_t pos = -1;
  iarfd(7, 4, a, 1, 4, found, pos, errmes);
  EXPECT_TRUE(found);
  EXPECT_EQ(pos, 2);
  // Searches entries 3 and 4. The position returned counts from the start of the array, not from
  // where the search began.
  iarfd(7, 4, a, 3, 2, found, pos, errmes);
  EXPECT_EQ(pos, 4);
  // Unlike gicfd, a search without success sets pos to 0.
  iarfd(6, 4, a, 1, 4, found, pos, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(pos, 0);
  iarfd(5, 4, a, 1, 0, found, pos, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(pos, 0);
  expect_stop([&] { stdout_of([&] { iarfd(5, 4, a, 2, 4, found, pos, errmes); }); });
  EXPECT_EQ(errmes, "E-END too large");
}

TEST_F(QdArrays, SortGivesPermutation) {
  std::vector<float> v{3.0f, 1.0f, 2.0f};
  std::vector<int32_t> order(3);
  // The order tells where each sorted key came from: 1, 2, 3 stood at positions 2, 3 and 1.
  qdqsort(3, false, v, order);
  EXPECT_EQ(v, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(order, (std::vector<int32_t>{2, 3, 1}));
  v = {3.0f, 1.0f, 2.0f};
  qdqsort(3, true, v, order);
  EXPECT_EQ(v, (std::vector<float>{3.0f, 2.0f, 1.0f}));
  EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 2}));

  std::vector<float> one{4.0f};
  std::vector<int32_t> o1{77};
  qdqsort(1, true, one, o1);
  EXPECT_EQ(one[0], 4.0f);
  EXPECT_EQ(o1[0], 1);
  // With a count of 0 the key must stay as it is, although the vector has one.
  qdqsort(0, false, one, o1);
  EXPECT_EQ(one[0], 4.0f);
}

// The tie order of equal keys is part of the result (ranked sets show it). These
// orders follow the interchange sort (ranges up to 6) and the partition (7 and more).
TEST_F(QdArrays, SortTieOrderIsReproduced) {
  struct tc {
    std::vector<float> keys;
    std::vector<int32_t> order;
  };
  // The sort is not stable: in the first row the three twos come out as positions 1, 5, 3, and
  // eight equal keys come out reversed. Replacing it by a standard sort would still order the keys
  // but is not bound to give these orders.
  const tc cases[] = {
      // Interchange sort of 6 keys.
      {{2, 1, 2, 1, 2, 1}, {2, 4, 6, 1, 5, 3}},
      // Partition of 7 keys: reference key 1 at position 4.
      {{2, 1, 2, 1, 2, 1, 2}, {6, 4, 2, 3, 5, 1, 7}},
      // All equal, 8 keys.
      {{5, 5, 5, 5, 5, 5, 5, 5}, {8, 7, 6, 5, 4, 3, 2, 1}},
      // 30 keys with many ties: several partitions and interchange sorts.
      {{2, 1, 3, 0, 0, 4, 0, 2, 4, 0, 4, 1, 0, 0, 3, 3, 0, 1, 0, 4, 3, 0, 4, 0, 1, 4, 0, 4, 4, 3},
       {10, 24, 13, 14, 22, 17, 19, 4, 5, 27, 7, 12, 25, 2, 18, 1, 8, 21, 30, 3, 16, 15, 26, 6, 28,
        29, 9, 11, 23, 20}},
  };
  for (const auto& c : cases) {
    std::vector<float> v = c.keys;
    std::vector<int32_t> order(v.size());
    qdqsort(static_cast<int32_t>(v.size()), false, v, order);
    EXPECT_EQ(order, c.order);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    // Descending is the exact reverse, ties included.
    std::vector<float> w = c.keys;
    std::vector<int32_t> down(w.size());
    qdqsort(static_cast<int32_t>(w.size()), true, w, down);
    EXPECT_TRUE(std::equal(down.begin(), down.end(), order.rbegin()));
  }
}

TEST_F(QdArrays, SortLargeInputs) {
  std::mt19937 gen(12345);
  // Only 51 different keys among 5000, so there are many ties. The distribution may give other
  // numbers with another standard library, so the checks below look at properties and not at a
  // fixed order.
  std::uniform_int_distribution<int> dist(0, 50);
  std::vector<float> keys(5000);
  for (auto& k : keys) k = static_cast<float>(dist(gen));
  std::vector<float> v = keys;
  std::vector<int32_t> order(v.size());
  qdqsort(static_cast<int32_t>(v.size()), false, v, order);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  for (size_t k = 0; k < v.size(); ++k) EXPECT_EQ(v[k], keys[order[k] - 1]);
  // With ties, an order that named one position twice could pass the check above; sorting it and
  // comparing with 1 to n shows that each position occurs once.
  std::vector<int32_t> sorted_order = order;
  std::sort(sorted_order.begin(), sorted_order.end());
  for (size_t k = 0; k < v.size(); ++k) ASSERT_EQ(sorted_order[k], static_cast<int32_t>(k + 1));

  // Already sorted and reverse sorted inputs, 64-bit keys.
  std::vector<int64_t> big(20000);
  // Filled from the back, so the keys descend, and they start at 2^40, beyond 32 bits. The
  // smallest key is last, hence the 20000 expected at the front of the order.
  std::iota(big.rbegin(), big.rend(), int64_t{1} << 40);
  std::vector<int32_t> o(big.size());
  qdqsorti8(static_cast<int32_t>(big.size()), false, big, o);
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
  EXPECT_EQ(o.front(), 20000);
  qdqsorti8(static_cast<int32_t>(big.size()), true, big, o);
  EXPECT_TRUE(std::is_sorted(big.rbegin(), big.rend()));
}

TEST_F(QdArrays, SortWithNotANumberStaysInside) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with a not-a-number are false, which can carry a partition scan past the ends of
  // its range. By the limits given above, 5 keys take the interchange sort and 7 and 40 the
  // partition.
  for (int n : {5, 7, 40}) {
    std::vector<float> v;
    for (int k = 0; k < n; ++k) v.push_back(k % 3 == 0 ? nan : static_cast<float>(n - k));
    std::vector<int32_t> order(v.size());
    qdqsort(n, false, v, order);
    // Numbers ascending, then every not-a-number.
    const auto first_nan = std::find_if(v.begin(), v.end(), [](float x) { return std::isnan(x); });
    EXPECT_TRUE(std::is_sorted(v.begin(), first_nan));
    EXPECT_TRUE(std::all_of(first_nan, v.end(), [](float x) { return std::isnan(x); }));
    std::sort(order.begin(), order.end());
    for (int k = 0; k < n; ++k) EXPECT_EQ(order[k], k + 1);
  }
}

TEST_F(QdArrays, RankLeavesInputAlone) {
  const std::vector<float> values{0.5f, 3.0f, 1.0f, 3.0f};
  std::vector<float> ranked(4);
  std::vector<int32_t> order(4);
  std::string errmes;
  qdrank(4, true, values, ranked, order, errmes);
  EXPECT_EQ(values, (std::vector<float>{0.5f, 3.0f, 1.0f, 3.0f}));
  EXPECT_EQ(ranked, (std::vector<float>{3.0f, 3.0f, 1.0f, 0.5f}));
  // The two keys of 3.0 may come in either order, so the order is checked through the values it
  // points to.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(values[order[k] - 1], ranked[k]);
}

}  // namespace
