// SUBSET statements through mzniss, and the extra SUBSET checks mziss and mzssc: maps by
// names, by numbers read from a header and along chains, their failures, one execution
// per statement; kopa's sets and subsets from its example data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "files/file_open.h"
#include "header_array/classic_reads.h"
#include "model_tables/psimmod1.h"
#include "../support/set_statement_fixture.h"
#include "sets/extra_subset_statements.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

using kopa_test::trimmed;

// SUBSET statements are run on small models, and the maps, offsets or stops they leave behind are
// compared with hand-worked ones. Most tests go through run(), which writes the header file,
// prepares the model, lets the test edit the tables and then runs all statements. The tests of
// mziss and mzssc run the sets first, edit the tables and call the routine directly. All of them
// share the global tables, so a test with several cases calls TearDown and SetUp between them. The
// last tests compare kopa's example data with the files and cover passes, the linear search and
// unexpected kinds.
class SubsetStatements : public kopa_test::SetStatementTest {
 protected:
  // BIG read (a b c d e), SMALL read, a fixed set T (y1 .. y5) and the subsets given.
  auxwriter::model sets(const std::vector<std::pair<std::string, std::string>>& subsets) {
    auxwriter::model_builder b;
    b.file("IN", "old");
    // The order of these declarations gives the sets their numbers: BIG 1, SMALL 2, MID 3, T 4, T2
    // 5. Tests that edit the tables use the bare numbers, so a further set belongs after T2.
    b.read_set("BIG", "Big", 10, "IN", "BIG");
    b.read_set("SMALL", "Small", 10, "IN", "SMAL");
    b.read_set("MID", "Middle", 10, "IN", "MID");
    b.fixed_set("T", "Years", {{"y1", ""}, {"y2", ""}, {"y3", ""}, {"y4", ""}, {"y5", ""}});
    b.fixed_set("T2", "Some years", {{"y2", ""}, {"y3", ""}});
    for (const auto& [s, g] : subsets) b.subset(s, g);
    return b.take();
  }
  // The adjust function runs between prepare and the statements, since the tables must be filled
  // before they can be edited and a statement that has run does not run again. When prepare stops,
  // its outcome is returned instead, so a test that expects a stop should also check the text.
  kopa_test::outcome run(const std::vector<std::pair<std::string, std::string>>& subsets,
                         const std::vector<std::string>& small, const std::vector<std::string>& mid = {"a", "b", "c", "d"},
                         const std::map<std::string, std::vector<int32_t>>& numbers = {},
                         const std::map<std::string, std::pair<int32_t, int32_t>>& shapes = {},
                         const std::function<void()>& adjust = {}) {
    const auto in = data_file("in.har", {{"BIG", {"a", "b", "c", "d", "e"}}, {"SMAL", small}, {"MID", mid}}, numbers,
                              shapes);
    const auto p = prepare(sets(subsets), {in});
    if (p.stopped) return p;
    if (adjust) adjust();
    return run_statements();
  }
};

TEST_F(SubsetStatements, MapsByNamesIgnoreLetterCase) {
  const auto r = run({{"SMALL", "BIG"}, {"MID", "BIG"}}, {"E", "a", "C"});
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_GE(kopa_test::line_index(r, " 'SMALL' as a subset of 'BIG'"), 0) << r.out;
  // In BIG (a b c d e) the names E, a, C are found at 5, 1 and 3, in the order of SMALL.
  EXPECT_THAT(map_of(1), ElementsAre(5, 1, 3));
  EXPECT_THAT(map_of(2), ElementsAre(1, 2, 3, 4));
  // Maps lie end to end: SMALL's three entries fill places 1 to 3, MID's four start at 4, and 7
  // places are in use afterwards.
  EXPECT_EQ(wnmzcom1::tables.ssmpst(2), 4);
  EXPECT_EQ(kvinc6::kvinc6_vars.nssmp, 7);
}

TEST_F(SubsetStatements, AStatementRunsOnceAndAnEmptySmallSetTakesNoPlace) {
  ASSERT_FALSE(run({{"SMALL", "BIG"}, {"MID", "BIG"}}, {}).stopped);
  // The empty SMALL adds no entries, so MID's map starts at place 1 as if it were the first.
  EXPECT_EQ(wnmzcom1::tables.ssmpst(2), 1);
  // The second call must not even echo the statement, which shows that it returns before doing any
  // work.
  const auto again = kopa_test::run_captured([&] { mzniss(statement_of("ss", 1), errmes); });
  ASSERT_FALSE(again.stopped);
  EXPECT_EQ(again.out, "");
}

TEST_F(SubsetStatements, AnElementMissingFromTheBigSetStops) {
  // The element "a" is found, so the message has to name the second one, "zz".
  const auto r = run({{"SMALL", "BIG"}}, {"a", "zz"});
  EXPECT_THAT(r.text, HasSubstr("E-Subset declaration not satisfied"));
  EXPECT_EQ(r.exit_code, 1);
  for (const char* l : {"Must stop because set 'SMALL' is not", "  a subset of the set 'BIG'. This is because",
                        "   element 'zz' of set 'SMALL' is not", "    an element of set 'BIG'."})
    EXPECT_THAT(r.out, HasSubstr(l)) << r.out;
  // The note on sets made from quoted elements stays away here; the next test gives the set a name
  // that brings it up.
  EXPECT_THAT(r.out, testing::Not(HasSubstr("introduced by MERIX")));
}

TEST_F(SubsetStatements, AOneElementSetOfAQuotedElementGetsItsNote) {
  // The set is renamed after prepare, so only its name in the tables has the form "s@" plus the
  // element. The name and the single element together bring up the note.
  const auto r = run({{"SMALL", "BIG"}}, {"zz"}, {"a"}, {}, {}, [] { wnmzcom1::tables.stnam.set(2, "s@zz"); });
  EXPECT_THAT(r.text, HasSubstr("E-Subset declaration not satisfied"));
  EXPECT_THAT(r.out, HasSubstr("Please note that the set 's@zz' is probably a set")) << r.out;
  EXPECT_THAT(r.out, HasSubstr("\"zz\" in a statement in your MERIX Input file.")) << r.out;
}

TEST_F(SubsetStatements, MapsByElementNumbers) {
  struct number_case {
    std::vector<int32_t> values;
    std::pair<int32_t, int32_t> shape;  // rows, columns
    std::string text;                   // the stop, empty: accepted
    std::string line;
  };
  // SMALL has 3 elements and BIG 5, so three distinct numbers from 1 to 5 are needed, as a column
  // or as a row. The refused cases break one rule each: 2 given twice, next to each other or
  // apart; 6 above 5; a real matrix of 2 by 3; and two numbers instead of three.
  const std::vector<number_case> cases = {
      {{3, 1, 2}, {3, 1}, "", ""},
      {{2, 4, 5}, {1, 3}, "", ""},
      {{1, 2, 2}, {3, 1}, "E-Values not distinct", "expected numbers to be distinct,but"},
      {{2, 1, 2}, {3, 1}, "E-Values not distinct", "found two equal to 2."},
      {{1, 6, 2}, {3, 1}, "E-Value out of range", "expected numbers between one and 5"},
      {{1, 2, 3, 4, 5, 1}, {2, 3}, "E-Matrix found when vector expected", "found a matrix of size 2 by 3."},
      {{1, 2}, {2, 1}, "E-Size mismatch", "At header 'NUMS' expected 3 integers but found 2."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.values.size()));
    // Each case needs fresh tables, since the statement of the case before has already run.
    TearDown();
    SetUp();
    // Kind "n" makes the statement read its map from header NUMS of file 1 instead of comparing
    // names. The elements x, y, z do not occur in BIG, so an accepted case shows that names play
    // no part.
    const auto r = run({{"SMALL", "BIG"}}, {"x", "y", "z"}, {"a"}, {{"NUMS", c.values}}, {{"NUMS", c.shape}}, [] {
      auto& tables = wnmzcom1::tables;
      tables.sstp(1) = "n";
      tables.ssenfn(1) = 1;
      tables.ssenhd.set(1, "NUMS");
    });
    if (c.text.empty()) {
      ASSERT_FALSE(r.stopped) << r.text << r.out;
      EXPECT_THAT(map_of(1), ElementsAreArray(std::vector<int64_t>(c.values.begin(), c.values.end())));
      continue;
    }
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.out, HasSubstr(c.line)) << r.out;
  }
}

TEST_F(SubsetStatements, ImpliedSubsetsAreComposedAlongTheirChain) {
  // SMALL in MID, MID in BIG, SMALL in BIG implied.
  for (const bool compose : {false, true}) {
    SCOPED_TRACE(compose);
    TearDown();
    SetUp();
    // MID (e d b) lies in BIG at 5, 4, 2 and SMALL (d b) in MID at 2, 3. Composed, 2 leads to 4
    // and 3 to 2, giving (4, 2), the same map as by names. Both settings of the flag must
    // therefore agree.
    const auto r = run({{"SMALL", "MID"}, {"MID", "BIG"}, {"SMALL", "BIG"}}, {"d", "b"}, {"e", "d", "b"}, {}, {},
                       [compose] {
                         // Kind "s" marks the third statement as implied by the first two; the
                         // flag decides whether its map is composed along them.
                         wnmzcom1::tables.sstp(3) = "s";
                         mzdebg::debg[mzdebg::compose_implied_subsets] = compose;
                       });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_THAT(map_of(1), ElementsAre(2, 3));
    EXPECT_THAT(map_of(2), ElementsAre(5, 4, 2));
    EXPECT_THAT(map_of(3), ElementsAre(4, 2));
  }
  TearDown();
  SetUp();
  // SMALL is declared in BIG twice and the second statement is marked as implied. The first one
  // links the sets directly, so the chain has a single step, and composing insists on more than
  // one.
  const auto direct = run({{"SMALL", "BIG"}, {"SMALL", "BIG"}}, {"d"}, {"a"}, {}, {}, [] {
    wnmzcom1::tables.sstp(2) = "s";
    mzdebg::debg[mzdebg::compose_implied_subsets] = true;
  });
  EXPECT_THAT(direct.text, HasSubstr("E-Expect LEVEL>1 ThisSSTP=\"s\" case"));
}

TEST_F(SubsetStatements, BigSetsWithEqualNamesStop) {
  // SMALL is empty, so no missing element can stop the statement before the equal names in MID do.
  const auto in = data_file("in.har", {{"BIG", {"a"}}, {"SMAL", {}}, {"MID", {"a", "b", "c"}}});
  ASSERT_FALSE(prepare(sets({{"SMALL", "MID"}}), {in}).stopped);
  // Only the sets run here. The SUBSET statement has to wait until the names are edited, because
  // it runs just once.
  ASSERT_FALSE(run_statements(true, false).stopped);
  // The third element of MID, "c", becomes "A", which equals its first element "a" when letter
  // case is ignored.
  wnmzcom1::tables.stel.set(wnmzcom1::tables.stadd(3) + 2, "A");
  const auto r = kopa_test::run_captured([&] { mzniss(statement_of("ss", 1), errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Found duplicate elements in set MID"));
}

// Extra SUBSET statements of an intertemporal small set: the offset in the big set.
TEST_F(SubsetStatements, IntertemporalSubsetsLieInTheBigSetAsOneRun) {
  struct run_case {
    std::vector<std::string> small;
    std::string text;
    std::string line;
    int64_t offset;
  };
  // T holds y1 to y5. For y2, y3 the first element is at 2, so the offset is 1 and position p of
  // T2 is p + 1 of T. The other cases differ in where they fail: a gap after y2, a reversed order,
  // a later element that T lacks, and a first element that T lacks, each with its own message.
  const std::vector<run_case> cases = {
      {{"y2", "Y3"}, "", "", 1},
      {{"y2", "y4"}, "E-Not an intertemporal subset", "The elements of T2 have gaps or do not respect the order of T.", 0},
      {{"y3", "y2"}, "E-Not an intertemporal subset", "Intertemporal set T2 is not a subset of intertemporal set T.", 0},
      {{"y2", "y9"}, "E-Expected element not found", "Element 'y9' of 'T2' is not an element of 'T'.", 0},
      {{"y0", "y1"}, "E-Element not found", "Element 'y0' of 'T2' is not an element of 'T'.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.small[1]);
    TearDown();
    SetUp();
    const auto p = prepare(sets({{"T2", "T"}}), {data_file("in.har", {{"BIG", {"a"}}, {"SMAL", {"a"}}, {"MID", {"a"}}})});
    ASSERT_FALSE(p.stopped) << p.text << p.out;
    ASSERT_FALSE(run_statements(true, false).stopped);
    auto& tables = wnmzcom1::tables;
    // T2 is set 5; its two names are overwritten in place once the sets have run, so its size
    // stays 2.
    for (size_t i = 0; i < 2; ++i) tables.stel.set(tables.stadd(5) + static_cast<int64_t>(i), c.small[i]);
    const auto r = kopa_test::run_captured([&] { mziss(statement_of("ss", 1), errmes); });
    EXPECT_THAT(r.out, HasSubstr("'T2' as a subset of 'T'"));
    if (c.text.empty()) {
      ASSERT_FALSE(r.stopped) << r.text << r.out;
      EXPECT_EQ(tables.ssios(1), c.offset);
      continue;
    }
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.out, HasSubstr(c.line)) << r.out;
  }
}

TEST_F(SubsetStatements, IntertemporalSubsetsNamedFromAStemCompareTheirFirstIntegers) {
  // T covers the integers 1 to 5. T2 from 3 with size 2 covers 3 and 4, which gives offset 3 - 1 =
  // 2. From 0 it begins before T, and from 5 it ends at 6, one beyond T.
  const struct {
    int32_t small_start, small_size;
    std::string text, line;
  } cases[] = {{3, 2, "", ""},
               {0, 2, "E-Not a subset", "The first element of 'T2' is not in 'T'."},
               {5, 2, "E-Not a subset", "The last element of 'T2' is not in 'T'."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.small_start);
    TearDown();
    SetUp();
    ASSERT_FALSE(prepare(sets({{"T2", "T"}}), {data_file("in.har", {{"BIG", {"a"}}, {"SMAL", {"a"}}, {"MID", {"a"}}})})
                     .stopped);
    ASSERT_FALSE(run_statements(true, false).stopped);
    auto& tables = wnmzcom1::tables;
    // T2 keeps the names y2 and y3 in every case, which by name would give offset 1. The expected
    // 2 can therefore only come from the first integers set here.
    tables.stelstorig(5) = "i";
    tables.stist(4) = 1;  // T: periods 1 .. 5
    tables.stist(5) = c.small_start;
    tables.ssz(5) = c.small_size;
    const auto r = kopa_test::run_captured([&] { mziss(statement_of("ss", 1), errmes); });
    if (c.text.empty()) {
      ASSERT_FALSE(r.stopped) << r.text << r.out;
      EXPECT_EQ(tables.ssios(1), 2);
      continue;
    }
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_THAT(r.out, HasSubstr(c.line)) << r.out;
  }
}

// Extra SUBSET statement of a set made of the big set without a third set's elements.
TEST_F(SubsetStatements, DifferenceSetsMapTheBigSetsRemainingPositions) {
  // MID = (b d) in BIG = (a b c d e); SMALL = BIG - MID.
  const auto prepare_difference = [&](int32_t small_size, bool declare) {
    std::vector<std::pair<std::string, std::string>> subsets = {{"SMALL", "BIG"}};
    // MID's statement goes first, so SMALL's is number 2 when MID is declared and number 1 when it
    // is not. The calls below depend on this.
    if (declare) subsets.insert(subsets.begin(), {"MID", "BIG"});
    const auto in = data_file("in.har", {{"BIG", {"a", "b", "c", "d", "e"}}, {"SMAL", {"p", "q", "r"}}, {"MID", {"b", "d"}}});
    ASSERT_FALSE(prepare(sets(subsets), {in}).stopped);
    auto& tables = wnmzcom1::tables;
    const auto r = kopa_test::run_captured([&] {
      // Sets and statements run one by one so that SMALL's own SUBSET statement is left for mzssc.
      // MID's map (2, 4) is in place by then.
      for (int32_t s = 1; s <= 3; ++s) mzst("mz", statement_of("st", s), true, errmes);
      if (declare) mzniss(statement_of("ss", 1), errmes);
    });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    tables.sstp(declare ? 2 : 1) = "C";
    tables.stiscn(2) = tables.stiecn(2) = -100;
    // BIG (1) less MID (3) is what SMALL is now said to be made of.
    tables.stisin(2) = 1;
    tables.stiein(2) = 3;
    // The size is overwritten last, after three elements have been read, so a case can claim fewer
    // elements than the difference has.
    tables.ssz(2) = small_size;
  };
  prepare_difference(3, true);
  const auto r = kopa_test::run_captured([&] { mzssc(statement_of("ss", 2), errmes); });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr("'SMALL' as a subset of 'BIG'"));
  // BIG's positions 1 to 5 without MID's 2 and 4 leave 1, 3, 5. The names p, q, r are not in BIG,
  // so the map cannot come from comparing names.
  EXPECT_THAT(map_of(2), ElementsAre(1, 3, 5));

  // A small set of 2: the third remaining position is not written past its map.
  TearDown();
  SetUp();
  prepare_difference(2, true);
  // The difference still has three positions but SMALL claims two: 1 and 3 are stored, and the
  // count of 3 found against a size of 2 stops the run.
  const auto too_small = kopa_test::run_captured([&] { mzssc(statement_of("ss", 2), errmes); });
  EXPECT_THAT(too_small.text, HasSubstr("ssz(litstn) /= nfound"));
  EXPECT_EQ(too_small.exit_code, 1);
  const auto& tables = wnmzcom1::tables;
  const auto& kvinc6_vars = kvinc6::kvinc6_vars;
  EXPECT_THAT(map_of(2), ElementsAre(1, 3));
  // This is the first place after the two-entry map. It must lie outside the storage or still hold
  // 0, not the third position 5.
  const int64_t past = tables.ssmpst(2) + 2;
  EXPECT_TRUE(past > kvinc6_vars.ssmp.size() || kvinc6_vars.ssmp(past) == 0);

  TearDown();
  SetUp();
  prepare_difference(3, false);
  // Without the statement MID in BIG there is no relation to subtract by, so the same set
  // definition is refused.
  const auto undeclared = kopa_test::run_captured([&] { mzssc(statement_of("ss", 1), errmes); });
  EXPECT_THAT(undeclared.text, HasSubstr("E-Not subset"));
}

// kopa's sets and subsets on its example data: compared with the data files themselves.
class KopaSets : public kopa_test::SetStatementTest {
 protected:
  // The names at `header` of the file, as the file holds them.
  std::vector<std::string> names_on_file(const std::filesystem::path& file, const std::string& header) {
    std::vector<std::string> names;
    const auto r = kopa_test::run_captured([&] {
      int32_t unit = 0;
      qduni2("new", unit, std::string_view("TEST"), errmes);
      bool ok = false;
      opflpn(unit, file.string(), "old", "header", ok, errmes);
      // A failed ASSERT leaves only the lambda, so the caller then gets an empty list and must
      // check for it, as the test below does.
      ASSERT_TRUE(ok);
      // Room for 200 names of 12 characters; they come back padded with blanks and are trimmed
      // below.
      std::vector<std::string> arr(200, std::string(12, ' '));
      int32_t n = 0, chl = 0;
      std::string lname(70, ' ');
      getcvn(unit, header, arr, 200, 1, n, chl, lname, errmes);
      for (int32_t i = 0; i < n; ++i) names.push_back(trimmed(arr[static_cast<size_t>(i)]));
      clseq(unit, "keep", errmes);
    });
    EXPECT_FALSE(r.stopped) << r.text;
    return names;
  }
};

TEST_F(KopaSets, EverySetAndSubsetIsThatOfTheExampleData) {
  const auto data = std::filesystem::path(KOPA_TEST_DATA).parent_path().parent_path().parent_path() / "models" /
                    "kopa" / "data";
  // The order matters: set.file counts from 1 and picks its file from this list, here as well as
  // in the prepared model.
  const std::vector<std::filesystem::path> files = {data / "basedata.har", data / "regdata.har", data / "params.har"};
  const auto model = auxwriter::load_model(kopa_test::kopa_description());
  const auto p = prepare(model, files);
  ASSERT_FALSE(p.stopped) << p.text << p.out;
  const auto r = run_statements();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  end_pass();
  const auto& tables = wnmzcom1::tables;
  std::vector<std::vector<std::string>> expected;
  for (size_t s = 0; s < model.sets.size(); ++s) {
    const auto& set = model.sets[s];
    SCOPED_TRACE(set.name);
    std::vector<std::string> names;
    if (set.fixed) {
      for (const auto& e : set.elements) names.push_back(e.first);
    } else {
      // The names are read again straight from the file, so the expected values do not depend on
      // the set statements being tested.
      names = names_on_file(files[static_cast<size_t>(set.file - 1)], set.header);
      ASSERT_FALSE(names.empty());
    }
    const auto setno = static_cast<int32_t>(s + 1);
    EXPECT_EQ(tables.ssz(setno), static_cast<int32_t>(names.size()));
    EXPECT_THAT(elements(setno), ElementsAreArray(names));
    // The set's echo, then (after the notes of a file opened) its size.
    const int at = kopa_test::line_index(r, " Set '" + set.name + "'");
    ASSERT_GE(at, 0) << r.out;
    auto size_line = std::find_if(r.lines.begin() + at, r.lines.end(), [](const std::string& l) { return l.starts_with("   [Set"); });
    ASSERT_NE(size_line, r.lines.end());
    EXPECT_EQ(*size_line, "   [Set has size " + std::to_string(names.size()) + ".]");
    // Kept in set order, so the entry at set number - 1 belongs to that set when the subsets are
    // checked below.
    expected.push_back(names);
  }
  const auto lower = [](std::string s) {
    // The argument is taken as unsigned char because tolower is undefined for negative values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  // A fixed count, to be changed along with kopa's SUBSET statements; it also keeps the loop below
  // from passing with nothing to check.
  ASSERT_EQ(tables.numss, 10);
  for (int32_t k = 1; k <= tables.numss; ++k) {
    const auto& small = expected[static_cast<size_t>(tables.ssltsn(k) - 1)];
    const auto& big = expected[static_cast<size_t>(tables.ssbgsn(k) - 1)];
    SCOPED_TRACE("subset " + std::to_string(k));
    std::vector<int64_t> want;
    for (const auto& e : small) {
      // A plain linear search that ignores letter case works out each position independently of
      // the code under test, counted from 1.
      const auto it = std::find_if(big.begin(), big.end(), [&](const std::string& b) { return lower(b) == lower(e); });
      ASSERT_NE(it, big.end()) << e;
      want.push_back(it - big.begin() + 1);
    }
    EXPECT_THAT(map_of(k), ElementsAreArray(want));
  }
}

}  // namespace

namespace {

using kopa_test::trimmed;

// These tests use fixed sets only, so they need no header file and no helpers of their own.
class SubsetStatementPasses : public kopa_test::SetStatementTest {};

TEST_F(SubsetStatementPasses, PostsimStatementsRunInPostSimulationPassTwoOnly) {
  auxwriter::model_builder b;
  b.fixed_set("BIG", "", {{"a", ""}, {"b", ""}});
  b.fixed_set("SMALL", "", {{"B", ""}});
  b.subset("SMALL", "BIG");
  ASSERT_FALSE(prepare(b.take(), {}).stopped);
  auto& tables = wnmzcom1::tables;
  const int32_t ig = statement_of("ss", 1);
  // Both the statement and its subset are marked as postsim, after prepare and before anything
  // runs.
  tables.igpostsim(ig) = "y";
  tables.sspostsim(1) = "y";
  ASSERT_FALSE(run_statements().stopped);
  // The ordinary run has passed the statement over and placed no map. That must not count as its
  // one execution, since the same statement has to run below.
  EXPECT_LT(tables.ssmpst(1), 1);
  kvinc1.prelim = false;
  psimmod1.postsimpass2 = true;
  const auto r = kopa_test::run_captured([&] { mzniss(ig, errmes); });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr("'SMALL' as a subset of 'BIG'"));
  // "B" matches the second element of BIG, again without regard to letter case.
  EXPECT_THAT(map_of(1), ElementsAre(2));
}

TEST_F(SubsetStatementPasses, TheLinearCrossCheckAgreesWithTheHashedLookUp) {
  auxwriter::model_builder b;
  b.fixed_set("BIG", "", {{"a", ""}, {"b", ""}, {"c", ""}});
  b.fixed_set("SMALL", "", {{"C", ""}, {"a", ""}});
  b.fixed_set("OTHER", "", {{"a", ""}, {"z", ""}});
  b.subset("SMALL", "BIG");
  b.subset("OTHER", "BIG");
  ASSERT_FALSE(prepare(b.take(), {}).stopped);
  // The flag adds a linear search beside the hashed look-up. Both must agree on elements found (C
  // at 3, a at 1) and on the missing z.
  mzdebg::debg[mzdebg::linear_subset_search] = true;
  const auto r = run_statements();
  // The run stops at the second statement, but the first has placed its map by then, so it can
  // still be checked.
  EXPECT_THAT(map_of(1), ElementsAre(3, 1));
  EXPECT_THAT(r.text, HasSubstr("E-Subset declaration not satisfied"));
  EXPECT_THAT(r.out, HasSubstr("element 'z' of set 'OTHER' is not")) << r.out;
}

TEST_F(SubsetStatementPasses, UnexpectedKindsStop) {
  auxwriter::model_builder b;
  b.fixed_set("BIG", "", {{"a", ""}});
  b.fixed_set("SMALL", "", {{"a", ""}});
  b.subset("SMALL", "BIG");
  ASSERT_FALSE(prepare(b.take(), {}).stopped);
  ASSERT_FALSE(run_statements(true, false).stopped);
  auto& tables = wnmzcom1::tables;
  // The kind is changed once the sets have run, so the stop comes from the SUBSET statement
  // itself.
  tables.sstp(1) = "q";
  const auto kind = kopa_test::expect_captured_stop([&] { mzniss(statement_of("ss", 1), errmes); });
  EXPECT_THAT(kind.text, HasSubstr("E-Unexpected ThisSSTP: q"));
  const auto statement = kopa_test::expect_captured_stop([&] { mzniss(statement_of("st", 1), errmes); });
  EXPECT_THAT(statement.text, HasSubstr("E-Expect subset"));
  // A statement of the wrong sort ends with exit code 4, while the stops on bad data above end
  // with 1.
  EXPECT_EQ(statement.exit_code, 4);
}

}  // namespace
