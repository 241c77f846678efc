/*
 * Feeds typed lines to the prompt routines and checks the value they return, the text they print
 * and how they stop. After recovery(true) a refused answer brings the question again, so one call
 * can use up several fed lines. After recovery(false) the first refused answer ends the call with
 * stop code 1. Within a test the answer variable and errmes carry over from call to call, so the
 * order of the steps matters.
 */
#include <gmock/gmock.h>

#include "files/prompts.h"

#include "input_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using Prompts = InputTest;

TEST_F(Prompts, IntegerInARange) {
  recovery(true);
  // With both bounds at 3, the 5 fails the upper check, the 2 fails the lower one, and 3 is the
  // one answer that ends the questions.
  feed("5\n2\n3\n");
  int32_t v = 0;
  const std::string out = capture([&] { qdbet(3, 3, v, errmes); });
  EXPECT_EQ(v, 3);
  EXPECT_THAT(out, HasSubstr("  Your input 5 is larger than expected.\n   It must not be more than 3.\n \n  Please input the "
                             "integer again.\n   (It must be between 3 and 3.)\n"))
      << out;
  EXPECT_THAT(out, HasSubstr("  Your input 2 is lower than expected.\n   It must be at least 3.\n")) << out;

  recovery(false);
  feed("4\n");
  EXPECT_EQ(stop_code([&] { qdbet(1, 3, v, errmes); }), 1);
  EXPECT_EQ(errmes, "E-INVALID INPUT IN NON-RECOVERY MODE");
  errmes.clear();
  // No line is fed here: the minimum 4 exceeds the maximum 3, so the bounds themselves must cause
  // the stop.
  expect_stop([&] { qdbet(4, 3, v, errmes); });
}

TEST_F(Prompts, IntegerNotBelowAMinimum) {
  recovery(true);
  feed("0\n1\n");
  int32_t v = -5;
  const std::string out = capture([&] { qdinim(v, 1, errmes); });
  EXPECT_EQ(v, 1);
  // Accepted and refused answers are both echoed, hence the 0 before the complaint and the 1 after
  // it.
  EXPECT_EQ(out, " 0\n \n  Your response must be greater than or equal to 1.\n  Please enter your response again.\n 1\n");
  recovery(false);
  feed("0\n");
  EXPECT_EQ(stop_code([&] { qdinim(v, 1, errmes); }), 1);
  // One integer per answer: a repeat count giving two values is refused.
  feed("2*5\n");
  EXPECT_EQ(stop_code([&] { qdinnt(v, errmes); }), 1);
}

TEST_F(Prompts, OneCharacterChoices) {
  recovery(true);
  struct Case { std::string typed; std::string list; std::string choice; };
  // Matching ignores case but returns the list's spelling, so N against yn gives n. Only the first
  // character of yes counts, and an empty line selects a blank if the list has one.
  for (const Case& c : {Case{"y", "yn", "y"}, Case{"N", "yn", "n"}, Case{"y", "YN", "Y"}, Case{"yes", "yn", "y"},
                        Case{"", "y n", " "}, Case{"1", "123", "1"}}) {
    feed(c.typed + "\n");
    // The question mark is in none of the lists, so a choice left unset would show up.
    std::string choice(1, '?');
    capture([&] { ansck(choice, c.list, errmes); });
    EXPECT_EQ(choice, c.choice) << c.typed << " of " << c.list;
  }
  // Refusals: the answer, the allowed characters, and the question again.
  feed("c\n\nb\n");
  std::string choice(1, ' ');
  const std::string out = capture([&] { ansck(choice, "ab", errmes); });
  EXPECT_EQ(choice, "b");
  EXPECT_EQ(out, " c\n  Your choice 'c' is not one of those expected.\n  Your choice must be one of the following:\n"
                 "   a  b\n Please enter your choice again.\n \n  Your choice '' is not one of those expected.\n"
                 "  Your choice must be one of the following:\n   a  b\n Please enter your choice again.\n b\n");
  // More than 20 allowed characters: no list.
  feed("?\nk\n");
  // The list holds 23 letters, a to w.
  const std::string many = capture([&] { ansck(choice, "abcdefghijklmnopqrstuvw", errmes); });
  EXPECT_THAT(many, Not(HasSubstr("following")));
  EXPECT_EQ(choice, "k");

  recovery(false);
  feed("x\n");
  EXPECT_EQ(stop_code([&] { ansck(choice, "ab", errmes); }), 1);
  EXPECT_EQ(errmes, "E-Unexpected choice in batch");
}

// A Stored-input run in batch stops at the first wrong answer.
TEST_F(Prompts, StoredInputRunStopsAtAWrongAnswer) {
  // One answer per prompt below, in order: 2 fits 1 to 5, y is in yn, and 9 exceeds 5.
  put(path("run.sti"), "2\ny\n9\n");
  bool ok = false;
  const int32_t sti = new_unit();
  opflpn(sti, path("run.sti"), "old", "formatted", ok, errmes);
  qdssti("u", sti, errmes);
  recovery(false);
  int32_t v = 0;
  std::string choice(1, ' ');
  capture([&] {
    qdbet(1, 5, v, errmes);
    ansck(choice, "yn", errmes);
  });
  EXPECT_EQ(v, 2);
  EXPECT_EQ(choice, "y");
  EXPECT_EQ(stop_code([&] { qdbet(1, 5, v, errmes); }), 1);
  EXPECT_EQ(errmes, "E-INVALID INPUT IN NON-RECOVERY MODE");
}

}  // namespace
