// Reading: the "how much data" statement, bodies in every readable layout, round trips,
// reads and writes through subsets, and the faults a text file may hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/fixed_field.h"
#include "core/qdrcon.h"
#include "files/free_format.h"
#include "text_data_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace kopa_test {
namespace {

using namespace text_data;

class Reading : public TextDataTest {
 protected:
  void recovery(bool on = true) {
    std::string e;
    qdsrec(on, e);
  }
  // Parses the first statement of text (recovery mode: a bad one comes back not ok).
  hmd_fields parse(const std::string& text, outcome* out = nullptr) {
    recovery();
    open_for_reading(text);
    hmd_fields f;
    auto r = run_captured([&] { txhmdf(unit, false, false, f, errmes); });
    EXPECT_FALSE(r.stopped) << r.out;
    if (out) *out = r;
    unit_io::close(unit, false);
    return f;
  }
  // Reads the whole array of dims from text.
  template <class T>
  outcome read_back(const std::string& text, std::vector<int64_t> dims, std::vector<T>& v, bool& ok,
                    bool knosz = true) {
    recovery(false);
    open_for_reading(text);
    auto q = whole("r", dims, "row");
    q.knosz = knosz;
    text_array a;
    if constexpr (std::is_same_v<T, float>) a = reals(v);
    else if constexpr (std::is_same_v<T, double>) a = doubles(v);
    else a = ints(v);
    auto r = run_captured([&] { rwrictx(q, a, ok, errmes); });
    unit_io::close(unit, false);
    return r;
  }
};

TEST_F(Reading, StatementsAccepted) {
  struct accepted {
    std::string text;
    std::vector<int32_t> sizes;
    char type;
    std::string order;
  };
  const std::vector<accepted> cases = {
      {"5 ;\n", {5}, 'r', "row"},
      {"2,3 REAL Spreadsheet;\n", {2, 3}, 'r', "sso"},
      {"0 real ;\n", {0}, 'r', "row"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 integer col_order;\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 'i', "col"},
      {"! comment line\n\n 3 ! sizes first\n\t4 real\n row_order ; 99 not read\n", {3, 4}, 'r', "row"},
      {"3 strings length 8 ;\n", {3}, 'c', "row"},
  };
  for (const auto& c : cases) {
    const hmd_fields f = parse(c.text);
    EXPECT_TRUE(f.isok) << c.text;
    EXPECT_EQ(std::vector<int32_t>(f.dimsz.begin(), f.dimsz.begin() + f.numdim), c.sizes) << c.text;
    EXPECT_EQ(f.dattp, c.type) << c.text;
    EXPECT_EQ(f.dftopt, c.order) << c.text;
  }
  const hmd_fields f = parse("3 real header \"ABCD\" longname \"a; b, c!! d\" coefficient SALES(REG,COM) ;\n");
  EXPECT_TRUE(f.isok);
  EXPECT_TRUE(f.hdfnd);
  EXPECT_EQ(f.header, "ABCD");
  EXPECT_EQ(fixed_field::rtrim(f.lname), "a; b, c! d");
  EXPECT_EQ(fixed_field::rtrim(f.csname), "SALES");
  EXPECT_EQ(fixed_field::rtrim(f.argstring), "(REG,COM)");
  const hmd_fields end = parse("! nothing but comments\n\n");
  EXPECT_TRUE(end.isok);
  EXPECT_TRUE(end.imeof);
  EXPECT_EQ(end.numdim, 0);
}

TEST_F(Reading, StatementsRefusedWithTheirReason) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"3 4 rea ;", "encountered unexpected word 'rea'"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 real ;", "found more than 12 sizes"},
      {"3 real 4 ;", "found an integer after one of order, type etc was specified"},
      {"strings length 8 ;", "no sizes were specified"},
      {"3 strings 8 ;", "expecting 'length'"},
      {"3 strings length ;", "expecting integer to indicate length of each string"},
      {"3 real strings length 8 ;", "Type already specified in character case"},
      {"3 strings length 8 real ;", "type was specified twice"},
      {"3 real header ABCD ;", "was expecting \""},
      {"3 real header \"ABCDE\" ;", "found header name with more than 4 characters"},
      {"3 real header \"\" ;", "did not expect two adjacent \""},
      {"3 real coefficient ;", "no coefficient name was specified"},
      {"3 row_order col_order ;", "order found specified twice"},
      {"3 real longname \"open\n\" ;", "was expecting closing \""},
  };
  for (const auto& [text, reason] : cases) {
    outcome r;
    const hmd_fields f = parse(text + "\n", &r);
    EXPECT_FALSE(f.isok) << text;
    EXPECT_EQ(f.dftopt, "xxx") << text;
    EXPECT_THAT(r.out, HasSubstr(reason)) << text;
    EXPECT_THAT(r.out, HasSubstr("in.txt\", line 1")) << text;
  }
  outcome r;
  EXPECT_FALSE(parse("3 real coefficient SALES() ;\n", &r).isok);
  EXPECT_THAT(r.out, HasSubstr("Did not expect adjacent brackets ()"));
}

TEST_F(Reading, BatchRunStopsOnABadStatement) {
  recovery(false);
  open_for_reading("3 4 rea ;\n");
  hmd_fields f;
  const auto r = expect_captured_stop([&] { txhmdf(unit, false, false, f, errmes); });
  EXPECT_EQ(r.text, "E-Unexpected input in non-recovery mode");
}

TEST_F(Reading, ControlCharactersWarnButTheStatementIsRead) {
  outcome r;
  const hmd_fields f = parse("2 3 real ;\f\n", &r);
  EXPECT_TRUE(f.isok);
  EXPECT_THAT(r.out, HasSubstr("contains 1 control characters."));
}

TEST_F(Reading, LongLines) {
  // 510 characters whose last 10 are blanks: read.
  EXPECT_TRUE(parse(std::string(497, ' ') + "5 ;" + std::string(10, ' ') + "\n").isok);
  // A word beyond column 500, or beyond 512 after blanks, is refused: never cut off.
  for (const std::size_t at : {500u, 600u}) {
    outcome r;
    EXPECT_FALSE(parse("5 real" + std::string(at - 6, ' ') + ";\n", &r).isok) << at;
    EXPECT_THAT(r.out, HasSubstr("has more than 500 characters")) << at;
  }
  // A body line of more than 500 characters is refused by the number reader, by place.
  std::vector<float> v(200);
  bool ok = true;
  std::string body;
  for (int i = 0; i < 200; ++i) body += "1.0 ";
  const auto r = read_back<float>(" 200 real ;\n" + body + "\n", {200}, v, ok);
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("Line is too long"));
  EXPECT_THAT(r.out, HasSubstr("in.txt\", line 2"));
}

TEST_F(Reading, MoreThanTenDimensionsIsAUserError) {
  std::vector<float> v(1);
  bool ok = true;
  const auto r = read_back<float>(" 1 1 1 1 1 1 1 1 1 1 1 real ;\n 1.0\n", {1}, v, ok, false);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-Too many dimensions on the \"how much data\" line");
  EXPECT_THAT(r.out, HasSubstr("gives 11 sizes, but at most 10 dimensions"));
}

TEST_F(Reading, GarbageStopsNamingTheFileAndTheLine) {
  struct garbage {
    std::string text;
    std::string message;
  };
  const std::vector<garbage> cases = {
      {" 2 3 real row_order ;\n 1 2 3\n 4 five 6\n", "in.txt\", line 3"},                    // a word
      {" 2 3 real row_order ;\n 1 2 3 4\n 5 6\n", "in.txt\", line 2"},                       // too many on a line
      {" 2 3 real row_order ;\n 1 2 3\n", "in.txt\", line 2, the last line"},               // ends early
  };
  for (const auto& c : cases) {
    std::vector<float> v(6);
    bool ok = true;
    const auto r = read_back<float>(c.text, {2, 3}, v, ok);
    EXPECT_TRUE(r.stopped) << c.text;
    EXPECT_THAT(r.out, HasSubstr(c.message)) << c.text << r.out;
  }
  // A failed list read says why and returns not done, the rows before it read.
  const std::vector<garbage> lists = {
      {" 2 3 real spreadsheet ;\n 1,2,3\n x,5,6\n", "   There was an error reading data from a text file."},
      {" 2 3 real spreadsheet ;\n 1,2,3\n", "   End of file reached unexpectedly while reading data from a text file."},
  };
  for (const auto& c : lists) {
    std::vector<float> v(6);
    bool ok = true;
    const auto r = read_back<float>(c.text, {2, 3}, v, ok);
    EXPECT_FALSE(r.stopped) << c.text << r.out;
    EXPECT_FALSE(ok) << c.text;
    EXPECT_NE(line_index(r, c.message), -1) << c.text << r.out;
    EXPECT_THAT(r.out, Not(HasSubstr("in.txt"))) << c.text << r.out;
    EXPECT_THAT(v, ElementsAre(1, 0, 2, 0, 3, 0)) << c.text;
  }
  // Sizes other than the READ expects: reported, the read not done.
  std::vector<float> v(12);
  bool ok = true;
  const auto r = read_back<float>(" 4 3 real ;\n", {3, 4}, v, ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(line_index(r, "  Expecting data of size 3x4 but found"), -1) << r.out;
  EXPECT_NE(line_index(r, "      data of size 4x3 on the file."), -1) << r.out;
}

TEST_F(Reading, RowAndColumnGroups) {
  std::vector<int32_t> v(6);
  bool ok = false;
  read_back<int32_t>(" 2 3 integer row_order ;\n 1 2 3\n 4 5 6\n", {2, 3}, v, ok);
  EXPECT_TRUE(ok);
  EXPECT_THAT(v, ElementsAre(1, 4, 2, 5, 3, 6));
  read_back<int32_t>(" 2 3 integer col_order ;\n 2*0\n 3 4 ! comment\n 5,6\n", {2, 3}, v, ok);
  EXPECT_TRUE(ok);
  EXPECT_THAT(v, ElementsAre(0, 0, 3, 4, 5, 6));
  std::vector<double> d(6);
  read_back<double>(" 6 real ;\n 2*1.5 4*0\n", {6}, d, ok);
  EXPECT_TRUE(ok);
  EXPECT_THAT(d, ElementsAre(1.5, 1.5, 0, 0, 0, 0));
  // A spreadsheet row: the rest of its last line is skipped; a row may run over lines.
  std::vector<float> f(6);
  read_back<float>(" 2 3 real spreadsheet ;\n 1.5, 2, 3, 99\n 4,\n 5 6\n", {2, 3}, f, ok);
  EXPECT_TRUE(ok);
  EXPECT_THAT(f, ElementsAre(1.5f, 4, 2, 5, 3, 6));
}

// Every layout reads a word as the one-word reader does, whatever separates it from the
// next: plain numbers (taken where they stand), the other forms, and numbers longer than
// the quick path takes.
TEST_F(Reading, WordsAsTheOneWordReaderReadsThem) {
  const std::string sixty = "1." + std::string(57, '0') + "1", sixty_one = "1." + std::string(58, '0') + "1";
  const std::vector<std::string> reals_words = {"1.5",  "-.5e1", "5.",    "1E3",          "+2",    "1d3",   "1.5D-2",
                                                "-0",   "0.1",   "1e-40", "3.4028235e38", sixty,   sixty_one,
                                                "0." + std::string(70, '0') + "3"};
  const std::vector<std::string> int_words = {"7", "-12", "007", "2147483647"};
  const auto check = [&]<class T>(const std::vector<std::string>& words, T) {
    for (const std::string& w : words) {
      bool ok = false;
      int64_t repeat = 0;
      float s = 0;
      double d = 0;
      int32_t i = 0, errpos = 0;
      std::string mes;
      qdctmrdi(w, std::is_same_v<T, float>, std::is_same_v<T, int32_t>, ok, repeat, s, d, i, mes, errpos, errmes);
      ASSERT_TRUE(ok) << w;
      T want{};
      if constexpr (std::is_same_v<T, float>) want = s;
      else if constexpr (std::is_same_v<T, double>) want = d;
      else want = i;
      const std::string type = std::is_same_v<T, int32_t> ? "integer" : "real";
      for (const std::string& text : {" 3 " + type + " spreadsheet ;\n" + w + " ,\t" + w + "," + w + "\n",
                                      " 3 " + type + " ;\n" + w + "\t" + w + " , " + w + "\n"}) {
        std::vector<T> v(3);
        const auto r = read_back<T>(text, {3}, v, ok);
        EXPECT_TRUE(ok) << text << r.out;
        for (const T x : v) EXPECT_EQ(std::memcmp(&x, &want, sizeof(T)), 0) << text << x;
      }
    }
  };
  check(reals_words, float{});
  check(reals_words, double{});
  check(int_words, int32_t{});
}

TEST_F(Reading, RoundTripInEveryReadableLayout) {
  // Values of at most 8 significant digits come back exactly in every layout; integers
  // always. 64-bit reals keep 11 digits in "row" and "col", 15 in "sso".
  std::vector<float> r4 = {1.5f, -2.25f, 1.0e10f, 0.1f, 3.1415927f, -7.0e-5f};
  std::vector<double> r8 = {1.5, -2.25, 1.0e100, 0.1, 12345.678901, -7.0e-5};
  std::vector<int32_t> i4 = {1, -2, 2147483647, 0, -2147483647, 42};
  for (const std::string layout : {"row", "col", "sso"}) {
    for (const bool sets : {false, true}) {
      auto q = whole("w", {2, 3}, layout);
      if (sets) with_sets(q, {com, reg}, "SALES");
      bool ok = false;
      const auto write_and_read = [&](text_array out, text_array in) {
        written([&] { rwrictx(q, out, ok, errmes); }, "rt.txt");
        ASSERT_TRUE(ok) << layout;
        std::string iomsg;
        unit_io::open_options o;
        o.status = "old";
        ASSERT_EQ(unit_io::open(unit, file("rt.txt").string(), o, iomsg), 0);
        auto rq = whole("r", {2, 3}, "row");
        const auto r = run_captured([&] { rwrictx(rq, in, ok, errmes); });
        unit_io::close(unit, false);
        EXPECT_TRUE(ok) << layout << r.out;
        EXPECT_EQ(rq.dftopt, layout);
      };
      std::vector<float> r4in(6);
      std::vector<double> r8in(6);
      std::vector<int32_t> i4in(6);
      write_and_read(reals(r4), reals(r4in));
      write_and_read(doubles(r8), doubles(r8in));
      write_and_read(ints(i4), ints(i4in));
      EXPECT_EQ(r4in, r4) << layout;
      EXPECT_EQ(r8in, r8) << layout;
      EXPECT_EQ(i4in, i4) << layout;
    }
  }
  // Digits beyond the layout's are lost: 1/3 as a 64-bit real keeps 11 digits in "row".
  std::vector<double> third = {1.0 / 3.0}, back(1);
  auto q = whole("w", {1}, "row");
  bool ok = false;
  written([&] { rwrictx(q, doubles(third), ok, errmes); }, "rt.txt");
  std::string iomsg;
  unit_io::open_options o;
  o.status = "old";
  ASSERT_EQ(unit_io::open(unit, file("rt.txt").string(), o, iomsg), 0);
  auto rq = whole("r", {1}, "row");
  run_captured([&] { rwrictx(rq, doubles(back), ok, errmes); });
  EXPECT_EQ(back[0], 0.33333333333);
}

TEST_F(Reading, ReadWithoutKnownSizesAndIntoABlock) {
  // A 3x5 file into a 3x4 array: the sizes come from the file, the array is too small.
  std::vector<float> v(12);
  bool ok = true;
  const auto r = read_back<float>(" 3 5 real ;\n", {3, 4}, v, ok, false);
  EXPECT_FALSE(ok);
  EXPECT_NE(line_index(r, " EndPosArray(i)=5, DimArray(i)=4"), -1) << r.out;
  // Sizes whose product passes 64 bits are refused by the same check, with no overflow
  // on the way (the sanitizer build stops on one).
  std::vector<float> w(3 * 4 * 5);
  ok = true;
  const auto big = read_back<float>(" 9211112 1110300 1140300 real ;\n", {3, 4, 5}, w, ok, false);
  EXPECT_FALSE(ok);
  EXPECT_NE(line_index(big, " EndPosArray(i)=9211112, DimArray(i)=3"), -1) << big.out;
  // A 2x2 block at (2, 2) of a 3x3 array, the other elements untouched.
  open_for_reading(" 2 2 real ;\n 1 2\n 3 4\n");
  std::vector<float> m(9, -1.0f);
  auto q = whole("r", {3, 3}, "row");
  q.hmtoreadorwritearray[0] = q.hmtoreadorwritearray[1] = 2;
  q.stposarray[0] = q.stposarray[1] = 2;
  ok = false;
  run_captured([&] { rwrictx(q, reals(m), ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_THAT(m, ElementsAre(-1, -1, -1, -1, 1, 3, -1, 2, 4));
  // A 2x2 block at (1, 1) of a 3x2 array: the file matches the request exactly, but the
  // block is no stretch of the array, so the values go to their own places.
  open_for_reading(" 2 2 real ;\n 1 2\n 3 4\n", "in2.txt");
  std::vector<float> p(6, -1.0f);
  q = whole("r", {3, 2}, "row");
  q.hmtoreadorwritearray[0] = 2;
  run_captured([&] { rwrictx(q, reals(p), ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_THAT(p, ElementsAre(1, 3, -1, 2, 4, -1));
}

TEST_F(Reading, StringsIntoLongerSlots) {
  // File strings of 12 characters into elements of 40 (a block, so through the work store).
  open_for_reading(" 2 strings length 12 ;\n first-string-too-long\n second\n");
  std::vector<std::string> s(3, std::string(40, 'x'));
  auto q = whole("r", {3}, "row");
  q.hmtoreadorwritearray[0] = 2;
  text_array a = strings(s, 40);
  a.lenstringstoreadorwrite = 12;
  bool ok = false;
  run_captured([&] { rwrictx(q, a, ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(s[0], " first-strin" + std::string(28, 'x'));
  EXPECT_EQ(s[1], " second     " + std::string(28, 'x'));
  EXPECT_EQ(s[2], std::string(40, 'x'));
}

class Subsets : public Reading {
 protected:
  // A 2x3 array whose second argument is restricted to the subset {s, w} of REG: one map
  // (offset 0 in ssmp) giving positions 2 and 3.
  std::vector<int64_t> ssmp = {2, 3}, ssmpsk = {0}, ssios = {0};
  subset_path path() {
    subset_path s;
    s.nssmap[1] = 1;
    s.ssmpsk = ssmpsk;
    s.ssmp = ssmp;
    s.ssios = ssios;
    return s;
  }
  text_request request(std::string_view acttp, std::string_view dftopt) {
    auto q = whole(acttp, {2, 3}, dftopt);
    q.hmtoreadorwritearray[1] = 2;
    return q;
  }
};

TEST_F(Subsets, DoublesReadThroughSubsetsKeepTheirPrecision) {
  open_for_reading(" 2 2 real ;\n 0.1234567890123 2\n 3 4\n");
  std::vector<double> v(6, -1.0);
  auto q = request("r", "row");
  bool ok = false;
  const auto r = run_captured([&] { rwrictxss(q, path(), doubles(v), ok, errmes); });
  EXPECT_TRUE(ok) << r.out;
  EXPECT_THAT(v, ElementsAre(-1, -1, 0.1234567890123, 3, 2, 4));
}

TEST_F(Subsets, SpreadsheetEmptyValuesKeepTheCallersValues) {
  open_for_reading(" 2 2 real spreadsheet ;\n 1.5,,\n ,4\n");
  std::vector<float> v = {10, 20, 30, 40, 50, 60};
  auto q = request("r", "row");
  bool ok = false;
  run_captured([&] { rwrictxss(q, path(), reals(v), ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_THAT(v, ElementsAre(10, 20, 1.5f, 40, 50, 4));
  // The same on the engine's own work store (a block, no subset).
  open_for_reading(" 2 2 real spreadsheet ;\n 1.5,,\n ,4\n", "in2.txt");
  v = {10, 20, 30, 40, 50, 60};
  q = request("r", "row");
  run_captured([&] { rwrictx(q, reals(v), ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_THAT(v, ElementsAre(1.5f, 20, 30, 4, 50, 60));
}

TEST_F(Subsets, WritesThroughSubsetsUseTheSingleLayout) {
  std::vector<double> v = {1, 2, 3.5, 4, 5, 6};
  auto q = request("w", "row");
  q.neltx = true;
  bool ok = false;
  const auto lines = written([&] { rwrictxss(q, path(), doubles(v), ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_THAT(std::vector<std::string>(lines.end() - 3, lines.end()),
              ElementsAre("  3.5000000       5.0000000", "  4.0000000       6.0000000", ""));
  // Strings write through subsets; reading them so stops.
  std::vector<std::string> s = {"a", "b", "c", "d", "e", "f"};
  q = request("w", "col");
  q.neltx = true;
  written([&] { rwrictxss(q, path(), strings(s, 1), ok, errmes); });
  EXPECT_TRUE(ok);
  q = request("r", "col");
  EXPECT_EQ(expect_captured_stop([&] { rwrictxss(q, path(), strings(s, 1), ok, errmes); }).text,
            "E-Not implemented (read char strings when USESSMAP is true)");
}

}  // namespace
}  // namespace kopa_test
