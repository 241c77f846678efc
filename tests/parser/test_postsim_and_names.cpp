// The POSTSIM statement and the set and coefficient name checks.
#include <array>
#include <string>
#include <vector>

#include "parser/name_checks.h"
#include "parser_fixture.h"

TEST_F(ParserTest, PostsimStatementSwitchesTheDefault) {
  open_inf();
  // The default is given before and after the statement, because a refused statement may still
  // have changed it.
  struct postsim_case {
    std::string text;  // after "xpostsim"
    char before, after;
    std::string message;  // "" when accepted
    int character;        // the character number of the report
  };
  // The default changes as soon as BEGIN or END is read, before the closing bracket and the
  // semicolon are checked. So "( BEGIN ;" is an error and still leaves 'y', while a wrong word or
  // a missing "(" leaves the old value. Repeating the current default is no error. Positions count
  // from the keyword: "(" is character 10, the word after "( " is 12 and the ";" of "( BEGIN ;" is
  // 18.
  const std::vector<postsim_case> cases = {
      {"( begin ) ;", 'n', 'y', "", 0},
      {"( BEGIN ) ;", 'n', 'y', "", 0},
      {"(BEGIN);", 'y', 'y', "", 0},
      {"(END);", 'n', 'n', "", 0},
      {"(end) ;", 'y', 'n', "", 0},
      {"BEGIN ) ;", 'n', 'n', " Expected '('.", 10},
      {"( START ) ;", 'n', 'n', " Expected \"BEGIN\" or \"END\".", 12},
      {"( \"BEGIN\" ) ;", 'n', 'n', " Expected \"BEGIN\" or \"END\".", 12},
      {"( BEGIN ;", 'n', 'y', " Expected ')'.", 18},
      {"( end ) x ;", 'y', 'n', " Expected ';'.", 18},
  };
  for (const auto& c : cases) {
    auto& wnsdec_state = wnsdec::state;
    wnsdec_state.reset();
    wnsdec_state.semchk = true;
    // Has to come after the reset, which would otherwise be free to overwrite the starting value
    // of the case.
    wnsdec_state.dfpostsim = c.before;
    store({"xpostsim " + c.text});
    const auto cm = statement(1, 9);
    // Starts as true so that the test sees wnsps clear it; a handler that never touched the flag
    // would fail.
    bool eof = true;
    const auto r = kopa_test::run_captured([&] { wnsps(eof, cm, errmes); });
    EXPECT_FALSE(r.stopped) << c.text;
    EXPECT_FALSE(eof) << c.text;
    EXPECT_EQ(wnsdec_state.dfpostsim, c.after) << c.text;
    if (c.message.empty()) {
      EXPECT_EQ(r.out, "") << c.text;
      EXPECT_TRUE(wnsdec_state.qdok) << c.text;
      continue;
    }
    EXPECT_EQ(wnsdec_state.nsyer, 1) << c.text;
    EXPECT_FALSE(wnsdec_state.qdok) << c.text;
    // Guards the index size() - 2 below, which would wrap round on shorter output.
    ASSERT_GE(r.lines.size(), 2u) << c.text;
    EXPECT_EQ(r.lines.back(), " " + c.message) << c.text;
    EXPECT_EQ(r.lines[r.lines.size() - 2], "       character number " + std::to_string(c.character) + ".")
        << c.text;
  }
}

TEST_F(ParserTest, PostsimStatementEndingEarlyOrWithALexicalError) {
  open_inf();
  auto& wnsdec_state = wnsdec::state;
  // The statement's text ends after ")": EOF, one syntax error, " Expected ';'.".
  store({"xpostsim ( BEGIN ) ;"});
  auto cm = statement(1, 9);
  // "xpostsim ( BEGIN ) ;" has 20 characters with ")" at 18, so taking two off the end hides the
  // blank and the semicolon from the lexer.
  cm.cmchen -= 2;
  bool eof = false;
  auto r = kopa_test::run_captured([&] { wnsps(eof, cm, errmes); });
  EXPECT_TRUE(eof);
  EXPECT_EQ(wnsdec_state.nsyer, 1);
  // The missing semicolon does not undo the switch made by BEGIN.
  EXPECT_EQ(wnsdec_state.dfpostsim, 'y');
  EXPECT_EQ(r.lines.back(), "  Expected ';'.");

  // An error token: the lexer's report only, then the statement's text.
  wnsdec_state.reset();
  wnsdec_state.semchk = true;
  store({"xpostsim ( % ) ;"});
  r = kopa_test::run_captured([&] { wnsps(eof, statement(1, 9), errmes); });
  EXPECT_FALSE(eof);
  // Two messages are printed but one error is counted: the handler adds its explanation to the
  // lexer's report without reporting again.
  EXPECT_EQ(wnsdec_state.nsyer, 1);
  EXPECT_EQ(wnsdec_state.dfpostsim, 'n');
  // Third from the end, because the "%" message has a second line with the character's code before
  // the handler's explanation.
  EXPECT_EQ(r.lines[r.lines.size() - 3], "  Unexpected character '%'.");
  EXPECT_EQ(r.lines.back(), "  Expected \"BEGIN\" or \"END\".");
}

namespace {

// Small tables for the name checks: three sets, of which POST is a postsim one, two coefficients
// and two variables. BOTH is the name of a coefficient and of a variable, so it shows which table
// is searched first.
class NameCheckTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    open_inf();
    auto& tables = wnmzcom1::tables;
    ASSERT_TRUE(tables.stnam.try_allocate(4) && tables.stpostsim.try_allocate(4));
    // Capacity and rows in use are separate numbers: four rows allocated, three filled.
    tables.mmnst = 4;
    tables.numst = 3;
    // The third name has twelve characters, so that a longer token beginning with the same twelve
    // can be tried against it.
    const std::array<const char*, 3> names = {"ABC", "POST", "X12345678901"};
    for (int32_t i = 1; i <= 3; ++i) {
      tables.stnam.set(i, names[static_cast<size_t>(i - 1)]);
      tables.stpostsim.set(i, i == 2 ? "y" : "n");
    }
    ASSERT_TRUE(tables.csnam.try_allocate(3) && tables.cspostsim.try_allocate(3) && tables.vcnam.try_allocate(3));
    tables.mmncs = tables.mmnvc = 3;
    tables.numcs = tables.numvc = 2;
    tables.csnam.set(1, "C1");
    tables.csnam.set(2, "BOTH");
    tables.cspostsim(1) = 'n';
    tables.cspostsim(2) = 'y';
    tables.vcnam.set(1, "BOTH");
    tables.vcnam.set(2, "V2");
    // The error reports quote a statement, so one must be stored even though the tokens are passed
    // to the checks directly.
    store({"xset abc ;"});
  }
  // wnsmst on `token` at the statement's position 6.
  kopa_test::outcome check_set(const std::string& token, char currentpostsim, bool adinsk, int32_t& setno) {
    const auto& tables = wnmzcom1::tables;
    return kopa_test::run_captured([&] {
      wnsmst(token, 6, tables.mmnst, tables.numst, tables.stnam, adinsk, 7, 2, stnisk, 0, wnunits::infun,
             currentpostsim, setno, statement(1), errmes);
    });
  }
  // 99 is no set number in these tables, so a slot still holding it was not written.
  std::array<int32_t, 7> stnisk{99, 99, 99, 99, 99, 99, 99};
};

}  // namespace

TEST_F(NameCheckTest, SetNamesAreFoundInAnyCase) {
  struct set_case {
    std::string token;
    char currentpostsim;
    bool adinsk;
    int32_t setno, stack, semantic_errors;
    std::string message;
  };
  // An unknown name gives set number 0 and puts -1, not 0, on the stack. A postsim set used
  // outside postsim statements is reported but still found, so setno and the stack get its number
  // 2. The 13-character name would match set 3 if it were cut to twelve characters; it has to stay
  // unknown.
  const std::vector<set_case> cases = {
      {"abc", 'n', true, 1, 1, 0, ""},
      {"Abc", 'n', false, 1, 99, 0, ""},
      {"x12345678901", 'n', true, 3, 3, 0, ""},
      {"X123456789012", 'n', true, 0, -1, 1, " Unknown set."},  // longer than any set name
      {"nope", 'n', false, 0, 99, 1, " Unknown set."},
      {"post", 'n', true, 2, 2, 1,
       " This set \"POST\" is a Postsim one, so is  only allowed in Postsim statements."},
      {"post", 'y', true, 2, 2, 0, ""},
  };
  for (const auto& c : cases) {
    wnsdec::state.nsmer = 0;
    stnisk.fill(99);
    // A value the check never returns, so that a result of 0 is known to have been written.
    int32_t setno = -5;
    const auto r = check_set(c.token, c.currentpostsim, c.adinsk, setno);
    EXPECT_FALSE(r.stopped) << c.token;
    EXPECT_EQ(setno, c.setno) << c.token;
    EXPECT_EQ(stnisk[1], c.stack) << c.token;
    EXPECT_EQ(stnisk[0], 99) << c.token;
    EXPECT_EQ(wnsdec::state.nsmer, c.semantic_errors) << c.token;
    if (c.message.empty()) {
      EXPECT_EQ(r.out, "") << c.token;
    } else {
      EXPECT_GE(kopa_test::line_index(r, "  %% Semantic error in Command file statement number 1 near"), 0) << c.token;
      EXPECT_EQ(r.lines.back(), " " + c.message) << c.token;
    }
  }
  int32_t setno = 0;
  // The mode must be 'n' or 'y'. Any other letter comes from the calling code, hence the internal
  // error with exit code 4, even though the set name itself is known.
  const auto r = check_set("abc", 'x', true, setno);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.text, "E-Unexpected value of CurrentPostsim:x");
}

// Coefficients are searched first, so BOTH gives coefficient 2 with its flag 'y' and not variable
// 1. Variables come back with a blank flag.
TEST_F(NameCheckTest, CoefficientComesBeforeVariable) {
  const auto& tables = wnmzcom1::tables;
  struct cv_case {
    std::string name;
    bool found;
    char which;
    int32_t pos;
    char postsim;
  };
  const std::vector<cv_case> cases = {
      {"c1", true, 'c', 1, 'n'}, {"both", true, 'c', 2, 'y'}, {"v2", true, 'v', 2, ' '}, {"none", false, ' ', 0, ' '}};
  for (const auto& c : cases) {
    // Each output starts with a value that is wrong for the case, so the checks fail if wnsmcv
    // leaves one unset.
    bool found = !c.found;
    char which = '?', postsim = '?';
    int32_t pos = -1;
    wnsmcv(c.name, found, which, pos, tables.mmncs, tables.numcs, tables.csnam, tables.mmnvc, tables.numvc,
           tables.vcnam, postsim, errmes);
    EXPECT_EQ(found, c.found) << c.name;
    EXPECT_EQ(which, c.which) << c.name;
    EXPECT_EQ(pos, c.pos) << c.name;
    EXPECT_EQ(postsim, c.postsim) << c.name;
  }
  bool found = true;
  char which = '?', postsim = '?';
  int32_t pos = -1;
  // The names are still in the tables, but with both counts at 0 nothing may be found: the search
  // is bounded by the rows in use, not by the capacity.
  wnsmcv("C1", found, which, pos, tables.mmncs, 0, tables.csnam, tables.mmnvc, 0, tables.vcnam, postsim, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(which, ' ');
  EXPECT_EQ(pos, 0);
}

// The flag is checked when a set is looked up, so a damaged row stops the run even for a name that
// was found and that needs no postsim permission.
TEST_F(NameCheckTest, InvalidStoredPostsimFlagStops) {
  wnmzcom1::tables.stpostsim.set(1, "?");
  int32_t setno = 0;
  const auto r = check_set("ABC", 'n', false, setno);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.text, "E-Invalid value for STPOSTSIM");
  EXPECT_GE(kopa_test::line_index(r, " PSIMCH=\"?\", SETNO=1"), 0) << r.out;
}

// A number beyond a table's rows has no flag to read: an internal error, never a read
// past the column.
TEST_F(NameCheckTest, PostsimFlagOfANumberBeyondTheTableStops) {
  const int64_t rows = wnmzcom1::tables.stpostsim.size();
  const auto r = kopa_test::run_captured([&] {
    char psimch = ' ';
    // One past the last row; with the four rows allocated in SetUp this is number 5.
    wnsstp(static_cast<int32_t>(rows + 1), psimch, errmes);
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.text, "E-SETNO out of range: " + std::to_string(rows + 1));
}
