// Reading set mappings from header-array files (sound, damaged and refused), from text
// data files and from the terminal, over the whole domain, one element or a subset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/har_units.h"
#include "../support/stdin_feed.h"
#include "../support/built_set_fixture.h"
#include "command_file/run_settings.h"
#include "header_array/classic_writes.h"
#include "model_tables/kvinc6.h"
#include "sets/set_mappings.h"
#include "coefficients/text_data_services.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::BuiltSetTest;
using kopa_test::run_captured;
using kopa_test::values_of_test;
using strings = std::vector<std::string>;

// One unit serves all the data files, header-array and text alike, so a file has to be closed
// before the next is opened.
constexpr int32_t data_unit = 9650;

// Reads the mapping MAP and looks at the codomain positions that arrive in values_of_test.ints[1],
// one per element of DOM. SetUp builds the sets and finds the READ statement, data_file writes and
// opens a header-array file on data_unit, and read_map then calls mzrmpe for the whole domain, one
// element or a subset. Text and terminal input go through the same read_map after the test has
// prepared the unit or standard input. Tests that try several files call TearDown and SetUp
// between them.
class SetMappings : public BuiltSetTest {
 protected:
  // DOM (d1, d2, d3), COD (abc, xyz), SUB (d2, d3) in DOM; the mapping MAP from DOM to COD,
  // read from file IN at header "MAPH".
  void SetUp() override {
    BuiltSetTest::SetUp();
    auxwriter::model_builder b;
    b.file("IN", "old");
    b.fixed_set("DOM", "", {{"d1", ""}, {"d2", ""}, {"d3", ""}});
    b.fixed_set("COD", "", {{"abc", ""}, {"xyz", ""}});
    b.fixed_set("SUB", "", {{"d2", ""}, {"d3", ""}});
    b.subset("SUB", "DOM");
    b.mapping("MAP", "", "DOM", "COD");
    b.read("MAP", "IN", "MAPH");
    ASSERT_FALSE(build(b.take()).stopped);
    // The sets need their elements before a mapping is read, because the names read are looked up
    // in the codomain.
    ASSERT_FALSE(run_sets().stopped);
    auto& tables = wnmzcom1::tables;
    // Statement numbers count from 1, hence the index plus one. The model has a single READ, so
    // the search has one answer.
    for (size_t i = 0; i < m.statements.size(); ++i)
      if (m.statements[i].kind == "rd") igno = static_cast<int32_t>(i) + 1;
    // The map of SUB in DOM, as its SUBSET statement placed it.
    kvinc6::allssm(kvinc6::kvinc6_vars.ssmp.allocated() ? "d" : "p", 2, errmes);
    // Entry k holds the position in DOM of SUB's element k: d2 is element 2 and d3 is element 3.
    kvinc6::kvinc6_vars.ssmp(1) = 2;
    kvinc6::kvinc6_vars.ssmp(2) = 3;
    kvinc6::kvinc6_vars.nssmp = 2;
    // The map starts at entry 1 of ssmp; a start of 0 means that it has no place, and the read
    // refuses it.
    tables.ssmpst(1) = 1;
    // No codomain position is negative, so an entry that is still -1 was not written by the read.
    values_of_test.ints[1] = {-1, -1, -1};
  }
  void TearDown() override {
    // Closed here because tests call SetUp again and open another file on the same unit.
    kopa_test::close_har(data_unit);
    BuiltSetTest::TearDown();
  }

  // A header-array data file with the given headers, opened for reading on data_unit.
  void data_file(const std::function<void(int32_t)>& headers) {
    const auto p = dir / "in.har";
    auxwriter::write_har_file(p, headers);
    kopa_test::open_har(data_unit, p);
  }
  static void strings_at(int32_t unit, const std::string& header, const strings& v, int32_t chl = 12) {
    std::string e;
    strings padded;
    // The names are padded to 12 characters, while chl sets the length stored in the file: with
    // chl 2, "abcdefgh" is stored as "ab".
    for (const auto& s : v) padded.push_back(fixed_field::fit(s, 12));
    putcv(unit, header, padded, static_cast<int32_t>(v.size()), 1, static_cast<int32_t>(v.size()), chl, "strings", e);
  }

  // The READ of the mapping over set `argset` (element `argelt` of the domain when not 0).
  kopa_test::outcome read_map(int32_t argset = 1, int32_t argelt = 0) {
    return run_captured([&] {
      int32_t actun = data_unit;
      // The mapping has one domain index, so these lists have one entry. Set 1 is DOM; read_map(3)
      // puts SUB in its place, and read_map(1, 3) keeps DOM but picks its third element, d3.
      const std::vector<int32_t> full{1}, arg{argset}, elt{argelt};
      set_mappings::mzrmpe(igno, actun, full, arg, elt, wnmzcom1::tables.numss, false, dftopt, errmes);
    });
  }
  const std::vector<int32_t>& values() { return values_of_test.ints[1]; }

  int32_t igno = 0;
  // Starts with letters so that a test can see it change: blanks after a header-array read, "row"
  // after a text read.
  std::string dftopt = std::string(3, 'x');
};

TEST_F(SetMappings, NamesFromAHeaderBecomeCodomainPositions) {
  data_file([](int32_t u) {
    strings_at(u, "MAPH", {"XYZ", "abc", "Abc"});
    strings_at(u, "ONE", {"xyz"});
    strings_at(u, "TWO", {"xyz", "ABC"});
  });
  auto r = read_map();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr("Reading the values of set mapping 'MAP'"));
  EXPECT_EQ(dftopt, "   ");
  // Case is ignored: "XYZ" is the second codomain element, "abc" and "Abc" are both the first.
  EXPECT_THAT(values(), ElementsAre(2, 1, 1));
  // One named element: only its position.
  values_of_test.ints[1] = {-1, -1, -1};
  wnmzcom1::tables.rdhd.set(1, "ONE");
  r = read_map(1, 3);
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_THAT(r.out, HasSubstr("set mapping 'MAP(\"d3\")'"));
  // The header holds one name, and it goes to position 3 of the domain rather than to the first.
  EXPECT_THAT(values(), ElementsAre(-1, -1, 2));
  // Over a subset: through its map.
  values_of_test.ints[1] = {-1, -1, -1};
  wnmzcom1::tables.rdhd.set(1, "TWO");
  r = read_map(3);
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_THAT(r.out, HasSubstr("set mapping 'MAP(SUB)'"));
  // The first name belongs to d2 and the second to d3, so xyz (2) and ABC (1) land in positions 2
  // and 3, and d1 is not touched.
  EXPECT_THAT(values(), ElementsAre(-1, 2, 1));
  // An unplaced map is refused, not read past.
  wnmzcom1::tables.ssmpst(1) = 0;
  EXPECT_THAT(read_map(3).text, HasSubstr("E-Map of subset 1 not placed"));
}

TEST_F(SetMappings, HeadersThatDoNotFitAreRefused) {
  struct case_t {
    std::string name;
    std::function<void(int32_t)> headers;
    strings lines;
    std::string stop;
    int exit_code;
  };
  // The fourth case checks that names are compared at their stored length: "abcdefgh" reaches the
  // read as "ab", which matches nothing, and the message quotes the short form.
  const std::vector<case_t> cases = {
      {"integers", [](int32_t u) { std::string e; putim(u, "MAPH", std::vector<int32_t>{2, 1, 1}, 3, 1, 3, 1, "ints", e); },
       {"Expected character data, found integer data", "at header 'MAPH'."},
       "E-Expected character data, found integer data", 1},
      {"one too many", [](int32_t u) { strings_at(u, "MAPH", {"abc", "abc", "abc", "xyz"}); },
       {"%% Error reading elements for set mapping 'MAP'.", "Expected 3 strings at header 'MAPH' but found 4."},
       "E-Unexpected number of strings", 1},
      {"outside the codomain", [](int32_t u) { strings_at(u, "MAPH", {"abc", "qq", "xyz"}); },
       {"%% The element 'qq' is not in the codomain of", "the set mapping 'MAP'."}, "E-Element not in codomain", 1},
      {"cut to the stored length", [](int32_t u) { strings_at(u, "MAPH", {"abcdefgh", "xyz", "abc"}, 2); },
       {"'ab' is not in the codomain"}, "E-Element not in codomain", 1},
      {"missing header", [](int32_t u) { strings_at(u, "OTHR", {"abc"}); }, {}, "MAPH", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A stop leaves the unit open and the tables half used, so the next case begins with a new
    // fixture.
    TearDown();
    SetUp();
    data_file(c.headers);
    const auto r = read_map();
    ASSERT_TRUE(r.stopped) << r.out;
    // Text and output are searched together, since for the missing header the test asks just that
    // the header be named in one of them.
    EXPECT_THAT(r.text + r.out, HasSubstr(c.stop));
    EXPECT_EQ(r.exit_code, c.exit_code);
    for (const auto& l : c.lines) EXPECT_THAT(r.out, HasSubstr(l));
  }
}

TEST_F(SetMappings, DamagedFilesStopCleanly) {
  const auto sound = dir / "sound.har";
  auxwriter::write_har_file(sound, [](int32_t u) { strings_at(u, "MAPH", {"abc", "xyz", "abc"}); });
  std::ifstream in(sound, std::ios::binary);
  // Kept in memory so that the loop can go on cutting it after TearDown has ended the fixture that
  // wrote it.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const size_t cut : {bytes.size() - 3, bytes.size() - 20, bytes.size() / 2}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    TearDown();
    SetUp();
    const auto damaged = dir / "damaged.har";
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, cut);
    kopa_test::outcome r = run_captured([&] { kopa_test::open_har(data_unit, damaged); });
    // Depending on where the cut falls, the open or the read may be the one to stop; the read is
    // tried when the open succeeded.
    if (!r.stopped) r = read_map();
    EXPECT_TRUE(r.stopped) << "a damaged file was read: " << r.out;
    EXPECT_NE(r.exit_code, 0);
  }
  // A file whose header is sound and whose data record is not: the stop inside the read
  // releases what the read holds (the leak checker sees to it).
  TearDown();
  SetUp();
  kopa_test::outcome r = run_captured(
      [&] { kopa_test::open_har(data_unit, std::filesystem::path(KOPA_TEST_DATA) / "mapping_record_damaged.har"); });
  if (!r.stopped) r = read_map();
  EXPECT_TRUE(r.stopped) << r.out;
  EXPECT_NE(r.exit_code, 0);
}

// The "how much data" line of the test's text files: one line "<n> strings length <l> ;".
void test_txhmdf(int32_t unit, int32_t& first, int32_t& length, std::string& dftopt, bool& eof, bool& ok,
                 std::string&) {
  std::string line;
  eof = unit_io::read_line(unit, line) == unit_io::iostat_end;
  // Both numbers must be found; a line that gives one or none leaves ok false.
  ok = !eof && std::sscanf(line.c_str(), "%d strings length %d", &first, &length) == 2;
  dftopt = "row";
}

TEST_F(SetMappings, TextFilesGiveOneNamePerLine) {
  text_data_services.txhmdf_strings = test_txhmdf;
  struct case_t {
    std::string text;
    std::vector<int32_t> values;
    std::string stop;
  };
  // The name is what stands in the first 12 columns: "abc" and nine blanks fill them, so "more
  // text" is ignored. A leading blank counts as part of the name, so " abc" is not found. The last
  // case promises three names and has one, so the read meets the end of the file.
  const std::vector<case_t> cases = {
      {"3 strings length 12 ;\nxyz\nabc         more text\nABC\n", {2, 1, 1}, ""},
      {"3 strings length 12 ;\nxyz\n abc\nabc\n", {}, "E-Element not in codomain"},
      {"3 strings length 13 ;\nxyz\nabc\nabc\n", {}, "E-Unexpected length of strings"},
      {"2 strings length 12 ;\nxyz\nabc\n", {}, "E-Unexpected number of strings"},
      {"3 strings length 12 ;\nxyz\n", {}, "end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    // Installed after SetUp, so that nothing the fixture does can take its place.
    text_data_services.txhmdf_strings = test_txhmdf;
    const auto p = dir / "in.txt";
    std::ofstream(p) << c.text;
    unit_io::open_options o;
    o.status = "old";
    std::string msg;
    ASSERT_EQ(unit_io::open(data_unit, p.string(), o, msg), 0);
    wnmzcom1::tables.rdhd.set(1, "");
    const auto r = read_map();
    // Closed before the checks, because a failed ASSERT leaves the test at once.
    unit_io::close(data_unit, false);
    if (c.stop.empty()) {
      ASSERT_FALSE(r.stopped) << r.text << r.out;
      EXPECT_EQ(values(), c.values);
      EXPECT_EQ(dftopt, "row");
    } else if (c.stop == "end") {
      ASSERT_TRUE(r.stopped);
      EXPECT_THAT(r.out, HasSubstr("end"));
    } else {
      ASSERT_TRUE(r.stopped);
      EXPECT_THAT(r.text, HasSubstr(c.stop));
      if (c.stop == "E-Unexpected number of strings") {
        EXPECT_THAT(r.out, HasSubstr("Expected 3 strings at header '' but found 2."));
      }
    }
  }
}

TEST_F(SetMappings, TerminalAnswersAreKeptForTheFirstPass) {
  auto& tables = wnmzcom1::tables;
  // With this entry the read takes its names from standard input, which is fed below, instead of
  // from IN.
  tables.rdfln(1) = -1;
  // The terminal-data work file of the run.
  const auto work = dir / "terminal.har";
  const int32_t rdtun = 9651;
  kopa_test::open_har(rdtun, work, true);
  kvinc1.rdtun = rdtun;
  // In this pass the answers are asked for and also written to the work file on rdtun.
  kvinc1.prelim = true;
  // feed_stdin redirects descriptor 0, so a duplicate is kept to restore it for the tests that
  // follow.
  const int saved_stdin = ::dup(0);
  kopa_test::feed_stdin((dir / "answers.txt").string(), "xyz\nabc\nxyz\n");
  auto r = read_map();
  ::dup2(saved_stdin, 0);
  ::close(saved_stdin);
  // Drops the state of the terminal reader, so that the second read cannot be served from input
  // left over from the first.
  terminal_input::reset_for_tests();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr("Reading the set mapping 'MAP' which maps"));
  EXPECT_THAT(r.out, HasSubstr("the set 'DOM' into the set 'COD'."));
  EXPECT_THAT(r.out, HasSubstr("Expecting 3 character strings, all elements of"));
  EXPECT_THAT(values(), ElementsAre(2, 1, 2));
  // The first pass reads them back from the work file, asking nothing.
  kopa_test::open_har(rdtun, work);
  kvinc1.prelim = false;
  mzrun1.fstpas = true;
  // Wiped so that the values checked below must come from the work file and not from the first
  // read.
  values_of_test.ints[1] = {-1, -1, -1};
  r = read_map();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, testing::Not(HasSubstr("Expecting 3 character strings")));
  EXPECT_THAT(values(), ElementsAre(2, 1, 2));
  // TearDown closes data_unit, not this one.
  kopa_test::close_har(rdtun);
}

}  // namespace
