// The FILE and TRANSFER statements and the duplicate-header checks: rows committed or
// refused, and the explanation of each error.
#include <string>
#include <vector>

#include "parser/file_transfer.h"
#include "parser/location_clause.h"
#include "parser_fixture.h"

namespace {

// Feeds statement texts to the FILE, TRANSFER and location clause parsers and compares the
// resulting rows, flags and printed explanations. The parse helper resets the shared parser state,
// stores one statement and runs the given parser with its output captured, while declare puts
// logical files straight into the table. Files are referred to by row number, so the order of the
// declarations matters. Rows stay in the tables for the length of a test, and later statements are
// checked against those committed earlier.
class FileTransferTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    open_inf();
    wnmzcom1::wnalfl("p", 10, errmes);
    wnmzcom1::wnaltr("p", 10, errmes);
    wnmzcom1::wnalwr("p", 5, errmes);
    wnmzcom1::wnalrd("p", 5, errmes);
  }
  // Puts a logical file of the model into the table.
  void declare(const std::string& name, const std::string& type, const std::string& form) {
    auto& tables = wnmzcom1::tables;
    // The count is raised before the row is filled, so rows are numbered from 1 and the first file
    // declared is file 1.
    ++tables.numfl;
    tables.fllnam.set(tables.numfl, name);
    tables.fltyp.set(tables.numfl, type);
    tables.flfm.set(tables.numfl, form);
  }
  // Parses `text` (after the keyword) with the parser `parse` as statement 1.
  template <typename F>
  kopa_test::outcome parse(const std::string& keyword, const std::string& text, F&& f) {
    auto& wnsdec_state = wnsdec::state;
    // This state is global and outlives a statement. Without the reset, an error in one case of a
    // table would still show in the flags and counts of the next.
    wnsdec_state.qdok = wnsdec_state.semok = wnsdec_state.qdsyok = true;
    wnsdec_state.nsyer = wnsdec_state.nsmer = 0;
    store({keyword + " " + text});
    // The start position skips the keyword: for "xfile" it is 6, so the parser sees only what
    // follows the keyword.
    const auto cm = statement(1, static_cast<int32_t>(keyword.size()) + 1);
    return kopa_test::run_captured([&] { f(cm); });
  }
  // On success tbn receives the number of the new row. After an error it keeps the value the
  // caller gave it, unlike in transfer, where an error sets it to 0.
  kopa_test::outcome file(const std::string& text, int32_t& tbn) {
    return parse("xfile", text, [&](const wnsdec::cmf_args& cm) { wnsfl(eof, tbn, fllab, cm, errmes); });
  }
  // On success tbn receives the number of the new TRANSFER row, and after an error it is 0.
  kopa_test::outcome transfer(const std::string& text, int32_t& tbn) {
    return parse("xtransfer", text, [&](const wnsdec::cmf_args& cm) { wnstr(eof, tbn, cm, errmes); });
  }
  bool has_line(const kopa_test::outcome& r, const std::string& line) {
    return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end();
  }
  bool eof = false;
  // The information text has a fixed width of 80, padded with blanks, and must still have that
  // width after a statement has filled it.
  std::string fllab = std::string(80, ' ');
};

}  // namespace

TEST_F(FileTransferTest, FileStatementsFillTheirRow) {
  struct file_case {
    std::string text;
    std::string type, form, order, separator;
  };
  // The order is blank for header and GAMS files and "row" for a text file that names none. SSE
  // without a separator gets a comma, and the word "tab" is stored as the tab character itself.
  // Keywords are accepted in either case, and NEW and TEXT in either order.
  const std::vector<file_case> cases = {
      {"out1 ;", "old", "h", "   ", " "},
      {"(new, text) t1 ;", "new", "t", "row", " "},
      {"(text, new) t2 ;", "new", "t", "row", " "},
      {"(new, text, sse) t3 ;", "new", "t", "sse", ","},
      {"(new, text, spreadsheet, separator = \";\") t4 ;", "new", "t", "sso", ";"},
      {"(NEW, TEXT, SSE, SEPARATOR = \"tab\") t5 ;", "new", "t", "sse", "\t"},
      {"(new, gams) g1 ;", "new", "g", "   ", " "},
      {"(new, text, col_order) c1 \"c1.txt\" #Columns# ;", "new", "t", "col", " "},
  };
  auto& tables = wnmzcom1::tables;
  for (const auto& c : cases) {
    // The value -1 is no row number, so a match with numfl below shows that the parser set it.
    int32_t tbn = -1;
    const auto r = file(c.text, tbn);
    ASSERT_FALSE(r.stopped) << c.text;
    EXPECT_EQ(r.out, "") << c.text;
    // Rows add up over the loop, so the new row is the last one: the third case must give 3.
    ASSERT_EQ(tbn, tables.numfl) << c.text;
    EXPECT_EQ(tables.fltyp(tbn), c.type) << c.text;
    EXPECT_EQ(tables.flfm(tbn), c.form) << c.text;
    EXPECT_EQ(tables.fltoo(tbn), c.order) << c.text;
    EXPECT_EQ(tables.flspsp(tbn), c.separator) << c.text;
  }
  EXPECT_EQ(tables.numfl, static_cast<int32_t>(cases.size()));
  // The actual name and the information.
  EXPECT_EQ(tables.flstat(1), "u");
  EXPECT_EQ(fixed_field::rtrim(tables.flanam(1)), "");
  EXPECT_EQ(tables.flstat(8), "a");
  EXPECT_EQ(fixed_field::rtrim(tables.flanam(8)), "c1.txt");
  // The calls share fllab, so this is the information from the last case, the only one that has
  // any.
  EXPECT_EQ(fixed_field::rtrim(fllab), "Columns");
  EXPECT_EQ(fllab.size(), 80u);
}

TEST_F(FileTransferTest, FileStatementErrorsLeaveTheTableUnchanged) {
  // This single row is both the name that "basedata" clashes with, in another case of letters, and
  // the reason numfl must stay at 1 throughout.
  declare("BASEDATA", "old", "h");
  struct error_case {
    std::string text;
    std::vector<std::string> explanations;  // in order
    bool syntax;                            // the first error is a syntax error
  };
  // The case that uses this adds a "b", giving 41 characters, one more than an actual file name
  // may have.
  const std::string forty(40, 'a');
  // The order of qualifiers matters in some cases: GAMS ahead of NEW is refused, and so is
  // COL_ORDER ahead of NEW and TEXT, though the same words are accepted in the other order.
  const std::vector<error_case> cases = {
      {"basedata ;", {"  This has already been used as a logical file name."}, false},
      {"(gams, new) g ;", {"  This is only valid for a NEW file."}, false},
      {"(col_order, new, text) c ;", {"  This is only valid for a NEW, TEXT file."}, false},
      {"(new, text, row_order, separator = \"x\") s ;",
       {"  This is only valid for a NEW, TEXT file with SPREADSHEET or SSE order."},
       false},
      {"(new, old) n ;", {"  File origin [OLD/NEW] has already been specified."}, false},
      {"(for_updates) u ;", {"  File qualifier FOR_UPDATES is not allowed in \"extra\" statements."}, false},
      {"(new, text, sse, separator = \"ab\") s ;", {"  The SEPARATOR must be one character or TAB."}, false},
      {"f \"" + forty + "b\" ;", {"  Actual file names are restricted to 40 characters."}, true},
      {"f \"a\" \"b\" #i# #j# ;",
       {"  More than one actual file name given. All but the first are ignored.",
        "  More than one lot of information given.  All but the first are ignored."},
       true},
      {"1abc ;", {"  Logical file names must begin with a letter."}, true},
      {"abcdefghijklmnopqrstu ;", {"  Logical file names are restricted to 20 characters."}, true},
      {"(old, new, header, text x) f ;",
       {"  File origin [OLD/NEW] has already been specified.", "  File form [HEADER/TEXT/GAMS] has already been specified.",
        "  Expected ')'."},
       false},
      {"(old x) f ;", {"  Expected ',' or ')'."}, true},
      {"(zz) f ;", {"  Expected file qualifier [OLD/NEW], [HEADER/TEXT/GAMS],"}, true},
      {"f g ;", {"  Expected actual file name, information or ';'."}, true},
      {"(new, text, sse, separator \";\") f ;", {"  Expected '=' following 'SEPARATOR'."}, true},
  };
  auto& tables = wnmzcom1::tables;
  for (const auto& c : cases) {
    int32_t tbn = -1;
    const auto r = file(c.text, tbn);
    ASSERT_FALSE(r.stopped) << c.text;
    EXPECT_EQ(tbn, -1) << c.text;
    EXPECT_EQ(tables.numfl, 1) << c.text;
    EXPECT_FALSE(wnsdec::state.qdok) << c.text;
    // A syntax error clears semok as well, so the flags cannot tell the two kinds of error apart;
    // only the counts can.
    EXPECT_FALSE(wnsdec::state.semok) << c.text;
    // A syntax case must have counted no semantic error at all. The "(old, new, header, text x)"
    // case is therefore marked false, although it goes on to fail at the stray word.
    EXPECT_EQ(wnsdec::state.nsmer == 0, c.syntax) << c.text;
    // A missing line has index -1, so starting from -1 makes the first comparison fail for it.
    // Moving the mark forward after each match then enforces the order of the explanations.
    int at = -1;
    for (const auto& e : c.explanations) {
      const int next = kopa_test::line_index(r, e);
      EXPECT_GT(next, at) << c.text << "\n" << r.out;
      at = next;
    }
  }
  // An operator as the name: its text, the explanation and the manual reference.
  int32_t tbn = -1;
  const auto r = file("sum ;", tbn);
  EXPECT_GE(kopa_test::line_index(r, "  SUM is reserved as an operator. It cannot be used as the name of a FILE."), 0)
      << r.out;
  EXPECT_EQ(tbn, -1);
  // The text ends before ";".
  const auto ended = file("(new", tbn);
  // The parser sets the fixture's eof through the reference passed by file. The parse helper does
  // not reset it, so a later statement in the same test would start with it true.
  EXPECT_TRUE(eof);
  EXPECT_GE(kopa_test::line_index(ended, "  Expected ',' or ')'."), 0) << ended.out;
}

TEST_F(FileTransferTest, TransferStatementsAndTheirErrors) {
  // The declarations give in1, out1, txt and out2 the numbers 1 to 4, which are the values
  // expected in trfln1 and trfln2.
  declare("in1", "old", "h");
  declare("out1", "new", "h");
  declare("txt", "new", "t");
  declare("out2", "new", "h");
  auto& tables = wnmzcom1::tables;
  int32_t tbn = 0;
  auto r = transfer("\"ABCD\" from file IN1 to file out1 ;", tbn);
  ASSERT_EQ(tbn, 1) << r.out;
  EXPECT_EQ(tables.trhd(1), "ABCD");
  EXPECT_EQ(tables.trifheaderexists(1), "n");
  EXPECT_EQ((std::vector<int32_t>{tables.trfln1(1), tables.trfln2(1)}), (std::vector<int32_t>{1, 2}));
  r = transfer("(ifheaderexists) \"ab\" from file in1 to file out2 ;", tbn);
  ASSERT_EQ(tbn, 2) << r.out;
  // Headers are stored four characters wide, so "ab" gains two blanks.
  EXPECT_EQ(tables.trhd(2), "ab  ");
  EXPECT_EQ(tables.trifheaderexists(2), "y");
  r = transfer("unread from file in1 to updated file ;", tbn);
  ASSERT_EQ(tbn, 3) << r.out;
  // UNREAD names no header, so the header field holds a marker in its place.
  EXPECT_EQ(tables.trhd(3), " % r");
  // A target of -1 means the updated file rather than a declared one.
  EXPECT_EQ(tables.trfln2(3), -1);
  // This fourth row is needed below, where the same UNWRITTEN statement is given again and must be
  // refused.
  r = transfer("unwritten from file in1 to file out1 ;", tbn);
  ASSERT_EQ(tbn, 4) << r.out;

  struct error_case {
    std::string text;
    std::string explanation;
    bool syntax;
  };
  // Several cases rely on the rows committed above: "abcd" meets the "ABCD" of row 1 on out1,
  // UNREAD to the updated file repeats row 3, and UNWRITTEN to out1 repeats row 4. Changing those
  // rows changes what these cases report.
  const std::vector<error_case> cases = {
      {"\"abcd\" from file in1 to file out1 ;",
       "  A previous TRANSFER statement writes to the", false},  // headers compare in any case
      {"unwritten from file in1 to file out1 ;", "  A previous TRANSFER statement already does this.", false},
      {"unread from file in1 to file out1 ;",
       "  This transfers all unread from file \"in1\" to file \"out1\".", false},
      {"unread from file in1 to updated file ;", "  A previous TRANSFER statement already does this.", false},
      {"unwritten from file in1 to updated file ;",
       "  \"Transfer Unwritten from File xx to Updated File\" is not allowed.", false},
      {"(ifheaderexists) unread from file in1 to file out2 ;",
       "  Expecting header after qualifier (IFHEADEREXISTS).", false},
      {"\"ABCDE\" from file in1 to file out2 ;", "  Headers are limited to 4 characters.", false},
      {"\"\" from file in1 to file out2 ;", "  A header cannot be blank.", false},
      {"\"X\" from file out1 to file out2 ;", "  Old file required here.", false},
      {"\"X\" from file in1 to file in1 ;", "  New file required here.", false},
      {"\"X\" from file in1 to file txt ;",
       "  Transfer statements only apply to Header Array files.", false},
      {"\"X\" from file nofile to file out2 ;", "  Unknown logical file.", false},
      {"\"X\" file in1 to file out2 ;", "  Expecting 'FROM'.", true},
      {"\"X\" from file in1 to \"out2\" ;", "  Expecting 'FILE' or 'UPDATED'.", true},
      {"\"X\" from file in1 to out2 ;", "  Expecting 'FILE' or 'UPDATED'.", true},
      {"\"X\" from file in1 to updated out2 ;", "  Expecting 'FILE'.", true},
      {"\"X\" from file in1 to file out2 x ;", "  Expecting ';'.", true},
      {"xyz from file in1 to file out2 ;",
       "  Expecting header or \"UNREAD\" or \"UNWRITTEN\" or \"(IFHEADEREXISTS)\".", true},
      {"(other) \"X\" from file in1 to file out2 ;", "  Expecting 'IFHEADEREXISTS'.", true},
  };
  for (const auto& c : cases) {
    // Starting from -1 shows that the parser itself writes the 0 expected after an error.
    tbn = -1;
    r = transfer(c.text, tbn);
    ASSERT_FALSE(r.stopped) << c.text;
    EXPECT_EQ(tbn, 0) << c.text;
    // A refused statement adds no row, so no case can clash with another one in this list.
    EXPECT_EQ(tables.numtr, 4) << c.text;
    EXPECT_FALSE(wnsdec::state.semok) << c.text;
    EXPECT_EQ(wnsdec::state.nsyer > 0, c.syntax) << c.text;
    EXPECT_GE(kopa_test::line_index(r, c.explanation), 0) << c.text << "\n" << r.out;
  }
  // The text ends where a word is expected.
  r = transfer("\"X\" from", tbn);
  EXPECT_TRUE(eof);
  EXPECT_GE(kopa_test::line_index(r, "  Expecting 'FILE'."), 0) << r.out;
}

TEST_F(FileTransferTest, HeadersClashWithEarlierWritesAndReads) {
  declare("in1", "old", "h");
  declare("out1", "new", "h");
  auto& tables = wnmzcom1::tables;
  // The WRITE and READ rows are filled by hand, so the clash check is tested without running the
  // parsers of those statements.
  tables.numwr = 2;
  tables.wrfln(1) = -1;  // to the terminal: never clashes
  tables.wrhd.set(1, "TERM");
  tables.wrfln(2) = 2;
  tables.wrhd.set(2, "wrhd");
  tables.numrd = 1;
  tables.rdfln(1) = 1;
  tables.rdhd.set(1, "RDHD");
  int32_t tbn = 0;
  auto r = transfer("\"TERM\" from file in1 to file out1 ;", tbn);
  // The header "TERM" also stands in WRITE row 1, but that row has file -1, so the transfer to
  // file 2 is accepted.
  EXPECT_EQ(tbn, 1) << r.out;
  r = transfer("\"WRHD\" from file in1 to file out1 ;", tbn);
  EXPECT_EQ(tbn, 0);
  EXPECT_GE(kopa_test::line_index(r, "  A previous WRITE statement writes to the"), 0) << r.out;
  // The message spells the header as the new statement does, "WRHD", and not as the stored row
  // does, "wrhd".
  EXPECT_GE(kopa_test::line_index(r, "   same header \"WRHD\" on this file 'out1'."), 0) << r.out;
  // For the updated file the clash is looked up under the source file: the READ row holds file 1,
  // and the message names 'in1'.
  r = transfer("\"rdhd\" from file in1 to updated file ;", tbn);
  EXPECT_EQ(tbn, 0);
  EXPECT_GE(kopa_test::line_index(r, "  A previous READ statement means is a write to the"), 0) << r.out;
  EXPECT_GE(kopa_test::line_index(r, "   same header \"rdhd\" on updated file 'in1'."), 0) << r.out;
  // Values the parsers never pass stop the run.
  bool notok = false;
  const auto bad = kopa_test::run_captured([&] { wnswtr(1, "ABCD", 'x', 1, notok, statement(1), errmes); });
  EXPECT_TRUE(bad.stopped);
  EXPECT_EQ(bad.text, "E-Unexpected WRFLTP");
}

TEST_F(FileTransferTest, LocationClauses) {
  declare("in1", "old", "h");
  declare("out1", "new", "h");
  declare("txt", "new", "t");
  struct location_case {
    std::string text;  // the clause and what follows it
    char loctp;
    bool hdreq;
    int32_t fileno;
    std::string header, lname;
    std::vector<std::string> explanations;  // "" none
    bool syntax;
    std::string left;  // the token left to the caller ("" none)
  };
  // Exactly 70 characters are allowed. The case that adds an "x" reports the error and keeps the
  // first 70.
  const std::string seventy(70, 'l');
  // The file number is -1 for the terminal and 0 for an unknown file or a clause that fails before
  // naming one. A file of the wrong type still gives its own number, so "to file in1" reports the
  // error with 1. A header that is too long is cut, "ABCDE" to "ABCD", and an empty long name is
  // replaced by a marker text.
  const std::vector<location_case> cases = {
      {"from file IN1 header \"ABCD\" ;", 'r', true, 1, "ABCD", "", {}, false, ""},
      {"to file out1 header \"ab\" longname \"Long\" ;", 'w', false, 2, "ab  ", "Long", {}, false, ""},
      {"to file out1 header \"ab\" longname \"\" ;", 'w', false, 2, "ab  ", " % Blank long name %", {}, false, ""},
      {"to file out1 header \"ab\" ;", 'w', false, 2, "ab  ", "", {}, false, ";"},
      {"to file txt ;", 'w', false, 3, "    ", "", {}, false, ";"},
      {"to terminal ;", 'w', false, -1, "    ", "", {}, false, ""},
      {"to file out1 ;", 'S', true, 2, "    ", "", {}, false, ";"},
      {"to file out1 longname \"" + seventy + "\" ;", 'w', false, 2, "    ", "",
       {"  Header not specified but file is Header Array file."}, false, "longname"},
      {"to file out1 header \"ab\" longname \"" + seventy + "x\" ;", 'w', false, 2, "ab  ", seventy,
       {"  Long names must not have more than 70 characters."}, false, ""},
      {"from terminal ;", 'r', true, -1, "    ", "",
       {"  Header Array file required here.", "  Expecting 'FILE' or 'TERMINAL'."}, true, ""},
      {"from file txt header \"A\" ;", 'r', true, 3, "A   ", "",
       {"  Header Array file expected.", "  Header specified but file is not Header Array file."}, false, ""},
      {"to file in1 header \"ABCDE\" ;", 'w', false, 1, "ABCD", "",
       {"  Wrong file type to write to.", "  Headers must not have more than 4 characters."}, false, ";"},
      {"from file out1 header \"xXab\" ;", 'r', false, 2, "xXab", "",
       {"  Wrong file type to read from.", "  Headers beginning with XX are reserved for system use."}, false, ""},
      {"from file in1 header \"\" ;", 'r', false, 1, "    ", "", {"  Headers must contain an nonblank character."},
       false, ""},
      {"from file nofile header \"A\" ;", 'r', false, 0, "A   ", "", {"  Unknown logical file."}, false, ""},
      {"at file in1 ;", 'r', false, 0, "    ", "", {"  Expecting 'FROM'."}, true, ""},
      {"to disk ;", 'w', false, 0, "    ", "", {"  Expecting 'FILE' or 'TERMINAL'."}, true, ""},
      {"to file \"out1\" ;", 'w', false, 0, "    ", "", {"  Expecting a logical file name."}, true, ""},
      {"to file out1 header abcd ;", 'w', false, 2, "    ", "", {"  Expecting a header."}, true, ""},
  };
  for (const auto& c : cases) {
    // The location carries the progress of the clause from one token to the next, so each case
    // needs a fresh one.
    wnsdec::location_t loc;
    // With hdreq set, the terminal and a text file are refused because a Header Array file is
    // required. Without it, "to terminal" and "to file txt" pass with no header.
    loc.hdreq = c.hdreq;
    std::string left;
    const auto r = parse("xwrite", c.text, [&](const wnsdec::cmf_args& cm) {
      // The limit of 20 tokens ends the loop even if the parser never reports that it is done or
      // has met an error.
      for (int guard = 0; guard < 20; ++guard) {
        wnsdec::token_t tok;
        wnsnt2(true, tok, cm, errmes);
        // The kind 'S' is put back before every token, while 'r' and 'w' are set only at the
        // first, so whatever wnsloc does to the field lasts for those two.
        if (c.loctp == 'S') loc.loctp = 'S';
        else if (guard == 0) loc.loctp = c.loctp;
        wnsloc(loc, tok, cm, errmes);
        // A clause can end on a token it does not use, which then belongs to the caller. After
        // header "ab" a LONGNAME might follow, so the parser must look at the ";" and hand it
        // back. After a long name the clause is complete, and nothing is left over.
        if (loc.done && !loc.tkproc) left = tok.text;
        if (loc.done || loc.syer) break;
      }
    });
    ASSERT_FALSE(r.stopped) << c.text;
    EXPECT_EQ(loc.fileno, c.fileno) << c.text;
    EXPECT_EQ(loc.header, c.header) << c.text;
    // Trailing blanks are ignored for the long name, whereas the header above is compared with its
    // padding to four characters.
    EXPECT_EQ(fixed_field::rtrim(loc.lname), fixed_field::rtrim(c.lname)) << c.text;
    EXPECT_EQ(loc.syer, c.syntax) << c.text;
    EXPECT_EQ(left, c.left) << c.text;
    // The flag must stay true exactly when the case lists no explanation, so an unexpected error
    // fails here even though its text is not listed.
    EXPECT_EQ(wnsdec::state.qdok, c.explanations.empty()) << c.text << "\n" << r.out;
    int at = -1;
    for (const auto& e : c.explanations) {
      const int next = kopa_test::line_index(r, e);
      EXPECT_GT(next, at) << c.text << "\n" << r.out;
      at = next;
    }
  }
}
