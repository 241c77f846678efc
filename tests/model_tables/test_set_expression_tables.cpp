// The set-expression tables: operator codes and characters, the growers, and the four
// headers written and read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/stops.h"
#include "auxwriter/aux_writer.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "har_read_fixture.h"
#include "model_tables/set_expression_tables.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::expect_captured_stop;
using kopa_test::run_captured;

class SetExpressionTables : public kopa_test::har_read_test {};

TEST_F(SetExpressionTables, OperatorCodesAndCharacters) {
  const std::string chars = "()ui+-\\";
  for (int32_t code = -1; code >= -7; --code) {
    const char c = chars[static_cast<size_t>(-code - 1)];
    EXPECT_EQ(mzbas1::mzsetopaschar(code), c);
    EXPECT_EQ(mzbas1::mzsetopasint(c), code);
    char as = ' ';
    EXPECT_TRUE(mzbas1::mzintissetop(code, as));
    EXPECT_EQ(as, c);
  }
  for (const int32_t notop : {-20, 0, 5}) {
    char as = 'x';
    EXPECT_FALSE(mzbas1::mzintissetop(notop, as)) << notop;
    EXPECT_EQ(as, ' ');
  }
  struct stop_case {
    std::function<void()> call;
    std::string text;
  };
  const std::vector<stop_case> stops = {
      {[] { mzbas1::mzsetopasint('U'); }, "E-Unexpected ThisOp:U"},
      {[] { mzbas1::mzsetopasint('I'); }, "E-Unexpected ThisOp:I"},
      {[] { char c; mzbas1::mzintissetop(-8, c); }, "E-Unexpected ThisOpInt"},
      {[] { mzbas1::mzsetopaschar(-21); }, "E-Unexpected ThisOpInt"},
  };
  for (const auto& s : stops) {
    const auto r = expect_captured_stop(s.call);
    EXPECT_THAT(r.text, HasSubstr(s.text));
    EXPECT_EQ(r.exit_code, 4);
  }
}

TEST_F(SetExpressionTables, GrowersKeepTheirEntries) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  EXPECT_THAT(expect_captured_stop([&] { mzbas1::mzrasetexparray(4, errmes); }).text,
              HasSubstr("E-Expect SetExpArray to be allocated"));
  EXPECT_THAT(expect_captured_stop([&] { mzbas1::mzrasetexpeltstack(4, errmes); }).text,
              HasSubstr("E-Expect already allocated"));
  ASSERT_FALSE(run_captured([&] {
                 mzbas1::mzantermnsing(3, errmes);
                 mzbas1::mzasetexparray(2, errmes);
                 mzbas1::mzasetsingletonarray(2, errmes);
                 mzbas1::mzasetexpstack(true, errmes);
               }).stopped);
  for (int32_t i = 1; i <= 3; ++i) mzbas1_vars.ntermssetexp(i) = mzbas1_vars.numsetsingleton(i) = i;
  mzbas1_vars.setsingletonarray.set(1, "north");
  mzbas1_vars.setsingletonarray.set(2, "south");
  ASSERT_FALSE(run_captured([&] {
                 mzbas1::mzrantermnsing(5, errmes);
                 mzbas1::mzrasetsingletonarray(2, errmes);  // no growth asked: reallocated, entries kept
                 mzbas1::mzrasetexpstack(4, errmes);
               }).stopped);
  EXPECT_THAT(mzbas1_vars.ntermssetexp.data(), ElementsAre(1, 2, 3, 0, 0));
  EXPECT_THAT(mzbas1_vars.numsetsingleton.data(), ElementsAre(1, 2, 3, 0, 0));
  EXPECT_EQ(mzbas1_vars.dimntermssetexp, 5);
  EXPECT_EQ(mzbas1_vars.setsingletonarray(2), fixed_field::fit("south", 12));
  EXPECT_EQ(mzbas1_vars.dimsetexpstack, 4);
  EXPECT_EQ(mzbas1_vars.setexpendposstack.size(), 4);
  const auto r = expect_captured_stop([&] { mzbas1::mzrasetexparray(2, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Expect to be increasing size"));
  EXPECT_EQ(r.exit_code, 4);
  // The stacks are made once per run.
  EXPECT_EQ(expect_captured_stop([&] { mzbas1::mzasetexpstack(false, errmes); }).exit_code, 4);
}

TEST_F(SetExpressionTables, HeadersWrittenAreReadBack) {
  for (const bool with_terms : {true, false}) {
    SCOPED_TRACE(with_terms ? "expressions" : "no terms");
    TearDown();
    SetUp();
    auto& mzbas1_vars = mzbas1::mzbas1_vars;
    ASSERT_FALSE(run_captured([&] {
                   mzbas1::mzantermnsing(3, errmes);
                   mzbas1::mzasetexparray(5, errmes);
                   mzbas1::mzasetsingletonarray(1, errmes);
                 }).stopped);
    if (with_terms) {
      mzbas1_vars.ntermssetexp(2) = 2;
      mzbas1_vars.ntermssetexp(3) = 3;
      const std::vector<int32_t> terms{-21, -1, 1, -3, 2};
      for (size_t k = 0; k < terms.size(); ++k) mzbas1_vars.setexparray(static_cast<int64_t>(k) + 1) = terms[k];
      mzbas1_vars.numsetsingleton(2) = 1;
      mzbas1_vars.setsingletonarray.set(1, "north");
    }
    const auto file = dir / "expressions.har";
    auxwriter::write_har_file(file, [&](int32_t unit) { mzbas1::mzwrsetexpinfo(3, unit, errmes); });
    const auto written = mzbas1_vars;
    mzbas1_vars.reset();
    open_har(9700, file);
    ASSERT_FALSE(run_captured([&] {
                   mzbas1::mzantermnsing(3, errmes);
                   mzbas1::mzrdsetexpinfo(3, 9700, errmes);
                 }).stopped);
    EXPECT_EQ(mzbas1_vars.ntermssetexp.data(), written.ntermssetexp.data());
    EXPECT_EQ(mzbas1_vars.numsetsingleton.data(), written.numsetsingleton.data());
    if (with_terms) {
      EXPECT_EQ(mzbas1_vars.setexparray.data(), written.setexparray.data());
      EXPECT_EQ(mzbas1_vars.setsingletonarray(1), fixed_field::fit("north", 12));
    } else {
      EXPECT_EQ(mzbas1_vars.dimsetexparray, 1);
      EXPECT_EQ(mzbas1_vars.dimsetsingletonarray, 1);
    }
  }
}

}  // namespace
