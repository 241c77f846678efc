/*
 * Feeds number lists and text lines to the free-format readers and checks the values stored, the
 * messages shown and the way a bad list ends. Input arrives either as terminal lines, queued with
 * feed and read on unit 0, or from files opened on units of their own. The list readers take a
 * dimension, a start, a count and a step, and fill just those positions of the caller's array.
 * qdctmrdi converts a single word without reading a line, and the last test holds it and the list
 * reader to the same answers.
 */
#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <map>
#include <sstream>
#include <vector>

#include "files/free_format.h"

#include "input_fixture.h"

using testing::HasSubstr;

namespace {

using FreeFormat = InputTest;

TEST_F(FreeFormat, ListsThatRead) {
  // number is the count of values asked for, not of words: 3*2.5 supplies three values and 0*7
  // supplies none, so "0*7 1" meets a request for one value with the 1.
  struct Case { std::string lines; int64_t number; std::vector<double> values; };
  // A comma may have blanks or a tab around it or end the line, a list that is still short goes on
  // to the next line, and blank lines and lines starting with "!" do not count. A D exponent and a
  // slash closing the last word are accepted.
  for (const Case& c : {Case{"3*2.5 1\n", 4, {2.5, 2.5, 2.5, 1}}, Case{"0*7 1\n", 1, {1}},
                        Case{"1, 2, 3\n", 3, {1, 2, 3}}, Case{"1 2 3\n", 3, {1, 2, 3}}, Case{"1,2,3\n", 3, {1, 2, 3}},
                        Case{"1 2,\n", 2, {1, 2}}, Case{"1 2\n3\n", 3, {1, 2, 3}}, Case{"\n! note\n-1.5e1\n", 1, {-15}},
                        Case{"1\t2 ,3\n", 3, {1, 2, 3}}, Case{"2*1d0 1.5/\n", 3, {1, 1, 1.5}}}) {
    feed(c.lines);
    // The filler -99 occurs in no expected list, so a position the reader failed to store shows up
    // in the comparison.
    std::vector<double> got(static_cast<std::size_t>(c.number), -99);
    bool ok = false;
    capture([&] { qdinrda(0, "qd", std::span<double>(got), c.number, 1, c.number, 1, ok, errmes); });
    EXPECT_TRUE(ok) << c.lines;
    EXPECT_EQ(got, c.values) << c.lines;
  }
  // Integers into every other position from the second; NUMBER 0 reads no line.
  feed("7 -2 3*4\n");
  // Positions count from 1: start 2, step 2 and five values give positions 2, 4, 6, 8 and 10,
  // which are indexes 1, 3, 5, 7 and 9. The zeros between them must survive.
  std::vector<int32_t> arr(11, 0);
  bool ok = false;
  capture([&] {
    // If this call took the line, the next one would find nothing to read. An empty array is
    // acceptable because no position is filled.
    qdini3(0, "qd", 0, {}, 1, 0, 1, ok, errmes);
    qdini3(0, "qd", 11, arr, 2, 5, 2, ok, errmes);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(arr, (std::vector<int32_t>{0, 7, 0, -2, 0, 4, 0, 4, 0, 4, 0}));
  std::vector<float> r4(2);
  // 3.4028235e38 is the largest finite float, so it has to be stored and not refused as an
  // overflow.
  feed("0.1 3.4028235e38\n");
  capture([&] { qdinra(0, "qd", 2, r4, 1, 2, 1, ok, errmes); });
  EXPECT_EQ(r4, (std::vector<float>{0.1f, 3.4028235e38f}));
}

// Bad lines in batch: the line with a "?" under the offending character, the
// explanation by target, and a stop (class 17000, exit code 1).
TEST_F(FreeFormat, BadListsStopInBatch) {
  recovery(false);
  // shown starts with the line echoed behind two blanks, so the "?" stands two columns further
  // right than its position in the line. For "1 2*" the offending star is character 4 and the mark
  // is in column 6.
  struct Case { std::string line; char kind; int64_t number; std::string shown; };
  const std::string reals = "  Expecting one or more double precision real numbers.";
  const std::string ints = "  Expecting one or more integers.";
  // The mark goes to the start of a word or value that cannot be read ("3*x" marks the x), to the
  // star when the value after it is missing, and to the second comma when a value between two
  // commas is missing. For too many values it goes to the last character of the word that exceeds
  // the count: "1 2 2*3" supplies a fourth value at character 7. Counts in the message are grouped
  // by thousands.
  for (const Case& c : {Case{"1 2*", 'd', 2, "  1 2*\n     ?\n" + reals}, Case{"*2", 'd', 1, "  *2\n  ?\n" + reals},
                        Case{"-2*1", 'd', 2, "  -2*1\n  ?\n" + reals}, Case{"1,,2", 'd', 2, "  1,,2\n    ?\n" + reals},
                        Case{", 1", 'd', 1, "  , 1\n  ?\n" + reals}, Case{"3*x", 'd', 3, "  3*x\n    ?\n" + reals},
                        Case{"2*3*4", 'd', 2, "  2*3*4\n    ?\n" + reals},
                        // A slash inside a word is refused, not taken as the end of the list.
                        Case{"3/4 5", 'd', 2, "  3/4 5\n  ?\n" + reals},
                        Case{"99999999999999999999*1", 'd', 1, "  99999999999999999999*1\n  ?\n" + reals},
                        Case{"1 2.0", 'i', 2, "  1 2.0\n    ?\n" + ints}, Case{"+2", 'i', 1, "  +2\n  ?\n" + ints},
                        Case{"1\t2 3 4", 'i', 3,
                             "  1\t2 3 4\n  \t    ?\n  Expecting 3 numbers but found (at least) 4."},
                        Case{"1 2 2*3", 'i', 3, "  1 2 2*3\n        ?\n  Expecting 3 numbers but found (at least) 4."},
                        Case{"1501*1", 'i', 1500, "  1501*1\n       ?\n  Expecting 1,500 numbers but found (at least) 1,501."}}) {
    feed(c.line + "\n");
    std::vector<double> d(static_cast<std::size_t>(c.number));
    std::vector<int32_t> i(static_cast<std::size_t>(c.number));
    bool ok = true;
    std::string out;
    // stop_code gives the exit code of the stop and hands the terminal output back through out.
    EXPECT_EQ(stop_code([&] {
                if (c.kind == 'd') qdinrda(0, "qd", std::span<double>(d), c.number, 1, c.number, 1, ok, errmes);
                else qdini3(0, "qd", c.number, i, 1, c.number, 1, ok, errmes);
              }, &out),
              1);
    // The terminal line keeps its tab only where the reader left it: terminal tabs are
    // blanks by now.
    std::string shown = c.shown;
    if (c.line.find('\t') != std::string::npos) shown = "  1 2 3 4\n        ?\n  Expecting 3 numbers but found (at least) 4.";
    EXPECT_THAT(out, HasSubstr(" \n" + shown + "\n")) << c.line << "\n" << out;
    // errmes is shared by the rows, so the text left by this stop is removed before the next list
    // is read.
    errmes.clear();
  }
}

TEST_F(FreeFormat, RecoveryAsksTheWholeListAgain) {
  recovery(true);
  // The 5 is good and the 7 would complete the list, yet the x behind it spoils the line, since a
  // line is examined to its end. Both numbers are dropped and the list starts again at its first
  // value, which leaves 1 and 2 in the array.
  feed("5\n7 x\n1\n2\n");
  std::vector<int32_t> arr(2, 0);
  bool ok = false;
  const std::string out = capture([&] { qdini3(0, "qd", 2, arr, 1, 2, 1, ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(arr, (std::vector<int32_t>{1, 2}));
  EXPECT_THAT(out, HasSubstr("  7 x\n    ?\n  Expecting one or more integers.\n \n  Please input the 2 numbers again.\n"))
      << out;
  // A request for a single value has its own wording, "the number" without a count.
  feed("x\n4\n");
  std::vector<int32_t> one(1);
  const std::string out1 = capture([&] { qdini3(0, "qd", 1, one, 1, 1, 1, ok, errmes); });
  EXPECT_THAT(out1, HasSubstr("  Please input the number again."));
  EXPECT_EQ(one[0], 4);
}

TEST_F(FreeFormat, TextFiles) {
  recovery(true);
  const std::string long_word = std::string(80, ' ') + "1";
  put(path("data.txt"), "! how much data\n1\t2 ! two values\n\n3 q\n" + long_word + " z\n" + std::string(505, '9') +
                            "\n" + std::string(400, ' ') + std::string(200, '1') + "\n");
  bool ok = false;
  const int32_t u = new_unit();
  opflpn(u, path("data.txt"), "old", "formatted", ok, errmes);
  std::vector<float> v(2);
  // Tabs separate values; a blank line is passed over.
  std::string out = capture([&] { qdinrda(u, "qd", std::span<float>(v), 2, 1, 2, 1, ok, errmes); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(v, (std::vector<float>{1, 2}));
  EXPECT_EQ(out, "");
  // A bad value: the caller is told (recovery mode).
  out = capture([&] { qdinrda(u, "qd", std::span<float>(v), 2, 1, 2, 1, ok, errmes); });
  EXPECT_FALSE(ok);
  // The place of a bad value in the file.
  const std::string in_file = "  (In file \"" + unit_io::name_of(u) + "\", line ";
  EXPECT_EQ(out, " \n  3 q\n    ?\n  Expecting one or more single precision real numbers.\n" + in_file + "4.)\n");
  // A long line shows the word alone.
  out = capture([&] { qdinrda(u, "qd", std::span<float>(v), 2, 1, 2, 1, ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, " \n  z\n  ?\n  Expecting one or more single precision real numbers.\n" + in_file + "5.)\n");
  // Too long, twice: text at 501..510, and text beyond 512 only (never cut silently).
  for (const std::string& tail : {std::string(46, '9'), std::string(51, '1')}) {
    out = capture([&] { qdinrda(u, "qd", std::span<float>(v), 2, 1, 2, 1, ok, errmes); });
    EXPECT_FALSE(ok);
    EXPECT_THAT(out, HasSubstr(" \n  (Reading real data from a text file.)\n  %% Line is too long. Line length should not "
                               "exceed 500.\n  Positions 1 to 70 in this line are \n  '"))
        << out;
    EXPECT_THAT(out, HasSubstr("  Positions 460 to 510 in this line are \n  '" + tail + "'\n")) << out;
  }
  // End of the file.
  out = capture([&] { qdinrda(u, "qd", std::span<float>(v), 2, 1, 2, 1, ok, errmes); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, " \n  Error reading from file.\n  (Unexpected end of file \"" + unit_io::name_of(u) +
                     "\", line 7, the last line.)\n");
}

TEST_F(FreeFormat, ArgumentChecks) {
  std::vector<int32_t> i(3);
  std::vector<double> d(3);
  bool ok = false;
  // Two arrays at once cannot be asked for: the list's array is one value of one kind.
  expect_stop([&] { qdini3(0, "ft", 3, i, 1, 1, 1, ok, errmes); });
  // "ft" is a known style, used below for a file unit, but unit 0 does not take it. Style words
  // are lower case, so "QD" in the next call is not known at all.
  EXPECT_EQ(errmes, "E-Bad terminal STYLE");
  expect_stop([&] { qdini3(0, "QD", 3, i, 1, 1, 1, ok, errmes); });
  EXPECT_EQ(errmes, "E-Unexpected STYLE");
  expect_stop([&] { qdini3(0, "qd", 3, i, 1, 1, 0, ok, errmes); });
  EXPECT_EQ(errmes, "E-ST/NUMBER/JUMP problem");
  // The last position would be 2 + (2 - 1) * 2 = 4, one beyond the dimension of 3.
  const std::string out = expect_stop([&] { qdini3(0, "qd", 3, i, 2, 2, 2, ok, errmes); });
  EXPECT_EQ(errmes, "E-DimIntArray problem");
  EXPECT_THAT(out, HasSubstr(" ST=2, NUMBER=2\n DimIntArray=3, JUMP=2\n")) << out;
  // A dimension larger than the array handed over is refused too.
  expect_stop([&] { qdinrdia(0, "qd", std::span<double>(d), 9, 1, 4, 1, ok, errmes); });
  // Four values from position 1 fit the stated dimension of 9, but the span holds only 3, so the
  // stated figure alone is not relied on.
  EXPECT_EQ(errmes, "E-DimDoubleArray problem");
}

TEST_F(FreeFormat, UnformattedRecord) {
  bool ok = false;
  const int32_t u = new_unit();
  unit_io::open_options o;
  o.status = "new";
  o.form = "unformatted";
  std::string msg;
  ASSERT_EQ(unit_io::open(u, path("r.bin"), o, msg), 0);
  const std::vector<int32_t> vals{5, -6, 7};
  // Three 4-byte integers make one record of 12 bytes, and the "ft" style takes the whole list
  // from one record.
  std::vector<std::byte> bytes(12);
  std::memcpy(bytes.data(), vals.data(), 12);
  unit_io::write_record(u, bytes);
  unit_io::rewind(u);
  std::vector<int32_t> got(3);
  const std::string out = capture([&] {
    qdini3(u, "ft", 3, got, 1, 3, 1, ok, errmes);
    // ok has to be checked here, between the calls, because the second call finds no further
    // record and sets it to false.
    EXPECT_TRUE(ok);
    qdini3(u, "ft", 3, got, 1, 3, 1, ok, errmes);
  });
  EXPECT_FALSE(ok);
  // The failed second read leaves the values of the first in place.
  EXPECT_EQ(got, vals);
  EXPECT_EQ(out, " \n   End of file reached unexpectedly while reading data from a text file.\n");
}

TEST_F(FreeFormat, StringLines) {
  put(path("s.txt"), "first line  ! comment\n\tsecond\nthird is long\n");
  bool ok = false;
  const int32_t u = new_unit();
  opflpn(u, path("s.txt"), "old", "formatted", ok, errmes);
  // The dots show which characters a read replaces and which it leaves alone.
  std::vector<std::string> arr(4, std::string(12, '.'));
  // Three strings are read into elements 1 to 3, each of length 12, with 8 characters stored from
  // character 3 on, that is in characters 3 to 10. A longer line is cut at 8 characters, a shorter
  // one is filled with blanks, and a tab is kept as it is.
  qdinca(u, "qd", 4, 1, 3, 1, 12, 3, 8, ok, errmes, arr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(arr, (std::vector<std::string>{"..first li..", "..\tsecond ..", "..third is..", "............"}));
  // Characters 6 to 13 would be needed in strings of length 12.
  expect_stop([&] { qdinca(u, "qd", 4, 1, 1, 1, 12, 6, 8, ok, errmes, arr); });
  EXPECT_EQ(errmes, "E-Bad string length integers");
  // With step 3 the second string would go to element 2 + 3 = 5 of 4.
  expect_stop([&] { qdinca(u, "qd", 4, 2, 2, 3, 12, 1, 8, ok, errmes, arr); });
  EXPECT_EQ(errmes, "E-Not room to read strings");
  expect_stop([&] { qdinca(u, "ft", 4, 1, 1, 1, 12, 1, 8, ok, errmes, arr); });
  EXPECT_EQ(errmes, "E-Unexpected STYLE: ft");
}

TEST_F(FreeFormat, ConvertingOneWord) {
  // errpos counts from 1 within the word and points at the part that failed: in "12*x" the x is
  // character 4. The largest 64-bit integer still works as a repeat count, and one more is refused
  // instead of wrapping round.
  struct Case { std::string word; bool ok; int64_t repeat; double value; std::string mes; int32_t errpos; };
  for (const Case& c :
       {Case{"3*1.5", true, 3, 1.5, "", 0}, Case{"0*7", true, 0, 7, "", 0}, Case{"-2", true, 1, -2, "", 0},
        Case{"*2", false, 0, 0, "Expecting a (positive) integer before the \"*\".", 1},
        Case{"2*", false, 0, 0, "Expecting a real number after the \"*\".", 2},
        Case{"a*2", false, 0, 0, "Expecting a (positive) integer before \"*\" but found \"a\".", 1},
        Case{"12*x", false, 0, 0, "Expecting a double precision real number but found \"x\".", 4},
        Case{"3/4", false, 0, 0, "Expecting a double precision real number but found \"3/4\".", 1},
        Case{"1.5/", true, 1, 1.5, "", 0},
        Case{"9223372036854775807*1", true, 9223372036854775807, 1, "", 0},
        Case{"9223372036854775808*1", false, 0, 0,
             "Expecting a (positive) integer before \"*\" but found \"9223372036854775808\".", 1}}) {
    bool ok = false;
    int64_t repeat = 0;
    float s = 0;
    double d = 0;
    int32_t i = 0, errpos = 0;
    std::string mes;
    // With both flags false the target is double precision; the first flag selects single
    // precision and the second integer. A bad word is reported through mes and errpos and does not
    // stop the run.
    qdctmrdi(c.word, false, false, ok, repeat, s, d, i, mes, errpos, errmes);
    EXPECT_EQ(ok, c.ok) << c.word;
    if (c.ok) {
      EXPECT_EQ(repeat, c.repeat) << c.word;
      EXPECT_EQ(d, c.value) << c.word;
    } else {
      EXPECT_EQ(mes, c.mes) << c.word;
      EXPECT_EQ(errpos, c.errpos) << c.word;
    }
  }
}

// Each word converted for each target against gfortran's list-directed reading of the
// same word (tools/oracle/list_directed_oracle.f90). A null value (nothing read) is an
// error here. Where our own rules differ, the row is listed with its reason.
TEST_F(FreeFormat, WordsAgainstListDirectedReading) {
  // The texts are more than notes: one that begins with "fails" makes the test expect a refusal,
  // and one with another beginning makes it expect success. Keep that first word when rewording a
  // reason.
  const std::map<std::pair<std::string, char>, std::string> ours{
      {{"+2", 'i'}, "fails: an integer takes an optional minus sign only"},
      {{"1/2", 'i'}, "fails: an integer takes an optional minus sign only"},
      {{"1/2", 'r'}, "fails: a slash inside a word is refused, not the end of the list"},
      {{"1/2", 'd'}, "fails: a slash inside a word is refused, not the end of the list"},
      {{"3/4", 'r'}, "fails: a slash inside a word is refused, not the end of the list"},
      {{"3/4", 'd'}, "fails: a slash inside a word is refused, not the end of the list"},
      {{"3/4", 'i'}, "fails: a slash inside a word is refused, not the end of the list"},
      {{"1.5/2e3", 'r'}, "fails: a slash inside a word is refused, not the end of the list"},
      {{"1.5/2e3", 'd'}, "fails: a slash inside a word is refused, not the end of the list"},
      {{"-2147483648", 'i'}, "fails: integers range over plus and minus 2147483647"},
      {{"0*7", 'r'}, "a zero repeat count is accepted"},
      {{"0*7", 'd'}, "a zero repeat count is accepted"},
      {{"0*7", 'i'}, "a zero repeat count is accepted"},
      {{"inf", 'r'}, "fails: no infinite values"},       {{"inf", 'd'}, "fails: no infinite values"},
      {{"Infinity", 'r'}, "fails: no infinite values"},  {{"Infinity", 'd'}, "fails: no infinite values"},
      {{"nan", 'r'}, "fails: no NaN"},                   {{"nan", 'd'}, "fails: no NaN"},
      {{"1e39", 'r'}, "fails: overflow"},                {{"3.4028236e38", 'r'}, "fails: overflow"},
      {{"1e309", 'r'}, "fails: overflow"},               {{"1e309", 'd'}, "fails: overflow"},
  };
  std::ifstream in(std::string(KOPA_TEST_DATA) + "/list_directed_gfortran.txt");
  ASSERT_TRUE(in);
  std::string row;
  int rows = 0;
  while (std::getline(in, row)) {
    // A row has four columns separated by tabs: the word, then the result for single precision,
    // double precision and integer. Reals are given as hexadecimal bit patterns and integers in
    // decimal.
    std::istringstream cols(row);
    std::string word, r4, r8, i4;
    std::getline(cols, word, '\t');
    std::getline(cols, r4, '\t');
    std::getline(cols, r8, '\t');
    std::getline(cols, i4, '\t');
    ++rows;
    for (const char kind : {'r', 'd', 'i'}) {
      bool ok = false;
      int64_t repeat = 0;
      float s = 0;
      double d = 0;
      int32_t i = 0, errpos = 0;
      std::string mes;
      qdctmrdi(word, kind == 'r', kind == 'i', ok, repeat, s, d, i, mes, errpos, errmes);
      // "ERR" stands unless the conversion succeeds, which matches the mark for a failed read in
      // the table.
      char got[32] = "ERR";
      if (ok && kind == 'r') {
        uint32_t bits = 0;
        // Comparing bits instead of values catches a last-digit rounding difference and the sign
        // of a zero, which == would let pass. The value 1 appears as 3F800000.
        std::memcpy(&bits, &s, 4);
        std::snprintf(got, sizeof got, "%08X", bits);
      } else if (ok && kind == 'd') {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        std::snprintf(got, sizeof got, "%016llX", static_cast<unsigned long long>(bits));
      } else if (ok) {
        std::snprintf(got, sizeof got, "%d", i);
      }
      // The list reader takes a word the same way (it reads plain numbers where they stand,
      // on its own quick path), alone on its line or followed by each kind of separator and
      // a second value: the same value, or a failure.
      for (const std::string after : {"", " 7", ",7", "\t7", " , 7"}) {
        // A star would repeat the value and a separator would split the word, so the count of
        // values worked out below would be wrong. The condition depends on the word alone, hence
        // break and not continue.
        if (word.find_first_of("*, \t") != std::string::npos) break;
        const int64_t number = after.empty() ? 1 : 2;
        feed(word + after + "\n");
        // Only the array of the kind under test is filled. The other two stay zero like the unused
        // results of qdctmrdi, so the checks below can compare all three kinds without a switch.
        float ls[2] = {};
        double ld[2] = {};
        int32_t li[2] = {};
        bool lok = false;
        const auto read = [&] {
          const free_format::number_array list = kind == 'r'   ? free_format::number_array(std::span<float>(ls))
                                                 : kind == 'd' ? free_format::number_array(std::span<double>(ld))
                                                               : free_format::number_array(std::span<int32_t>(li));
          qdinrdia(0, "qd", list, 2, 1, number, 1, lok, errmes);
        };
        if (ok) {
          capture(read);
          EXPECT_TRUE(lok) << word << after << " as " << kind;
          EXPECT_EQ(std::memcmp(&ls[0], &s, 4), 0) << word << after;
          EXPECT_EQ(std::memcmp(&ld[0], &d, 8), 0) << word << after;
          EXPECT_EQ(li[0], i) << word << after;
          // At most one of the three second elements is set, so their sum is the 7 that follows
          // the word, or 0 when the word stands alone.
          EXPECT_EQ(ls[1] + ld[1] + li[1], number == 2 ? 7 : 0) << word << after;
        } else {
          EXPECT_EQ(stop_code(read), 1) << word << after << " as " << kind;
        }
      }
      std::string expected = kind == 'r' ? r4 : kind == 'd' ? r8 : i4;
      if (expected == "NULL") expected = "ERR";
      const auto deviation = ours.find({word, kind});
      if (deviation == ours.end()) {
        EXPECT_EQ(got, expected) << word << " as " << kind;
      } else if (deviation->second.rfind("fails", 0) == 0) {
        EXPECT_EQ(std::string(got), "ERR") << word << " as " << kind << ": " << deviation->second;
      } else {
        // Only acceptance is checked for such a row; the value stored is not compared.
        EXPECT_NE(std::string(got), "ERR") << word << " as " << kind << ": " << deviation->second;
      }
    }
  }
  // Guards against a shortened table passing unnoticed. The figure has to follow when rows are
  // added or removed.
  EXPECT_EQ(rows, 62);
}

}  // namespace
