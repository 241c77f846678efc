// Headers written through the index and the writer, read back from the file by the
// header reader and the classic read routines.
#include <cstring>
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "core/fixed_field.h"
#include "har_fixture.h"
#include "header_array/classic_reads.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/qd_header_interface.h"
#include "header_array/read_header_methods.h"

using testing::HasSubstr;

using namespace har_bytes;
using header_index_types::header_index;

namespace {

constexpr int32_t out = 60;
constexpr int32_t in = 61;

class WriteRead : public HarTest {
 protected:
  void SetUp() override {
    HarTest::SetUp();
    new_har(out, "t.har");
  }
  // Describes and writes one header, with an optional long name.
  void write(const char* name, char type, data_container_types::data_args a, const char* lname = nullptr,
             const char* sname = nullptr) {
    create_header_methods::set_header_data_obj(out, name, type, std::nullopt, a);
    m_str::str sub;
    if (lname != nullptr) {
      create_header_methods::set_header_lname_via_hname(out, name, lname, sub);
      create_header_methods::add_header_friend(out, name, m_str::str("DATA"), sub);
    }
    if (sname != nullptr) {
      create_header_methods::set_header_sname_via_hname(out, name, sname, sub);
      create_header_methods::add_header_friend(out, name, m_str::str("DATA"), sub);
    }
    har_data_write::write_header_to_file(out, name);
  }
  // Closes the written file and opens it again, indexed, on `in`.
  void reopen() {
    unit_io::close(out, false);
    har_files::remove_har_file_index(out);
    open_stream(in, "t.har", false);
    read_header_methods::create_har_file_index(in);
  }
  std::string bytes() {
    unit_io::flush(out);
    return get(path("t.har"));
  }
  int64_t header_pos(int32_t unit, const char* name) {
    int64_t pos = -1;
    har_files::file_has_header(unit, name, std::nullopt, &pos);
    return pos;
  }
};

template <typename T>
data_container_types::data_args with(std::vector<T>& v, std::vector<int32_t> dims) {
  data_container_types::data_args a;
  if constexpr (std::is_same_v<T, float>) a.rdat = std::span<float>(v);
  if constexpr (std::is_same_v<T, double>) a.ddat = std::span<double>(v);
  if constexpr (std::is_same_v<T, int32_t>) a.idat = std::span<int32_t>(v);
  if constexpr (std::is_same_v<T, m_str::str>) a.strdat = std::span<m_str::str>(v);
  a.data_dim = std::move(dims);
  return a;
}

}  // namespace

TEST_F(WriteRead, RealMatrixAsTwoBlocksAndBack) {
  std::vector<float> m(5000);
  for (std::size_t k = 0; k < m.size(); ++k) m[k] = static_cast<float>(k) + 0.5f;
  write("ABCD", 'r', with(m, {100, 50}), "A real matrix");
  const std::string b = bytes();
  EXPECT_EQ(header_pos(out, "ABCD"), 1);
  ASSERT_GE(b.size(), 200u);
  EXPECT_EQ(b.substr(0, 12), rec("ABCD"));
  EXPECT_EQ(get_i32(b, 12), 92);
  EXPECT_EQ(b.substr(16, 10), "    2RFULL");
  EXPECT_EQ(b.substr(26, 13), "A real matrix");
  EXPECT_EQ(get_i32(b, 96), 2);
  EXPECT_EQ(get_i32(b, 100), 100);
  EXPECT_EQ(get_i32(b, 104), 50);
  // First block: records to come 2, bounds 1..100, 1..39.
  const std::size_t blk = 112;
  EXPECT_EQ(get_i32(b, blk), 32 + 4 * 3900);
  EXPECT_EQ(get_i32(b, blk + 8), 2);
  EXPECT_EQ(get_i32(b, blk + 20), 1);
  EXPECT_EQ(get_i32(b, blk + 24), 100);
  EXPECT_EQ(get_i32(b, blk + 28), 1);
  EXPECT_EQ(get_i32(b, blk + 32), 39);
  const header_info_types::header_info* hi = &har_files::get_subheader_info(out, "ABCD");
  EXPECT_EQ(hi->onfile_dtype, "2R");
  EXPECT_EQ(hi->data_pos, 113);
  EXPECT_EQ(*hi->onfile_dim, (std::vector<int32_t>{100, 50}));

  reopen();
  std::vector<float> back(5000, -1.0f);
  std::string lname(20, '?');
  const std::string echo = capture([&] { getrmc(in, "abcd", back, 100, 50, 0, 0, lname, errmes); });
  EXPECT_EQ(back, m);
  EXPECT_EQ(lname, "A real matrix       ");
  EXPECT_THAT(echo, HasSubstr("  (Real matrix with 100 rows and 50 columns read. Header 'abcd')"));
  int32_t n = 0;
  hahmd1(in, "ABCD", n, errmes);
  EXPECT_EQ(n, 5000);
}

TEST_F(WriteRead, DoublesAndThreeDimensionalIntegersBecomeRealArrays) {
  std::vector<double> d{1.5, -2.25, 0.0, 4.0};
  write("DBL", 'd', with(d, {2, 2}));
  std::vector<int32_t> i3(8);
  for (int k = 0; k < 8; ++k) i3[static_cast<std::size_t>(k)] = k * 10;
  write("INT3", 'i', with(i3, {2, 2, 2}));
  const header_info_types::header_info* hi = &har_files::get_subheader_info(out, "INT3");
  EXPECT_EQ(hi->data_type, 'r');
  EXPECT_EQ(hi->onfile_dtype, "RL");
  const std::string b = bytes();
  EXPECT_EQ(b.substr(16, 10), "    RLFULL");
  EXPECT_EQ(get_i32(b, 96), 7);

  reopen();
  std::array<int64_t, 15> dims{};
  int64_t total = 0;
  char found = ' ';
  int32_t nd = 0, len = 0;
  qdbas1_procedures::tphabasicinfo basic;
  hahmdv3(in, "DBL", false, false, true, 'd', found, nd, dims, total, basic, len, errmes);
  EXPECT_EQ(found, 'r');
  EXPECT_EQ(basic.datatype, "RL");
  EXPECT_EQ(total, 4);
  // Into a 3 x 3 matrix from row 2, column 2.
  std::vector<float> m(9, 9.0f);
  std::string lname;
  getrsc(in, "DBL", m, 3, 3, 2, 2, 0, 0, lname, errmes);
  EXPECT_EQ(m, (std::vector<float>{9, 9, 9, 9, 1.5f, -2.25f, 9, 0, 4}));
  std::vector<float> r3(8);
  capture([&] {
    std::array<int32_t, 15> d7{};
    int32_t t7 = 0;
    hahmd7(in, "INT3", false, false, false, 'r', found, nd, d7, t7, errmes);
    EXPECT_EQ(t7, 8);
  });
}

TEST_F(WriteRead, IntegerMatrixAndVector) {
  std::vector<int32_t> v{1, 2, 3, 4, 5, 6};
  write("IMAT", 'i', with(v, {2, 3}));
  EXPECT_EQ(bytes().substr(16, 10), "    2IFULL");
  std::vector<int32_t> col{7, 8, 9, 10};
  write("IVEC", 'i', with(col, {4}));
  reopen();
  std::vector<int32_t> m(6, 0);
  std::string lname;
  getimc(in, "IMAT", m, 2, 3, 99, 99, lname, errmes);
  EXPECT_EQ(m, v);
  std::vector<int32_t> vec(10, 0);
  int32_t nr = 0, nc = 0;
  // The columns are packed from arrst on: a 2 x 3 header needs arrst - 1 + 6 <= dimarr.
  std::string o = expect_stop([&] { getivn(in, "IMAT", vec, 4, 1, nr, nc, lname, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("E-Header data do not fit the array"));
  o = expect_stop([&] { getivn(in, "IMAT", vec, 10, 6, nr, nc, lname, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("E-Header data do not fit the array"));
  EXPECT_EQ(vec, std::vector<int32_t>(10, 0));
  getivn(in, "IMAT", vec, 10, 2, nr, nc, lname, errmes);
  EXPECT_EQ(vec, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 0, 0, 0}));
  getivn(in, "IVEC", vec, 10, 3, nr, nc, lname, errmes);
  EXPECT_EQ(nr, 4);
  EXPECT_EQ(nc, 1);
  EXPECT_EQ(vec, (std::vector<int32_t>{0, 1, 7, 8, 9, 10, 6, 0, 0, 0}));
  // A matrix that does not fit the caller's array stops instead of writing outside it.
  std::vector<int32_t> small(4, 0);
  o = expect_stop([&] { getimc(in, "IMAT", small, 2, 2, 0, 0, lname, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("E-Header data do not fit the array"));
  o = expect_stop([&] { getimc(in, "NONE", small, 2, 2, 0, 0, lname, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("There is no header 'NONE' on the file."));
  EXPECT_THAT(o, HasSubstr("E-HEADER NOT FOUND"));
}

TEST_F(WriteRead, CharacterStrings) {
  std::vector<m_str::str> s{m_str::str("alpha"), m_str::str("be"), m_str::str("gamma12")};
  auto a = with(s, {3});
  write("XXCH", 's', a);
  write("STRS", 's', a);
  reopen();
  std::vector<std::string> arr(5, std::string(12, '#'));
  std::string lname;
  std::string echo = capture([&] { getcvc(in, "STRS", arr, 5, 2, 3, 12, lname, errmes); });
  EXPECT_EQ(arr[0], std::string(12, '#'));
  EXPECT_EQ(arr[1], "alpha       ");
  EXPECT_EQ(arr[2], "be          ");
  EXPECT_EQ(arr[3], "gamma12     ");
  EXPECT_THAT(echo, HasSubstr("  (3 character strings, each of length 12 read. Header \"STRS\")"));
  echo = capture([&] { getcvc(in, "XXCH", arr, 5, 1, 3, 12, lname, errmes); });
  EXPECT_EQ(echo, "");  // identity headers are read silently
  int32_t ns = 0, chl = 0;
  getcvn(in, "STRS", arr, 5, 1, ns, chl, lname, errmes);
  EXPECT_EQ(ns, 3);
  EXPECT_EQ(chl, 7);
  int32_t n = 0;
  hahmd0(in, "STRS", n, errmes);
  EXPECT_EQ(n, 3);
  // Strings longer than the caller's elements do not fit.
  std::vector<std::string> shortarr(3, std::string(4, ' '));
  std::string o = expect_stop([&] { getcvc(in, "STRS", shortarr, 3, 1, 3, 4, lname, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("E-Header data do not fit the array"));
  // Expected integers, found characters.
  o = expect_stop([&] {
    std::array<int32_t, 15> d7{};
    int32_t t7 = 0, nd = 0;
    char found = ' ';
    hahmd7(in, "STRS", false, false, true, 'i', found, nd, d7, t7, errmes);
  }, 1);
  EXPECT_THAT(o, HasSubstr("Expected integer data but found character data on the file."));
  EXPECT_THAT(o, HasSubstr("E-Unexpected data type"));
}

TEST_F(WriteRead, LabelledRealHeaders) {
  std::vector<float> v(9, 2.0f);
  create_header_methods::set_header_data_obj(out, "LAB", 'r', std::nullopt, with(v, {3, 3}));
  m_str::str sub;
  const std::vector<std::string> sets{"REG", "REG"};
  const std::vector<int32_t> addr{1, 1}, dims{3, 3}, nums{0, 0};
  create_header_methods::set_header_sname_via_hname(out, "LAB", "FLOW", sub);
  create_header_methods::add_header_friend(out, "LAB", m_str::str("DATA"), sub);
  create_header_methods::set_header_setel_info_via_hname(out, "LAB", sets, std::vector<char>{'k', 'k'},
                                                        "r1r2r3", 2, addr, dims, nums, sub);
  create_header_methods::add_header_friend(out, "LAB", m_str::str("DATA"), sub);
  har_data_write::write_header_to_file(out, "LAB");
  std::vector<float> w(2, 1.0f);
  write("NAMD", 'r', with(w, {2}), nullptr, "COEF");
  const std::string b = bytes();
  // Main record of LAB, then the set and element record: k = 1, two arguments over REG.
  EXPECT_EQ(b.substr(16, 10), "    REFULL");
  const std::size_t se = 12 + 4 + 112 + 4 + 4;  // body of the set and element record
  EXPECT_EQ(get_i32(b, se - 4), 36 + 17 * 2);
  EXPECT_EQ(get_i32(b, se + 4), 1);
  EXPECT_EQ(b.substr(se + 16, 12), "FLOW        ");
  EXPECT_EQ(b.substr(se + 32, 24), "REG         REG         ");
  EXPECT_EQ(b.substr(se + 56, 2), "kk");

  reopen();
  qdbas1_procedures::tphabasicinfo basic;
  qdbas1_procedures::tphasetandeltinfo se_info;
  qd_header_interface::translate_header_info(in, m_str::str("LAB"), std::nullopt, &basic, &se_info);
  EXPECT_EQ(basic.datatype, "RE");
  EXPECT_TRUE(basic.knownumsetandelt);
  EXPECT_EQ(se_info.coeffdim, 2);
  EXPECT_EQ(se_info.numstringsinstel, 3);
  EXPECT_EQ(se_info.coeffplusargsasstring.substr(0, 13), "FLOW(REG,REG)");
  qd_header_interface::translate_header_info(in, m_str::str("NAMD"), std::nullopt, &basic, &se_info);
  EXPECT_EQ(basic.datatype, "RE");
  EXPECT_FALSE(se_info.setinfoknown);
  EXPECT_EQ(se_info.csname.substr(0, 4), "COEF");
  std::vector<float> m(2, 0.0f);
  std::string lname;
  getrmc(in, "NAMD", m, 2, 1, 0, 0, lname, errmes);
  EXPECT_EQ(m, w);
}

TEST_F(WriteRead, SameSetThroughDifferentSubheadersStops) {
  std::vector<float> v(4, 2.0f);
  create_header_methods::set_header_data_obj(out, "LAB", 'r', std::nullopt, with(v, {2, 2}));
  m_str::str s1, s2;
  // Two structures give REG two different element subheaders only when their lists
  // differ in length; the second argument then points at a different subheader.
  header_index* h = &har_files::get_header_index(out, "LAB", false);
  const std::vector<std::string> one{"REG"};
  const std::vector<int32_t> a1{1}, d2{2}, n0{0};
  create_header_methods::set_header_setel_info_via_hindex(h, one, std::vector<char>{'k'}, "r1r2", 2, a1, d2, n0, s1);
  // Make a second ElementSet for REG by hand and a structure naming both.
  const std::vector<std::string> two{"REG", "REG"};
  const std::vector<int32_t> a2{1, 1}, dd{2, 2}, nn{0, 0};
  create_header_methods::set_header_setel_info_via_hindex(h, two, std::vector<char>{'k', 'k'}, "r1r2", 2, a2, dd, nn, s2);
  header_info_types::header_info* st = h->hinfo_dict.get(s2.view());
  m_str::str oname;
  header_info_types::header_info& other = header_index_types::add_generic_subheader(*h, oname);
  header_info_types::info_args ia;
  ia.data_type = "c";
  ia.role = "ElementSet";
  header_info_types::set_header_info(other, ia);
  st->in_data.str_dat[3] = oname;
  create_header_methods::add_header_friend(out, "LAB", m_str::str("DATA"), s2);
  const std::string o = expect_stop([&] { har_data_write::write_header_to_file(out, "LAB"); }, 4);
  EXPECT_THAT(o, HasSubstr("%%WARNING same set name uses different links"));
}

TEST_F(WriteRead, RewritingAppendsACopyAndTheIndexFollows) {
  std::vector<float> v{1, 2};
  write("TWO", 'r', with(v, {2}));
  const int64_t size1 = static_cast<int64_t>(bytes().size());
  write("TWO", 'r', with(v, {2}));  // a second write of the same header
  EXPECT_EQ(header_pos(out, "TWO"), size1 + 1);
  EXPECT_EQ(static_cast<int64_t>(bytes().size()), 2 * size1);
  const std::string o = expect_stop([&] { har_data_write::write_header_to_file(out, "NOPE"); }, 1);
  EXPECT_THAT(o, HasSubstr("Header NOPE not on file"));
}

TEST_F(WriteRead, ListsHeadersOfBothFileForms) {
  std::vector<float> v{1};
  write("AAA", 'r', with(v, {1}));
  write("BBB", 'r', with(v, {1}));
  reopen();
  std::vector<std::string> head(3, std::string(40, ' '));
  int32_t n = 0;
  lsthd2(in, false, true, 3, "MMHEAD", head, n, errmes);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(head[1].substr(0, 4), "BBB ");
  std::vector<std::string> small(1, std::string(4, ' '));
  lsthd2(in, true, true, 0, "MMHEAD", small, n, errmes);
  EXPECT_EQ(n, 2);
  std::string o = expect_stop([&] { lsthd2(in, false, true, 3, "MMHEAD", small, n, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Strings in HEAD() array may be too short"));
  o = expect_stop([&] { lsthd2(in, false, true, 1, "MMHEAD", head, n, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("Parameter problem with 'MMHEAD'"));

  // A sequential record file: records starting XXCR, blanks, MODL.
  unit_io::open_options so;
  so.status = "replace";
  so.form = "unformatted";
  std::string msg;
  ASSERT_EQ(unit_io::open(62, path("seq.bin"), so, msg), 0) << msg;
  for (const char* r : {"XXCRabc", "    xyz", "MODL"}) {
    const std::string s(r);
    ASSERT_EQ(unit_io::write_record(62, std::as_bytes(std::span<const char>(s.data(), s.size()))), 0);
  }
  lsthd2(62, false, false, 3, "MMHEAD", head, n, errmes);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(head[0].substr(0, 5), "XXCR ");
  EXPECT_EQ(head[1].substr(0, 5), "MODL ");
}

TEST_F(WriteRead, ElementArgumentsTravelInTheSetAndElementRecord) {
  std::vector<float> v{1, 2, 3};
  create_header_methods::set_header_data_obj(out, "PRI", 'r', std::nullopt, with(v, {3, 1}));
  m_str::str sub;
  const std::vector<std::string> sets{"COM", "REG"};
  const std::vector<int32_t> addr{1, 5}, dims{3, 1}, nums{0, 2};
  create_header_methods::set_header_sname_via_hname(out, "PRI", "PRICE", sub);
  create_header_methods::add_header_friend(out, "PRI", m_str::str("DATA"), sub);
  create_header_methods::set_header_setel_info_via_hname(out, "PRI", sets, std::vector<char>{'k', 'e'},
                                                        "c1c2c3r1r2", 2, addr, dims, nums, sub);
  create_header_methods::add_header_friend(out, "PRI", m_str::str("DATA"), sub);
  har_data_write::write_header_to_file(out, "PRI");
  reopen();
  qdbas1_procedures::tphasetandeltinfo se;
  qd_header_interface::translate_header_info(in, m_str::str("PRI"), std::nullopt, nullptr, &se);
  EXPECT_TRUE(se.setinfoknown);
  EXPECT_EQ(se.coeffdim, 2);
  EXPECT_EQ(se.argstatus[0], 'k');
  EXPECT_EQ(se.argstatus[1], 'e');
  EXPECT_EQ(se.argelno[1], 2);
  EXPECT_EQ(se.argelad[1], 4);
  EXPECT_EQ(se.numstringsinstel, 4);
  EXPECT_EQ(std::string(se.stel->begin(), se.stel->end()), "c1c2c3r2");
  std::vector<float> m(3, 0.0f);
  std::string lname;
  getrmc(in, "PRI", m, 3, 1, 0, 0, lname, errmes);
  EXPECT_EQ(m, v);
}

TEST_F(WriteRead, EmptyCharacterHeaderStillEchoes) {
  auto* keep = new m_str::str[1];
  data_container_types::data_args a;
  a.strdat = std::span<m_str::str>(keep, 0);
  a.data_dim = std::vector<int32_t>{0};
  write("NOST", 's', a);
  reopen();
  std::vector<std::string> arr(2, std::string(4, '#'));
  std::string lname;
  const std::string echo = capture([&] { getcvc(in, "NOST", arr, 2, 1, 0, 4, lname, errmes); });
  EXPECT_EQ(arr[0], "####");
  EXPECT_THAT(echo, HasSubstr("  (0 character strings, each of length 4 read. Header \"NOST\")"));
  delete[] keep;
}

// The index's own operations: the data of a header read into memory after the opening, a
// copy of its records entered into another unit's index, and its version changed.
TEST_F(WriteRead, AHeaderOfTheIndexIsReadCopiedAndMarkedVersionThree) {
  std::vector<float> m{1.5f, 2.5f, 3.5f};
  write("ABCD", 'r', with(m, {3}), "Three reals");
  reopen();
  const m_str::str name("ABCD");
  header_index& h = har_files::get_header_index(in, "ABCD", false);
  ASSERT_FALSE(har_files::get_subheader_info(in, "ABCD").in_data.data_dim.has_value());
  qd_header_interface::read_unread_data(in, name);
  const auto& data = har_files::get_subheader_info(in, "ABCD").in_data;
  ASSERT_TRUE(data.data_dim.has_value());
  ASSERT_EQ(data.thisdata, 'r');
  EXPECT_EQ(std::vector<float>(data.r_dat, data.r_dat + 3), m);

  constexpr int32_t copy = 62;
  new_har(copy, "c.har");
  qd_header_interface::copy_header_structure(name, in, copy);
  ASSERT_TRUE(har_files::file_has_header(copy, "ABCD"));
  std::string lname(20, ' ');
  qd_header_interface::get_header_info(copy, name, std::nullopt, {.lname = &lname});
  EXPECT_EQ(fixed_field::rtrim(lname), "Three reals");
  // The copy is the other unit's own: the original may change.
  EXPECT_EQ(h.headerversion, 1);
  qd_header_interface::convert_to_v3(in, name);
  EXPECT_EQ(h.headerversion, 3);
  EXPECT_EQ(har_files::get_header_index(copy, "ABCD", false).headerversion, 1);
  EXPECT_TRUE(get(path("c.har")).empty());  // nothing is written

  const std::string said = expect_stop([&] { qd_header_interface::copy_header_structure(name, in, copy); }, 4);
  EXPECT_THAT(said, HasSubstr("Header already on out file"));
}
