// The lexer of extra statements: token classes and texts, two-character and word
// operators, numbers, quoted texts, and the lexical errors with their reports.
#include <string>
#include <vector>

#include "parser_fixture.h"

namespace {

// One token as the lexer should deliver it: its class letter and its text. No length is listed,
// because the tests derive it from the text.
struct expected_token {
  char type;
  std::string text;
};

struct token_case {
  std::string text;
  std::vector<expected_token> tokens;  // before the closing "f"
};

// Puts a whole token list into a failure message, each token as class[text]/length, so "a<=b"
// begins with n[a]/1 o[LE]/2.
std::string show(const std::vector<wnsdec::token_t>& toks) {
  std::string s;
  for (const auto& t : toks) s += std::string(1, t.type) + "[" + t.text + "]/" + std::to_string(t.ltoken) + " ";
  return s;
}

}  // namespace

// Each text goes through the fixture's tokens(), which returns the statement's tokens with the
// closing one included; that is why the sizes differ by one below.
TEST_F(ParserTest, LexerClassifiesTokens) {
  open_inf();
  // Names keep their case, while operator words and "$" words come out in capitals. Symbols for
  // comparisons become words, so "<=" and "<>" give LE and NE. A word counts as an operator only
  // as a whole: "Maxs" is one, "sums" is a name. Digits followed by a letter make a name ("12a"),
  // but after a decimal point the letter starts a new token, so "1.5E3" splits into 1.5 and E3. An
  // empty quoted text is delivered as one blank.
  const std::vector<token_case> cases = {
      {"a<=b;", {{'n', "a"}, {'o', "LE"}, {'n', "b"}, {'o', ";"}}},
      {"a <> b;", {{'n', "a"}, {'o', "NE"}, {'n', "b"}, {'o', ";"}}},
      {"a<b>c>=d;", {{'n', "a"}, {'o', "LT"}, {'n', "b"}, {'o', "GT"}, {'n', "c"}, {'o', "GE"}, {'n', "d"}, {'o', ";"}}},
      {"x lt 2 ;", {{'n', "x"}, {'o', "LT"}, {'d', "2"}, {'o', ";"}}},
      {"x Lt 2;", {{'n', "x"}, {'o', "LT"}, {'d', "2"}, {'o', ";"}}},
      {"SUM(i,S,x) sums prod Maxs;",
       {{'o', "SUM"}, {'o', "("}, {'n', "i"}, {'o', ","}, {'n', "S"}, {'o', ","}, {'n', "x"}, {'o', ")"},
        {'n', "sums"}, {'o', "PROD"}, {'o', "MAXS"}, {'o', ";"}}},
      {"12 12a 1.5 .5 5.;", {{'d', "12"}, {'n', "12a"}, {'r', "1.5"}, {'r', ".5"}, {'r', "5."}, {'o', ";"}}},
      {"1.5E3;", {{'r', "1.5"}, {'n', "E3"}, {'o', ";"}}},
      {"a++b-+c+d;", {{'n', "a"}, {'o', "++"}, {'n', "b"}, {'o', "-+"}, {'n', "c"}, {'o', "+"}, {'n', "d"}, {'o', ";"}}},
      {"$pos $POS;", {{'$', "$POS"}, {'$', "$POS"}, {'o', ";"}}},
      {"#Some label# \"q t\" \"\";", {{'i', "Some label"}, {'q', "q t"}, {'q', " "}, {'o', ";"}}},
      {"\tx_1@ \t;", {{'n', "x_1@"}, {'o', ";"}}},
      {"{[^&:\\*/=]};",
       {{'o', "{"}, {'o', "["}, {'o', "^"}, {'o', "&"}, {'o', ":"}, {'o', "\\"}, {'o', "*"}, {'o', "/"}, {'o', "="},
        {'o', "]"}, {'o', "}"}, {'o', ";"}}},
      // A statement that ends on "<": no look-ahead beyond its end.
      {"a<", {{'n', "a"}, {'o', "LT"}}},
  };
  for (const auto& c : cases) {
    const auto toks = tokens(c.text);
    // Must be an ASSERT: the loop below indexes toks by the expected count and would run past its
    // end if the lexer returned fewer tokens.
    ASSERT_EQ(toks.size(), c.tokens.size() + 1) << c.text << ": " << show(toks);
    for (size_t i = 0; i < c.tokens.size(); ++i) {
      EXPECT_EQ(toks[i].type, c.tokens[i].type) << c.text << " token " << i << ": " << show(toks);
      EXPECT_EQ(toks[i].text, c.tokens[i].text) << c.text << " token " << i;
      // The length has to match the delivered text, not the source: "<=" has length 2 as LE, "<"
      // also has length 2 as LT, and the empty quoted text has length 1 for its blank.
      EXPECT_EQ(toks[i].ltoken, static_cast<int32_t>(c.tokens[i].text.size())) << c.text << " token " << i;
    }
    EXPECT_EQ(toks.back().type, 'f') << c.text;
    EXPECT_EQ(toks.back().text, " ");
    // The closing token points at the statement's last position in the command file text, which is
    // also where a report about a missing end would point.
    EXPECT_EQ(toks.back().sttok, qdcm::state.cmen[1]) << c.text;
    EXPECT_EQ(wnsdec::state.nsyer, 0) << c.text;
  }
  EXPECT_TRUE(inf_lines().empty());
}

TEST_F(ParserTest, LexerStartPositionsAndEndOfStatement) {
  open_inf();
  store({"xset abc;", "xset <=\"xy\";"});
  // The second argument is the keyword's length plus one, here 4 + 1. Other tests pass 8 for
  // "xsubset" and 9 for "xpostsim" in the same way.
  auto cm = statement(2, 5);  // after "xset"
  wnsdec::token_t tok;
  std::vector<int32_t> starts;
  for (int k = 0; k < 3; ++k) {
    wnsnt2(true, tok, cm, errmes);
    starts.push_back(tok.sttok);
  }
  // Statement 2 starts at position 10: "<=" at 15, the opening quote at 17, ";" at 21.
  EXPECT_EQ(starts, (std::vector<int32_t>{15, 17, 21}));
  // Past the end: class "f" every time, at the statement's end.
  for (int k = 0; k < 2; ++k) {
    // Reading on must neither move the position nor run into other text, so a handler may ask for
    // another token after the end without checking first.
    wnsnt2(true, tok, cm, errmes);
    EXPECT_EQ(tok.type, 'f');
    EXPECT_EQ(tok.sttok, 21);
  }
}

TEST_F(ParserTest, LexerReportsLexicalErrors) {
  open_inf();
  // 255 characters is the longest token accepted; the cases add one more character to step over
  // that limit.
  const std::string q255(255, 'q'), n255(255, 'n');
  struct error_case {
    std::string text;
    std::vector<expected_token> tokens;  // up to the first error token
    std::string message;                 // the explanation after the report
    // Counted from 1 at the start of the statement, keyword included: in "xset 1.2.3;" the second
    // point is character 9.
    int character;                       // the character number the report names
  };
  // A lone point keeps class "r" although it is reported; the other errors give class "e" with a
  // blank as text. An unclosed text is reported at the end of the statement, so "xset "open;"
  // names character 11. For length errors the position follows from the count: 254 digits, a point
  // and a 5 make 256 characters starting at 6, so the 256th is character 261.
  const std::vector<error_case> cases = {
      {"xset 1.2.3;", {{'e', " "}}, " Two decimal points.", 9},
      {"xset . x;", {{'r', "."}}, " Not a real number. (No digit before or after dot.)", 6},
      {"xset a.b;", {{'n', "a"}, {'r', "."}}, " Not a real number. (No digit before or after dot.)", 7},
      {"xset $x;", {{'e', " "}}, " Unexpected word.", 7},
      {"xset % ;", {{'e', " "}}, " Unexpected character '%'.", 6},
      {"xset a ! comment;", {{'n', "a"}, {'e', " "}}, " MERIX-like comments are not allowed in \"extra\" statements.",
       8},
      {"xset \"open;", {{'e', " "}}, " Expected '\"'.", 11},
      {"xset #open;", {{'e', " "}}, " Expected '#'.", 11},
      {"xset \"" + q255 + "q\";", {{'e', " "}}, " Expected '\"'.", 263},
      {"xset " + n255 + "n;", {{'e', " "}}, " Word longer than 255 characters.", 261},
      {"xset " + std::string(255, '1') + ".5;", {{'e', " "}}, " Word longer than 255 characters.", 262},
      {"xset " + std::string(254, '1') + ".5;", {{'e', " "}}, " Number longer than 255 characters.", 261},
  };
  for (const auto& c : cases) {
    // The counts and verdicts would otherwise carry over from the case before, and the check for
    // exactly one syntax error would fail from the second case on.
    wnsdec::state.reset();
    wnsdec::state.semchk = true;
    store({c.text});
    const auto cm = statement(1, 5);
    std::vector<wnsdec::token_t> toks;
    const auto r = kopa_test::run_captured([&] {
      // Reads just as many tokens as are listed, so reading stops at the error token and no later
      // error can add to the count.
      for (const auto& e : c.tokens) {
        (void)e;
        wnsdec::token_t tok;
        wnsnt2(true, tok, cm, errmes);
        toks.push_back(tok);
      }
    });
    ASSERT_FALSE(r.stopped) << c.text;
    ASSERT_EQ(toks.size(), c.tokens.size());
    for (size_t i = 0; i < toks.size(); ++i) {
      EXPECT_EQ(toks[i].type, c.tokens[i].type) << c.text << " token " << i;
      EXPECT_EQ(toks[i].text, c.tokens[i].text) << c.text << " token " << i;
    }
    // Holds for both kinds of error token, the blank and the lone point.
    EXPECT_EQ(toks.back().ltoken, 1) << c.text;
    EXPECT_EQ(wnsdec::state.nsyer, 1) << c.text;
    EXPECT_FALSE(wnsdec::state.qdok || wnsdec::state.semok || wnsdec::state.qdsyok) << c.text;
    const int at = kopa_test::line_index(r, "  %% Syntax error in Command file statement number 1 near");
    ASSERT_GE(at, 1) << c.text << "\n" << r.out;
    EXPECT_EQ(r.lines[at + 1], "       character number " + std::to_string(c.character) + ".") << c.text;
    // The captured output has one more leading blank than the INF file, where the message stands
    // as listed in the case.
    EXPECT_EQ(r.lines[at + 2], " " + c.message) << c.text;
  }
  // The explanations went to the INF file as well.
  const auto inf = inf_lines();
  // The INF file is not emptied between cases: twelve cases give thirteen lines. "%" is the fifth
  // case, so its message is at index 4 and its second line at index 5.
  ASSERT_EQ(inf.size(), cases.size() + 1);  // the "%" message has a second line
  EXPECT_EQ(inf[0], " Two decimal points.");
  EXPECT_EQ(inf[5], "   [ICHAR value is 37.]");
}

// The accepted side of the length limit. The quotes do not count, so a quoted text may take up 257
// characters of the statement.
TEST_F(ParserTest, LexerTakesTokensOf255Characters) {
  open_inf();
  const std::string q255(255, 'q'), n255(255, 'n');
  const auto quoted = tokens("\"" + q255 + "\" " + n255 + ";");
  ASSERT_EQ(quoted.size(), 4u);
  EXPECT_EQ(quoted[0].type, 'q');
  EXPECT_EQ(quoted[0].text, q255);
  EXPECT_EQ(quoted[0].ltoken, 255);
  EXPECT_EQ(quoted[1].type, 'n');
  EXPECT_EQ(quoted[1].ltoken, 255);
  EXPECT_EQ(wnsdec::state.nsyer, 0);
}

// With a keyword of seven letters and one blank, the second word starts at character 7 + 2 = 9.
TEST_F(ParserTest, LexerSyntaxErrorAtSecondWordNamesKeywordLengthPlusTwo) {
  open_inf();
  store({"xsubset % ;"});
  const auto cm = statement(1, 8);
  wnsdec::token_t tok;
  const auto r = kopa_test::run_captured([&] { wnsnt2(true, tok, cm, errmes); });
  const int at = kopa_test::line_index(r, "  %% Syntax error in Command file statement number 1 near");
  ASSERT_GE(at, 2) << r.out;
  EXPECT_EQ(r.lines[at - 2], "  xsubset % ;");
  // The marker stands under the offending character: two blanks of margin and eight characters
  // before "%" make ten blanks.
  EXPECT_EQ(r.lines[at - 1], "          ?");
  EXPECT_EQ(r.lines[at + 1], "       character number 9.");
  EXPECT_EQ(r.lines[at + 2], "  Unexpected character '%'.");
  EXPECT_EQ(r.lines[at + 3], "    [ICHAR value is 37.]");
}
