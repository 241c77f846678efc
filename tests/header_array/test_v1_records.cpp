// Old-format records: 1C, 2I and 2R sequences and RE/RL real arrays in FULL and SPSE
// storage, written and read back, with the record lengths of their layouts.
#include <cmath>
#include <gmock/gmock.h>
#include <limits>

#include "har_test_support.h"
#include "header_array/putheaders_v1.h"

using testing::HasSubstr;

namespace {

using har_stream::get_i32;
using header_info_types::header_info;
using indexing_types::indexer;

constexpr int32_t unit = 62;

// Opens v1.har on the unit before each test, so writers can append records at once and bytes() can
// show the resulting file.
class v1_records : public har_test::har_fixture {
 protected:
  void SetUp() override {
    har_test::har_fixture::SetUp();
    open_stream(unit, "v1.har", true);
  }

 public:
  // Flushes first, since values still buffered in the unit would be absent from the file read
  // here. It is public because slabs_of, a free function, calls it.
  std::vector<std::byte> bytes() {
    unit_io::flush(unit);
    return read_file("v1.har");
  }

 protected:
  // A subheader holding the caller's array with the given shape.
  header_info* holding(data_container_types::data_args a) {
    // Replacing h_ frees the subheader of the previous call, so a returned pointer is valid only
    // until the next call of holding. The arrays behind the spans in a stay the caller's and must
    // outlive the write.
    h_ = std::make_unique<header_info>();
    header_info_types::set_header_data(h_.get(), true, a);
    return h_.get();
  }
  // Stream positions count from 1, so this is the first byte of the file.
  void rewind_unit() { har_stream::set_pos(unit, 1); }
  std::unique_ptr<header_info> h_;
};

template <typename T>
std::span<T> sp(std::vector<T>& v) {
  return std::span<T>(v);
}

// The caller owns the indexer and must hand it to indexer_release.
indexer* whole(std::vector<int32_t> dims) {
  indexer* ix = nullptr;
  indexing_types::indexer_init_whole(ix, dims);
  return ix;
}

// Each payload starts with 16 bytes: a 4-byte filler, the records to come, the total and the count
// in this record. With 12 characters a string, 2499 strings fill 16 + 29988 = 30004 bytes, and the
// other 501 take 16 + 6012 = 6028.
TEST_F(v1_records, strings_1c_layout_and_round_trip) {
  std::vector<m_str::str> s(3000);
  for (size_t k = 0; k < s.size(); ++k) s[k] = m_str::str("e" + std::to_string(k));
  data_container_types::data_args a;
  a.strdat = sp(s);
  a.data_dim = std::vector<int32_t>{3000};
  putheaders_v1::write_header_1c_s(unit, holding(a), 12);
  auto b = bytes();
  EXPECT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{30004, 6028}));
  auto r1 = har_test::record_payload(b, 0), r2 = har_test::record_payload(b, 1);
  // The count of records to come includes the record itself, so it runs 2, 1 and ends at 1.
  EXPECT_EQ(get_i32(r1, 4), 2);     // records to come
  EXPECT_EQ(get_i32(r1, 8), 3000);  // total
  EXPECT_EQ(get_i32(r1, 12), 2499);
  EXPECT_EQ(get_i32(r2, 4), 1);
  EXPECT_EQ(get_i32(r2, 12), 501);

  rewind_unit();
  std::vector<m_str::str> back(3000);
  indexer* ix = whole({3000});
  int64_t max_rec_len = 0;
  putheaders_v1::read_header_1c_s(unit, sp(back), ix, 12, max_rec_len);
  EXPECT_EQ(max_rec_len, 30004);
  for (size_t k = 0; k < s.size(); ++k) ASSERT_EQ(std::string(back[k].view()), std::string(s[k].view()));

  // Fixed-length characters read the same records.
  rewind_unit();
  std::string chars(12 * 3000, '#');
  // For plain characters the string length is the first dimension of the walk, so 3000 strings of
  // 12 are walked as 12 x 3000.
  indexer* cx = whole({12, 3000});
  putheaders_v1::read_header_1c(unit, std::span<char>(chars.data(), chars.size()), cx, max_rec_len);
  EXPECT_EQ(chars.substr(12 * 2999, 12), "e2999       ");
  indexing_types::indexer_release(ix);
  indexing_types::indexer_release(cx);
}

TEST_F(v1_records, strings_1c_capacity_edge_and_empty_array) {
  // 2500 strings are one more than a record takes, so the last goes alone into a second record of
  // 16 + 12 = 28 bytes. The empty array still writes one record, its 16 leading bytes without
  // strings.
  std::string chars(12 * 2500, 'x');
  data_container_types::data_args a;
  a.cdat = std::span<char>(chars.data(), chars.size());
  a.data_dim = std::vector<int32_t>{2500};
  a.c_len = 12;
  putheaders_v1::write_header_1c(unit, holding(a));
  data_container_types::data_args e;
  std::string none;
  e.cdat = std::span<char>(none.data(), 0);
  e.data_dim = std::vector<int32_t>{0};
  e.c_len = 12;
  putheaders_v1::write_header_1c(unit, holding(e));
  auto b = bytes();
  EXPECT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{30004, 28, 16}));
  // Each record has a 4-byte length before and after its payload, which adds 8 bytes: 30004
  // becomes 30012, 28 becomes 36 and 16 becomes 24.
  EXPECT_EQ(b.size(), 30012u + 36u + 24u);

  // Reading the empty array reads its one record.
  har_stream::set_pos(unit, 30012 + 36 + 1);
  indexer* ix = whole({12, 0});
  int64_t mrl = 0;
  putheaders_v1::read_header_1c(unit, std::span<char>(), ix, mrl);
  // Even with no strings to store, the reader must use up the empty record, or the next read would
  // start inside this header.
  EXPECT_EQ(har_stream::current_pos(unit), static_cast<int64_t>(b.size()) + 1);
  indexing_types::indexer_release(ix);
}

TEST_F(v1_records, strings_1c_reader_end_checks) {
  // Records of 2 and 2 strings of length 2 read by a walk of 3 strings: the last record
  // is not used up. A walk of 1 string: the record holds more than the reader takes.
  auto rec = [](int32_t to_come, std::vector<std::string> strings) {
    // The total is fixed at 4, the sum over both records, while the count is that of this record
    // alone.
    har_stream::record_builder b;
    b.chars("", 4).i32(to_come).i32(4).i32(static_cast<int32_t>(strings.size()));
    for (const auto& x : strings) b.chars(x, 2);
    return har_test::framed(b);
  };
  std::vector<std::byte> file = rec(2, {"ab", "cd"});
  har_test::append(file, rec(1, {"ef", "gh"}));
  // SetUp has the file open on this unit; it is closed before its contents are replaced.
  unit_io::close(unit, false);
  write_file("v1.har", file);
  struct row {
    int32_t walk;
    std::string text;
  };
  // With 3 strings, "gh" remains in the second record. With 1 string, the first record already
  // holds two, more than the walk can place.
  for (const row& r : {row{3, "Not fully processed"}, row{1, "more values than the reader takes"}}) {
    open_stream(unit, "v1.har", false);
    std::vector<m_str::str> back(static_cast<size_t>(r.walk));
    indexer* ix = whole({r.walk});
    int64_t mrl = 0;
    run_stop st = har_test::expect_stop([&] {
      har_test::captured([&] { putheaders_v1::read_header_1c_s(unit, sp(back), ix, 2, mrl); });
    });
    EXPECT_THAT(st.text, HasSubstr(r.text)) << st.text;
    indexing_types::indexer_release(ix);
    // The expected stop ends a run, so the base state is taken down and set up again before the
    // next row opens the unit. The qualified names bypass v1_records::SetUp, which would open
    // v1.har itself.
    core_test::fresh_run::TearDown();
    core_test::fresh_run::SetUp();
  }
  // Read by a walk of 4 strings, the sequence is whole.
  open_stream(unit, "v1.har", false);
  std::vector<m_str::str> four(4);
  indexer* ix = whole({4});
  int64_t mrl = 0;
  putheaders_v1::read_header_1c_s(unit, sp(four), ix, 2, mrl);
  EXPECT_EQ(std::string(four[3].view()), "gh");
  indexing_types::indexer_release(ix);
}

// A payload has 32 leading bytes: filler, records to come, the two sizes, then first and last row
// and first and last column. At most 3996 values follow, and columns are kept whole where they
// fit: three columns of 1000 do, four do not, so ten columns go out as 3, 3, 3 and 1.
TEST_F(v1_records, two_dimensional_2r_and_2i_layouts_and_round_trip) {
  std::vector<float> r(10000);
  // The quarter is exact in single precision for these sizes, so the values read into doubles can
  // be compared for equality.
  for (size_t k = 0; k < r.size(); ++k) r[k] = static_cast<float>(k) + 0.25f;
  data_container_types::data_args a;
  a.rdat = sp(r);
  a.data_dim = std::vector<int32_t>{1000, 10};
  int64_t mrl = 99;
  putheaders_v1::write_header_2r(unit, holding(a), mrl);
  // The writer overwrites the 99 with its longest payload, 32 + 4 * 3000 = 12032; the reader below
  // is given this length.
  EXPECT_EQ(mrl, 12032);
  auto b = bytes();
  EXPECT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{12032, 12032, 12032, 4032}));
  for (size_t k = 0; k < 4; ++k) {
    auto p = har_test::record_payload(b, k);
    EXPECT_EQ(get_i32(p, 4), 4 - static_cast<int32_t>(k));
    EXPECT_EQ(get_i32(p, 8), 1000);
    EXPECT_EQ(get_i32(p, 12), 10);
    EXPECT_EQ(get_i32(p, 24), 1 + 3 * static_cast<int32_t>(k));  // first column
    // The fourth record would end at column 12 by the formula, but the array ends at 10.
    EXPECT_EQ(get_i32(p, 28), std::min(10, 3 + 3 * static_cast<int32_t>(k)));
  }
  rewind_unit();
  std::vector<double> d(10000);
  indexer* ix = whole({1000, 10});
  putheaders_v1::read_header_2r_d(unit, sp(d), ix, mrl);
  for (size_t k = 0; k < r.size(); ++k) ASSERT_EQ(d[k], static_cast<double>(r[k]));
  indexing_types::indexer_release(ix);

  // 2I of 5000 x 2: columns cut into 3996 and 1004 values.
  const int64_t start = static_cast<int64_t>(b.size()) + 1;
  har_stream::set_pos(unit, start);
  std::vector<int32_t> iv(10000);
  for (size_t k = 0; k < iv.size(); ++k) iv[k] = static_cast<int32_t>(k) - 5000;
  data_container_types::data_args ia;
  ia.idat = sp(iv);
  ia.data_dim = std::vector<int32_t>{5000, 2};
  int64_t imrl = 0;
  putheaders_v1::write_header_2i(unit, holding(ia), imrl);
  b = bytes();
  // A column of 5000 exceeds one record, so each is cut by rows: 32 + 4 * 3996 = 16016 bytes, then
  // 32 + 4 * 1004 = 4048. The second column starts a new record instead of filling up the short
  // one.
  EXPECT_EQ(har_test::record_lengths(b, static_cast<size_t>(start - 1)),
            (std::vector<int32_t>{16016, 4048, 16016, 4048}));
  har_stream::set_pos(unit, start);
  std::vector<int32_t> back(10000);
  indexer* jx = whole({5000, 2});
  putheaders_v1::read_header_2i(unit, sp(back), jx, imrl);
  EXPECT_EQ(back, iv);
  indexing_types::indexer_release(jx);
}

TEST_F(v1_records, two_dimensional_edges_one_record_empty_and_a_lying_bound) {
  std::vector<float> r(3997, 1.0f);
  data_container_types::data_args a;
  a.rdat = sp(r);
  // 3997 values are one over the capacity, which gives a second record of 32 + 4 = 36 bytes. The 0
  // x 3 array that follows is written as 32 leading bytes only.
  a.data_dim = std::vector<int32_t>{3997};
  int64_t mrl = 0;
  putheaders_v1::write_header_2r(unit, holding(a), mrl);
  std::vector<float> z;
  data_container_types::data_args e;
  e.rdat = sp(z);
  e.data_dim = std::vector<int32_t>{0, 3};
  int64_t emrl = 0;
  putheaders_v1::write_header_2r(unit, holding(e), emrl);
  auto b = bytes();
  EXPECT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{16016, 36, 32}));
  auto last = har_test::record_payload(b, 2);
  EXPECT_EQ(get_i32(last, 16), 1);
  EXPECT_EQ(get_i32(last, 20), 0);  // bounds (1, d1, 1, d2) with d1 = 0

  // A record whose bounds claim more values than the header's longest record.
  rewind_unit();
  std::vector<float> back(3997);
  indexer* ix = whole({3997});
  // The last argument is the longest record length the reader is to expect. With 400 bytes it
  // cannot take the 3996 values which the first record's bounds announce, and it must stop before
  // storing them.
  run_stop st = har_test::expect_stop([&] {
    har_test::captured([&] { putheaders_v1::read_header_2r(unit, sp(back), ix, 400); });
  });
  EXPECT_THAT(st.text, HasSubstr("more values than the reader takes")) << st.text;
  indexing_types::indexer_release(ix);
}

TEST_F(v1_records, writers_whose_walk_does_not_cover_the_array_end_as_internal_errors) {
  std::vector<float> r(4, 1.0f);
  data_container_types::data_args a;
  a.rdat = sp(r);
  a.data_dim = std::vector<int32_t>{2, 2};
  header_info* h = holding(a);
  h->onfile_dim = std::vector<int32_t>{2, 3};  // declares more values than the walk visits
  int64_t mrl = 0;
  // The walk visits 4 values while the on-file shape now asks for 6, so the writer finds its
  // totals in disagreement and ends with exit code 4.
  auto [st, out] = har_test::stop_and_output([&] { putheaders_v1::write_header_2r(unit, h, mrl); });
  EXPECT_EQ(st.exit_code, 4);
  EXPECT_THAT(st.text, HasSubstr("BAD")) << st.text;
}

TEST_F(v1_records, bounds_that_claim_more_values_than_the_record_holds) {
  // 2R bounds of 2^31-1 x 2^31-1 values, and an RE slab whose extents multiply past 2^63.
  har_stream::record_builder r2;
  // The payload is 4 + 7 * 4 + 3 * 4 = 44 bytes, the length passed to the reader below, so only
  // the bounds are wrong. Their product, about 4.6e18, still fits 64 bits, but four bytes for each
  // value does not.
  r2.chars("", 4).i32(1).i32(3).i32(1).i32(1).i32(INT32_MAX).i32(1).i32(INT32_MAX).f32(1).f32(2).f32(3);
  har_stream::record_builder dims, bounds, values;
  dims.chars("", 4).i32(3).i32(7);
  for (int k = 0; k < 7; ++k) dims.i32(1);
  bounds.chars("", 4).i32(2);
  // Each extent is 2^32 - 1, so two of them multiplied already exceed 2^63. A count that wrapped
  // round could look small enough for the one value present.
  for (int k = 0; k < 7; ++k) bounds.i32(-INT32_MAX).i32(INT32_MAX);
  values.chars("", 4).i32(1).f32(1);
  std::vector<std::byte> file = har_test::framed(r2);
  // Start of the RE records, one past the framed 2R record: 44 + 8 = 52 bytes, so position 53.
  const int64_t re_at = static_cast<int64_t>(file.size()) + 1;
  har_test::append(file, har_test::framed(dims));
  har_test::append(file, har_test::framed(bounds));
  har_test::append(file, har_test::framed(values));
  unit_io::close(unit, false);
  write_file("v1.har", file);
  for (int which = 0; which < 2; ++which) {
    open_stream(unit, "v1.har", false);
    std::vector<float> back(3);
    indexer* ix = whole({3});
    if (which == 1) har_stream::set_pos(unit, re_at);
    auto [st, out] = har_test::stop_and_output([&] {
      if (which == 0) putheaders_v1::read_header_2r(unit, sp(back), ix, 44);
      else har_data_write_r_r::read_header_r_r_v1(unit, sp(back), ix, false);
    });
    EXPECT_THAT(st.text, HasSubstr("E-Record length mismatch")) << st.text;
    // The length check has to come before any value is stored, so the target still holds its
    // zeros.
    EXPECT_EQ(back, std::vector<float>(3, 0.0f));
    indexing_types::indexer_release(ix);
    core_test::fresh_run::TearDown();
    core_test::fresh_run::SetUp();
  }
}

// A slab takes as many whole leading blocks as fit into 7996 values. For 100 x 200 that is 79
// columns, 7900 values, because 80 would need 8000; the last slab has the remaining 42. In the
// seven-dimensional row one step of the last dimension holds 5040 values, so two never share a
// slab.
TEST(slab_cut, worked_examples) {
  struct row {
    std::vector<int64_t> sizes;
    std::vector<int32_t> nwrites;
    std::vector<std::pair<int32_t, int32_t>> cut;  // (start, end) of the last dimension per slab
  };
  const std::vector<row> rows = {
      {{100, 200}, {7900, 7900, 4200}, {{1, 79}, {80, 158}, {159, 200}}},
      {{10000}, {7996, 2004}, {{1, 7996}, {7997, 10000}}},
      {{4000, 3}, {4000, 4000, 4000}, {{1, 1}, {2, 2}, {3, 3}}},
      {{50, 300, 4}, {7950, 7050, 7950, 7050, 7950, 7050, 7950, 7050},
       {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {3, 3}, {3, 3}, {4, 4}, {4, 4}}},
      {{2, 3, 4, 5, 6, 7, 8}, std::vector<int32_t>(8, 5040),
       {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}},
  };
  for (const row& r : rows) {
    std::vector<int32_t> st, nw;
    int32_t nrec = 0;
    const int32_t acdim = static_cast<int32_t>(r.sizes.size());
    har_data_write_methods::compute_appropriate_slice(acdim, r.sizes, 7996, st, nw, nrec);
    EXPECT_EQ(nw, r.nwrites);
    ASSERT_EQ(nrec, static_cast<int32_t>(r.cut.size()));
    for (int32_t s = 0; s < nrec; ++s) {
      // Each slab owns 14 entries of st, a start and end for each of 7 dimensions. The last used
      // dimension is at offset 2 * acdim - 2, which is 4 for three dimensions.
      const size_t base = static_cast<size_t>(s) * 14 + static_cast<size_t>(2 * acdim - 2);
      EXPECT_EQ(std::make_pair(st[base], st[base + 1]), r.cut[static_cast<size_t>(s)]) << s;
      // With one dimension the first is the one being cut, so its start moves; in the rows with
      // more it begins at 1 in each slab.
      if (acdim > 1) {
        EXPECT_EQ(st[static_cast<size_t>(s) * 14], 1);
      }
    }
  }
  // The 50 x 300 x 4 cut: dimension 2 ranges 1-159 and 160-300.
  std::vector<int32_t> st, nw;
  int32_t nrec = 0;
  const int64_t sizes[] = {50, 300, 4};
  har_data_write_methods::compute_appropriate_slice(3, sizes, 7996, st, nw, nrec);
  // 159 rows of 50 make 7950 values, and the 141 left make 7050. The second slab's entries start
  // at 14.
  EXPECT_EQ(st[2], 1);
  EXPECT_EQ(st[3], 159);
  EXPECT_EQ(st[14 + 2], 160);
  EXPECT_EQ(st[14 + 3], 300);

  // 2^30 + 1 values in slabs of 2^20: 1025 records, the last with one value (a single-precision
  // quotient rounds 2^30 + 1 down and loses it).
  const int64_t long_vector[] = {(int64_t{1} << 30) + 1};
  har_data_write_methods::compute_appropriate_slice(1, long_vector, int64_t{1} << 20, st, nw, nrec);
  ASSERT_EQ(nrec, 1025);
  EXPECT_EQ(nw.front(), 1 << 20);
  EXPECT_EQ(nw.back(), 1);
  // The 1024 full slabs end at 2^30, so the last one starts and ends at 2^30 + 1.
  EXPECT_EQ(st[1024 * 14], (1 << 30) + 1);
  EXPECT_EQ(st[1024 * 14 + 1], (1 << 30) + 1);
}

TEST_F(v1_records, real_arrays_full_storage_layout_and_round_trip) {
  std::vector<float> r(20000);
  for (size_t k = 0; k < r.size(); ++k) r[k] = static_cast<float>(k % 97) - 40.0f;
  indexer* ix = whole({100, 200});
  har_data_write_r_r::write_header_r_r_v1(unit, r, ix, 0, false);
  auto b = bytes();
  // The size record is 40 bytes: filler, records to come, the number 7 and seven sizes. Each slab
  // then has 64 bytes of bounds, 8 + 14 * 4, and a value record of 8 bytes plus 4 for each value:
  // 8 + 4 * 7900 = 31608 twice, then 8 + 4 * 4200 = 16808.
  EXPECT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{40, 64, 31608, 64, 31608, 64, 16808}));
  auto dims = har_test::record_payload(b, 0);
  EXPECT_EQ(get_i32(dims, 4), 7);
  EXPECT_EQ(get_i32(dims, 8), 7);
  EXPECT_EQ(get_i32(dims, 12), 100);
  EXPECT_EQ(get_i32(dims, 16), 200);
  // Sizes beyond the array's own two are written as 1; offset 36 is the seventh.
  EXPECT_EQ(get_i32(dims, 36), 1);
  for (size_t k = 1; k < 7; ++k) EXPECT_EQ(get_i32(har_test::record_payload(b, k), 4), 7 - static_cast<int32_t>(k));
  // The writer must leave the walk ready to start again, because the read below uses the same
  // indexer.
  EXPECT_FALSE(ix->finished());

  rewind_unit();
  std::vector<double> d(20000);
  har_data_write_r_d::read_header_r_d_v1(unit, d, ix, false);
  for (size_t k = 0; k < r.size(); ++k) ASSERT_EQ(d[k], static_cast<double>(r[k]));
  indexing_types::indexer_release(ix);
}

// A walk in one run, which crosses the slab boundaries, and the same walk element by
// element (mapped dimensions) give the same records, for values sent as they are and for
// converted ones; read back they are the values walked.
template <typename M>
std::vector<std::byte> slabs_of(v1_records& t, const std::vector<M>& a, bool by_element) {
  const std::vector<int32_t> dims = {10000, 3}, offset = {1, 1};
  std::vector<indexing_types::mappings> maps(2);
  // The map selects the indices 1 to 10000 in order, the same elements as no map at all, but a
  // mapped dimension is not treated as contiguous. That forces the path which handles one element
  // at a time.
  maps[0].map = std::vector<int64_t>(10000);
  for (int64_t k = 0; k < 10000; ++k) (*maps[0].map)[static_cast<size_t>(k)] = k + 1;
  maps[1].map = std::vector<int64_t>{1, 2, 3};
  indexer* ix = nullptr;
  if (by_element) {
    indexing_types::indexer_init(ix, dims, offset, dims, std::span<const indexing_types::mappings>(maps));
    EXPECT_EQ(ix->nmemcontdim, 0);
  } else {
    indexing_types::indexer_init(ix, dims, offset, dims);
    // Unmapped, the 30000 elements form a single run, longer than any slab of 7996.
    EXPECT_EQ(ix->nmemcontel, 30000);
  }
  // Records are appended, so the size before the write marks where this header begins, and only
  // its own bytes are returned for comparison.
  const auto before = t.bytes().size();
  if constexpr (std::is_same_v<M, float>) har_data_write_r_r::write_header_r_r_v1(unit, a, ix, 0, false);
  if constexpr (std::is_same_v<M, double>) har_data_write_d_r::write_header_d_r_v1(unit, a, ix, 0, false);
  if constexpr (std::is_same_v<M, int32_t>) har_data_write_i_r::write_header_i_r_v1(unit, a, ix, 0, false);
  indexing_types::indexer_release(ix);
  const auto all = t.bytes();
  return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
}

TEST_F(v1_records, real_arrays_full_storage_runs_across_slabs) {
  std::vector<float> r(30000);
  for (size_t k = 0; k < r.size(); ++k) r[k] = static_cast<float>(k % 89) - 44.5f;
  const std::vector<double> d(r.begin(), r.end());
  std::vector<int32_t> i(r.size());
  for (size_t k = 0; k < r.size(); ++k) i[k] = static_cast<int32_t>(k % 89) - 44;
  const auto floats = slabs_of(*this, r, false);
  // Each column of 10000 is cut into 7996 and 2004 values, giving 8 + 31984 = 31992 and 8 + 8016 =
  // 8024 bytes. The short slab is not filled from the next column.
  EXPECT_EQ(har_test::record_lengths(floats),
            (std::vector<int32_t>{40, 64, 31992, 64, 8024, 64, 31992, 64, 8024, 64, 31992, 64, 8024}));
  EXPECT_EQ(slabs_of(*this, r, true), floats);
  EXPECT_EQ(slabs_of(*this, d, false), floats);  // whole halves: the same singles
  EXPECT_EQ(slabs_of(*this, d, true), floats);
  const auto ints = slabs_of(*this, i, false);
  EXPECT_EQ(slabs_of(*this, i, true), ints);

  // Six headers are now in the file; the read takes the first, written from the floats in one run.
  rewind_unit();
  std::vector<float> back(30000);
  indexer* bx = whole({10000, 3});
  har_data_write_r_r::read_header_r_r_v1(unit, back, bx, false);
  EXPECT_EQ(back, r);
  indexing_types::indexer_release(bx);
}

// Read along a walk of part of a larger array, whose runs end inside the records and whose
// records end inside the runs, full and sparse records put each value at its element and
// zeros between the sparse entries, and leave the elements outside the walk alone.
TEST_F(v1_records, real_arrays_read_along_a_walk_of_part_of_an_array) {
  constexpr int32_t rows = 300, cols = 40;  // the file's array
  std::vector<float> r(static_cast<size_t>(rows) * cols, 0.0f);
  int64_t nonzero = 0;
  for (size_t k = 0; k < r.size(); ++k) {
    // The last element is forced to be nonzero, so the sparse entries reach the end of the walk.
    // The count becomes 4000 + 1 = 4001, more than the 3996 entries of one record.
    if (k % 3 == 1 || k + 1 == r.size()) {
      // The half keeps each chosen value away from zero, so nonzero agrees with what the sparse
      // writer finds.
      r[k] = static_cast<float>(k % 113) - 50.5f;
      ++nonzero;
    }
  }
  indexer* wx = whole({rows, cols});
  har_data_write_r_r::write_header_r_r_v1(unit, r, wx, 0, false);
  har_data_write_r_r::write_header_r_r_v1(unit, r, wx, nonzero, true);
  indexing_types::indexer_release(wx);
  // One rewind serves both passes: the sparse read begins where the full one ended.
  rewind_unit();
  for (const bool sparse : {false, true}) {
    SCOPED_TRACE(sparse ? "sparse" : "full");
    // Rows 51 to 350 of a 400-row target.
    std::vector<float> back(static_cast<size_t>(400) * cols, 7.0f);
    indexer* ix = nullptr;
    indexing_types::indexer_init(ix, std::vector<int32_t>{400, cols}, std::vector<int32_t>{51, 1},
                                 std::vector<int32_t>{rows, cols});
    // Each run covers 300 rows of a column and then skips 100 rows of the target, whose 7s must
    // survive.
    har_data_write_r_r::read_header_r_r_v1(unit, back, ix, sparse);
    indexing_types::indexer_release(ix);
    for (int32_t j = 0; j < cols; ++j) {
      for (int32_t i = 0; i < 400; ++i) {
        const float want = i >= 50 && i < 350 ? r[static_cast<size_t>(i - 50 + rows * j)] : 7.0f;
        ASSERT_EQ(back[static_cast<size_t>(i + 400 * j)], want) << i << " " << j;
      }
    }
  }
}

TEST_F(v1_records, real_arrays_single_value_and_empty_array) {
  std::vector<double> one = {2.5};
  indexer* sx = nullptr;
  // No dimensions at all means a single value; the file then shows 1 to 1 in all seven pairs of
  // bounds.
  indexing_types::indexer_init_whole(sx, std::span<const int32_t>());
  har_data_write_d_r::write_header_d_r_v1(unit, one, sx, 1, false);
  std::vector<int32_t> none;
  indexer* ex = whole({3, 0});
  har_data_write_i_r::write_header_i_r_v1(unit, none, ex, 0, false);
  auto b = bytes();
  // The empty array keeps all three kinds of record. Its value record is the 8 leading bytes
  // alone, and the records to come still count 3, 2, 1.
  EXPECT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{40, 64, 12, 40, 64, 8}));
  auto bounds = har_test::record_payload(b, 1);
  for (size_t k = 0; k < 14; ++k) EXPECT_EQ(get_i32(bounds, 8 + 4 * k), 1);
  auto edims = har_test::record_payload(b, 3);
  EXPECT_EQ(get_i32(edims, 4), 3);
  EXPECT_EQ(get_i32(edims, 16), 0);
  auto ebounds = har_test::record_payload(b, 4);
  EXPECT_EQ(get_i32(ebounds, 4), 2);
  EXPECT_EQ(get_i32(ebounds, 12), 3);
  EXPECT_EQ(get_i32(har_test::record_payload(b, 5), 4), 1);

  rewind_unit();
  std::vector<int32_t> i1(1);
  har_data_write_r_i::read_header_r_i_v1(unit, i1, sx, false);
  EXPECT_EQ(i1[0], 3);  // 2.5 rounds away from zero
  // The empty array reads nothing and leaves the target alone.
  indexing_types::indexer_release(sx);
  indexing_types::indexer_release(ex);
}

TEST_F(v1_records, real_arrays_sparse_storage) {
  // 3997 nonzero values among 5000: two data records of 3996 and 1 entries.
  std::vector<float> r(5000, 0.0f);
  for (size_t k = 0; k < 3997; ++k) r[k + 1000] = static_cast<float>(k + 1);
  // Negative zero compares equal to zero, so it is no entry and the count stays 3997. For the same
  // reason the comparison with r below holds whichever zero is read back.
  r[10] = -0.0f;
  indexer* ix = whole({50, 100});
  har_data_write_r_r::write_header_r_r_v1(unit, r, ix, 3997, true);
  auto b = bytes();
  // An entry takes 8 bytes, a 4-byte ordinal and a 4-byte value, after 16 leading bytes; the
  // single entry of the last record gives 24.
  EXPECT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{96, 16 + 8 * 3996, 24}));
  auto p1 = har_test::record_payload(b, 1);
  EXPECT_EQ(get_i32(p1, 4), 2);
  EXPECT_EQ(get_i32(p1, 8), 3997);
  EXPECT_EQ(get_i32(p1, 12), 3996);
  EXPECT_EQ(get_i32(p1, 16), 1001);  // ordinal of the first nonzero element

  rewind_unit();
  std::vector<float> back(5000, 7.0f);
  // The target starts at 7, so equality also shows that the reader writes the zeros between
  // entries.
  har_data_write_r_r::read_header_r_r_v1(unit, back, ix, true);
  EXPECT_EQ(back, r);
  indexing_types::indexer_release(ix);
}

TEST_F(v1_records, real_arrays_sparse_details) {
  // No nonzero value: the sparse header and one empty data record.
  std::vector<double> zeros(4, 0.0);
  indexer* ix = whole({4});
  har_data_write_d_r::write_header_d_r_v1(unit, zeros, ix, 0, true);
  // NaN and a tiny double are entries; -0.0 is not.
  std::vector<double> odd = {std::numeric_limits<double>::quiet_NaN(), 1.0e-50, -0.0, 2.5};
  har_data_write_d_r::write_header_d_r_v1(unit, odd, ix, 3, true);
  auto b = bytes();
  // The 40 bytes are 16 + 3 * 8 for NaN, 1.0e-50 and 2.5. The tiny value is counted because it is
  // nonzero as a double, although it becomes 0 when stored as a single.
  EXPECT_EQ(har_test::record_lengths(b), (std::vector<int32_t>{96, 16, 96, 40}));

  rewind_unit();
  std::vector<float> f(4, 9.0f);
  har_data_write_r_r::read_header_r_r_v1(unit, f, ix, true);
  EXPECT_EQ(f, std::vector<float>(4, 0.0f));
  std::vector<int32_t> i(4, 9);
  // The first read used up its header, so this is the start of the second one, which is read
  // twice.
  const int64_t second = har_stream::current_pos(unit);
  har_data_write_r_i::read_header_r_i_v1(unit, i, ix, true);
  EXPECT_EQ(i[1], 0);
  EXPECT_EQ(i[2], 0);
  EXPECT_EQ(i[3], 2);  // truncated toward zero
  // A NaN read into an integer gives the lowest 32-bit value.
  EXPECT_EQ(i[0], std::numeric_limits<int32_t>::min());
  har_stream::set_pos(unit, second);
  har_data_write_r_r::read_header_r_r_v1(unit, f, ix, true);
  EXPECT_TRUE(std::isnan(f[0]));
  EXPECT_EQ(f[1], 0.0f);
  indexing_types::indexer_release(ix);
}

// Real values read into integers: FULL storage rounds to the nearest integer (halves away
// from zero), SPSE storage truncates toward zero.
TEST_F(v1_records, real_arrays_into_integers_round_when_full_and_truncate_when_sparse) {
  // 2.9999998 separates the two rules: it rounds to 3 and truncates to 2. Likewise 0.5 becomes 1
  // or 0.
  const std::vector<float> stored = {2.5f, -2.5f, 2.9999998f, -2.9999998f, 0.5f, 7.0f};
  indexer* ix = whole({static_cast<int32_t>(stored.size())});
  for (const bool sparse : {false, true})
    har_data_write_r_r::write_header_r_r_v1(unit, stored, ix, static_cast<int64_t>(stored.size()), sparse);
  rewind_unit();
  const struct {
    bool sparse;
    std::vector<int32_t> want;
  } cases[] = {{false, {3, -3, 3, -3, 1, 7}}, {true, {2, -2, 2, -2, 0, 7}}};
  // The cases follow the order of writing, since the headers are read one after the other without
  // repositioning.
  for (const auto& c : cases) {
    std::vector<int32_t> got(stored.size(), 99);
    har_data_write_r_i::read_header_r_i_v1(unit, got, ix, c.sparse);
    EXPECT_EQ(got, c.want) << (c.sparse ? "sparse" : "full");
  }
  indexing_types::indexer_release(ix);
}

// Old-format sparse arrays written from the non-zeros gathered when the storage was
// chosen are the ones a walk of the array writes, byte for byte, over several records.
TEST_F(v1_records, sparse_arrays_from_gathered_entries_equal_walked_ones) {
  constexpr int32_t n = 500'000;  // 5,000 entries: two records
  std::vector<float> r(n, 0.0f);
  std::vector<double> d(n, 0.0);
  std::vector<int32_t> i(n, 0);
  // Entries lie at 3, 103, 203 and so on, 5000 in all, so they split into 3996 and 1004. No such k
  // equals 250000, which would make the integer value zero and lose an entry.
  for (int32_t k = 3; k < n; k += 100) {
    r[static_cast<size_t>(k)] = static_cast<float>(k) * 0.5f;
    d[static_cast<size_t>(k)] = static_cast<double>(k) / 3.0;
    i[static_cast<size_t>(k)] = k - 250'000;
  }
  r[103] = std::numeric_limits<float>::quiet_NaN();
  // This turns one entry of d into a zero, so both ways of writing must skip it and arrive at
  // 4999.
  d[203] = -0.0;
  auto same_bytes = [&](auto& v, auto writer) {
    using M = typename std::decay_t<decltype(v)>::value_type;
    const har_test::chosen_storage<M> chosen(v, {100, 50, 100});
    ASSERT_TRUE(chosen.sparse);
    ASSERT_NE(chosen.entries(), nullptr);
    const size_t start = bytes().size();
    // A null last argument makes the writer walk the array; the second call passes the gathered
    // entries instead.
    writer(unit, std::span<const M>(v), chosen.dc.index, chosen.dc.nnon_zero, true, nullptr);
    const auto b = bytes();
    const std::vector<std::byte> walked(b.begin() + static_cast<std::ptrdiff_t>(start), b.end());
    EXPECT_EQ(har_test::record_lengths(walked).size(), 3u);  // the sparse header and two records
    writer(unit, std::span<const M>(v), chosen.dc.index, chosen.dc.nnon_zero, true, chosen.entries());
    const auto b2 = bytes();
    // Comparing bytes, not values, also covers the NaN, which is unequal to itself as a float.
    EXPECT_EQ(std::vector<std::byte>(b2.begin() + static_cast<std::ptrdiff_t>(b.size()), b2.end()), walked);
  };
  same_bytes(r, har_data_write_r_r::write_header_r_r_v1);
  same_bytes(d, har_data_write_d_r::write_header_d_r_v1);
  same_bytes(i, har_data_write_i_r::write_header_i_r_v1);
}

TEST_F(v1_records, sparse_writer_with_a_wrong_nonzero_count_stops) {
  std::vector<float> r = {1, 0, 2};
  indexer* ix = whole({3});
  // The count says 1 but the walk meets two nonzero values, 1 and 2, so the total written cannot
  // match the size announced.
  run_stop st = har_test::expect_stop([&] {
    har_test::captured([&] { har_data_write_r_r::write_header_r_r_v1(unit, r, ix, 1, true); });
  });
  EXPECT_THAT(st.text, HasSubstr("Total output /= WriteSize")) << st.text;
  indexing_types::indexer_release(ix);
}

}  // namespace
