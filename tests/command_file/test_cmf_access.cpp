// The access routines through which handlers take statements from the store, and the
// debug-option and extra-statement handlers.
#include <gmock/gmock.h>

#include "cmf_fixture.h"
#include "core/fixed_field.h"

using testing::HasSubstr;

namespace {

// Adds nothing to CmfTest. Statement numbers, word numbers and character positions count from 1
// throughout these tests, so an index into a C++ string is one less than the position it stands
// for.
class CmfAccess : public CmfTest {};

TEST_F(CmfAccess, SubwordPositions) {
  bool found = false;
  int32_t st = 0, en = 0;
  // The two blanks count as one separator, so word 2 is the "b" at position 4; a one-letter word
  // has equal start and end.
  cmsubw("a  b", 2, found, st, en, errmes);
  EXPECT_TRUE(found);
  EXPECT_EQ(st, 4);
  EXPECT_EQ(en, 4);
  cmsubw("a  b", 3, found, st, en, errmes);
  EXPECT_FALSE(found);
  // Asking for a word past the end just clears found, but word number 0 can't exist and stops the
  // run.
  const auto s = run_to_stop([&] { cmsubw("a", 0, found, st, en, errmes); });
  EXPECT_TRUE(s.stopped);
}

TEST_F(CmfAccess, FindByLeadingWordsTakesOnceIgnoringCase) {
  store_lines({"log only = run.log ;",
               "statements to shock variable with none exogenous are ok = yes ;"});
  int32_t n = -1;
  // Each word of the phrase has to agree: "log only" shares its first word with "log file" and is
  // still no match. A result of 0 means nothing was found, and statement 1 stays free for the last
  // call of this test.
  cmgnck("log file", n, errmes);
  EXPECT_EQ(n, 0);
  cmgnck("Statements to shock variable with none exogenous are ok", n, errmes);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(qdcm::state.taken(2));
  // The taken mark shows in the sign of cmst: the start position turns negative once a statement
  // is handed out. Code that uses cmst as a position must allow for that.
  EXPECT_LT(qdcm::state.cmst[2], 0);
  cmgnck("statements to shock", n, errmes);
  EXPECT_EQ(n, 0);  // taken statements are passed over
  cmgnck("", n, errmes);
  EXPECT_EQ(n, 1);  // an empty phrase takes the first free statement
}

TEST_F(CmfAccess, WordsByPositionAndCopy) {
  store_lines({"file out = \"a b.har\" ;"});
  std::string w(20, '#');
  int32_t nextp = 0;
  // The quoted text counts as one word and keeps its quotes and inner blank. With a last argument
  // of 3 the call returns the fourth word, since "=" counts as a word too. The closing quote is at
  // position 20, so nextp becomes 21.
  cmgnwc(w, 1, 1, nextp, 3, errmes);
  EXPECT_EQ(w, "\"a b.har\"           ");
  EXPECT_EQ(nextp, 21);
  std::string cmd(8, '#');
  // The caller's field sets the length of the copy: from position 6, eight characters give out =
  // "a and the rest is dropped.
  cmrfpc(1, 6, cmd);
  EXPECT_EQ(cmd, "out = \"a");
  // Position 40 lies beyond the ";" at 22. The field is then blanked, so no text of the earlier
  // copy survives.
  cmrfpc(1, 40, cmd);
  EXPECT_EQ(cmd, std::string(8, ' '));
  // The statement has five words, the ";" included, and this request runs past them. The exit code
  // is 4, whereas faults in the user's statements give 1 in these tests.
  const auto s = run_to_stop([&] { cmgnwc(w, 1, 1, nextp, 5, errmes); });
  EXPECT_EQ(s.exit_code, 4);
  EXPECT_THAT(s.out, HasSubstr("E-Word not found"));
}

TEST_F(CmfAccess, YesNoStatements) {
  store_lines({"NEL = yes ;", "NSE = no ;", "DWS = No ;"});
  bool flag = false;
  const std::string out = capture([&] { cmpyn("NEL", flag, "Doing equations", " ", errmes); });
  EXPECT_TRUE(flag);
  EXPECT_EQ(out, " \n  (Doing equations.)\n");
  // The first call took the statement, so the second finds none: it leaves flag as it was and
  // prints nothing. A caller's default therefore survives when the statement is absent.
  const std::string again = capture([&] { cmpyn("NEL", flag, "Doing equations", " ", errmes); });
  EXPECT_TRUE(flag);
  EXPECT_EQ(again, "");
  // Set to true beforehand so that the "no" is seen to change it. With an empty text for the
  // negative case, the message is made from the positive one by putting "Not" before it and
  // lowering its first letter.
  flag = true;
  EXPECT_EQ(capture([&] { cmpyn("NSE", flag, "Doing equations", "", errmes); }),
            " \n  (Not doing equations.)\n");
  EXPECT_FALSE(flag);
  flag = true;
  EXPECT_EQ(capture([&] { cmpyn("DWS", flag, "x", "Skipping it", errmes); }), " \n  (Skipping it.)\n");
  EXPECT_FALSE(flag);
}

// A handler that accepts one statement also looks for a second with the same beginning. The report
// points at the repeat, statement 2, and not at the one already taken.
TEST_F(CmfAccess, RepeatedStatementStops) {
  store_lines({"NEL = yes ;", "NEL = no ;"});
  bool flag = false;
  const auto s = run_to_stop([&] { cmpyn("NEL", flag, "Doing it", " ", errmes); });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr("%% Found more than one command beginning with \n  'NEL'\n  This should not happen."))
      << s.out;
  EXPECT_THAT(s.out, HasSubstr(" %% Semantic error in Command file statement number 2 near\n       character number 1."));
  EXPECT_THAT(s.out, HasSubstr("E-Repeated command not allowed here"));
}

TEST_F(CmfAccess, IntegerRealAndTextValues) {
  store_lines({"steps = 10 ;", "Newton shock = 2.5 ;", "model = kopa ;"});
  bool found = false;
  std::string cval(10, ' ');
  int32_t ival = 0;
  float rval = 0;
  // The third argument is the word number of the value, counting the keyword's words and the "=":
  // 3 for "steps = 10", 4 for "Newton shock = 2.5". The numeric output that was not asked for
  // comes back as -1.
  cmpsc("steps", 'i', 3, found, cval, ival, rval, errmes);
  EXPECT_TRUE(found);
  EXPECT_EQ(ival, 10);
  EXPECT_EQ(rval, -1.0f);
  cmpsc("Newton shock", 'r', 4, found, cval, ival, rval, errmes);
  EXPECT_EQ(rval, 2.5f);
  EXPECT_EQ(ival, -1);
  cmpsc("model", 'c', 3, found, cval, ival, rval, errmes);
  EXPECT_EQ(cval, "kopa      ");
  // The statement is already taken, so found is false and cval is blanked; the earlier "kopa" must
  // not be mistaken for a new value.
  cmpsc("model", 'c', 3, found, cval, ival, rval, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(cval, std::string(10, ' '));
}

// Values longer than any fixed work field reach the caller whole (file names of
// several hundred characters).
TEST_F(CmfAccess, LongValueWordsAreKeptWhole) {
  // The name has 308 characters. The caller's field of 512 is the only limit that applies to it.
  const std::string name = std::string(300, 'd') + "/out.har";
  store_lines({"BCV file = " + name + " ;", "RQF = a" + std::string(300, 'x') + " ;"});
  bool found = false;
  std::string cval(512, ' ');
  int32_t ival = 0;
  float rval = 0;
  cmpsc("BCV file", 'c', 4, found, cval, ival, rval, errmes);
  EXPECT_EQ(std::string(fixed_field::rtrim(cval)), name);
  char letter = ' ';
  // Only the first letter of the option word is compared and returned, so a word of 301 characters
  // yields just 'a'.
  cmpsoc("RQF", 3, "nal", found, letter, errmes);
  EXPECT_EQ(letter, 'a');
}

TEST_F(CmfAccess, ValueErrors) {
  // Each row breaks one rule for a value. 1e3 is refused where an integer is wanted, 99999999999
  // exceeds the 32-bit maximum, "2 4" has a good value but no ";" straight after it, and in
  // "identifier = ;" the ";" stands where the value should be.
  struct c {
    const char* line;
    const char* key;
    char exval;
    int32_t wrdno;
    const char* message;
    const char* status;
  } cases[] = {
      {"steps = -1 ;", "steps", 'i', 3, "Expected integer after \"steps\".",
       "E-Expected integer in Command file statement"},
      {"steps = 1e3 ;", "steps", 'i', 3, "Expected integer after \"steps\".",
       "E-Expected integer in Command file statement"},
      {"steps = 99999999999 ;", "steps", 'i', 3,
       "  After \"steps\", largest integer allowed is 2147483647.", "E-Integer is too large"},
      {"Newton shock = x ;", "Newton shock", 'r', 4, "Expected real number after \"Newton shock\".",
       "E-Expected real number in Command file statement"},
      {"steps = 2 4 ;", "steps", 'i', 3, " Expected ';' but found '4'.",
       "E-Error in Command file statement"},
      {"identifier = ;", "identifier", 'c', 3, "Expected word after \"identifier\".",
       "E-Expected word in Command file statement"},
      // The caller's field holds 10 characters: a longer value is refused, never cut.
      {"model = abcdefghijk ;", "model", 'c', 3,
       "  The word after \"model\" has 11 characters; at most 10 are allowed here.",
       "E-Word too long in Command file statement"},
  };
  for (const auto& k : cases) {
    // A stopped call leaves its statement in the store. Without the reset the next row would not
    // be statement number 1, which the last check expects.
    reset_state();
    store_lines({k.line});
    bool found = false;
    std::string cval(10, ' ');
    int32_t ival = 0;
    float rval = 0;
    const auto s = run_to_stop([&] { cmpsc(k.key, k.exval, k.wrdno, found, cval, ival, rval, errmes); });
    EXPECT_EQ(s.exit_code, 1) << k.line;
    EXPECT_THAT(s.out, HasSubstr(k.message)) << k.line << "\n" << s.out;
    EXPECT_THAT(s.out, HasSubstr(k.status)) << k.line;
    EXPECT_THAT(s.out, HasSubstr("Semantic error in Command file statement number 1"));
  }
}

// The pointer of a wrong word after a value steps from the statement's start as the
// store's rule has it: to the next character when that is not a blank.
TEST_F(CmfAccess, PointerMarksTheCharacter) {
  store_lines({"steps = 2 4 ;"});
  bool found = false;
  std::string cval(10, ' ');
  int32_t ival = 0;
  float rval = 0;
  const auto s = run_to_stop([&] { cmpsc("steps", 'i', 3, found, cval, ival, rval, errmes); });
  // Both the statement and the marker line are indented by two blanks, so a "?" in output column 4
  // marks character 2.
  EXPECT_THAT(s.out, HasSubstr("  steps = 2 4 ;\n   ?\n  %% Semantic error in Command file statement "
                               "number 1 near\n       character number 2."))
      << s.out;
}

TEST_F(CmfAccess, PointerWindowOnLongStatements) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += " w" + std::to_string(100 + i);  // 40 x 5 characters
  store_lines({"exo" + words + " ;"});
  const int32_t end = qdcm::state.cmen[1];  // 9 + 200 + 2 = 211
  ASSERT_EQ(end, 211);
  // A long statement is shown through a window of 76 characters. Position 100 gives a window from
  // 100 - 37 = 63 with the marker in column 38. Near the start the window begins at 1, and near
  // the end it stops at 211 - 76 + 1 = 136, so 174 falls in column 174 - 136 + 1 = 39. Position
  // 213, just past the end, is treated as 211.
  struct c {
    int32_t pos;
    int32_t window_start;
    int32_t col;
  } cases[] = {{211, 136, 76}, {174, 136, 39}, {20, 1, 20}, {39, 1, 39}, {100, 63, 38}, {213, 136, 76}};
  for (const auto& k : cases) {
    const std::string out = capture([&] { cmsep("sy", 1, k.pos, errmes); });
    const std::string text = qdcm::state.cmch.substr(static_cast<size_t>(k.window_start - 1), 76);
    std::string marker(static_cast<size_t>(k.col), ' ');
    marker.back() = '?';
    const int32_t shown = std::min(k.pos, end);
    EXPECT_EQ(out, " \n  " + std::string(fixed_field::rtrim(text)) + "\n  " + marker +
                       "\n  %% Syntax error in Command file statement number 1 near\n       character number " +
                       std::to_string(shown) + ".\n")
        << k.pos;
  }
  // Position 213 was still drawn back to the end of the statement, but 215 is too far out and
  // stops the run with code 4.
  const auto s = run_to_stop([&] { cmsep("sy", 1, 215, errmes); });
  EXPECT_EQ(s.exit_code, 4);
  EXPECT_THAT(s.out, HasSubstr(" %% START=1, END=211 but CMCHPS=215")) << s.out;
  EXPECT_THAT(s.out, HasSubstr("E-CMCHPS is out of range"));
}

TEST_F(CmfAccess, OptionLetters) {
  store_lines({"SSL = all ;", "SUP = Last ;", "Harwell parameter = maybe ;"});
  bool found = false;
  char v = 'n';
  cmpsoc("SSL", 3, "nal", found, v, errmes);
  EXPECT_EQ(v, 'a');
  cmpsoc("SUP", 3, "nal", found, v, errmes);
  EXPECT_EQ(v, 'l');
  // A preset value shows that v is left alone when no free statement is found, unlike the text
  // field of cmpsc, which is blanked.
  v = 'x';
  cmpsoc("SSL", 3, "nal", found, v, errmes);
  EXPECT_FALSE(found);
  EXPECT_EQ(v, 'x');
  // The letter m of "maybe" is not among the allowed "yen", so the run stops and the report quotes
  // the whole word.
  const auto s = run_to_stop([&] { cmpsoc("Harwell parameter", 4, "yen", found, v, errmes); });
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr(" %% Unexpected word number 4 \"maybe\" in Command file\n     statement beginning \"Harwell parameter\"."))
      << s.out;
  EXPECT_THAT(s.out, HasSubstr("E-Unexpected option maybe in Command file statement"));
}

TEST_F(CmfAccess, DebugOptions) {
  store_lines({"debug options = 3 7 3 ;"});
  // The array is indexed by the option number itself, so options up to 400 need 401 elements.
  std::array<bool, 401> debg{};
  const std::string out = capture([&] { cmdbop(400, debg, errmes); });
  // The message counts the numbers listed, not the distinct options: 3 7 3 is reported as three
  // although only two elements change.
  EXPECT_THAT(out, HasSubstr("(3 debug options set.)")) << out;
  EXPECT_TRUE(debg[3]);
  EXPECT_TRUE(debg[7]);
  EXPECT_FALSE(debg[4]);

  struct c {
    std::vector<std::string> lines;
    const char* message;
    const char* status;
  } cases[] = {
      {{"debug options = 401 ;"}, " %% Debug options cannot exceed 400.", "E-debug option too large"},
      {{"debug options = 0 ;"}, " %% Positive integer debug options expected but not found.",
       "E-integer debug options expected"},
      {{"debug options = x ;"}, " %% Positive integer debug options expected but not found.",
       "E-integer debug options expected"},
      {{"debug options = ;"}, " %% No debug options listed.", "E-No debug options listed"},
      {{"debug options = 1 ;", "debug options = 2 ;"},
       " %% Only one \"debug options = ... ;\" statement is allowed in a Command file.",
       "E-Two 'DEBUG OPTIONS =' statements"},
  };
  for (const auto& k : cases) {
    reset_state();
    store_lines(k.lines);
    debg.fill(false);
    const auto s = run_to_stop([&] { cmdbop(400, debg, errmes); });
    EXPECT_EQ(s.exit_code, 1);
    EXPECT_THAT(s.out, HasSubstr(k.message)) << s.out;
    EXPECT_THAT(s.out, HasSubstr(k.status));
  }
}

TEST_F(CmfAccess, ExtraStatementCounts) {
  store_lines({"xset s1 = s2 union s3 ;", "xsubset a is subset of b ;", "xfile f ;", "xwrite x ;",
               "xdisplay d ;", "xtransfer t ;", "xpostsim y ;", "xset s4 (a-b) ;", "xset s5 s6 union s7 ;"});
  // Left without values on purpose of the checks below: mzcexs has to set all seven itself.
  int32_t nexfl, nexst, nexss, nexwr, nexds, nexig, nextr;
  std::array<bool, 401> debg{};
  debg[mzdebg::report_capacities] = true;
  const std::string out =
      capture([&] { mzcexs(true, nexfl, nexst, nexss, nexwr, nexds, nexig, nextr, debg, errmes); });
  EXPECT_EQ(nexfl, 1);
  EXPECT_EQ(nexst, 3);
  // This is not a count of xsubset statements, of which there is one; the total expected here is
  // 6.
  EXPECT_EQ(nexss, 1 + 2 + 1 + 2);
  EXPECT_EQ(nexwr, 1);
  EXPECT_EQ(nexds, 1);
  EXPECT_EQ(nextr, 1);
  // nexig is the sum of the other six counts: 1 file, 3 sets, 6 for nexss, and 1 each for writes,
  // displays and transfers, 13 in all.
  EXPECT_EQ(nexig, 1 + 3 + 6 + 1 + 1 + 1);
  EXPECT_EQ(out, "  NEXFL=1, NEXIG=13\n  NEXST=3, NEXSS=6\n  NEXWR=1, NEXDS=1\n  NEXTR=1\n");
  // With false as first argument the counts are cleared, so the 13, 6 and 1 of the call before do
  // not linger.
  mzcexs(false, nexfl, nexst, nexss, nexwr, nexds, nexig, nextr, debg, errmes);
  EXPECT_EQ(nexig + nexss + nexfl, 0);
}

}  // namespace
