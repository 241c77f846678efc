// The typed list commands behind the menu choice "L", their help and the displays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "variables/list_commands.h"

#include "selection_fixture.h"

namespace {

using namespace list_commands;
using kopa_test::has;

// Types whole command dialogues into chssl and checks the set of components that comes out, along
// with the help texts from chhlp and the list display from whichc. The fixture holds the output
// buffers; loop() queues the answers, runs chssl and leaves its results in those members, which
// list() and order() then cut to their used length. A new set is described by a count per variable
// in scomp plus a list of component numbers in slist, where a variable chosen whole has a count
// but no list entries. The recovery mode set before a call decides whether refused input is asked
// for again or stops the run.
class ListCommands : public kopa_test::SelectionTest {
 protected:
  // The -1 fillers match no valid count or component number, so a value the call failed to write
  // shows up in the comparisons.
  std::vector<int32_t> scomp = std::vector<int32_t>(6, -1), slist = std::vector<int32_t>(40, -1);
  std::string bset = std::string(24, ' '), sset = std::string(24, ' ');
  int32_t tslist = -1, nchosn = -1;
  bool quit = false;

  // With stopping set, the call is expected to end in a stop, and the output up to that point is
  // captured. The strings are 24 long and used from position 2, so the 22 status characters sit at
  // indexes 1 to 22.
  kopa_test::outcome loop(const std::string& answers, bool stopping = false) {
    feed(answers);
    list_context ctx{true, true, true, 6, vord, &nvch};
    auto body = [&] {
      chssl(vars, oldcom, 3, oldlis, bset, 2, "endogenous", "retained", quit, nchosn, scomp, 40, "MMLIST", slist, tslist,
            sset, 2, 79, ctx, errmes);
    };
    return stopping ? kopa_test::expect_captured_stop(body) : run(body);
  }
  // Valid after a call has set tslist; with the initial -1 the end would lie before the beginning.
  std::vector<int32_t> list() const { return {slist.begin(), slist.begin() + tslist}; }
  std::vector<int32_t> order() const { return {vord.begin(), vord.begin() + nvch}; }
};

// The rows share one fixture without clearing it, so chssl has to reset its own outputs: the
// macros row expects zeros where the row before left 3 and 6.
TEST_F(ListCommands, CommandsBuildTheNewSet) {
  struct row {
    const char* what;
    std::string answers;
    std::vector<int32_t> counts, list, order;
  };
  // The list runs in variable order while order() keeps the typed order: "a t x" gives order 6, 1
  // but list 1, 2, 4, which is x's part, since t is whole. Components typed as "6 2" come back
  // ascending as 2, 6.
  const std::vector<row> rows = {
      {"all of two, in the order typed", "a t x\nf\n", {3, 0, 0, 0, 0, 6}, {1, 2, 4}, {6, 1}},
      {"macros", "M\nf\n", {0, 0, 1, 0, 0, 0}, {}, {3}},
      {"argument sets in their order", "a (COM, REG)\nf\n", {3, 0, 0, 0, 0, 6}, {1, 2, 4}, {1, 6}},
      {"components by arguments", "A t(FOOD,\"north\") y\nF\n", {0, 2, 0, 0, 0, 2}, {1, 3}, {6, 2}},
      {"some components, asked", "s t\n2\n6 2\nf\n", {0, 0, 0, 0, 0, 2}, {2, 6}, {6}},
      {"a name twice", "a y y\nf\n", {0, 2, 0, 0, 0, 0}, {}, {2}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Without recovery a refused answer would stop the run, so these dialogues must be accepted at
    // the first attempt.
    recovery(false);
    const auto out = loop(r.answers);
    EXPECT_FALSE(quit);
    EXPECT_EQ(scomp, r.counts) << out.out;
    EXPECT_EQ(list(), r.list);
    EXPECT_EQ(order(), r.order);
    int32_t sum = 0;
    for (int32_t c : r.counts) sum += c;
    // nchosn counts components, including those of whole variables that the list leaves out: 3 + 6
    // = 9 in the first row, where the list has 3 entries.
    EXPECT_EQ(nchosn, sum);
    EXPECT_EQ(bset.substr(1, 22), "yynynnyyynnnnnnnyyyyyy") << "the old set as a status string";
  }
}

TEST_F(ListCommands, ANameTwiceIsCountedAsAlreadyChosen) {
  const auto out = loop("a y y\nf\n");
  EXPECT_TRUE(has(out, " (2 of these components were already retained.)")) << out.out;
}

TEST_F(ListCommands, WhatIsShownAndAsked) {
  recovery(true);
  // The dialogue depends on its order: the n after q declines to quit, and the n after zz declines
  // the list of commands. In "a t 1" the name t is accepted although 1 is refused, and "s x" then
  // takes the answers 2 and "1 4".
  const auto out = loop("a\n w\nn\nw\na t 1\ns x\n2\n1 4\nc\nq\nn\n?\n? a s\n?q\nzz\nn\nf\n");
  EXPECT_TRUE(has(out, " No variables specified. (No change made.)")) << out.out;
  EXPECT_TRUE(has(out, " This is not one of the expected commands.")) << out.out;
  EXPECT_TRUE(has(out, "TOTAL NUMBER OF endogenous VARIABLES IS 12.")) << out.out;
  EXPECT_TRUE(has(out, " Just 3 of the 6 components of 'x' -- namely components:")) << out.out;
  EXPECT_TRUE(has(out, " 't' is not one of the variables.") == false) << out.out;
  EXPECT_TRUE(has(out, " '1' is not one of the variables.")) << out.out;
  // t gives 6 components and x gives 2, so the running total is 8.
  EXPECT_TRUE(has(out, "TOTAL NUMBER OF retained VARIABLES (SO FAR) IS 8.")) << out.out;
  EXPECT_TRUE(has(out, " Just 2 of the 6 components of 'x' -- namely components:")) << out.out;
  EXPECT_TRUE(has(out, " Are you sure [y/n] ?")) << out.out;
  EXPECT_TRUE(has(out, "COMMAND          MEANING")) << out.out;
  EXPECT_TRUE(has(out, " TO CHOOSE ALL endogenous COMPONENTS OF A VARIABLE")) << out.out;
  EXPECT_TRUE(has(out, " TO CHOOSE SOME endogenous COMPONENTS OF A VARIABLE")) << out.out;
  EXPECT_TRUE(has(out, " Do you want a list of the legal commands?")) << out.out;
  EXPECT_FALSE(quit);
  // A refused name on the same line does not undo t, whose 6 components are still there at the
  // end.
  EXPECT_EQ(scomp, (std::vector<int32_t>{2, 0, 0, 0, 0, 6}));
  EXPECT_EQ(list(), (std::vector<int32_t>{1, 4}));
}

TEST_F(ListCommands, QuitAndBatchRefusals) {
  // In this mode q takes effect at once; the confirmation question belongs to recovery mode, where
  // the y below is needed.
  recovery(false);
  auto out = loop("a x\nq\n");
  EXPECT_TRUE(quit);
  EXPECT_FALSE(has(out, "Are you sure")) << out.out;

  recovery(true);
  out = loop("q\ny\n");
  EXPECT_TRUE(quit);

  // Five kinds of refusal: an unknown command, no names, an unknown name, argument sets that no
  // variable has, and a variable without components in the old set.
  for (const char* answers : {"zz\n", "a\n", "a q\n", "a (REG,REG)\n", "a w\n"}) {
    SCOPED_TRACE(answers);
    // Each input starts from rebuilt state, so nothing left by the previous run or stop can affect
    // the next one.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    fill_sets();
    recovery(false);
    out = loop(answers, true);
    EXPECT_NE(out.text.find("E-Unexpected input"), std::string::npos) << out.text << out.out;
  }
}

TEST_F(ListCommands, WideInputLinesStillMark) {
  // Input lines may be 200 characters wide; the marking prints in lines of at most 80.
  feed("a y x\nf\n");
  // No selection order is wanted here: the capacity is 0 and the order list is empty.
  list_context ctx{true, true, false, 0, {}, &nvch};
  run([&] {
    chssl(vars, oldcom, 3, oldlis, bset, 2, "endogenous", "retained", quit, nchosn, scomp, 40, "MMLIST", slist, tslist,
          sset, 2, 200, ctx, errmes);
  });
  EXPECT_EQ(scomp, (std::vector<int32_t>{3, 2, 0, 0, 0, 0}));
}

TEST_F(ListCommands, HelpPerCommand) {
  // The text after the question mark is read letter by letter, and the unknown x gets a message of
  // its own without ending the help.
  const auto out = run([&] { chhlp("? m w c f q ? x", 2, "endogenous", "retained", errmes); });
  for (const char* line :
       {" TO CHOOSE ALL endogenous MACRO VARIABLES", " [Here, MACRO just means variables with exactly 1 component.]",
        " THE VARIABLES ARE endogenous", " HAVE ALREADY BEEN CHOSEN AS retained", " TO FINISH SELECTING A SET OF VARIABLES",
        " TO QUIT THIS ATTEMPT AT CHOOSING A SET OF VARIABLES", " There is no command called 'x'."})
    EXPECT_TRUE(has(out, line)) << line << "\n" << out.out;
  // The general table is for a bare question mark; naming commands gives their separate texts
  // instead.
  EXPECT_FALSE(has(out, "COMMAND          MEANING"));
}

TEST_F(ListCommands, PointerListShown) {
  // The total is 3 + 2 + 1 + 6 = 12. Component numbers 1, 2, 4 are printed for x, while t is whole
  // and is described without numbers.
  const auto out = run([&] { whichc(0, vars, oldcom, 3, oldlis, "endogenous", 79, errmes); });
  EXPECT_TRUE(has(out, "TOTAL NUMBER OF endogenous VARIABLES IS 12.")) << out.out;
  EXPECT_TRUE(has(out, " Just 3 of the 6 components of 'x' -- namely components:")) << out.out;
  EXPECT_TRUE(has(out, "1, 2, 4")) << out.out;
  EXPECT_TRUE(has(out, " All 6 components of 't'")) << out.out;
  const auto s = kopa_test::expect_stop([&] { whichc(-1, vars, oldcom, 3, oldlis, "endogenous", 79, errmes); });
  EXPECT_NE(s.text.find("POSITION: 110"), std::string::npos);
}

TEST_F(ListCommands, AStoredInputFileReplaysTheDialogue) {
  // The answers come from a stored file, so loop() cannot be used, as it would feed standard
  // input. The range "1-3" satisfies the announced number 3.
  stored_input("a x\ns t\n3\n1-3\nf\n");
  recovery(false);
  list_context ctx{true, true, true, 6, vord, &nvch};
  const auto out = run([&] {
    chssl(vars, oldcom, 3, oldlis, bset, 1, "endogenous", "retained", quit, nchosn, scomp, 40, "MMLIST", slist, tslist,
          sset, 1, 79, ctx, errmes);
  });
  EXPECT_EQ(scomp, (std::vector<int32_t>{3, 0, 0, 0, 0, 3}));
  // The parts of the two variables follow each other without a separator; the counts 3 and 3 in
  // scomp tell where t's part begins.
  EXPECT_EQ(list(), (std::vector<int32_t>{1, 2, 4, 1, 2, 3}));
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 6}));
}

}  // namespace
