// The interactive menu for choosing a new set of variable components, and its
// sub-dialogues, answered from standard input or a Stored-input file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "variables/variable_menu.h"

#include "selection_fixture.h"

namespace {

using namespace variable_menu;
using kopa_test::has;

// Runs the selection menu of chss with prepared answers and checks the resulting set, the texts
// shown and the refusals. The letters in globan are the choices on offer; an answer either settles
// the set at once or leads into a further dialogue, such as the list commands under L. menu()
// queues the answers and hands over to ask(), which makes the call and leaves counts, list and
// totals in the members. As in the list commands, totnew is the length of the list, while totalc
// counts components including those of whole variables.
class VariableMenu : public kopa_test::SelectionTest {
 protected:
  std::vector<int32_t> newcom = std::vector<int32_t>(6, -1), newlis = std::vector<int32_t>(40, -1);
  std::string bset = std::string(22, ' '), sset = std::string(22, ' ');
  int32_t totnew = -1, totalc = -1;

  kopa_test::outcome menu(const std::string& globan, const std::string& answers, bool stopping = false) {
    feed(answers);
    return ask(globan, stopping);
  }
  // Separate from menu() so that a test can supply its answers from a stored file. The order list
  // is reached through ctx and read back by order().
  kopa_test::outcome ask(const std::string& globan, bool stopping = false) {
    const list_commands::list_context ctx{true, true, true, 6, vord, &nvch};
    auto body = [&] {
      chss("endogenous", "retained", globan, vars, 40, "MMLIST", oldcom, 3, oldlis, newcom, totnew, newlis, totalc, 79,
           bset, sset, ctx, errmes);
    };
    return stopping ? kopa_test::expect_captured_stop(body) : run(body);
  }
  // Needs a call that has set totnew, which starts at -1.
  std::vector<int32_t> list() const { return {newlis.begin(), newlis.begin() + totnew}; }
  std::vector<int32_t> order() const { return {vord.begin(), vord.begin() + nvch}; }
};

TEST_F(VariableMenu, ChoicesGiveTheirLists) {
  struct row {
    const char* what;
    std::string globan, answers;
    std::vector<int32_t> counts, list, order;
  };
  // Choosing all puts variables 1, 2, 3, 6 in the order list, since 4 and 5 have nothing in the
  // old set. In the variable-by-variable row, w shows the variables first; then s, 1, 4 pick
  // component 4 of x, a takes y, and the two n skip z and t. Nothing is asked about variables 4
  // and 5.
  const std::vector<row> rows = {
      {"all, upper case", "am1fsLw", "A\n", {3, 2, 1, 0, 0, 6}, {1, 2, 4}, {1, 2, 3, 6}},
      {"none on offer", "anL", "n\n", {0, 0, 0, 0, 0, 0}, {}, {}},
      {"macros", "amL", "m\n", {0, 0, 1, 0, 0, 0}, {}, {3}},
      {"blank is L", "am1fsLw", " \na y\nf\n", {0, 2, 0, 0, 0, 0}, {}, {2}},
      {"lower-case l", "am1fsLw", "l\na t\nf\n", {0, 0, 0, 0, 0, 6}, {}, {6}},
      {"one variable", "am1fsLw", "1\nT\n", {0, 0, 0, 0, 0, 6}, {}, {6}},
      {"a few, in the order typed", "am1fsLw", "f\n2\nt\nx\n", {3, 0, 0, 0, 0, 6}, {1, 2, 4}, {6, 1}},
      {"some, variable by variable", "am1fsLw", "s\nw\ns\n1\n4\na\nn\nn\n", {1, 2, 0, 0, 0, 0}, {4}, {1, 2}},
      {"which, then all", "am1fsLw", "w\na\n", {3, 2, 1, 0, 0, 6}, {1, 2, 4}, {1, 2, 3, 6}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // A refusal would stop the run here, so each row also shows that its answers are accepted as
    // typed.
    recovery(false);
    const auto out = menu(r.globan, r.answers);
    EXPECT_EQ(newcom, r.counts) << out.out;
    EXPECT_EQ(list(), r.list);
    EXPECT_EQ(order(), r.order);
    int32_t sum = 0;
    for (int32_t c : r.counts) sum += c;
    // The total for all is 3 + 2 + 1 + 6 = 12, though the list has just 3 entries.
    EXPECT_EQ(totalc, sum);
    EXPECT_TRUE(has(out, "   be retained is " + std::to_string(sum) + ".")) << out.out;
  }
}

TEST_F(VariableMenu, MenuTextsFullAndBrief) {
  auto out = menu("am1fsLw", "a\n");
  for (const char* line : {"   CHOICE OF WHICH endogenous VARIABLES YOU WANT", "                TO BE retained.",
                           " Make ONE of the following choices:", "  L     LISTS of variables, all or some of whose",
                           "  a     ALL components of ALL endogenous", "  w     WHICH are the endogenous variables.",
                           " Enter your choice now. ('L' is the default.)"})
    EXPECT_TRUE(has(out, line)) << line << "\n" << out.out;
  // Switches to the brief menu. The setting lasts beyond one call, so the menu for "an" below is
  // brief too, and it names just the two letters on offer.
  qdsfpr(false, errmes);
  out = menu("am1fsLw", "a\n");
  EXPECT_TRUE(has(out, "  L(ists - the default) A(ll) M(acros) 1(one) F(ew) S(ome) W(hich)\n")) << out.out;
  out = menu("an", "a\n");
  EXPECT_TRUE(has(out, "  A(ll) N(one)\n")) << out.out;
}

TEST_F(VariableMenu, ASingleLetterAsksNothing) {
  // With one letter on offer there is nothing to decide, so no answer is queued and a lone blank
  // line is the whole output.
  const auto out = menu("a", "");
  EXPECT_EQ(newcom, oldcom);
  EXPECT_EQ(out.out, " \n") << out.out;
}

// Recovery normally means asking again, but a single letter would be taken again without a
// question and fail in the same way each time, so the refusal has to end the run.
TEST_F(VariableMenu, ASingleLetterThatCannotSucceedStopsInsteadOfLoopingForEver) {
  oldcom = {3, 2, 0, 0, 0, 6};  // no macro in the old set
  recovery(true);
  const auto out = menu("m", "", true);
  EXPECT_TRUE(has(out, "  None of the endogenous variables are macros.")) << out.out;
  EXPECT_EQ(out.exit_code, 1);
}

TEST_F(VariableMenu, RefusedChoicesAskAgain) {
  recovery(true);
  // z loses its component, which leaves no macro to choose and lowers the total to 3 + 2 + 6 = 11.
  oldcom = {3, 2, 0, 0, 0, 6};
  // m is refused for want of macros. L followed directly by f finishes with nothing chosen and is
  // refused as well, after which a is accepted.
  auto out = menu("amL", "m\nL\nf\na\n");
  EXPECT_TRUE(has(out, "  None of the endogenous variables are macros.")) << out.out;
  EXPECT_TRUE(has(out, " Please make your choice again.")) << out.out;
  EXPECT_TRUE(has(out, "This is not a valid choice since there must be at least one.")) << out.out;
  EXPECT_EQ(totalc, 11);

  // The first of these refusals is enough to stop the run when recovery is off.
  recovery(false);
  out = menu("amL", "m\n", true);
  EXPECT_NE(out.text.find("E-Unexpected input in non-recovery mode"), std::string::npos) << out.text;
}

TEST_F(VariableMenu, AFewNamesRefusedAndRetried) {
  recovery(true);
  // X repeats x because case is ignored, and w has nothing in the old set. After either refusal
  // the dialogue starts again with the number of variables, hence the 1 and the second 2.
  const auto out = menu("f", "2\nx\nX\n1\nw\n2\ny\nz\n");
  EXPECT_TRUE(has(out, "   This is a repetition since vector 'x' has")) << out.out;
  EXPECT_TRUE(has(out, " No components of 'w' are endogenous.")) << out.out;
  // x was accepted before the repetition, yet it is in neither the counts nor the order: an
  // abandoned attempt leaves no trace.
  EXPECT_EQ(newcom, (std::vector<int32_t>{0, 2, 1, 0, 0, 0}));
  EXPECT_EQ(order(), (std::vector<int32_t>{2, 3}));
}

TEST_F(VariableMenu, AFewFromAnEmptyOldSetIsARefusedChoiceNotAFault) {
  oldcom = {0, 0, 0, 0, 0, 0};
  oldlis.clear();
  recovery(false);
  const auto out = menu("fL", "f\n", true);
  EXPECT_TRUE(has(out, "   None of the endogenous variables has any components.")) << out.out;
  EXPECT_NE(out.text.find("E-Unexpected input in non-recovery mode"), std::string::npos) << out.text;
  // Code 1 goes with refused input, whereas the consistency stops tested for one variable end with
  // 4.
  EXPECT_EQ(out.exit_code, 1);
}

TEST_F(VariableMenu, ATypedNameIsComparedWhole) {
  // A name longer than the stored names must not be cut into one of them.
  names[1] = fixed_field::fit("yyyyyyyyyyyyyyy", 15);
  recovery(true);
  // The first answer has a z as its sixteenth character; cut to 15 it would equal the stored name.
  // The second answer fits exactly and selects both components of variable 2.
  const auto out = menu("1", "yyyyyyyyyyyyyyyz\nyyyyyyyyyyyyyyy\n");
  EXPECT_TRUE(has(out, " 'yyyyyyyyyyyyyyyz' is not one of the variables.")) << out.out;
  EXPECT_EQ(newcom, (std::vector<int32_t>{0, 2, 0, 0, 0, 0}));
}

TEST_F(VariableMenu, AStoredInputFileReplaysTheMenu) {
  stored_input("L\na t x\nf\n");
  recovery(false);
  // ask() is called directly, because menu() would also queue answers on standard input.
  const auto out = ask("am1fsLw");
  EXPECT_EQ(newcom, (std::vector<int32_t>{3, 0, 0, 0, 0, 6}));
  EXPECT_EQ(list(), (std::vector<int32_t>{1, 2, 4}));
  EXPECT_EQ(order(), (std::vector<int32_t>{6, 1}));
}

TEST_F(VariableMenu, UnexpectedChoiceLettersStop) {
  // b is no menu choice, w merely shows the variables and cannot settle a set by itself, and an
  // empty string offers nothing.
  for (const char* globan : {"ab", "w", ""}) {
    SCOPED_TRACE(globan);
    const auto out = menu(globan, "", true);
    EXPECT_NE(out.text.find("E--UNEXPECTED CHOICE IN GLOBANSCHOICE"), std::string::npos) << out.text;
    EXPECT_EQ(out.exit_code, 1);
    // Each stop is followed by a rebuild of the global state and the sets, so the next string is
    // tested from the same start.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    fill_sets();
  }
}

}  // namespace
