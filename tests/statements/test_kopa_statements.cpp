// kopa's 84 formulas and assertions as the arithmetic-error report sees them: their token
// records read from the auxiliary table file through the report's own reader, printed
// back as model text, rebuilt by the expression processor, searched for their failing
// operations, and the report itself on a few of kopa's formulas.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "command_file/mzbas1.h"
#include "command_file/sim_settings.h"
#include "core/core_services.h"
#include "core/qd_arith.h"
#include "core/qdbas1.h"
#include "../support/report_lines.h"
#include "../support/set_model_fixture.h"
#include "expressions/expression_processor.h"
#include "expressions/expression_renderer.h"
#include "expressions/expression_stacks.h"
#include "sets/set_element_tables.h"
#include "statements/failing_operation.h"
#include "statements/mzier.h"
#include "statements/statements_hooks.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using kopa_test::outcome;
using kopa_test::run_captured;

// Blanks dropped and every bracket written round: the text without its layout.
std::string bare(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ') continue;
    if (c == '[' || c == '{') c = '(';
    if (c == ']' || c == '}') c = ')';
    out += c;
  }
  return out;
}

class KopaStatements : public kopa_test::SetModelTest {
 protected:
  void SetUp() override {
    SetModelTest::SetUp();
    const outcome r = load(auxwriter::load_model(kopa_test::kopa_description()));
    ASSERT_FALSE(r.stopped) << r.out;
    // The fixed elements (of SRC and FAC) as the start-up loads them.
    const outcome e = run_captured([&] {
      int32_t el2un = 0;
      set_elements::mzrfe(mz_auxiliary_units.axtun, el2un, errmes);
      set_elements::mztem(el2un, errmes);
      set_elements::mzmels(errmes);
    });
    ASSERT_FALSE(e.stopped) << e.out;
  }

  // The token records of formula or assertion n, as the report reads them.
  std::vector<std::string> records(int32_t n) {
    std::string header(40, ' ');
    int32_t len = 0;
    mzierheader("fm", n, 0, header, len, errmes);
    return statement_token_records(mz_auxiliary_units.axtun, header.substr(0, static_cast<size_t>(len)), errmes);
  }

  bool is_assertion(int32_t n) const { return m.formulas[static_cast<size_t>(n - 1)].lhs == 0; }
  std::string kind(int32_t n) const { return is_assertion(n) ? "as" : "fm"; }

  // Records printed on the terminal as the report prints them; the lines.
  std::vector<std::string> printed(const std::vector<std::string>& recs, int32_t n) {
    aritherror::aritherror_vars.currentigtp = kind(n);
    const outcome r = run_captured([&] {
      EXPECT_EQ(print_statement(recs, 1, static_cast<int32_t>(recs.size()), token_records::model_object_tables()),
                "");
    });
    EXPECT_FALSE(r.stopped) << r.out;
    std::vector<std::string> lines;
    for (const auto& l : r.lines)
      if (l.find_first_not_of(' ') != std::string::npos) lines.push_back(l);
    return lines;
  }

  // The text of the lines, each without its leading blanks, joined by "|".
  static std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) {
      const size_t at = l.find_first_not_of(' ');
      if (at == std::string::npos) continue;
      all += (all.empty() ? "" : "|") + l.substr(at);
    }
    return all;
  }
};

TEST_F(KopaStatements, EveryStatementIsPrintedBackAsItsTextInTheReportLayout) {
  ASSERT_EQ(m.formulas.size(), 84u);
  int32_t assertions = 0;
  for (int32_t n = 1; n <= 84; ++n) {
    SCOPED_TRACE("statement " + std::to_string(n));
    const auto lines = printed(records(n), n);
    ASSERT_FALSE(lines.empty());
    for (const std::string& l : lines) {
      // On the terminal two more blanks before the line: its text from column 6 to 75.
      EXPECT_LE(l.size(), 77u) << l;
      EXPECT_GE(l.find_first_not_of(' '), 7u) << l;
    }
    // The assertion's statement is named after its quantifiers.
    std::string text;
    for (const std::string& l : lines) text += bare(l);
    if (is_assertion(n)) {
      ++assertions;
      const std::regex name(R"(Assertion\([a-z0-9,]*\)=)");
      EXPECT_TRUE(std::regex_search(text, name)) << text;
      text = std::regex_replace(text, name, "");
    }
    EXPECT_EQ(text, bare(m.formulas[static_cast<size_t>(n - 1)].text));
  }
  EXPECT_EQ(assertions, 7);
}

TEST_F(KopaStatements, LongStatementsAndEachKindOfTokenPrintExactly) {
  struct print_case {
    int32_t n;
    std::vector<std::string> lines;
  };
  // Lines as printed, from column 6 (the report's terminal lines less their leading blanks).
  const std::vector<print_case> cases = {
      {1,
       {"DEFREGSHR = 1 / SUM(r,ORG,1)"}},
      {2,
       {"(ALL,i,IND) (ALL,d,DST) COSTS(i,d) = SUM(s,SRC,SUM(c,COM,BASICUSE(c,",
        "s,i,d) + USETAX(c,s,i,d))) + SUM(k,FAC,FACTORS(i,k,d))"}},
      {7,
       {"(ALL,m,MAR) (ALL,d,DST) ALLDEMAND(m,\"dom\",d) = ALLDEMAND(m,\"dom\",d)",
        " + MARDEMAND(m,d)"}},
      {15,
       {"(ALL,c,COM) (ALL,s,SRC) (ALL,q,REG: ALLDEMAND(c,s,q) GT 0 )",
        "SUPPRATIO(c,s,q) = ALLSUPPLY(c,s,q) / ALLDEMAND(c,s,q)"}},
      {18,
       {"(ALL,c,COM) (ALL,s,SRC) (ALL,d,DST) OWNSHARE(c,s,d) = {1 - 0.2^",
        "DISTEXP(c,s)} * OWNSHARE(c,s,d)"}},
      {23,
       {"(ALL,c,COM) (ALL,s,SRC) (ALL,q,REG) TEMTOTCSD(c,s,q) = SUM(r,ORG, IF(",
        " $POS(r , ORG ) NE $POS(q , ORG ) , SOURCESHR(c,s,r,q)))"}},
      {26,
       {"(ALL,c,COM) (ALL,s,SRC) (ALL,q1,REG) (ALL,q2,REG: ALLDEMAND(c,s,q1)",
        " GT ALLSUPPLY(c,s,q1) AND ALLSUPPLY(c,s,q2) GT ALLDEMAND(c,s,q2) )",
        "SOURCESHR(c,s,q1,q2) = SOURCESHR(c,s,q1,q2) * 0.1"}},
      {38,
       {"(ALL,r,ORG) (ALL,m,MAR) MARWGT(r,m) = MAX{MARWGT(r,m) , 0.1}"}},
      {66,
       {"(ALL,i,COM) (ALL,j,SRC) (ALL,k,MAR) (ALL,n,DST) Assertion(i,j,k,n) =",
        " NOT {TEMTOTCSMD(i,j,k,n) EQ 0 AND  NOT MARGINS(i,j,k,n) EQ 0}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("statement " + std::to_string(c.n));
    std::vector<std::string> lines;
    for (const std::string& l : printed(records(c.n), c.n)) lines.push_back(l.substr(7));
    EXPECT_EQ(lines, c.lines);
  }
}

// The processor rebuilds every statement in runtime mode, and counts its quantifiers.
TEST_F(KopaStatements, TheProcessorRebuildsEveryStatement) {
  for (int32_t n = 1; n <= 84; ++n) {
    SCOPED_TRACE("statement " + std::to_string(n));
    const std::vector<std::string> recs = records(n);
    // As the report does: the records at the bottom of VESK, the rebuild above them.
    wnstack_t& stacks = wnstack::stacks;
    const auto count = static_cast<int32_t>(recs.size());
    if (!stacks.vesk.allocated()) wnstack::wnavek("p", 10 * count, count, errmes);
    if (stacks.mmvesk < count) wnstack::wnavek("d", 10 * count, count, errmes);
    for (int32_t i = 1; i <= count; ++i) stacks.vesk(i) = recs[static_cast<size_t>(i - 1)];
    processor_request q;
    q.source.records = std::span<const std::string>(stacks.vesk.data()).subspan(0, recs.size());
    q.rdst = 1;
    q.rdend = count;
    q.veskip = count;
    q.inskip = 1;
    q.names = token_records::model_object_tables();
    processor_result res;
    const outcome r = run_captured([&] { wnrwov2(q, res, errmes); });
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(stacks.tpvtsk, 1);
    EXPECT_FALSE(res.isdvbz);
    const std::string text = m.formulas[static_cast<size_t>(n - 1)].text;
    int32_t alls = 0;
    for (size_t at = text.find("(ALL,"); at != std::string::npos; at = text.find("(ALL,", at + 1)) ++alls;
    EXPECT_EQ(res.nquant, alls);
  }
}

TEST_F(KopaStatements, SearchFindsTheNthOperationAndItsOperands) {
  struct search_case {
    int32_t n;
    const char* type;
    int32_t number;
    bool found;
    std::string left, right;
  };
  const std::vector<search_case> cases = {
      {1, "divz", 1, true, "1", "SUM(r,ORG,1)"},
      {1, "divz", 2, false, "", ""},
      {15, "divz", 1, true, "ALLSUPPLY(c,s,q)", "ALLDEMAND(c,s,q)"},
      {18, "power", 1, true, "0.2", "DISTEXP(c,s)"},
      {20, "power", 1, true, "ALLSUPPLY(c,s,r)", "0.5"},
      {20, "power", 2, true, "DISTANCE(r,d)", "DISTEXP(c,s)"},
      {20, "divz", 1, true, "{ALLSUPPLY(c,s,r)}^{0.5}", "{DISTANCE(r,d)}^{DISTEXP(c,s)}"},
      {24, "divz", 1, true, "SOURCESHR(c,s,q,d) * OTHSHARE(c,s,d)", "TEMTOTCSD(c,s,d)"},
      {40, "power", 1, true, "DISTANCE(r,d)", "0.5"},
      {46, "divz", 1, false, "", ""},
      {38, "sqrt", 1, false, "", ""},
      {64, "divz", 1, true, "DEMAND(c,s,d)", "SUM(r,ORG,TRADE(c,s,r,d))"},
      {84, "divz", 1, true, "TRADMAR_CS(m,r,d)", "SUM(t,PPR,SUPPMAR(m,r,d,t))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("statement " + std::to_string(c.n) + " " + c.type + " " + std::to_string(c.number));
    const failing_operation f =
        find_failing_operation(records(c.n), "fm", c.type, c.number, token_records::model_object_tables());
    EXPECT_EQ(f.status, "");
    EXPECT_EQ(f.found, c.found);
    if (!c.found) continue;
    aritherror::aritherror_vars.currentigtp = "fm";
    EXPECT_EQ(f.left.empty() ? "" : joined(printed(f.left, c.n)), c.left);
    EXPECT_EQ(joined(printed(f.right, c.n)), c.right);
  }
}

using kopa_test::in_order;

class KopaReport : public KopaStatements {
 protected:
  void SetUp() override {
    KopaStatements::SetUp();
    mzier_register_hooks();
    qdbas1_variables.arithmeticproblemfatal = true;
    // The values file has no header left: the report names the values it cannot write and
    // runs to its end (writing values is the value writer's own business).
    mzbas1::mzbas1_vars.numheadassertfailwritten = 9999;
  }
  // The context a formula routine leaves: kind, number, what and where.
  static aritherror::aritherror_t& context(const char* kind, int32_t number, const std::string& what, int32_t line) {
    auto& aritherror_vars = aritherror::aritherror_vars;
    aritherror_vars.currentigtp = kind;
    aritherror_vars.currentactno1 = number;
    aritherror_vars.currentaction = what;
    aritherror_vars.currentaction2 = "at line " + std::to_string(line) + " in the MXI file";
    return aritherror_vars;
  }
};

TEST_F(KopaReport, AFailedPowerIsReportedWithItsOperandsIndicesAndFormula) {
  auto& c = context("fm", 20, "formula for coefficient \"SOURCESHR\"", 155);
  c.errorpowerno = 1;
  c.errorrval1 = -2.0f;
  c.errorrval2 = 0.5f;
  c.numactiveind = 4;
  const std::array<const char*, 4> names{"c", "s", "r", "d"};
  const std::array<int32_t, 4> sets{1, 10, 6, 5}, positions{3, 2, 2, 4};
  for (size_t i = 0; i < 4; ++i) {
    c.errorindname[i + 1] = names[i];
    c.errorindsetno[i + 1] = sets[i];
    c.errorindval[i + 1] = positions[i];
  }
  // The commodities' names are not loaded yet: their positions stand for them.
  wnmzcom1::tables.stelst.set(1, "u");
  std::string e;
  const outcome r = run_captured([&] { mzier(14, mz_auxiliary_units.axtun, e); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(kopa_test::trimmed(r.text), "E-Negative raised to non-integer power");
  const std::vector<int> at = in_order(r, {
                                              "    Arithmetic error report",
                                              " %% Error doing formula for coefficient \"SOURCESHR\",",
                                              "    at line 155 in the MXI file.",
                                              "    Negative number raised to non-integer power.",
                                              "    This occurred first when:",
                                              "    negative = -2.000000, non-integer power= 0.5000000",
                                              "    (There are 4 active indices)",
                                              "    index \"c\" from set \"COM\", value \"3\" (element 3)",
                                              "    index \"s\" from set \"SRC\", value \"imp\" (element 2)",
                                              "    Expression for value being raised to power is:",
                                              "       ALLSUPPLY(c,s,r)",
                                              "    Expression for the power is:",
                                              "       0.5",
                                              "    Expression being evaluated is:",
                                              "       (ALL,c,COM) (ALL,s,SRC) (ALL,r,ORG) (ALL,d,DST) SOURCESHR(c,s,r,d) =",
                                              "       ALLSUPPLY(c,s,r)^0.5 / DISTANCE(r,d)^DISTEXP(c,s)",
                                              " [Sorry unable to write values of \"ALLSUPPLY\" - have run out of headers]",
                                              "    This occurred doing formula for coefficient \"SOURCESHR\",",
                                              "    End of arithmetic error report",
                                          });
  for (size_t i = 0; i < at.size(); ++i) EXPECT_GE(at[i], 0) << "text " << i << " missing or out of order:\n" << r.out;
}

TEST_F(KopaReport, EachDivisionAndPowerCodeSearchesItsOwnKindOfOperation) {
  struct report_case {
    int32_t ier, number;
    std::vector<std::string> texts;
    std::string stop;
    std::function<void()> damage = {};  // what is changed in the tables before the report
  };
  const std::vector<report_case> cases = {
      {4, 64,
       {"    Division of a nonzero by zero when this is not allowed.", "    nonzero numerator=",
        "    Expression for numerator is:", "       DEMAND(c,s,d)", "    Expression for the denominator is:",
        "       SUM(r,ORG,TRADE(c,s,r,d))"},
       "E-Unexpected division of nonzero by zero"},
      {2, 1,
       {"    Division by zero when this is not allowed.", "    numerator=", "    Expression for numerator is:",
        "       1", "    Expression for the denominator is:", "       SUM(r,ORG,1)"},
       "E-Division by zero"},
      {12, 18,
       {"    Zero raised to a negative power.", "    power = ", "    Expression for value being raised to power is:",
        "       0.2", "    Expression for the power is:", "       DISTEXP(c,s)"},
       "E-Zero raised to negative power"},
      // A formula without a square root: the operation is not found, the report goes on.
      {31, 2,
       {"    Attempt to take square root of a negative number.", " [Extra info about the error not found in WNRWOV2]",
        "    Expression being evaluated is:"},
       "E-square root of a negative number"},
      // A statement the processor cannot rebuild: a counted warning, the notice, and the
      // report is finished.
      {14, 20,
       {"    Negative number raised to non-integer power.",
        "  %INFORMATION. Suppressing the fatal error from WNRWOV2 so that this error report can be completed.",
        " [Extra info about the error not found in WNRWOV2]", "    Expression being evaluated is:",
        "    End of arithmetic error report"},
       "E-Negative raised to non-integer power",
       [] { wnmzcom1::tables.numcs = 20; }},  // fewer coefficients than the statement names
      // A statement that cannot be printed: the report says so in a warning the run's end
      // points to ("%%W"), and is finished.
      {14, 20,
       {"    Expression for value being raised to power is:",
        " %%W [Unable to print this expression: WNCNDM2 stopped with \"E-Index number out of range\"]",
        "    Expression being evaluated is:",
        " %%W [Unable to print this expression: WNCNDM2 stopped with \"E-Index number out of range\"]",
        "    This occurred doing formula for coefficient \"X\",", "    End of arithmetic error report"},
       "E-Negative raised to non-integer power",
       [] { kvinc5.numin = 0; }},  // the model's index names are not known
  };
  bool first = true;
  for (const auto& rc : cases) {
    SCOPED_TRACE("code " + std::to_string(rc.ier) + " in statement " + std::to_string(rc.number));
    // Each report ends the run: a fresh one for the next.
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    auto& c = context("fm", rc.number, "formula for coefficient \"X\"", 100);
    c.errordivno = c.errorpowerno = c.errorsqrtno = 1;
    if (rc.damage) rc.damage();
    std::string e;
    const outcome r = run_captured([&] { mzier(rc.ier, mz_auxiliary_units.axtun, e); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(kopa_test::trimmed(r.text), rc.stop);
    const std::vector<int> at = in_order(r, rc.texts);
    for (size_t i = 0; i < at.size(); ++i) EXPECT_GE(at[i], 0) << "text " << i << " missing:\n" << r.out;
  }
}

TEST_F(KopaReport, HeaderNamesAndTheReportsInternalStops) {
  struct header_case {
    const char* kind;
    int32_t n1, n2;
    const char* name;
  };
  for (const header_case& h : std::vector<header_case>{
           {"fm", 15, 0, "FM15"}, {"sm", 12, 3, "SME12V3"}, {"bs", 1, 20, "BSE1V20"}, {"ud", 7, 0, "UD7"}}) {
    std::string header(40, ' ');
    int32_t len = 0;
    mzierheader(h.kind, h.n1, h.n2, header, len, errmes);
    EXPECT_EQ(header.substr(0, static_cast<size_t>(len)), h.name);
    EXPECT_EQ(kopa_test::trimmed(header), h.name);
  }
  struct stop_case {
    std::function<void(std::string&)> call;
    const char* text;
  };
  const std::vector<stop_case> cases = {
      {[](std::string& e) {
         std::string h(40, ' ');
         int32_t len = 0;
         mzierheader("eq", 1, 0, h, len, e);
       },
       "E-Unexpected ACTP: eq [Expect fm,sm,bs or ud]"},
      {[](std::string& e) { mzier(0, mz_auxiliary_units.axtun, e); }, "E-Unexpected IER=0"},
      {[](std::string& e) { mzier(-101, mz_auxiliary_units.axtun, e); }, "E-Unexpected IER=-101"},
      {[](std::string& e) {
         aritherror::aritherror_vars.currentigtp = "zz";
         mzier(2, mz_auxiliary_units.axtun, e);
       },
       "E-Unexpected currentIGTP:zz"},
      // A header that is not one of token records.
      {[](std::string& e) { statement_token_records(mz_auxiliary_units.axtun, "STNM", e); },
       "E-Unexpected NUMDIM or LenStrings"},
  };
  bool first = true;
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.text);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    std::string e;
    const outcome r = run_captured([&] { c.call(e); });
    EXPECT_EQ(r.exit_code, 4) << r.out;
    EXPECT_EQ(kopa_test::trimmed(r.text), c.text);
  }
}

// After the core's check found a problem in an assertion, the report prints the assertion
// with its name and stops.
TEST_F(KopaReport, AProblemAfterAnAssertionPrintsTheAssertion) {
  context("as", 52, "assertion \"Assertion no 1\"", 326);
  std::feraiseexcept(FE_OVERFLOW);
  std::string e;
  const outcome r = run_captured([&] {
    qdaprw2(true, mz_auxiliary_units.axtun, false, 0, " An assertion is being tested", "at line 326", e);
  });
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(r.exit_code, 1);
  const std::vector<int> at = in_order(r, {
                                              "     Arithmetic error report",
                                              "    arithmetic overflow",
                                              "    This occurred doing assertion \"Assertion no 1\",",
                                              "    Expression being evaluated is:",
                                              "(ALL,m,MAR) (ALL,r,ORG) (ALL,d,DST) Assertion(m,r,d) = TEMTOTMRD(m,r,",
                                              "d) NE 0 OR  TRADMAR_CS(m,r,d) EQ 0",
                                              "     This occurred doing assertion \"Assertion no 1\",",
                                              "     End of arithmetic error report",
                                              " (E-Arithmetic error)",
                                          });
  for (size_t i = 0; i < at.size(); ++i) EXPECT_GE(at[i], 0) << "text " << i << " missing:\n" << r.out;
  EXPECT_THAT(r.out, testing::Not(HasSubstr("active ind")));
}

// A division by zero in a formula whose right side names no coefficient: the whole
// report, line for line, no values written, and the run ends as a data error.
TEST_F(KopaReport, ADivisionByZeroReportIsCompleteAndEndsTheRun) {
  mzbas1::mzbas1_vars.numheadassertfailwritten = 0;
  auto& c = context("fm", 1, "formula for coefficient \"DEFREGSHR\"", 37);
  c.errordivno = 1;
  c.errorrval1 = 1.0f;
  std::string e;
  const outcome r = run_captured([&] { mzier(2, mz_auxiliary_units.axtun, e); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(kopa_test::trimmed(r.text), "E-Division by zero");
  const std::vector<int> at = in_order(r, {
                                              "    Arithmetic error report",
                                              "    -----------------------",
                                              " %% Error doing formula for coefficient \"DEFREGSHR\",",
                                              "    at line 37 in the MXI file.",
                                              "    Division by zero when this is not allowed.",
                                              "    This occurred first when:",
                                              "    numerator=1.000000",
                                              "    Expression for numerator is:",
                                              "    Expression for the denominator is:",
                                              "    Expression being evaluated is:",
                                              "    This occurred doing formula for coefficient \"DEFREGSHR\",",
                                              "    at line 37 in the MXI file.",
                                              "    If you have a log file search for \"Arithmetic error report\" to locate the",
                                              "    start of the report.",
                                              "    End of arithmetic error report",
                                              "    ------------------------------",
                                          });
  for (size_t i = 0; i < at.size(); ++i) EXPECT_GE(at[i], 0) << "text " << i << " missing:\n" << r.out;
  EXPECT_THAT(r.out, testing::Not(HasSubstr("Have written")));
  EXPECT_THAT(r.out, testing::Not(HasSubstr("Sorry")));
  EXPECT_EQ(mzbas1::mzbas1_vars.numheadassertfailwritten, 0);
}

// The values of the right side's coefficients go to the next headers of the failure file;
// the first is handed to the value writer under the next number.
TEST_F(KopaReport, TheRightSidesCoefficientsGoToTheNextHeaders) {
  mzbas1::mzbas1_vars.numheadassertfailwritten = 41;
  auto& c = context("fm", 20, "formula for coefficient \"SOURCESHR\"", 155);
  c.errorpowerno = 1;
  std::string e;
  const outcome r = run_captured([&] { mzier(14, mz_auxiliary_units.axtun, e); });
  // The value writer is reached (no values file is open here: it refuses the unit).
  EXPECT_THAT(r.out, HasSubstr("ROUTINE:MZWCVVA"));
  EXPECT_EQ(mzbas1::mzbas1_vars.numheadassertfailwritten, 42);
}

// An "E-" status handed in ends the report after its description and returns, the
// failure left for the caller to pass on; any other status goes on to the end and the stop.
TEST_F(KopaReport, AnErrorStatusHandedInEndsTheReportAfterItsDescription) {
  auto& c = context("fm", 1, "formula for coefficient \"DEFREGSHR\"", 37);
  c.errordivno = 1;
  for (const char* status : {"E-Earlier problem", "W-Earlier warning"}) {
    SCOPED_TRACE(status);
    std::string e = status;
    const outcome r = run_captured([&] { mzier(2, mz_auxiliary_units.axtun, e); });
    EXPECT_THAT(r.out, HasSubstr("    Division by zero when this is not allowed.\n"));
    if (status[0] == 'E') {
      EXPECT_FALSE(r.stopped) << r.out;
      EXPECT_EQ(e, status);
      EXPECT_THAT(r.out, Not(HasSubstr("End of arithmetic error report")));
    } else {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(kopa_test::trimmed(r.text), "E-Division by zero");
      EXPECT_THAT(r.out, HasSubstr("End of arithmetic error report"));
    }
  }
}

}  // namespace
