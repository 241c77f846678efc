#include <gmock/gmock.h>
#include <pty.h>
#include <stdlib.h>

#include "files/terminal_input.h"

#include "input_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using TerminalInput = InputTest;

std::string read_answer(std::string& errmes, std::size_t field = 0) {
  std::string answer(field, ' ');
  qdincs(answer, errmes);
  return answer;
}

TEST_F(TerminalInput, CommentRemovalTable) {
  struct Case { std::string line; std::string kept; int32_t len; };
  for (const Case& c : {Case{"!!abc", "!abc ", 4}, Case{"abc!!", "abc! ", 4}, Case{"abc!", "abc ", 3},
                        Case{"abc   ! note", "abc         ", 6}, Case{"!", " ", 0}, Case{" ", " ", 1},
                        Case{"a!!b!!c", "a!b!c  ", 5}, Case{"a!!!b", "a!   ", 2}, Case{"!! x", "! x ", 3}}) {
    std::string line = c.line;
    int32_t len = -1;
    qdisex(line, len, errmes);
    EXPECT_EQ(line, c.kept) << c.line;
    EXPECT_EQ(len, c.len) << c.line;
  }
}

// Answers typed at the terminal: what the caller receives, the echo and the SIF lines.
TEST_F(TerminalInput, AnswersEchoAndStoredInputs) {
  const int32_t sif = store_inputs("answers.sif");
  feed("\n! a comment line\n   ! note\n!!abc\nabc!!\nabc!\na\tb  \nC:\\\\new\\\\table.har\r\nlast");
  std::vector<std::string> got;
  const std::string out = capture([&] {
    for (int i = 0; i < 8; ++i) got.push_back(read_answer(errmes));
  });
  EXPECT_EQ(got, (std::vector<std::string>{" ", "   ", "!abc", "abc!", "abc", "a b", "C:\\\\new\\\\table.har",
                                           "last"}));
  // A field keeps its length.
  EXPECT_EQ(errmes, "");
  EXPECT_EQ(out, " \n ! a comment line\n    ! note\n !!abc\n abc!!\n abc!\n a b\n C:\\\\new\\\\table.har\n last\n");
  clseq(sif, "keep", errmes);
  // Stored raw: the file replays unchanged as a Stored-input file.
  EXPECT_EQ(get(path("answers.sif")),
            "\n! a comment line\n   ! note\n!!abc\nabc!!\nabc!\na b\nC:\\\\new\\\\table.har\nlast\n");

  // Replay it as the Stored-input file (mode 'u') and get the same answers.
  bool ok = false;
  const int32_t sti = new_unit();
  opflpn(sti, path("answers.sif"), "old", "formatted", ok, errmes);
  qdssif(false, 0, errmes);
  qdssti("u", sti, errmes);
  std::vector<std::string> again;
  capture([&] {
    for (int i = 0; i < 8; ++i) again.push_back(read_answer(errmes));
  });
  EXPECT_EQ(again, got);
  // A fixed field is padded or cut.
  feed("abcdef\nab\n");
  qdssti("n", 0, errmes);
  std::string f3, f4;
  capture([&] {
    f3 = read_answer(errmes, 3);
    f4 = read_answer(errmes, 4);
  });
  EXPECT_EQ(f3, "abc");
  EXPECT_EQ(f4, "ab  ");
}

TEST_F(TerminalInput, ControlZ) {
  // A Control-Z ending a line is accepted; later lines must be blank.
  feed("abc \x1a  \n \nx\n");
  std::string a1, a2;
  capture([&] {
    a1 = read_answer(errmes);
    a2 = read_answer(errmes);
  });
  EXPECT_EQ(a1, "abc  ");  // the Control-Z became a blank
  EXPECT_EQ(a2, " ");
  std::string out;
  EXPECT_EQ(stop_code([&] { read_answer(errmes); }, &out), 1);
  EXPECT_THAT(out, HasSubstr("  %% Found a Control-Z character in the terminal data (or input file)\n"
                             "    at character position 5 in line 1.\n    Please remove this character and try again.\n"
                             "  \n [Having such a character before the end of the file will  confuse some compilers and "
                             "editors.]"))
      << out;
  EXPECT_EQ(errmes, "E-Control character in Stored-input file/terminal input");

  // A line of one Control-Z is a blank answer.
  std::string none;
  int32_t a = 0, b = 0, c = 0;
  qdstil("b", 'n', none, a, b, c, errmes);
  errmes.clear();
  feed("\x1a\n");
  std::string a3;
  capture([&] { a3 = read_answer(errmes); });
  EXPECT_EQ(a3, " ");
}

TEST_F(TerminalInput, ControlCharactersStopTheRun) {
  struct Case { std::string line; std::string expected; };
  for (const Case& c : {Case{"ab\x1a" "cd", "  %% Found a Control-Z character in the terminal data (or input file)\n"
                                            "    at character position 3 in line 1 \n ab cd\n"
                                            "    Please remove this character and try again.\n  \n [Having"},
                        Case{"ab\x01x\x7f", "  %% Found a Control Character in the terminal data (or input file)\n"
                                            "    at character position 3 in line 1\n ab x\n"
                                            "    Please remove this character and try again.\n  \n"
                                            "    [The offending character has ICHAR value 1.]\n"}}) {
    std::string none;
    int32_t a = 0, b = 0, n = 0;
    qdstil("b", 'n', none, a, b, n, errmes);
    errmes.clear();
    recovery(true);  // control characters stop in recovery mode too
    feed(c.line + "\n");
    std::string out;
    EXPECT_EQ(stop_code([&] { read_answer(errmes); }, &out), 1);
    EXPECT_THAT(out, HasSubstr(c.expected)) << out;
    EXPECT_EQ(errmes, "E-Control character in Stored-input file/terminal input");
  }
}

TEST_F(TerminalInput, LongLines) {
  // The whole line counts: 600 characters without a comment are too many, and nothing is
  // silently cut; a long comment is no problem.
  feed(std::string(8, 'k') + " !" + std::string(700, 'c') + "\n" + std::string(600, 'x') + "\n");
  std::string a1;
  capture([&] { a1 = read_answer(errmes); });
  EXPECT_EQ(a1, std::string(8, 'k') + " ");
  std::string out;
  EXPECT_EQ(stop_code([&] { read_answer(errmes); }, &out), 1);
  EXPECT_THAT(out, HasSubstr("  %% Problem reading input from terminal (or STI file).\n   Maximum number of characters "
                             "accepted is 500 but\n    input line has at least 600 non-comment characters.\n"))
      << out;
  EXPECT_EQ(errmes, "E-Terminal input too long");
  // Exactly 500 kept characters pass.
  errmes.clear();
  feed(std::string(500, 'y') + "! c\n");
  std::string a2;
  capture([&] { a2 = read_answer(errmes); });
  EXPECT_EQ(a2.size(), 500u);
}

TEST_F(TerminalInput, EndOfInput) {
  feed("");
  std::string out;
  EXPECT_EQ(stop_code([&] { read_answer(errmes); }, &out), 1);
  EXPECT_THAT(out, HasSubstr("   **STOP since end of file reached during\n     a read statement from default input unit *."))
      << out;
  EXPECT_EQ(errmes, "E--END OF FILE DURING READ");

  // A Stored-input file in mode 'u' ends: stop.
  errmes.clear();
  put(path("short.sti"), "one\n");
  bool ok = false;
  const int32_t sti = new_unit();
  opflpn(sti, path("short.sti"), "old", "formatted", ok, errmes);
  qdssti("u", sti, errmes);
  std::string one;
  capture([&] { one = read_answer(errmes); });
  EXPECT_EQ(one, "one");
  EXPECT_EQ(stop_code([&] { read_answer(errmes); }), 1);
  EXPECT_EQ(errmes, "E--END OF FILE DURING READ");
}

// An incomplete Stored-input file in mode 'a': the terminal takes over and the answers
// are added to that file.
TEST_F(TerminalInput, IncompleteStoredInputFileContinuedAtTheTerminal) {
  put(path("part.sti"), "first ! from the file\n");
  bool ok = false;
  const int32_t sti = new_unit();
  opflpn(sti, path("part.sti"), "wro", "formatted", ok, errmes);
  ASSERT_TRUE(ok);
  qdssti("a", sti, errmes);
  qdsrec(false, errmes);
  const int32_t log = new_unit();
  opflpn(log, path("run.log"), "new", "formatted", ok, errmes);
  qdslog(true, log, "l", errmes);  // LOG file only: the switch shows the prompts again
  feed("second\n\\\\n literal\n");
  std::string a1, a2, a3;
  const std::string out = capture([&] {
    a1 = read_answer(errmes);
    a2 = read_answer(errmes);
    a3 = read_answer(errmes);
  });
  EXPECT_EQ(a1, "first ");
  EXPECT_EQ(a2, "second");
  EXPECT_EQ(a3, "\\\\n literal");
  EXPECT_THAT(out, HasSubstr("Finished reading incomplete Stored-input file")) << out;
  EXPECT_THAT(out, Not(HasSubstr("first"))) << out;  // echoed to the LOG file only
  EXPECT_THAT(out, HasSubstr("   Please respond to the previous prompt and to all that follow.\n   Your answers will be added "
                             "to this Stored-input file.\n second\n \\\\n literal\n"))
      << out;
  char logch = '?';
  int32_t logun = 0;
  qdlog(logch, logun, errmes);
  EXPECT_EQ(logch, 'b');
  clseq(log, "keep", errmes);
  const std::string logged = get(path("run.log"));
  EXPECT_EQ(logged.rfind(" first ! from the file\n", 0), 0u) << logged;
  EXPECT_THAT(logged, HasSubstr(" second\n \\\\n literal\n")) << logged;
  char issti = '?';
  int32_t un = 0;
  bool sif = false;
  int32_t sifun = 0;
  qdsti(issti, un, errmes);
  qdsif(sif, sifun, errmes);
  EXPECT_EQ(issti, 'n');
  EXPECT_TRUE(sif);
  EXPECT_EQ(sifun, sti);
  EXPECT_EQ(errmes, "");
  clseq(sti, "keep", errmes);
  EXPECT_EQ(get(path("part.sti")), "first ! from the file\nsecond\n\\\\n literal\n");
}

TEST_F(TerminalInput, TextUnitLines) {
  // Text units: no echo, tabs and control characters passed through, comments removed,
  // the whole line handed over.
  put(path("data.txt"), "! header comment\na\tb\x01 c ! tail\n" + std::string(600, 'z') + "\n");
  bool ok = false;
  const int32_t u = new_unit();
  opflpn(u, path("data.txt"), "old", "formatted", ok, errmes);
  std::string l1, l2, l3(5, ' ');
  bool done = false;
  bool done1 = false;
  const std::string out = capture([&] {
    qdinc2(u, l1, done1, errmes);
    qdinc2(u, l2, done, errmes);
  });
  EXPECT_TRUE(done1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(l1, "a\tb\x01 c ");
  EXPECT_EQ(l2, std::string(600, 'z'));
  // End of the file: recovery mode tells the caller, batch stops.
  recovery(true);
  const std::string eof = capture([&] { qdinc2(u, l3, done, errmes); });
  EXPECT_FALSE(done);
  EXPECT_EQ(eof, " \n  Error reading from file.\n  (Unexpected end of file \"" + unit_io::name_of(u) +
                     "\", line 3, the last line.)\n");
  recovery(false);
  EXPECT_EQ(stop_code([&] { qdinc2(u, l3, done, errmes); }), 1);
}

TEST_F(TerminalInput, LineBookkeeping) {
  std::string ch;
  int32_t l = 0, c = 0, n = 0;
  qdstil("i", 'n', ch, l, c, n, errmes);
  qdstil("i", 'n', ch, l, c, n, errmes);
  EXPECT_EQ(n, 2);
  qdstil("i", 'u', ch, l, c, n, errmes);
  EXPECT_EQ(n, 1);  // the Stored-input file has its own count
  std::string z = "\x1a";
  l = 7;
  c = 9;
  qdstil("s", 'a', z, l, c, n, errmes);
  std::string got(3, '?');
  l = c = n = 0;
  qdstil("?", 'u', got, l, c, n, errmes);
  EXPECT_EQ(got, "\x1a  ");
  EXPECT_EQ(std::make_tuple(l, c, n), std::make_tuple(7, 9, 1));
  qdstil("L", 'n', ch, l, c, n, errmes);
  EXPECT_EQ(n, 2);
  qdstil("b", 'n', ch, l, c, n, errmes);
  qdstil("L", 'u', ch, l, c, n, errmes);
  EXPECT_EQ(n, 0);
  expect_stop([&] { qdstil("x", 'n', ch, l, c, n, errmes); });
  EXPECT_EQ(errmes, "E-Unexpected ACTION=x");
}

TEST_F(TerminalInput, PrintsArrayElements) {
  const std::vector<std::string> lines{"one", "two", "three"};
  EXPECT_EQ(capture([&] { qdtoac('t', 0, 3, lines, 2, 2, errmes); }), " two\n three\n");
  EXPECT_EQ(capture([&] { qdtoac('t', 0, 3, lines, 2, 0, errmes); }), "");
  expect_stop([&] { qdtoac('t', 0, 3, lines, 2, 3, errmes); });
}

// The real terminal: a pseudo-terminal on standard input.
TEST_F(TerminalInput, PseudoTerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ::dup2(slave, 0);
  ::close(slave);
  terminal_input::reset_for_tests();
  const std::string typed = "typed answer ! why\n";
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::string answer;
  capture([&] { answer = read_answer(errmes); });
  EXPECT_EQ(answer, "typed answer ");
  ::close(master);
}

}  // namespace
