// Token records: every kind written and read back byte for byte, the limits of the
// encodings, damaged records, and the direct-access record routines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "coefficients/token_records.h"
#include "core/fixed_field.h"
#include "core/unit_io.h"

using testing::HasSubstr;

namespace {

using token_records::token;

// One NUL byte, appended to expected records because text records are filled up with NULs while
// integer records are filled up with blanks. It is built by count, since a literal holding just a
// NUL would convert to an empty string.
const std::string N(1, '\0');

// Writes one token into a fresh array of 4-character elements; the records written.
std::vector<std::string> encode(std::string_view tktp, int32_t tkint, std::string_view text = "") {
  // The elements start as '####', so a byte the writer fails to set shows up in the comparison. A
  // hundred elements leave room for the longest text, which takes 85.
  std::vector<std::string> a(100, std::string(4, '#'));
  std::string errmes;
  int32_t nrec = 0;
  token_records::wnttk0(0, "MMTEST", a, 1, tktp, tkint, text, nrec, false, errmes);
  // Cutting the array to nrec makes a comparison with the expected records check the reported
  // count as well as the bytes.
  a.resize(static_cast<size_t>(nrec));
  return a;
}

// Reads the token that starts at record 1 and sets nxtpos to the position after its last record.
// With renamed set it goes through wnnxpt, which reports some operators under another name (ISUM
// as RSUM); otherwise wnnxpt2 gives the name as written.
token decode(const std::vector<std::string>& recs, int32_t& nxtpos, bool renamed = false) {
  token tk;
  std::string errmes;
  const int32_t maxpos = static_cast<int32_t>(recs.size());
  if (renamed)
    token_records::wnnxpt(0, recs, 1, maxpos, nxtpos, tk, errmes);
  else
    token_records::wnnxpt2(0, recs, 1, maxpos, nxtpos, tk, errmes);
  return tk;
}

class TokenRecords : public kopa_test::run_state {};

// The exact records expected for one integer token, and the type expected when they are read back.
struct int_case {
  const char* tktp;
  int32_t value;
  std::vector<std::string> records;
  const char* read_as;
};

TEST_F(TokenRecords, IntegersInOneAndTwoRecords) {
  // A record is a type letter and three places. When the number needs more, the first record holds
  // two characters and a '*', and the second holds up to four more: 1000 gives "C10*" and "00  ".
  // A minus sign uses up a place, so the limits are 999 and -99 for one record, 999999 and -99999
  // for two.
  const std::vector<int_case> cases = {
      {"rv", 12, {"C12 "}, "rv"},        {"st", 3, {"S3  "}, "st"},
      {"rv", -5, {"C-5 "}, "rv"},        {"in", 0, {"I0  "}, "in"},
      {"rv", 999, {"C999"}, "rv"},       {"rv", 1000, {"C10*", "00  "}, "rv"},
      {"rv", -99, {"C-99"}, "rv"},       {"rv", -100, {"C-1*", "00  "}, "rv"},
      {"rv", 999999, {"C99*", "9999"}, "rv"}, {"in", 123456, {"I12*", "3456"}, "in"},
      {"rv", -1234, {"C-1*", "234 "}, "rv"}, {"rv", -99999, {"C-9*", "9999"}, "rv"},
      {"ar", 7, {"A7  "}, "ar"},         {"vv", 41, {"V41 "}, "vv"},
      {"ln", 8, {"F8  "}, "ln"},         {"el", 2, {"E2  "}, "el"},
      {"i*", 3, {"i3  "}, "i*"},         {"ex", 4, {"e4  "}, "ex"},
      {"df", 5, {"d5  "}, "df"},         {"mp", 6, {"m6  "}, "mp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tktp) + " " + std::to_string(c.value));
    const auto recs = encode(c.tktp, c.value);
    EXPECT_EQ(recs, c.records);
    int32_t nxtpos = 0;
    const token tk = decode(recs, nxtpos);
    EXPECT_EQ(tk.tktp, c.read_as);
    EXPECT_EQ(tk.tkint, c.value);
    EXPECT_EQ(tk.tkos, 0);
    EXPECT_EQ(tk.lchar, 1);
    // The next position must lie past both records of a two-record number, or a caller would take
    // the continuation for a token.
    EXPECT_EQ(nxtpos, static_cast<int32_t>(recs.size()) + 1);
  }
}

TEST_F(TokenRecords, OffsetTokensReadBackWithTheirOffset) {
  struct offset_case {
    const char* tktp;
    int32_t value, offset;
    std::vector<std::string> records;
    const char* read_as;
  };
  // A type with an offset is written as two tokens, the number and then an "os" token, and read
  // back as one token of the plain type. Both halves can continue on their own: 12 with offset
  // 1234 gives "n12 ", "o12*", "34  ".
  const std::vector<offset_case> cases = {
      {"jn", 7, -1, {"J7  ", "o-1 "}, "in"},
      {"j*", 2, 3, {"j2  ", "o3  "}, "i*"},
      {"np", 12, 1234, {"n12 ", "o12*", "34  "}, "mp"},
      {"jn", 1000, 2, {"J10*", "00  ", "o2  "}, "in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tktp);
    auto recs = encode(c.tktp, c.value);
    // The writer does not add the offset itself; the caller has to write it directly behind its
    // number.
    const auto off = encode("os", c.offset);
    recs.insert(recs.end(), off.begin(), off.end());
    EXPECT_EQ(recs, c.records);
    int32_t nxtpos = 0;
    const token tk = decode(recs, nxtpos);
    EXPECT_EQ(tk.tktp, c.read_as);
    EXPECT_EQ(tk.tkint, c.value);
    EXPECT_EQ(tk.tkos, c.offset);
    EXPECT_EQ(nxtpos, static_cast<int32_t>(recs.size()) + 1);
  }
}

TEST_F(TokenRecords, TextsKeepTrailingBlanksAndDropTheirNuls) {
  struct text_case {
    const char* tktp;
    std::string text;
    std::vector<std::string> records;
  };
  // The first record holds the type letter and three characters, each further one a '*' and three
  // more: "ABCD" gives "RABC" and '*', 'D' and two NULs. Because the fill is NUL and not blank,
  // "AB " keeps its blank and differs from "AB". An empty text still takes one record.
  const std::vector<text_case> cases = {
      {"rc", "AB", {"RAB" + N}},
      {"rc", "ABC", {"RABC"}},
      {"rc", "ABCD", {"RABC", "*D" + N + N}},
      {"rc", "AB ", {"RAB "}},
      {"rc", "", {"R" + N + N + N}},
      {"fn", "LOGE", {"fLOG", "*E" + N + N}},
      {"hd", "ABCDEF", {"HABC", "*DEF"}},
      {"lg", "0.5", {"L0.5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tktp + (" '" + c.text + "'"));
    const auto recs = encode(c.tktp, 0, c.text);
    EXPECT_EQ(recs, c.records);
    int32_t nxtpos = 0;
    const token tk = decode(recs, nxtpos);
    EXPECT_EQ(tk.tktp, c.tktp);
    // The text is the first lchar characters of chr; what lies behind them is not part of the
    // token.
    EXPECT_EQ(tk.chr.substr(0, static_cast<size_t>(tk.lchar)), c.text);
    EXPECT_EQ(tk.tkint, 0);
    EXPECT_EQ(nxtpos, static_cast<int32_t>(recs.size()) + 1);
  }
  // The longest text takes 85 records and reads back whole.
  const std::string longest(253, 'x');
  // 253 characters at three per record fill 84 records and put one character in the 85th.
  const auto recs = encode("rc", 0, longest);
  EXPECT_EQ(recs.size(), 85u);
  int32_t nxtpos = 0;
  token tk;
  // The length of chr is the room the reader has for a text, so it is set large enough before the
  // call.
  tk.chr.assign(256, ' ');
  std::string errmes;
  token_records::wnnxpt2(0, recs, 1, 85, nxtpos, tk, errmes);
  EXPECT_EQ(tk.chr.substr(0, static_cast<size_t>(tk.lchar)), longest);
}

TEST_F(TokenRecords, OperatorsAndPos) {
  struct op_case {
    std::string op;
    std::string record, read2, read;
  };
  // Names of up to three characters follow the letter O in full. Longer ones become X and their
  // first three letters, so the letter alone separates MAX ("OMAX") from MAXS ("XMAX"). The reader
  // expands the abbreviation, which therefore has to be unique among the long names. Column read2
  // is what wnnxpt2 returns, read what wnnxpt returns.
  const std::vector<op_case> cases = {
      {"*", "O*  ", "*", "*"},          {":=", "O:= ", ":=", ":="},
      {"SUM", "OSUM", "SUM", "SUM"},    {"MAX", "OMAX", "MAX", "MAX"},
      {"RSUM", "XRSU", "RSUM", "RSUM"}, {"MAXS", "XMAX", "MAXS", "MAXS"},
      {"ISUM", "XISU", "ISUM", "RSUM"}, {"IPROD", "XIPR", "IPROD", "RPROD"},
      {"IMAXS", "XIMA", "IMAXS", "MAXS"}, {"IMINS", "XIMI", "IMINS", "MINS"},
      {"BICE", "XBIC", "BICE", "BCE"},  {"BCE", "OBCE", "BCE", "BCE"},
      {"BFARG", "XBFA", "BFARG", "BFARG"}, {"EMAXS", "XEMA", "EMAXS", "EMAXS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    const auto recs = encode("op", 0, c.op);
    EXPECT_EQ(recs, std::vector<std::string>{c.record});
    int32_t nxtpos = 0;
    // The operator comes back blank-filled to six characters, so the expected name is fitted to
    // the same width.
    EXPECT_EQ(decode(recs, nxtpos).tkop, fixed_field::fit(c.read2, 6));
    EXPECT_EQ(decode(recs, nxtpos, true).tkop, fixed_field::fit(c.read, 6));
    EXPECT_EQ(decode(recs, nxtpos).tktp, "op");
  }
  const auto pos = encode("$p", 0);
  // This token carries no value: the letter, one blank and two NULs. It reads back as a text of
  // one blank.
  EXPECT_EQ(pos, std::vector<std::string>{"p " + N + N});
  int32_t nxtpos = 0;
  const token tk = decode(pos, nxtpos);
  EXPECT_EQ(tk.tktp, "$p");
  EXPECT_EQ(tk.lchar, 1);
  EXPECT_EQ(tk.chr.substr(0, 1), " ");
}

TEST_F(TokenRecords, CountingModeWritesNothing) {
  struct count_case {
    const char* tktp;
    int32_t value;
    std::string text;
    int32_t count;
  };
  // The counts follow from the record layout: 12345 needs two places and then three, so 2 records;
  // ten characters split as 3, 3, 3 and 1, so 4.
  const std::vector<count_case> cases = {
      {"rv", 12345, "", 2}, {"rc", 0, "0123456789", 4}, {"op", 0, "RSUM", 1}, {"$p", 0, "", 1},
      {"rc", 0, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tktp);
    std::vector<std::string> a(10, "####");
    std::string errmes;
    // Starting from -1 shows that the call itself sets the count.
    int32_t nrec = -1;
    token_records::wnttk0(0, "MMTEST", a, 1, c.tktp, c.value, c.text, nrec, true, errmes);
    EXPECT_EQ(nrec, c.count);
    EXPECT_EQ(a, std::vector<std::string>(10, "####"));
    token_records::wnttk0(9, "MMTEST", a, 1, c.tktp, c.value, c.text, nrec, true, errmes);
    EXPECT_EQ(nrec, 0);  // a file unit counts nothing
  }
}

TEST_F(TokenRecords, ElementsOfOtherLengthsKeepTheirLength) {
  // Elements of eight, two and no characters. The eight-character one is blank-filled, the
  // two-character one cuts "V3  " to "V3", and the empty one takes the full four-character record.
  std::vector<std::string> a = {"########", "##", ""};
  std::string errmes;
  int32_t nrec = 0;
  token_records::wnttk0(0, "MMTEST", a, 1, "rv", 12, "", nrec, false, errmes);
  token_records::wnttk0(0, "MMTEST", a, 2, "vv", 3, "", nrec, false, errmes);
  token_records::wnttk0(0, "MMTEST", a, 3, "st", 5, "", nrec, false, errmes);
  EXPECT_EQ(a, (std::vector<std::string>{"C12     ", "V3", "S5  "}));
  int32_t nxtpos = 0;
  token tk;
  token_records::wnnxpt2(0, a, 2, 3, nxtpos, tk, errmes);  // a short element is padded
  EXPECT_EQ(tk.tkint, 3);
  EXPECT_EQ(nxtpos, 3);
}

TEST_F(TokenRecords, WritingStops) {
  struct stop_case {
    const char* what;
    const char* tktp;
    int32_t value;
    std::string text;
    int32_t stpos, dim;
    const char* message;
    const char* first_record;  // what was written before the stop, if anything
  };
  // With dim 5, position 7 fails the test of the starting position, while 6 passes it and then
  // fails for lack of room. At position 5 the first record of 1234 fits and the second does not. A
  // number with too many digits stops after its first record is already in the array.
  const std::vector<stop_case> cases = {
      {"seven digits", "rv", 1000000, "", 1, 5, "E-TKINT too large", "C10*"},
      {"six digits negative", "rv", -100000, "", 1, 5, "E-TKINT too large", "C-1*"},
      {"text of 254", "rc", 0, std::string(254, 'a'), 1, 100, "E-TKCHA2 too short", ""},
      {"unknown type", "zz", 1, "", 1, 5, "E-Unexpected TKTP", ""},
      {"position 0", "rv", 1, "", 0, 5, "E-Impossible starting position", ""},
      {"position beyond dim+1", "rv", 1, "", 7, 5, "E-Impossible starting position", ""},
      {"position dim+1", "rv", 1, "", 6, 5, "E-Parameter value problem", ""},
      {"second record beyond dim", "rv", 1234, "", 5, 5, "E-Parameter value problem", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> a(static_cast<size_t>(c.dim), "####");
    std::string errmes;
    int32_t nrec = 0;
    const auto r = kopa_test::expect_captured_stop(
        [&] { token_records::wnttk0(0, "MMTEST", a, c.stpos, c.tktp, c.value, c.text, nrec, false, errmes); });
    EXPECT_THAT(r.out, HasSubstr(c.message)) << r.out;
    EXPECT_EQ(r.exit_code, 4);
    // An empty first_record means that the array contents are not checked for that case.
    if (*c.first_record) {
      EXPECT_EQ(a[0], c.first_record);
    }
  }
  // The capacity is named in the parameter report.
  std::vector<std::string> a(1, "####");
  std::string errmes;
  int32_t nrec = 0;
  const auto r = kopa_test::expect_captured_stop(
      [&] { token_records::wnttk0(0, "MMVESK", a, 1, "rv", 1234, "", nrec, false, errmes); });
  EXPECT_THAT(r.out, HasSubstr("Parameter problem with 'MMVESK'")) << r.out;
}

// Damaged records end in a clear stop of the reader, never a read outside the array.
TEST_F(TokenRecords, DamagedRecordsStop) {
  struct damaged_case {
    const char* what;
    std::vector<std::string> records;
    int32_t maxpos;
    const char* message;
  };
  // The reader has to respect both maxpos and the real size of the array: "C12*" fails with maxpos
  // 1 although a second record exists, and also with maxpos 5 when the array has just one element.
  const std::vector<damaged_case> cases = {
      {"unknown letter", {"Z12 "}, 1, "E-Unexpected next token: \"Z12 \""},
      {"lone offset", {"o1  "}, 1, "E-Unexpected next token: \"o1  \""},
      {"offset missing", {"J7  ", "I3  "}, 2, "E-Expected offset"},
      {"offset beyond the end", {"J7  "}, 1, "E-Expected offset"},
      {"unknown abbreviation", {"XQQQ"}, 1, "E-Unexpected operator:QQQ"},
      {"continuation beyond maxpos", {"C12*", "34  "}, 1, "E-MAXPOS too small"},
      {"continuation beyond the array", {"C12*"}, 5, "E-MAXPOS too small"},
      {"letter in an integer", {"C1x "}, 1, "E-Unexpected character in integer token"},
      {"letter in a continuation", {"C12*", "3!  "}, 2, "E-Unexpected character in integer token"},
      {"no digits", {"C   "}, 1, "E-Unexpected character in integer token"},
      {"start beyond the array", {"C1  "}, 9, "E-MAXPOS too small"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> recs = c.records;
    int32_t nxtpos = 0;
    token tk;
    std::string errmes;
    // That case starts at record 2 of a one-element array, with maxpos 9 so that maxpos alone
    // would let it through.
    const int32_t start = std::string_view(c.what) == "start beyond the array" ? 2 : 1;
    const auto r = kopa_test::expect_captured_stop(
        [&] { token_records::wnnxpt2(0, recs, start, c.maxpos, nxtpos, tk, errmes); });
    EXPECT_THAT(r.out, HasSubstr(c.message)) << r.out;
    EXPECT_EQ(r.exit_code, 4);
  }
}

TEST_F(TokenRecords, TextContinuationStopsAtMaxposAndAtTheBufferEnd) {
  // The continuation at maxpos + 1 is not read.
  const auto recs = encode("rc", 0, "ABCDEFG");
  int32_t nxtpos = 0;
  token tk;
  std::string errmes;
  token_records::wnnxpt2(0, recs, 1, 2, nxtpos, tk, errmes);
  EXPECT_EQ(tk.chr.substr(0, static_cast<size_t>(tk.lchar)), "ABCDEF");
  EXPECT_EQ(nxtpos, 3);
  // A buffer of 24 characters takes 24; one more continuation finds it full.
  const auto long_recs = encode("fn", 0, std::string(30, 'q'));
  // Thirty characters take ten records. Eight of them fill the 24 places, so the ninth is the one
  // that finds no room.
  token small;
  small.chr.assign(24, ' ');
  const auto r = kopa_test::expect_captured_stop(
      [&] { token_records::wnnxpt2(0, long_recs, 1, 10, nxtpos, small, errmes); });
  EXPECT_THAT(r.out, HasSubstr("E-No room for continuation")) << r.out;
}

TEST_F(TokenRecords, WalkingAStatementAndMarkingItsObjects) {
  // C3(i) := V2 + C12 : the tokens one after another.
  std::vector<std::string> a(20, "    ");
  std::string errmes;
  int32_t pos = 1;
  // Appends a token and moves pos on by the number of records it took, so the calls must come in
  // statement order.
  auto put = [&](std::string_view tp, int32_t v, std::string_view t = "") {
    int32_t nrec = 0;
    token_records::wnttk1(0, "MMTEST", a, pos, tp, v, t, nrec, errmes);
    pos += nrec;
  };
  put("rv", 3);
  put("in", 1);
  put("op", 0, ":=");
  put("vv", 2);
  put("op", 0, "+");
  put("rv", 1200);
  // Six tokens take seven records, since 1200 needs two.
  const int32_t end = pos - 1;
  std::vector<std::string> seen;
  token tk;
  // The loop advances by the reader's next position, not by one; a step of one would land on the
  // continuation record of 1200.
  for (int32_t p = 1; p <= end;) {
    int32_t nxt = 0;
    token_records::wnnxpt(0, a, p, end, nxt, tk, errmes);
    seen.push_back(tk.tktp == "op" ? std::string(fixed_field::rtrim(tk.tkop)) : tk.tktp + std::to_string(tk.tkint));
    p = nxt;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"rv3", "in1", ":=", "vv2", "+", "rv1200"}));

  // Number n is marked at index n - 1, so 1200 marks are just enough. The count of two below shows
  // that "in" 1 and "vv" 2 leave no mark when "rv" is asked for.
  std::vector<char> logarr(1200, 'n');
  token_records::wntoix(0, a, 1, end, "rv", 'y', logarr, errmes);
  EXPECT_EQ(logarr[2], 'y');
  EXPECT_EQ(logarr[1199], 'y');
  EXPECT_EQ(std::count(logarr.begin(), logarr.end(), 'y'), 2);
  // A start beyond the end marks nothing.
  std::vector<char> none(5, 'n');
  token_records::wntoix(0, a, 4, 3, "vv", 'y', none, errmes);
  EXPECT_EQ(none, std::vector<char>(5, 'n'));
  // A number beyond the marks stops.
  std::vector<char> small(2, 'n');
  const auto r = kopa_test::expect_captured_stop([&] { token_records::wntoix(0, a, 1, end, "rv", 'y', small, errmes); });
  EXPECT_THAT(r.out, HasSubstr("E-TKINT out of range"));
}

class DirectRecords : public kopa_test::run_state_in_dir {
 protected:
  DirectRecords() : run_state_in_dir("statements") {}
  // Opens a direct-access file with records of recl bytes in the test's own directory. A failed
  // ASSERT returns from this helper only, and the calling test goes on.
  void open_direct(int32_t unit, const char* name, int32_t recl) {
    unit_io::open_options o;
    o.access = "direct";
    o.form = "unformatted";
    o.recl = recl;
    std::string msg;
    ASSERT_EQ(unit_io::open(unit, (dir_ / name).string(), o, msg), 0) << msg;
  }
};

TEST_F(DirectRecords, TokensOnAFileReadBackAsInMemory) {
  open_direct(31, "tokens.da", 4);
  // With a nonzero unit the records go to the file, so the array argument can stay empty.
  std::vector<std::string> none;
  std::string errmes;
  int32_t pos = 1, nrec = 0;
  for (auto [tp, v, t] : std::vector<std::tuple<std::string, int32_t, std::string>>{
           {"rv", 123456, ""}, {"jn", 4, ""}, {"os", -1, ""}, {"rc", 0, "1.25E-3"}, {"op", 0, "RSUM"}}) {
    token_records::wnttk0(31, "UNIT", none, pos, tp, v, t, nrec, false, errmes);
    // The step is worked out from the type: the number takes records 1 and 2, "jn" 3, its offset
    // 4, the seven-character text 5 to 7 and the operator 8.
    pos += 1 + (tp == "rv" ? 1 : 0) + (tp == "rc" ? 2 : 0);
  }
  std::string rec(4, ' ');
  wngtrc(31, 1, rec, errmes);
  EXPECT_EQ(rec, "C12*");
  wngtrc(31, 5, rec, errmes);
  EXPECT_EQ(rec, "R1.2");
  token tk;
  int32_t nxt = 0;
  token_records::wnnxpt(31, none, 1, 8, nxt, tk, errmes);
  EXPECT_EQ(tk.tkint, 123456);
  // Each read starts where the one before ended, so these calls depend on their order. This one
  // takes records 3 and 4 together, the number and its offset.
  token_records::wnnxpt(31, none, nxt, 8, nxt, tk, errmes);
  EXPECT_EQ(tk.tktp, "in");
  EXPECT_EQ(tk.tkos, -1);
  token_records::wnnxpt(31, none, nxt, 8, nxt, tk, errmes);
  EXPECT_EQ(tk.chr.substr(0, static_cast<size_t>(tk.lchar)), "1.25E-3");
  token_records::wnnxpt(31, none, nxt, 8, nxt, tk, errmes);
  EXPECT_EQ(fixed_field::rtrim(tk.tkop), "RSUM");
  EXPECT_EQ(nxt, 9);
}

TEST_F(DirectRecords, LongerRecordsAndTheEndOfTheFile) {
  open_direct(32, "names.da", 12);
  std::string errmes = "E-reading element names";
  // Record 2 is written without a record 1, and it becomes the last record of the file, so that
  // reading record 3 below runs past the end.
  wnptrc(32, 2, "GRAIN       ", errmes);
  std::string rec(12, '?');
  wngtrc(32, 2, rec, errmes);
  EXPECT_EQ(rec, "GRAIN       ");
  // Beyond the end: a clear end-of-file stop, not stale contents reported as a record.
  const auto r = kopa_test::expect_captured_stop([&] { wngtrc(32, 3, rec, errmes); });
  EXPECT_THAT(r.out, HasSubstr("end of file reached")) << r.out;
  EXPECT_THAT(r.out, HasSubstr("ROUTINE:WNGTRC")) << r.out;
  EXPECT_EQ(rec, "GRAIN       ");
  // A write to a unit that is not open is a write error.
  const auto w = kopa_test::expect_captured_stop([&] { wnptrc(33, 1, "ABCD", errmes); });
  EXPECT_THAT(w.out, HasSubstr("WNPTRC")) << w.out;
}

}  // namespace
