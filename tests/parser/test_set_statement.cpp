// The SET statement: sound statements with the set's row and its element records, and
// the errors with their explanations.
#include <string>
#include <vector>

#include "command_file/kvinc1.h"
#include "core/unit_io.h"
#include "model_tables/set_expression_tables.h"
#include "coefficients/token_records.h"
#include "parser/set_statement.h"
#include "parser/subset_statement.h"
#include "parser_fixture.h"

namespace {

// Gives the SET handler a model to refer to: one set, a Header Array file and a text file, and
// three coefficients of which only NREG, an integer without arguments, may serve as a set size.
// The parsed statements add to the same tables, so the order of parse calls fixes the set numbers.
class SetStatementTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    open_inf();
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allst("p", 20, errmes);
    mzbas1::mzantermnsing(20, errmes);
    wnmzcom1::wnalfl("p", 5, errmes);
    wnmzcom1::allcs(5, errmes);
    // COM takes row 1, so the first set a test defines gets row 2.
    tables.numst = 1;
    tables.stnam.set(1, "COM");
    tables.numfl = 2;
    tables.fllnam.set(1, "IN1");
    tables.fltyp.set(1, "old");
    tables.flfm.set(1, "h");
    tables.fllnam.set(2, "TXT");
    tables.fltyp.set(2, "old");
    tables.flfm.set(2, "t");
    tables.numcs = 3;
    // Name, type, number of arguments and the value for csdif. REAL has the wrong type for a set
    // size and VEC the wrong number of arguments.
    const std::vector<std::tuple<std::string, char, int32_t, int32_t>> cs = {
        {"NREG", 'i', 0, 0}, {"REAL", 'r', 0, 0}, {"VEC", 'i', 1, 0}};
    for (int32_t c = 1; c <= 3; ++c) {
      // The list counts from 0 and the table columns from 1.
      tables.csnam.set(c, std::get<0>(cs[c - 1]));
      tables.cstp(c) = std::get<1>(cs[c - 1]);
      tables.csnind(c) = std::get<2>(cs[c - 1]);
      tables.csdif(c) = std::get<3>(cs[c - 1]);
      tables.cspostsim(c) = 'n';
    }
    // The element work file: records of 52 characters.
    wnsdec::state.eltun = open_element_file("work.el2");
  }
  // Renews only the verdicts and the error counts. The tables, tpstel and the element work file
  // carry over, so a set from one call can be used in the next. The results are left in out, eof
  // and tpstel.
  kopa_test::outcome parse(const std::string& text) {
    auto& wnsdec_state = wnsdec::state;
    wnsdec_state.qdok = wnsdec_state.semok = wnsdec_state.qdsyok = true;
    wnsdec_state.nsyer = wnsdec_state.nsmer = 0;
    store({"xset " + text});
    const auto cm = statement(1, 5);
    return kopa_test::run_captured([&] { wnsst(eof, tpstel, out, cm, errmes); });
  }
  // Reads element names back from the work file, one record for each element. The name is in the
  // first 12 of the record's 52 characters, padded with blanks.
  std::vector<std::string> elements(int32_t first, int32_t count) {
    std::vector<std::string> names;
    std::string rec(52, ' ');
    for (int32_t k = 0; k < count; ++k) {
      wngtrc(wnsdec::state.eltun, first + k, rec, errmes);
      names.push_back(std::string(fixed_field::rtrim(rec.substr(0, 12))));
    }
    return names;
  }
  bool eof = false;
  // The number of the last record in use. The handler adds to it, so the first element written by
  // a test goes to record 11.
  int32_t tpstel = 10;  // records of the model's own sets
  wnsdec::set_statement_t out;
};

}  // namespace

TEST_F(SetStatementTest, SoundStatementsGiveTheSetItsRowAndElements) {
  // What the set's row and the handed-over details should hold after one statement. An empty list
  // of names means that the statement writes no element records.
  struct set_case {
    std::string text;
    std::string type, elst;
    char szst;
    int32_t szub;
    std::vector<std::string> names;  // element records written
  };
  // The size comes from whatever the statement gives: a number, a coefficient, the listed elements
  // or a range. s6 has three single names and c01 to c03, so 6; its "or" is stored in capitals
  // because the lexer delivers operator words that way. In s7 the digits grow, c8, c9, c10, and
  // with x that makes 4. p[0] to p[4] is 5 elements, but an intertemporal range writes no records.
  // The end of t2 depends on NREG, so its row holds the stated maximum of 20.
  const std::vector<set_case> cases = {
      {"s1 size 5 ;", "n", "u", 'f', 5, {}},
      {"s2 #Label# maximum size 7 size NREG ;", "n", "u", 'c', 7, {}},
      {"s3 size nreg ;", "n", "u", 'c', 0, {}},
      {"s4 read elements from file in1 header \"COM\" ;", "n", "r", 'e', 0, {}},
      {"s5 size 3 read elements from file in1 header \"COM\" ;", "n", "r", 'f', 3, {}},
      {"s6 (a, b, or, c01 - c03) ;", "n", "f", 'f', 6, {"a", "b", "OR", "c01", "c02", "c03"}},
      {"s7 (c8 - c10, x) ;", "n", "f", 'f', 4, {"c8", "c9", "c10", "x"}},
      {"(intertemporal) t1 (p[0] - p[4]) ;", "i", "i", 'f', 5, {}},
      {"(intertemporal) t2 maximum size 20 (p[1] - p[NREG - 1]) ;", "i", "i", 'i', 20, {}},
      {"(non_intertemporal) s8 (x) ;", "n", "f", 'f', 1, {"x"}},
  };
  auto& tables = wnmzcom1::tables;
  for (const auto& c : cases) {
    // Kept for each case, because tpstel goes on growing through the loop and stadd is checked
    // relative to it.
    const int32_t before = tpstel;
    const auto r = parse(c.text);
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    EXPECT_EQ(r.out, "") << c.text;
    // A new set always takes the row after the last one, so the returned number and the count must
    // agree.
    ASSERT_EQ(out.tbn, tables.numst) << c.text;
    const int32_t n = out.tbn;
    EXPECT_EQ(tables.sttp(n), c.type) << c.text;
    EXPECT_EQ(tables.stelst(n), c.elst) << c.text;
    EXPECT_EQ(out.szst, c.szst) << c.text;
    EXPECT_EQ(tables.stszub(n), c.szub) << c.text;
    EXPECT_EQ(tpstel - before, static_cast<int32_t>(c.names.size())) << c.text;
    if (!c.names.empty()) {
      EXPECT_EQ(tables.stadd(n), before + 1) << c.text;
      EXPECT_EQ(elements(before + 1, static_cast<int32_t>(c.names.size())), c.names) << c.text;
    }
  }
  EXPECT_EQ(tables.numst, 1 + static_cast<int32_t>(cases.size()));
  // The details handed to the checking run.
  EXPECT_EQ(fixed_field::rtrim(tables.stlb(3)), "Label");
  EXPECT_EQ(tables.numst, 11);
  parse("s9 read elements from file in1 header \"COM\" ;");
  // The file's row in the file table: IN1 is row 1, found although the statement writes it in
  // small letters.
  EXPECT_EQ(out.elfn, 1);
  EXPECT_EQ(out.elhd, "COM ");
  parse("(intertemporal) t3 (q[1] - q[NREG - 1]) ;");
  // Each end of the range is a coefficient's row plus a constant, with row 0 for no coefficient.
  // q[1] gives 0 and 1; q[NREG - 1] gives row 1, where NREG stands, and -1.
  EXPECT_EQ((std::vector<int32_t>{out.iscn, out.isin, out.iecn, out.iein}), (std::vector<int32_t>{0, 1, 1, -1}));
  EXPECT_EQ(out.szst, 'i');
  EXPECT_EQ(out.istm, "q     ");
}

// A refused statement must leave no trace: no table row, no advance of the record count, and set
// number 0 for the caller. Because of this every case can use the name s again.
TEST_F(SetStatementTest, ErrorsAreExplainedAndNothingIsCommitted) {
  struct error_case {
    std::string text;
    std::vector<std::string> explanations;
  };
  // Some numbers worked out: in (A, a1 - a3, A2) the elements are A, a1, a2, a3, A2, so a2 and A2
  // clash as numbers 3 and 5. p[0] to p[10] is 11 elements against a stated size of 5. In a range
  // the digits must have the same width or no leading zeros: c1 - c09 fails, while c8 - c10 in the
  // test above is sound.
  const std::vector<error_case> cases = {
      {"s ;", {" Looking for information, 'MAXIMUM', 'SIZE' or '('."}},
      {"com size 2 ;", {"  This has already been used as a set."}},
      {"s maximum size 5 ;", {" Expecting 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."}},
      {"s size 3 (a, b, c) ;", {" Expecting ';' or 'READ ELEMENTS FROM ...'."}},
      {"s size 1234567890 ;", {"  Set sizes are restricted to 9 characters."}},
      {"s size 0 ;", {"  At present, size zero is not allowed."}},
      {"s size 2.5 ;", {"  Set sizes cannot contain a decimal point."}},
      {"s size real ;", {"  This is not an integer coefficient."}},
      {"s size vec ;", {"  Set size coefficients must have no arguments."}},
      {"s size none ;", {"  Unknown coefficient."}},
      {"s #a# #b# size 2 ;", {"  More than one lot of information given.  All but the first are ignored."}},
      {"(intertemporal) s read elements from file in1 header \"COM\" ;",
       {"  \"READ ELEMENTS\" is not allowed for intertemporal sets."}},
      {"(foo) s size 3 ;", {"  Unexpected SET qualifier. Expected 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'."}},
      {"sum size 3 ;", {"  SUM is reserved as an operator. It cannot be used as a SET name."}},
      {"s read elements from file txt header \"COM\" ;",
       {"  Header Array file expected.", "  Header specified but file is not Header Array file."}},
      {"s read values from file in1 ;", {"  Expecting 'ELEMENTS'."}},
      {"s (A, a1 - a3, A2) ;",
       {"  The same name (ignoring case) \"a2\" has been used for", "   element numbers 3 and 5 in this set."}},
      {"s (c5 - c5) ;", {"  After the common stem, expected first integer to be less than the second."}},
      {"s (a1 - b2) ;", {"  Element names before and after this have no common stem."}},
      {"s (c1x - c9) ;", {"  Expected digits only after common stem in names before and after this."}},
      {"s (c1 - c09) ;",
       {"  Digits before and after the common stem do not match.", "    Expected 'c1 - c9'"}},
      {"s (c001 - c10) ;",
       {"  Digits before and after the common stem do not match.", "    Expected 'c1 - c10' or 'c01 - c10'"}},
      {"s (c1 - c2147483647) ;", {"  This range has more elements than the element work file can hold."}},
      {"s (\"a\") ;", {"  Quoted strings not allowed as set elements."}},
      {"s (12 - 15) ;", {"  Set element names must begin with a letter."}},
      {"s (a b) ;", {" Expecting ',' or '-' or ')' as part of list of fixed set elements."}},
      {"(intertemporal) t size 5 (p[0] - p[10]) ;",
       {"  Number of elements 11 does not agree with set size 5 specified."}},
      {"(intertemporal) t (p[0] - q[10]) ;", {"  Intertemporal elements stems are different."}},
      {"(intertemporal) t (longstem[0]) ;", {"  Intertemporal element stem names are restricted to 6 characters."}},
      {"(intertemporal) t (p[0] - p[real]) ;", {"  This is not an integer coefficient."}},
      {"(intertemporal) t (p[0) ;", {" Expecting ']' as part of intertemporal element specification."}},
      {"(intertemporal) t size 3 ;", {" Expecting '(', 'SIZE <coef>' or 'READ ELEMENTS FROM ...'.",
                                      " Expecting '(', ';' or 'READ ELEMENTS FROM ...'."}},
  };
  auto& tables = wnmzcom1::tables;
  for (const auto& c : cases) {
    const auto r = parse(c.text);
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    EXPECT_EQ(out.tbn, 0) << c.text;
    EXPECT_EQ(tables.numst, 1) << c.text;
    // The record count matters even when elements were already read before the error, as in (a b):
    // the next set has to start at record 11 again.
    EXPECT_EQ(tpstel, 10) << c.text;
    EXPECT_FALSE(wnsdec::state.qdok) << c.text;
    bool any = false;
    // One match is enough, which the last case needs: it lists two wordings and either will do.
    for (const auto& e : c.explanations) any = any || kopa_test::line_index(r, e) >= 0;
    EXPECT_TRUE(any) << c.text << "\n" << r.out;
  }
  // The text ends before ";".
  parse("s (a,");
  EXPECT_TRUE(eof);
}

// Runs in three stages that share the tables: accepted subset statements, refused ones, and then
// wnaddss working out what follows from the accepted rows. Row numbers in the later stages depend
// on the earlier ones.
TEST_F(SetStatementTest, SubsetStatementsAndTheSubsetsTheyImply) {
  auto& tables = wnmzcom1::tables;
  wnmzcom1::allss("p", 20, errmes);
  wnmzcom1::allig(20, errmes);
  tables.stpostsim.set(1, "n");
  // With COM in row 1 these become sets 2 to 10 in the order given: big 2, small 3, tiny 4, other
  // 5, n1 6, n2 7, t1 8, t2 9, t3 10. The subset checks below use these numbers.
  for (const std::string set : {"big (a, b, c1 - c3) ;", "small (c2, a) ;", "tiny (a) ;", "other (x, a) ;",
                                "n1 size 3 ;", "n2 size 2 ;", "(intertemporal) t1 (p0, p1, p2) ;",
                                "(intertemporal) t2 (p0, p2) ;", "(intertemporal) t3 (p[0] - p[5]) ;"}) {
    const auto r = parse(set);
    ASSERT_GT(out.tbn, 0) << set << "\n" << r.out;
    tables.stpostsim.set(out.tbn, "n");
  }
  // Parses one subset statement with fresh verdicts. An accepted row is marked as not postsim
  // here, outside the handler; a refused statement gives tbn 0, and then there is no row to mark.
  const auto subset = [&](const std::string& text, int32_t& tbn, char& stp, int32_t& enfn, std::string& enhd) {
    auto& wnsdec_state = wnsdec::state;
    wnsdec_state.qdok = wnsdec_state.semok = wnsdec_state.qdsyok = true;
    store({"xsubset " + text});
    const auto cm = statement(1, 8);
    auto r = kopa_test::run_captured([&] { wnsss(eof, tbn, stp, enfn, enhd, cm, errmes); });
    if (tbn > 0) tables.sspostsim.set(tbn, "n");
    return r;
  };
  int32_t tbn = 0, enfn = 0;
  char stp = ' ';
  std::string enhd;
  auto r = subset("small is subset of big ;", tbn, stp, enfn, enhd);
  ASSERT_EQ(tbn, 1) << r.out;
  // 'e' stands for a subset by element names, the kind used when no qualifier is given; the
  // BY_NUMBERS statement below gives 'n' and also the file and header to read.
  EXPECT_EQ(stp, 'e');
  EXPECT_EQ((std::vector<int32_t>{tables.ssltsn(1), tables.ssbgsn(1)}), (std::vector<int32_t>{3, 2}));
  r = subset("(BY_NUMBERS) n2 IS SUBSET OF n1 read element numbers from file in1 header \"ABCD\" ;", tbn, stp, enfn,
             enhd);
  ASSERT_EQ(tbn, 2) << r.out;
  EXPECT_EQ(stp, 'n');
  EXPECT_EQ(enfn, 1);
  EXPECT_EQ(enhd, "ABCD");
  r = subset("big is subset of big ;", tbn, stp, enfn, enhd);
  EXPECT_EQ(tbn, 3) << r.out;
  EXPECT_GE(kopa_test::line_index(r, " %% Information only. "), 0) << r.out;
  // Declaring a set a subset of itself is accepted with a remark only. Its row 3 is dropped again,
  // so that the error cases start from two rows and tiny of small can become row 3.
  tables.numss = 2;

  struct error_case {
    std::string text;
    std::string explanation;
  };
  // By names, every element of the small set must be in the big one: x of other is not in big. t2
  // holds p0 and p2 but not p1, hence the gap. t1 lists its elements by name while t3 is given as
  // p[0] - p[5], and the two kinds cannot be mixed.
  const std::vector<error_case> cases = {
      {"other is subset of big ;", "  Element \"x\" of the first set \"other\" is not in this set \"big\"."},
      {"n1 is subset of big ;", "  Cannot be a subset (BY_ELEMENTS) as no elements of it have been specified."},
      {"(by_numbers) n2 is subset of n1 ;", "  Expecting 'READ'."},
      {"(by_numbers) (by_elements) small is subset of big ;", "  Expecting name of the small set."},
      {"(by_names) small is subset of big ;", "  Expecting a SUBSET qualifier (BY_ELEMENTS or BY_NUMBERS)."},
      {"small is subset big ;", "  Expecting 'OF'."},
      {"nosuch is subset big ;", "  Expecting 'OF'."},
      {"small is subset of \"big\" ;", "  Expecting name of the big set."},
      {"small is subset of big x ;", "  Expecting ';'."},
      {"(by_numbers) small is subset of big read element numbers from file in1 header \"A\" ;",
       "  Cannot be 'BY_NUMBERS' as both sets have elements specified."},
      {"t2 is subset of t1 ;", "  This intertemporal set \"t2\" has a gap in its elements."},
      {"t1 is subset of big ;", "  Sets 't1' and 'big' are of different types; one is"},
      {"t1 is subset of t3 ;", "  Set t1 does not have intertemporal elements and set t3 has intertemporal elements. "
                               "This is not allowed in a subset statement."},
  };
  for (const auto& c : cases) {
    // Not a number the handler returns, so the 0 below shows that it was set by the refusal.
    tbn = -1;
    r = subset(c.text, tbn, stp, enfn, enhd);
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    EXPECT_EQ(tbn, 0) << c.text;
    EXPECT_EQ(tables.numss, 2) << c.text;
    EXPECT_GE(kopa_test::line_index(r, c.explanation), 0) << c.text << "\n" << r.out;
  }

  // Implied subsets: tiny of small, with small of big, gives tiny of big, with its group.
  r = subset("tiny is subset of small ;", tbn, stp, enfn, enhd);
  ASSERT_EQ(tbn, 3) << r.out;
  tables.numig = 1;
  tables.iglno(1) = 7;
  int32_t added = 0;
  // Row 3 says tiny (4) is in small (3), and row 1 says small is in big (2), so one row follows: 4
  // in 2.
  r = kopa_test::run_captured([&] { wnaddss(3, true, added, errmes); });
  ASSERT_EQ(added, 1) << r.out;
  EXPECT_EQ(tables.numss, 4);
  EXPECT_EQ((std::vector<int32_t>{tables.ssltsn(4), tables.ssbgsn(4)}), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(tables.sstp(4), "s");
  EXPECT_EQ(tables.sspostsim(4), "n");
  EXPECT_EQ(tables.numig, 2);
  EXPECT_EQ(tables.igtp(2), "ss");
  EXPECT_EQ(tables.igtbn(2), 4);
  // The new group takes over the 7 from the group that was last when the row was added.
  EXPECT_EQ(tables.iglno(2), 7);
  EXPECT_GE(kopa_test::line_index(r, "  [Statement \"tiny is subset of big ;\" added by MERIX.]"), 0) << r.out;
  // Nothing follows twice; without ignoring postsim subsets every row is a postsim one.
  r = kopa_test::run_captured([&] { wnaddss(4, false, added, errmes); });
  EXPECT_EQ(added, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

// Checks that subset relations are completed step by step when each new declaration can be
// combined with earlier ones, and in which order the rows appear.
TEST_F(SetStatementTest, ImpliedSubsetsOfAChain) {
  auto& tables = wnmzcom1::tables;
  wnmzcom1::allss("p", 20, errmes);
  wnmzcom1::allig(20, errmes);
  // Sets a, b, c, d (2 .. 5), declared a of b, b of c, c of d in turn.
  for (const std::string name : {"a", "b", "c", "d"}) {
    ++tables.numst;
    tables.stnam.set(tables.numst, name);
  }
  for (int32_t s = 1; s <= tables.numst; ++s) tables.stpostsim.set(s, "n");
  tables.numig = 1;
  std::string said;
  // Adds the declared row and then calls wnaddss for it and for each row that the calls append.
  // The count is read afresh in every turn, so the loop ends only when the last row has been
  // treated and has added nothing more.
  const auto declare = [&](int32_t small, int32_t big) {
    ++tables.numss;
    tables.ssltsn(tables.numss) = small;
    tables.ssbgsn(tables.numss) = big;
    for (int32_t row = tables.numss;; ++row) {
      int32_t added = 0;
      said += kopa_test::run_captured([&] { wnaddss(row, false, added, errmes); }).out;
      if (row == tables.numss) break;
    }
  };
  declare(2, 3);
  declare(3, 4);
  declare(4, 5);
  ASSERT_EQ(tables.numss, 6) << said;
  std::vector<std::pair<int32_t, int32_t>> rows;
  for (int32_t i = 1; i <= tables.numss; ++i) rows.emplace_back(tables.ssltsn(i), tables.ssbgsn(i));
  // The first declaration implies nothing. (3,4) meets (2,3) and adds (2,4). (4,5) meets (2,4) and
  // (3,4) and adds (2,5) and (3,5).
  EXPECT_EQ(rows, (std::vector<std::pair<int32_t, int32_t>>{{2, 3}, {3, 4}, {2, 4}, {4, 5}, {2, 5}, {3, 5}}));
  // With false as the second argument the remark speaks of a postsim statement; with true, as in
  // the test above, it says only "Statement".
  EXPECT_NE(said.find("[Postsim statement \"a is subset of c ;\" added by MERIX.]"), std::string::npos) << said;
  // The declared rows get no group here, so the count is the starting 1 plus one for each of the
  // three implied rows.
  EXPECT_EQ(tables.numig, 4);
}

// Extends the SET fixture with sets to combine: big 2, small 3, other 4, n1 5 and t1 6. n1 has a
// size but no element names, and t1 is intertemporal, so they serve for the cases where an
// operation has to be refused or handled without names.
class SetExpressionTest : public SetStatementTest {
 protected:
  void SetUp() override {
    SetStatementTest::SetUp();
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allss("p", 40, errmes);
    wnmzcom1::allig(40, errmes);
    mzbas1::mzasetexparray(1, errmes);
    mzbas1::mzasetsingletonarray(1, errmes);
    mzbas1::mzasetexpstack(false, errmes);
    for (const std::string set : {"big (a, b, c1 - c3) ;", "small (c2, a) ;", "other (x, a) ;", "n1 size 3 ;",
                                  "(intertemporal) t1 (p[0] - p[3]) ;"}) {
      const auto r = parse(set);
      ASSERT_GT(out.tbn, 0) << set << "\n" << r.out;
    }
    for (int32_t s = 1; s <= tables.numst; ++s) tables.stpostsim.set(s, "n");
    // small and n1 are declared subsets of big; the statement's own group is 1.
    for (const auto& [small, big] : {std::pair{3, 2}, std::pair{5, 2}}) {
      ++tables.numss;
      tables.ssltsn(tables.numss) = small;
      tables.ssbgsn(tables.numss) = big;
      tables.sspostsim.set(tables.numss, "n");
    }
    tables.numig = 1;
    tables.iglno(1) = 9;
  }
  // Finds a set's row by its exact name, case included, and returns 0 when there is none.
  int32_t set_number(const std::string& name) {
    auto& tables = wnmzcom1::tables;
    for (int32_t s = 1; s <= tables.numst; ++s)
      if (fixed_field::rtrim(tables.stnam(s)) == name) return s;
    return 0;
  }
};

// Each statement should give the right elements in the right order, and also add the subset
// relations that follow directly from the operation, each with a statement group of its own.
TEST_F(SetExpressionTest, SetsDefinedFromOtherSetsAndTheSubsetsTheyImply) {
  struct case_t {
    std::string text;
    char stcui;
    std::string elst;
    int32_t size, code;
    std::vector<std::string> names;                           // element records written
    std::vector<std::pair<std::string, std::string>> implied;  // (small, big)
  };
  // A union keeps the left elements and appends the new ones: c2, a and then x, with a only once.
  // Intersections and complements keep the order of the left set. "\" accepts a right set that is
  // not contained in the left one, which "-" refuses. In a product the first set runs fastest:
  // c2_x, a_x, c2_a, a_a. Only direct relations get rows: e1 equals small, but no row says that it
  // is in big.
  const std::vector<case_t> cases = {
      {"u1 = small union other ;", 'e', "f", 3, -150, {"c2", "a", "x"}, {{"small", "u1"}, {"other", "u1"}}},
      {"i1 = big intersect small ;", 'e', "f", 2, -150, {"a", "c2"}, {{"i1", "big"}, {"i1", "small"}}},
      {"d1 = big - small ;", 'e', "f", 3, -150, {"b", "c1", "c3"}, {{"d1", "big"}}},
      {"d2 = big \\ other ;", 'e', "f", 4, -150, {"b", "c1", "c2", "c3"}, {{"d2", "big"}}},
      {"q1 = small + \"z\" ;", 'e', "f", 3, -150, {"c2", "a", "z"}, {{"small", "q1"}}},
      {"b1 = (big - small) union other ;", 'e', "f", 5, -150, {"b", "c1", "c3", "x", "a"}, {{"other", "b1"}}},
      {"b2 = big intersect (other - \"x\") ;", 'e', "f", 1, -150, {"a"}, {}},
      {"m1 = big - small - \"b\" ;", 'e', "f", 2, -150, {"c1", "c3"}, {{"m1", "big"}}},
      {"e1 = small ;", '=', "f", 2, -130, {"c2", "a"}, {{"small", "e1"}, {"e1", "small"}}},
      {"p1 = small x other ;", 'p', "f", 4, -140, {"c2_x", "a_x", "c2_a", "a_a"}, {}},
      {"p2 = small x n1 ;", 'p', "u", 6, -140, {}, {}},
      {"c1 = big - n1 ;", 'e', "u", 0, -100, {}, {{"c1", "big"}}},
  };
  auto& tables = wnmzcom1::tables;
  for (const auto& c : cases) {
    // The counts before the statement, since the sets and subsets of earlier cases stay in the
    // tables and only the rows added by this one are compared.
    const int32_t numss0 = tables.numss, numig0 = tables.numig, before = tpstel;
    const auto r = parse(c.text);
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    ASSERT_EQ(out.tbn, tables.numst) << c.text << "\n" << r.out;
    const int32_t n = out.tbn;
    EXPECT_EQ(out.stcui, c.stcui) << c.text;
    EXPECT_EQ(tables.stelst(n), c.elst) << c.text;
    // Follows from the operands: p2 is 2 times 3 = 6 without any names. For c1 the size is 0,
    // because it cannot be worked out by comparing names.
    EXPECT_EQ(tables.stszub(n), c.size) << c.text;
    EXPECT_EQ(out.iscn, c.code) << c.text;
    EXPECT_EQ(out.iecn, c.code) << c.text;
    EXPECT_EQ(tpstel - before, static_cast<int32_t>(c.names.size())) << c.text;
    if (!c.names.empty()) {
      EXPECT_EQ(elements(tables.stadd(n), static_cast<int32_t>(c.names.size())), c.names) << c.text;
    }
    std::vector<std::pair<std::string, std::string>> rows;
    for (int32_t i = numss0 + 1; i <= tables.numss; ++i) {
      rows.emplace_back(fixed_field::rtrim(tables.stnam(tables.ssltsn(i))),
                        fixed_field::rtrim(tables.stnam(tables.ssbgsn(i))));
      // Each with its own group, placed like the statement's.
      const int32_t g = numig0 + (i - numss0);
      EXPECT_EQ(tables.igtp(g), "ss") << c.text;
      EXPECT_EQ(tables.igtbn(g), i) << c.text;
      EXPECT_EQ(tables.iglno(g), 9) << c.text;
    }
    EXPECT_EQ(rows, c.implied) << c.text;
    EXPECT_EQ(tables.numig - numig0, tables.numss - numss0) << c.text;
    if (!c.implied.empty()) {
      // The handler also returns the number of the last subset row it added.
      EXPECT_EQ(out.tbn2, tables.numss) << c.text;
    }
  }
  // The stored terms of the intersection: big, INTERSECT, (, other, -, "x", ).
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  const int32_t b2 = set_number("b2");
  int32_t p = 0;
  // The terms of all sets lie one after another in a single array, so a set's first term comes
  // after the sum of the term counts of the sets before it.
  for (int32_t s = 1; s < b2; ++s) p += mzbas1_vars.ntermssetexp(s);
  std::vector<int32_t> terms;
  for (int32_t k = 1; k <= mzbas1_vars.ntermssetexp(b2); ++k) terms.push_back(mzbas1_vars.setexparray(p + k));
  const int32_t q1 = set_number("q1");
  // Positive terms are set numbers, 2 for big and 4 for other. Operators, brackets and quoted
  // elements are negative.
  EXPECT_EQ(terms, (std::vector<int32_t>{2, -4, -1, 4, -6, -21, -2}));
  EXPECT_EQ(mzbas1_vars.numsetsingleton(q1), 1);
  EXPECT_EQ(out.stp, 'C');  // the last case: the complement by a set without element names
  // For a complement by a set without names these two fields carry set numbers, big 2 and n1 5,
  // instead of the range constants they hold for an intertemporal set.
  EXPECT_EQ((std::vector<int32_t>{out.isin, out.iein}), (std::vector<int32_t>{2, 5}));
}

TEST_F(SetExpressionTest, ErrorsAreReportedAndNothingIsCommitted) {
  struct error_case {
    std::string text;
    std::string explanation;
  };
  // The letter x is the new set's name at the start and the product sign after a set name, which
  // is why "big small" is told to expect it. Expressions are worked out from left to right: other
  // - "a" leaves only x, so the second - "a" has nothing to remove and fails.
  const std::vector<error_case> cases = {
      {"x = big union (small ;", "  Bracket mismatch problem in set expression."},
      {"x = big union small) ;", "  Is no earlier matching \"(\""},
      {"x = n1 union big ;", "  Sets in set expression statements must have element names."},
      {"x = big union n1 ;", "  Sets in set expression statements must have element names."},
      {"x = t1 union big ;", "  Intertemporal sets are not allowed in SET statements"},
      {"x = big - other ;", "  Problem forming complement of set \"other\" in \"big\""},
      {"x = small + big ;", "  Problem forming disjoint union of sets \"small\" and \"big\""},
      {"x = other - \"a\" - \"a\" ;", "  Problem forming complement of expression <\"a\"> in <other-\"a\">"},
      {"x = big union ;", " Expecting set name or element or ( as part of set expression."},
      {"x = big small ;", " Expecting \"x\", \"ranked\" or \";\"  in set product/ranked/equality."},
      {"x = big x ;", " Expecting second set name as part of set product statement."},
      {"x = big x nosuch ;", "  Unknown set."},
      {"x = t1 x big ;", "  Intertemporal sets are not allowed in SET"},
      {"(intertemporal) x = big x small ;", "  The set qualifier \"(INTERTEMPORAL)\" is not allowed in SET"},
      {"x = n1 ranked up by real ;", "    But the earlier set \"n1\" has unknown elements."},
      {"x = big ranked sideways by real ;", " Expecting \"UP\" or \"DOWN\" as part of Set Ranked statement."},
      {"x = big ranked up real ;", "  Expecting 'BY'."},
      {"x = big ranked up by nreg ;", "  This Coefficient \"nreg\" is not a REAL Coefficient so is not allowed here."},
      {"x = big ranked down by real ;", "  Only Coefficients with one argument are allowed here, but"},
      {"x = big ranked down by nosuch ;", "  Unknown coefficient or variable."},
      {"x = t1 ;", "  Intertemporal sets are only allowed in SET statements"},
      {"(intertemporal) x = t1 ;", "  Set statments of the form \"SET (INTERTEMPORAL) set1 = set2 ;\""},
      {"x = n1 union \"a\" ;", "  Sets in set expression statements must have element names."},
      {"x = n1 ;", "  Sets in set equality statements must have element names."},
      {"x = ;", " Expecting first set name as part of set complement statement."},
  };
  auto& tables = wnmzcom1::tables;
  // Taken once before the loop, because no refused statement may change any of them; a leftover
  // from one case would show up in all later ones.
  const int32_t numst0 = tables.numst, numss0 = tables.numss, numig0 = tables.numig, tpstel0 = tpstel;
  for (const auto& c : cases) {
    const auto r = parse(c.text);
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    EXPECT_EQ(out.tbn, 0) << c.text;
    EXPECT_FALSE(wnsdec::state.qdok) << c.text;
    EXPECT_EQ((std::vector<int32_t>{tables.numst, tables.numss, tables.numig, tpstel}),
              (std::vector<int32_t>{numst0, numss0, numig0, tpstel0}))
        << c.text;
    EXPECT_GE(kopa_test::line_index(r, c.explanation), 0) << c.text << "\n" << r.out;
  }
  // The complement of a set by one without element names that is not its declared subset.
  tables.ssltsn(2) = 4;
  const auto r = parse("x = big - n1 ;");
  EXPECT_EQ(out.tbn, 0);
  EXPECT_EQ(tables.numss, numss0);
  EXPECT_GE(kopa_test::line_index(r, "  Set 'n1' is not a subset of set 'big'."), 0) << r.out;
}

// Two different limits with two different outcomes: a product that is too large is an ordinary
// error of the statement, and parsing can go on; an expression with too many terms ends the run.
TEST_F(SetExpressionTest, SizesThatCannotBeHeldStopClearly) {
  auto& tables = wnmzcom1::tables;
  // A product whose size does not fit in 32 bits is refused.
  for (const std::string set : {"h1 size 100000 ;", "h2 size 100000 ;"}) {
    parse(set);
    ASSERT_GT(out.tbn, 0) << set;
    tables.stpostsim.set(out.tbn, "n");
  }
  // 100000 times 100000 is 10000000000, above the largest 32-bit value 2147483647. The message
  // shows the true product, so it must be formed in a wider type.
  auto r = parse("x = h1 x h2 ;");
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(out.tbn, 0);
  EXPECT_GE(kopa_test::line_index(r, "  The product of sets 'h1' and 'h2' would have 10000000000 elements,"), 0) << r.out;
  // More terms than an expression holds: a clear stop of the user's statement.
  std::string text = "x = (big";
  // Gives 501 terms, one over the limit of 500: the opening bracket, the first big, 249 pairs of
  // union and big, and the closing bracket, so 1 + 1 + 498 + 1.
  for (int k = 0; k < 249; ++k) text += " union big";
  r = parse(text + " union big) ;");
  ASSERT_TRUE(r.stopped);
  // Exit code 1, as the cause is in the user's statement; internal errors stop with 4.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-MaxTermsExpression is too small [5]");
  EXPECT_GE(kopa_test::line_index(r, " NTermsExpression=501, MaxTermsExpression=500"), 0) << r.out;
}
