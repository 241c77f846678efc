// SET statements through mzst: sizes, places and names of sets read from data files, of
// fixed sets and of sets built from others, the checks of names read from files, a second pass, size stops.
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_tables/psimmod1.h"
#include "../support/set_statement_fixture.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::names_header;
using kopa_test::trimmed;

// Runs SET statements on small models and checks sizes, addresses and names in the tables. A test
// writes its data files, hands them to prepare with the model, may alter table entries or
// switches, and then either runs all the statements or calls mzst for a single one. Fixed names
// are in the tables before the first statement; a set that gets its names later is put in its
// place in set order and the fixed blocks behind it move up.
class SetStatements : public kopa_test::SetStatementTest {
 protected:
  // SRC fixed (2), COM read (bound 10) from IN, REG fixed (3), IND read (bound 5).
  static auxwriter::model three_kinds() {
    // Fixed and read sets alternate, so REG's names have to move when COM gets its own, while
    // SRC's stay where they are.
    auxwriter::model_builder b;
    b.file("IN", "old");
    b.fixed_set("SRC", "Sources", {{"dom", "Domestic"}, {"imp", ""}});
    b.read_set("COM", "Commodities", 10, "IN", "COM");
    b.fixed_set("REG", "Regions", {{"North", "Northern region"}, {"South", ""}, {"West", ""}});
    b.read_set("IND", "Industries", 5, "IN", "IND");
    return b.take();
  }
  // three_kinds with COM's names from the file as given.
  kopa_test::outcome run_with_com(const std::vector<std::string>& com, bool sertab = true) {
    // COM's strings are stored 40 characters long, which leaves room for a long name behind the
    // short one.
    const auto in = data_file("in.har", {{"COM", com, 40}, {"IND", {"agr", "mfg"}}});
    const auto p = prepare(three_kinds(), {in});
    // A stop during preparation is returned as it is, so callers need check just one outcome.
    if (p.stopped) return p;
    return run_statements(sertab);
  }
};

TEST_F(SetStatements, SetsReadFromFilesArePlacedInSetOrderBeforeLaterFixedSets) {
  const auto r = run_with_com({"Food::Food items", "Agri:::Agriculture", "Manuf"});
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  const auto& tables = wnmzcom1::tables;
  for (const char* line : {" Set 'SRC'", " Set 'COM'", "   [Set has size 3.]", " Set 'IND'", "   [Set has size 2.]"})
    EXPECT_GE(kopa_test::line_index(r, line), 0) << line << "\n" << r.out;
  EXPECT_THAT(elements(1), ElementsAre("dom", "imp"));
  EXPECT_THAT(elements(2), ElementsAre("Food", "Agri", "Manuf"));
  // A long name can follow colons in the string. After two colons it keeps the short name and one
  // colon in front, after three it stands alone, and with no colon the short name is used.
  EXPECT_THAT(long_elements(2), ElementsAre("Food:Food items", "Agriculture", "Manuf"));
  // REG's fixed names moved up behind COM; IND follows them.
  EXPECT_THAT(elements(3), ElementsAre("North", "South", "West"));
  EXPECT_THAT(long_elements(3), ElementsAre("Northern region", "South", "West"));
  EXPECT_THAT(elements(4), ElementsAre("agr", "mfg"));
  EXPECT_EQ(tables.stadd(2), 3);
  EXPECT_EQ(tables.stadd(3), 6);
  EXPECT_EQ(tables.stadd(4), 9);
  // The sizes 2, 3, 3 and 2 give the starts 1, 3, 6 and 9 and the last position 10, with no gaps.
  EXPECT_EQ(kvinc1.tpstel, 10);
  // The bounds 10 and 5 of the read sets have given way to the sizes found.
  for (int32_t s = 1; s <= 4; ++s) EXPECT_EQ(tables.stszub(s), tables.ssz(s)) << "set " << s;
}

// A set read with no elements takes no room: the fixed names placed after it stay whole.
TEST_F(SetStatements, ASetWithoutElementsLeavesTheLaterSetsNamesWhole) {
  const auto r = run_with_com({});
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_GE(kopa_test::line_index(r, "   [Set has size 0.]"), 0) << r.out;
  EXPECT_TRUE(elements(2).empty());
  EXPECT_THAT(elements(1), ElementsAre("dom", "imp"));
  EXPECT_THAT(elements(3), ElementsAre("North", "South", "West"));
  EXPECT_THAT(long_elements(3), ElementsAre("Northern region", "South", "West"));
  EXPECT_THAT(elements(4), ElementsAre("agr", "mfg"));
  EXPECT_EQ(wnmzcom1::tables.ssz(2), 0);
  // 2 + 0 + 3 + 2 names: the declared bound of 10 leaves no trace.
  EXPECT_EQ(kvinc1.tpstel, 7);
}

TEST_F(SetStatements, ALaterPassPrintsNothingAndChangesNothing) {
  ASSERT_FALSE(run_with_com({"a", "b"}).stopped);
  // Taken after the first pass has moved and filled the blocks, so any further move would show in
  // the comparison.
  const auto before = wnmzcom1::tables.stel.data();
  // These two switches say that the preliminary pass is over, so the statements must neither print
  // nor store again.
  kvinc1.prelim = false;
  kvinc1.didpre = true;
  const auto r = run_statements();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(wnmzcom1::tables.stel.data(), before);
}

TEST_F(SetStatements, NamesFromFilesAreChecked) {
  struct check_case {
    std::vector<std::string> names;
    bool strict;
    std::string text;                // the stop, empty: accepted
    std::vector<std::string> lines;  // in the output
  };
  // Duplicate and blank names are refused even with strict false. The rules on letters and digits
  // depend on it: "1abc" passes without it and stops with it. Duplicates are found ignoring case,
  // and the message shows the first spelling, "Abc" for the pair "Abc" and "aBC".
  const std::vector<check_case> cases = {
      {{"Abc", "x", "aBC"}, false, "E-Duplicate names",
       {"Element numbers 1 and 3 are the same 'Abc' (ignoring case).", "This is not allowed."}},
      {{"x", " "}, false, "E-One name blank", {"Element name number 2 is all blanks."}},
      {{"1abc"}, true, "E-Illegal element name (MERIX style)",
       {"Element number 1 \"1abc\" does not begin with a letter.", "This is normally not allowed.",
        "If you wish to use this element name, add the statement", "\"set elements read style = flexible ;\"",
        "to your Command file.", "4.6.9"}},
      {{"1abc", "a-b"}, false, "", {}},
      {{"ok", "ab-c"}, true, "E-Illegal element name (MERIX style)",
       {"Element number 2 \"ab-c\" contains character \"-\".",
        "Normally characters must be letters, digits, \"_\" or \"@\"."}},
      {{"AB$"}, true, "E-Illegal element name (MERIX style)", {"contains character \"$\"."}},
      {{"a b"}, true, "E-Illegal element name (MERIX style)",
       {"Element number 1 \"a b\" has a space in its name.", "Normally characters must be letters"}},
      {{"Ok_1@x"}, true, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.back());
    TearDown();
    SetUp();
    const auto r = run_with_com(c.names, c.strict);
    if (c.text.empty()) {
      EXPECT_FALSE(r.stopped) << r.text << r.out;
      continue;
    }
    EXPECT_TRUE(r.stopped);
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_EQ(r.exit_code, 1);
    for (const auto& l : c.lines) EXPECT_THAT(r.out, HasSubstr(l)) << r.out;
  }
}

TEST_F(SetStatements, CountsAreCheckedBeforeANameIsStored) {
  const auto in = data_file("in.har", {{"COM", {"a", "b", "c"}}, {"IND", {"x"}}});
  ASSERT_FALSE(prepare(three_kinds(), {in}).stopped);
  auto& tables = wnmzcom1::tables;
  // COM of fixed size 2 but three names on file.
  tables.stszst(2) = "f";
  // Together with the fixed-size code above this allows exactly 2 names, while the file has 3.
  tables.stszub(2) = 2;
  const auto r = run_statements();
  EXPECT_THAT(r.text, HasSubstr("E-Unexpected number of names"));
  EXPECT_THAT(r.out, HasSubstr("At header 'COM' expected 2 names but found 3.")) << r.out;
  // REG's names, moved up behind COM's two places, are intact.
  EXPECT_EQ(tables.stadd(3), 5);
  // REG starts at 1 + 2 + 2 = 5, so a third COM name stored before the count was checked would
  // have replaced "North".
  EXPECT_EQ(trimmed(tables.stel(5)), "North");
}

TEST_F(SetStatements, SizeBoundsHoldWhenSizesMayNotPassThem) {
  ASSERT_FALSE(prepare(three_kinds(), {data_file("in.har", {{"COM", {"a", "b", "c"}}, {"IND", {"x"}}})}).stopped);
  wnmzcom1::tables.stszub(2) = 2;
  // With this switch off the declared size is a hard limit, and 3 names against 2 places stop the
  // run.
  kvinc1.runtsz = false;
  const auto r = run_statements();
  EXPECT_THAT(r.text, HasSubstr("E-Too many names"));
  EXPECT_THAT(r.out, HasSubstr("At header 'COM' expected at most 2 names but found 3.")) << r.out;
  TearDown();
  SetUp();
  ASSERT_FALSE(prepare(three_kinds(), {data_file("in.har", {{"COM", {"a", "b", "c"}}, {"IND", {"x"}}})}).stopped);
  wnmzcom1::tables.stszub(2) = 2;
  // The same model and file with the switch left as the fixture sets it: the set grows past its
  // bound to size 3.
  const auto accepted = run_statements();
  ASSERT_FALSE(accepted.stopped) << accepted.text << accepted.out;
  EXPECT_EQ(wnmzcom1::tables.ssz(2), 3);
}

// Strings of no characters take no room on the file, so a short file could claim any
// count of them: such a header is refused before a table is sized by its count.
TEST_F(SetStatements, NamesOfNoCharactersAreRefusedBeforeTheirCountIsUsed) {
  const auto in = data_file("in.har", {{"IND", {"x"}}});
  {
    // COM by hand (the writer refuses strings of no characters): name, main record
    // (character, full, 3 strings of length 0), one data record of 3 strings.
    std::ofstream f(in, std::ios::binary | std::ios::app);
    const auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // A record is its payload between two copies of its length in bytes, which the reader needs to
    // step over it.
    const auto record = [&](const std::string& payload) {
      f << i32(static_cast<int32_t>(payload.size())) << payload << i32(static_cast<int32_t>(payload.size()));
    };
    record("COM ");
    // The last two integers are the claimed count, 3, and the string length, 0. The text before
    // them takes 80 characters, so the payload is 92 bytes.
    record("    1CFULL" + std::string(70, ' ') + i32(2) + i32(3) + i32(0));
    record("    " + i32(1) + i32(3) + i32(3));
  }
  ASSERT_FALSE(prepare(three_kinds(), {in}).stopped);
  // Remembered so that the end of the test can show that the element tables were not resized for
  // the claimed count.
  const int32_t mmel = wnmzcom1::tables.mmel;
  const auto r = run_statements();
  ASSERT_TRUE(r.stopped);
  EXPECT_THAT(r.text, HasSubstr("E-Element names of length zero"));
  EXPECT_THAT(r.out, HasSubstr("Header 'COM' holds 3 strings of no characters: they cannot be element names.")) << r.out;
  EXPECT_EQ(wnmzcom1::tables.mmel, mmel);
}

TEST_F(SetStatements, SizeFromAnIntegerCoefficient) {
  auxwriter::model_builder b;
  b.fixed_set("T", "Time", {{"t1", ""}});
  b.coefficient("NT", "Periods", {});
  ASSERT_FALSE(prepare(b.take(), {}).stopped);
  auto& tables = wnmzcom1::tables;
  // From here T is turned by hand into a set whose size comes from coefficient 1 and whose
  // elements are undetermined.
  tables.stszst(1) = "c";
  tables.stszcn(1) = 1;
  tables.stelst(1) = "u";
  tables.stelstorig(1) = "u";
  tables.stadd(1) = 0;
  // Together with the address of 0, this takes away the block that the listed element t1 was given
  // at start-up.
  kvinc1.tpstel = 0;
  tables.cstp(1) = 'i';
  ASSERT_TRUE(tables.kvintvectargetarr(1).vector.try_allocate(1));
  // The coefficient's single value is the size the statement must find.
  tables.kvintvectargetarr(1).vector(1) = 7;
  tables.csisallocated(1) = true;
  integers_held_by_test();
  const auto r = run_statements();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr("[Set has size 7.]"));
  EXPECT_EQ(tables.ssz(1), 7);
  // Just the flag is cleared and the vector stays, so the stop proves that mzst goes by the flag.
  tables.csisallocated(1) = false;
  // The size is taken back, so that the statement has to work it out again and meets the missing
  // coefficient.
  tables.ssz(1) = -1;
  const auto unallocated = kopa_test::expect_captured_stop([&] { mzst("mz", statement_of("st", 1), true, errmes); });
  EXPECT_THAT(unallocated.text, HasSubstr("E-Coeff not allocated"));
}

TEST_F(SetStatements, UnexpectedLettersAndKindsStop) {
  struct letter_case {
    std::string sttp, stszst;
    int32_t code;
    std::string text, line;
  };
  // The rows alter COM, the second set. The first two combine letters that match no known kind of
  // set, and the message lists them, with "r" as COM's own element code. The other two pair a
  // composition code with a type it does not go with: -140, used for a product in a later test,
  // with "i", and -100 with "n".
  const std::vector<letter_case> cases = {
      {"n", "x", 0, "E-Unexpected TYPE, SZST and/or ELST", "TYPE=\"n\", SZST=\"x\""},
      {"q", "e", 0, "E-Unexpected TYPE, SZST and/or ELST", "ELST=\"r\""},
      {"i", "e", -140, "E-Unexpected ISCOMP/SETCND,TYPE", ""},
      {"n", "e", -100, "E-Expected simple KU set complement", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    ASSERT_FALSE(prepare(three_kinds(), {data_file("in.har", {{"COM", {"a"}}, {"IND", {"x"}}})}).stopped);
    auto& tables = wnmzcom1::tables;
    tables.sttp(2) = c.sttp;
    tables.stszst(2) = c.stszst;
    tables.stiscn(2) = tables.stiecn(2) = c.code;
    // mzst is called for COM's statement alone, so the stop cannot come from another set.
    const auto r = kopa_test::expect_captured_stop([&] { mzst("mz", statement_of("st", 2), true, errmes); });
    EXPECT_THAT(r.text, HasSubstr(c.text));
    // Inconsistent tables count as an internal error, exit code 4, whereas wrong names in a data
    // file give 1.
    EXPECT_EQ(r.exit_code, 4);
    if (!c.line.empty()) {
      EXPECT_THAT(r.out, HasSubstr(c.line)) << r.out;
    }
  }
}

// Every kind of built set through its SET statement, in model order, with the fixed
// set at the end moved up behind them all.
TEST_F(SetStatements, BuiltSetsGetTheirSizesAndNames) {
  auxwriter::model_builder b;
  b.file("IN", "old");
  b.read_set("COM", "", 10, "IN", "COM");
  b.fixed_set("REG", "", {{"N", "North"}, {"S", ""}});
  b.intertemporal_set("T", "", "p", 1, 3);
  b.expression_set("BOTH", "", {"COM", "u", "REG"});
  b.product_set("CR", "", "COM", "REG");
  b.equal_set("PLAIN", "", "T");
  b.undetermined_set("U", "", 1);
  b.expression_set("REST", "", {"COM", "-", "U"}, true);
  b.fixed_set("LAST", "", {{"z", ""}});
  const auto in = data_file("in.har", {{"COM", {"c1", "c2"}}});
  ASSERT_FALSE(prepare(b.take(), {in}).stopped);
  const auto r = run_statements();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  struct expected {
    int32_t set;
    int32_t size;
    std::vector<std::string> names;
  };
  // In the product the first set runs fastest: c1_N, c2_N, then c1_S, c2_S. PLAIN is a copy of the
  // intertemporal T and loses the brackets, p[1] becoming p1. Sets 7 and 8 are left out, as their
  // elements are undetermined.
  const std::vector<expected> sets = {
      {1, 2, {"c1", "c2"}},
      {2, 2, {"N", "S"}},
      {3, 3, {"p[1]", "p[2]", "p[3]"}},
      {4, 4, {"c1", "c2", "N", "S"}},
      {5, 4, {"c1_N", "c2_N", "c1_S", "c2_S"}},
      {6, 3, {"p1", "p2", "p3"}},
      {9, 1, {"z"}},
  };
  const auto& tables = wnmzcom1::tables;
  for (const auto& e : sets) {
    SCOPED_TRACE(trimmed(tables.stnam(e.set)));
    EXPECT_EQ(tables.ssz(e.set), e.size);
    // After the statement the bound equals the size, also for COM, which was declared with 10.
    EXPECT_EQ(tables.stszub(e.set), e.size);
    EXPECT_EQ(elements(e.set), e.names);
  }
  EXPECT_EQ(tables.stist(3), 1);
  EXPECT_THAT(long_elements(4), ElementsAre("c1", "c2", "North", "S"));
  // The undetermined complement has a size and no block.
  EXPECT_EQ(tables.ssz(8), 1);
  EXPECT_EQ(tables.stadd(8), 0);
  // LAST has one element and is the last set, so its start is also the last position in use.
  EXPECT_EQ(tables.stadd(9), kvinc1.tpstel);
  for (const char* line : {" Set 'CR'", "   [Set has size 4.]", "   [Converting intertemporal set to non-intertemporal]",
                           " Set 'REST'", "   [Set has size 1.]"})
    EXPECT_GE(kopa_test::line_index(r, line), 0) << line << "\n" << r.out;
}

TEST_F(SetStatements, AProductTooLargeForASetStops) {
  const auto in = data_file("in.har", {{"COM", {"a"}}, {"IND", {"x"}}});
  ASSERT_FALSE(prepare(three_kinds(), {in}).stopped);
  auto& tables = wnmzcom1::tables;
  // 70000 times 40000 is 2800000000, more than the 2147483647 a 32-bit integer can hold. The
  // message must show the true product, so it has to be formed in a wider type.
  tables.ssz(1) = 70000;
  tables.ssz(3) = 40000;
  // COM is made a product of sets 1 and 3 by hand. No names exist for the sizes claimed above, so
  // the stop has to come before an element is touched.
  tables.stiscn(2) = tables.stiecn(2) = -140;
  tables.stisin(2) = 1;
  tables.stiein(2) = 3;
  tables.stelstorig(2) = "p";
  const auto r = kopa_test::expect_captured_stop([&] { mzst("mz", statement_of("st", 2), true, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Set too large"));
  EXPECT_THAT(r.out, HasSubstr("would have 2800000000 elements")) << r.out;
}

TEST_F(SetStatements, APostSimulationRerunKeepsItsBlockOnlyAtTheSameSize) {
  const auto in = data_file("in.har", {{"COM", {"a", "b"}}, {"IND", {"x"}}});
  ASSERT_FALSE(prepare(three_kinds(), {in}).stopped);
  ASSERT_FALSE(run_statements().stopped);
  auto& tables = wnmzcom1::tables;
  // Marks COM's statement as one of the post-simulation part, which is run again in the pass
  // switched on below.
  tables.igpostsim(statement_of("st", 2)) = "y";
  kvinc1.prelim = false;
  psimmod1.postsimpass2 = true;
  end_pass();
  const auto same = kopa_test::run_captured([&] { mzst("mz", statement_of("st", 2), true, errmes); });
  ASSERT_FALSE(same.stopped) << same.text << same.out;
  // Two names again, so the block keeps its start at 3 and is filled in place.
  EXPECT_EQ(tables.stadd(2), 3);
  EXPECT_THAT(elements(2), ElementsAre("a", "b"));
  // The file now holds three names: they would run into REG's block.
  const auto in3 = data_file("in3.har", {{"COM", {"a", "b", "c"}}, {"IND", {"x"}}});
  // The file name is exchanged in the table, in its full 512-character field, so the model itself
  // stays as it was.
  tables.afn(1, 1) = fixed_field::fit(in3.string(), 512);
  end_pass();
  const auto grown = kopa_test::expect_captured_stop([&] { mzst("mz", statement_of("st", 2), true, errmes); });
  EXPECT_THAT(grown.text, HasSubstr("E-Set size changed"));
  // Three names from position 3 would reach position 5, where REG begins; the stop must come
  // before that one is written.
  EXPECT_EQ(trimmed(tables.stel(5)), "North");
}

}  // namespace
