// Quantifiers, lists of sets and elements, element names and the intertemporal checks of
// the WRITE and DISPLAY statements' clauses, and the EXS actions of an extra WRITE that
// implies one-element sets.
#include <string>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "core/unit_io.h"
#include "model_tables/kvinc5_alloc.h"
#include "model_tables/set_expression_tables.h"
#include "parser/argument_lists.h"
#include "parser/checking_run.h"
#include "parser/exs_file.h"
#include "parser/write_display.h"
#include "parser_fixture.h"
#include "coefficients/token_records.h"

namespace {

class ArgumentListTest : public ParserTest {
 protected:
  // Sets: COM (fixed a, b, USA), REG (read at run time), TIME and T2 (intertemporal, stems
  // t and p), FIXT (intertemporal with fixed elements), OPEN (no elements), ODD (status k),
  // S@x (a model set of that name).
  void SetUp() override {
    ParserTest::SetUp();
    open_inf();
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allig(30, errmes);
    wnmzcom1::allst("p", 20, errmes);
    wnmzcom1::allss("p", 20, errmes);
    mzbas1::mzantermnsing(20, errmes);
    kvinc5_alloc::allin(1, errmes);
    struct set {
      std::string name, elst, tp, stem;
    };
    const std::vector<set> sets = {{"COM", "f", "n", ""}, {"REG", "r", "n", ""},  {"TIME", "i", "i", "t"},
                                   {"T2", "i", "i", "p"},  {"FIXT", "f", "i", ""}, {"OPEN", "u", "n", ""},
                                   {"ODD", "k", "n", ""},  {"S@x", "f", "n", ""}};
    tables.numst = static_cast<int32_t>(sets.size());
    for (int32_t s = 1; s <= tables.numst; ++s) {
      const auto& k = sets[static_cast<size_t>(s - 1)];
      tables.stnam.set(s, k.name);
      tables.stelst.set(s, k.elst);
      tables.sttp.set(s, k.tp);
      tables.stistm.set(s, k.stem);
      tables.stpostsim.set(s, "n");
    }
    open_elements({"a", "b", "USA", "y"});
    tables.stadd(1) = 1;
    tables.stszub(1) = 3;
    tables.stadd(8) = 4;  // S@x holds y
    tables.stszub(8) = 1;
    tables.stadd(5) = 1;  // FIXT: the same three elements
    tables.stszub(5) = 3;
  }
  void open_elements(const std::vector<std::string>& names) {
    wnsdec::state.eltun = open_element_file("run.el2");
    const int32_t u = wnsdec::state.eltun;
    for (size_t i = 0; i < names.size(); ++i)
      wnptrc(u, static_cast<int32_t>(i + 1), fixed_field::fit(names[i], 52), errmes);
    kvinc1.tpstel = static_cast<int32_t>(names.size());
  }
  // Statement 1 holds `text`; the parser reads it from its first character.
  wnsdec::cmf_args text(const std::string& s) {
    auto& wnsdec_state = wnsdec::state;
    wnsdec_state.qdok = wnsdec_state.semok = wnsdec_state.qdsyok = true;
    records = wnsdec::token_buffer_t{};
    store({s});
    return statement(1);
  }
  wnsdec::token_buffer_t records;  // the token records of the statement parsed last
  std::string record_name(int32_t recno) {
    std::string rec(52, ' ');
    wngtrc(wnsdec::state.eltun, recno, rec, errmes);
    return rec;
  }
};

}  // namespace

TEST_F(ArgumentListTest, QuantifiersPushTheirIndicesAndNumberThemOnce) {
  wnsdec::index_stack_t stack;
  bool eof = false, syer = false, iscond = false;
  int32_t indno = 0, setno = 0;
  auto cm = text("(all,i,COM) (ALL,j,REG)");
  auto r = kopa_test::run_captured([&] {
    wnsgq("wr", eof, syer, indno, setno, iscond, true, stack, records, cm, errmes);
    EXPECT_EQ(indno, 1);
    EXPECT_EQ(setno, 1);
    wnsgq("wr", eof, syer, indno, setno, iscond, true, stack, records, cm, errmes);
  });
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(syer);
  EXPECT_EQ(stack.tpinsk, 2);
  EXPECT_EQ(stack.stnisk[1], 2);
  // The table of index names grows past the model's count.
  EXPECT_EQ(kvinc5.numin, 2);
  EXPECT_GE(kvinc5.mmnin, 2);
  EXPECT_EQ(fixed_field::rtrim(kvinc5.innam(2)), "j");
  // A later statement gives the same name the same number.
  wnsdec::index_stack_t again;
  cm = text("(all,J,COM)");
  wnsgq("ds", eof, syer, indno, setno, iscond, true, again, records, cm, errmes);
  EXPECT_EQ(indno, 2);
  EXPECT_EQ(kvinc5.numin, 2);

  struct quantifier_case {
    std::string text, explanation;
    bool syntax_error;
  };
  const std::vector<quantifier_case> cases = {
      {"(allx,i,COM)", "  Expecting 'ALL' as part of a quantifier.", true},
      {"(all,i,COM", "  Expecting ')' as part of a quantifier.", true},
      {"(all,i,NOSUCH)", "  Unknown set.", false},
      {"(all,i,COM:x)", "  Conditionals not allowed here.", false},
      {"(all,abcdefghijklm,COM)", "  Indices are limited to 12 characters.", false},
      {"(all,1i,COM)", "  Index names must begin with a letter.", false},
  };
  for (const auto& c : cases) {
    wnsdec::index_stack_t s;
    cm = text(c.text);
    r = kopa_test::run_captured([&] { wnsgq("wr", eof, syer, indno, setno, iscond, true, s, records, cm, errmes); });
    ASSERT_FALSE(r.stopped) << c.text << r.out;
    EXPECT_EQ(syer, c.syntax_error) << c.text;
    EXPECT_GE(kopa_test::line_index(r, c.explanation), 0) << c.text << "\n" << r.out;
    EXPECT_FALSE(wnsdec::state.qdok) << c.text;
  }
  // Seven quantifiers fill the stack; an eighth is the statement's syntax error.
  wnsdec::index_stack_t full;
  cm = text("(all,a,COM)(all,b,COM)(all,c,COM)(all,d,COM)(all,e,COM)(all,f,COM)(all,g,COM)(all,h,COM)");
  r = kopa_test::run_captured([&] {
    for (int q = 0; q < 8 && !syer; ++q) wnsgq("wr", eof, syer, indno, setno, iscond, true, full, records, cm, errmes);
  });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_TRUE(syer);
  EXPECT_EQ(full.tpinsk, 7);
  EXPECT_GE(kopa_test::line_index(r, "  At most 7 ALL quantifiers are allowed in one statement."), 0) << r.out;
}

// The index of an enclosing loop cannot be a quantifier's index: a semantic error, and the
// index is still pushed and numbered.
TEST_F(ArgumentListTest, AQuantifierCannotTakeTheIndexOfAnOpenLoop) {
  auto& tables = wnmzcom1::tables;
  wnsdec::index_stack_t stack;
  bool eof = false, syer = false, iscond = false;
  int32_t indno = 0, setno = 0;
  auto cm = text("(all,i,COM)");
  kopa_test::run_captured([&] { wnsgq("wr", eof, syer, indno, setno, iscond, true, stack, records, cm, errmes); });
  ASSERT_EQ(indno, 1);
  // A loop over index 1 is open.
  tables.toploopigstack = 1;
  tables.loopigstack[0].igno = 1;
  tables.loopigstack[0].indexnumber = 1;
  tables.loopigstack[0].setnumber = 1;
  wnsdec::index_stack_t inner;
  cm = text("(all,I,COM)");
  const auto r =
      kopa_test::run_captured([&] { wnsgq("wr", eof, syer, indno, setno, iscond, true, inner, records, cm, errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_FALSE(syer);
  EXPECT_GE(kopa_test::line_index(r, "  Index is already used as loop index"), 0) << r.out;
  EXPECT_FALSE(wnsdec::state.qdok);
  EXPECT_EQ(inner.tpinsk, 1);
  EXPECT_EQ(indno, 1);
}

TEST_F(ArgumentListTest, TheProbeLooksForAllThreeTokens) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"(ALL, i", true}, {"(all,", true}, {"(ALL i", false}, {"(ALLX,", false}, {"x", false}, {"(", false}};
  for (const auto& [s, answer] : cases) {
    bool syer = true, got = !answer;
    const auto cm = text(s);
    wnsiq(3, syer, got, cm, errmes);
    EXPECT_EQ(got, answer) << s;
    EXPECT_FALSE(syer) << s;
  }
  bool syer = false, got = true;
  const auto cm = text("(%");
  kopa_test::run_captured([&] { wnsiq(3, syer, got, cm, errmes); });
  EXPECT_TRUE(syer);
  EXPECT_FALSE(got);
}

TEST_F(ArgumentListTest, ListsOfSetsAndElements) {
  wnsdec::set_element_list_t list;
  bool syer = false, eof = false;
  int32_t sttok = 0;
  auto cm = text("(REG, \"food\") ;");
  wnsgsea(true, sttok, list, syer, eof, cm, errmes);
  EXPECT_FALSE(syer);
  EXPECT_EQ(list.numargfound, 2);
  EXPECT_EQ(list.argsetnumbers[0], 2);
  EXPECT_EQ(list.argsetnumbers[1], 0);
  EXPECT_EQ(fixed_field::rtrim(list.argelementnames[1]), "food");
  EXPECT_EQ(list.argsetnumbers[2], -100);
  struct list_case {
    std::string text, explanation;
    bool syer, eof;
    int32_t found;
  };
  const std::vector<list_case> cases = {
      {"()", "  Expecting set or element name.", true, false, 0},
      {"(REG,)", "  Expecting set or element name.", true, false, 1},
      {"(REG REG)", "  Expecting \",\" or \")\".", true, false, 1},
      {"(REG,", "  Expecting set or element name.", true, true, 1},
      {"REG", "  Expecting \"(\" as start of list of sets and elements.", true, false, 0},
      {"(XYZ)", " Unknown set name.", false, false, 0},
      {"(COM,COM,COM,COM,COM,COM,COM,COM,COM,COM,COM,COM,COM,COM,COM,COM)", " At most 15 arguments are allowed here.",
       false, false, 16},
  };
  for (const auto& c : cases) {
    cm = text(c.text);
    const auto r = kopa_test::run_captured([&] { wnsgsea(true, sttok, list, syer, eof, cm, errmes); });
    EXPECT_EQ(syer, c.syer) << c.text;
    EXPECT_EQ(eof, c.eof) << c.text;
    EXPECT_EQ(list.numargfound, c.found) << c.text;
    EXPECT_GE(kopa_test::line_index(r, c.explanation), 0) << c.text << "\n" << r.out;
  }
  // Elements only where they are allowed.
  cm = text("(\"food\")");
  const auto r = kopa_test::run_captured([&] { wnsgsea(false, sttok, list, syer, eof, cm, errmes); });
  EXPECT_TRUE(syer);
  EXPECT_GE(kopa_test::line_index(r, "  Expecting set or element name."), 0) << r.out;
}

TEST_F(ArgumentListTest, ElementNamesOfFixedAndRunTimeSets) {
  auto& tables = wnmzcom1::tables;
  const auto cm = text("x");
  int32_t eltno = 0, elstno = 0;
  // A fixed set: the element's place, letter case ignored.
  wnscen("usa", 1, eltno, elstno, 1, cm, errmes);
  EXPECT_EQ(eltno, 3);
  EXPECT_EQ(elstno, 1);
  // A set read at run time: a one-element set and a subset, each with its group.
  const int32_t st0 = tables.numst, ss0 = tables.numss, ig0 = tables.numig, el0 = kvinc1.tpstel;
  wnscen("food", 2, eltno, elstno, 1, cm, errmes);
  EXPECT_EQ(elstno, st0 + 1);
  EXPECT_EQ(eltno, 1);
  EXPECT_EQ(fixed_field::rtrim(tables.stnam(elstno)), "S@food");
  EXPECT_EQ(fixed_field::rtrim(tables.stlb(elstno)), "Set with one element food, a subset of REG");
  EXPECT_EQ(tables.stelst(elstno), "f");
  EXPECT_EQ(tables.stadd(elstno), el0 + 1);
  EXPECT_EQ(fixed_field::rtrim(record_name(el0 + 1)), "food");
  EXPECT_EQ(tables.numss, ss0 + 1);
  EXPECT_EQ(tables.ssltsn(tables.numss), elstno);
  EXPECT_EQ(tables.ssbgsn(tables.numss), 2);
  EXPECT_EQ(tables.numig, ig0 + 2);
  EXPECT_EQ(tables.igtp(ig0 + 1), "st");
  EXPECT_EQ(tables.igtp(ig0 + 2), "ss");
  // Used again with the same set: nothing new.
  wnscen("FOOD", 2, eltno, elstno, 1, cm, errmes);
  EXPECT_EQ(elstno, st0 + 1);
  EXPECT_EQ(tables.numig, ig0 + 2);
  // The model's own one-element set of y is made a subset, not a new set.
  wnscen("y", 2, eltno, elstno, 1, cm, errmes);
  EXPECT_EQ(elstno, 8);
  EXPECT_EQ(tables.numst, st0 + 1);
  EXPECT_EQ(tables.numss, ss0 + 2);
  // A name already taken: the numbered name. A long element: its first ten characters.
  wnscen("x", 2, eltno, elstno, 1, cm, errmes);
  EXPECT_EQ(fixed_field::rtrim(tables.stnam(elstno)), "S@xxxx1");
  wnscen("abcdefghijkl", 2, eltno, elstno, 1, cm, errmes);
  EXPECT_EQ(fixed_field::rtrim(tables.stnam(elstno)), "S@abcdefghij");
  EXPECT_TRUE(wnsdec::state.semok);

  struct element_case {
    std::string name;
    int32_t set;
    std::string explanation;
  };
  const std::vector<element_case> cases = {
      {"z", 1, "  Expected an element of the set 'COM'."},
      {"1usa", 1, "must begin with a letter"},
      {"abcdefghijklm", 1, "  Set element names are restricted to 12 characters."},
      {"t1", 3, "  Intertemporal elements of intertemporal sets are not"},
      {"a", 6, "  No elements of the set 'OPEN' have been declared."},
  };
  for (const auto& c : cases) {
    const auto r = kopa_test::run_captured([&] { wnscen(c.name, c.set, eltno, elstno, 1, cm, errmes); });
    ASSERT_FALSE(r.stopped) << c.name;
    EXPECT_EQ(eltno, 0) << c.name;
    EXPECT_EQ(elstno, 0) << c.name;
    EXPECT_NE(r.out.find(c.explanation), std::string::npos) << c.name << "\n" << r.out;
  }
  const auto r = kopa_test::run_captured([&] { wnscen("a", 7, eltno, elstno, 1, cm, errmes); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.text, "E-Unexpected STELST");
}

TEST_F(ArgumentListTest, IntertemporalAgreement) {
  const auto cm = text("x");
  struct check_case {
    int32_t setno, exsetn;
    char kind;
    std::vector<std::string> lines;  // empty: no error
  };
  const std::vector<check_case> cases = {
      {0, 1, 'i', {}},
      {3, 3, 'i', {}},
      {1, 1, 'i', {}},
      {3, 1, 'i', {"  Expected index \"i\" to range over non-intertemporal set",
                   "     (either \"COM\" or a subset of \"COM\")", "     but it is ranging over intertemporal set \"TIME\"."}},
      {1, 3, 'e', {"  Expected index expression to range over intertemporal set"}},
      {4, 3, 'i', {"  Expected index \"i\" to range over a set with intertemporal element",
                   "   stem \"t\" (the intertemporal element stem for set \"TIME\")"}},
      {3, 5, 'E', {"  Expected first argument of $POS", "   to range over \"FIXT\" or a subset of \"FIXT\""}},
  };
  for (const auto& c : cases) {
    wnsdec::state.qdok = true;
    const auto r = kopa_test::run_captured([&] { wnsitch(c.setno, c.exsetn, c.kind, "i", 1, cm, errmes); });
    EXPECT_EQ(wnsdec::state.qdok, c.lines.empty()) << c.setno << " " << c.exsetn << "\n" << r.out;
    int at = -1;
    for (const auto& line : c.lines) {
      const int next = kopa_test::line_index(r, line);
      EXPECT_GT(next, at) << line << "\n" << r.out;
      at = next;
    }
  }
}

// An extra WRITE whose element argument belongs to a set read at run time: the SET and
// SUBSET actions of the one-element set come before the WRITE's own, whose group is the
// statement's last.
TEST_F(ArgumentListTest, ImpliedSetsComeBeforeTheWrite) {
  auto& tables = wnmzcom1::tables;
  wnmzcom1::wnalwr("p", 5, errmes);
  wnmzcom1::wnalds("p", 5, errmes);
  wnmzcom1::wnalfl("p", 2, errmes);
  wnmzcom1::allcs(1, errmes);
  wnmzcom1::allcss(2, errmes);
  wnmzcom1::allrig(5, errmes);
  tables.numcs = 1;
  tables.csnam.set(1, "V");
  tables.csas(1) = 'a';
  tables.cspostsim(1) = 'n';
  tables.csnind(1) = 2;
  tables.csstnp(1) = 1;
  tables.csstn(1) = 1;
  tables.csstn(2) = 2;
  const int32_t ig0 = tables.numig;
  read_command_file("xwrite (all,c,COM) V(c, \"food\") to terminal ;\n");
  int32_t exsun = 0;
  bool exsop = false, exsuse = false;
  const auto r = kopa_test::run_captured([&] { mzpeac(exsun, exsop, exsuse, true, true, wnsdec::state.eltun, errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  ASSERT_EQ(tables.numig, ig0 + 3);
  EXPECT_EQ(tables.igtp(ig0 + 1), "st");
  EXPECT_EQ(tables.igtp(ig0 + 2), "ss");
  EXPECT_EQ(tables.igtp(ig0 + 3), "wr");
  EXPECT_EQ(tables.igtbn(ig0 + 3), 1);
  EXPECT_EQ(tables.wrarg(1, 1), 1);
  EXPECT_EQ(tables.wrarg(2, 1), -1);
  EXPECT_EQ(tables.wrseteltisin(1, 1), 0);
  EXPECT_EQ(tables.wrseteltisin(2, 1), tables.igtbn(ig0 + 1));
  // Four actions of 18 bytes: the set, the subset, the write and the end.
  unit_io::flush(exsun);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "run.exs"), 4u * 18u);
  exs_file::close_exs(exsun, exsop, errmes);
}

// The token records of quantifiers and arguments, as the raw 4-character records.
TEST_F(ArgumentListTest, QuantifiersAndArgumentsWriteTheirTokenRecords) {
  auto& tables = wnmzcom1::tables;
  wnmzcom1::wnalwr("p", 5, errmes);
  wnmzcom1::wnalds("p", 5, errmes);
  wnmzcom1::allcs(1, errmes);
  wnmzcom1::allcss(2, errmes);
  tables.numcs = 1;  // V(COM, COM)
  tables.csnam.set(1, "V");
  tables.csas(1) = 'a';
  tables.csow(1) = false;
  tables.cspostsim(1) = 'n';
  tables.csnind(1) = 2;
  tables.csstnp(1) = 1;
  tables.csstn(1) = 1;
  tables.csstn(2) = 1;
  using records_t = std::vector<std::string>;
  const auto written = [&] { return records_t(records.rec.begin(), records.rec.begin() + records.tprec); };
  struct record_case {
    std::string kind, text;
    records_t expected;
  };
  // Index names c and d are numbered 1 and 2 in order of first use; COM is set 1 and
  // holds a, b and USA. A set given in a list stands as index 9999.
  const std::vector<record_case> cases = {
      {"ds", "(all,c,COM) V(c, \"usa\") ;", {"XBDI", "OALL", "I1  ", "S1  ", "C1  ", "I1  ", "E3  ", "S1  ", "XEAL", "XEDI"}},
      {"wr", "(all,c,COM)(ALL,d,COM) V(d,c) to terminal ;",
       {"XBWR", "OALL", "I1  ", "S1  ", "OALL", "I2  ", "S1  ", "Orv ", "Oin ", "C1  ", "I2  ", "I1  ", "XEAL", "XEAL",
        "F-1 ", "XEWR"}},
      {"ds", "V(\"a\", \"b\") ;", {"XBDI", "C1  ", "E1  ", "S1  ", "E2  ", "S1  ", "XEDI"}},
      {"ds", "V(COM, \"b\") ;", {"XBDI", "C1  ", "I99*", "99  ", "E2  ", "S1  ", "XEDI"}},
      // After an error in the statement nothing more is written.
      {"ds", "(all,c,COM) V(c, c) ;", {"XBDI", "OALL", "I1  ", "S1  ", "C1  ", "I1  "}},
      {"ds", "(all,c,COM) V(c, \"nosuch\") ;", {"XBDI", "OALL", "I1  ", "S1  ", "C1  ", "I1  "}},
      {"ds", "(all,c,NOSUCH) V(c, \"a\") ;", {"XBDI"}},
      {"ds", "(all,c,COM:x) V(c, \"a\") ;", {"XBDI"}},
  };
  for (const auto& c : cases) {
    const auto cm = text(c.text);
    bool eof = false;
    wnsdec::write_display_t row;
    const auto r = kopa_test::run_captured([&] { wnsrwd(c.kind, eof, row, records, cm, errmes); });
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    EXPECT_EQ(written(), c.expected) << c.text << "\n" << r.out;
  }
  // Records are appended behind those already in the buffer; after an error in an earlier
  // statement of the run none are.
  auto cm = text("(all,c,COM) V(c, c) ;");
  records.rec[0] = "OBWR";
  records.tprec = 1;
  bool eof = false;
  wnsdec::write_display_t row;
  wnsrwd("ds", eof, row, records, cm, errmes);
  EXPECT_EQ(written(), (records_t{"OBWR", "XBDI", "OALL", "I1  ", "S1  ", "C1  ", "I1  "}));
  cm = text("(all,c,COM) V(c, \"a\") ;");
  wnsdec::state.semok = false;
  wnsrwd("ds", eof, row, records, cm, errmes);
  EXPECT_EQ(records.tprec, 0);
}

TEST_F(ArgumentListTest, IndexRecordsWithAndWithoutOffset) {
  struct index_case {
    bool ispt;
    int32_t tkint, tkos;
    std::vector<std::string> expected;
  };
  const std::vector<index_case> cases = {{false, 5, 0, {"I5  "}},
                                         {false, 5, -1, {"J5  ", "o-1 "}},
                                         {true, 5, 0, {"i5  "}},
                                         {true, 1234, 2, {"j12*", "34  ", "o2  "}}};
  for (const auto& c : cases) {
    wnsdec::token_buffer_t b;
    b.tprec = 2;
    int32_t nrec = 0;
    wntio(0, wnsdec::mmrec, "MMREC", b.rec, b.tprec + 1, c.ispt, c.tkint, c.tkos, nrec, errmes);
    ASSERT_EQ(nrec, static_cast<int32_t>(c.expected.size())) << c.tkint << " " << c.tkos;
    EXPECT_EQ(std::vector<std::string>(b.rec.begin() + 2, b.rec.begin() + 2 + nrec), c.expected);
    EXPECT_EQ(b.rec[0], "") << "nothing before stpos";
  }
  // A token that does not fit the buffer is the user's error, and nothing is written
  // past it.
  wnsdec::token_buffer_t b;
  int32_t nrec = 0;
  const auto r = kopa_test::run_captured(
      [&] { wntio(0, wnsdec::mmrec, "MMREC", b.rec, wnsdec::mmrec, false, 1234, 0, nrec, errmes); });
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.text, "E-Not enough room in REC [declared in MZPE3T?]");
  EXPECT_EQ(b.rec[static_cast<size_t>(wnsdec::mmrec - 1)], "");
}
