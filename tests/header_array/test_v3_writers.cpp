// Version-3 typed record writers and character writers: record lengths and fields byte for
// byte, capacities, conversions, sparse selection, end checks, and blocks read back by the
// readers.
#include <cfenv>
#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <limits>

#include "har_test_support.h"
#include "header_array/har_data_read.h"
#include "header_array/har_data_write_v3.h"
#include "header_array/v3_data_blocks.h"

using testing::HasSubstr;

namespace {

using har_stream::get_i32;
using har_stream::get_i64;
using indexing_types::indexer;

constexpr int32_t unit = 63;

// The fixture owns the walks made by whole() and walk() and remembers how much of the file has
// been looked at. Its helpers are public because the function templates below receive the fixture
// as an argument.
class v3_writers : public har_test::har_fixture {
 protected:
  void SetUp() override {
    har_test::har_fixture::SetUp();
    open_stream(unit, "w.har", true);
  }
  void TearDown() override {
    // Tests must not release a walk themselves: walks_ would keep its own copy of the pointer and
    // release it a second time here.
    for (auto*& x : walks_) indexing_types::indexer_release(x);
    har_test::har_fixture::TearDown();
  }
  std::vector<std::byte> bytes() {
    // The file is read back by name and not through the unit, so output still held in the unit's
    // buffer would be missing without the flush.
    unit_io::flush(unit);
    return read_file("w.har");
  }

 public:
  // Bytes written since the last call.
  std::vector<std::byte> fresh_bytes() {
    // Works by file size, not by stream position: seen_ is the size at the previous call. Blocks
    // must therefore be appended at the end, so a test that rewinds has to read back to the end,
    // or move there, before it writes again.
    auto b = bytes();
    std::vector<std::byte> out(b.begin() + static_cast<std::ptrdiff_t>(seen_), b.end());
    seen_ = b.size();
    return out;
  }
  void rewind_to(int64_t pos) { har_stream::set_pos(unit, pos); }
  indexer* whole(std::vector<int32_t> dims) {
    indexer* ix = nullptr;
    indexing_types::indexer_init_whole(ix, dims);
    walks_.push_back(ix);
    return ix;
  }
  // Offsets are 1-based and ntodo gives the number of elements in each dimension. An identity map
  // selects the same elements as no map but leaves no contiguous run, which is how tests force the
  // element walk.
  indexer* walk(std::vector<int32_t> dims, std::vector<int32_t> offset, std::vector<int32_t> ntodo,
                std::vector<indexing_types::mappings> maps = {}) {
    indexer* ix = nullptr;
    if (maps.empty()) {
      indexing_types::indexer_init(ix, dims, offset, ntodo);
    } else {
      indexing_types::indexer_init(ix, dims, offset, ntodo, std::span<const indexing_types::mappings>(maps));
    }
    walks_.push_back(ix);
    return ix;
  }
  std::vector<indexer*> walks_;
  size_t seen_ = 0;
};

// Fields of a version-3 data record payload.
struct v3_rec {
  int64_t nrec, count, first;
};
// Returns the three fields at bytes 8, 16 and 24 and checks in passing that the filler is eight
// blanks. What follows at byte 32 depends on the block: values, ordinals or string lengths.
v3_rec fields(const std::vector<std::byte>& p) {
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data()), 8), std::string(8, ' '));
  return {get_i64(p, 8), get_i64(p, 16), get_i64(p, 24)};
}

std::vector<float> ramp(size_t n) {
  std::vector<float> v(n);
  for (size_t k = 0; k < n; ++k) v[k] = static_cast<float>(k) * 0.25f + 1.0f;
  return v;
}

TEST_F(v3_writers, full_blocks_fill_records_to_capacity) {
  struct row {
    size_t n;
    std::vector<int32_t> lengths;
    std::vector<v3_rec> recs;
  };
  // A full record takes 7996 singles: 32 + 4 * 7996 = 32016 bytes. One value more opens a second
  // record of 36 bytes with first 7997, and the first record then announces two.
  const std::vector<row> rows = {
      {7996, {32016}, {{1, 7996, 1}}},
      {7997, {32016, 36}, {{2, 7996, 1}, {1, 1, 7997}}},
      {10000, {32016, 8048}, {{2, 7996, 1}, {1, 2004, 7997}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.n);
    std::vector<float> v = ramp(r.n);
    indexer* ix = whole({static_cast<int32_t>(r.n)});
    const int64_t start = har_stream::current_pos(unit);
    v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, v, ix, 0, false);
    // The writer returns the walk to its start, and the read further down depends on that, since
    // it uses the same indexer.
    EXPECT_FALSE(ix->finished());
    EXPECT_EQ(*ix->offset, 1);
    auto b = fresh_bytes();
    ASSERT_EQ(har_test::record_lengths(b), r.lengths);
    for (size_t k = 0; k < r.recs.size(); ++k) {
      const v3_rec f = fields(har_test::record_payload(b, k));
      EXPECT_EQ(f.nrec, r.recs[k].nrec);
      EXPECT_EQ(f.count, r.recs[k].count);
      EXPECT_EQ(f.first, r.recs[k].first);
    }
    // Read back in run mode and, through a walk of two columns, in element mode.
    rewind_to(start);
    std::vector<float> back(r.n, -1.0f);
    v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, back, ix, false);
    EXPECT_EQ(back, v);
  }
  // A header that is not one run: the rows 2..3 of a 4 x 2500 array, element by element.
  std::vector<float> big = ramp(10000);
  indexer* part = walk({4, 2500}, {2, 1}, {2, 2500});
  const int64_t start = har_stream::current_pos(unit);
  v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, big, part, 0, false);
  // Two rows of 2500 columns are 5000 values, 32 + 4 * 5000 = 20032 bytes. They are packed on
  // file, so the read back uses a plain walk over 5000 elements.
  EXPECT_EQ(har_test::record_lengths(fresh_bytes()), (std::vector<int32_t>{20032}));
  rewind_to(start);
  std::vector<float> back(5000);
  v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, back, whole({5000}), false);
  // For k = 3 the source index is 1 * 4 + 1 + 1 = 6, which is row 3 of column 2.
  for (size_t k = 0; k < 5000; ++k) ASSERT_EQ(back[k], big[(k / 2) * 4 + 1 + k % 2]);
}

TEST_F(v3_writers, empty_scalar_and_all_zero_blocks) {
  std::vector<float> none;
  // An extent of 0 still produces one record, with count 0 and no data, so that skipping the block
  // has a record to step over.
  v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, none, whole({3, 0}), 0, false);
  std::vector<double> zeros(6, 0.0);
  zeros[2] = -0.0;  // minus zero counts as zero
  v3_data_blocks::write_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::real8>(unit, zeros, whole({2, 3}), 0, true);
  std::vector<float> one = {4.5f};
  // A walk without dimensions covers exactly one element; its record is 32 + 4 = 36 bytes.
  indexer* scalar = whole({});
  v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, one, scalar, 1, false);
  auto b = fresh_bytes();
  ASSERT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{32, 32, 36}));
  for (size_t k = 0; k < 2; ++k) {
    const v3_rec f = fields(har_test::record_payload(b, k));
    EXPECT_EQ(f.nrec, 1);
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.first, 1);
  }
  EXPECT_EQ(har_stream::get_f32(har_test::record_payload(b, 2), 32), 4.5f);
  EXPECT_FALSE(scalar->finished());
}

TEST_F(v3_writers, sparse_blocks_list_nonzero_elements_by_ordinal) {
  // One entry costs an ordinal of eight bytes and a value of four, 32 + 12 = 44. Ordinals count
  // from 1, so index 9 is listed as 10.
  std::vector<float> ten(10, 0.0f);
  ten[9] = 7.0f;
  v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, ten, whole({10}), 1, true);
  auto b = fresh_bytes();
  ASSERT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{44}));
  auto p = har_test::record_payload(b, 0);
  EXPECT_EQ(fields(p).count, 1);
  EXPECT_EQ(get_i64(p, 32), 10);
  EXPECT_EQ(har_stream::get_f32(p, 40), 7.0f);

  // The 2 x 3 example: nonzero (2,1) and (2,3) are positions 2 and 6.
  std::vector<float> m = {0, 1.5f, 0, 0, 0, -2.0f};
  const int64_t start = har_stream::current_pos(unit);
  v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, m, whole({2, 3}), 2, true);
  b = fresh_bytes();
  ASSERT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{56}));
  p = har_test::record_payload(b, 0);
  // With two entries the ordinals take bytes 32 to 47 and the values start at 48.
  EXPECT_EQ(get_i64(p, 32), 2);
  EXPECT_EQ(get_i64(p, 40), 6);
  rewind_to(start);
  std::vector<float> back(6, 9.0f);
  v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, back, whole({2, 3}), true);
  EXPECT_EQ(back, m);

  // 3996 nonzero doubles fill one record; one more opens a second.
  for (size_t n : {size_t{3996}, size_t{3997}}) {
    // The five leading zeros keep entry number and ordinal apart. In the case of 3997 the last
    // entry is number 3997 but sits at index 4001, so its record has first 3997 and lists ordinal
    // 4002.
    std::vector<double> d(n + 5, 0.0);
    for (size_t k = 0; k < n; ++k) d[k + 5] = static_cast<double>(k) + 0.5;
    const int64_t at = har_stream::current_pos(unit);
    v3_data_blocks::write_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::real8>(unit, d, whole({static_cast<int32_t>(d.size())}), static_cast<int64_t>(n), true);
    b = fresh_bytes();
    if (n == 3996) {
      // Sixteen bytes for each entry: 32 + 16 * 3996 = 63968. A second record with a single entry
      // is 32 + 16 = 48 bytes.
      EXPECT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{63968}));
    } else {
      ASSERT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{63968, 48}));
      const v3_rec f = fields(har_test::record_payload(b, 1));
      EXPECT_EQ(f.nrec, 1);
      EXPECT_EQ(f.first, 3997);
      EXPECT_EQ(get_i64(har_test::record_payload(b, 1), 32), 4002);
    }
    rewind_to(at);
    std::vector<double> dback(d.size(), 3.0);
    v3_data_blocks::read_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::real8>(unit, dback, whole({static_cast<int32_t>(d.size())}), true);
    EXPECT_EQ(dback, d);
  }
}

// Every pair of element types, full and sparse, read back by the reader of the type on
// file into the memory type written from.
template <typename M, typename W, typename R>
void round_trip(v3_writers& t, std::vector<M> v, W writer, R reader, std::vector<M> expect) {
  // Counts by the value in memory, with a comparison under which NaN is non-zero and -0 is zero.
  // The writer selects its sparse entries the same way, and a differing count would make it stop.
  int64_t nz = 0;
  for (M x : v) nz += x != M{} ? 1 : 0;
  for (bool sparse : {false, true}) {
    SCOPED_TRACE(sparse);
    indexer* ix = t.whole({2, static_cast<int32_t>(v.size() / 2)});
    const int64_t at = har_stream::current_pos(unit);
    // The null sixth argument is spelled out because a function pointer carries no default
    // arguments. The walk is 2 x n/2, so v must have an even size.
    writer(unit, std::span<const M>(v), ix, nz, sparse, nullptr);
    t.rewind_to(at);
    std::vector<M> back(v.size());
    reader(unit, std::span<M>(back), ix, sparse);
    for (size_t k = 0; k < v.size(); ++k) {
      if constexpr (std::is_floating_point_v<M>) {
        if (std::isnan(expect[k])) {
          EXPECT_TRUE(std::isnan(back[k]));
          continue;
        }
      }
      EXPECT_EQ(back[k], expect[k]) << k;
    }
    // Positions count from 1, so this is where the next block is appended, wherever the reader
    // left the stream.
    har_stream::set_pos(unit, har_stream::file_size(unit) + 1);
  }
}

TEST_F(v3_writers, every_pair_round_trips_full_and_sparse) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<int32_t> ints = {0, 3, -7, 0, 16777217, 0};
  round_trip(*this, ints, v3_data_blocks::write_block<v3_data_blocks::kind::int4, v3_data_blocks::kind::int4>, v3_data_blocks::read_block<v3_data_blocks::kind::int4, v3_data_blocks::kind::int4>, ints);
  std::vector<int32_t> via_real = ints;
  via_real[4] = 16777216;  // 2^24 + 1 has no single real
  round_trip(*this, ints,
             [](int32_t u, std::span<const int32_t> a, indexer* x, int64_t n, bool s, auto) {
               v3_data_blocks::write_block<v3_data_blocks::kind::int4, v3_data_blocks::kind::real4>(u, a, x, n, s);
             },
             [](int32_t u, std::span<int32_t> a, indexer* x, bool s) { v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::int4>(u, a, x, s); },
             via_real);
  // Doubles on file hold 2^24 + 1 exactly; the loss comes from passing through single precision
  // between double and integer, so the expected values match those of the single case.
  round_trip(*this, ints, v3_data_blocks::write_block<v3_data_blocks::kind::int4, v3_data_blocks::kind::real8>, v3_data_blocks::read_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::int4>, via_real);
  const std::vector<float> reals = {0.0f, 1.5f, nan, 0.0f, -2.25f, 1e-30f};
  round_trip(*this, reals, v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>, v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>, reals);
  round_trip(*this, reals, v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real8>, v3_data_blocks::read_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::real4>, reals);
  // In the sparse block 0.4 is listed because it is not zero in memory, although it is stored as
  // the integer 0. Halves go away from zero: 2.5 to 3, -2.5 to -3 and -0.5 to -1.
  const std::vector<float> to_int = {0.4f, 2.5f, -2.5f, 0.0f, 7.0f, -0.5f};
  round_trip(*this, to_int, v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::int4>, v3_data_blocks::read_block<v3_data_blocks::kind::int4, v3_data_blocks::kind::real4>,
             std::vector<float>{0.0f, 3.0f, -3.0f, 0.0f, 7.0f, -1.0f});
  const std::vector<double> doubles = {0.0, 1.0 / 3.0, 1e300, 0.0, 1e-50, -4.0};
  round_trip(*this, doubles, v3_data_blocks::write_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::real8>, v3_data_blocks::read_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::real8>, doubles);
  round_trip(*this, doubles, v3_data_blocks::write_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::real4>, v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real8>,
             std::vector<double>{0.0, static_cast<double>(1.0f / 3.0f), std::numeric_limits<double>::infinity(), 0.0,
                                 0.0, -4.0});
  // 1e12 does not fit four bytes and is stored as the smallest integer, -2147483648. 2.4999999999
  // becomes 2.5 in single precision first and so rounds to 3.
  round_trip(*this, std::vector<double>{2.4999999999, 0.0, -2.5, 1e12, 0.0, 3.0}, v3_data_blocks::write_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::int4>,
             v3_data_blocks::read_block<v3_data_blocks::kind::int4, v3_data_blocks::kind::real8>,
             std::vector<double>{3.0, 0.0, -3.0, -2147483648.0, 0.0, 3.0});
  const std::vector<logical4> logicals = {0, 1, 0, 0, 1, 1};
  round_trip(*this, logicals, v3_data_blocks::write_block<v3_data_blocks::kind::logical, v3_data_blocks::kind::logical>, v3_data_blocks::read_block<v3_data_blocks::kind::logical, v3_data_blocks::kind::logical>, logicals);
  // 2^40 has a zero lower half, so a test for zero on those four bytes alone would lose it.
  const std::vector<int64_t> longs = {0, int64_t{1} << 40, 0, -5, 0, 0};
  round_trip(*this, longs, v3_data_blocks::write_block<v3_data_blocks::kind::int8, v3_data_blocks::kind::int8>, v3_data_blocks::read_block<v3_data_blocks::kind::int8, v3_data_blocks::kind::int8>, longs);
}

TEST_F(v3_writers, nan_is_listed_and_minus_zero_left_out_in_sparse_storage) {
  // Sparse storage loses the sign of -0, because elements left out are read back as plain 0; full
  // storage keeps it. Of these four, positions 2 and 4 are listed.
  std::vector<float> v = {-0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f};
  v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, v, whole({4}), 2, true);
  // A full block does not compare the count with the data: 0 is passed although two elements are
  // non-zero.
  v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, v, whole({4}), 0, false);
  auto b = fresh_bytes();
  auto sp = har_test::record_payload(b, 0);
  EXPECT_EQ(fields(sp).count, 2);
  EXPECT_EQ(get_i64(sp, 32), 2);
  EXPECT_EQ(get_i64(sp, 40), 4);
  EXPECT_TRUE(std::signbit(har_stream::get_f32(har_test::record_payload(b, 1), 32)));
}

TEST_F(v3_writers, conversions_leave_the_arithmetic_flags_of_the_model_alone) {
  const std::vector<double> d = {1e300, 1e-50, 1.0 / 3.0, -1e300};
  // Cleared first so that the check after the writes sees nothing from earlier work. Converting
  // 1e300 directly to a single would raise overflow, and converting it to an integer would raise
  // invalid.
  std::feclearexcept(FE_ALL_EXCEPT);
  v3_data_blocks::write_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::real4>(unit, d, whole({4}), 4, true);
  v3_data_blocks::write_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::int4>(unit, d, whole({4}), 4, false);
  EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO), 0);
  auto p = har_test::record_payload(fresh_bytes(), 0);
  EXPECT_EQ(har_stream::get_f32(p, 64), std::numeric_limits<float>::infinity());
  EXPECT_EQ(har_stream::get_f32(p, 68), 0.0f);
  EXPECT_EQ(har_stream::get_f32(p, 76), -std::numeric_limits<float>::infinity());
}

TEST_F(v3_writers, run_and_element_walks_give_the_same_records) {
  // 9000 values need two records, 7996 and 1004, so the comparison also covers the split between
  // records.
  std::vector<float> v = ramp(9000);
  v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, v, whole({9000}), 0, false);
  const auto run_bytes = fresh_bytes();
  indexing_types::mappings m;
  m.map = std::vector<int64_t>(9000);
  for (int64_t k = 0; k < 9000; ++k) (*m.map)[static_cast<size_t>(k)] = k + 1;
  indexer* mapped = walk({9000}, {1}, {9000}, {m});
  ASSERT_EQ(mapped->nmemcontdim, 0);
  v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, v, mapped, 0, false);
  EXPECT_EQ(fresh_bytes(), run_bytes);
  // The walk is handed back at its start: a second write gives the same block.
  v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, v, mapped, 0, false);
  EXPECT_EQ(fresh_bytes(), run_bytes);
}

// Sparse entries of a long array, found a group of elements at a time, are the ones an
// element-by-element walk finds: non-zeros at the edges of the groups, NaN listed, -0 left
// out, 64-bit integers non-zero in either half, and the tail after the last whole group.
template <typename M>
void sparse_long_array(v3_writers& t, std::vector<M> special) {
  // A length of 1003 is not a multiple of 2, 4, 8 or 16, so elements are left over after the last
  // whole group of such a size, and index 1002 puts a value into that rest.
  std::vector<M> v(1003, M{});
  const std::vector<size_t> at = {0, 15, 16, 17, 31, 32, 47, 48, 63, 64, 500, 999, 1000, 1002};
  // Values are dealt out in turn. With five of them and -0 second, indices 15, 47 and 999 get -0
  // and drop out, which leaves 11 of the 14 places to be listed.
  for (size_t k = 0; k < at.size(); ++k) v[at[k]] = special[k % special.size()];
  std::vector<int64_t> expect;
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k] != M{}) expect.push_back(static_cast<int64_t>(k) + 1);
  }
  // The integer kinds are told apart by size, so a four-byte type other than float counts as int4.
  constexpr auto K = std::is_same_v<M, float>    ? v3_data_blocks::kind::real4
                     : std::is_same_v<M, double> ? v3_data_blocks::kind::real8
                     : sizeof(M) == 8            ? v3_data_blocks::kind::int8
                                                 : v3_data_blocks::kind::int4;
  const int64_t nz = static_cast<int64_t>(expect.size());
  v3_data_blocks::write_block<K, K>(unit, v, t.whole({1003}), nz, true);
  const auto run_bytes = t.fresh_bytes();
  const auto p = har_test::record_payload(run_bytes, 0);
  ASSERT_EQ(fields(p).count, nz);
  for (int64_t k = 0; k < nz; ++k) EXPECT_EQ(get_i64(p, 32 + 8 * static_cast<size_t>(k)), expect[static_cast<size_t>(k)]) << k;
  indexing_types::mappings m;
  m.map = std::vector<int64_t>(1003);
  for (int64_t k = 0; k < 1003; ++k) (*m.map)[static_cast<size_t>(k)] = k + 1;
  indexer* mapped = t.walk({1003}, {1}, {1003}, {m});
  ASSERT_EQ(mapped->nmemcontdim, 0);
  v3_data_blocks::write_block<K, K>(unit, v, mapped, nz, true);
  EXPECT_EQ(t.fresh_bytes(), run_bytes);
  // Fewer non-zeros counted than there are: the write stops at the first extra one, found
  // inside a group.
  auto [st, out] = har_test::stop_and_output([&] { v3_data_blocks::write_block<K, K>(unit, v, t.whole({1003}), nz / 2, true); });
  EXPECT_EQ(st.exit_code, 4);
  EXPECT_THAT(out, HasSubstr("Total output /= WriteSize")) << out;
  // The stopped write may have moved the stream and left bytes behind. Moving to the end and
  // discarding those bytes lets the next element type start from a known state.
  har_stream::set_pos(unit, har_stream::file_size(unit) + 1);
  t.fresh_bytes();
}

TEST_F(v3_writers, sparse_entries_of_long_arrays_match_an_element_walk) {
  const float fnan = std::numeric_limits<float>::quiet_NaN();
  const double dnan = std::numeric_limits<double>::quiet_NaN();
  sparse_long_array<float>(*this, {1.5f, -0.0f, fnan, -3.0f, 1e-45f});
  sparse_long_array<double>(*this, {2.5, -0.0, dnan, -1e-320, 7.0});
  sparse_long_array<int32_t>(*this, {1, -1, INT32_MIN, 7});
  sparse_long_array<int64_t>(*this, {int64_t{1} << 40, 5, -1, INT64_MIN});
}

// Sparse blocks written from the non-zeros gathered when the storage was chosen are the
// blocks a walk of the array writes, byte for byte: over several records, converted where
// the types on file and in memory differ.
template <v3_data_blocks::kind Mem, v3_data_blocks::kind File>
void gathered_block_is_the_walked_block(v3_writers& t) {
  using M = v3_data_blocks::element_t<Mem>;
  constexpr int32_t n = 500'000;  // 5,000 entries: two records
  std::vector<M> v(n, M{});
  // Every hundredth element from index 3 is set, 5000 in all, but a few are set to 0: k = 38503
  // leaves 400 on division by 977, and 400 - 400 is 0. The count is therefore taken from the
  // storage choice and not assumed.
  for (int32_t k = 3; k < n; k += 100) v[static_cast<size_t>(k)] = static_cast<M>(k % 977) - static_cast<M>(400);
  if constexpr (std::is_floating_point_v<M>) {
    v[103] = std::numeric_limits<M>::quiet_NaN();
    v[203] = -M{};  // -0: left out
  }
  const har_test::chosen_storage<M> chosen(v, {n});
  // Both must hold for the comparison to mean anything: without gathered entries the second write
  // would walk the array too.
  ASSERT_TRUE(chosen.sparse);
  ASSERT_NE(chosen.entries(), nullptr);
  const int64_t nz = chosen.dc.nnon_zero;
  v3_data_blocks::write_block<Mem, File>(unit, v, t.whole({n}), nz, true);
  const auto walked = t.fresh_bytes();
  EXPECT_EQ(har_test::record_lengths(walked).size(), 2u);
  v3_data_blocks::write_block<Mem, File>(unit, v, t.whole({n}), nz, true, chosen.entries());
  EXPECT_EQ(t.fresh_bytes(), walked);
}

TEST_F(v3_writers, sparse_blocks_from_gathered_entries_equal_walked_ones) {
  using v3_data_blocks::kind;
  gathered_block_is_the_walked_block<kind::real4, kind::real4>(*this);
  gathered_block_is_the_walked_block<kind::real8, kind::real4>(*this);
  gathered_block_is_the_walked_block<kind::real8, kind::real8>(*this);
  gathered_block_is_the_walked_block<kind::int4, kind::real8>(*this);
  gathered_block_is_the_walked_block<kind::int4, kind::int4>(*this);
  gathered_block_is_the_walked_block<kind::int8, kind::int8>(*this);
}

TEST_F(v3_writers, wrong_nonzero_counts_and_short_arrays_stop) {
  std::vector<float> v = {1.0f, 0.0f, 2.0f, 3.0f};
  struct row {
    int64_t nnon_zero;
    const char* text;
  };
  // The array has three non-zeros, so 2 is one too few and 4 one too many. Both end in the same
  // stop.
  for (const row& r : {row{2, "Total output /= WriteSize"}, row{4, "Total output /= WriteSize"}}) {
    auto [st, out] = har_test::stop_and_output(
        [&] { v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, v, whole({4}), r.nnon_zero, true); });
    EXPECT_EQ(st.exit_code, 4);
    EXPECT_THAT(out, HasSubstr(r.text)) << out;
    EXPECT_THAT(out, HasSubstr("write_header_r_r_sparse")) << out;
  }
  // A walk reaching beyond the array is refused before anything is written.
  const auto before = bytes().size();
  auto [st, out] = har_test::stop_and_output(
      [&] { v3_data_blocks::write_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, std::span<const float>(v).first(3), whole({4}), 0, false); });
  EXPECT_EQ(st.exit_code, 4);
  // bytes() flushes before it reads, so output still waiting in the buffer would show up as a
  // larger size.
  EXPECT_EQ(bytes().size(), before);
}

// ---------------------------------------------------------------------------------------
// Character records.

TEST_F(v3_writers, fixed_length_strings_full_and_sparse) {
  std::string chars = std::string("ab  ") + "    " + " c  ";
  indexer* ix = whole({4, 3});
  const int64_t start = har_stream::current_pos(unit);
  // The count is of strings that are not blank. Trailing blanks are cut on file: 32 + 3 * 4 + 4 =
  // 48 bytes for the full form and 32 + 2 * (8 + 4) + 4 = 60 for the sparse one.
  v3_data_blocks::write_char_block(unit, std::span<const char>(chars.data(), chars.size()), ix, 2, false);
  v3_data_blocks::write_char_block(unit, std::span<const char>(chars.data(), chars.size()), ix, 2, true);
  auto b = fresh_bytes();
  ASSERT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{48, 60}));
  auto full = har_test::record_payload(b, 0);
  EXPECT_EQ(fields(full).count, 3);
  EXPECT_EQ(get_i32(full, 32), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(full.data()) + 36, 2), "ab");
  // Entries are packed without alignment: the first takes bytes 32 to 37, the blank string is a
  // bare length of 0 at 38, and the third begins at 42.
  EXPECT_EQ(get_i32(full, 38), 0);
  EXPECT_EQ(get_i32(full, 42), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(full.data()) + 46, 2), " c");
  auto sparse = har_test::record_payload(b, 1);
  EXPECT_EQ(fields(sparse).count, 2);
  EXPECT_EQ(get_i64(sparse, 32), 1);
  EXPECT_EQ(get_i64(sparse, 40), 3);

  rewind_to(start);
  std::string back(12, 'x');
  v3_data_blocks::read_char_block(unit, std::span<char>(back.data(), back.size()), ix, false, 4);
  EXPECT_EQ(back, chars);
  std::string sback(12, 'x');
  v3_data_blocks::read_char_block(unit, std::span<char>(sback.data(), sback.size()), ix, true, 4);
  EXPECT_EQ(sback, chars);
  rewind_to(start);
  std::vector<m_str::str> as_str(3);
  // The blanks cut on writing do not come back here, since a string takes its stored length; the
  // character form above is padded to 4 again.
  v3_data_blocks::read_string_block(unit, as_str, whole({3}), false, 4);
  EXPECT_EQ(as_str[0].view(), "ab");
  EXPECT_EQ(as_str[1].view(), "");
  EXPECT_EQ(as_str[2].view(), " c");
}

TEST_F(v3_writers, string_values_keep_trailing_blanks_and_list_blank_strings) {
  std::vector<m_str::str> s = {m_str::str("x"), m_str::str(""), m_str::str("yz ")};
  const int64_t start = har_stream::current_pos(unit);
  v3_data_blocks::write_string_block(unit, s, whole({3}), 2, false, 3);
  // String values are judged by length: the empty one is left out, while three blanks are listed
  // with length 3. A blank string in the fixed-length form is not listed. The sizes are 32 + 5 + 4
  // + 7 = 48 for the full block and 32 + 8 + 4 + 3 = 47 for this one.
  std::vector<m_str::str> blanks = {m_str::str(""), m_str::str("   ")};
  v3_data_blocks::write_string_block(unit, blanks, whole({2}), 1, true, 3);
  auto b = fresh_bytes();
  ASSERT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{48, 47}));
  auto sp = har_test::record_payload(b, 1);
  EXPECT_EQ(get_i64(sp, 32), 2);
  EXPECT_EQ(get_i32(sp, 40), 3);
  rewind_to(start);
  std::vector<m_str::str> back(3);
  v3_data_blocks::read_string_block(unit, back, whole({3}), false, 3);
  EXPECT_EQ(back[2].view(), "yz ");
  EXPECT_EQ(back[1].length(), 0);
  std::vector<m_str::str> bback(2, m_str::str("q"));
  v3_data_blocks::read_string_block(unit, bback, whole({2}), true, 3);
  EXPECT_EQ(bback[0].length(), 0);
  EXPECT_EQ(bback[1].view(), "   ");
}

TEST_F(v3_writers, character_record_capacities) {
  // 10000 strings of length 8: full records of 2499, sparse records of 1499 entries.
  std::string chars;
  // Capacity follows the declared length 8, not the trimmed text of at most five characters. An
  // entry is reckoned as 4 + 8 bytes, or 20 with its ordinal: 2499 * 12 = 29988 and 1499 * 20 =
  // 29980 stay within 29996, and one more entry of either would not.
  for (int k = 0; k < 10000; ++k) {
    std::string t = "s" + std::to_string(k);
    t.resize(8, ' ');
    chars += t;
  }
  ASSERT_EQ(chars.size(), 80000u);
  const std::span<const char> cs(chars.data(), chars.size());
  indexer* ix = whole({8, 10000});
  const int64_t start = har_stream::current_pos(unit);
  v3_data_blocks::write_char_block(unit, cs, ix, 10000, false);
  auto b = fresh_bytes();
  const auto lens = har_test::record_lengths(b);
  ASSERT_EQ(lens.size(), 5u);
  const int64_t counts[] = {2499, 2499, 2499, 2499, 4};
  const int64_t firsts[] = {1, 2500, 4999, 7498, 9997};
  int64_t sum_len = 0;
  for (size_t k = 0; k < 5; ++k) {
    const v3_rec f = fields(har_test::record_payload(b, k));
    EXPECT_EQ(f.nrec, 5 - static_cast<int64_t>(k));
    EXPECT_EQ(f.count, counts[k]);
    EXPECT_EQ(f.first, firsts[k]);
    EXPECT_LE(lens[k], 32 + 29996);
    sum_len += lens[k];
  }
  v3_data_blocks::write_char_block(unit, cs, ix, 10000, true);
  b = fresh_bytes();
  const auto slens = har_test::record_lengths(b);
  ASSERT_EQ(slens.size(), 7u);
  // Six records of 1499 hold 8994 entries, which leaves 1006 starting at 8995.
  EXPECT_EQ(fields(har_test::record_payload(b, 6)).count, 1006);
  EXPECT_EQ(fields(har_test::record_payload(b, 6)).first, 8995);
  rewind_to(start);
  std::string back(chars.size(), '?');
  v3_data_blocks::read_char_block(unit, std::span<char>(back.data(), back.size()), ix, false, 8);
  EXPECT_EQ(back, chars);
  std::vector<m_str::str> sback(10000);
  v3_data_blocks::read_string_block(unit, sback, whole({10000}), true, 8);
  EXPECT_EQ(sback[9999].view(), std::string_view(chars).substr(79992, 5));

  // A string length of 30000: one string per record.
  std::string longs(60000, 'L');
  // One entry of 4 + 30000 bytes is already above the limit of 29996, yet a record takes at least
  // one string: 32 + 30004 = 30036.
  v3_data_blocks::write_char_block(unit, std::span<const char>(longs.data(), longs.size()), whole({30000, 2}), 2,
                                       false);
  EXPECT_EQ(har_test::record_lengths(fresh_bytes()), (std::vector<int32_t>{30036, 30036}));
}

TEST_F(v3_writers, character_blocks_without_strings) {
  std::string blank(8, ' ');
  // Blank fixed-length strings are not entries in sparse form, so the block is one record with
  // count 0.
  v3_data_blocks::write_char_block(unit, std::span<const char>(blank.data(), blank.size()), whole({4, 2}), 0, true);
  std::vector<m_str::str> none;
  v3_data_blocks::write_string_block(unit, none, whole({0}), 0, false, 0);
  auto b = fresh_bytes();
  ASSERT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{32, 32}));
  const v3_rec f = fields(har_test::record_payload(b, 0));
  EXPECT_EQ(f.nrec, 1);
  EXPECT_EQ(f.count, 0);
  // The same blank strings with a count of 1: no entry turns up to match it, so the end check
  // stops the write.
  auto [st, out] = har_test::stop_and_output([&] {
    v3_data_blocks::write_char_block(unit, std::span<const char>(blank.data(), blank.size()), whole({4, 2}), 1,
                                         true);
  });
  EXPECT_THAT(out, HasSubstr("Total output /= WriteSize")) << out;
  EXPECT_THAT(out, HasSubstr("write_header_c_c_cparse")) << out;
}

TEST_F(v3_writers, block_helpers) {
  const std::vector<int64_t> num = {4, 3}, dim = {4, 5}, st = {1, 1}, st2 = {2, 1};
  const std::vector<int32_t> nss = {0, 0};
  // Taking four of four rows from row 1 gives 1; the same extent started at row 2 gives 0, as does
  // rank 0. Mind the argument order: rank first and positions last here, the reverse in
  // test_write_input.
  EXPECT_EQ(har_data_write_methods::determine_mem_cont_dim(2, num, dim, nss, st), 1);
  EXPECT_EQ(har_data_write_methods::determine_mem_cont_dim(2, num, dim, nss, st2), 0);
  EXPECT_EQ(har_data_write_methods::determine_mem_cont_dim(0, num, dim, nss, st), 0);
  har_data_write_methods::test_write_input(st, num, dim, nss, 2);
  // Four elements from position 3 would reach 3 + 4 - 1 = 6 in a dimension of 4.
  auto [s1, o1] = har_test::stop_and_output(
      [&] { har_data_write_methods::test_write_input(std::vector<int64_t>{3, 1}, num, dim, nss, 2); });
  EXPECT_THAT(o1, HasSubstr("Out of Range input Carray")) << o1;
  // One element from position 2 is within range. The stop comes from combining that start with the
  // nonzero first value in the fourth argument's vector.
  auto [s2, o2] = har_test::stop_and_output([&] {
    har_data_write_methods::test_write_input(st2, std::vector<int64_t>{1, 1}, dim, std::vector<int32_t>{1, 0}, 2);
  });
  EXPECT_THAT(o2, HasSubstr("no mapping allowed with CStPos/=1")) << o2;
}

}  // namespace
