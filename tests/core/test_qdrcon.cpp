/*
 * Checks the getters and setters over the shared record qdrun, whose letters sit in QDRCON and
 * whose integers sit in QDRCNI, both addressed by position. The tests store a value directly or
 * through a setter, read it back, and compare the result, the status text and the stored letter.
 * One table of getters with bad letters runs under a blank status, under an 'E' status, and under
 * a context where the error stop returns. Calls expected to stop run inside run_captured, which
 * hands back output and exit code. SetUp is called again between cases because the record keeps
 * what the previous case left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/qd_callinfo.h"
#include "core/qdrcon.h"
#include "core_fixtures.h"

using testing::HasSubstr;

using kopa_test::run_captured;

namespace {

// Context of the error stop under which it returns to its caller.
constexpr const char* returning_context = "mzkven1clos";

// Several tests read defaults without setting them, program version 41000 included, so they rely
// on the fixture's set-up having filled qdrun.
class QdrconTest : public core_test::runtime_fixture {};

TEST_F(QdrconTest, StartupDefaultsFillEveryDocumentedPosition) {
  qdrun.QDRCON[8] = '?';  // the command-line parser sets it, not the defaults
  qdrcon_startup_defaults(41000);
  // Position 8 must still hold the '?' written above, so a defaults call that stored a real letter
  // there would fail.
  const std::vector<std::pair<int, char>> letters = {
      {1, 'r'},  {2, ' '},  {3, 'n'},  {5, 'f'},  {7, 'n'},  {8, '?'},  {9, 'n'},
      {10, 'y'}, {11, 'n'}, {12, 'Y'}, {13, 'y'}, {15, 'y'}, {16, 'd'}, {17, 'y'},
      {18, 'n'}, {19, 'n'}, {20, 'n'}, {21, 'n'}, {22, 'n'}, {23, 'n'}, {25, 'n'},
      {4, '?'},  {128, '?'}};
  for (auto [pos, c] : letters) EXPECT_EQ(qdrun.QDRCON[pos], c) << "position " << pos;
  // The argument of the defaults call comes back at position 15, so 41000 here must match the call
  // above.
  const std::vector<std::pair<int, int32_t>> ints = {
      {1, -1}, {2, -1}, {3, -1}, {5, -1}, {6, -1000}, {7, -1000}, {14, -1}, {15, 41000}};
  for (auto [pos, v] : ints) EXPECT_EQ(qdrun.QDRCNI[pos], v) << "position " << pos;
  // Both names are 512 blanks, not empty strings, because the record keeps them at a fixed width.
  EXPECT_EQ(qdrun.drofl, std::string(512, ' '));
  EXPECT_EQ(qdrun.dupfil, std::string(512, ' '));
}

TEST_F(QdrconTest, GettersReadTheDefaults) {
  // The getters that take a status share this one. It is checked once at the end, so a message
  // from any of them fails the test.
  std::string e;
  bool b = false, b2 = false;
  qdrec(b, e);
  EXPECT_TRUE(b);
  qdfprt(b, e);
  EXPECT_TRUE(b);
  qdcmdf(b, e);
  EXPECT_FALSE(b);
  qdsil(b, e);
  EXPECT_FALSE(b);
  qdtlf(b, e);
  EXPECT_TRUE(b);
  qdclf(b, b2, e);
  EXPECT_TRUE(b && b2);
  qdefo(b, e);
  EXPECT_TRUE(b);
  qdeci(b, e);
  EXPECT_TRUE(b);
  qdistp(b);
  EXPECT_FALSE(b);
  // Five '?' show that the whole field is overwritten: "on" comes back filled with blanks to five
  // characters.
  std::string eha(5, '?');
  qdeha(eha, e);
  EXPECT_EQ(eha, "on   ");
  char c = '?';
  // 99 is a marker. While a feature is off its getter leaves the caller's unit alone, so 99 must
  // survive the calls for LOG and Stored input.
  int32_t un = 99;
  qdlog(c, un, e);
  EXPECT_EQ(c, 'n');
  EXPECT_EQ(un, 99);
  qdsti(c, un, e);
  EXPECT_EQ(c, 'n');
  EXPECT_EQ(un, 99);
  qdsif(b, un, e);
  EXPECT_FALSE(b);
  qdrpt(b, un, e);
  EXPECT_FALSE(b);
  int32_t v = 0;
  qdpvi(v, e);
  EXPECT_EQ(v, 41000);
  EXPECT_EQ(e, "");
}

TEST_F(QdrconTest, SettersAndGettersRoundTrip) {
  std::string e;
  bool b = false, b2 = false;
  int32_t un = 0;
  char c = ' ';

  qdssti("u", 31, e);
  qdsti(c, un, e);
  EXPECT_EQ(c, 'u');
  EXPECT_EQ(un, 31);
  qdssti("a", 32, e);
  qdsti(c, un, e);
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(un, 32);

  qdssif(true, 41, e);
  qdsif(b, un, e);
  EXPECT_TRUE(b);
  EXPECT_EQ(un, 41);
  qdssif(false, 42, e);
  EXPECT_EQ(qdrun.QDRCNI[2], 41);  // the unit stays when switched off

  // The mode may carry a trailing blank: "b " is stored and read back as 'b'.
  qdslog(true, 51, "b ", e);
  qdlog(c, un, e);
  EXPECT_EQ(c, 'b');
  EXPECT_EQ(un, 51);
  qdslog(true, 52, "l", e);
  qdlog(c, un, e);
  EXPECT_EQ(c, 'l');
  EXPECT_EQ(un, 52);

  qdsrpt(true, 61, e);
  qdrpt(b, un, e);
  EXPECT_TRUE(b);
  EXPECT_EQ(un, 61);

  // Conversion of old-format files: three combinations.
  struct clf_case { bool convlf, echcon; char stored; bool got_conv, got_ech; };
  // Two flags share the letter at position 12: 'Y' is convert with echo, 'y' is convert without
  // echo, 'n' is neither. An echo request without conversion is lost, so {false, true} is stored
  // as 'n' and reads back as false, false.
  for (const clf_case& k : {clf_case{true, true, 'Y', true, true}, clf_case{true, false, 'y', true, false},
                            clf_case{false, true, 'n', false, false}}) {
    qdsclf(k.convlf, k.echcon, e);
    EXPECT_EQ(qdrun.QDRCON[12], k.stored);
    qdclf(b, b2, e);
    EXPECT_EQ(b, k.got_conv);
    EXPECT_EQ(b2, k.got_ech);
  }

  // Each call asks for something other than the startup letter, so a setter that writes nothing,
  // or writes to the wrong position, shows in the table below.
  qdsrec(false, e);
  qdsfpr(false, e);
  qdscmf(true, e);
  qdssil(true, e);
  qdstlf(false, e);
  qdsefo(false, e);
  qdseci(false, e);
  qdsstp(true);
  qdsscc(true, e);
  qdswer(true, e);
  // Positions 9, 11, 19 and 23 still carry the last values from the calls further up: 'a' from
  // qdssti, 'n' from qdssif(false), 'l' from qdslog and 'y' from qdsrpt.
  const std::vector<std::pair<int, char>> expected = {
      {1, 'n'}, {3, 'c'}, {5, 'b'}, {7, 'y'}, {8, 's'}, {9, 'a'}, {10, 'n'}, {11, 'n'},
      {15, 'n'}, {17, 'n'}, {19, 'l'}, {21, 'y'}, {23, 'y'}, {25, 'y'}, {4, '?'}, {24, '?'}};
  for (auto [pos, c] : expected) EXPECT_EQ(qdrun.QDRCON[pos], c) << "position " << pos;
  EXPECT_EQ(e, "");
}

TEST_F(QdrconTest, ProgramVersionAndTag) {
  std::string e;
  int32_t v = 7;
  // A version of -1 reads back as 1, while 0 below stays 0.
  qdspvi(-1);
  qdpvi(v, e);
  EXPECT_EQ(v, 1);
  qdspvi(0);
  qdpvi(v, e);
  EXPECT_EQ(v, 0);

  // Only the first letter is kept: "Tab" fills the caller's three characters as "T  ". An empty
  // tag reads as blanks, and an empty result string comes back as one blank.
  qdsapn("Tab");
  std::string tag = "xyz";
  qdapn(tag);
  EXPECT_EQ(tag, "T  ");
  qdsapn("");
  qdapn(tag);
  EXPECT_EQ(tag, "   ");
  std::string empty;
  qdapn(empty);
  EXPECT_EQ(empty, " ");
}

// A getter that finds a bad letter: which of the three behaviours it takes.
struct bad_letter_case {
  const char* name;       // routine name as it reports it
  int pos;                // QDRCON position
  const char* text;       // the message
  bool resets;            // the letter becomes 'n' and an 'E' status keeps it quiet
  int exit_code;          // 4 for class 15300 (internal error), 1 for 15500
  std::function<bool(std::string&)> call;  // calls the getter; true when the results read off
};

std::vector<bad_letter_case> bad_letter_cases() {
  // Wraps a getter with a single bool result. The bool starts as true, so the case reports success
  // only if the getter itself sets it to false.
  auto logical = [](void (*g)(bool&, std::string&)) {
    return [g](std::string& e) { bool b = true; g(b, e); return !b; };
  };
  // The getters with a unit start from u = 5 and must leave it there while they report "off". The
  // blank in "QDLOG " belongs to the name: the printed block is searched for "ROUTINE:QDLOG )".
  // QDFPRT is the one row that ends with exit code 1.
  return {
      {"QDCMDF", 7, "E-UNEXPECTED VALUE OF QDRCON(7:7)", false, 4, logical(qdcmdf)},
      {"QDFPRT", 5, "E-UNEXPECTED VALUE OF QDRCON(5:5)", false, 1, logical(qdfprt)},
      {"QDEFO", 15, "E-UNEXPECTED VALUE OF QDRCON(15:15)", false, 4, logical(qdefo)},
      {"QDECI", 17, "E-UNEXPECTED VALUE OF QDRCON(17:17)", false, 4, logical(qdeci)},
      {"QDSIL", 8, "E-Unexpected Report info in QDRCON(8:8)", true, 4, logical(qdsil)},
      {"QDTLF", 10, "E-Unexpected Report info in QDRCON(10:10)", true, 4, logical(qdtlf)},
      {"QDLOG ", 19, "E-Unexpected LOG info in QDRCON(19:19)", true, 4,
       [](std::string& e) { char c = 'x'; int32_t u = 5; qdlog(c, u, e); return c == 'n' && u == 5; }},
      {"QDSTI", 9, "E-Unexpected STI info in QDRCON(9:9)", true, 4,
       [](std::string& e) { char c = 'x'; int32_t u = 5; qdsti(c, u, e); return c == 'n' && u == 5; }},
      {"QDSIF", 11, "E-Unexpected SIF info in QDRCON(11:11)", true, 4,
       [](std::string& e) { bool b = true; int32_t u = 5; qdsif(b, u, e); return !b && u == 5; }},
      {"QDRPT", 23, "E-Unexpected Report info in QDRCON(23:23)", true, 4,
       [](std::string& e) { bool b = true; int32_t u = 5; qdrpt(b, u, e); return !b && u == 5; }},
      {"QDCLF", 12, "E-Unexpected Report info in QDRCON(12:12)", true, 4,
       [](std::string& e) { bool a = true, b = true; qdclf(a, b, e); return !a && !b; }},
  };
}

TEST_F(QdrconTest, BadLetterWithBlankStatusStops) {
  for (const auto& k : bad_letter_cases()) {
    SCOPED_TRACE(k.name);
    // The stop of the previous row has marked position 21 and may have changed other letters, so
    // each row starts afresh.
    SetUp();
    qdrun.QDRCON[k.pos] = '?';
    std::string e;
    const auto r = run_captured([&] { k.call(e); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exit_code, k.exit_code);
    EXPECT_THAT(r.out, HasSubstr("ROUTINE:" + std::string(k.name) + ")")) << r.out;
    EXPECT_THAT(r.out, HasSubstr("(" + std::string(k.text) + ")")) << r.out;
    EXPECT_EQ(e, k.text);
    // A resetting getter has already repaired its letter although the run stops; the others leave
    // the '?' in place.
    EXPECT_EQ(qdrun.QDRCON[k.pos], k.resets ? 'n' : '?');
    EXPECT_EQ(qdrun.QDRCON[21], 'y');  // the stop is marked
  }
}

TEST_F(QdrconTest, BadLetterWithErrorStatus) {
  // Resetting getters repair the letter silently while a run is stopping; the others stop.
  for (const auto& k : bad_letter_cases()) {
    SCOPED_TRACE(k.name);
    SetUp();
    qdrun.QDRCON[k.pos] = '?';
    std::string e = "E-earlier failure";
    // Becomes true only if the getter returns and reports "off"; when the call stops, the
    // assignment is never reached.
    bool off = false;
    const auto r = run_captured([&] { off = k.call(e); });
    // QDCMDF, QDFPRT, QDEFO and QDECI stop even under an earlier error, and their own text then
    // replaces the earlier status.
    EXPECT_EQ(r.stopped, !k.resets);
    if (k.resets) {
      EXPECT_TRUE(off);
      EXPECT_EQ(e, "E-earlier failure");
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(qdrun.QDRCON[k.pos], 'n');
    } else {
      EXPECT_EQ(e, k.text);
    }
  }
}

TEST_F(QdrconTest, BadLetterWhereTheStopReturns) {
  for (const auto& k : bad_letter_cases()) {
    SCOPED_TRACE(k.name);
    SetUp();
    // With this context active the error stop comes back to the getter, which must still give its
    // caller a usable "off" result in every row.
    termination_types::activate_error_handling(returning_context);
    qdrun.QDRCON[k.pos] = '?';
    std::string e;
    bool off = false;
    const auto r = run_captured([&] { off = k.call(e); });
    EXPECT_FALSE(r.stopped);
    EXPECT_TRUE(off);
    EXPECT_EQ(e, k.text);
    EXPECT_EQ(qdrun.QDRCON[k.pos], k.resets ? 'n' : '?');
    termination_types::deactivate_error_handling(returning_context);
  }
}

TEST_F(QdrconTest, RecoveryGetterReturnsErrorInsteadOfStopping) {
  qdrun.QDRCON[1] = '?';
  std::string e;
  bool isrec = true;
  // This getter reports the bad letter without stopping. Its line has a blank after the colon,
  // unlike the block of the error stop, which prints "ROUTINE:" directly before the name.
  auto r = run_captured([&] { qdrec(isrec, e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_FALSE(isrec);
  EXPECT_EQ(qdrun.QDRCON[1], 'n');
  EXPECT_EQ(e, "E-UNEXPECTED VALUE OF QDRCON(1:1)");
  EXPECT_THAT(r.out, HasSubstr("(ERROR RETURN FROM ROUTINE: QDREC)")) << r.out;
  EXPECT_THAT(r.out, HasSubstr("(E-UNEXPECTED VALUE OF QDRCON(1:1))")) << r.out;

  // With an 'E' status already present the letter is still repaired, but nothing is printed and
  // the first message is kept.
  qdrun.QDRCON[1] = 'x';
  e = "E-first";
  isrec = true;
  r = run_captured([&] { qdrec(isrec, e); });
  EXPECT_FALSE(isrec);
  EXPECT_EQ(e, "E-first");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(qdrun.QDRCON[1], 'n');
}

TEST_F(QdrconTest, HeaderArrayEchoWords) {
  std::string e;
  std::string eha(5, ' ');
  // The setter accepts the word with or without its trailing blanks; the getter gives it back at
  // the full five characters.
  for (auto [word, stored, back] : std::vector<std::tuple<const char*, char, const char*>>{
           {"off  ", 'n', "off  "}, {"local", 'l', "local"}, {"on", 'y', "on   "}}) {
    qdseha(word, e);
    EXPECT_EQ(qdrun.QDRCON[13], stored);
    qdeha(eha, e);
    EXPECT_EQ(eha, back);
  }
  EXPECT_EQ(e, "");

  struct stop_case {
    std::function<void(std::string&)> call;
    const char* text;
    const char* status_after;
    char pos13_after;
  };
  // An unknown word, including one with a capital or a leading blank, leaves the status empty and
  // shows its message only in the output. A wrong length also sets the status: "on    " has six
  // characters and the result string of the fourth row only three. The last row stores 'q' inside
  // the call because SetUp runs just before it.
  const std::vector<stop_case> stops = {
      {[](std::string& s) { qdseha("Off", s); }, "E-Unexpected EHA", "", 'y'},
      {[](std::string& s) { qdseha(" on", s); }, "E-Unexpected EHA", "", 'y'},
      {[](std::string& s) { qdseha("on    ", s); }, "E-LEN(EHA) problem", "E-LEN(EHA) problem", 'y'},
      {[](std::string& s) { std::string r(3, ' '); qdeha(r, s); }, "E-LLEHA problem", "E-LLEHA problem", 'y'},
      {[](std::string& s) { qdrun.QDRCON[13] = 'q'; std::string r(5, ' '); qdeha(r, s); },
       "E-UNEXPECTED VALUE OF QDRCON(13:13)", "", 'q'},
  };
  for (const auto& k : stops) {
    SCOPED_TRACE(k.text);
    SetUp();
    std::string s;
    const auto r = run_captured([&] { k.call(s); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.out, HasSubstr("(" + std::string(k.text) + ")")) << r.out;
    EXPECT_EQ(s, k.status_after);
    EXPECT_EQ(qdrun.QDRCON[13], k.pos13_after);
  }

  // Where the stop returns, a bad letter reads as "off".
  SetUp();
  termination_types::activate_error_handling(returning_context);
  qdrun.QDRCON[13] = 'q';
  std::string out(5, '?');
  run_captured([&] { qdeha(out, e); });
  EXPECT_EQ(out, "off  ");
}

TEST_F(QdrconTest, SettersThatStopAfterStoring) {
  std::string e;
  // The LOG unit is stored before the mode letter is checked.
  auto r = run_captured([&] { qdslog(true, 77, "x", e); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(qdrun.QDRCNI[3], 77);
  EXPECT_EQ(e, "E-Unexpected OUTCH");
  EXPECT_THAT(r.out, HasSubstr("(E-Unexpected OUTCH)"));

  SetUp();
  e.clear();
  // 12 is written by hand so that a stored 77 would show. Switching LOG off uses neither the unit
  // nor the mode, so the bad "x" causes no stop here.
  qdrun.QDRCNI[3] = 12;
  qdslog(false, 77, "x", e);
  EXPECT_EQ(qdrun.QDRCON[19], 'n');
  EXPECT_EQ(qdrun.QDRCNI[3], 12);

  // A bad Stored-input letter stops whatever the status held...
  SetUp();
  e = "E-already";
  r = run_captured([&] { qdssti("q", 5, e); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(e, "E-Unexpected ISSTI");
  // ...and has been stored when the stop begins (seen where the stop returns; a stop
  // that goes on repairs it while it settles the Stored-input file).
  SetUp();
  termination_types::activate_error_handling(returning_context);
  e.clear();
  r = run_captured([&] { qdssti("q", 5, e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(qdrun.QDRCON[9], 'q');
  // The unit is still the startup value: unlike qdslog, this setter has not stored the unit when
  // the letter is refused.
  EXPECT_EQ(qdrun.QDRCNI[1], -1);
}

TEST_F(QdrconTest, FilesToDeleteAtTheEnd) {
  std::string e;
  bool dfro = false;
  int32_t un = 77;
  std::string name = "ignored";
  // The first letter of the action sets ('s') or asks ('?'), the second picks the slot, 'o' or
  // 'e'. Setting with dfro false ignores the unit and name given, so 77 is not stored and the slot
  // keeps -1000.
  qddfro("so", dfro, un, name, e);
  EXPECT_EQ(qdrun.QDRCNI[6], -1000);
  dfro = true;
  name = "x";
  un = 0;
  // Asking overwrites all three results even when the slot is off: true, "x" and 0 must be gone.
  qddfro("?o", dfro, un, name, e);
  EXPECT_FALSE(dfro);
  EXPECT_EQ(name, std::string(512, ' '));
  EXPECT_EQ(un, -1000);

  dfro = true;
  un = 33;
  name = "/tmp/after-error.txt";
  // A trailing blank in the action is ignored. The name is stored at full width, so it reads back
  // with 512 characters even into an empty string.
  qddfro("se ", dfro, un, name, e);
  bool got = false;
  int32_t gun = 0;
  std::string gname;
  qddfro("?e", got, gun, gname, e);
  EXPECT_TRUE(got);
  EXPECT_EQ(gun, 33);
  EXPECT_EQ(gname.size(), 512u);
  EXPECT_EQ(gname.substr(0, 20), "/tmp/after-error.txt");
  qddfro("?o", got, gun, gname, e);  // the other slot is untouched
  EXPECT_FALSE(got);
  EXPECT_EQ(e, "");

  // Any letter but 'y' reads as off, without an error.
  qdrun.reset();
  got = true;
  qddfro("?o", got, gun, gname, e);
  EXPECT_FALSE(got);
  // After a bare reset the unit is -1, not the -1000 that the startup defaults put there.
  EXPECT_EQ(gun, -1);
  EXPECT_EQ(e, "");

  SetUp();
  const auto r = run_captured([&] { qddfro("xx", got, gun, gname, e); });
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("(E-Unexpected ACTION xx)")) << r.out;
  SetUp();
  e = "E-stopping";
  // An unknown action is ignored without output when the status already holds an error.
  const auto quiet = run_captured([&] { qddfro("xx", got, gun, gname, e); });
  EXPECT_FALSE(quiet.stopped);
  EXPECT_EQ(quiet.out, "");
}

TEST_F(QdrconTest, CallTraceIsBalanced) {
  // Compared with the depth at the start, not with zero, so that only an unmatched push or pop in
  // the calls below counts.
  const int32_t depth = qd_callinfo::stack_depth();
  std::string e;
  bool b = false;
  qdrec(b, e);
  qdsrec(true, e);
  std::string f = "d", o = "n";
  int32_t u = 0;
  qddphs("?", f, o, u, e);
  EXPECT_EQ(qd_callinfo::stack_depth(), depth);
}

}  // namespace
