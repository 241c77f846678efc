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

class SetStatementTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    open_inf();
    auto& t = wnmzcom1::tables;
    wnmzcom1::allst("p", 20, errmes);
    mzbas1::mzantermnsing(20, errmes);
    wnmzcom1::wnalfl("p", 5, errmes);
    wnmzcom1::allcs(5, errmes);
    t.numst = 1;
    t.stnam.set(1, "COM");
    t.numfl = 2;
    t.fllnam.set(1, "IN1");
    t.fltyp.set(1, "old");
    t.flfm.set(1, "h");
    t.fllnam.set(2, "TXT");
    t.fltyp.set(2, "old");
    t.flfm.set(2, "t");
    t.numcs = 3;
    const std::vector<std::tuple<std::string, char, int32_t, int32_t>> cs = {
        {"NREG", 'i', 0, 0}, {"REAL", 'r', 0, 0}, {"VEC", 'i', 1, 0}};
    for (int32_t c = 1; c <= 3; ++c) {
      t.csnam.set(c, std::get<0>(cs[c - 1]));
      t.cstp(c) = std::get<1>(cs[c - 1]);
      t.csnind(c) = std::get<2>(cs[c - 1]);
      t.csdif(c) = std::get<3>(cs[c - 1]);
      t.cspostsim(c) = 'n';
    }
    // The element work file: records of 52 characters.
    qduni2("new", wnsdec::state.eltun, std::string_view("EL2UN "), errmes);
    unit_io::open_options o;
    o.status = "new";
    o.action = "readwrite";
    o.form = "unformatted";
    o.access = "direct";
    o.recl = 52;
    std::string iomsg;
    ASSERT_EQ(unit_io::open(wnsdec::state.eltun, (dir_ / "work.el2").string(), o, iomsg), unit_io::iostat_ok);
  }
  kopa_test::outcome parse(const std::string& text) {
    auto& ps = wnsdec::state;
    ps.qdok = ps.semok = ps.qdsyok = true;
    ps.nsyer = ps.nsmer = 0;
    store({"xset " + text});
    const auto cm = statement(1, 5);
    return kopa_test::run_captured([&] { wnsst(eof, tpstel, out, cm, errmes); });
  }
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
  int32_t tpstel = 10;  // records of the model's own sets
  wnsdec::set_statement_t out;
};

}  // namespace

TEST_F(SetStatementTest, SoundStatementsGiveTheSetItsRowAndElements) {
  struct set_case {
    std::string text;
    std::string type, elst;
    char szst;
    int32_t szub;
    std::vector<std::string> names;  // element records written
  };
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
  auto& t = wnmzcom1::tables;
  for (const auto& c : cases) {
    const int32_t before = tpstel;
    const auto r = parse(c.text);
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    EXPECT_EQ(r.out, "") << c.text;
    ASSERT_EQ(out.tbn, t.numst) << c.text;
    const int32_t n = out.tbn;
    EXPECT_EQ(t.sttp(n), c.type) << c.text;
    EXPECT_EQ(t.stelst(n), c.elst) << c.text;
    EXPECT_EQ(out.szst, c.szst) << c.text;
    EXPECT_EQ(t.stszub(n), c.szub) << c.text;
    EXPECT_EQ(tpstel - before, static_cast<int32_t>(c.names.size())) << c.text;
    if (!c.names.empty()) {
      EXPECT_EQ(t.stadd(n), before + 1) << c.text;
      EXPECT_EQ(elements(before + 1, static_cast<int32_t>(c.names.size())), c.names) << c.text;
    }
  }
  EXPECT_EQ(t.numst, 1 + static_cast<int32_t>(cases.size()));
  // The details handed to the checking run.
  EXPECT_EQ(fixed_field::rtrim(t.stlb(3)), "Label");
  EXPECT_EQ(t.numst, 11);
  parse("s9 read elements from file in1 header \"COM\" ;");
  EXPECT_EQ(out.elfn, 1);
  EXPECT_EQ(out.elhd, "COM ");
  parse("(intertemporal) t3 (q[1] - q[NREG - 1]) ;");
  EXPECT_EQ((std::vector<int32_t>{out.iscn, out.isin, out.iecn, out.iein}), (std::vector<int32_t>{0, 1, 1, -1}));
  EXPECT_EQ(out.szst, 'i');
  EXPECT_EQ(out.istm, "q     ");
}

TEST_F(SetStatementTest, ErrorsAreExplainedAndNothingIsCommitted) {
  struct error_case {
    std::string text;
    std::vector<std::string> explanations;
  };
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
  auto& t = wnmzcom1::tables;
  for (const auto& c : cases) {
    const auto r = parse(c.text);
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    EXPECT_EQ(out.tbn, 0) << c.text;
    EXPECT_EQ(t.numst, 1) << c.text;
    EXPECT_EQ(tpstel, 10) << c.text;
    EXPECT_FALSE(wnsdec::state.qdok) << c.text;
    bool any = false;
    for (const auto& e : c.explanations) any = any || kopa_test::line_index(r, e) >= 0;
    EXPECT_TRUE(any) << c.text << "\n" << r.out;
  }
  // The text ends before ";".
  parse("s (a,");
  EXPECT_TRUE(eof);
}

TEST_F(SetStatementTest, SubsetStatementsAndTheSubsetsTheyImply) {
  auto& t = wnmzcom1::tables;
  wnmzcom1::allss("p", 20, errmes);
  wnmzcom1::allig(20, errmes);
  t.stpostsim.set(1, "n");
  for (const std::string set : {"big (a, b, c1 - c3) ;", "small (c2, a) ;", "tiny (a) ;", "other (x, a) ;",
                                "n1 size 3 ;", "n2 size 2 ;", "(intertemporal) t1 (p0, p1, p2) ;",
                                "(intertemporal) t2 (p0, p2) ;", "(intertemporal) t3 (p[0] - p[5]) ;"}) {
    const auto r = parse(set);
    ASSERT_GT(out.tbn, 0) << set << "\n" << r.out;
    t.stpostsim.set(out.tbn, "n");
  }
  const auto subset = [&](const std::string& text, int32_t& tbn, char& stp, int32_t& enfn, std::string& enhd) {
    auto& ps = wnsdec::state;
    ps.qdok = ps.semok = ps.qdsyok = true;
    store({"xsubset " + text});
    const auto cm = statement(1, 8);
    auto r = kopa_test::run_captured([&] { wnsss(eof, tbn, stp, enfn, enhd, cm, errmes); });
    if (tbn > 0) t.sspostsim.set(tbn, "n");
    return r;
  };
  int32_t tbn = 0, enfn = 0;
  char stp = ' ';
  std::string enhd;
  auto r = subset("small is subset of big ;", tbn, stp, enfn, enhd);
  ASSERT_EQ(tbn, 1) << r.out;
  EXPECT_EQ(stp, 'e');
  EXPECT_EQ((std::vector<int32_t>{t.ssltsn(1), t.ssbgsn(1)}), (std::vector<int32_t>{3, 2}));
  r = subset("(BY_NUMBERS) n2 IS SUBSET OF n1 read element numbers from file in1 header \"ABCD\" ;", tbn, stp, enfn,
             enhd);
  ASSERT_EQ(tbn, 2) << r.out;
  EXPECT_EQ(stp, 'n');
  EXPECT_EQ(enfn, 1);
  EXPECT_EQ(enhd, "ABCD");
  r = subset("big is subset of big ;", tbn, stp, enfn, enhd);
  EXPECT_EQ(tbn, 3) << r.out;
  EXPECT_GE(kopa_test::line_index(r, " %% Information only. "), 0) << r.out;
  t.numss = 2;

  struct error_case {
    std::string text;
    std::string explanation;
  };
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
    tbn = -1;
    r = subset(c.text, tbn, stp, enfn, enhd);
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    EXPECT_EQ(tbn, 0) << c.text;
    EXPECT_EQ(t.numss, 2) << c.text;
    EXPECT_GE(kopa_test::line_index(r, c.explanation), 0) << c.text << "\n" << r.out;
  }

  // Implied subsets: tiny of small, with small of big, gives tiny of big, with its group.
  r = subset("tiny is subset of small ;", tbn, stp, enfn, enhd);
  ASSERT_EQ(tbn, 3) << r.out;
  t.numig = 1;
  t.iglno(1) = 7;
  int32_t added = 0;
  r = kopa_test::run_captured([&] { wnaddss(3, true, added, errmes); });
  ASSERT_EQ(added, 1) << r.out;
  EXPECT_EQ(t.numss, 4);
  EXPECT_EQ((std::vector<int32_t>{t.ssltsn(4), t.ssbgsn(4)}), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(t.sstp(4), "s");
  EXPECT_EQ(t.sspostsim(4), "n");
  EXPECT_EQ(t.numig, 2);
  EXPECT_EQ(t.igtp(2), "ss");
  EXPECT_EQ(t.igtbn(2), 4);
  EXPECT_EQ(t.iglno(2), 7);
  EXPECT_GE(kopa_test::line_index(r, "  [Statement \"tiny is subset of big ;\" added by MERIX.]"), 0) << r.out;
  // Nothing follows twice; without ignoring postsim subsets every row is a postsim one.
  r = kopa_test::run_captured([&] { wnaddss(4, false, added, errmes); });
  EXPECT_EQ(added, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST_F(SetStatementTest, ImpliedSubsetsOfAChain) {
  auto& t = wnmzcom1::tables;
  wnmzcom1::allss("p", 20, errmes);
  wnmzcom1::allig(20, errmes);
  // Sets a, b, c, d (2 .. 5), declared a of b, b of c, c of d in turn.
  for (const std::string name : {"a", "b", "c", "d"}) {
    ++t.numst;
    t.stnam.set(t.numst, name);
  }
  for (int32_t s = 1; s <= t.numst; ++s) t.stpostsim.set(s, "n");
  t.numig = 1;
  std::string said;
  const auto declare = [&](int32_t small, int32_t big) {
    ++t.numss;
    t.ssltsn(t.numss) = small;
    t.ssbgsn(t.numss) = big;
    for (int32_t row = t.numss;; ++row) {
      int32_t added = 0;
      said += kopa_test::run_captured([&] { wnaddss(row, false, added, errmes); }).out;
      if (row == t.numss) break;
    }
  };
  declare(2, 3);
  declare(3, 4);
  declare(4, 5);
  ASSERT_EQ(t.numss, 6) << said;
  std::vector<std::pair<int32_t, int32_t>> rows;
  for (int32_t i = 1; i <= t.numss; ++i) rows.emplace_back(t.ssltsn(i), t.ssbgsn(i));
  EXPECT_EQ(rows, (std::vector<std::pair<int32_t, int32_t>>{{2, 3}, {3, 4}, {2, 4}, {4, 5}, {2, 5}, {3, 5}}));
  EXPECT_NE(said.find("[Postsim statement \"a is subset of c ;\" added by MERIX.]"), std::string::npos) << said;
  EXPECT_EQ(t.numig, 4);
}
