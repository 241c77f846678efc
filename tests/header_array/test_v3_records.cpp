// Version-3 data records: typed readers (full and sparse, run and element walks,
// conversions), character records, the read dispatch and damaged records.
#include <cmath>
#include <gmock/gmock.h>
#include <limits>

#include "har_test_support.h"
#include "header_array/har_data_read.h"
#include "header_array/header_index_types.h"
#include "header_array/v3_data_blocks.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using har_stream::record_builder;
using har_test::framed;
using indexing_types::indexer;

constexpr int32_t unit = 61;

template <typename T>
void put_value(record_builder& b, T v) {
  if constexpr (std::is_same_v<T, float>) b.f32(v);
  else if constexpr (std::is_same_v<T, double>) b.f64(v);
  else if constexpr (std::is_same_v<T, int64_t>) b.i64(v);
  else b.i32(v);
}

// The payload is an eight-character filler, the number of records left counting this one, the
// number of values, the ordinal of the first value within the block, then the values from byte 32
// on. Just the value count is derived; nrec and first are taken as given, so a test can build a
// block whose records disagree.
template <typename T>
std::vector<std::byte> full_record(int64_t nrec, int64_t first, const std::vector<T>& v) {
  record_builder b;
  b.chars("", 8).i64(nrec).i64(static_cast<int64_t>(v.size())).i64(first);
  for (T x : v) put_value(b, x);
  return framed(b);
}

// All ordinals come first and all values after them, not in pairs. The count comes from pos alone,
// so pos and v must have equal lengths. Two floats give 32 + 2 * 8 + 2 * 4 = 56 bytes.
template <typename T>
std::vector<std::byte> sparse_record(int64_t nrec, int64_t first, const std::vector<int64_t>& pos,
                                     const std::vector<T>& v) {
  record_builder b;
  b.chars("", 8).i64(nrec).i64(static_cast<int64_t>(pos.size())).i64(first);
  for (int64_t p : pos) b.i64(p);
  for (T x : v) put_value(b, x);
  return framed(b);
}

struct entry_rec {
  std::vector<int64_t> pos;  // empty for a full record
  std::vector<std::string> strings;
};
// Each string is stored as a four-byte length and exactly that many characters, so entries differ
// in width. The count is the number of strings even in the sparse form, where pos must hold one
// ordinal for each of them.
std::vector<std::byte> char_record(int64_t nrec, int64_t first, const entry_rec& e, bool sparse) {
  record_builder b;
  b.chars("", 8).i64(nrec).i64(static_cast<int64_t>(e.strings.size())).i64(first);
  if (sparse) for (int64_t p : e.pos) b.i64(p);
  for (const auto& s : e.strings) b.i32(static_cast<int32_t>(s.size())).chars(s);
  return framed(b);
}

class v3_records : public har_test::har_fixture {
 protected:
  // Stop messages quote ABCD as the header name. The unit number is fixed, so a test that calls
  // this again closes the unit first.
  void use_file(const std::vector<std::byte>& bytes) {
    write_file("data.har", bytes);
    open_stream(unit, "data.har", false);
    read_write_error_handler::set_error_info(unit, "ABCD");
  }
  // Runs f, which must stop the run; returns the stop's text and the output.
  std::pair<run_stop, std::string> stop_of(const std::function<void()>& f) {
    // Stays empty when f stops, because captured_all then rethrows instead of returning. The text
    // comes from out_, which the catch block there has already filled.
    std::string out;
    run_stop st = har_test::expect_stop([&] { out = captured_all(f); });
    return {st, out_};
  }
  // Flushes the terminal buffer before capturing, so that earlier text stays out, and again before
  // collecting, so that the last text of f gets in. The capture has to be ended on the exception
  // path as well, since googletest allows one stdout capture at a time.
  std::string captured_all(const std::function<void()>& f) {
    unit_io::terminal_flush();
    testing::internal::CaptureStdout();
    try {
      f();
    } catch (...) {
      unit_io::terminal_flush();
      out_ = testing::internal::GetCapturedStdout();
      throw;
    }
    unit_io::terminal_flush();
    out_ = testing::internal::GetCapturedStdout();
    return out_;
  }
  std::string out_;
};

// Steps of one half are exact in single precision for the sizes used here, so results can be
// compared for equality, also after widening to double. All values differ and none is below 1, so
// an untouched element shows against a fill of -1.
std::vector<float> ramp(size_t n) {
  std::vector<float> v(n);
  for (size_t k = 0; k < n; ++k) v[k] = static_cast<float>(k) * 0.5f + 1.0f;
  return v;
}

TEST_F(v3_records, full_block_of_two_records_in_run_and_element_walks) {
  const std::vector<float> v = ramp(10000);
  // The 10000 values are split as 7996 and 2004: 32 + 4 * 7996 = 32016 and 32 + 4 * 2004 = 8048
  // bytes. The second record continues at ordinal 7997.
  std::vector<std::byte> file = full_record<float>(2, 1, {v.begin(), v.begin() + 7996});
  har_test::append(file, full_record<float>(1, 7997, {v.begin() + 7996, v.end()}));
  EXPECT_EQ(har_test::record_lengths(file), (std::vector<int32_t>{32016, 8048}));
  use_file(file);

  std::vector<float> a(10000, -1.0f);
  indexer* ix = nullptr;
  const int32_t d[] = {10000};
  indexing_types::indexer_init_whole(ix, d);
  v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, a, ix, false);
  EXPECT_EQ(a, v);
  // The reader hands the walk back at its start, which allows one indexer to serve several blocks
  // in a row, as the sparse and conversion tests do.
  EXPECT_FALSE(ix->finished());
  EXPECT_EQ(ix->position(), 1);
  indexing_types::indexer_release(ix);

  // Every second element of a 2 x 10000 array: element by element.
  har_stream::set_pos(unit, 1);
  std::vector<double> b(20000, -1.0);
  // Offsets are 1-based, so this selects row 2 of every column. The first index runs fastest,
  // which puts the chosen elements at 2 * k + 1; those at 2 * k must keep their fill.
  const int32_t d2[] = {2, 10000}, off[] = {2, 1}, cnt[] = {1, 10000};
  indexing_types::indexer_init(ix, d2, off, cnt);
  ASSERT_EQ(ix->nmemcontdim, 0);
  v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real8>(unit, b, ix, false);
  for (size_t k = 0; k < 10000; ++k) {
    ASSERT_EQ(b[2 * k], -1.0);
    ASSERT_EQ(b[2 * k + 1], static_cast<double>(v[k]));
  }
  indexing_types::indexer_release(ix);
}

// The first record already supplies the three elements wanted, yet announces one more. The
// leftover record is noticed once the array is full, so the stop comes with the values in place.
TEST_F(v3_records, full_block_with_a_record_too_many_stops_after_filling) {
  std::vector<std::byte> file = full_record<float>(2, 1, {1, 2, 3});
  har_test::append(file, full_record<float>(1, 4, {4}));
  use_file(file);
  std::vector<float> a(3);
  indexer* ix = nullptr;
  const int32_t d[] = {3};
  indexing_types::indexer_init_whole(ix, d);
  auto [st, out] = stop_of([&] { v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, a, ix, false); });
  EXPECT_EQ(st.exit_code, 1);  // the user's damaged file
  EXPECT_THAT(out, HasSubstr("read_Headerr_r")) << out;
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3}));
  indexing_types::indexer_release(ix);
}

TEST_F(v3_records, sparse_blocks_place_listed_elements_and_zero_the_rest) {
  // 2 x 3 with (2,1) and (2,3): positions 2 and 6, one record of L 56.
  std::vector<std::byte> file = sparse_record<float>(1, 1, {2, 6}, {7.5f, -2.0f});
  EXPECT_EQ(har_test::record_lengths(file), (std::vector<int32_t>{56}));
  // Then a block without nonzero elements, then a block of two records.
  har_test::append(file, sparse_record<float>(1, 1, {}, {}));
  // The second record has first 3 because it continues the list of entries, not the array: entries
  // 1 and 2 go to positions 1 and 3, and entry 3 goes to position 4.
  har_test::append(file, sparse_record<float>(2, 1, {1, 3}, {1, 3}));
  har_test::append(file, sparse_record<float>(1, 3, {4}, {4}));
  use_file(file);
  indexer* ix = nullptr;
  const int32_t d[] = {2, 3};
  indexing_types::indexer_init_whole(ix, d);
  std::vector<float> a(6, 9.0f);
  v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, a, ix, true);
  EXPECT_EQ(a, (std::vector<float>{0, 7.5f, 0, 0, 0, -2.0f}));
  // This block lists no elements, but the read still has to clear the array, wiping the 7.5 and -2
  // left by the previous one.
  v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, a, ix, true);
  EXPECT_EQ(a, (std::vector<float>(6, 0.0f)));
  std::vector<int32_t> i(6, 9);
  v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::int4>(unit, i, ix, true);
  EXPECT_EQ(i, (std::vector<int32_t>{1, 0, 3, 4, 0, 0}));
  indexing_types::indexer_release(ix);
}

TEST_F(v3_records, conversions_between_element_types) {
  // Halves round away from zero. The last value is the single just below one half; adding 0.5 to
  // it in single precision gives 1, so the expected 0 rules out rounding by adding a half and
  // truncating.
  std::vector<std::byte> file = full_record<float>(1, 1, {2.5f, -2.5f, 0.49999997f});
  har_test::append(file, full_record<double>(1, 1, {2.4999999999, 1.0e300, 16777217.0}));
  har_test::append(file, full_record<int32_t>(1, 1, {16777217, -3, 0}));
  use_file(file);
  indexer* ix = nullptr;
  const int32_t d[] = {3};
  indexing_types::indexer_init_whole(ix, d);
  std::vector<int32_t> i(3);
  v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::int4>(unit, i, ix, false);
  EXPECT_EQ(i, (std::vector<int32_t>{3, -3, 0}));
  const int64_t second = har_stream::current_pos(unit);
  v3_data_blocks::read_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::int4>(unit, i, ix, false);
  // Doubles pass through single precision on their way to an integer: 2.4999999999 becomes 2.5 and
  // then 3, and 16777217, which is 2^24 + 1, becomes 16777216.
  EXPECT_EQ(i[0], 3);
  EXPECT_EQ(i[2], 16777216);
  // Goes back to the double block to read the same values into singles, where 1e300 becomes
  // infinity. That read also leaves the stream at the integer block needed next.
  har_stream::set_pos(unit, second);
  std::vector<float> r(3);
  v3_data_blocks::read_block<v3_data_blocks::kind::real8, v3_data_blocks::kind::real4>(unit, r, ix, false);
  EXPECT_TRUE(std::isinf(r[1]) && r[1] > 0);
  v3_data_blocks::read_block<v3_data_blocks::kind::int4, v3_data_blocks::kind::real4>(unit, r, ix, false);
  EXPECT_EQ(r[0], 16777216.0f);
  indexing_types::indexer_release(ix);
}

// With an extent of 0 the walk holds no elements, and the reader returns without moving the
// stream: the record with its count of 0 is still ahead.
TEST_F(v3_records, empty_extent_reads_nothing) {
  use_file(full_record<float>(1, 1, {}));
  indexer* ix = nullptr;
  const int32_t d[] = {4, 0};
  indexing_types::indexer_init_whole(ix, d);
  std::vector<float> a;
  v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, a, ix, false);
  EXPECT_EQ(har_stream::current_pos(unit), 1);
  indexing_types::indexer_release(ix);
}

// Damaged records: every one ends the run as an internal error naming file, header,
// routine and the kind of damage, and never reads past the record.
TEST_F(v3_records, damaged_records_give_the_record_check_stops) {
  // Framed, this is 56 bytes: a four-byte length, 48 bytes of payload and the length again. The
  // offsets below count from the leading length, so the filler is at 4, nrec at 12 and the count
  // at 20.
  const std::vector<std::byte> good = full_record<float>(1, 1, {1, 2, 3, 4});
  struct damage {
    std::string what;
    std::function<std::vector<std::byte>()> make;
    std::string text;
  };
  std::vector<damage> cases = {
      {"truncated", [&] { return std::vector<std::byte>(good.begin(), good.end() - 6); }, "E-End of file during read"},
      {"count larger than the record", [&] {
         auto b = good;
         b[4 + 8 + 8] = std::byte{200};  // count 200 in a record of 4 values
         return b; }, "E-Record length mismatch "},
      {"negative count", [&] {
         auto b = good;
         for (int k = 0; k < 8; ++k) b[4 + 16 + static_cast<size_t>(k)] = std::byte{0xff};
         return b; }, "E-Record length mismatch "},
      {"lying leading length", [&] {
         auto b = good;
         // With 7f at both ends the length is positive and above two billion in either byte order,
         // far more than the file holds, so this case runs into the end of the file.
         b[0] = std::byte{0x7f};
         b[3] = std::byte{0x7f};
         return b; }, "E-End of file during read"},
      {"unequal trailing length", [&] {
         auto b = good;
         b[b.size() - 4] = std::byte{1};
         return b; }, "E-Record length mismatch "},
      {"filler with a tab", [&] {
         auto b = good;
         b[6] = std::byte{9};
         return b; }, "E-Nonblank at start of record "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    use_file(c.make());
    indexer* ix = nullptr;
    const int32_t d[] = {4};
    indexing_types::indexer_init_whole(ix, d);
    std::vector<float> a(4);
    auto [st, out] = stop_of([&] { v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, a, ix, false); });
    EXPECT_THAT(st.text, HasSubstr(c.text.substr(0, c.text.find_last_not_of(' ') + 1))) << st.text;
    EXPECT_THAT(out, HasSubstr("%%Error-Encountered error while reading file")) << out;
    EXPECT_THAT(out, HasSubstr("data.har\"")) << out;
    EXPECT_THAT(out, HasSubstr("at header \"ABCD\"")) << out;
    EXPECT_THAT(out, HasSubstr("         This happened in routine read_header_r_r_full at line ")) << out;
    indexing_types::indexer_release(ix);
    // Every case reuses the same unit number and has just ended in a stop, so the unit is closed
    // and the run state rebuilt before the next one.
    unit_io::close(unit, false);
    core_test::fresh_run::TearDown();
    core_test::fresh_run::SetUp();
  }
}

TEST_F(v3_records, character_records_full_and_sparse_into_both_memory_forms) {
  // Three strings of length 4: "ab  ", "    ", " c  " -> entries ab, (none), " c".
  std::vector<std::byte> full = char_record(1, 1, {{}, {"ab", "", " c"}}, false);
  EXPECT_EQ(har_test::record_lengths(full), (std::vector<int32_t>{48}));
  std::vector<std::byte> sparse = char_record(1, 1, {{1, 3}, {"ab", " c"}}, true);
  EXPECT_EQ(har_test::record_lengths(sparse), (std::vector<int32_t>{60}));
  std::vector<std::byte> file = full;
  har_test::append(file, full);
  har_test::append(file, sparse);
  har_test::append(file, char_record(1, 1, {{}, {"x", "", "yz "}}, false));
  use_file(file);

  indexer* cx = nullptr;
  // For character memory the first dimension is the string length, 4, and the strings follow along
  // the second. String values take a walk over the strings alone, hence the extent 3 further down.
  const int32_t cd[] = {4, 3};
  indexing_types::indexer_init_whole(cx, cd);
  std::string chars(12, '#');
  v3_data_blocks::read_char_block(unit, std::span<char>(chars.data(), chars.size()), cx, false, 4);
  EXPECT_EQ(chars, "ab       c  ");

  indexer* sx = nullptr;
  const int32_t sd[] = {3};
  indexing_types::indexer_init_whole(sx, sd);
  std::vector<m_str::str> s(3, m_str::str("old"));
  v3_data_blocks::read_string_block(unit, s, sx, false, 4);
  EXPECT_EQ(std::string(s[0].view()), "ab");
  EXPECT_EQ(s[1].length(), 0);
  EXPECT_EQ(std::string(s[2].view()), " c");

  chars.assign(12, '#');
  v3_data_blocks::read_char_block(unit, std::span<char>(chars.data(), chars.size()), cx, true, 4);
  EXPECT_EQ(chars, "ab       c  ");

  v3_data_blocks::read_string_block(unit, s, sx, false, 3);
  EXPECT_EQ(std::string(s[2].view()), "yz ");
  indexing_types::indexer_release(cx);
  indexing_types::indexer_release(sx);
}

TEST_F(v3_records, sparse_character_block_with_an_ordinal_beyond_the_walk) {
  // The walk covers three strings, so the entry for ordinal 5 finds no place and is left over when
  // the walk ends.
  use_file(char_record(1, 1, {{1, 5}, {"a", "b"}}, true));
  indexer* sx = nullptr;
  const int32_t sd[] = {3};
  indexing_types::indexer_init_whole(sx, sd);
  std::vector<m_str::str> s(3);
  auto [st, out] = stop_of([&] { v3_data_blocks::read_string_block(unit, s, sx, true, 1); });
  EXPECT_THAT(st.text, HasSubstr("Not all data_used")) << st.text;
  indexing_types::indexer_release(sx);
}

TEST_F(v3_records, entry_lengths_that_run_past_the_record_are_refused) {
  record_builder b;
  b.chars("", 8).i64(1).i64(1).i64(1).i32(500).chars("abc");
  use_file(framed(b));
  indexer* sx = nullptr;
  const int32_t sd[] = {1};
  indexing_types::indexer_init_whole(sx, sd);
  std::vector<m_str::str> s(1);
  auto [st, out] = stop_of([&] { v3_data_blocks::read_string_block(unit, s, sx, false, 3); });
  EXPECT_THAT(st.text, HasSubstr("E-Record length mismatch")) << st.text;
  indexing_types::indexer_release(sx);
}

// The dispatch by the type on file and the type in memory.
class dispatch : public v3_records {
 protected:
  std::unique_ptr<header_info_types::header_info> h;
  // Replaces the whole header, and with it any container set earlier, so set_header_data has to
  // come after this call.
  void describe(char on_file, std::string word, std::vector<int32_t> dims) {
    h = std::make_unique<header_info_types::header_info>();
    h->data_type = on_file;
    h->onfile_dtype = word;
    h->onfile_dim = dims;
  }
};

TEST_F(dispatch, pairs_that_cannot_be_read_are_reported) {
  struct row {
    char on_file;
    std::string word;
    bool v3;
    std::string line;
  };
  const std::vector<row> rows = {
      {'l', "", true, "   Can not read Logical into array of type Logical"},
      {'c', "", true, "   Can not read Character into array of type 4byte Real"},
      {'d', "", true, "   Can not read 8byte Real into array of type Logical"},
      {'i', "2I", false, "   Can not read 4byte Integer into array of type 4byte Real"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    use_file(full_record<float>(1, 1, {1}));
    describe(r.on_file, r.word, {1});
    std::vector<float> rv(1);
    std::vector<logical4> lv(1);
    data_container_types::data_args a;
    if (r.line.find("Logical\n") != std::string::npos || r.line.ends_with("Logical")) a.ldat = std::span<logical4>(lv);
    else a.rdat = std::span<float>(rv);
    a.data_dim = std::vector<int32_t>{1};
    header_info_types::set_header_data(h.get(), false, a);
    auto [st, out] = stop_of([&] {
      if (r.v3) har_data_read::read_data_v3(unit, h.get());
      else har_data_read::read_data_v1(unit, h.get(), 100);
    });
    EXPECT_THAT(out, HasSubstr(r.line)) << out;
    EXPECT_THAT(st.text, HasSubstr("incompatible data types on file and demanded by user"));
    EXPECT_EQ(st.exit_code, 1);
    unit_io::close(unit, false);
    core_test::fresh_run::TearDown();
    core_test::fresh_run::SetUp();
  }
}

TEST_F(dispatch, nothing_to_read_and_unknown_memory_type) {
  use_file(full_record<double>(1, 1, {1.0}));
  describe('v', "", {1});
  har_data_read::read_data_v3(unit, h.get());
  EXPECT_EQ(har_stream::current_pos(unit), 1);

  describe('r', "ZZ", {1});
  std::vector<float> rv(1, 5.0f);
  data_container_types::data_args a;
  a.rdat = std::span<float>(rv);
  a.data_dim = std::vector<int32_t>{1};
  header_info_types::set_header_data(h.get(), false, a);
  har_data_read::read_data_v1(unit, h.get(), 100);  // unknown old word: nothing read, no message
  EXPECT_EQ(rv[0], 5.0f);

  describe('d', "", {1});
  // Dimensions without a data array: no memory type can be determined, which ends in a stop of its
  // own and not in the report of an unreadable pair.
  data_container_types::data_args v;
  v.data_dim = std::vector<int32_t>{1};
  header_info_types::set_header_data(h.get(), false, v);
  auto [st, out] = stop_of([&] { har_data_read::read_data_v3(unit, h.get()); });
  EXPECT_THAT(st.text, HasSubstr("Unknwon data typev")) << st.text;
  EXPECT_THAT(out, Not(HasSubstr("Can not read")));

  // The same container through the dispatch reads a d block into double memory.
  describe('d', "", {1});
  std::vector<double> dv(1);
  data_container_types::data_args da;
  da.ddat = std::span<double>(dv);
  da.data_dim = std::vector<int32_t>{1};
  header_info_types::set_header_data(h.get(), false, da);
  har_stream::set_pos(unit, 1);
  har_data_read::read_data_v3(unit, h.get());
  EXPECT_EQ(dv[0], 1.0);
}

TEST_F(v3_records, skipping_blocks_checks_the_records_to_come) {
  // The first field counts the records left, so a block reads 3, 2, 1. The empty record behind it
  // starts a block of its own, where the first skip has to end.
  std::vector<std::byte> ok = full_record<float>(3, 1, {1});
  har_test::append(ok, full_record<float>(2, 2, {2}));
  har_test::append(ok, full_record<float>(1, 3, {3}));
  har_test::append(ok, full_record<float>(1, 1, {}));
  use_file(ok);
  har_data_read::skip_data_block_v3(unit);
  // A framed record takes two four-byte lengths and 32 + 4 payload bytes, 44 in all, so the next
  // block begins at 1 + 132 = 133. Positions count from 1, which is why the end of the file is its
  // size plus 1.
  EXPECT_EQ(har_stream::current_pos(unit), 1 + 3 * (8 + 36));
  har_data_read::skip_data_block_v3(unit);
  EXPECT_EQ(har_stream::current_pos(unit), static_cast<int64_t>(ok.size()) + 1);
  unit_io::close(unit, false);

  // After a record announcing 3, the next has to announce 2; here it announces 1.
  std::vector<std::byte> bad = full_record<float>(3, 1, {1});
  har_test::append(bad, full_record<float>(1, 2, {2}));
  use_file(bad);
  auto [st, out] = stop_of([&] { har_data_read::skip_data_block_v3(unit); });
  EXPECT_THAT(st.text, HasSubstr("nrec problem")) << st.text;
}

}  // namespace
