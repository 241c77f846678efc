// The classic write routines, and whole headers of every element type written through the
// header writer in full and sparse storage, read back from the reopened file.
#include <cmath>
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "har_fixture.h"
#include "core/qdrcon.h"
#include "core/fixed_field.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/read_header_methods.h"

using testing::HasSubstr;
using testing::Not;

using namespace har_bytes;

namespace {

// The tests write through this unit and read back through the other, so values that are compared
// after reopen() come from the file and not from the index kept while writing.
constexpr int32_t out = 70;
constexpr int32_t in = 71;

class ClassicWrites : public HarTest {
 protected:
  // Each test starts with an empty c.har open for writing on out, so header names may be used
  // again from one test to the next.
  void SetUp() override {
    HarTest::SetUp();
    new_har(out, "c.har");
  }
  // Order matters here: the file is closed before it is opened on the second unit, and the index
  // of out is dropped with it. The new index is built from what the file holds. After this call
  // out is closed, so a test does all its writing first.
  void reopen() {
    unit_io::close(out, false);
    har_files::remove_har_file_index(out);
    open_stream(in, "c.har", false);
    read_header_methods::create_har_file_index(in);
  }
  // The flush comes first because the file is read by its path while the unit is still open;
  // output still held in a buffer would be missed.
  std::string bytes() {
    unit_io::flush(out);
    return get(path("c.har"));
  }
  // The data of a header read into an array of type T of n elements.
  template <typename T>
  std::vector<T> read_back(const char* name, std::vector<int32_t> dims, int64_t n) {
    // The vector is the destination of the read: a span over it is registered, and the read fills
    // it in place. It must therefore have its full size before the span is taken. n has to be the
    // product of dims, as 6 is for {3, 2}.
    std::vector<T> v(static_cast<size_t>(n));
    data_container_types::data_args a;
    if constexpr (std::is_same_v<T, float>) a.rdat = std::span<float>(v);
    if constexpr (std::is_same_v<T, double>) a.ddat = std::span<double>(v);
    if constexpr (std::is_same_v<T, int32_t>) a.idat = std::span<int32_t>(v);
    if constexpr (std::is_same_v<T, m_str::str>) a.strdat = std::span<m_str::str>(v);
    a.data_dim = std::move(dims);
    // Registration has to precede the read, because read_header_data gets only the unit and the
    // name and finds the destination through the index.
    create_header_methods::register_header_data_obj(in, name, std::nullopt, a);
    read_header_methods::read_header_data(in, name);
    return v;
  }
  // Works on the writing unit straight after a write and on the reading unit after reopen(), so a
  // test can compare the storage chosen with the storage found on the file.
  std::string storage_of(int32_t unit, const char* name) {
    return har_files::get_subheader_info(unit, name).issparse ? "SPSE" : "FULL";
  }
};

// Blocks are taken from arrays stored by columns. With 10 rows declared, element (4, 2) is at
// index 3 + 10 = 13, which holds 14 in m and 13.5 in r.
TEST_F(ClassicWrites, MatricesAndVectorsAsBlocksOfTheCallersArray) {
  std::vector<int32_t> m(50);
  for (int k = 0; k < 50; ++k) m[static_cast<size_t>(k)] = k + 1;  // arr(i, j) = i + 10 (j - 1)
  std::vector<float> r(50);
  for (int k = 0; k < 50; ++k) r[static_cast<size_t>(k)] = static_cast<float>(k) + 0.5f;
  const std::string echo = capture([&] {
    putim(out, "IMAT", m, 10, 5, 3, 2, "whole from 1", errmes);
    // After the declared size 10 by 5 come the first row and column (4, 2) and then the block size
    // 3 by 2. Column 2 gives 14, 15, 16, and column 3, ten elements on, gives 24, 25, 26.
    putis(out, "IBLK", m, 10, 5, 4, 2, 3, 2, "block", errmes);
    // Four values from position 3 are elements 3 to 6, within the 8 declared.
    putiv(out, "IVEC", m, 8, 3, 4, 1, "vector", errmes);
    putrs(out, "RBLK", r, 10, 5, 4, 2, 3, 2, "real block", errmes);
    // The 10 is also the distance between columns: from position 2 the first column is r[1] to
    // r[3], and the second is r[11] to r[13], or 11.5 to 13.5.
    putrv(out, "RVEC", r, 10, 2, 3, 2, "real vector of two columns", errmes);
  });
  // The integer echo puts the header name in double quotes and the real one in single quotes; both
  // texts are checked exactly.
  EXPECT_THAT(echo, HasSubstr("  Integer matrix with 3 rows and 2 columns written. Header \"IMAT\"\n"))
      << echo;
  EXPECT_THAT(echo, HasSubstr("  Real matrix with 3 rows and 2 columns written. Header 'RBLK'\n"));
  reopen();
  EXPECT_EQ(read_back<int32_t>("IMAT", {3, 2}, 6), (std::vector<int32_t>{1, 2, 3, 11, 12, 13}));
  EXPECT_EQ(read_back<int32_t>("IBLK", {3, 2}, 6), (std::vector<int32_t>{14, 15, 16, 24, 25, 26}));
  EXPECT_EQ(read_back<int32_t>("IVEC", {4, 1}, 4), (std::vector<int32_t>{3, 4, 5, 6}));
  EXPECT_EQ(read_back<float>("RBLK", {3, 2}, 6), (std::vector<float>{13.5f, 14.5f, 15.5f, 23.5f, 24.5f, 25.5f}));
  EXPECT_EQ(read_back<float>("RVEC", {3, 2}, 6), (std::vector<float>{1.5f, 2.5f, 3.5f, 11.5f, 12.5f, 13.5f}));
  std::string lname;
  std::vector<int32_t> back(6);
  getimc(in, "IBLK", back, 3, 2, 0, 0, lname, errmes);
  // The name is trimmed before the comparison, so blank padding after it does not count.
  EXPECT_EQ(fixed_field::rtrim(lname), "block");
}

TEST_F(ClassicWrites, CharacterStringsAndLongTexts) {
  const std::vector<std::string> arr = {"ALPHABET", "BE      "};
  const std::string echo = capture([&] {
    // Two strings from position 1 are written at length 5, shorter than the 8 characters held, so
    // ALPHABET goes out as ALPHA.
    putcv(out, "CHRS", arr, 2, 1, 2, 5, "two strings", errmes);
    putcv(out, "NONE", arr, 2, 1, 0, 0, "no strings", errmes);
    // The text has 25 characters, so at length 10 it becomes three strings, the last of them
    // holding five characters and then blanks.
    putcsha("twenty-five characters ab", out, "LONG", "long text", 10, errmes);
    // An empty text still makes one blank string, unlike the count of 0 given for NONE, which
    // makes a header without strings.
    putcsha("", out, "EMPT", "empty text", 6, errmes);
    putcv(out, "VERSION3", arr, 2, 2, 1, 8, "a long name makes a version-3 header", errmes);
  });
  EXPECT_THAT(echo, HasSubstr("2 character strings, each of length 5 written. Header \"CHRS\".\n")) << echo;
  EXPECT_THAT(echo, HasSubstr("3 character strings, each of length 10 written. Header \"LONG\".\n"));
  reopen();
  // The filler is not a blank, so the blanks expected below show that the read pads each string to
  // the full 10 characters.
  std::vector<std::string> back(3, std::string(10, '#'));
  int32_t ns = 0, chl = 0;
  std::string lname;
  getcvn(in, "CHRS", back, 3, 1, ns, chl, lname, errmes);
  EXPECT_EQ(ns, 2);
  EXPECT_EQ(chl, 5);
  EXPECT_EQ(back[0], "ALPHA     ");
  EXPECT_EQ(back[1], "BE        ");
  getcvn(in, "LONG", back, 3, 1, ns, chl, lname, errmes);
  EXPECT_EQ(ns, 3);
  EXPECT_EQ(back[0], "twenty-fiv");
  EXPECT_EQ(back[2], "rs ab     ");
  getcvn(in, "EMPT", back, 3, 1, ns, chl, lname, errmes);
  EXPECT_EQ(ns, 1);
  EXPECT_EQ(chl, 6);
  EXPECT_EQ(back[0], std::string(10, ' '));
  getcvn(in, "NONE", back, 3, 1, ns, chl, lname, errmes);
  EXPECT_EQ(ns, 0);
  // The start position 2 puts the single string in back[1]. It was itself the second element of
  // arr, since the write also started at 2.
  getcvn(in, "VERSION3", back, 3, 2, ns, chl, lname, errmes);
  EXPECT_EQ(ns, 1);
  EXPECT_EQ(chl, 8);
  EXPECT_EQ(back[1], "BE        ");
  EXPECT_THAT(get(path("c.har")), HasSubstr("V4Ver4"));
}

TEST_F(ClassicWrites, ArgumentStops) {
  const std::vector<std::string> arr = {"ABCD"};
  // Length 5 is more than the 4 characters each string of the array holds, and this stops with
  // exit code 1.
  std::string o = expect_stop([&] { putcv(out, "BADL", arr, 1, 1, 1, 5, "", errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("PUTCV")) << o;
  // 21 characters cut into pieces of 2 need 11 strings, which is over the routine's limit on their
  // number.
  o = expect_stop([&] { putcsha("123456789012345678901", out, "MANY", "", 2, errmes); });
  EXPECT_THAT(o, HasSubstr("E-LocalMaxNumStrings is too small")) << o;
  const std::string big(1500, 'x');
  // At length 1100 the text needs only two strings, so it is the limit on the length that stops
  // this call and not the limit on the number.
  o = expect_stop([&] { putcsha(big, out, "HUGE", "", 1100, errmes); });
  EXPECT_THAT(o, HasSubstr("E-LocalMaxLen is too small")) << o;
  // A block beyond the caller's array is refused before anything is written.
  std::vector<int32_t> small(6, 1);
  const auto before = bytes().size();
  // The array has 3 rows; three rows starting from row 2 would reach row 4. The size is compared
  // before and after, with a flush each time, so a header begun and then abandoned would show.
  o = expect_stop([&] { putis(out, "OUTS", small, 3, 2, 2, 2, 3, 1, "", errmes); });
  EXPECT_THAT(o, HasSubstr("E-Block outside the array given")) << o;
  EXPECT_EQ(bytes().size(), before);
}

// The echo has several gates. A matrix header whose name starts with XX is written silently, while
// a string header with such a name is still echoed; strings have a switch of their own, and a
// setting in QDRCON silences both kinds.
TEST_F(ClassicWrites, EchoGates) {
  std::vector<int32_t> m{1, 2};
  const std::vector<std::string> arr = {"XY"};
  std::string echo = capture([&] {
    putim(out, "XXAB", m, 2, 1, 2, 1, "", errmes);
    putcv(out, "XXCD", arr, 1, 1, 1, 2, "", errmes);
  });
  EXPECT_THAT(echo, Not(HasSubstr("XXAB"))) << echo;
  EXPECT_THAT(echo, HasSubstr("Header \"XXCD\".")) << echo;
  classic_writes::putcv_write_log_report = false;
  echo = capture([&] { putcv(out, "XXEF", arr, 1, 1, 1, 2, "", errmes); });
  EXPECT_EQ(echo, "");
  // The switch is a global, so it is put back for later tests. It must also be on here, or the
  // silence checked below could come from it instead of from QDRCON.
  classic_writes::putcv_write_log_report = true;
  qdrun.QDRCON[13] = 'n';
  echo = capture([&] {
    putim(out, "ABCD", m, 2, 1, 2, 1, "", errmes);
    putcv(out, "EFGH", arr, 1, 1, 1, 2, "", errmes);
  });
  EXPECT_EQ(echo, "");
}

TEST_F(ClassicWrites, CopyingAHeaderToAnotherFile) {
  std::vector<float> r{1.0f, 2.0f};
  capture([&] { putrm(out, "COPY", r, 2, 1, 2, 1, "copied", errmes); });
  reopen();
  // The source must already be readable on its own unit; the target is a second new file with its
  // own index.
  new_har(72, "d.har");
  qdtrhd("COPY", in, 72, errmes);
  EXPECT_TRUE(har_files::file_has_header(72, "COPY"));
  // A second copy of the same header must stop, neither replacing the first nor adding a
  // duplicate.
  const std::string o = expect_stop([&] { qdtrhd("COPY", in, 72, errmes); });
  EXPECT_THAT(o, HasSubstr("Header already on Outfile upon transfer")) << o;
}

// Every element type in memory, written through the header writer in version 3 full and
// sparse storage as the sparsity threshold chooses, read back identical.
TEST_F(ClassicWrites, EveryElementTypeFullAndSparseThroughTheHeaderWriter) {
  // This setting keeps doubles as doubles. Under the old-format setting they are described as
  // single reals, and the double arrays below would not come back identical.
  qdbas1_variables.writehav3char = 'a';
  struct sizes {
    const char* name;
    bool sparse;
  };
  std::vector<float> rf(2000), rs(2000, 0.0f);
  std::vector<double> df(2000), ds(2000, 0.0);
  std::vector<int32_t> inf(2000), is(2000, 0);
  for (size_t k = 0; k < 2000; ++k) {
    rf[k] = static_cast<float>(k) + 0.25f;
    // Most of these thirds have no exact single-precision form, so a detour through float would
    // show as a difference.
    df[k] = static_cast<double>(k) / 3.0;
    inf[k] = static_cast<int32_t>(k) - 1000;
  }
  // Every seventh element gives 286 positions out of 2000. The k + 1 keeps the double and integer
  // entries nonzero at k = 0, while rs[0] stays zero, so the reals have 285 nonzero values.
  for (size_t k = 0; k < 2000; k += 7) {
    rs[k] = 1.5f * static_cast<float>(k);
    ds[k] = -0.1 * static_cast<double>(k + 1);
    is[k] = static_cast<int32_t>(k) + 1;
  }
  std::vector<m_str::str> sf(12), ss(12);
  for (size_t k = 0; k < 12; ++k) sf[k] = m_str::str("s" + std::to_string(k) + "  ");
  ss[3] = m_str::str("three");
  ss[11] = m_str::str(" ");
  std::string cf = "abcdef  ghij";
  // Cut into strings of 4, the x at index 6 is the third character of the second string, and the
  // other two strings are blank.
  std::string cs = "      x     ";
  // Describes the header and then writes it. The shape follows from the type: 40 by 50 for the
  // 2000 numbers, 12 by 1 for the strings, and 3 strings of 4 for the 12 characters.
  auto put = [&](const char* name, char type, data_container_types::data_args a) {
    a.data_dim = type == 'c' ? std::vector<int32_t>{3} : std::vector<int32_t>{type == 's' ? 12 : 40, type == 's' ? 1 : 50};
    if (type == 'c') a.c_len = 4;
    create_header_methods::set_header_data_obj(out, name, type, std::nullopt, a);
    har_data_write::write_header_to_file(out, name);
  };
  // Takes the container by reference, because the spans only borrow its elements; a copy would be
  // gone before the header is written. The element type picks the one member to fill.
  auto args = [](auto& v) {
    data_container_types::data_args a;
    using T = typename std::decay_t<decltype(v)>::value_type;
    if constexpr (std::is_same_v<T, float>) a.rdat = std::span<float>(v);
    if constexpr (std::is_same_v<T, double>) a.ddat = std::span<double>(v);
    if constexpr (std::is_same_v<T, int32_t>) a.idat = std::span<int32_t>(v);
    if constexpr (std::is_same_v<T, m_str::str>) a.strdat = std::span<m_str::str>(v);
    if constexpr (std::is_same_v<T, char>) a.cdat = std::span<char>(v.data(), v.size());
    return a;
  };
  capture([&] {
    put("RFUL", 'r', args(rf));
    put("RSPA", 'r', args(rs));
    put("DFUL", 'd', args(df));
    put("DSPA", 'd', args(ds));
    put("IFUL", 'i', args(inf));
    put("ISPA", 'i', args(is));
    put("SFUL", 's', args(sf));
    put("SSPA", 's', args(ss));
    put("CFUL", 'c', args(cf));
    put("CSPA", 'c', args(cs));
  });
  const std::vector<sizes> expect = {{"RFUL", false}, {"RSPA", true}, {"DFUL", false}, {"DSPA", true},
                                     {"IFUL", false}, {"ISPA", true}, {"SFUL", false}, {"SSPA", true},
                                     {"CFUL", false}, {"CSPA", true}};
  // The first check sees what the writer chose, and the one after reopen() sees what the file
  // itself records.
  for (const auto& e : expect) EXPECT_EQ(storage_of(out, e.name), e.sparse ? "SPSE" : "FULL") << e.name;
  reopen();
  for (const auto& e : expect) EXPECT_EQ(storage_of(in, e.name), e.sparse ? "SPSE" : "FULL") << e.name;
  EXPECT_EQ(read_back<float>("RFUL", {40, 50}, 2000), rf);
  EXPECT_EQ(read_back<float>("RSPA", {40, 50}, 2000), rs);
  EXPECT_EQ(read_back<double>("DFUL", {40, 50}, 2000), df);
  EXPECT_EQ(read_back<double>("DSPA", {40, 50}, 2000), ds);
  EXPECT_EQ(read_back<int32_t>("IFUL", {40, 50}, 2000), inf);
  EXPECT_EQ(read_back<int32_t>("ISPA", {40, 50}, 2000), is);
  auto strings = [](const std::vector<m_str::str>& v) {
    std::vector<std::string> s;
    for (const auto& x : v) s.emplace_back(x.view());
    return s;
  };
  EXPECT_EQ(strings(read_back<m_str::str>("SFUL", {12, 1}, 12)), strings(sf));
  EXPECT_EQ(strings(read_back<m_str::str>("SSPA", {12, 1}, 12)), strings(ss));
  // Character data go through getcvn, as read_back has no case for char.
  std::vector<std::string> c3(3, std::string(4, '#'));
  int32_t ns = 0, chl = 0;
  std::string lname;
  getcvn(in, "CFUL", c3, 3, 1, ns, chl, lname, errmes);
  EXPECT_EQ(c3, (std::vector<std::string>{"abcd", "ef  ", "ghij"}));
  getcvn(in, "CSPA", c3, 3, 1, ns, chl, lname, errmes);
  EXPECT_EQ(c3, (std::vector<std::string>{"    ", "  x ", "    "}));
}

// The storage of numbers is chosen when they are written, from the values they hold then:
// sparse data with their entries gathered (1 in 100), sparse data too many to gather (3 in
// 10), dense data (7 in 10), and arrays changed after they were set, in version 3 and in
// the old format's real arrays; each read back identical from the reopened file.
TEST_F(ClassicWrites, StorageChosenAtTheWriteFromTheValuesHeldThen) {
  const std::vector<int32_t> dims{100, 20, 100};
  constexpr int32_t n = 200'000;
  // The value 0.25 k + 1 is never zero, so the positions picked by the test are exactly the
  // nonzero ones: 2,000 for p1, 60,000 for p30 and 140,000 for p70.
  auto values = [](auto nonzero) {
    std::vector<float> v(n, 0.0f);
    for (int32_t k = 0; k < n; ++k) {
      if (nonzero(k)) v[static_cast<size_t>(k)] = 0.25f * static_cast<float>(k) + 1.0f;
    }
    return v;
  };
  const std::vector<float> p1 = values([](int32_t k) { return k % 100 == 7; });
  const std::vector<float> p30 = values([](int32_t k) { return k % 10 < 3; });
  const std::vector<float> p70 = values([](int32_t k) { return k % 10 < 7; });
  // The header is described over at_set, which is then overwritten with at_write. The expected
  // storage is the one that suits at_write.
  struct row {
    std::string name;
    std::vector<float> at_set, at_write;
    bool sparse;
  };
  std::vector<row> table;
  for (const char* v : {"V", "O"}) {  // version 3, old format
    table.push_back({std::string(v) + "01", p1, p1, true});
    table.push_back({std::string(v) + "30", p30, p30, true});
    table.push_back({std::string(v) + "70", p70, p70, false});
    // The two changed cases run in opposite directions, 1 to 70 in 100 and back. A choice made
    // when the data were set would give the wrong storage in both.
    table.push_back({std::string(v) + "GRO", p1, p70, false});
    table.push_back({std::string(v) + "SHR", p70, p1, true});
  }
  capture([&] {
    for (row& r : table) {
      qdbas1_variables.writehav3char = r.name[0] == 'V' ? 'a' : 'y';
      data_container_types::data_args a;
      a.rdat = std::span<float>(r.at_set);
      a.data_dim = dims;
      create_header_methods::set_header_data_obj(out, r.name, 'r', std::nullopt, a);
      // The copy goes into the elements the span already points at, so the description stays valid
      // and only the values change.
      std::copy(r.at_write.begin(), r.at_write.end(), r.at_set.begin());
      har_data_write::write_header_to_file(out, r.name);
      EXPECT_EQ(storage_of(out, r.name.c_str()), r.sparse ? "SPSE" : "FULL") << r.name;
    }
  });
  reopen();
  for (const row& r : table) {
    // The first letter of the name, which chose the setting for the write, also tells which
    // version the file must show.
    EXPECT_EQ(har_files::get_header_index(in, r.name, false).headerversion, r.name[0] == 'V' ? 3 : 1) << r.name;
    EXPECT_EQ(storage_of(in, r.name.c_str()), r.sparse ? "SPSE" : "FULL") << r.name;
    EXPECT_EQ(read_back<float>(r.name.c_str(), dims, n), r.at_write) << r.name;
  }
}

TEST_F(ClassicWrites, OldFormatWritersLeaveTheirWalkAtItsStart) {
  std::vector<int32_t> m{1, 2, 3, 4, 5, 6};
  std::vector<float> r{1.5f, 2.5f};
  std::vector<m_str::str> s{m_str::str("ab"), m_str::str("c")};
  // The checks on the index come straight after the write, while the header's entry is still there
  // to look at.
  auto put = [&](const char* name, data_container_types::data_args a, char type) {
    create_header_methods::set_header_data_obj(out, name, type, std::nullopt, a);
    har_data_write::write_header_to_file(out, name);
    const header_info_types::header_info* hi = &har_files::get_subheader_info(out, name);
    // Borrowed data and its walk are let go once written: nothing is left pointing at the
    // caller's array.
    EXPECT_EQ(hi->in_data.thisdata, ' ') << name;
    EXPECT_EQ(hi->in_data.index, nullptr) << name;
  };
  data_container_types::data_args a;
  a.idat = std::span<int32_t>(m);
  a.data_dim = std::vector<int32_t>{2, 3};
  put("I2", a, 'i');
  data_container_types::data_args b;
  b.rdat = std::span<float>(r);
  b.data_dim = std::vector<int32_t>{2};
  put("R2", b, 'r');
  data_container_types::data_args c;
  c.strdat = std::span<m_str::str>(s);
  c.data_dim = std::vector<int32_t>{2};
  put("S1", c, 's');
  const std::string b1 = bytes();
  // The integer matrix and the string vector carry their own rank in the type word, but the
  // one-dimensional real array is written as 2R.
  EXPECT_THAT(b1, HasSubstr("2IFULL"));
  EXPECT_THAT(b1, HasSubstr("2RFULL"));
  EXPECT_THAT(b1, HasSubstr("1CFULL"));
}

}  // namespace
