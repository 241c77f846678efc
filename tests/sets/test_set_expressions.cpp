// Set expressions evaluated for the SET statement ("mz") and for the extra-statement
// parser ("wn"): results and their order, the failure reports of "+" and "-", and the
// internal checks, on models written by the auxiliary writer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/built_set_fixture.h"
#include "coefficients/token_records.h"
#include "core/mzdebg.h"
#include "core/unit_io.h"
#include "sets/set_expressions.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

using kopa_test::BuiltSetTest;
using kopa_test::run_captured;
using strings = std::vector<std::string>;

// A (a, b, food), B (b, c, FOOD), C (c, d), EMPTY (), then the expression sets.
auxwriter::model_builder operands() {
  // The operands take set numbers 1 to 4, so the first expression set a test adds is number 5.
  // "food" and "FOOD" differ in case alone and have different long names, which shows both that
  // matching ignores case and whose names a result keeps.
  auxwriter::model_builder b;
  b.fixed_set("A", "", {{"a", "Apple"}, {"b", ""}, {"food", "Food stuff"}});
  b.fixed_set("B", "", {{"b", "Bee"}, {"c", ""}, {"FOOD", "FOOD upper"}});
  b.fixed_set("C", "", {{"c", ""}, {"d", "Dee"}});
  b.fixed_set("EMPTY", "", {});
  return b;
}

// Builds a model of four small operand sets plus expression sets and evaluates the expressions,
// either through the SET statements or by calling mzstexp directly. With caller "mz" the result
// goes into the element tables and a failed "+" or "-" stops the run; with "wn" the result goes to
// a direct-access file and the failure is returned in the outcome. The direct calls need the
// operand sets to have their sizes and names first.
class SetExpressions : public BuiltSetTest {};

TEST_F(SetExpressions, ResultsKeepTheirOrderAndTheFirstOperandsNames) {
  struct case_t {
    std::string name;
    strings words, elements;
  };
  // Operators work from left to right unless brackets say otherwise. LEFT forms a, b, food, c and
  // intersects that with C, leaving c; RIGHT forms B i C = c first and then adds it to A, giving
  // four elements. MINUSB uses AUB as an operand, so AUB must stay ahead of it in this list.
  const std::vector<case_t> cases = {
      {"AUB", {"A", "u", "B"}, {"a", "b", "food", "c"}},
      {"AIB", {"A", "i", "B"}, {"b", "food"}},
      {"ARB", {"A", "\\", "B"}, {"a"}},
      {"LEFT", {"A", "u", "B", "i", "C"}, {"c"}},
      {"RIGHT", {"A", "u", "(", "B", "i", "C", ")"}, {"a", "b", "food", "c"}},
      {"SING", {"\"x\""}, {"x"}},
      {"ADDX", {"A", "+", "\"x\""}, {"a", "b", "food", "x"}},
      {"MINUSB", {"AUB", "-", "B"}, {"a"}},
      {"ONE", {"C"}, {"c", "d"}},
      {"EMPTYI", {"EMPTY", "i", "A"}, {}},
      {"AIEMPTY", {"A", "i", "EMPTY"}, {}},
      {"EU", {"EMPTY", "u", "C"}, {"c", "d"}},
      {"CRA", {"C", "\\", "A"}, {"c", "d"}},
  };
  for (const bool low_stacks : {false, true}) {
    SCOPED_TRACE(low_stacks ? "stacks starting at 2, results cross-checked" : "default stacks");
    // Both turns build sets of the same names, so the second needs a fresh fixture.
    TearDown();
    SetUp();
    // Set after SetUp and before the model is built, so that all of the set work below runs under
    // the switches.
    mzdebg::debg[mzdebg::small_stacks] = mzdebg::debg[mzdebg::check_set_operations] = low_stacks;
    auto b = operands();
    for (const auto& c : cases) b.expression_set(c.name, "", c.words);
    ASSERT_FALSE(build(b.take()).stopped);
    const auto r = run_sets();
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    for (const auto& c : cases) EXPECT_THAT(names(number(c.name)), ElementsAreArray(c.elements)) << c.name;
    // Long names travel with their names (a blank one becomes the name at the end of the
    // statement); a singleton's long name is its name.
    EXPECT_THAT(names(number("AUB"), true), ElementsAre("Apple", "b", "Food stuff", "c"));
    EXPECT_THAT(names(number("SING"), true), ElementsAre("x"));
    // Reads the table entry itself to check the blanks that fill the 40-character field.
    EXPECT_EQ(wnmzcom1::tables.longstel(wnmzcom1::tables.stadd(number("SING"))), std::string("x") + std::string(39, ' '));
    if (low_stacks) {
      // The stacks began at 2, so a larger dimension proves that they grew during these
      // expressions and that the results above survived the growth.
      EXPECT_GT(mzbas1::mzbas1_vars.dimsetexpeltstack, 2);
    }
    // The switches are global and would otherwise stay on for later tests.
    mzdebg::debg[mzdebg::small_stacks] = mzdebg::debg[mzdebg::check_set_operations] = false;
  }
}

TEST_F(SetExpressions, FailedDisjointUnionsAndComplementsReportTheirOperands) {
  struct case_t {
    strings words;
    strings lines;
    std::string stop;
  };
  const std::string q = "\"";
  // Two plain sets are quoted by name; as soon as one operand is a quoted element or a bracketed
  // expression, both are shown between angle brackets. The element named is the first offender: A
  // and B share b and food, and b comes first.
  const std::vector<case_t> cases = {
      {{"A", "+", "B"},
       {" Problem forming disjoint union of sets \"A\" and \"B\"", "  since element \"b\" is in both sets.",
        " Maybe use operator \"UNION\" here instead of \"+\"?"},
       "E-Sets not disjoint"},
      {{"(", "A", "u", "C", ")", "+", "B"},
       {" Problem forming disjoint union of expressions", "<(AuC)> and", "  <B>", "since element \"b\" is in both sets."},
       "E-Sets not disjoint"},
      {{"A", "-", "\"x\""},
       {" Problem forming complement of expression <\"x\"> in <A>",
        "  since element \"x\" is in first expression above but not in second.",
        " Maybe use relative complement operator \"\\\" here instead of \"-\"?"},
       "E-Error forming set complement"},
      {{"C", "-", "B"},
       {" Problem forming complement of set \"B\" in \"C\"",
        "  since element \"b\" is in first set above but not in second."},
       "E-Error forming set complement"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    TearDown();
    SetUp();
    auto b = operands();
    b.expression_set("BAD", "", c.words);
    ASSERT_FALSE(build(b.take()).stopped);
    const auto r = run_sets();
    ASSERT_TRUE(r.stopped);
    EXPECT_THAT(r.text, HasSubstr(c.stop));
    // A mistake in the model's expression ends with exit code 1, unlike the internal checks in the
    // next test, which end with 4.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.out, HasSubstr("%% Sorry, there was an error while working out the"));
    EXPECT_THAT(r.out, HasSubstr("expression for set \"BAD\"."));
    for (const auto& l : c.lines) EXPECT_THAT(r.out, HasSubstr(l));
  }
}

TEST_F(SetExpressions, SizeAloneAndInternalChecks) {
  auto b = operands();
  b.expression_set("ADD", "", {"A", "+", "B"});
  b.expression_set("UNION", "", {"A", "u", "B"});
  ASSERT_FALSE(build(b.take()).stopped);
  ASSERT_FALSE(run_captured([&] {
                 // Runs the statements of the four operands and stops short of sets 5 and 6, whose
                 // expressions are then evaluated by the direct calls.
                 for (int32_t i = 1; i <= 4; ++i) set_statement(i);
               }).stopped);
  set_expressions::outcome o;
  // Only the sizes: the shared elements do not matter.
  ASSERT_FALSE(run_captured([&] { o = set_expressions::mzstexp("mz", 5, 0, false, true, 0, {}, errmes); }).stopped);
  EXPECT_TRUE(o.doneok);
  // The sizes are simply added, 3 + 3 = 6, although b and food occur in both operands. Evaluating
  // the elements of this "+" would fail.
  EXPECT_EQ(o.setsize, 6);
  struct stop_case {
    std::function<void()> call;
    std::string text;
  };
  // The calls each break one precondition. The size of a union depends on the shared elements, so
  // "u" cannot be sized alone; set 1 has no expression to evaluate; the element unit must be zero
  // for "mz" and nonzero for "wn".
  const std::vector<stop_case> stops = {
      {[&] { set_expressions::mzstexp("mz", 6, 0, false, true, 0, {}, errmes); },
       "E-When JustDoSize is true, do not expect u"},
      {[&] { set_expressions::mzstexp("mz", 1, 0, true, false, 0, {}, errmes); }, "E-Expect STATE=2 at end of expression"},
      {[&] { set_expressions::mzstexp("mz", 5, 3, true, false, 0, {}, errmes); }, "E-Expect ELTUN zero for MZST"},
      {[&] { set_expressions::mzstexp("wn", 5, 0, true, false, 0, {}, errmes); }, "E-Expect ELTUN nonzero for WNSST"},
      {[&] { set_expressions::mzstexp("xx", 5, 0, true, false, 0, {}, errmes); }, "E-Unexpected CALLER: xx"},
      {[&] { set_expressions::mzstexp("mz", 5, 0, true, true, 0, {}, errmes); },
       "E-Do not allow both JustDoSize and DoElements true"},
  };
  for (const auto& s : stops) {
    const auto r = kopa_test::expect_captured_stop(s.call);
    EXPECT_THAT(r.text, HasSubstr(s.text));
    EXPECT_EQ(r.exit_code, 4);
  }
}

TEST_F(SetExpressions, TheParsersElementFileGetsTheResultOrTheFailure) {
  auto b = operands();
  b.expression_set("AUB", "", {"A", "u", "B"});
  b.expression_set("ADD", "", {"A", "+", "B"});
  ASSERT_FALSE(build(b.take()).stopped);
  auto& tables = wnmzcom1::tables;
  // The parser's element file: record n holds element position n, 52 characters.
  const int32_t unit = 9601;
  unit_io::open_options o;
  o.status = "replace";
  o.form = "unformatted";
  o.access = "direct";
  // Name and long name together: 12 + 40 characters.
  o.recl = 52;
  std::string iomsg;
  ASSERT_EQ(unit_io::open(unit, (dir / "elements.wel").string(), o, iomsg), unit_io::iostat_ok) << iomsg;
  // The operands' elements must be in the file beforehand, at the same positions as in the tables.
  for (int32_t p = 1; p <= kvinc1.tpstel; ++p) wnptrc(unit, p, tables.stel(p) + tables.longstel(p), errmes);
  // Set 5 has not been through its SET statement, so its place is given by hand, right behind the
  // stored elements: after 8 of them it starts at record 9.
  tables.stadd(5) = kvinc1.tpstel + 1;
  set_expressions::outcome out;
  int reports = 0;
  const auto r = run_captured([&] {
    out = set_expressions::mzstexp("wn", 5, unit, true, false, 0, [&](std::string&) { ++reports; }, errmes);
  });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_TRUE(out.doneok);
  ASSERT_EQ(out.setsize, 4);
  strings got;
  for (int32_t k = 0; k < 4; ++k) {
    std::string rec(52, ' ');
    wngtrc(unit, tables.stadd(5) + k, rec, errmes);
    got.push_back(kopa_test::trimmed(rec.substr(0, 12)) + "|" + kopa_test::trimmed(rec.substr(12)));
  }
  // Blank long names stay blank here, since filling them in belongs to the end of the SET
  // statement, which this call does not pass through.
  EXPECT_THAT(got, ElementsAre("a|Apple", "b|", "food|Food stuff", "c|"));
  // A failure comes back to the parser, reported once through its reporter.
  const auto f = run_captured([&] {
    out = set_expressions::mzstexp("wn", 6, unit, true, false, 0, [&](std::string&) { ++reports; }, errmes);
  });
  // The caller is "wn", so the same clash that stops a SET statement returns normally.
  ASSERT_FALSE(f.stopped) << f.text;
  EXPECT_FALSE(out.doneok);
  EXPECT_EQ(kopa_test::trimmed(out.errortype), "disj union");
  // The counter runs over both calls, so 1 also shows that the successful union reported nothing.
  EXPECT_EQ(reports, 1);
  EXPECT_THAT(f.out, HasSubstr("since element \"b\" is in both sets."));
  unit_io::close(unit, true);
}

}  // namespace
