// Version-3 headers as other programs of the family write them, made byte by byte,
// opened, indexed and read through the classic routines.
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "description_text.h"
#include "har_fixture.h"
#include "header_array/classic_reads.h"
#include "header_array/har_files.h"
#include "header_array/qd_header_interface.h"
#include "header_array/read_header_methods.h"
#include "header_array/read_write_error_handler.h"

using testing::HasSubstr;

using namespace har_bytes;

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

std::string meta(char type, const std::string& role, std::vector<int32_t> ints, const char* storage = "FULL") {
  std::string b = blanks(8) + type + "t" + storage + pad(role, 10) + i32(static_cast<int32_t>(ints.size()));
  for (int32_t v : ints) b += i32(v);
  return rec(b);
}
std::string friends(std::vector<std::string> names) {
  std::string b = blanks(8) + i32(static_cast<int32_t>(names.size()));
  for (const auto& n : names) b += pad(n, 4);
  return rec(b);
}
std::string one_string(const std::string& s) {
  return rec(blanks(8) + i64(1) + i64(1) + i64(1) + i32(static_cast<int32_t>(s.size())) + s);
}
std::string v3_main() {
  return rec("    V4Ver4" + pad("This record only distinguishes V1 and V3 headers", 70) + i32(0));
}

// A version-3 header named LONGNAME (on file X and three code bytes) holding a 2 x 3 real
// array with a long name; `data_meta` replaces the DATA meta record when given.
std::string long_named_header(const std::string& data_meta = "") {
  std::string b = rec(std::string("X") + char(128) + char(128) + char(128)) + v3_main();
  b += rec("    HNAM") + meta('c', "HeaderName", {8, 1}) + friends({}) + one_string("LONGNAME");
  b += rec("    0001") + meta('c', "LongName", {11, 1}) + friends({}) + one_string("Long values");
  b += rec("    DATA") + (data_meta.empty() ? meta('r', "DATA", {2, 3}) : data_meta) + friends({"0001"});
  std::string vals;
  for (int k = 1; k <= 6; ++k) vals += f32(static_cast<float>(k) * 1.5f);
  b += rec(blanks(8) + i64(1) + i64(6) + i64(1) + vals);
  b += rec("    END ");
  return b;
}

class V3Files : public HarTest {
 protected:
  void open_indexed(const std::string& bytes) {
    put(path("v3.har"), bytes);
    open_stream(80, "v3.har", false);
    read_header_methods::create_har_file_index(80);
  }
};

}  // namespace

TEST_F(V3Files, FullNameLongNameAndDataReadBack) {
  // An old-format header after the version-3 one.
  const std::string v1 = rec("IVEC") + rec("    2IFULL" + pad("ints", 70) + i32(2) + i32(3) + i32(1)) +
                         rec("    " + i32(1) + i32(3) + i32(1) + i32(1) + i32(3) + i32(1) + i32(1) + i32(4) +
                             i32(5) + i32(6));
  open_indexed(long_named_header() + v1);
  std::vector<m_str::str> names;
  har_files::get_headers_on_file(80, names);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].view(), "LONGNAME");
  EXPECT_EQ(names[1].view(), "IVEC");
  int64_t pos = 0;
  EXPECT_TRUE(har_files::file_has_header(80, "longname", std::string_view("DATA"), &pos));
  EXPECT_GT(pos, 1);

  std::vector<float> m(6, 0.0f);
  std::string lname(15, '?');
  const std::string echo = capture([&] { getrmc(80, "LONGNAME", m, 2, 3, 2, 3, lname, errmes); });
  EXPECT_EQ(m, (std::vector<float>{1.5f, 3.0f, 4.5f, 6.0f, 7.5f, 9.0f}));
  EXPECT_EQ(lname, "Long values    ");
  EXPECT_THAT(echo, HasSubstr("(Real matrix with 2 rows and 3 columns read. Header 'LONGNAME')"));

  char found = ' ';
  int32_t nd = 0, len = 0;
  std::array<int64_t, 15> dims{};
  int64_t total = 0;
  qdbas1_procedures::tphabasicinfo basic;
  hahmdv3(80, "LONGNAME", true, true, true, 'r', found, nd, dims, total, basic, len, errmes);
  EXPECT_EQ(found, 'r');
  EXPECT_EQ(basic.datatype, "rl");
  EXPECT_EQ(basic.haversioninteger, 3);
  EXPECT_EQ(nd, 2);
  EXPECT_EQ(total, 6);
  EXPECT_EQ(basic.longname.substr(0, 12), "Long values ");

  std::vector<int32_t> v(5, 0);
  int32_t nr = 0, nc = 0;
  getivn(80, "IVEC", v, 5, 2, nr, nc, lname, errmes);
  EXPECT_EQ(v, (std::vector<int32_t>{0, 4, 5, 6, 0}));
  EXPECT_EQ(nr, 3);
  EXPECT_EQ(nc, 1);
}

TEST_F(V3Files, DamagedDescriptionRecordsStop) {
  // A meta record whose count of sizes disagrees with its length.
  std::string bad = rec(blanks(8) + "rtFULL" + pad("DATA", 10) + i32(3) + i32(2) + i32(3));
  std::string o = expect_stop([&] { open_indexed(long_named_header(bad)); }, 1);
  EXPECT_THAT(o, HasSubstr("E-Record length mismatch"));
  unit_io::close(80, false);
  // A negative size.
  bad = meta('r', "DATA", {2, -3});
  o = expect_stop([&] { open_indexed(long_named_header(bad)); }, 1);
  EXPECT_THAT(o, HasSubstr("Negative size on file"));
  unit_io::close(80, false);
  // A friends record with a non-blank filler.
  std::string b = long_named_header();
  const std::size_t at = b.find(friends({"0001"}));
  ASSERT_NE(at, std::string::npos);
  b[at + 4] = 'Z';
  o = expect_stop([&] { open_indexed(b); }, 1);
  EXPECT_THAT(o, HasSubstr("E-Nonblank at start of record"));
}

TEST_F(V3Files, HugeSizesOfASubheaderDoNotAllocate) {
  // A long-name subheader claiming a billion strings in a file of a few hundred bytes.
  std::string b = rec("ABCD") + v3_main();
  b += rec("    0001") + meta('c', "LongName", {11, 1000000000}) + friends({}) + one_string("Long values");
  b += rec("    END ");
  const std::string o = expect_stop([&] { open_indexed(b); }, 1);
  EXPECT_THAT(o, HasSubstr("Dimensions on file do not fit the file"));
}

TEST_F(V3Files, HeadersIndexedAtOpeningAreDescribedAsAFullReadDescribesThem) {
  // Version-3 headers with a full name, a long name and sparse data; an old-format one.
  const std::string v1 = rec("IVEC") + rec("    2IFULL" + pad("ints", 70) + i32(2) + i32(3) + i32(1)) +
                         rec("    " + i32(1) + i32(3) + i32(1) + i32(1) + i32(3) + i32(1) + i32(1) + i32(4) +
                             i32(5) + i32(6));
  std::string sparse = rec("SPRS") + v3_main();
  sparse += rec("    HNAM") + meta('c', "HeaderName", {4, 1}) + friends({}) + one_string("SPRS");
  sparse += rec("    DATA") + meta('r', "DATA", {5}, "SPSE") + friends({});
  sparse += rec(blanks(8) + i64(1) + i64(1) + i64(3) + i64(4) + f32(2.5f)) + rec("    END ");
  open_indexed(long_named_header() + v1 + sparse);
  EXPECT_EQ(har_test::expect_described_as_full_walk(80), 3u);
}

TEST_F(V3Files, DescribingOnFirstUseKeepsThePositionAndTheHeaderMessagesName) {
  open_indexed(long_named_header());
  har_stream::set_pos(80, 17);
  read_write_error_handler::set_error_info(80, "ABCD");
  har_files::get_header_index(80, "LONGNAME", false);
  EXPECT_EQ(har_stream::current_pos(80), 17);
  EXPECT_EQ(read_write_error_handler::current_headname(), "\"ABCD\"");
}

TEST_F(V3Files, DamagedValuesOfADescribingSubheaderStopWhenTheHeaderIsFirstUsed) {
  // The long name's one entry claims more characters than its record holds: the records
  // are whole, so the file opens; the header stops with the reader's message when asked for.
  std::string b = long_named_header();
  const std::string good = one_string("Long values");
  const std::size_t at = b.find(good);
  ASSERT_NE(at, std::string::npos);
  b.replace(at, good.size(), rec(blanks(8) + i64(1) + i64(1) + i64(1) + i32(40) + "Long values"));
  open_indexed(b);
  const std::string o = expect_stop([&] { har_files::get_header_index(80, "LONGNAME", false); }, 1);
  EXPECT_THAT(o, HasSubstr("E-Record length mismatch"));
  EXPECT_THAT(o, HasSubstr("read_header_c_s_full"));
}
