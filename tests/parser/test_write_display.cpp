// The WRITE and DISPLAY statements: the row values of sound statements and the errors
// with their explanations.
#include <string>
#include <vector>

#include "parser/write_display.h"
#include "parser_fixture.h"

namespace {

// Runs WRITE and DISPLAY statements through wnsrwd against a small hand-built set of tables and
// checks what comes back. SetUp fills the set, coefficient and file tables, and parse turns a
// statement's text into a row in out, token records in records, printed text and the flags in
// wnsdec::state. The tables outlive a parse call, so rows of sound statements add up within a test
// and later statements are judged against earlier ones. A write must be followed by keep_write
// before a later statement can clash with its file or header.
class WriteDisplayTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    open_inf();
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allst("p", 5, errmes);
    wnmzcom1::wnalfl("p", 8, errmes);
    wnmzcom1::wnalwr("p", 10, errmes);
    wnmzcom1::wnaltr("p", 2, errmes);
    wnmzcom1::wnalds("p", 10, errmes);
    wnmzcom1::allcs(6, errmes);
    wnmzcom1::allcss(20, errmes);
    // Sets COM (known elements), LATE (postsim), OPEN (elements not known yet).
    tables.numst = 3;
    // The tables count from 1 and this vector from 0, hence the s - 1 below. The order fixes the
    // numbers the tests expect: COM is 1, LATE is 2 and OPEN is 3.
    const std::vector<std::tuple<std::string, std::string, std::string>> sets = {
        {"COM", "f", "n"}, {"LATE", "f", "y"}, {"OPEN", "u", "n"}};
    for (int32_t s = 1; s <= 3; ++s) {
      tables.stnam.set(s, std::get<0>(sets[s - 1]));
      tables.stelst.set(s, std::get<1>(sets[s - 1]));
      tables.stpostsim.set(s, std::get<2>(sets[s - 1]));
    }
    // Coefficients: V(COM,OPEN), S scalar with some values, N none, OW not in memory,
    // P postsim, BIG of 8 arguments.
    struct coefficient {
      std::string name;
      char as;
      bool ow;
      char postsim;
      std::vector<int32_t> sets;
    };
    // The position gives the coefficient number, so P is 5 in the display test. N has both no
    // values and ow set, yet its expected message is the one about values, so that check has to
    // come before the one on memory, which OW exercises. BIG has one argument more than the seven
    // that a row's xrdarg can hold.
    const std::vector<coefficient> cs = {{"V", 'a', false, 'n', {1, 3}},
                                         {"S", 's', false, 'n', {}},
                                         {"N", 'n', true, 'n', {}},
                                         {"OW", 'a', true, 'n', {}},
                                         {"P", 'a', false, 'y', {2}},
                                         {"BIG", 'a', false, 'n', {1, 1, 1, 1, 1, 1, 1, 1}}};
    tables.numcs = 6;
    int32_t next = 1;
    for (int32_t c = 1; c <= 6; ++c) {
      const auto& k = cs[static_cast<size_t>(c - 1)];
      tables.csnam.set(c, k.name);
      tables.csas(c) = k.as;
      tables.csow(c) = k.ow;
      tables.cspostsim(c) = k.postsim;
      tables.csnind(c) = static_cast<int32_t>(k.sets.size());
      // The argument sets of the coefficients lie end to end in csstn, and csstnp holds where a
      // coefficient's run starts. V starts at 1 and takes two places, so S, N, OW and P all start
      // at 3; P takes one place, and BIG fills 4 to 11. A start without arguments means nothing
      // unless csnind is read with it.
      tables.csstnp(c) = next;
      for (int32_t s : k.sets) tables.csstn(next++) = s;
    }
    // Files: new header-array, new text, new GAMS, old header-array.
    const std::vector<std::tuple<std::string, std::string, std::string>> files = {
        {"OUT", "new", "h"}, {"TXT", "new", "t"}, {"GMS", "new", "g"}, {"IN", "old", "h"}, {"OUT2", "new", "h"}};
    tables.numfl = 5;
    for (int32_t f = 1; f <= 5; ++f) {
      tables.fllnam.set(f, std::get<0>(files[f - 1]));
      tables.fltyp.set(f, std::get<1>(files[f - 1]));
      tables.flfm.set(f, std::get<2>(files[f - 1]));
    }
  }
  kopa_test::outcome parse(const std::string& kind, const std::string& text) {
    auto& wnsdec_state = wnsdec::state;
    // An earlier refused statement leaves semok false, so the flags and error counts are set back
    // before the next one. The members eof and out are not reset here: a field that a statement
    // does not write still shows the value of the statement before.
    wnsdec_state.qdok = wnsdec_state.semok = wnsdec_state.qdsyok = true;
    wnsdec_state.nsyer = wnsdec_state.nsmer = 0;
    // A fresh buffer makes the record positions start again at 1, which the checks on xigsc and
    // xigec rely on.
    records = wnsdec::token_buffer_t{};
    const std::string keyword = kind == "wr" ? "xwrite" : "xdisplay";
    store({keyword + " " + text});
    // The second argument is the keyword's length plus one, 7 for xwrite and 9 for xdisplay, so
    // parsing takes up the text after the keyword.
    const auto cm = statement(1, static_cast<int32_t>(keyword.size()) + 1);
    return kopa_test::run_captured([&] { wnsrwd(kind, eof, out, records, cm, errmes); });
  }
  // Commits the row of the last sound write as the checking run does.
  void keep_write() {
    // Call this straight after a sound write: numwr must still be that statement's row, and out
    // must still hold its values. The parse itself has already moved numwr on, so nothing is
    // counted here.
    auto& tables = wnmzcom1::tables;
    tables.wrfln(tables.numwr) = out.xwrfln;
    tables.wrhd.set(tables.numwr, out.xwrhd);
  }
  bool eof = false;
  wnsdec::write_display_t out;
  wnsdec::token_buffer_t records;  // the token records of the statement parsed last
};

}  // namespace

TEST_F(WriteDisplayTest, SoundStatementsGiveTheirRow) {
  auto& tables = wnmzcom1::tables;
  auto r = parse("wr", "V to file out header \"VV\" longname \"Values\" #The values# ;");
  ASSERT_EQ(out.tbn, 1) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(out.xwrcsn, 1);
  EXPECT_EQ(out.xwrfln, 1);
  // Headers are four characters wide and padded with blanks, so the comparison includes the
  // padding.
  EXPECT_EQ(out.xwrhd, "VV  ");
  EXPECT_EQ(fixed_field::rtrim(out.xwrln), "Values");
  EXPECT_EQ(fixed_field::rtrim(out.xwrlb), "The values");
  EXPECT_EQ(out.xwrvltp, 'c');
  EXPECT_EQ(out.wrtype, 'c');
  EXPECT_EQ(out.xwrmaptp, ' ');
  // Set numbers of the arguments fill the row from the left, and zeros mark unused places: V runs
  // over COM (1) and OPEN (3).
  EXPECT_EQ(out.xrdarg, (std::array<int32_t, 7>{1, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tables.wrtabletype(1), "n");
  keep_write();
  r = parse("wr", "(set) com to file out header \"SCOM\" ;");
  ASSERT_EQ(out.tbn, 2) << r.out;
  // The value -1 tells this set write from a write of coefficient 1, as V above gave 1. The
  // ALLSETS write below gives 0.
  EXPECT_EQ(out.xwrcsn, -1);
  EXPECT_EQ(out.xwrvltp, 's');
  keep_write();
  r = parse("wr", "(allsets) to file out2 ;");
  ASSERT_EQ(out.tbn, 3) << r.out;
  // No header was given in the statement; this fixed one is filled in for an ALLSETS write.
  EXPECT_EQ(out.xwrhd, "xXaS");
  EXPECT_EQ(out.wrtype, 'S');
  EXPECT_EQ(out.xwrcsn, 0);
  keep_write();
  r = parse("wr", "V to terminal ;");
  // The terminal has no entry in the file table and is given as file -1.
  EXPECT_EQ(out.xwrfln, -1) << r.out;
  r = parse("wr", "(postsim) P to file txt ;");
  EXPECT_EQ(out.xigpsim, 'y') << r.out;
  EXPECT_EQ(out.xwrfln, 2);
  // Some values assigned: a warning, and the statement stands.
  r = parse("wr", "S to terminal ;");
  EXPECT_TRUE(wnsdec::state.semok) << r.out;
  EXPECT_GE(kopa_test::line_index(r, "  %%WARNING.Only some values have been assigned to coefficient"), 0) << r.out;
  EXPECT_EQ(fixed_field::rtrim(errmes), "W-Only some values assigned to coefficient in \"extra\" write/display");
  r = parse("ds", "(postsim) P #Late# ;");
  // Displays are numbered apart from writes, so this is row 1 although several writes came before
  // it.
  EXPECT_EQ(out.tbn, 1) << r.out;
  EXPECT_EQ(out.xdscsn, 5);
  EXPECT_EQ(out.xigpsim, 'y');
  EXPECT_EQ(fixed_field::rtrim(out.xdslb), "Late");
  EXPECT_EQ(out.xrdarg, (std::array<int32_t, 7>{2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tables.numds, 1);
}

TEST_F(WriteDisplayTest, ErrorsAreExplained) {
  parse("wr", "V to file out header \"VV\" ;");
  // The kept row, header VV on file OUT, is what the duplicate header and ALLSETS cases below run
  // into. OUT and OUT2 are set up alike, so a refusal that depends on earlier writes shows on OUT.
  // The clash is found for "vv" as well, so case does not matter in headers.
  keep_write();
  struct error_case {
    std::string kind, text;
    std::vector<std::string> explanations;
  };
  // The cases share one set of tables and run in this order. The one that runs out of input comes
  // last, since parse does not reset eof.
  const std::vector<error_case> cases = {
      {"wr", "nosuch to terminal ;", {"  Unknown coefficient."}},
      {"wr", "P to terminal ;", {"  This coefficient \"P\" is a Postsim one, so is  only allowed in Postsim statements."}},
      {"wr", "N to terminal ;",
       {"  Coefficient 'N' cannot be written or displayed in an \"extra\"", "   statement since no values have been assigned to it."}},
      {"ds", "OW ;", {"   statement since it is not in memory."}},
      {"wr", "(by_elements) V to terminal ;", {"  Only set mappings can be read/written BY_ELEMENTS."}},
      {"wr", "(set) nosuch to terminal ;", {"  Unknown set."}},
      {"wr", "(set) open to terminal ;", {"  The elements of this set have not been specified."}},
      {"wr", "(set) late to terminal ;", {"  This set \"late\" is a Postsim one, so is  only allowed in Postsim statements."}},
      {"wr", "BIG to terminal ;", {"  Cannot  write Coefficients with more than 7 arguments."}},
      {"ds", "BIG ;", {"  Cannot  display Coefficients with more than 7 arguments."}},
      {"wr", "(set, allsets) com to terminal ;", {"  WRITE type [SET or ALLSETS or BY_ELEMENTS] has already been specified."}},
      {"wr", "(postsim, postsim) V to terminal ;", {" Qualifier \"PostSim\" has already been specified."}},
      {"wr", "(sets) V to terminal ;", {"  Expecting a WRITE qualifier SET/ALLSETS/BY_ELEMENTS/POSTSIM."}},
      {"wr", "(set com to terminal ;", {"  Expecting ')' to end WRITE qualifier SET."}},
      {"ds", "(postsim, x) V ;", {"  Expecting ')' to end a DISPLAY qualifier."}},
      {"ds", "(late) V ;", {"  Expecting the DISPLAY qualifier POSTSIM."}},
      {"ds", "V #a# #b# ;", {"  More than one lot of information given.  All but the first are ignored."}},
      {"wr", "V to file out header \"vv\" ;",
       {"  A previous WRITE statement writes to the", "  Header 'vv' has already been used on the WRITE file with"}},
      {"wr", "V to file out ;", {"  Header not specified but file is Header Array file."}},
      {"wr", "(allsets) to file out ;", {"  Cannot WRITE(ALLSETS) to this file since is"}},
      {"wr", "(allsets) to file out2 header \"H\" ;",
       {"  Expected labelling information or ';'.", "  (Neither header nor long name allowed here.)"}},
      {"wr", "V to file gms ;", {"  Elements have not been specified for the set 'OPEN' over"}},
      {"wr", "V to file in header \"X\" ;", {"  Wrong file type to write to."}},
      {"wr", "V to terminal x ;", {"  Expected information, ';' or 'LONGNAME'."}},
      {"ds", "V to terminal ;", {"  Expected information or ';'."}},
      {"wr", "; ", {"  Looking for a quantifier or a coefficient name."}},
      {"wr", "V to file", {"  End of file reached while still processing statement."}},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.kind, c.text);
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    EXPECT_FALSE(wnsdec::state.semok) << c.text;
    int at = -1;
    for (const auto& e : c.explanations) {
      const int next = kopa_test::line_index(r, e);
      EXPECT_GT(next, at) << c.text << "\n" << r.out;
      at = next;
    }
  }
}

TEST_F(WriteDisplayTest, QuantifiersArgumentsAndTablesGiveTheirRow) {
  auto& tables = wnmzcom1::tables;
  // File 2 is TXT, the target of the table writes below. The value is set here and not in SetUp,
  // so the other tests run without it.
  tables.fltoo.set(2, "sse");
  auto r = parse("wr", "(all,o,OPEN) (all,c,COM) V(c,o) to terminal ;");
  ASSERT_EQ(out.tbn, 1) << r.out;
  EXPECT_EQ(r.out, "");
  // The quantifiers name OPEN before COM, but the row follows the order of the arguments in
  // V(c,o), which gives 1 and then 3.
  EXPECT_EQ(out.xrdarg, (std::array<int32_t, 7>{1, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(out.xwrvltp, 'c');
  r = parse("ds", "V(COM, OPEN) ;");
  ASSERT_EQ(out.tbn, 1) << r.out;
  EXPECT_EQ(out.xrdarg, (std::array<int32_t, 7>{1, 3, 0, 0, 0, 0, 0}));
  // WRITE (TABLE): the names in order, the layout from the qualifiers.
  struct table_case {
    std::string text;
    std::string tabletype;
    int32_t names;
  };
  // The number of names counts repeats, so V : V is two. Giving nofirstcol twice is accepted,
  // unlike a repeated postsim. The plain write in the first test has table type "n", in lower
  // case.
  const std::vector<table_case> cases = {{"(table) V : V to file txt ;", "S", 2},
                                         {"(table, longsetelt) V(COM, OPEN) : V : V to file txt ;", "L", 3},
                                         {"(table, nofirstcol, nofirstcol) V to file txt ;", "N", 1}};
  int32_t total = 0;
  for (const auto& c : cases) {
    r = parse("wr", c.text);
    ASSERT_TRUE(wnsdec::state.semok) << c.text << "\n" << r.out;
    EXPECT_EQ(out.xwrvltp, 'T') << c.text;
    EXPECT_EQ(out.xwrcsn, 1) << c.text;
    EXPECT_EQ(tables.wrtabletype(out.tbn), c.tabletype) << c.text;
    EXPECT_EQ(tables.numcvwritetable(out.tbn), c.names) << c.text;
    total += c.names;
    // The names of successive table writes share one list, so the total grows to 2, 5 and then 6.
    EXPECT_EQ(tables.totcvwritetable, total) << c.text;
  }
  EXPECT_EQ(tables.cvwritetable[0], 1);
  // A refused statement adds nothing to the list of names.
  r = parse("wr", "(table) V : nosuch to file txt ;");
  EXPECT_FALSE(wnsdec::state.semok);
  EXPECT_EQ(tables.totcvwritetable, total);
}

// The statement's own token records around those of its quantifiers and arguments, with
// the positions of the first and last; after an error in the statement none follow.
TEST_F(WriteDisplayTest, StatementsWriteTheirTokenRecords) {
  using namespace std::string_literals;
  using records_t = std::vector<std::string>;
  struct record_case {
    std::string kind, text;
    records_t expected;
  };
  // Records are four characters wide. A longer text is split, with the rest on a record led by an
  // asterisk: Values becomes "LVal" and "*ues". Numbers are those of SetUp, so F5 is OUT2 and S3
  // is OPEN. In the last case the second c runs over COM where V has OPEN, so the records end
  // after the first argument.
  const std::vector<record_case> cases = {
      // A whole coefficient to a header-array file: file, header and long name.
      {"wr", "V to file out header \"VV\" longname \"Values\" ;",
       {"XBWR", "Orv ", "Oin ", "A1  ", "F1  ", "HVV\0"s, "LVal", "*ues", "XEWR"}},
      // A set, and a header-array file without a long name.
      {"wr", "(set) com to file out header \"SC\" ;", {"XBWR", "Ost ", "Oin ", "A-1 ", "F1  ", "HSC\0"s, "L \0\0"s, "XEWR"}},
      // Quantifiers: the name's own record, its arguments, one EALL per quantifier.
      {"wr", "(all,c,COM)(all,d,OPEN) V(c,d) to file txt ;",
       {"XBWR", "OALL", "I1  ", "S1  ", "OALL", "I2  ", "S3  ", "Orv ", "Oin ", "C1  ", "I1  ", "I2  ", "XEAL", "XEAL",
        "F2  ", "XEWR"}},
      // Without quantifiers the provisional "ar" becomes "rv" once arguments follow.
      {"ds", "V(COM, OPEN) #Both# ;", {"XBDI", "C1  ", "I99*", "99  ", "I99*", "99  ", "XEDI"}},
      {"ds", "S ;", {"XBDI", "A2  ", "XEDI"}},
      // All sets: the "ar" -1 and the file, no header or long name.
      {"wr", "(allsets) to file out2 ;", {"XBWR", "A-1 ", "F5  ", "H \0\0"s, "L \0\0"s, "XEWR"}},
      // An error at the name stops the records.
      {"wr", "N to terminal ;", {"XBWR"}},
      {"ds", "(all,c,COM) V(c, c) ;", {"XBDI", "OALL", "I1  ", "S1  ", "C1  ", "I1  "}},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.kind, c.text);
    ASSERT_FALSE(r.stopped) << c.text << "\n" << r.out;
    // Just the first tprec entries belong to the statement, so the rest of the buffer is left out
    // of the comparison.
    const records_t written(records.rec.begin(), records.rec.begin() + records.tprec);
    EXPECT_EQ(written, c.expected) << c.text << "\n" << r.out;
    EXPECT_EQ(out.xigsc, 1) << c.text;
    if (wnsdec::state.semok) {
      // The end position is checked for sound statements alone, as a refused one has no closing
      // record. The first case writes nine records, so xigec is 9.
      EXPECT_EQ(out.xigec, records.tprec) << c.text;
    }
  }
}
