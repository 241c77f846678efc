// Echo lines of reads and writes, the duplicate-header check when a new file is closed,
// and the real vector read.
#include <filesystem>
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "core/qdrcon.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "har_fixture.h"
#include "header_array/classic_reads.h"
#include "header_array/create_header_methods.h"
#include "header_array/echo_lines.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/header_array_hooks.h"
#include "header_array/new_file_close.h"
#include "header_array/read_header_methods.h"
#include "files/file_services.h"

using testing::HasSubstr;
using testing::Not;

namespace {

constexpr int32_t in = 61;

class CloseEcho : public HarTest {
 protected:
  void SetUp() override {
    HarTest::SetUp();
    header_array_register_hooks();
  }
  void TearDown() override {
    file_services.clnw4bh4 = nullptr;
    file_services.rcrepw = nullptr;
    HarTest::TearDown();
  }
  void echo(const char* setting) {
    qdseha(setting, errmes);
    errmes.clear();
  }
  void write(const char* name, std::vector<float>& v) { write_reals(out, name, v); }
  // A new file on `out` with headers ABCD, XYZ1, ABCD, ABCD (the last two written again
  // with other data: a second write follows the duplicate-header policy on closing).
  void file_with_duplicates() {
    new_file("new.har");
    write("ABCD", v1);
    write("XYZ1", v1);
    write("ABCD", v2);
    write("ABCD", v1);
  }
  // A new header-array file on a unit of the unit table, opened as the program does.
  void new_file(const char* name) {
    out = 0;
    qdunit("new", out, errmes);
    bool ok = false;
    opflpn(out, path(name), "new", "header", ok, errmes);
    ASSERT_TRUE(ok) << errmes;
    har_files::ensure_har_file_index(out);
    qdbas1_procedures::setqdishafile(out, true);
  }
  int32_t out = 0;
  void policy(const char* p) {
    std::string fat(p), occ("n");
    int32_t u = 0;
    qddphs("s", fat, occ, u, errmes);
    errmes.clear();
  }
  std::vector<float> v1{1.5f, 2.5f}, v2{7.0f, 8.0f};
};

TEST_F(CloseEcho, EchoLinesByActionAndType) {
  echo("on");
  struct row {
    const char* act;
    const char* type;
    std::vector<int64_t> sizes;
    int32_t strlen;
    bool head;
    const char* header;
    const char* line;
  };
  const std::vector<row> rows{
      {"r", "r", {3, 4}, 1, true, "ABCD", "(Read real array, size 3x4, header \"ABCD\".)"},
      {"w", "c", {10}, 12, false, "ABCD", "(Written array of strings, each of length 12, size 10.)"},
      {"r", "i", {5, 1, 1}, 1, true, "AB  ", "(Read integer array, size 5, header \"AB\".)"},
      {"w", "d", {1, 1}, 1, true, "    ", "(Written real (double) array, size 1, header \" \".)"},
      {"w", "s", {0, 3}, 1, false, "", "(Written real (single) array, size 0x3.)"},
      {"r", "r", {5, 1, 3}, 1, false, "", "(Read real array, size 5x1x3.)"},
  };
  for (const row& r : rows) {
    const std::string o = capture([&] {
      rprwhsv3(r.act, r.type, static_cast<int32_t>(r.sizes.size()), r.sizes, r.strlen, r.head, r.header, 78, errmes);
    });
    EXPECT_EQ(o, " " + std::string(r.line) + "\n") << r.line;
  }
  // 4-byte sizes.
  const std::vector<int32_t> s4{2, 7};
  EXPECT_EQ(capture([&] { rprwhs("w", "i", 2, s4, true, "IJ", 78, errmes); }),
            " (Written integer array, size 2x7, header \"IJ\".)\n");
}

TEST_F(CloseEcho, EchoOffExaminesNothingAndBadArgumentsStop) {
  const std::vector<int64_t> s{3};
  echo("off");
  EXPECT_EQ(capture([&] { rprwhsv3("x", "zz", 1, s, 1, true, "ABCD", 1, errmes); }), "");
  echo("local");
  std::string o = expect_stop([&] { rprwhsv3("x", "r", 1, s, 1, true, "ABCD", 78, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-ACT or TYPE incorrect"));
  o = expect_stop([&] { rprwhsv3("rr", "r", 1, s, 1, true, "ABCD", 78, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-length error"));
  // Without the header name the width is not tested.
  EXPECT_EQ(capture([&] { rprwhsv3("r", "r", 1, s, 1, false, "ABCD", 2, errmes); }), " (Read real array, size 3.)\n");
  const std::vector<int32_t> s4{3};
  o = expect_stop([&] { rprwhs("r", "c", 1, s4, false, "", 78, errmes); }, 4);
  EXPECT_THAT(o, HasSubstr("E-Unexpected TYPE: c"));
}

// A line wider than the width wraps between words; it never stops the run (the data
// have been moved by then).
TEST_F(CloseEcho, LongEchoLinesWrap) {
  echo("on");
  const std::vector<int64_t> s{3};
  // "(Read real array, size 3, header " is 33 characters: a 4-letter name at width 29 wraps.
  EXPECT_EQ(capture([&] { rprwhsv3("r", "r", 1, s, 1, true, "ABCD", 29, errmes); }),
            " (Read real array, size 3,\n  header \"ABCD\".)\n");
  // Fourteen 19-digit sizes with a long name at the usual width of 78.
  const std::vector<int64_t> big(14, 1234567890123456789);
  const std::string name(60, 'N');
  std::string o;
  EXPECT_NO_THROW(o = capture([&] { rprwhsv3("w", "c", 14, big, 12, true, name, 78, errmes); }));
  std::string joined;
  size_t lines = 0;
  for (size_t from = 0, nl = o.find('\n'); nl != std::string::npos; from = nl + 1, nl = o.find('\n', from)) {
    const std::string line = o.substr(from, nl - from);
    EXPECT_LT(line.size(), 79u) << line;
    for (char c : line) {
      if (c != ' ') joined += c;  // the words without the blanks the wrapping moves
    }
    ++lines;
  }
  EXPECT_GT(lines, 4u);
  EXPECT_THAT(joined, HasSubstr("(Writtenarrayofstrings,eachoflength12,size1234567890123456789x")) << o;
  EXPECT_THAT(joined, HasSubstr("1234567890123456789x1234567890123456789,header")) << o;
  EXPECT_THAT(joined, HasSubstr("header\"" + name + "\".)")) << o;
  // Without a header name the long size text wraps too instead of stopping.
  EXPECT_NO_THROW(o = capture([&] { rprwhsv3("r", "d", 14, big, 1, false, "", 78, errmes); }));
  EXPECT_THAT(o, HasSubstr("1234567890123456789.)\n")) << o;
  EXPECT_THAT(o, Not(HasSubstr("E-"))) << o;
}

TEST_F(CloseEcho, DuplicateGroupsAreReportedOnce) {
  const std::vector<std::string> head{"ABCD", "XYZ1", "abcd", "ABCD", "AAAA", "aaaa"};
  bool dist = true;
  const std::string o = capture([&] { duphd(6, 6, head, dist, errmes); });
  EXPECT_FALSE(dist);
  EXPECT_EQ(errmes, "W-Duplicate headers");
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t p = o.find(what); p != std::string::npos; p = o.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("%WARNING.   This Header Array file contains two or more"), 1u);
  EXPECT_EQ(count("Below are details of two (or more) identical headers"), 2u);
  EXPECT_EQ(count("END OF WARNING about duplicate headers"), 1u);
  const std::string pad(18, ' ');
  for (const std::string& line : {"       1" + pad + "ABCD", "       3" + pad + "abcd", "       4" + pad + "ABCD",
                                 "       5" + pad + "AAAA", "       6" + pad + "aaaa"}) {
    EXPECT_THAT(o, HasSubstr(line + "\n")) << line;
  }
  EXPECT_THAT(o, Not(HasSubstr("       2" + pad)));

  const std::vector<std::string> one{"ABCD"};
  errmes.clear();
  EXPECT_EQ(capture([&] { duphd(1, 1, one, dist, errmes); }), "");
  EXPECT_TRUE(dist);
  EXPECT_EQ(errmes, "");
}

TEST_F(CloseEcho, ClosingUnderWarnPolicyKeepsTheFile) {
  policy("w");
  file_with_duplicates();
  const std::string o = capture([&] { clnwhf(out, "keep", errmes); });
  EXPECT_EQ(errmes, "W-Duplicate headers");
  EXPECT_THAT(o, HasSubstr("       3" + std::string(18, ' ') + "ABCD"));
  EXPECT_THAT(o, HasSubstr("Headers above are on file"));
  EXPECT_FALSE(unit_io::is_open(out));
  EXPECT_TRUE(std::filesystem::exists(path("new.har")));
  std::string fat(1, ' '), occ(1, ' ');
  int32_t u = 0;
  qddphs("?", fat, occ, u, errmes);
  EXPECT_EQ(occ, "y");
}

// Two names that differ only in case are two headers of the file but one entry of the
// index, which holds the later: the policy judges the file on closing, and either spelling
// reads the later header back.
TEST_F(CloseEcho, DuplicatesDifferingInCaseAreFoundAndTheLaterIsRead) {
  policy("w");
  new_file("case.har");
  write("ABCD", v1);
  write("abcd", v2);
  std::vector<m_str::str> names;
  har_files::get_headers_on_file(out, names);
  EXPECT_EQ(names.size(), 1u);
  const std::string o = capture([&] { clnwhf(out, "keep", errmes); });
  EXPECT_EQ(errmes, "W-Duplicate headers");
  EXPECT_THAT(o, HasSubstr("       2" + std::string(18, ' ') + "abcd")) << o;

  open_stream(in, "case.har", false);
  read_header_methods::create_har_file_index(in);
  for (const char* name : {"ABCD", "abcd"}) EXPECT_EQ(read_reals(in, name, 2), v2) << name;
}

TEST_F(CloseEcho, DeletePolicyStopsAndDeletesKeepPolicyKeeps) {
  policy("d");
  file_with_duplicates();
  std::string o = expect_stop([&] { clnwhf(out, "keep", errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("E-Duplicate headers"));
  EXPECT_FALSE(std::filesystem::exists(path("new.har")));

  errmes.clear();
  har_files::reset_for_tests();
  policy("k");
  file_with_duplicates();
  o = expect_stop([&] { clnwhf(out, "keep", errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("E-Duplicate headers"));
  EXPECT_TRUE(std::filesystem::exists(path("new.har")));
}

TEST_F(CloseEcho, DistinctHeadersAndDeleteStatusCloseQuietly) {
  policy("d");
  new_file("a.har");
  write("ABCD", v1);
  write("XYZ1", v1);
  EXPECT_EQ(capture([&] { clnwhf(out, "keep", errmes); }), "");
  EXPECT_EQ(errmes, "");
  EXPECT_TRUE(std::filesystem::exists(path("a.har")));

  file_with_duplicates();
  EXPECT_EQ(capture([&] { clnw4bh4(out, "DELETE", true, errmes); }), "");
  EXPECT_FALSE(std::filesystem::exists(path("new.har")));
}

TEST_F(CloseEcho, RealVectorRead) {
  new_file("v.har");
  std::vector<float> v{1, 2, 3, 4};
  write("RVEC", v);
  unit_io::close(out, false);
  har_files::remove_har_file_index(out);
  open_stream(in, "v.har", false);
  read_header_methods::create_har_file_index(in);
  echo("on");
  std::vector<float> arr(8, -1.0f);
  int32_t nr = 0, nc = 0;
  std::string lname;
  const std::string o = capture([&] { getrvn(in, "RVEC", arr, 8, 3, nr, nc, lname, errmes); });
  EXPECT_EQ(arr, (std::vector<float>{-1, -1, 1, 2, 3, 4, -1, -1}));
  EXPECT_EQ(nr, 4);
  EXPECT_EQ(nc, 1);
  EXPECT_EQ(o, "   (Real matrix with 4 rows and 1 columns read. Header 'RVEC')\n");
  echo("off");
  EXPECT_EQ(capture([&] { getrvn(in, "RVEC", arr, 8, 1, nr, nc, lname, errmes); }), "");
  const std::string s = expect_stop([&] { getrvn(in, "NONE", arr, 8, 1, nr, nc, lname, errmes); }, 1);
  EXPECT_THAT(s, HasSubstr("There is no header 'NONE' on the file."));
  EXPECT_THAT(s, HasSubstr("E-HEADER NOT FOUND"));
}

// The columns of a matrix header are packed one after the other from the start position;
// all of them must fit in the array.
TEST_F(CloseEcho, RealVectorReadPacksColumns) {
  new_file("m.har");
  std::vector<float> m{11, 21, 12, 22, 13, 23};
  data_container_types::data_args a;
  a.rdat = std::span<float>(m);
  a.data_dim = std::vector<int32_t>{2, 3};
  create_header_methods::set_header_data_obj(out, "MTRX", 'r', std::nullopt, a);
  har_data_write::write_header_to_file(out, "MTRX");
  unit_io::close(out, false);
  har_files::remove_har_file_index(out);
  open_stream(in, "m.har", false);
  read_header_methods::create_har_file_index(in);
  echo("off");
  std::vector<float> arr(10, -1.0f);
  int32_t nr = 0, nc = 0;
  std::string lname;
  getrvn(in, "MTRX", arr, 8, 2, nr, nc, lname, errmes);
  EXPECT_EQ(arr, (std::vector<float>{-1, 11, 21, 12, 22, 13, 23, -1, -1, -1}));
  EXPECT_EQ(nr, 2);
  EXPECT_EQ(nc, 3);
  // Six values from position 4 need 9 elements: refused, also when the span is longer.
  std::fill(arr.begin(), arr.end(), -1.0f);
  const std::string o = expect_stop([&] { getrvn(in, "MTRX", arr, 8, 4, nr, nc, lname, errmes); }, 1);
  EXPECT_THAT(o, HasSubstr("E-Header data do not fit the array")) << o;
  EXPECT_EQ(arr, std::vector<float>(10, -1.0f));
}

// Data borrowed from the caller is let go once written: writing the description again
// stops clearly instead of reading memory the caller may have freed.
TEST_F(CloseEcho, BorrowedDataIsLetGoAfterWriting) {
  new_file("b.har");
  {
    std::vector<float> gone{1.0f, 2.0f};
    write("BRRW", gone);
  }
  const std::string o = expect_stop([&] { har_data_write::write_header_to_file(out, "BRRW"); }, 4);
  EXPECT_THAT(o, HasSubstr("let go after an earlier write")) << o;
}

}  // namespace
