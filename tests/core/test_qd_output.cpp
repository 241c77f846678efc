/*
 * Checks how a message is cut into lines and where the lines go. Markers of two backslashes and a
 * letter stand for line breaks, soft breaks, tabs, form feeds and percent signs; qd_to_out_1
 * resolves them, then its mode letter and the LOG setting made by qdslog choose between terminal,
 * log unit and file unit. Marker handling is read back from a file unit, whose lines get no
 * leading blank, and terminal text comes from run_captured. A unit is closed before its file is
 * read, so that buffered lines are there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/qd_output.h"
#include "core_fixtures.h"

using testing::HasSubstr;

using kopa_test::read_lines;
using kopa_test::run_captured;
using lines = std::vector<std::string>;

namespace {

constexpr int32_t file_unit = 71;
constexpr int32_t log_unit = 72;

class QdOutputTest : public core_test::runtime_fixture {
 protected:
  // The lines a message gives on a file unit (mode f: each line unchanged).
  lines written(const std::string& text) {
    const auto p = open_unit(file_unit, "out.txt");
    qd_output::qd_to_out_1('f', file_unit, m_str::str(text));
    unit_io::close(file_unit, false);
    return read_lines(p);
  }
};

std::string rep(char c, std::size_t n) { return std::string(n, c); }
const std::string bs2 = "\\\\";  // the two backslashes that open a marker
const std::string nl = bs2 + "n";
const std::string sb = bs2 + "b";
// The notice ends with the character that replaces a NUL. In the expected lines of the table the
// literal is split after \xA4, since a following a or c is a hex digit and would be taken into the
// escape.
const std::string notice =
    "Found control character NULL in the following line. Replaced them with \xA4";

// text is a std::string and not a char pointer because some messages hold NUL bytes, where a C
// string would end.
struct marker_case {
  const char* what;
  std::string text;
  lines expected;
};

// Trailing blanks of a message go, but a break at its very end still gives a line of one blank. A
// third backslash after the opening two acts as the marker letter and gives one backslash, so the
// n behind it is plain text. A message that starts with a bang, or a blank and a bang, is a
// comment: later lines without that start get " !" in front, except a rest that is blank.
std::vector<marker_case> marker_cases() {
  // A soft break is taken when it stands more than 110 positions after the last one taken, or
  // after the start. A taken marker keeps its three positions in the count, a vanished one does
  // not: after the break at 120 come 77 b's, so the next marker is at 200 and vanishes; the 31 c's
  // then begin at 200 and put the third marker at 231, which is 111 after 120. A line break leaves
  // the count running, so 49 x's and 62 y's together are enough.
  return {
      {"empty", "", {""}},
      {"blanks only", "   ", {""}},
      {"plain", "abc", {"abc"}},
      {"line break", "a" + nl + "b", {"a", "b"}},
      {"break at the end gives a blank line", "a" + nl, {"a", " "}},
      {"break at the start", nl + "a", {"", "a"}},
      {"two breaks", "a" + nl + nl + "b", {"a", "", "b"}},
      {"blanks before a break stay, trailing ones go", "a  " + nl + "b  ", {"a  ", "b"}},
      {"tab", "x" + bs2 + "ty", {"x\ty"}},
      {"form feed", "x" + bs2 + "fy", {"x\fy"}},
      {"percent", "5" + bs2 + "%", {"5%"}},
      {"three backslashes then n", "\\\\\\n", {"\\n"}},
      {"no marker letter", "a" + bs2 + "qb", {"a\\\\qb"}},
      {"a marker alone is scanned", bs2 + "t", {"\t"}},
      {"marker just before the last character", "ab" + bs2 + "tc", {"ab\tc"}},
      {"comment: prefix only where missing",
       "!one" + nl + "two" + nl + "!three",
       {"!one", " !two", "!three"}},
      {"comment begun with blank and bang", " !a" + nl + " !b" + nl + "c", {" !a", " !b", " !c"}},
      {"comment of one character", "!", {"!"}},
      {"comment: blank rest gets no prefix", "!a" + nl + "   ", {"!a", " "}},
      {"comment: break before a break", "!a" + nl + nl + "b", {"!a", " !", " !b"}},
      {"no prefix in other messages", "a" + nl + "b", {"a", "b"}},
      {"bang later is no comment", "a!" + nl + "b", {"a!", "b"}},
      {"comment that grows by more than ten characters keeps its text",
       "!a" + nl + "b1" + nl + "b2" + nl + "b3" + nl + "b4" + nl + "b5" + nl + "b6" + nl + "b7" +
           nl + "b8 end",
       {"!a", " !b1", " !b2", " !b3", " !b4", " !b5", " !b6", " !b7", " !b8 end"}},
      {"soft break at 111 is taken", rep('x', 110) + sb + "yy", {rep('x', 110), "yy"}},
      {"soft break at 110 vanishes", rep('x', 109) + sb + "yy", {rep('x', 109) + "yy"}},
      {"soft breaks after one taken at 120",
       // taken at 120; at 200 (80 after) it vanishes; at 231 (111 after) it is taken
       rep('a', 119) + sb + rep('b', 77) + sb + rep('c', 31) + sb + "d",
       {rep('a', 119), rep('b', 77) + rep('c', 31), "d"}},
      {"soft break 110 after one taken vanishes",
       rep('a', 119) + sb + rep('b', 107) + sb + "c",
       {rep('a', 119), rep('b', 107) + "c"}},
      {"line break does not restart the count",
       rep('x', 49) + nl + rep('y', 62) + sb + "z",
       {rep('x', 49), rep('y', 62), "z"}},
      {"vanishing soft break before a line break", "ab" + sb + nl + "cd", {"ab", "cd"}},
      {"vanishing soft break before a tab", "ab" + sb + bs2 + "tcd", {"ab\tcd"}},
      {"soft break taken at the end", rep('x', 110) + sb, {rep('x', 110), " "}},
      {"vanishing soft break at the end", "ab  " + sb + "  ", {"ab"}},
      {"taken soft break in a comment gets the prefix",
       "!" + rep('x', 109) + sb + "tail",
       {"!" + rep('x', 109), " !tail"}},
      {"NUL is replaced and announced", std::string("ab\0c", 4), {notice, "ab\xA4" "c"}},
      {"each line with NULs gets its notice",
       std::string("\0a", 2) + nl + "mid" + nl + std::string("b\0\0", 3) + "c",
       {notice, "\xA4" "a", "mid", notice, "b\xA4\xA4" "c"}},
  };
}

TEST_F(QdOutputTest, MarkersPrefixesAndBreaks) {
  for (const auto& k : marker_cases()) {
    EXPECT_EQ(written(k.text), k.expected) << k.what;
  }
}

TEST_F(QdOutputTest, TerminalGetsOneBlankBeforeEachLine) {
  // The empty middle line still gets its blank, and two backslashes at the end of a message, with
  // no letter behind them, stay as text.
  const auto r = run_captured([] { qd_output::qd_to_out_1('t', 0, "a" + nl + "" + nl + "b\\\\"); });
  EXPECT_EQ(r.out, " a\n \n b\\\\\n");
}

// Where a message goes: by effective mode and LOG mode, one line per destination.
struct dest_case {
  char mode;
  bool with_unit;
  char logch;
  bool terminal, log, file;
};

TEST_F(QdOutputTest, DestinationsByModeAndLogMode) {
  // LOG letter l moves the terminal lines to the log, b sends them to both and n leaves them on
  // the terminal; file lines do not depend on it. Mode u means the file when a unit is given and
  // behaves like t when it is not, whereas t ignores a unit it is given.
  const std::vector<dest_case> cases = {
      {'t', false, 'n', true, false, false}, {'t', false, 'l', false, true, false},
      {'t', false, 'b', true, true, false},  {'b', true, 'n', true, false, true},
      {'b', true, 'l', false, true, true},   {'b', true, 'b', true, true, true},
      {'f', true, 'n', false, false, true},  {'f', true, 'l', false, false, true},
      {'f', true, 'b', false, false, true},  {'u', false, 'b', true, true, false},
      {'u', true, 'b', false, false, true},  {'t', true, 'n', true, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string("mode ") + k.mode + " log " + k.logch + (k.with_unit ? " unit" : " no unit"));
    // The cases share one gtest run, so the state is reset by hand; otherwise the LOG mode and
    // open units of one case would reach the next.
    SetUp();
    // Both files are opened in every case, also where nothing may arrive, so that a line sent to
    // the wrong place is noticed.
    const auto log_path = open_unit(log_unit, "run.log");
    const auto file_path = open_unit(file_unit, "out.txt");
    std::string e;
    if (k.logch == 'n') {
      qdslog(false, 0, "", e);
    } else {
      qdslog(true, log_unit, std::string(1, k.logch), e);
    }
    const auto r = run_captured(
        [&] { qd_output::qd_to_out_1(k.mode, k.with_unit ? file_unit : 0, "one" + nl + "two"); });
    unit_io::close_all();
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.out, k.terminal ? " one\n two\n" : "");
    EXPECT_EQ(read_lines(log_path), k.log ? (lines{" one", " two"}) : lines());
    EXPECT_EQ(read_lines(file_path), k.file ? (lines{"one", "two"}) : lines());
  }
}

TEST_F(QdOutputTest, LogModeChangeTakesEffectWithTheNextMessage) {
  const auto log_path = open_unit(log_unit, "run.log");
  std::string e;
  const auto r = run_captured([&] {
    qd_output::qd_to_out_1('t', 0, "before");
    qdslog(true, log_unit, "l", e);
    qd_output::qd_to_out_1('t', 0, "during");
    qdslog(false, 0, "", e);
    qd_output::qd_to_out_1('t', 0, "after");
  });
  unit_io::close_all();
  EXPECT_EQ(r.out, " before\n after\n");
  // With letter l the middle message goes to the log instead of the terminal, which is why it is
  // missing from the captured output.
  EXPECT_EQ(read_lines(log_path), lines{" during"});
}

TEST_F(QdOutputTest, MisusedModesHaltBeforeWriting) {
  // Modes f and b need a unit other than 0. Letters are case-sensitive, so T is as unknown as x.
  const std::vector<std::pair<char, const char*>> cases = {
      {'f', "unit 0 and output type f causes fatal error"},
      {'b', "unit 0 and output type b causes fatal error"},
      {'x', "ERROR: unknown output mode in qd_output"},
      {'T', "ERROR: unknown output mode in qd_output"},
  };
  for (auto [mode, text] : cases) {
    SCOPED_TRACE(mode);
    const auto r = run_captured([&] { qd_output::qd_to_out_1(mode, 0, "never"); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exit_code, exit_internal);
    EXPECT_EQ(r.out, "");
    // The halt text goes to the error stream in a STOP line, not through the terminal output that
    // these modes would have used.
    EXPECT_EQ(r.err, "STOP " + std::string(text) + "\n");
  }
}

TEST_F(QdOutputTest, BadLogLetterIsRepairedAndReported) {
  // The letter is put straight into the run state, past qdslog, to get a value that the next
  // message has to deal with.
  qdrun.QDRCON[19] = '?';
  const auto r = run_captured([] { qd_output::qd_to_out_1('t', 0, "hello"); });
  EXPECT_TRUE(r.stopped);
  // The letter is already set to n when the run stops, and with n the report shows on the
  // terminal.
  EXPECT_EQ(qdrun.QDRCON[19], 'n');
  EXPECT_THAT(r.out, HasSubstr("(E-Unexpected LOG info in QDRCON(19:19))")) << r.out;
}

TEST_F(QdOutputTest, JoiningAndDebugForms) {
  const auto p = open_unit(file_unit, "out.txt");
  const std::string piece = "c";
  // The three parts are of different string kinds and come out joined as one line.
  qd_output::qd_to_out_3('f', file_unit, "a", m_str::str("b"), piece);
  // A marker passed as a part of its own works like one inside a text: the parts are one message
  // when the break is resolved.
  qd_output::qd_to_out('f', file_unit, "x", nl, "y");
  unit_io::close(file_unit, false);
  EXPECT_EQ(read_lines(p), (lines{"abc", "x", "y"}));

  const auto r = run_captured([] { qd_output::qd_to_debug2("v=", m_str::str("1")); });
  EXPECT_EQ(r.out, " >>>DEBUG: v=1\n");
}

}  // namespace
