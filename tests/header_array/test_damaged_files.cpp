// Damaged data blocks stop the run as the user's damaged input (exit code 1) with a
// message naming the file and header, never giving partly filled data as success;
// a blank long name (string length 0) reads back.
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "har_fixture.h"
#include "header_array/classic_reads.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_read.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/putheaders_v1.h"
#include "header_array/read_header_methods.h"
#include "header_array/read_write_error_handler.h"
#include "header_array/v3_data_blocks.h"

using testing::HasSubstr;

using namespace har_bytes;

namespace {

constexpr int32_t unit = 62;

// A version-3 sparse record of single reals.
std::string v3_sparse(int64_t nrec, int64_t first, const std::vector<int64_t>& pos) {
  std::string b = std::string(8, ' ') + i64(nrec) + i64(static_cast<int64_t>(pos.size())) + i64(first);
  for (int64_t p : pos) b += i64(p);
  for (std::size_t k = 0; k < pos.size(); ++k) b += f32(static_cast<float>(k) + 1.0f);
  return rec(b);
}
// The old-format sparse sequence: its first record, then data records.
std::string v1_sparse_head(int32_t t) { return rec("    " + i32(t) + i32(4) + i32(4) + std::string(80, ' ')); }
std::string v1_sparse(int32_t rtc, int32_t t, const std::vector<int32_t>& pos) {
  std::string b = "    " + i32(rtc) + i32(t) + i32(static_cast<int32_t>(pos.size()));
  for (int32_t p : pos) b += i32(p);
  for (std::size_t k = 0; k < pos.size(); ++k) b += f32(static_cast<float>(k) + 1.0f);
  return rec(b);
}

class DamagedData : public HarTest {
 protected:
  // Reads the bytes as a sparse block of 6 reals; gives the output of the stop.
  std::string read_stops(const std::string& bytes, bool v3) {
    put(path("d.har"), bytes);
    open_stream(unit, "d.har", false);
    read_write_error_handler::set_error_info(unit, "SPRS");
    indexing_types::indexer* ix = nullptr;
    const int32_t d[] = {6};
    indexing_types::indexer_init_whole(ix, d);
    std::vector<float> a(6, 9.0f);
    const std::string out = expect_stop([&] {
      if (v3) v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, a, ix, true);
      else har_data_write_r_r::read_header_r_r_v1(unit, a, ix, true);
    }, 1);
    indexing_types::indexer_release(ix);
    unit_io::close(unit, false);
    return out;
  }
};

}  // namespace

TEST_F(DamagedData, SparseBlocksOutOfOrderOutOfRangeOrUnfinishedStop) {
  struct row {
    const char* what;
    bool v3;
    std::string bytes;
    const char* text;
  };
  const std::vector<row> rows = {
      {"v3 positions out of order", true, v3_sparse(1, 1, {4, 2}), "E-Sparse entries out of order or out of range"},
      {"v3 position repeated across records", true, v3_sparse(2, 1, {2}) + v3_sparse(1, 2, {2}),
       "E-Sparse entries out of order or out of range"},
      {"v3 position beyond the array", true, v3_sparse(1, 1, {3, 7}), "E-Sparse entries out of order or out of range"},
      {"v3 position zero", true, v3_sparse(1, 1, {0}), "E-Sparse entries out of order or out of range"},
      {"v3 records to come skip", true, v3_sparse(3, 1, {1}) + v3_sparse(1, 2, {2}),
       "E-Records to come do not count down to 1"},
      {"v3 block not ending at 1", true, v3_sparse(2, 1, {1}) + v3_sparse(0, 2, {2}),
       "E-Records to come do not count down to 1"},
      {"v3 last record announced too early", true, v3_sparse(2, 1, {1, 2}), "E-End of file during read"},
      {"v1 positions out of order", false, v1_sparse_head(2) + v1_sparse(1, 2, {5, 3}),
       "E-Sparse entries out of order or out of range"},
      {"v1 position beyond the array", false, v1_sparse_head(2) + v1_sparse(1, 2, {1, 9}),
       "E-Sparse entries out of order or out of range"},
      {"v1 fewer entries than announced", false, v1_sparse_head(3) + v1_sparse(1, 3, {1, 2}),
       "E-End of file during read"},
      {"v1 block not ending at 1", false, v1_sparse_head(2) + v1_sparse(2, 2, {1, 2}),
       "E-Sparse entries left unread"},
      {"v1 records to come skip", false, v1_sparse_head(2) + v1_sparse(3, 2, {1}) + v1_sparse(1, 2, {2}),
       "E-Records to come do not count down to 1"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string out = read_stops(r.bytes, r.v3);
    EXPECT_THAT(out, HasSubstr(r.text)) << out;
    EXPECT_THAT(out, HasSubstr("d.har\"")) << out;
    EXPECT_THAT(out, HasSubstr("at header \"SPRS\"")) << out;
  }
}

TEST_F(DamagedData, SoundSparseBlocksStillRead) {
  // Two records with a record of no entries between them, in both versions.
  put(path("ok.har"), v3_sparse(3, 1, {2}) + v3_sparse(2, 2, {}) + v3_sparse(1, 2, {6}) +
                          v1_sparse_head(2) + v1_sparse(2, 2, {1}) + v1_sparse(1, 2, {5}));
  open_stream(unit, "ok.har", false);
  indexing_types::indexer* ix = nullptr;
  const int32_t d[] = {2, 3};
  indexing_types::indexer_init_whole(ix, d);
  std::vector<float> a(6, 9.0f);
  v3_data_blocks::read_block<v3_data_blocks::kind::real4, v3_data_blocks::kind::real4>(unit, a, ix, true);
  EXPECT_EQ(a, (std::vector<float>{0, 1, 0, 0, 0, 1}));
  std::vector<int32_t> i(6, 9);
  har_data_write_r_i::read_header_r_i_v1(unit, i, ix, true);
  EXPECT_EQ(i, (std::vector<int32_t>{1, 0, 0, 0, 1, 0}));
  indexing_types::indexer_release(ix);
}


TEST_F(DamagedData, BlankLongNameOfAVersion3HeaderReadsBack) {
  // A blank long name is written as a string of stored length 0 with declared length 0.
  qdbas1_variables.writehav3char = 'a';
  new_har(60, "b.har");
  std::vector<float> v{1.5f, 2.5f};
  data_container_types::data_args a;
  a.rdat = std::span<float>(v);
  a.data_dim = {2};
  create_header_methods::set_header_data_obj(60, "BLNK", 'r', std::nullopt, a);
  m_str::str sub;
  create_header_methods::set_header_lname_via_hname(60, "BLNK", "", sub);
  create_header_methods::add_header_friend(60, "BLNK", m_str::str("DATA"), sub);
  har_data_write::write_header_to_file(60, "BLNK");
  unit_io::close(60, false);
  har_files::remove_har_file_index(60);

  open_stream(unit, "b.har", false);
  read_header_methods::create_har_file_index(unit);
  std::vector<float> m(2, 0.0f);
  std::string lname(8, '?');
  capture([&] { getrmc(unit, "BLNK", m, 2, 1, 2, 1, lname, errmes); });
  EXPECT_EQ(m, v);
  EXPECT_EQ(lname, std::string(8, ' '));
}

namespace {
std::string meta_rec(char type, const char* storage, const std::vector<int32_t>& ints) {
  std::string b = std::string(8, ' ') + type + "t" + storage + pad("DATA", 10) + i32(static_cast<int32_t>(ints.size()));
  for (int32_t v : ints) b += i32(v);
  return rec(b);
}
// A version-3 header BIGS of the given sizes, sparse with no stored entries.
std::string huge_sparse_header(const std::vector<int32_t>& dims) {
  std::string b = rec("BIGS") +
                  rec("    V4Ver4" + pad("This record only distinguishes V1 and V3 headers", 70) + i32(0));
  b += rec("    DATA") + meta_rec('r', "SPSE", dims) + rec(std::string(8, ' ') + i32(0));
  b += v3_sparse(1, 1, {}) + rec("    END ");
  return b;
}
}  // namespace

TEST_F(DamagedData, SizesBeyondTheirIntegersStopInsteadOfWrapping) {
  const int32_t big = 1 << 30;
  put(path("h.har"), huge_sparse_header({big, big, big, big, big}) );
  open_stream(unit, "h.har", false);
  read_header_methods::create_har_file_index(unit);
  char found = ' ';
  int32_t nd = 0, len = 0;
  std::array<int64_t, 15> dims{};
  int64_t total = 0;
  qdbas1_procedures::tphabasicinfo basic;
  std::string out = expect_stop([&] { hahmdv3(unit, "BIGS", false, false, false, 'r', found, nd, dims, total, basic, len, errmes); });
  EXPECT_THAT(out, HasSubstr("E-Header sizes too large")) << out;
  unit_io::close(unit, false);
  har_files::remove_har_file_index(unit);

  // 2^60 elements: told in 64 bits, refused in 32.
  put(path("g.har"), huge_sparse_header({1 << 20, 1 << 20, 1 << 20}));
  open_stream(unit, "g.har", false);
  read_header_methods::create_har_file_index(unit);
  hahmdv3(unit, "BIGS", false, false, false, 'r', found, nd, dims, total, basic, len, errmes);
  EXPECT_EQ(total, int64_t{1} << 60);
  std::array<int32_t, 15> d7{};
  int32_t t7 = 0;
  out = expect_stop([&] { hahmd7(unit, "BIGS", false, false, false, 'r', found, nd, d7, t7, errmes); });
  EXPECT_THAT(out, HasSubstr("E-Header too large for 32-bit sizes")) << out;
}

// Disabled until the writer sends such a header as version 3 (the writers' owner mends it).
TEST_F(DamagedData, LongNamedIntegerArraysOfThreeDimensionsKeepTheirName) {
  // Written as an old-format real array its name would be lost: it goes as version 3, type i.
  new_har(60, "i.har");
  std::vector<int32_t> v{1, -2, 3, 4, 5, 6, 7, 2000000001};
  data_container_types::data_args a;
  a.idat = std::span<int32_t>(v);
  a.data_dim = {2, 2, 2};
  create_header_methods::set_header_data_obj(60, "INTEGERS3", 'i', std::nullopt, a);
  har_data_write::write_header_to_file(60, "INTEGERS3");
  unit_io::close(60, false);
  har_files::remove_har_file_index(60);

  open_stream(unit, "i.har", false);
  read_header_methods::create_har_file_index(unit);
  std::vector<m_str::str> names;
  har_files::get_headers_on_file(unit, names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].view(), "INTEGERS3");
  EXPECT_EQ(har_files::get_subheader_info(unit, "INTEGERS3").data_type, 'i');
  std::vector<int32_t> back(8, 0);
  data_container_types::data_args b;
  b.idat = std::span<int32_t>(back);
  b.data_dim = {2, 2, 2};
  create_header_methods::register_header_data_obj(unit, "INTEGERS3", std::nullopt, b);
  read_header_methods::read_header_data(unit, "INTEGERS3");
  EXPECT_EQ(back, v);
}

// Inputs the fuzz target found, kept as regression fixtures: opening and reading them
// stops the run or succeeds, never crashes or allocates without bound.
TEST_F(DamagedData, FuzzFoundFilesStopCleanly) {
  // A long-name subheader, sparse, claiming 835 million strings in a file of 360 bytes.
  const std::string fixture = std::string(KOPA_TEST_DATA) + "/fuzz_sparse_subheader_huge_size.har";
  put(path("f.har"), get(fixture));
  const std::string out = expect_stop([&] {
    open_stream(unit, "f.har", false);
    read_header_methods::create_har_file_index(unit);
  }, 1);
  EXPECT_THAT(out, HasSubstr("Dimensions on file do not fit the file")) << out;
  unit_io::close(unit, false);

  // A meta record whose length and count claim half a billion sizes the file does not hold.
  put(path("m.har"), get(std::string(KOPA_TEST_DATA) + "/fuzz_meta_record_huge_count.har"));
  const std::string o1 = expect_stop([&] {
    open_stream(unit, "m.har", false);
    read_header_methods::create_har_file_index(unit);
  }, 1);
  EXPECT_THAT(o1, HasSubstr("E-Record length mismatch")) << o1;
  unit_io::close(unit, false);

  // A long-name subheader with a size of 0 beside sizes whose product passes 64 bits.
  std::string z = rec("ZERO") + rec("    V4Ver4" + pad("This record only distinguishes V1 and V3 headers", 70) + i32(0));
  z += rec("    0001") + rec(std::string(8, ' ') + "ctFULL" + pad("LongName", 10) + i32(6) + i32(4) + i32(0) +
                           i32(1 << 30) + i32(1 << 30) + i32(1 << 30) + i32(1 << 30));
  z += rec(std::string(8, ' ') + i32(0)) + rec(std::string(8, ' ') + i64(1) + i64(0) + i64(1)) + rec("    END ");
  put(path("z.har"), z);
  const std::string oz = expect_stop([&] {
    open_stream(unit, "z.har", false);
    read_header_methods::create_har_file_index(unit);
  }, 1);
  EXPECT_THAT(oz, HasSubstr("Dimensions on file do not fit the file")) << oz;
  unit_io::close(unit, false);

  // A 1C header of 157 bytes whose sizes claim three strings of 1,090,519,047 characters:
  // refused while indexing, before anything is sized by the claim.
  put(path("c.har"), get(std::string(KOPA_TEST_DATA) + "/fuzz_1c_string_length_huge.har"));
  const std::string oc = expect_stop([&] {
    open_stream(unit, "c.har", false);
    read_header_methods::create_har_file_index(unit);
  }, 1);
  EXPECT_THAT(oc, HasSubstr("E-Sizes on file do not fit the file")) << oc;
  EXPECT_THAT(oc, HasSubstr("c.har")) << oc;
  unit_io::close(unit, false);

  // An old-format slab sequence whose seven sizes multiply beyond 64 bits.
  std::string b = "    " + i32(3) + i32(7);
  for (int k = 0; k < 7; ++k) b += i32(1 << 30);
  put(path("s.har"), rec(b));
  open_stream(unit, "s.har", false);
  read_write_error_handler::set_error_info(unit, "SLAB");
  indexing_types::indexer* ix = nullptr;
  const int32_t d[] = {6};
  indexing_types::indexer_init_whole(ix, d);
  std::vector<float> a(6, 9.0f);
  const std::string o2 = expect_stop([&] { har_data_write_r_r::read_header_r_r_v1(unit, a, ix, false); }, 1);
  EXPECT_THAT(o2, HasSubstr("at header \"SLAB\"")) << o2;
  indexing_types::indexer_release(ix);
}
