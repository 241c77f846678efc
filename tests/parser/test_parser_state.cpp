// The parser state: the error reporters and their counts and verdicts, the expect-a-word
// check, and the one saved read position.
#include <string>

#include "parser_fixture.h"

// wnsxw compares a token that has already been read, so each turn of the loop first calls wnsnt2
// and then hands over the token's text, class and start.
TEST_F(ParserTest, ExpectWordAcceptsTheNameInAnyCaseOnly) {
  open_inf();
  store({"xset from FROMX \"FROM\" ;"});
  const auto cm = statement(1, 5);
  struct word_case {
    std::string token;
    bool syntax_error;
  };
  // Only the plain word passes. FROMX shows that a longer word with the right beginning is
  // refused, and the quoted "FROM" that the right text is not enough when the class is "q".
  const word_case cases[] = {{"from", false}, {"FROMX", true}, {"FROM", true}};
  int errors = 0;
  for (const auto& c : cases) {
    wnsdec::token_t tok;
    wnsnt2(true, tok, cm, errmes);
    ASSERT_EQ(tok.text, c.token);
    bool syer = false;
    // The expected word is passed padded with blanks; the message shows it without them.
    const auto r = kopa_test::run_captured(
        [&] { wnsxw(tok.significant(), tok.type, 0, tok.sttok, "FROM    ", wnunits::infun, syer, cm, errmes); });
    EXPECT_EQ(syer, c.syntax_error) << c.token;
    if (!c.syntax_error) {
      EXPECT_EQ(r.out, "") << c.token;
      continue;
    }
    ++errors;
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), "  Expecting 'FROM'.");
    EXPECT_EQ(r.lines[r.lines.size() - 2],
              "       character number " + std::to_string(tok.sttok) + ".");
  }
  EXPECT_EQ(wnsdec::state.nsyer, errors);
  // The accepted word leaves nothing in the INF file, so there is one line for each of the two
  // refused tokens.
  EXPECT_EQ(inf_lines(), (std::vector<std::string>{" Expecting 'FROM'.", " Expecting 'FROM'."}));
}

// wnsme2 reports a semantic error and wnsse2 a syntax error. Both clear the general verdict, but
// only the syntax error clears qdsyok.
TEST_F(ParserTest, ErrorReportsCountAndClearVerdicts) {
  open_inf();
  store({"xset a b;"});
  const auto cm = statement(1);
  auto& wnsdec_state = wnsdec::state;
  const auto r = kopa_test::run_captured([&] {
    wnsme2(0, 6, cm, errmes);
    EXPECT_TRUE(wnsdec_state.qdsyok);  // a semantic error leaves the syntax verdict
    EXPECT_FALSE(wnsdec_state.qdok || wnsdec_state.semok);
    wnsme2(0, 8, cm, errmes);
    wnsse2(0, 9, cm, errmes);
  });
  EXPECT_FALSE(r.stopped);
  // The counts are kept apart: two calls of wnsme2 and one of wnsse2 give 2 and 1, not 3.
  EXPECT_EQ(wnsdec_state.nsmer, 2);
  EXPECT_EQ(wnsdec_state.nsyer, 1);
  EXPECT_FALSE(wnsdec_state.qdok || wnsdec_state.semok || wnsdec_state.qdsyok);
  EXPECT_GE(kopa_test::line_index(r, "  %% Semantic error in Command file statement number 1 near"), 0);
  EXPECT_GE(kopa_test::line_index(r, "  %% Syntax error in Command file statement number 1 near"), 0);
  EXPECT_GE(kopa_test::line_index(r, "       character number 8."), 0);

  // Semantic errors need semantic checks switched on.
  wnsdec_state.semchk = false;
  // A semantic report while checks are off is a mistake of the calling code, not of the user, so
  // the run stops with exit code 4.
  const auto s = kopa_test::expect_captured_stop([&] { wnsme2(0, 6, cm, errmes); });
  EXPECT_EQ(s.exit_code, 4);
  EXPECT_EQ(s.text, "E-Cannot be semantic error if SEMCHK is FALSE");
}

// There is one slot, not a stack: after saving 3 and then 7, restoring gives 7 and the 3 is lost.
TEST_F(ParserTest, SavedReadPositionComesBackOnce) {
  auto& wnsdec_state = wnsdec::state;
  wnsdec_state.rdcpos = 3;
  wnssrp(errmes);
  wnsdec_state.rdcpos = 7;
  wnssrp(errmes);  // replaces the first
  wnsdec_state.rdcpos = 12;
  wnsrrp(errmes);
  EXPECT_EQ(wnsdec_state.rdcpos, 7);
  // Restoring empties the slot, which is what makes the second restore below stop.
  EXPECT_FALSE(wnsdec_state.stok);
  const auto r = kopa_test::expect_captured_stop([&] { wnsrrp(errmes); });
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.text, "E-values not stored");
  // The failed restore leaves the read position as it was.
  EXPECT_EQ(wnsdec_state.rdcpos, 7);
}
