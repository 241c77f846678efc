// Manual references: table look-up, date text, the layout of reference lines and the
// notices about the local copy of the manual (real files in a temporary folder).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "manref/manref_data.h"
#include "manref/qdmanref.h"
#include "../support/capture.h"
#include "../support/run_state.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// The module keeps its tables and load results in this one object, shared by all the tests here.
// Tests read the loaded tables through it. They call reset() when the next reference must load
// again, because a finished load is kept and a changed local file would otherwise go unnoticed.
auto& qdmanref_vars = qdmanref::qdmanref_vars;

// The identifiers that the system's own messages cite.
const std::vector<std::string> cited_ids = {
    "qdd1.2.8.1", "qdd1.2.13.2", "qdd2.3.1",    "qdd2.4.2.1",  "qdd2.4.2.4",  "qdd2.4.6.9",
    "qdd2.4.6.10", "qdd2.7.2.1", "qdd2.7.4",    "qdd3.2",      "qdd3.2.7",    "cmfparm",
    "newcmf",     "qdd3.4.4",    "qdd3.6.1",    "qdd3.7.2.3",  "qdd3.7.2.4",  "qdd3.7.3",
    "qdd3.7.5",   "qdd3.7.7.1",  "qdd3.12.1",   "qdd9.7.6",    "qdd3.12.2",   "qdd3.12.3",
    "qdd3.12.5",  "qdd3.12.6.1", "qdd3.12.6.2", "qdd3.13.3",   "qdd3.14",     "qdd3.14.2",
    "qdd3.14.4",  "qdd3.15.1",   "qdd3.15.2",   "qdd9.7.4",    "qdd3.18",     "qdd4.6",
    "qdd1.5.3",   "qdd1.5.3.3",  "qdd1.5.4",    "qdd9.4.1.1",  "qdd9.4.1.2",  "qdd3.16.5.6",
    "qdd5.5.2.1", "qdd5.5.2.2"};

// The address as the notices show it, indented by four blanks and closed with a full stop.
// Expected lines put one more blank in front, the one that starts each printed line.
const std::string archive = "    " + std::string(qdmanref::manual_archive_address) + ".";

// What run_to_stop keeps of a captured run. The default text is no real status, so a call that
// fails to stop shows up plainly in a failed comparison.
struct stop_outcome {
  std::string text = "(no stop)";  // the stop's status, trailing blanks dropped
  std::vector<std::string> out;    // terminal lines written up to and by the stop
};

// Runs f, which must end with a stop; the stop's traces are cleared for the next call.
stop_outcome run_to_stop(const std::function<void()>& f) {
  // The outcome is taken before the two resets below, so the status and the lines survive the
  // clearing.
  const kopa_test::outcome r = kopa_test::run_captured(f);
  termination::reset_for_tests();
  qd_callinfo::reset_for_tests();
  return {r.stopped ? r.text : "(no stop)", r.lines};
}

// For checks that need the status alone; the terminal lines are dropped.
std::string stop_text(const std::function<void()>& f) { return run_to_stop(f).text; }


// Runs f and returns the terminal lines it wrote.
std::vector<std::string> output_of(const std::function<void()>& f) {
  return kopa_test::split_lines(kopa_test::stdout_of(f));
}

// Both output lines of manrefr2l with their lengths. The strings keep the full buffer size, so
// tests trim them before comparing.
struct lines2 {
  std::string l1, l2;
  int32_t len1 = 0, len2 = 0;
};

lines2 r2l(const std::string& id, int32_t maxll, int32_t m1, int32_t m2, std::size_t buf = 99) {
  // The buffers start full of 'x', not blanks, so any character the call leaves unwritten survives
  // trimming and breaks the comparison. The default size of 99 exceeds the longest line allowed,
  // 79; a test passes a smaller size to provoke the stop on short buffers.
  lines2 r{std::string(buf, 'x'), std::string(buf, 'x')};
  std::string errmes;
  qdmanref::manrefr2l(id, "", maxll, m1, r.l1, r.len1, m2, r.l2, r.len2, errmes);
  EXPECT_EQ(errmes, "");
  return r;
}


// A row line of the local manual: identifier, section number and title in fixed columns.
std::string row_line(const std::string& id, const std::string& sec, const std::string& title) {
  // The identifier fills columns 1-20 and the section number 21-32, so the title starts at column
  // 33. resize also cuts, so a longer identifier or number would lose its end rather than shift
  // the title.
  std::string r = id;
  r.resize(20, ' ');
  std::string s = sec;
  s.resize(12, ' ');
  return r + s + title;
}

// Builds the line that follows the BeginHelpIDs marker. Count and date are right-aligned in 4 and
// 8 columns: 1 and 20180927 give "   1  20180927  20  12  70". A seven-digit date gets a leading
// blank, which keeps the later columns in place.
std::string header_line(int count, long date) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%4d  %8ld  20  12  70", count, date);
  return buf;
}

// Assembles a well-formed file: marker, header line, rows, end marker. The count is passed
// separately from the rows and is not checked here, so callers must keep the two in step.
std::string manual(int count, long date, const std::vector<std::string>& rows) {
  std::string t = "<html><body>\n<p>QUORLAN Manual</p>\n<!-- BeginHelpIDs\n";
  t += header_line(count, date) + "\n";
  for (const auto& r : rows) t += r + "\n";
  t += "EndHelpIDs -->\n</body></html>\n";
  return t;
}

// A fresh runtime: start-up settings, no registered files, empty manual-reference state.
using Runtime = kopa_test::run_state;

// Starts each test with fresh run state and its own folder, and replaces the unit services by
// stubs that record their calls. Nothing is installed until a test calls install().
class Manref : public kopa_test::run_state_in_dir {
 protected:
  Manref() : run_state_in_dir("manref") {}
  // Static because the stub lambdas capture nothing and could not reach a member of the fixture
  // object. It therefore outlives a test and is cleared in SetUp.
  static inline std::vector<std::string> unit_log;

  void SetUp() override {
    // The base set-up comes first, so the stubs are put in place after it and stay in force for
    // the test.
    run_state_in_dir::SetUp();
    unit_log.clear();
    // Hands out unit 71 every time, which lets tests check by number that the unit was closed and
    // given back. The log entry joins action and description, as in "new MREFUN".
    core_services.qduni2 = [](std::string_view action, int32_t& unit, std::string_view desc,
                              std::string&) {
      unit = 71;
      unit_log.push_back(std::string(action) + " " + std::string(desc));
    };
    // Logs the action with the unit number, so giving the unit back appears as "end 71".
    core_services.qdunit = [](std::string_view action, int32_t& unit, std::string&) {
      unit_log.push_back(std::string(action) + " " + std::to_string(unit));
    };
  }

  // The installation folder is the temporary folder; with a text, the local manual.
  void install(const std::string* text = nullptr) {
    // Both the flag and the path are set, since a path without the flag is not used. With a null
    // text no file is written, but one from an earlier call stays; a new text replaces it.
    qdbas1_variables.envvalueqddirknown = true;
    qdbas1_variables.envvalueqddirasstring = dir_.string();
    if (text) kopa_test::write_file(dir_ / "qdmanual.htm", *text);
  }
  void install(const std::string& text) { install(&text); }

  // The full path, in the form the module stores in fullnameqdhtmmanfile and prints in its
  // messages.
  std::string manual_name() const { return (dir_ / "qdmanual.htm").string(); }
  // The notice line of the local file's name as printed: cut at the notice lines' width
  // of 80 characters (a long temporary folder makes the name longer).
  std::string manual_name_line() const { return " " + ("    " + manual_name()).substr(0, 80); }

  // The second argument is the older form of the reference. None of the expected outputs contains
  // it: the text printed is built from the tables.
  static void print_reference(const std::string& id) {
    std::string errmes;
    qdmanref::manreftt(id, "[See section 7.7.1 of QDD-3.]", errmes);
  }
  std::vector<std::string> reference(const std::string& id) {
    return output_of([&] { print_reference(id); });
  }
};

// The lines as printed: one blank from the terminal output, then margins of 2 and 3. The layout
// test removes that first blank with substr(1), because manrefr2l returns the lines without it.
const std::vector<std::string> ref_3771 = {
    "   [See Section 26.7.1 of the QUORLAN Manual, \"Saving solutions or updated data",
    "    after each multi-step calculation\".][TopicID:qdd3.7.7.1]"};

// The date is the text form of the built-in table's date, 20180927. Changing that table's date
// changes these lines too.
std::vector<std::string> missing_notices() {
  return {"   The reference given above is for the version of QDMANUAL.HTM dated",
          "   27 September 2018. A local copy of QDMANUAL.HTM was not found. Download",
          "   the appropriate version at:", " " + archive};
}

// The first list is taken by value, so shared constants such as ref_3771 can be passed without
// being altered.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// --- Layout of the reference lines -------------------------------------------------------

struct layout_case {
  const char* id;
  int32_t maxll, m1, m2;
  std::string line1, line2;  // line 2 "" when the reference takes one line
};

TEST_F(Manref, WorkedReferencesAreLaidOutAsDocumented) {
  const std::string b11(11, ' '), b12(12, ' ');
  const std::vector<layout_case> cases = {
      // manreftt's layout: 79 characters, margins 2 and 3.
      {"qdd2.3.1", 79, 2, 3, "  [See Section 10.1 of the QUORLAN Manual, \"SET\".][TopicID:qdd2.3.1]", ""},
      {"qdd3.18", 79, 2, 3,
       "  [See Chapter 35 of the QUORLAN Manual, \"Summary of command file statements\".]",
       "  [TopicID:qdd3.18]"},
      {"qdd3.7.7.1", 79, 2, 3, ref_3771[0].substr(1), ref_3771[1].substr(1)},
      // The option menus' layout: 67 characters, margins 11 and 12.
      {"qdd3.7.3", 67, 11, 12, b11 + "[See Section 26.3 of the QUORLAN Manual, \"Splitting a si",
       b12 + "mulation into several subintervals\".][TopicID:qdd3.7.3]"},
      {"qdd3.7.2.3", 67, 11, 12, b11 + "[See Section 26.2.3 of the QUORLAN Manual,",
       b12 + "\"Extrapolation accuracy files\".][TopicID:qdd3.7.2.3]"},
      {"qdd1.5.3", 67, 11, 12, b11 + "[See Section 49.3 of the QUORLAN Manual, \"Interactive",
       b12 + "and batch operation, stored-input and log files\".]"},
      {"qdd3.7.2.4", 67, 11, 12, b11 + "[See Section 26.2.6 of the QUORLAN Manual, \"Command",
       b12 + "file statements affecting extrapolation accuracy...\".]"},
      // Line length 0 means 79.
      {"qdd3.18", 0, 2, 3,
       "  [See Chapter 35 of the QUORLAN Manual, \"Summary of command file statements\".]",
       "  [TopicID:qdd3.18]"},
  };
  // No local manual is written, so section numbers and titles come from the built-in table.
  install();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const lines2 r = r2l(c.id, c.maxll, c.m1, c.m2);
    EXPECT_EQ(fixed_field::rtrim_copy(r.l1), c.line1);
    // The returned length includes the margin.
    EXPECT_EQ(r.len1, static_cast<int32_t>(c.line1.size()));
    EXPECT_EQ(fixed_field::rtrim_copy(r.l2), c.line2);
    // An unused second line is blank but has length 1, not 0.
    EXPECT_EQ(r.len2, std::max<int32_t>(1, c.line2.size()));
    EXPECT_EQ(r.l1.size(), 99u);  // the caller's buffers keep their length
  }
  // Margin 12 plus 54 characters of text. The title ends one column short of the limit, so the
  // topic identifier has no room.
  EXPECT_EQ(r2l("qdd3.7.2.4", 67, 11, 12).len2, 66);
}

// The second call finds the tables already loaded and must still print all four notices. This
// differs from the corrupt-file warning, which is given once per load.
TEST_F(Manref, ManrefttPrintsTheReferenceAndTheMissingManualNoticesEveryTime) {
  install();
  const auto expected = concat(ref_3771, missing_notices());
  EXPECT_EQ(reference("qdd3.7.7.1"), expected);
  EXPECT_EQ(reference("qdd3.7.7.1"), expected);
  EXPECT_EQ(reference("qdd2.3.1"),
            concat({"   [See Section 10.1 of the QUORLAN Manual, \"SET\".][TopicID:qdd2.3.1]"},
                   missing_notices()));
}

// manrefr2l only fills the caller's buffers; printing the reference and the notices is left to
// manreftt.
TEST_F(Manref, OptionMenuFormReturnsLinesWithoutPrintingNotices) {
  install();
  std::vector<std::string> out = output_of([] { r2l("qdd3.7.3", 67, 11, 12); });
  EXPECT_TRUE(out.empty());
}

// Besides the two layouts in use, each identifier is tried at 48, the shortest line length
// accepted, with no margins.
TEST_F(Manref, EveryCitedTopicFitsBothLayouts) {
  install();
  for (const auto& id : cited_ids) {
    SCOPED_TRACE(id);
    for (auto [maxll, m1, m2] : {std::tuple{79, 2, 3}, std::tuple{67, 11, 12}, std::tuple{48, 0, 0}}) {
      const lines2 r = r2l(id, maxll, m1, m2);
      EXPECT_LE(r.len1, maxll);
      EXPECT_LE(r.len2, maxll);
      // The lines are joined with their padding, so the phrase is found only if it stands whole on
      // one line; a break inside it would fail here.
      EXPECT_THAT(r.l1 + r.l2, HasSubstr("of the QUORLAN Manual"));
    }
  }
}

// Lengths from 48 to 79 are accepted, and the values just outside are tried. Zero is a separate
// case that selects 79.
TEST_F(Manref, LineLengthOutsideItsRangeStops) {
  install();
  for (int32_t bad : {47, 80}) {
    const stop_outcome r = run_to_stop([&] { r2l("qdd2.3.1", bad, 2, 3); });
    EXPECT_EQ(r.text, "E-ReqMaxLL out of allowed range");
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out[0], " QDFMTMRTTS: ReqMaxLL=" + std::to_string(bad));
  }
  // The length 67 is valid, but each buffer holds only 66 characters, one too few.
  EXPECT_EQ(stop_text([] { r2l("qdd2.3.1", 67, 11, 12, 66); }),
            "E-length of ManRefMess1/2 too small");
}

// Calls the formatter directly, without any table. A number without a dot is a chapter, one with a
// dot a section. A negative margin counts as 0. A margin of 30 is reduced, since the 50 characters
// of the last case would end at column 80, past the limit of 79.
TEST_F(Runtime, ChapterOrSectionAndMargins) {
  struct c {
    const char* secno;
    int32_t m1;
    const char* line1;
  };
  for (const c& k : {c{"20", 2, "  [See Chapter 20 of the QUORLAN Manual, \"T\".][TopicID:x]"},
                     c{"5.0.1", -4, "[See Section 5.0.1 of the QUORLAN Manual, \"T\".][TopicID:x]"},
                     c{"45.0.0.1", 30,
                       "                     [See Section 45.0.0.1 of the QUORLAN Manual, \"T\".]"}}) {
    std::string l1(79, ' '), l2(79, ' '), errmes;
    int32_t n1 = 0, n2 = 0;
    bool two = true;
    qdmanref::qdfmtmrtts("x", k.secno, "T", true, 79, k.m1, l1, n1, 0, l2, n2, two, errmes);
    EXPECT_EQ(fixed_field::rtrim_copy(l1), k.line1);
  }
}

// With the flag false the identifier is ignored, although it is passed. The first title needs two
// lines: 11 for the margin, 43 up to the title and 32 for the title with its closing marks make
// 86, over 67.
TEST_F(Runtime, WithoutTopicIdentifier) {
  std::string l1(67, ' '), l2(67, ' '), errmes;
  int32_t n1 = 0, n2 = 0;
  // Starts as the opposite of the expected result, and the second call inherits true where false
  // is expected, so both answers must really be set.
  bool two = false;
  qdmanref::qdfmtmrtts("qdd3.7.2.3", "26.2.3", "Extrapolation accuracy files", false, 67, 11, l1,
                       n1, 12, l2, n2, two, errmes);
  EXPECT_TRUE(two);
  EXPECT_EQ(fixed_field::rtrim_copy(l1), std::string(11, ' ') + "[See Section 26.2.3 of the QUORLAN Manual");
  EXPECT_EQ(fixed_field::rtrim_copy(l2), std::string(12, ' ') + "\"Extrapolation accuracy files\".]");
  // The next call asks for lines of 79, and the 67-character buffers would be too small for it.
  l1.assign(79, ' ');
  l2.assign(79, ' ');
  qdmanref::qdfmtmrtts("qdd2.3.1", "10.1", "SET", false, 79, 2, l1, n1, 3, l2, n2, two, errmes);
  EXPECT_FALSE(two);
  EXPECT_EQ(fixed_field::rtrim_copy(l1), "  [See Section 10.1 of the QUORLAN Manual, \"SET\".]");
  // Length 1 stands for an unused second line here as well.
  EXPECT_EQ(n2, 1);
}

// --- Table look-up and load --------------------------------------------------------------

TEST_F(Manref, LookUpIsExactAndIgnoresTrailingBlanks) {
  install();
  std::string errmes;
  // Loaded explicitly, because qdfindmanrefid searches the tables as they are and does not load
  // them.
  qdmanref::qdimanrefs(errmes);
  int32_t row = 0, row2 = 0;
  qdmanref::qdfindmanrefid("qdd3.7.7.1", row, errmes);
  qdmanref::qdfindmanrefid("qdd3.7.7.1   ", row2, errmes);
  EXPECT_EQ(row, row2);
  // Row numbers start at 1 and the vectors at 0, hence row - 1.
  EXPECT_EQ(fixed_field::rtrim_copy(qdmanref_vars.manref_sectionno[row - 1]), "26.7.1");
  EXPECT_EQ(fixed_field::rtrim_copy(qdmanref_vars.manref_text[row - 1]),
            "Saving solutions or updated data after each multi-step calculation");
  qdmanref::qdfindmanrefid("qdd3.2", row, errmes);
  EXPECT_EQ(fixed_field::rtrim_copy(qdmanref_vars.manref_sectionno[row - 1]), "20");
  EXPECT_EQ(fixed_field::rtrim_copy(qdmanref_vars.manref_text[row - 1]), "Command (CMF) files");

  // Three misses: other letter case, a blank identifier, and one that begins with a valid
  // identifier but is longer than the 20-character field. The last must not be cut and then
  // matched.
  for (std::string bad : {"QDD3.7.7.1", "   ", "qdd3.7.7.1xxxxxxxxxxxxxxxx"}) {
    const stop_outcome r = run_to_stop([&] { qdmanref::qdfindmanrefid(bad, row, errmes); });
    // The status is compared without trailing blanks, so for the blank identifier the expected
    // text ends at the colon.
    EXPECT_EQ(r.text, fixed_field::rtrim_copy("E-ManRef identifier not found:" + bad));
    EXPECT_THAT(r.out, testing::Contains(" (" + fixed_field::rtrim_copy("E-ManRef identifier not found:" + bad) + ")"));
    // The same stop must come through manreftt, so a bad identifier is never printed as a
    // reference.
    EXPECT_EQ(stop_text([&] { print_reference(bad); }), fixed_field::rtrim_copy("E-ManRef identifier not found:" + bad));
  }
  bool found = true;
  // A miss in the local table is an ordinary result, reported as false and row 0 without a stop,
  // because the caller can fall back on the built-in row.
  qdmanref::qdfindhtmmanrefid("qdd3.7.7.1", found, row, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(errmes, "");
}

// The tables take their slots at the first load: before it a look-up finds nothing, and a
// reset after a load leaves every slot unfilled until the next load fills it again.
TEST_F(Manref, TablesAreEmptyBeforeTheFirstLoadAndAfterAReset) {
  install();
  std::string errmes;
  // Both results start with values the call must overwrite.
  bool found = true;
  int32_t row = -1;
  qdmanref::qdfindhtmmanrefid("qdd3.2", found, row, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(stop_text([&] { qdmanref::qdfindmanrefid("qdd3.2", row, errmes); }),
            "E-ManRef identifier not found:qdd3.2");

  qdmanref::qdimanrefs(errmes);
  qdmanref::qdfindmanrefid("qdd3.2", row, errmes);
  ASSERT_GE(row, 1);
  qdmanref_vars.reset();
  // After a reset the slots hold NUL characters at full width, not blanks. The load check relies
  // on this to tell an unfilled slot from a blank field.
  EXPECT_EQ(qdmanref_vars.nmanref, 0);
  EXPECT_EQ(qdmanref_vars.manref_id[row - 1], std::string(qdmanref::manref_id_width, '\0'));
  EXPECT_EQ(qdmanref_vars.manref_text[row - 1], std::string(qdmanref::manref_text_width, '\0'));
  int32_t none = -1;
  EXPECT_EQ(stop_text([&] { qdmanref::qdfindmanrefid("qdd3.2", none, errmes); }),
            "E-ManRef identifier not found:qdd3.2");
  qdmanref::qdimanrefs(errmes);
  int32_t again = 0;
  qdmanref::qdfindmanrefid("qdd3.2", again, errmes);
  // The reload puts the identifier in the same row.
  EXPECT_EQ(again, row);
  EXPECT_EQ(fixed_field::rtrim_copy(qdmanref_vars.manref_text[row - 1]), "Command (CMF) files");
}

TEST_F(Manref, BuiltInTableHoldsUniqueIdentifiersAndTheCitedRowsInFull) {
  int32_t n = 0, date = 0;
  getnhelpid(n);
  gethelpdate(date);
  EXPECT_EQ(n, 1395);
  EXPECT_EQ(date, 20180927);
  // Filled with NUL, so slots the table does not reach can be recognised after the three calls.
  // The widths 20, 12 and 70 must match what the table writes.
  std::vector<std::string> ids(qdmanref::mxmanref, std::string(20, '\0'));
  std::vector<std::string> secs(qdmanref::mxmanref, std::string(12, '\0'));
  std::vector<std::string> texts(qdmanref::mxmanref, std::string(70, '\0'));
  setmanref_id(ids, n);
  setmanref_sectionno(secs, n);
  setmanref_text(texts, n);
  std::set<std::string> unique_ids, unique_secs;
  int complete = 0;
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(ids[i].size(), 20u);
    ASSERT_EQ(secs[i].size(), 12u);
    ASSERT_EQ(texts[i].size(), 70u);
    EXPECT_TRUE(unique_ids.insert(fixed_field::rtrim_copy(ids[i])).second) << ids[i];
    // A blank section number marks a row held by identifier only. Uniqueness of the number and
    // presence of a title are required only for complete rows.
    if (!fixed_field::rtrim_copy(secs[i]).empty()) {
      ++complete;
      EXPECT_TRUE(unique_secs.insert(fixed_field::rtrim_copy(secs[i])).second) << secs[i];
      EXPECT_FALSE(fixed_field::rtrim_copy(texts[i]).empty()) << ids[i];
    }
  }
  EXPECT_EQ(ids[n][0], '\0');  // beyond the table: unfilled
  // Equal to the number of entries in cited_ids. A newly cited topic needs a complete row, and
  // this count then changes with it.
  EXPECT_EQ(complete, 44);
  for (const auto& id : cited_ids) EXPECT_TRUE(unique_ids.count(id)) << id;
}

// The count must be 1 to 2000 and the date 20110101 to 21110101, limits included. With n + 1 rows
// the last slot was never filled, so the load stops at ManRef_ID(1396). The date 20181301 passes
// the range check and fails only when its month is turned into a name.
TEST_F(Manref, LoadChecksRowCountAndDate) {
  install();
  std::string errmes;
  int32_t n = 0;
  getnhelpid(n);
  const struct {
    int32_t rows, date;
    std::string stop;
  } cases[] = {
      {0, 20180927, "E-Bad NManRef value: 0"},
      {2001, 20180927, "E-Bad NManRef value: 2001"},
      {n, 20110100, "E-Bad ManRef_Creation_Date value: 20110100"},
      {n, 21110102, "E-Bad ManRef_Creation_Date value: 21110102"},
      {n + 1, 20180927, "E-ManRef_ID(" + std::to_string(n + 1) + ") is NULL"},
      {n, 20181301, "E-Month identifier must be one of 01,...,12"},
  };
  for (const auto& c : cases) {
    // Each case needs empty tables, since rows left by an earlier load could hide an unfilled
    // slot.
    qdmanref_vars.reset();
    EXPECT_EQ(stop_text([&] { qdmanref::qdimanrefs_with(c.rows, c.date, errmes); }), c.stop);
  }
  // The two limits themselves are accepted, and the date is stored as given.
  for (int32_t date : {20110101, 21110101}) {
    qdmanref_vars.reset();
    qdmanref::qdimanrefs_with(n, date, errmes);
    EXPECT_EQ(qdmanref_vars.manref_creation_date, date);
  }
}

// A buffer of 17 characters is just enough for the longest month name: "27 September 2018" is 2 +
// 1 + 9 + 1 + 4. Days keep their leading zero, so 20190305 gives "05 March 2019", with length 13.
TEST_F(Runtime, DateText) {
  const struct {
    int32_t date;
    std::string text;
  } good[] = {{20180927, "27 September 2018"}, {20190305, "05 March 2019"}, {20001231, "31 December 2000"}};
  for (const auto& g : good) {
    std::string p(17, '?'), errmes;
    int32_t len = 0;
    qdmanref::qdmrcdps(g.date, p, len, errmes);
    // Only the first len characters are compared; nothing is claimed about the rest of the buffer.
    EXPECT_EQ(p.substr(0, len), g.text);
    EXPECT_EQ(p.size(), 17u);
    EXPECT_EQ(len, static_cast<int32_t>(g.text.size()));
  }
  const struct {
    int32_t date;
    std::string stop;
  } bad[] = {{1234567, "E-DateInt must be exactly 8 digits"},
             {0, "E-DateInt must be exactly 8 digits"},
             {123456789, "E-DateInt must be exactly 8 digits"},
             {20181301, "E-Month identifier must be one of 01,...,12"},
             {20180027, "E-Month identifier must be one of 01,...,12"},
             {-20180927, "E-At line __LINE__: Negative integer not allowed in qdpitc "}};
  for (const auto& b : bad) {
    std::string p(17, ' '), errmes;
    int32_t len = 0;
    // The expected text is trimmed too, because the captured status has lost its trailing blanks.
    EXPECT_EQ(stop_text([&] { qdmanref::qdmrcdps(b.date, p, len, errmes); }), fixed_field::rtrim_copy(b.stop));
  }
}

// --- The local manual -------------------------------------------------------------------

TEST_F(Manref, LocalManualOfTheSameDateIsSearchedByIdentifier) {
  // Rows in another order than the built-in table, one section renumbered, one row more
  // than the built-in table holds.
  std::vector<std::string> rows = {
      row_line("qdd3.7.7.1", "26.7.9", "Saving solutions"),
      row_line("qdd2.3.1", "10.1", "SET"),
  };
  // With the fillers the file has 2 + 1500 + 1 = 1503 rows, more than the 1395 built in but within
  // the limit of 2000. The topic added last can be found only if the whole file is read.
  for (int i = 0; i < 1500; ++i) rows.push_back(row_line("zz" + std::to_string(i), "99.1", "Filler"));
  rows.push_back(row_line("qdd3.18", "35.0.1", "Summary"));
  install(manual(static_cast<int>(rows.size()), 20180927, rows));

  EXPECT_THAT(reference("qdd3.7.7.1"),
              ElementsAre("   [See Section 26.7.9 of the QUORLAN Manual, \"Saving solutions\".]",
                          "   [TopicID:qdd3.7.7.1]"));
  EXPECT_TRUE(qdmanref_vars.havehtmmanrefs);
  EXPECT_EQ(qdmanref_vars.htm_nmanref, 1503);
  EXPECT_EQ(qdmanref_vars.fullnameqdhtmmanfile, manual_name());
  EXPECT_THAT(reference("qdd3.18"),
              ElementsAre(
                  "   [See Section 35.0.1 of the QUORLAN Manual, \"Summary\".][TopicID:qdd3.18]"));
  // Not in the local table: the built-in row, no notices.
  EXPECT_THAT(reference("qdd3.2"),
              ElementsAre("   [See Chapter 20 of the QUORLAN Manual, \"Command (CMF) files\".]", "   [TopicID:qdd3.2]"));
  bool found = false;
  int32_t row = 0;
  std::string errmes;
  qdmanref::qdfindhtmmanrefid("qdd3.18", found, row, errmes);
  EXPECT_TRUE(found);
  // The row number is the position in the local file, unrelated to the built-in row.
  EXPECT_EQ(row, 1503);
  // The file was read once, closed, unregistered and its unit given back.
  EXPECT_THAT(unit_log, ElementsAre("new MREFUN", "end 71"));
  EXPECT_FALSE(unit_io::is_open(71));
  EXPECT_TRUE(termination_types::registered_files().empty());
}

// When the dates differ, the titles decide whether the local section number may be used. Letter
// case is ignored, but the whole title counts: "SET and subset statements" begins with the
// built-in "SET" and is still a different title. A differing title and a missing row get different
// notices, both naming the local date.
TEST_F(Manref, LocalManualOfAnotherDate) {
  const std::vector<std::string> rows = {
      row_line("qdd3.7.7.1", "27.7.1",
               "SAVING SOLUTIONS OR UPDATED DATA AFTER EACH MULTI-STEP CALCULATION"),
      row_line("qdd2.3.1", "10.1", "SET and subset statements"),
  };
  install(manual(2, 20190305, rows));
  const std::string b = " ";

  // The same title in other letter case: the local section number, the built-in title.
  EXPECT_THAT(reference("qdd3.7.7.1"),
              ElementsAre("   [See Section 27.7.1 of the QUORLAN Manual, \"Saving solutions or updated data",
                          "    after each multi-step calculation\".][TopicID:qdd3.7.7.1]"));
  // Another title: the built-in reference and a warning that the local copy differs.
  EXPECT_THAT(reference("qdd2.3.1"),
              ElementsAre("   [See Section 10.1 of the QUORLAN Manual, \"SET\".][TopicID:qdd2.3.1]",
                          b + "  The reference given above is for the version of QDMANUAL.HTM dated",
                          b + "  27 September 2018. The local file", manual_name_line(),
                          b + "  is dated 05 March 2019 and may be significantly different at the",
                          b + "  given reference. Download the appropriate version at:", b + archive));
  // Not in the local table.
  EXPECT_THAT(reference("qdd3.18"),
              ElementsAre("   [See Chapter 35 of the QUORLAN Manual, \"Summary of command file statements\".]",
                          "   [TopicID:qdd3.18]",
                          b + "  The reference given above is for the version of QDMANUAL.HTM dated",
                          b + "  27 September 2018. The local file", manual_name_line(),
                          b + "  is dated 05 March 2019 and does not contain the reference given above.",
                          b + "  Download the appropriate version at:", b + archive));
}

TEST_F(Manref, LocalManualIsLookedForOnlyInAKnownInstallationFolder) {
  const std::string text = manual(1, 20180927, {row_line("qdd2.3.1", "10.9", "SET")});
  install(text);
  qdbas1_variables.envvalueqddirknown = false;
  EXPECT_EQ(reference("qdd2.3.1"),
            concat({"   [See Section 10.1 of the QUORLAN Manual, \"SET\".][TopicID:qdd2.3.1]"},
                   missing_notices()));
  EXPECT_FALSE(qdmanref_vars.havehtmmanrefs);
  // The unit is requested before the folder is known to be usable, so it must be given back even
  // when no file is opened.
  EXPECT_THAT(unit_log, ElementsAre("new MREFUN", "end 71"));
}

// A carriage return left on a line would end up in the title, before the closing quote.
TEST_F(Manref, WindowsLineEndsAreRead) {
  std::string text = manual(1, 20180927, {row_line("qdd2.3.1", "10.9", "SET")});
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  install(crlf);
  EXPECT_THAT(reference("qdd2.3.1"),
              ElementsAre("   [See Section 10.9 of the QUORLAN Manual, \"SET\".][TopicID:qdd2.3.1]"));
}

// Whatever is damaged, the local table is dropped as a whole and the built-in reference is printed
// with the missing-copy notices. The good row carries section 10.9, so 10.1 in the output shows
// that no row from the damaged file was used.
TEST_F(Manref, CorruptLocalManualWarnsOnceAndTheRunGoesOn) {
  const std::string good_row = row_line("qdd2.3.1", "10.9", "SET");
  // The marker is followed at once by the header line in the cases below. The short row ends after
  // 24 characters, before the title column, and "end of file in the rows" announces two rows but
  // holds one.
  const std::string head = "<html>\nBeginHelpIDs\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no BeginHelpIDs", "<html>\n" + header_line(1, 20180927) + "\n" + good_row + "\nEndHelpIDs\n"},
      {"count above 2000", head + header_line(2001, 20180927) + "\n" + good_row + "\nEndHelpIDs\n"},
      {"short row", head + header_line(1, 20180927) + "\nqdd2.3.1            10.9\nEndHelpIDs\n"},
      {"no EndHelpIDs", head + header_line(1, 20180927) + "\n" + good_row + "\n</html>\n"},
      {"end of file in the rows", head + header_line(2, 20180927) + "\n" + good_row + "\n"},
      {"end of file before the header", head},
      {"header not integers", head + "   1  2018O927  20  12  70\n" + good_row + "\nEndHelpIDs\n"},
      {"month 13 in the header date", head + header_line(1, 20181327) + "\n" + good_row + "\nEndHelpIDs\n"},
      {"seven-digit header date", head + header_line(1, 2018092) + "\n" + good_row + "\nEndHelpIDs\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the reset the result of the previous case would be kept and the new file never read.
    qdmanref_vars.reset();
    unit_log.clear();
    install(c.text);
    const std::vector<std::string> out = reference("qdd2.3.1");
    // The warning precedes the reference because the file is read during the load, before any line
    // is laid out.
    const std::vector<std::string> expected = concat(
        {" ", "  %%WARNING. Corrupt QDMANUAL.HTM file. An error occurred reading",
         "     " + manual_name() +
             ".  To fix this please re-install the manual using the qdmanual.exe install",
         "   program. You can download the QUORLAN manual from", " " + archive, "  ",
         "   [See Section 10.1 of the QUORLAN Manual, \"SET\".][TopicID:qdd2.3.1]"},
        missing_notices());
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(qdmanref_vars.havehtmmanrefs);
    // Rows read before the error must not count: the number goes back to 0 and the look-up below
    // finds nothing.
    EXPECT_EQ(qdmanref_vars.htm_nmanref, 0);
    bool found = true;
    int32_t row = 0;
    std::string errmes;
    qdmanref::qdfindhtmmanrefid("qdd2.3.1", found, row, errmes);
    EXPECT_FALSE(found);
    // The unit is given back on the error path too, exactly once.
    EXPECT_THAT(unit_log, ElementsAre("new MREFUN", "end 71"));
    EXPECT_FALSE(unit_io::is_open(71));
    EXPECT_TRUE(termination_types::registered_files().empty());
    // The warning comes once; later references show only the missing-copy notices.
    EXPECT_THAT(reference("qdd2.3.1"), ElementsAreArray(expected.end() - 5, expected.end()));
  }
}

TEST_F(Manref, TopicWithoutSectionIsCompletedFromTheLocalManualOrRefused) {
  // "qdd1.1" is in the built-in table by identifier only.
  install();
  // Without a section number no reference can be built, so the topic is refused with the same
  // message as an unknown identifier.
  EXPECT_EQ(stop_text([&] { print_reference("qdd1.1"); }), "E-ManRef identifier not found:qdd1.1");

  // The load above found no local file, and that result has to be dropped before the new file can
  // be seen.
  qdmanref_vars.reset();
  install(manual(1, 20190305, {row_line("qdd1.1", "1.1", "Introduction")}));
  // The dates differ, but there is no built-in section to prefer, so the local row is used whole
  // and without a notice.
  EXPECT_THAT(reference("qdd1.1"),
              ElementsAre("   [See Section 1.1 of the QUORLAN Manual, \"Introduction\".][TopicID:qdd1.1]"));
  // The local file has no row for this topic, so having a local manual does not help and the stop
  // remains.
  EXPECT_EQ(stop_text([&] { print_reference("qdd1.2"); }), "E-ManRef identifier not found:qdd1.2");
}

}  // namespace
