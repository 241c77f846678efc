// Reports of a small model's statements: the arithmetic-error report of a logarithm of
// zero and of a negative number raised to a non-integer power, assertion failures under
// each assertions setting with the failure file's headers, extra actions, value dumps and
// updated values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "core/qdbas1.h"
#include "core/termination.h"
#include "../support/report_lines.h"
#include "../support/set_model_fixture.h"
#include "coefficients/coefficient_views.h"
#include "coefficients/range_checks.h"
#include "reads_writes/updated_values.h"
#include "sets/set_element_tables.h"
#include "statements/mzier.h"
#include "statements/statement_support.h"
#include "statements/statements_hooks.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using kopa_test::outcome;
using kopa_test::run_captured;

using kopa_test::in_order;

// A negative position from in_order marks a text as missing. The check is EXPECT and not ASSERT,
// so one run names all the missing texts, with the whole output beside them.
void expect_in_order(const outcome& r, const std::vector<std::string>& texts) {
  const std::vector<int> at = in_order(r, texts);
  for (size_t i = 0; i < at.size(); ++i) EXPECT_GE(at[i], 0) << "\"" << texts[i] << "\" missing:\n" << r.out;
}
// The search resumes one character after the last hit, not past its end, so overlapping hits count
// too: "aa" occurs twice in "aaa".
int count_of(const std::string& out, const std::string& text) {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
}

// COM (c1 c2 c3) and REG (r1 r2); X(COM), Y(COM), Z(COM), W(COM,REG); formula 1
// Y = LOGE(X), formula 2 Z = X^0.5, assertion 3 (labelled) on X and W, assertion 4
// (unlabelled) on X.
class CoefficientReports : public kopa_test::SetModelTest {
 protected:
  // The tests refer to these objects by number, so the order of the calls matters: COM is set 1
  // and REG set 2, X is coefficient 1, and the assertions go on from the formulas as 3 and 4. The
  // numbers 20, 21, 30 and 31 are the line numbers that the reports quote.
  static auxwriter::model model() {
    auxwriter::model_builder b("small");
    b.fixed_set("COM", "", {{"c1", ""}, {"c2", ""}, {"c3", ""}});
    b.fixed_set("REG", "", {{"r1", ""}, {"r2", ""}});
    b.coefficient("X", "values", {"COM"});
    b.coefficient("Y", "logs", {"COM"});
    b.coefficient("Z", "roots", {"COM"});
    b.coefficient("W", "weights", {"COM", "REG"});
    for (const char* i : {"c", "r"}) b.index_name(i);
    b.formula("Y", {"X"}, 20, "(ALL,c,COM) Y(c) = LOGE(X(c))");
    b.formula("Z", {"X"}, 21, "(ALL,c,COM) Z(c) = X(c)^0.5");
    b.assertion("X positive", {"X", "W"}, 30, "(ALL,c,COM) (ALL,r,REG) X(c) GT 0 OR W(c,r) EQ 0");
    b.assertion("", {"X"}, 31, "(ALL,c,COM) X(c) GE 0");
    return b.take();
  }

  // Runs before a test body, and again by hand in tests whose calls end the run. The model has to
  // be loaded before its fixed elements can be read, and the elements have to be there for a
  // report to print names such as "c2" in place of positions.
  void SetUp() override {
    SetModelTest::SetUp();
    const outcome l = load(model());
    ASSERT_FALSE(l.stopped) << l.out;
    // The fixed elements as the start-up loads them.
    const outcome f = run_captured([&] {
      // el2un links the first two calls: mzrfe gets it first and mztem works on with it, so the
      // order has to stay.
      int32_t el2un = 0;
      set_elements::mzrfe(mz_auxiliary_units.axtun, el2un, errmes);
      set_elements::mztem(el2un, errmes);
      set_elements::mzmels(errmes);
    });
    ASSERT_FALSE(f.stopped) << f.out;
    mzier_register_hooks();
    std::string e;
    mzirwa(e);
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    // Names are held in fixed-length fields, 256 and 512 characters here. The assertion summaries
    // quote the MXI name without the padding.
    mzbas1_vars.mxifilename = fixed_field::fit("C:\\models\\small.mxi", 256);
    mzbas1_vars.assertfailfilename = fixed_field::fit("small-assert-arith-fail.har", 512);
  }

  // The statement number of formula (or assertion) n.
  static int32_t statement_of(int32_t n) {
    // The statement table marks assertions "fm" as well and numbers them together with the
    // formulas, so n = 3 finds the first assertion. Statements count from 1, which leaves 0 free
    // to mean that nothing matched.
    const auto& tables = wnmzcom1::tables;
    for (int32_t ig = 1; ig <= tables.numig; ++ig)
      if (tables.igtp(ig) == "fm" && tables.igtbn(ig) == n) return ig;
    return 0;
  }
  // Fills the global error context in the way a statement being evaluated would leave it, and
  // returns that same global so that a test can add operands and indices. The kind may be "as"
  // although the table says "fm". n has to be one of the model's four statements, because its line
  // number is looked up.
  static aritherror::aritherror_t& context(const char* kind, int32_t n, const std::string& what) {
    auto& aritherror_vars = aritherror::aritherror_vars;
    aritherror_vars.currentigtp = kind;
    aritherror_vars.currentactno1 = n;
    aritherror_vars.currentigno = statement_of(n);
    aritherror_vars.currentaction = what;
    aritherror_vars.currentaction2 =
        "at line " + std::to_string(wnmzcom1::tables.iglno(aritherror_vars.currentigno)) + " in the MXI file";
    return aritherror_vars;
  }
};

TEST_F(CoefficientReports, ArithmeticErrorReportsOfALogarithmAndAPower) {
  struct report_case {
    int32_t ier, formula;
    // The logarithm's argument goes in v1 and v2 stays unused; for the power v1 is the base and v2
    // the exponent.
    float v1, v2;
    std::vector<std::string> texts;
    std::string stop;
  };
  // The texts have to appear in this order. "c2" and "element 2" come from the active index set in
  // the loop below, and the failing function's argument is printed in braces though the model text
  // has round brackets.
  const std::vector<report_case> cases{
      {32, 1, 0.0f, 0.0f,
       {"    Arithmetic error report", " %% Error doing formula for coefficient \"Y\",", "    at line 20 in the MXI file.",
        "    Attempt to take LOGE of zero or of a negative number.", "    This occurred first when:",
        "    value of LOGE argument is 0.000000", "    (There is 1 active index)",
        "    index \"c\" from set \"COM\", value \"c2\" (element 2)", "    Expression for the function argument is:",
        "X(c)", "    Expression being evaluated is:", "(ALL,c,COM) Y(c) = LOGE{X(c)}",
        " [Sorry unable to write values of \"X\" - have run out of headers]",
        "    This occurred doing formula for coefficient \"Y\",", "    End of arithmetic error report"},
       "E-loge of zero or of a negative number"},
      {14, 2, -2.0f, 0.5f,
       {"    Negative number raised to non-integer power.", "    This occurred first when:",
        "    negative = -2.000000, non-integer power= 0.5000000", "    Expression for value being raised to power is:",
        "X(c)", "    Expression for the power is:", "0.5", "    Expression being evaluated is:",
        "    End of arithmetic error report"},
       "E-Negative raised to non-integer power"},
  };
  bool first = true;
  for (const report_case& rc : cases) {
    SCOPED_TRACE(rc.stop);
    // A report ends the run, so the next case needs a freshly loaded model. The test framework has
    // already done the set-up for the first case.
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    // 9999 is the last header number, so the report prints its "Sorry" line and goes on to its end
    // instead of handing X to the value writer.
    mzbas1::mzbas1_vars.numheadassertfailwritten = 9999;
    auto& c = context("fm", rc.formula, rc.formula == 1 ? "formula for coefficient \"Y\"" : "formula for coefficient \"Z\"");
    // Picks the first LOGE or the first power in the formula as the one that failed. Both numbers
    // are set because the cases share this code.
    c.errorlogeno = c.errorpowerno = 1;
    c.errorrval1 = rc.v1;
    c.errorrval2 = rc.v2;
    c.numactiveind = 1;
    // These arrays are used from element 1. The three entries say that index "c" runs over set 1
    // (COM) and stood at position 2, which is element c2.
    c.errorindname[1] = "c";
    c.errorindsetno[1] = 1;
    c.errorindval[1] = 2;
    std::string e;
    const outcome r = run_captured([&] { mzier(rc.ier, mz_auxiliary_units.axtun, e); });
    // Errors in the model's data end with exit code 1; the wrong arguments in the later tests end
    // with 4.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(kopa_test::trimmed(r.text), rc.stop);
    expect_in_order(r, rc.texts);
    EXPECT_EQ(count_of(r.out, "Sorry unable"), 1);
  }
}

// 25 failing positions of the labelled assertion with the given setting and headers used.
struct assertion_run {
  outcome out;
  // Becomes false when a failure is to stop the run and stays true when failures are mere
  // warnings.
  bool assok = true;
};

// Drives the two failure routines directly, without evaluating an assertion, so the coefficients
// need no values.
class AssertionFailures : public CoefficientReports {
 protected:
  // Calls mzasf1 once for each failing position and then mzasf2 once for the summary and the stop,
  // all in one captured run.
  assertion_run fail(int32_t assertion, int32_t positions, const std::string& label) {
    assertion_run a;
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    context("as", assertion, "assertion");
    // The count of failing positions belongs to one assertion. Without the reset, repeated calls
    // in a test would add up and reach the printing limit early.
    mzbas1_vars.numassfailpos = 0;
    a.out = run_captured([&] {
      std::string e;
      for (int32_t p = 1; p <= positions; ++p) {
        // The first index cycles through COM and the second stays at r2: p = 1, 2, 3, 4 gives c1,
        // c2, c3, c1. Both entries are filled in every case; the count passed to mzasf1 tells how
        // many are used, 2 for assertion 3 and 1 for assertion 4.
        const std::array<int32_t, 2> args{(p - 1) % 3 + 1, 2}, sets{1, 2};
        mzasf1(a.assok, assertion == 3 ? 2 : 1, label, args, sets, e);
      }
      mzasf2("mz", label, a.assok, e);
    });
    return a;
  }
};

TEST_F(AssertionFailures, AFailureStopsAfterTwentyPositionsTheSummaryAndTheHeaders) {
  mzbas1::mzbas1_vars.numheadassertfailwritten = 9999;
  const assertion_run a = fail(3, 25, "X positive");
  EXPECT_EQ(a.out.exit_code, 1);
  EXPECT_EQ(kopa_test::trimmed(a.out.text), "E-Assertion does not hold");
  EXPECT_FALSE(a.assok);
  // Of the 25 positions 20 are printed and 5 are counted as suppressed. The "%%" in the search
  // text keeps the summary line, which has none, out of the count.
  EXPECT_EQ(count_of(a.out.out, "%% Assertion \"X positive\" does not hold"), 20);
  expect_in_order(a.out, {"  when quantifiers are (\"c1\",\"r2\").", "  when quantifiers are (\"c2\",\"r2\").",
                          " [Suppressed another 5 positions where assertion failed.]",
                          " Assertion \"X positive\" does not hold. This Assertion is at line number 30 in the MXI file"
                          "  \"C:\\models\\small.mxi\".",
                          " [Sorry unable to write values of \"X\" - have run out of headers]"});
  // The assertion names both X and W, but the lack of headers is reported once, at X.
  EXPECT_EQ(count_of(a.out.out, "Sorry unable"), 1);
  EXPECT_THAT(a.out.out, Not(HasSubstr("Have written")));
}

// With assertions not checked the routines are not reached; called all the same, they
// print every position and stop.
TEST_F(AssertionFailures, WithoutChecksEveryPositionIsPrinted) {
  // This setting also lifts the limit of 20 printed positions.
  mzbas1::mzbas1_vars.doasch = 'n';
  mzbas1::mzbas1_vars.numheadassertfailwritten = 9999;
  const assertion_run a = fail(3, 25, "X positive");
  EXPECT_EQ(count_of(a.out.out, "%% Assertion \"X positive\" does not hold"), 25);
  EXPECT_EQ(fixed_field::rtrim_copy(a.out.text), "E-Assertion does not hold");
}

TEST_F(AssertionFailures, AnUnlabelledAssertionIsNamedByItsLine) {
  mzbas1::mzbas1_vars.numheadassertfailwritten = 9999;
  const assertion_run a = fail(4, 1, "");
  expect_in_order(a.out, {" %% The assertion at line number 31 does not hold", "  when quantifier is \"c1\".",
                          " Assertion at line number 31 does not hold. MXI file is  \"C:\\models\\small.mxi\"."});
  EXPECT_EQ(a.out.exit_code, 1);
}

// Assertions that only warn: the run goes on, each failure is a warning, and the
// positions of the first six failed assertions are printed, later ones only summarised.
TEST_F(AssertionFailures, WarningsLetTheRunGoOn) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  mzbas1_vars.doasch = 'w';
  mzbas1_vars.numheadassertfailwritten = 9999;
  // Seven rounds go one past the limit of six. The model is not set up again in between, so the
  // warning count carries over.
  for (int32_t n = 1; n <= 7; ++n) {
    SCOPED_TRACE("failed assertion " + std::to_string(n));
    const assertion_run a = fail(3, 2, "X positive");
    ASSERT_FALSE(a.out.stopped) << a.out.out;
    EXPECT_TRUE(a.assok);
    // The count goes up by one for a failed assertion, not for a position: two positions fail in
    // each round, yet after round n it stands at n.
    EXPECT_EQ(mzbas1_vars.naswn, n);
    EXPECT_EQ(count_of(a.out.out, "%% Assertion \"X positive\" does not hold"), n <= 6 ? 2 : 0);
    EXPECT_THAT(a.out.out, HasSubstr(" Assertion \"X positive\" does not hold."));
  }
  // The total is printed when the run ends, so the test ends it here.
  const outcome end = run_captured([] { termination::qdstop(""); });
  EXPECT_THAT(end.out, HasSubstr("(There were 7 failed assertion warnings.)"));
}

// The values go to the next headers of the failure file: the first one of the run is
// "0001", and running out of headers after 9999 is named once.
TEST_F(AssertionFailures, ValuesGoToTheNextHeadersOfTheFailureFile) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  // The first header is handed to the value writer of the program (which, with no failure
  // file open here, refuses the unit).
  assertion_run a = fail(3, 1, "X positive");
  EXPECT_THAT(a.out.out, HasSubstr("ROUTINE:MZWCVVA"));
  // The header number is used up even though the writer refused the unit.
  EXPECT_EQ(mzbas1_vars.numheadassertfailwritten, 1);
  // A statement that is no assertion has no values to write.
  std::string e;
  // Statement 1 is a formula, so the routine prints a notice and returns without stopping the run.
  const outcome r = run_captured([&] { mzasfcv("mz", statement_of(1), "", e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("[Unable to write values - the formula is NOT"));
}

TEST_F(CoefficientReports, ExtraActionsAndValueDumps) {
  // Neither start value is a valid result, so the checks further down show that the successful
  // call really set both.
  std::string lsactp = "??", e;
  int32_t lsacno = -4;
  struct stop_case {
    std::function<void()> call;
    const char* text;
  };
  // Each call has one unacceptable argument: the LOWMEM flag, the statement kind, and the kind of
  // values to dump.
  const std::vector<stop_case> stops{
      {[&] { mzdeac("mz", "st", 1, true, true, false, lsactp, lsacno, e); }, "E-Cannot work when LOWMEM is true"},
      {[&] { mzdeac("mz", "xx", 1, false, true, false, lsactp, lsacno, e); }, "E-Unexpected ACTP: xx"},
      {[&] { mzdcuvalls("zz", e); }, "E-Unexpected CSVCTP: zz"},
  };
  for (const stop_case& s : stops) {
    const outcome r = run_captured(s.call);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_EQ(kopa_test::trimmed(r.text), s.text);
  }
  // An extra SET statement leaves its set's number.
  const auto& tables = wnmzcom1::tables;
  // Looks up the statement that declares set 2, REG. The statement's own number is what mzdeac
  // takes, while the set's number is what it hands back.
  int32_t set_statement = 0;
  for (int32_t ig = 1; ig <= tables.numig; ++ig)
    if (tables.igtp(ig) == "st" && tables.igtbn(ig) == 2) set_statement = ig;
  kvinc1.prelim = true;
  outcome r = run_captured([&] { mzdeac("mz", "st", set_statement, false, true, false, lsactp, lsacno, e); });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(lsactp, "st");
  EXPECT_EQ(lsacno, 2);

  // No coefficient is allocated: the dump of current values writes nothing.
  r = run_captured([&] { mzdcuvalls("cs", e); });
  EXPECT_FALSE(r.stopped) << r.out;

  struct prefix_case {
    int32_t ksinta, kmstsl, kstepa;
    bool ap, psj;
    const char* prefix;
  };
  // The prefix joins the three numbers behind letters: 1, 1, 2 gives I1M1S2. With ap the last
  // letter becomes AP, as in I3M2AP10; with psj the first two parts give way to PSJ, as in PSJS4.
  for (const prefix_case& p : std::vector<prefix_case>{
           {1, 1, 2, false, false, "I1M1S2"}, {3, 2, 10, true, false, "I3M2AP10"}, {1, 1, 4, false, true, "PSJS4"}})
    EXPECT_EQ(dump_header_prefix(p.ksinta, p.kmstsl, p.kstepa, p.ap, p.psj), p.prefix);
}

TEST_F(CoefficientReports, UpdatedValuesOnlyForUpdatedRealCoefficients) {
  std::string e;
  // The model declares no updates, so the pass prints its message and returns.
  outcome r = run_captured([&] { mzutcall(e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr(" [Copying all updated values for use in this pass.]"));
  // Coefficient 1 is X, a real coefficient that is not updated, and asking for it by number is
  // refused as a caller's error.
  r = run_captured([&] { mzutca(1, false, {}, {}, true, 0, e); });
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.out, HasSubstr("Coefficient is \"X\" - not updated"));
  EXPECT_EQ(kopa_test::trimmed(r.text), "E-Invalid CSNO");
  // Room for one value per element of COM. The calls below are stopped by their argument checks:
  // an unknown caller, a coefficient that does not qualify, and an unknown kind.
  std::array<float, 3> out{};
  r = run_captured([&] { mzcuvtvsd("zz", "cs", 1, false, out, 1, false, {}, 1, {}, 1, e); });
  EXPECT_EQ(kopa_test::trimmed(r.text), "E - caller should be mz or kv");
  r = run_captured([&] { mzcuvtvsd("mz", "cs", 1, true, out, 1, false, {}, 1, {}, 1, e); });
  EXPECT_EQ(kopa_test::trimmed(r.text), "E-Invalid CSNO");
  r = run_captured([&] { mzcuvtvsd("mz", "xx", 1, false, out, 1, false, {}, 1, {}, 1, e); });
  EXPECT_EQ(kopa_test::trimmed(r.text), "E - bad csvctp (cs/vc)");
}

}  // namespace
