// The prototypes, word matching and the reader that checks and stores Command-file
// statements.
#include <gmock/gmock.h>

#include "cmf_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

TEST(CmfPrototypes, ListHasItsOrderAndMethodGainsPathUnderDebugOption130) {
  // This test has no fixture to reset the options for it, so it does so here and again at its end;
  // otherwise option 130 would carry over into later tests.
  mzdebg::reset_for_tests();
  const auto p = cmd_prototypes();
  // An assertion that ends the test on failure, since the fixed indices below would otherwise
  // reach past the list.
  ASSERT_EQ(p.size(), 119u);
  EXPECT_EQ(p[0], "equations file = * ;");
  EXPECT_EQ(p[14], "method = johansen|euler|midpoint|GRAGG|newton ;");
  EXPECT_EQ(p[67], "debug options = ... ;");
  EXPECT_EQ(p[118], "mc66-blocks = * ;");
  const auto list = cmd_prototype_list();
  EXPECT_EQ(m_str::s2c(list.list_name), "input_options");
  // The list depends on the option at the time of the call, so the option must be set before the
  // prototypes are fetched.
  mzdebg::debg[mzdebg::allow_path_method] = true;
  EXPECT_EQ(cmd_prototypes()[14], "method = johansen|euler|midpoint|GRAGG|newton|path ;");
  mzdebg::reset_for_tests();
}

TEST(CmfMatch, AlternativesFreeWordsAndAmbiguity) {
  // A word matches when it is the beginning of exactly one alternative, in any case of letters,
  // and the spelling stored is that of the prototype: Eul gives euler, ifn gives IfNeeded. "f"
  // fits few and fast and so fails, while "fa" fits only fast. Extra letters, as in eulers, never
  // match. "*" and "..." accept the word as typed.
  struct c {
    const char* word;
    const char* target;
    bool ismat;
    const char* stored;
  } cases[] = {
      {"exo", "exogenous", true, "exogenous"},
      {"Eul", "johansen|euler|midpoint|GRAGG|newton", true, "euler"},
      {"gragg", "johansen|euler|midpoint|GRAGG|newton", true, "GRAGG"},
      {"f", "yes|no|few|slow|medium|fast|veryfast", false, ""},
      {"fa", "yes|no|few|slow|medium|fast|veryfast", true, "fast"},
      {"initiali", "initialise|initialize", false, ""},
      {"initialize", "initialise|initialize", true, "initialize"},
      {"eulers", "johansen|euler", false, ""},
      {"\"a b;c\"", "*", true, "\"a b;c\""},
      {";", "...", true, ";"},
      {"ifn", "Never|Always|IfNeeded", true, "IfNeeded"},
  };
  for (const auto& k : cases) {
    // Filled with x so that anything cmmat does not overwrite shows up: after a match the rest
    // must be blank, and after a failure the whole field, with endm set to 1.
    std::string match(40, 'x'), e(70, ' ');
    bool ismat = !k.ismat;
    int32_t endm = 0;
    cmmat(k.word, k.target, ismat, match, endm, e);
    EXPECT_EQ(ismat, k.ismat) << k.word << " / " << k.target;
    if (k.ismat) {
      EXPECT_EQ(match.substr(0, static_cast<size_t>(endm)), k.stored) << k.word;
      EXPECT_EQ(match.find_first_not_of(' ', static_cast<size_t>(endm)), std::string::npos);
    } else {
      EXPECT_EQ(endm, 1);
      EXPECT_EQ(match, std::string(40, ' '));
    }
  }
}

class CmfReader : public CmfTest {};

TEST_F(CmfReader, ValidFileStoresNormalisedStatements) {
  // Statements end at ";" and not at line ends, so one line may hold several and one may run over
  // several lines. Inside quotes ";" and "=" are plain text. "!" starts a comment, "!!" stands for
  // a real "!", and blanks are put around "=" where the user left them out.
  store_lines({
      "exo p_x p_y ;",
      "Method=EULER;steps = 2 4",
      "  6 ; ! a comment ; here",
      "! whole comment line",
      "file out = \"my file=x;y.har\" ;",
      "WriteHAV2 = ifn ;\tma48 compress = fa ;",
      "initialize coefficients = 1 ;",
      "xset a !! b ;",
  });
  const std::vector<std::string> expected = {
      "exogenous p_x p_y ;",
      "method = euler ;",
      "steps = 2 4 6 ;",
      "file out = \"my file=x;y.har\" ;",
      "WriteHAV2 = IfNeeded ;",
      "ma48 compress = fast ;",
      "initialize coefficients = 1 ;",
      "xset a ! b ;",
  };
  EXPECT_EQ(statements(), expected);
  // Statements lie one after the other; cmen is the position of the ";".
  int32_t next = 1;
  // The statements fill the store without gaps: each begins right after the ";" of the one before,
  // and mmcmch is the last position used. None has been taken yet, so the starts are still
  // positive.
  for (int32_t i = 1; i <= qdcm::state.ncm; ++i) {
    EXPECT_EQ(qdcm::state.cmst[static_cast<size_t>(i)], next);
    EXPECT_EQ(qdcm::state.ch(qdcm::state.cmen[static_cast<size_t>(i)]), ';');
    next = qdcm::state.cmen[static_cast<size_t>(i)] + 1;
  }
  EXPECT_EQ(qdcm::state.mmcmch, next - 1);
  EXPECT_FALSE(qdcm::state.cmflines_allocated);  // freed after a clean store pass
}

TEST_F(CmfReader, EchoesLinesBetweenOpeningAndClosingLines) {
  const std::string out = store_lines({"exo p_x ; ! note", "", "shock p_x = 1 ;"});
  ASSERT_THAT(out, HasSubstr(" --> Reading the Command file.")) << out;
  EXPECT_LT(out.find(" --> Reading the Command file."), out.find(" exo p_x ; ! note\n"));
  const size_t echo = out.find(" exo p_x ; ! note\n");
  const size_t fin = out.find(" (Finished reading the command file.)");
  ASSERT_NE(echo, std::string::npos) << out;
  ASSERT_NE(fin, std::string::npos) << out;
  EXPECT_LT(echo, out.find(" shock p_x = 1 ;\n"));
  // If the second line were absent, find would give npos, the largest value, and pass the check
  // above; it fails here. The two checks together prove that the line is there.
  EXPECT_LT(out.find(" shock p_x = 1 ;\n"), fin);
}

TEST_F(CmfReader, EmptyOrCommentOnlyFileStoresNothing) {
  // A file with no statements is not an error for the reader: both counters simply stay 0.
  store_lines({"! only", "   ", "!another"});
  EXPECT_EQ(qdcm::state.ncm, 0);
  EXPECT_EQ(qdcm::state.mmcmch, 0);
}

TEST_F(CmfReader, EveryBadStatementIsReportedThenTheRunStops) {
  // Loaded without reading, as the read itself has to run inside run_to_stop. A bad statement does
  // not end the pass; its fault is reported and reading resumes after the next ";", so the user
  // sees all the faults at once. "initiali" is unknown and not ambiguous because its two
  // candidates are alternatives within one prototype, and "steps = 2" lacks its ";" when the file
  // ends.
  load_lines({
      "e = x ;",
      "xs a ;",
      "initiali coefficients = 1 ;",
      "ma48 compress = f ;",
      "method = euler ; frobnicate x y method = ;",
      "xset a ;",
      "method = path ;",
      "steps = 2",
  });
  const auto s = run_to_stop([&] { read_store(); });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr(" %% Ambiguous keyword 'e'")) << s.out;
  EXPECT_THAT(s.out, HasSubstr(" %% Ambiguous keyword 'xs'"));
  EXPECT_THAT(s.out, HasSubstr(" %% Unknown keyword 'initiali'"));
  EXPECT_THAT(s.out, HasSubstr(" %% Unexpected input 'f'"));
  EXPECT_THAT(s.out, HasSubstr(" %% Unknown keyword 'frobnicate'"));
  // The words after an error are skipped up to the next ";": no second error there.
  EXPECT_THAT(s.out, Not(HasSubstr("'method'")));
  EXPECT_THAT(s.out, HasSubstr(" %% Unexpected input 'path'"));
  EXPECT_THAT(s.out, HasSubstr(" %% Last command not complete '2'"));
  // Each report follows the echo of its line.
  EXPECT_LT(s.out.find(" ma48 compress = f ;"), s.out.find(" %% Unexpected input 'f'"));
  EXPECT_THAT(s.out, HasSubstr(" There is at least one error in your Command file."));
  EXPECT_THAT(s.out, HasSubstr("E-Error in command file input"));
}

TEST_F(CmfReader, PathMethodAcceptedUnderDebugOption130) {
  // Set before the store pass, which would otherwise refuse path as it does in the test above.
  mzdebg::debg[mzdebg::allow_path_method] = true;
  store_lines({"method = path ;"});
  EXPECT_EQ(statements(), std::vector<std::string>{"method = path ;"});
}

TEST_F(CmfReader, ErrorsWithLogFileNameTheLogFile) {
  int32_t u = 0;
  // The log gets a unit, is opened on it and is then made known through qdslog, all before the
  // read, so that the final message can send the user to the log.
  qduni2("new", u, std::string_view("LOG   "), errmes);
  unit_io::open_options o;
  std::string msg;
  ASSERT_EQ(unit_io::open(u, path("run.log"), o, msg), 0);
  qdslog(true, u, "b", errmes);
  load_lines({"bogus ;"});
  const auto s = run_to_stop([&] { read_store(); });
  EXPECT_THAT(s.out, HasSubstr("To see the error(s), look at the LOG file")) << s.out;
  EXPECT_THAT(s.out, HasSubstr("(Search for %% in this LOG file.)"));
}

TEST_F(CmfReader, ControlCharacters) {
  // Control-Z is accepted as an end-of-file mark if only blank lines follow it; with text after
  // it, on the same line or a later one, the run stops. Other control characters stop the run even
  // at the end of a line. In "exo p_x ;" the ";" is at 9, so the mark after it is at position 10.
  struct c {
    std::vector<std::string> lines;
    bool ok;
    const char* text;
  } cases[] = {
      {{"exo p_x ;\x1a"}, true, ""},
      {{"exo p_x ;\x1a", "   "}, true, ""},
      {{"exo p_x ;\x1a", "shock p_x = 1 ;"},
       false,
       " %% Found a Control-Z character in the Command file\n    at character position 10 of line number 1."},
      {{"exo \x1a p_x ;"}, false, "Found a Control-Z character in the Command file\n    at character position 5"},
      {{"exo \x07 p_x ;"},
       false,
       " %% Found a Control Character in the Command file\n    at character position 5 of line number 1."},
      {{"exo p_x ;\x07"}, false, "[The offending character has ICHAR value 7.]"},
  };
  for (const auto& k : cases) {
    reset_state();
    load_lines(k.lines);
    // Good rows go through run_to_stop as well, so one call serves both and s.stopped tells them
    // apart.
    const auto s = run_to_stop([&] { read_store(); });
    if (k.ok) {
      EXPECT_FALSE(s.stopped) << s.out;
      EXPECT_EQ(statements(), std::vector<std::string>{"exogenous p_x ;"});
    } else {
      EXPECT_EQ(s.exit_code, 1);
      EXPECT_THAT(s.out, HasSubstr(k.text)) << s.out;
      EXPECT_THAT(s.out, HasSubstr("E-Control character in Command file"));
    }
  }
}

TEST_F(CmfReader, TabIsABlank) {
  // Neither tab reaches the store; each is kept as a single blank between words.
  store_lines({"exo\tp_x\t;"});
  EXPECT_EQ(statements(), std::vector<std::string>{"exogenous p_x ;"});
}

TEST_F(CmfReader, LineTooLongInStorePass) {
  // 4 + 497 + 2 = 503 characters, over the limit of 500. The message quotes just the tail of the
  // line, here 39 letters and " ;".
  const std::string body = "exo " + std::string(497, 'a') + " ;";  // 503 kept characters
  load_lines({body});
  const auto s = run_to_stop([&] { read_store(); });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr(" %% This line of the Command file is too long.\n   At most 500 characters are "
                               "allowed in each line.\n  The line in question ends with \n   '" +
                       std::string(39, 'a') + " ;'."))
      << s.out;
  EXPECT_THAT(s.out, HasSubstr("E-Line too long"));
}

TEST_F(CmfReader, VerbalDescriptionStoredByLines) {
  const std::string words120 =
      "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp qqqq rrrr "
      "ssss tttt uuuu vvvv wwww xxxx";
  ASSERT_EQ(words120.size(), 119u);
  store_lines({"verbal description =", "First line", words120, std::string(100, 'z'), "end ;"});
  ASSERT_EQ(qdcm::state.ncm, 1);
  std::string cut = words120;
  // Text lines are kept apart by the character \x01. A long line is also broken by writing this
  // mark over one of its characters, so its length does not change. The blanks here stand at 5,
  // 10, 15 and so on, which makes 75, index 74, the last one up to column 79.
  cut[74] = '\x01';  // the last blank within columns 50 to 79
  std::string z(100, 'z');
  // With no blank to use, the mark replaces a letter, so one z of the 100 is lost.
  z[48] = '\x01';  // no blank: the 49th character
  const std::string expected =
      "verbal description =First line\x01" + cut + "\x01" + z + "\x01" + "end ;";
  EXPECT_EQ(qdcm::state.statement(1), expected);
}

TEST_F(CmfReader, VerbalTextAfterEqualsIsTakenWordByWord) {
  // Text beginning on the line of the "=" is handled as words: the double blank shrinks to one,
  // and nothing is put between "sim" and "second" where the line changes. The ";" ends it, and the
  // next statement is read as usual.
  store_lines({"verbal description = my  sim", "second ;", "exo a ;"});
  EXPECT_EQ(statements(), (std::vector<std::string>{"verbal description = my simsecond ;",
                                                    "exogenous a ;"}));
}

TEST_F(CmfReader, UnmatchedQuoteEndsTheLineWithoutError) {
  // The quote at position 10 has no partner, so the rest of that line is dropped, its ";"
  // included. The statement is still open and takes its value from the next line, giving "file x =
  // y ;".
  const std::string out = store_lines({"file x = \"abc ;", "y ;"});
  EXPECT_THAT(out, HasSubstr(" %% No matching quote for quote in position 10.")) << out;
  EXPECT_EQ(statements(), std::vector<std::string>{"file x = y ;"});
}

}  // namespace

namespace {

// The user's lines are echoed as typed: two backslashes and a letter are no layout marker.
TEST_F(CmfReader, EchoKeepsBackslashesAsTyped) {
  // In the C++ literal four backslashes stand for two, so the line holds two backslashes followed
  // by n, and both the echo and the store must show exactly that.
  const std::string out = store_lines({"file out = a\\\\nb.har ;"});
  EXPECT_THAT(out, HasSubstr("\n file out = a\\\\nb.har ;\n")) << out;
  EXPECT_EQ(statements(), std::vector<std::string>{"file out = a\\\\nb.har ;"});
}

}  // namespace
