// The frame around kopa's formula and assertion routines: the arithmetic-error context of
// the first failing operation and the report that ends the run, the zero-divided-by-zero
// default and its summary, the DOIG skip, CPU timing, assertion failures, the frame's
// texts, the integer overflow guard, and the checks that keep the loops inside the store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "formula_fixture.h"
#include "model_routines/timing_services.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

using kopa_test::active;
using kopa_test::active_indices_recorded;
using kopa_test::assertion_calls;
using kopa_test::nan_value;
using namespace kopa_formulas;

class FormulaFrame : public kopa_test::FormulaTest {
 protected:
  void SetUp() override {
    kopa_test::FormulaTest::SetUp();
    // No values file is open here: the report names the values it cannot write (no header
    // left) and runs to its end.
    mzbas1::mzbas1_vars.numheadassertfailwritten = 9999;
  }
};

const aritherror::aritherror_t& context() { return aritherror::aritherror_vars; }

TEST_F(FormulaFrame, EmptyOriginsFailTheCountDivision) {
  auto n = kopa_test::small_sizes;
  n[5] = 0;
  sizes(n);
  with(1, 0);
  const kopa_test::outcome r = run(s00001);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Division by zero");
  EXPECT_EQ(at(1, {1}), 1);
  const auto& aritherror_vars = context();
  EXPECT_EQ(aritherror_vars.currentaction, fixed_field::fit("formula for coefficient \"DEFREGSHR\"", 120));
  EXPECT_EQ(aritherror_vars.currentaction2, fixed_field::fit("at line 37 in the MXI file", 120));
  EXPECT_EQ(aritherror_vars.currentigno, 26);
  EXPECT_EQ(aritherror_vars.currentigtp, "fm");
  EXPECT_EQ(aritherror_vars.currentactno1, 1);
  EXPECT_EQ(aritherror_vars.currentactno2, 0);
  EXPECT_EQ(aritherror_vars.errordivno, 1);
  EXPECT_EQ(aritherror_vars.numactiveind, 0);
  EXPECT_EQ(aritherror_vars.errorrval1, 1);
  EXPECT_EQ(aritherror_vars.errorrval2, 0);
}

// SOURCESHR = ALLSUPPLY^0.5 / DISTANCE^DISTEXP with every element alike: which operation
// fails first, with what code (the report's status), ordinal and values. One run per row:
// the report ends the run.
struct source_share_row {
  float a, b, e;
  const char* status;
  bool power;
  int32_t ordinal;
  float value1, value2;
};
const std::vector<source_share_row> source_share_rows{
    {-1, 2, 2, "E-Negative raised to non-integer power", true, 1, -1, 0.5f},
    {4, 0, 1, "E-Division by zero", false, 1, 2, 0},
    {4, 0, 0, "E-Zero raised to power zero", true, 2, 0, 0},
    {4, 0, -1, "E-Zero raised to negative power", true, 2, 0, -1},
    {4, -2, 0, "E-Negative number raised to power zero", true, 2, -2, 0},
    {4, -2, 0.5f, "E-Negative raised to non-integer power", true, 2, -2, 0.5f},
    {-1, 0, 0, "E-Negative raised to non-integer power", true, 1, -1, 0.5f},
    {4, 0, nan_value, "E-Negative raised to non-integer power", true, 2, 0, nan_value}};

class SourceShareFailures : public FormulaFrame, public testing::WithParamInterface<size_t> {};

TEST_P(SourceShareFailures, FirstFailingOperation) {
  const source_share_row& w = source_share_rows[GetParam()];
  with(6, w.a), with(24, w.b), with(25, w.e), with(26, 9);
  const kopa_test::outcome r = run(s00020);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(fixed_field::rtrim(errmes), w.status);
  const auto& aritherror_vars = context();
  EXPECT_EQ(w.power ? aritherror_vars.errorpowerno : aritherror_vars.errordivno, w.ordinal);
  EXPECT_EQ(w.power ? aritherror_vars.errordivno : aritherror_vars.errorpowerno, 0);
  EXPECT_EQ(aritherror_vars.errorrval1, w.value1);
  if (std::isnan(w.value2)) EXPECT_TRUE(std::isnan(aritherror_vars.errorrval2));
  else EXPECT_EQ(aritherror_vars.errorrval2, w.value2);
  EXPECT_THAT(active_indices_recorded(),
              ElementsAre(active{"c", 1, 1}, active{"s", 10, 1}, active{"r", 6, 1}, active{"d", 5, 1}));
}
INSTANTIATE_TEST_SUITE_P(Rows, SourceShareFailures, testing::Range<size_t>(0, source_share_rows.size()));

// Two failing elements: the first in the loop order d, r, s, c is recorded; both get the
// substitute 1 for the power, every element is computed.
TEST_F(FormulaFrame, OnlyTheFirstFailureIsRecorded) {
  with(6, 4), with(24, 2), with(25, 2), with(26, 9);
  at(6, {2, 1, 3}) = -1;
  at(6, {1, 2, 1}) = -1;
  ASSERT_TRUE(run(s00020).stopped);
  EXPECT_THAT(active_indices_recorded(), ElementsAre(active{"c", 1, 1}, active{"s", 10, 2}, active{"r", 6, 1},
                                                     active{"d", 5, 1}));
  EXPECT_EQ(at(26, {2, 1, 3, 2}), 0.25f);
  EXPECT_EQ(at(26, {1, 2, 1, 1}), 0.25f);
  EXPECT_EQ(at(26, {3, 2, 3, 2}), 0.5f);
}

// TRADMAR = TRADMAR * DISTANCE^0.5, the power taken once per region pair: a negative
// DISTANCE still fails at the first element of its pair in the loop order d, r, m, s, c;
// its elements keep the substitute 1 for the power and the other pairs are computed.
TEST_F(FormulaFrame, NegativeDistanceFailsAtTheFirstElementOfItsPair) {
  with(13, 3), with(24, 4);
  at(24, {2, 1}) = -1;
  ASSERT_TRUE(run(s00040).stopped);
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Negative raised to non-integer power");
  const auto& aritherror_vars = context();
  EXPECT_EQ(aritherror_vars.errorpowerno, 1);
  EXPECT_EQ(aritherror_vars.errorrval1, -1);
  EXPECT_EQ(aritherror_vars.errorrval2, 0.5f);
  EXPECT_THAT(active_indices_recorded(), ElementsAre(active{"c", 1, 1}, active{"s", 10, 1}, active{"m", 15, 1},
                                                     active{"r", 6, 2}, active{"d", 5, 1}));
  EXPECT_EQ(at(13, {1, 1, 2, 1, 1}), 6);
  EXPECT_EQ(at(13, {3, 2, 2, 2, 1}), 3);
  EXPECT_EQ(at(13, {1, 1, 2, 2, 2}), 6);
}

// Nonzero over zero where 0/0 has a default: code 4, the names and sets each routine
// records, the numerator and the divisor.
struct nonzero_row {
  const char* what;
  std::function<void(kopa_test::FormulaTest&)> inputs;
  void (*routine)(std::string&);
  std::vector<active> indices;
  float numerator;
};
const std::vector<nonzero_row> nonzero_rows{
      {"SOURCESHR at line 166: the region's position in REG",
       [](auto& t) { t.with(22, 3), t.with(26, 2), t.with(27, 4), t.at(27, {2, 1, 1}) = 0; }, s00024,
       {{"c", 1, 2}, {"s", 10, 1}, {"r", 13, 1}, {"d", 5, 1}}, 6},
      {"SOURCESHR at line 186", [](auto& t) { t.with(26, 2), t.with(27, 4), t.at(27, {3, 2, 2}) = 0; }, s00028,
       {{"c", 1, 3}, {"s", 10, 2}, {"r", 6, 1}, {"d", 5, 2}}, 2},
      {"TRADMAR at line 285",
       [](auto& t) { t.with(13, 2), t.with(3, 3), t.with(29, 4), t.at(29, {1, 2, 2, 1}) = 0; }, s00042,
       {{"c", 1, 1}, {"s", 10, 2}, {"m", 2, 2}, {"r", 6, 1}, {"d", 5, 1}}, 6},
      {"SCALEMRD", [](auto& t) { t.with(33, 3), t.with(30, 2), t.with(31, 0), t.at(30, {1, 2, 1}) = 0, t.at(30, {2, 3, 2}) = 0; },
       s00053, {{"m", 2, 1}, {"r", 6, 2}, {"d", 5, 1}}, 3},
      {"TEMTOTCSD at line 403", [](auto& t) { t.with(2, 6), t.with(11, 0), t.with(27, 0); }, s00064,
       {{"c", 1, 1}, {"s", 10, 1}, {"d", 5, 1}}, 6},
      {"TEMTOTCSMD at line 419", [](auto& t) { t.with(3, 6), t.with(13, 0), t.with(29, 0); }, s00068,
       {{"c", 1, 1}, {"s", 10, 1}, {"m", 2, 1}, {"d", 5, 1}}, 6},
      {"TEMTOTCR at line 435: every imported total 0", [](auto& t) { t.with(17, 1), t.with(11, 0), t.with(28, 0); },
       s00072, {{"c", 1, 1}, {"r", 6, 1}}, 1},
      {"TEMTOTCR at line 457: the position in REG under set 13",
       [](auto& t) { t.with(19, 3), t.with(28, 4), t.at(28, {2, 1}) = 0; }, s00079, {{"c", 1, 2}, {"r", 13, 2}}, 3},
      {"TEMTOTMRD at line 474", [](auto& t) { t.with(33, 6), t.with(12, 0), t.with(30, 0); }, s00084,
       {{"m", 2, 1}, {"r", 6, 1}, {"d", 5, 1}}, 6},
  };
class NonzeroOverZero : public FormulaFrame, public testing::WithParamInterface<size_t> {};

TEST_P(NonzeroOverZero, RecordsItsIndices) {
  const nonzero_row& w = nonzero_rows[GetParam()];
  SCOPED_TRACE(w.what);
  w.inputs(*this);
  const kopa_test::outcome r = run(w.routine);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Unexpected division of nonzero by zero");
  EXPECT_EQ(active_indices_recorded(), w.indices);
  EXPECT_EQ(context().errordivno, 1);
  EXPECT_EQ(context().errorrval1, w.numerator);
  EXPECT_EQ(context().errorrval2, 0);
}
INSTANTIATE_TEST_SUITE_P(Rows, NonzeroOverZero, testing::Range<size_t>(0, nonzero_rows.size()));

// Zero over zero takes the ZDZVAL in force and is counted; the summary is printed only on
// a pass that echoes.
TEST_F(FormulaFrame, ZeroOverZeroAndItsSummary) {
  for (bool echo : {false, true}) {
    fresh();
    kvinc1.echo1 = echo;
    kvinc1.zdzval = 0.25f;
    with(33, 3), with(30, 2), with(31, 0);
    at(30, {1, 1, 1}) = 0, at(33, {1, 1, 1}) = 0;
    at(30, {2, 3, 2}) = -0.0f, at(33, {2, 3, 2}) = 0;
    const kopa_test::outcome r = run(s00053);
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(at(31, {1, 1, 1}), 0.25f);
    EXPECT_EQ(at(31, {2, 3, 2}), 0.25f);
    if (echo) EXPECT_THAT(r.out, HasSubstr("(Number of ZERO DIVIDED BY ZERO operations was 2.)"));
    else EXPECT_THAT(r.out, Not(HasSubstr("ZERO DIVIDED BY ZERO")));
  }
}

// DOIG 'n': nothing computed, no report, the call trace as before.
TEST_F(FormulaFrame, SkippedStatementChangesNothing) {
  with(19, 5);
  wnmzcom1::tables.doig.set(68, "n");
  const int32_t depth = qd_callinfo::stack_depth();
  const kopa_test::outcome r = run(s00008);
  ASSERT_FALSE(r.stopped);
  EXPECT_EQ(at(19, {1, 1}), 5);
  EXPECT_EQ(qd_callinfo::stack_depth(), depth);
  EXPECT_EQ(context().currentigno, 68);
  // Neither 'y' nor 'n': the statement runs.
  wnmzcom1::tables.doig.set(68, "x");
  ASSERT_FALSE(run(s00008).stopped);
  EXPECT_EQ(at(19, {1, 1}), 0);
}

struct timing_calls {
  int32_t starts = 0, stops = 0, actno = 0;
};
timing_calls timings;

TEST_F(FormulaFrame, CpuTimingOnlyOnEchoingPassesWhenAsked) {
  timing_services.mzicpu1act = [](std::string_view actp, double& start) {
    EXPECT_EQ(actp, "fm");
    start = 7.0;
    ++timings.starts;
  };
  timing_services.mzcpu1act = [](std::string_view actp, double start, int32_t actno1, int32_t actno2, std::string&) {
    EXPECT_EQ(actp, "fm");
    EXPECT_EQ(start, 7.0);
    EXPECT_EQ(actno2, 0);
    timings.actno = actno1;
    ++timings.stops;
  };
  with(19, 5);
  struct row {
    bool echo, each;
    int32_t calls;
  };
  for (const row& w : {row{false, true, 0}, row{true, false, 0}, row{true, true, 1}}) {
    timings = {};
    kvinc1.echo1 = w.echo;
    mzrun1.rcpueachact = w.each;
    ASSERT_FALSE(run(s00008).stopped);
    EXPECT_EQ(timings.starts, w.calls);
    EXPECT_EQ(timings.stops, w.calls);
  }
  EXPECT_EQ(timings.actno, 68);
  // Assertions are timed as formulas.
  timings = {};
  with(30, 1), with(33, 0);
  ASSERT_FALSE(run(s00052).stopped);
  EXPECT_EQ(timings.actno, 158);
}

TEST_F(FormulaFrame, AssertionFailingPositions) {
  mzbas1::mzbas1_vars.numassfailpos = 5;
  with(30, 1), with(33, 5);
  at(30, {1, 2, 1}) = 0;                                 // fails
  at(30, {2, 3, 2}) = 0, at(33, {2, 3, 2}) = 0;          // holds: both 0
  at(30, {2, 1, 2}) = -0.0f, at(33, {2, 1, 2}) = nan_value;  // fails: NaN is not 0
  at(30, {1, 1, 1}) = nan_value;                         // holds: NaN is not 0
  ASSERT_FALSE(run(s00052).stopped);
  EXPECT_EQ(mzbas1::mzbas1_vars.numassfailpos, 0);
  ASSERT_EQ(assertion_calls.size(), 2u);
  EXPECT_TRUE(assertion_calls[0].assok_in);
  EXPECT_FALSE(assertion_calls[1].assok_in);
  EXPECT_THAT(assertion_calls[0].args, ElementsAre(1, 2, 1));
  EXPECT_THAT(assertion_calls[1].args, ElementsAre(2, 1, 2));
  EXPECT_THAT(assertion_calls[0].sets, ElementsAre(2, 6, 5));
  EXPECT_EQ(kopa_test::assertion_failed_calls, 1);
  EXPECT_EQ(context().currentigtp, "as");
  EXPECT_EQ(context().currentaction, fixed_field::fit("assertion \"Assertion no 1\"", 120));
}

TEST_F(FormulaFrame, AssertionsOfTheModel) {
  struct row {
    const char* what;
    std::function<void(FormulaFrame&)> inputs;
    void (*routine)(std::string&);
    std::vector<std::vector<int32_t>> args;
    std::vector<int32_t> sets;
  };
  const std::vector<row> rows{
      {"holds everywhere: no report", [](auto& t) { t.with(30, 0), t.with(33, 0); }, s00082, {}, {}},
      {"TRADMAR where TRADE is 0, m innermost",
       [](auto& t) {
         t.with(11, 1), t.with(13, 0);
         t.at(11, {2, 1, 3, 2}) = 0, t.at(13, {2, 1, 2, 3, 2}) = 7, t.at(13, {1, 1, 1, 1, 1}) = 9;
       },
       s00060, {{2, 1, 3, 2, 2}}, {1, 10, 6, 5, 2}},
      {"DEMAND where TEMTOTCSD is 0",
       [](auto& t) { t.with(27, 1), t.with(2, 1), t.at(27, {3, 1, 2}) = 0, t.at(27, {1, 2, 1}) = 0; }, s00062,
       {{1, 2, 1}, {3, 1, 2}}, {1, 10, 5}},
      {"MARGINS where TEMTOTCSMD is 0", [](auto& t) { t.with(29, 1), t.with(3, 1), t.at(29, {3, 2, 1, 2}) = 0; },
       s00066, {{3, 2, 1, 2}}, {1, 10, 2, 5}},
      {"IMPORTS where TEMTOTCR is 0", [](auto& t) { t.with(28, 1), t.with(17, 2), t.at(28, {2, 3}) = 0; }, s00070,
       {{2, 3}}, {1, 6}},
      {"MAKE_I where TEMTOTCR is 0, every ORG position", [](auto& t) {
         t.with(28, 1), t.with(19, 2), t.at(28, {1, 2}) = 0;
       },
       s00075, {{1, 2}}, {1, 6}},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.what);
    fresh();
    w.inputs(*this);
    ASSERT_FALSE(run(w.routine).stopped);
    ASSERT_EQ(assertion_calls.size(), w.args.size());
    for (size_t k = 0; k < w.args.size(); ++k) {
      EXPECT_EQ(assertion_calls[k].args, w.args[k]);
      EXPECT_EQ(assertion_calls[k].sets, w.sets);
      EXPECT_EQ(assertion_calls[k].assok_in, k == 0);
    }
    EXPECT_EQ(kopa_test::assertion_failed_calls, w.args.empty() ? 0 : 1);
  }
}

TEST_F(FormulaFrame, TextsOfTheFrame) {
  using model_frame::kind;
  using model_frame::routine_id;
  const routine_id long_label{60, 201, 390, kind::assertion, "Check TRADMAR = 0 where TRADE=0"};
  EXPECT_EQ(model_frame::trace_name(long_label), "assertion \"Check TRADMAR = 0 whe");
  EXPECT_EQ(model_frame::before_text(long_label), " before calculating assertion \"Check TRADMAR = 0 where TRADE=");
  EXPECT_EQ(model_frame::after_text(long_label), " while calculating assertion \"Check TRADMAR = 0 where TRADE=0");
  const routine_id formula{1, 26, 37, kind::formula, "DEFREGSHR"};
  EXPECT_EQ(model_frame::trace_name(formula), "Coef formula DEFREGSHR          ");
  EXPECT_EQ(model_frame::before_text(formula), " before calculating formula for coefficient \"DEFREGSHR\"");
  EXPECT_EQ(model_frame::line_text(formula), "at line 37 in the MXI file");
  // The context keeps the whole action text.
  with(11, 1), with(13, 0);
  ASSERT_FALSE(run(s00060).stopped);
  EXPECT_EQ(context().currentaction, fixed_field::fit("assertion \"Check TRADMAR = 0 where TRADE=0\"", 120));
}

TEST_F(FormulaFrame, IntegerCountOverflowGuard) {
  auto& flag = qd_arith::qd_arith_vars.intarithproblem;
  EXPECT_EQ(model_frame::add_int(1000000000, 1), 1000000001);
  EXPECT_FALSE(flag);
  EXPECT_EQ(model_frame::add_int(1500000000, 1), 1500000001);
  EXPECT_FALSE(flag);
  EXPECT_EQ(model_frame::add_int(2147483000, 1000), 1);
  EXPECT_TRUE(flag);
}

// Arrays and maps that do not fit the set sizes stop before any element is touched.
TEST_F(FormulaFrame, StoreAndMapsMustFitTheSets) {
  with(19, 5);
  auto n = kopa_test::small_sizes;
  n[0] = 4;  // COM grown after MAKE_I was allocated
  sizes(n);
  kopa_test::outcome r = run(s00008);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Coefficient c00019 not allocated for the set sizes");
  sizes(kopa_test::small_sizes);
  auto m = kopa_test::small_maps;
  m[5] = {4, 1};  // REG in ORG beyond ORG's 3 elements
  maps(m);
  with(10, 1);
  r = run(s00009);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Subset map outside its big set");
  EXPECT_EQ(at(19, {1, 1}), 5);
  // Not allocated at all.
  r = run(s00003);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(fixed_field::rtrim(errmes), "E-Coefficient c00015 not allocated for the set sizes");
}

}  // namespace
