/*
 * Checks how arithmetic problems are noticed, reported and cleared. A problem is raised either as
 * a floating-point exception flag or, by the guarded integer operations, as intarithproblem; a
 * later check such as qdaprw turns what it finds into one description, clears the flags, and then
 * warns or stops depending on arithmeticproblemfatal. The flags, the problem counter and the
 * service hooks are global, so the fixture resets settings before each test and some tests call
 * SetUp again halfway. Output and stops are caught by run_captured and examined as an outcome.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "core/core_services.h"
#include "core/m_ieee.h"
#include "core/qd_arith.h"
#include "core/qdbas1.h"
#include "statements/mzier.h"
#include "core_fixtures.h"
#include "statements/statements_hooks.h"

using testing::HasSubstr;
using testing::Not;

using kopa_test::count_lines;
using kopa_test::line_index;
using kopa_test::outcome;
using kopa_test::run_captured;
using qd_arith::qd_arith_vars;

namespace {

// Inexact is left out because ordinary rounding raises it, and raising overflow may raise it as
// well.
constexpr int all_flags = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;

// Records the manual references asked for.
std::vector<std::string> g_refs;
// Stands in for the manual reference service: it stores "id|text" and leaves the status argument
// alone, so tests can count the references and compare their wording.
void fake_manreftt(std::string_view id, std::string_view oldmess, std::string&) {
  g_refs.push_back(std::string(id) + "|" + std::string(oldmess));
}

// Puts the global state into a known condition: the fatal setting on, no problems counted, no
// report hook, and manual references recorded. Tests that want warnings have to call warn() after
// SetUp, since SetUp turns the fatal setting back on.
class Arith : public core_test::stop_fixture {
 protected:
  void SetUp() override {
    core_test::stop_fixture::SetUp();
    core_services.mzier = nullptr;  // the check stops the run itself
    core_services.manreftt = &fake_manreftt;
    g_refs.clear();
    qdbas1_variables.arithmeticproblemfatal = true;
    qdbas1_variables.numberarithmeticproblemsfound = 0;
  }
  static void warn() { qdbas1_variables.arithmeticproblemfatal = false; }
};

// The leading blank reaches the report, which is why the expected line has three blanks after
// "occurred".
const std::string ln1 = " The formula for coefficient \"X\" is being calculated";
const std::string ln2 = "at line 12 in the MXI file";

TEST_F(Arith, NothingFoundLeavesEverythingAlone) {
  // A status that already holds a warning must survive a check that finds nothing.
  std::string e = "W-keep";
  outcome r = run_captured([&] { qdaprw(ln1, ln2, e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(e, "W-keep");
  EXPECT_EQ(qdbas1_variables.numberarithmeticproblemsfound, 0);
}

TEST_F(Arith, DescriptionNamesEachProblemInItsOrder) {
  struct row {
    int fp;
    bool integer;
    const char* text;
  };
  // The wording follows a fixed order, overflow, division, invalid, integer, whichever way the
  // flags were combined. The row with 0 leaves the floating-point side clear, so the integer flag
  // alone must be enough to trigger the report.
  const row rows[] = {
      {all_flags, true,
       "arithmetic overflow, division by zero, invalid operation, integer overflow"},
      {0, true, "integer overflow"},
      {FE_DIVBYZERO, false, "division by zero"},
      {FE_INVALID | FE_OVERFLOW, false, "arithmetic overflow, invalid operation"},
      {FE_INVALID, true, "invalid operation, integer overflow"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.text);
    SetUp();
    // SetUp has just made problems fatal again, so this has to come after it in every round.
    warn();
    if (c.fp) std::feraiseexcept(c.fp);
    qd_arith_vars.intarithproblem = c.integer;
    std::string e;
    outcome r = run_captured([&] { qdaprw(ln1, ln2, e); });
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(e, std::string("W-Arithmetic problem - ") + c.text);
    EXPECT_GE(line_index(r, std::string("    ") + c.text), 0) << r.out;
    // Every flag was cleared: the next check finds nothing.
    EXPECT_EQ(std::fetestexcept(all_flags), 0);
    EXPECT_FALSE(qd_arith_vars.intarithproblem);
    std::string e2 = "unchanged";
    outcome again = run_captured([&] { qdaprw(ln1, ln2, e2); });
    EXPECT_EQ(e2, "unchanged");
    EXPECT_EQ(again.out, "");
  }
}

TEST_F(Arith, WarningBlockWithLocationAndManualReference) {
  warn();
  std::feraiseexcept(FE_DIVBYZERO);
  std::string e;
  outcome r = run_captured([&] { qdaprw(ln1, ln2, e); });
  const std::vector<std::string> expected = {
      " ",
      "  %%WARNING. Have encountered the following arithmetic problem(s)",
      "    division by zero",
      "  This problem occurred   The formula for coefficient \"X\" is being calculated",
      "  at line 12 in the MXI file",
  };
  // Compares the whole output, so an extra or missing line fails as well as a changed one.
  EXPECT_EQ(r.lines, expected);
  ASSERT_EQ(g_refs.size(), 1u);
  EXPECT_EQ(g_refs[0], "qdd9.7.4|[See section 7.4 of QDD-9 about arithmetic problems.]");
  EXPECT_EQ(qdbas1_variables.numberarithmeticproblemsfound, 1);

  // After a generated formula the warning names the formula too.
  std::feraiseexcept(FE_OVERFLOW);
  r = run_captured([&] { qdaprw2(true, 0, false, 0, ln1, "", e); });
  EXPECT_GE(line_index(r, "  This problem occurred   The formula for coefficient \"X\" is being calculated"), 0)
      << r.out;
  // The list was not cleared between the two runs, so this is one reference for each of them.
  EXPECT_EQ(g_refs.size(), 2u);
  EXPECT_EQ(r.lines.size(), 4u) << r.out;  // a blank second location line is left out
}

TEST_F(Arith, WarnSettingPrintsTwentyAndCountsAll) {
  warn();
  std::string e;
  outcome r = run_captured([&] {
    // Each round raises the flag afresh, because the check before it cleared it. Of the 25
    // warnings 20 are printed, each with its manual reference, but the counter goes on to 25.
    for (int i = 0; i < 25; ++i) {
      std::feraiseexcept(FE_INVALID);
      qdaprw(ln1, ln2, e);
    }
  });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(count_lines(r, "  %%WARNING. Have encountered the following arithmetic problem(s)"), 20);
  EXPECT_EQ(g_refs.size(), 20u);
  EXPECT_EQ(qdbas1_variables.numberarithmeticproblemsfound, 25);
  EXPECT_EQ(e, "W-Arithmetic problem - invalid operation");
  // The closing message takes its number from the counter, so it also covers the five warnings
  // that were not printed.
  outcome end = run_captured([] { termination::qdstop(" "); });
  EXPECT_GE(line_index(end, "  (There were 25 arithmetic problem warnings.)"), 0) << end.out;
}

TEST_F(Arith, FatalSettingStops) {
  // No warn() here, so the setting from SetUp applies. With no report hook the check ends the run
  // itself, and the status text begins with "E-" where a warning has "W-".
  std::feraiseexcept(FE_DIVBYZERO);
  std::string e;
  outcome r = run_captured([&] { qdaprw(ln1, ln2, e); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_GE(line_index(r, "  %% Have encountered the following arithmetic problem(s)"), 0) << r.out;
  EXPECT_GE(line_index(r, "  at line 12 in the MXI file"), 0) << r.out;
  EXPECT_GE(line_index(r, " (ERROR RETURN FROM ROUTINE:QDAPW3)"), 0) << r.out;
  EXPECT_GE(line_index(r, " (E-Arithmetic problem - division by zero)"), 0) << r.out;
  EXPECT_EQ(qdbas1_variables.numberarithmeticproblemsfound, 1);
}

TEST_F(Arith, FatalSettingWhenTheCallerDecides) {
  qd_arith_vars.intarithproblem = true;
  std::string e = "W-before";
  bool found = false;
  // With the third argument false, the problem is printed and counted but the run goes on: found
  // is set and the status keeps its old text, which leaves the stop to the caller.
  outcome r = run_captured([&] { qdapw2(ln1, ln2, false, found, e); });
  EXPECT_FALSE(r.stopped);
  EXPECT_TRUE(found);
  EXPECT_EQ(e, "W-before");
  EXPECT_GE(line_index(r, "  %% Have encountered the following arithmetic problem(s)"), 0) << r.out;
  EXPECT_GE(line_index(r, "    integer overflow"), 0) << r.out;
  EXPECT_EQ(qdbas1_variables.numberarithmeticproblemsfound, 1);
  outcome end = run_captured([] { termination::qdstop(" "); });
  // The counter stands at 1, yet no total of warnings is printed, as the problem was met under the
  // fatal setting.
  EXPECT_THAT(end.out, Not(HasSubstr("arithmetic problem warning"))) << end.out;

  // Under warn the found flag stays false.
  SetUp();
  warn();
  qd_arith_vars.intarithproblem = true;
  // Set to true beforehand, so the check has to clear it for the test to pass.
  found = true;
  run_captured([&] { qdapw2(ln1, ln2, true, found, e); });
  EXPECT_FALSE(found);
  EXPECT_EQ(e, "W-Arithmetic problem - integer overflow");
}

// The report after a formula, which prints the formula from the table file, is tested
// with kopa's formulas (tests/statements/test_kopa_statements.cpp).
TEST_F(Arith, FatalProblemGetsTheArithmeticErrorReportOrStopsItself) {
  std::string e;
  outcome r;
  // While completing an update the report says so and leaves out the closing place line.
  mzier_register_hooks();
  aritherror::aritherror_vars.currentaction = "update of \"Y\"";
  std::feraiseexcept(FE_INVALID);
  r = run_captured([&] { qdaprw2(true, 7, true, 3, ln1, ln2, e); });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_GE(line_index(r, "    This occurred while completing update of \"Y\"."), 0) << r.out;
  EXPECT_THAT(r.out, Not(HasSubstr("This occurred doing"))) << r.out;
  EXPECT_GE(line_index(r, " (E-Arithmetic error)"), 0) << r.out;
  ASSERT_EQ(g_refs.size(), 1u);
  EXPECT_EQ(g_refs[0], "qdd9.7.4|[See section 7.4 of QDD-9.]");

  // Without the report registered the check stops by itself.
  SetUp();
  std::feraiseexcept(FE_OVERFLOW);
  r = run_captured([&] { qdaprw2(true, 7, false, 0, ln1, ln2, e); });
  EXPECT_EQ(r.exit_code, exit_error);
  EXPECT_GE(line_index(r, " (E-Arithmetic problem - arithmetic overflow)"), 0) << r.out;
}

TEST_F(Arith, ReportRefusesCodeOne) {
  std::string e;
  // Code 1 is refused as an internal error, with a different exit code from that of a reported
  // arithmetic problem.
  outcome r = run_captured([&] { mzier(1, 0, e); });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " (E-Do not expect IER=1 here)"), 0) << r.out;
  // A status that is already an error ends the report after its description: it comes
  // back to the caller, which passes the failure on.
  e = "E-earlier";
  r = run_captured([&] { mzier(-100, 0, e); });
  EXPECT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(e, "E-earlier");
  EXPECT_NE(r.out.find("This occurred doing"), std::string::npos) << r.out;
}

TEST_F(Arith, GuardedIntegerOperations) {
  struct row {
    char op;
    int32_t a, b, result;
    bool flagged;
  };
  // A result outside the 32-bit range raises the flag and yields 1. 46340 squared is 2147395600
  // and fits; 65536 squared is 2^32 and does not. 3^19 fits, but 3^20 is 3486784401. (-2)^31 is
  // exactly the lowest value and passes, while 2^31 is one too large. Negative exponents drop the
  // fraction, so 2^-1 gives 0, bases 1 and -1 stay exact, and 0^-1 is flagged.
  const row rows[] = {
      {'+', 1, 1, 2, false},
      {'-', -5, 7, -12, false},
      {'*', 46340, 46340, 2147395600, false},
      {'*', 65536, 65536, 1, true},
      {'+', 2147483647, 1, 1, true},
      {'-', -2147483647, 2, 1, true},
      {'^', 2, -1, 0, false},
      {'^', 3, -2, 0, false},
      {'^', 1, -5, 1, false},
      {'^', -1, -3, -1, false},
      {'^', -1, -4, 1, false},
      {'^', 7, 0, 1, false},
      {'^', 0, 0, 1, false},
      {'^', 3, 19, 1162261467, false},
      {'^', 3, 20, 1, true},
      {'^', -2, 31, -2147483647 - 1, false},
      {'^', 2, 31, 1, true},
      {'^', 0, -1, 1, true},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(std::string(1, c.op) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    // Without this, a flagged row would spoil the next ones: 2^-1 would come out as 1 instead of
    // 0.
    qd_arith_vars.reset();
    EXPECT_EQ(qdintop(c.op, c.a, c.b), c.result);
    EXPECT_EQ(qd_arith_vars.intarithproblem, c.flagged);
    EXPECT_EQ(std::fetestexcept(all_flags), 0);  // the check's own double work raises nothing
  }
  // Once the flag is up every operation yields 1 until it is reported.
  qd_arith_vars.reset();
  EXPECT_EQ(qdintop('*', 65536, 65536), 1);
  EXPECT_EQ(qdintop('+', 1, 1), 1);
  std::string e;
  warn();
  // The report clears the integer flag, which is what lets the addition below give 2 again.
  run_captured([&] { qdaprw(ln1, ln2, e); });
  EXPECT_EQ(qdintop('+', 1, 1), 2);

  outcome r = run_captured([] { qdintop('/', 4, 2); });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " (E-Unexpected OpType: /)"), 0) << r.out;
}

TEST_F(Arith, GuardedRealByIntegerOperations) {
  struct row {
    char op;
    float a;
    int32_t b, result;
    bool flagged;
  };
  // Results are cut toward zero: 0.5 - 3 is -2.5 and becomes -2, 2.9 - 1 becomes 1, and 1.5^2 =
  // 2.25 becomes 2. The product -2147483648 is flagged here, although qdintop accepts that value
  // as a result. A not-a-number is flagged too.
  const row rows[] = {
      {'*', 1.2f, 1000, 1200, false},
      {'*', 1.2f, 2000000000, 1, true},
      {'+', 0.5f, -3, -2, false},
      {'-', 2.9f, 1, 1, false},
      {'^', 2.0f, -1, 0, false},
      {'^', 1.5f, 2, 2, false},
      {'^', 1.0e30f, 2, 1, true},   // single-precision overflow
      {'*', -1.0f, 2147483647, 1, true},  // 2147483647 becomes 2^31 in single precision
      {'*', std::nanf(""), 1, 1, true},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(std::string(1, c.op) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    qd_arith_vars.reset();
    std::string e;
    EXPECT_EQ(qdrintop(c.op, c.a, c.b, e), c.result);
    EXPECT_EQ(qd_arith_vars.intarithproblem, c.flagged);
    // Even the rows with overflow or not-a-number leave the floating-point flags clear, so the
    // problem is reported once, as an integer one.
    EXPECT_EQ(std::fetestexcept(all_flags), 0);
  }
  qd_arith_vars.reset();
  outcome r = run_captured([] {
    std::string e;
    qdrintop('%', 1.0f, 1, e);
  });
  EXPECT_EQ(r.exit_code, exit_internal);
  EXPECT_GE(line_index(r, " (E-Unexpected OpType: %)"), 0) << r.out;
}

TEST_F(Arith, SixtyFourBitNarrowing) {
  EXPECT_EQ(qdinti8(-5), -5);
  int32_t v = 0;
  std::string e;
  qdi8toi4(2147483647, v, e);
  EXPECT_EQ(v, 2147483647);
  qdi8toi4(-2147483647, v, e);
  EXPECT_EQ(v, -2147483647);
  struct row {
    int64_t value;
    const char* text;
  };
  // The accepted range is symmetric, from -2147483647 to 2147483647, so -2147483648 is refused
  // although int32_t can hold it. INT64_MIN has no positive counterpart in 64 bits, so a check
  // built on the absolute value would go wrong there.
  const row rows[] = {{-2147483648LL, " (E-IntI8 is too small)"},
                      {2147483648LL, " (E-IntI8 is too large)"},
                      {INT64_MIN, " (E-IntI8 is too small)"}};
  for (const row& c : rows) {
    SetUp();
    outcome r = run_captured([&] { qdi8toi4(c.value, v, e); });
    EXPECT_EQ(r.exit_code, exit_internal);
    EXPECT_GE(line_index(r, c.text), 0) << r.out;
  }
}

TEST_F(Arith, RuntimeScopeKeepsTheModelFlags) {
  std::feraiseexcept(FE_DIVBYZERO);
  {
    // Flags raised while the scope lives are dropped when it ends, and those raised before it are
    // kept. The inner braces end it ahead of the check, which must then see division by zero
    // alone.
    qd_arith::runtime_fp_scope scope;
    std::feraiseexcept(FE_OVERFLOW | FE_INVALID);
  }
  EXPECT_EQ(std::fetestexcept(all_flags), FE_DIVBYZERO);
}

}  // namespace
