// The accuracy face numbers from counts of agreeing figures, the actions on low accuracy
// at the end of a subinterval, of the simulation and of the run, the command-line
// minimums, and the settings automatic accuracy cannot go with.
#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "core/mzdebg.h"
#include "simulation/accuracy_grading.h"
#include "simulation/solution_method.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Counts 0 .. mmfig with the given entries (figures -> number of values).
std::vector<int32_t> counts(const std::map<int32_t, int32_t>& at, int32_t mmfig = 6) {
  std::vector<int32_t> c(static_cast<size_t>(mmfig) + 1, 0);
  for (const auto& [fig, n] : at) c[static_cast<size_t>(fig)] = n;
  return c;
}

const std::vector<int32_t> face3 = counts({{3, 10}});          // average 3 figures: face 3
const std::vector<int32_t> face4 = counts({{3, 1}, {4, 1}});  // 3.5: face 4
const std::vector<int32_t> face10 = counts({{6, 5}});
const std::vector<int32_t> none = counts({});

class AccuracyGrading : public kopa_test::run_state {
 protected:
  kopa_test::outcome grade(std::string_view when, char casech, const std::vector<int32_t>& vars,
                           const std::vector<int32_t>& data, bool autacc = false, int32_t ksint = 1,
                           int32_t nsint = 1, int32_t mmfig = 6, int32_t nmstsl = 3) {
    return kopa_test::run_captured(
        [&] { mzface(when, casech, nmstsl, autacc, ksint, nsint, mmfig, data, vars, minimums, mzdebg::debg, errmes); });
  }
  std::string errmes = std::string(70, ' ');
  accuracy_grading::face_minimums minimums;
};

TEST_F(AccuracyGrading, FaceNumbersFromSinglePrecisionAverages) {
  struct row {
    std::vector<int32_t> counts;
    int32_t face;
  };
  const std::vector<row> rows{
      {counts({{6, 19}, {5, 1}}), 10},  // 119 / 20 = 5.95: R = 60 in single precision
      {counts({{1, 17}, {0, 3}}), 1},   // 0.85: R = 9
      {counts({{1, 16}, {0, 4}}), 0},   // 0.8: R = 8
      {face3, 3},
      {face4, 4},
      {counts({{4, 1}}), 5},
      {none, -1},
  };
  for (const auto& r : rows) EXPECT_EQ(accuracy_grading::face_of(r.counts, 6, errmes), r.face);
  // 121 / 20 = 6.05 figures is more than a value can carry.
  const auto s = kopa_test::expect_captured_stop(
      [&] { accuracy_grading::face_of(counts({{7, 1}, {6, 19}}, 7), 7, errmes); });
  EXPECT_THAT(s.text, HasSubstr("E-ScoreDeterminingFaceNo too large"));
  EXPECT_EQ(s.exit_code, 4);
}

// The figures to which a result agrees with another estimate of it: relative to the result,
// cut to 0 .. 6; results that are 0, or small and within the small-value tolerance of each
// other, agree to all figures, whatever their relative difference.
TEST_F(AccuracyGrading, FiguresOfAgreementGradeZerosAsAccurate) {
  struct row {
    double result, other;
    int32_t figures;
  };
  const std::vector<row> rows{
      {1.0, 1.0, 6},
      {1.0, 1.002, 2},
      {10.0, 10.00005, 5},
      {-2.0, -3.0, 0},
      {0.0, 0.0, 6},            // both exactly zero
      {0.0, 1e-7, 6},           // zero but for rounding
      {1e-7, -1e-7, 6},
      {1e-4, 2e-4, 6},          // small, within 0.0002
      {1e-4, 4e-4, 0},          // small but apart by more
      {0.0, 1.0, 0},
      {1.0, 1.0 + 1e-12, 6},    // beyond the figures a value carries
      {std::nan(""), 1.0, 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(accuracy_grading::agreeing_figures(r.result, r.other), r.figures) << r.result << " " << r.other;
  EXPECT_EQ(accuracy_grading::agreeing_figures(1.0, 1.0, 4), 4);
  // The share of values agreeing to at least so many figures.
  EXPECT_DOUBLE_EQ(accuracy_grading::percent_agreeing(counts({{3, 1}, {4, 2}, {6, 1}}), 4), 75.0);
  EXPECT_DOUBLE_EQ(accuracy_grading::percent_agreeing(counts({{3, 1}}), 4), 0.0);
  EXPECT_DOUBLE_EQ(accuracy_grading::percent_agreeing(none, 4), 100.0);
}

TEST_F(AccuracyGrading, FewerThanThreeCalculationsDoNothingInEveryMode) {
  for (std::string_view when : {"endint", "end", "veryend", "nonsense"}) {
    const auto r = grade(when, 'x', face3, face3, false, 1, 1, 99, 2);
    EXPECT_FALSE(r.stopped) << when;
    EXPECT_EQ(r.out, "") << when;
  }
  EXPECT_FALSE(mzlowacc.programaccuracytoolow);
}

TEST_F(AccuracyGrading, FacesPrintedAsComputed) {
  auto r = grade("endint", 'b', face10, face4, false, 1, 2);
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(r.out, HasSubstr("Variable accuracy \"face\" number is 10 (out of 10).\n  Data accuracy \"face\" number "
                               "is 4 (out of 10)."));
  r = grade("endint", 'v', face10, face4, false, 1, 2);
  EXPECT_THAT(r.out, HasSubstr("Variable accuracy \"face\" number is 10"));
  EXPECT_THAT(r.out, Not(HasSubstr("Data accuracy")));
  // No values of either kind: nothing printed, nothing judged.
  r = grade("end", 'b', none, none);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.out, "");
}

// Face 3 in a middle subinterval stops at once; in the last it warns, sets the flag, and
// the final call stops the run.
TEST_F(AccuracyGrading, LowAccuracyStopsNowOrAfterTheFiles) {
  auto r = grade("endint", 'b', face3, face10, false, 1, 2);
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.text, HasSubstr("E-Accuracy too low"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("Stopping because accuracy is too low."));

  r = grade("endint", 'b', face3, face10, false, 2, 2);
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(r.out, HasSubstr("%WARNING. Accuracy is too low"));
  EXPECT_THAT(r.out, HasSubstr("will then end with a fatal error."));
  EXPECT_TRUE(mzlowacc.programaccuracytoolow);

  r = grade("veryend", 'b', none, none);
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.text, HasSubstr("E-Accuracy too low"));
  EXPECT_THAT(r.out, HasSubstr("was too low at the end of the final subinterval."));
  EXPECT_THAT(r.out, HasSubstr("at the end of the final subinterval."));

  mzdebg::debg[mzdebg::grade_each_subinterval] = true;
  r = grade("veryend", 'b', none, none);
  EXPECT_THAT(r.out, HasSubstr("was too low at the end of one subinterval."));
  EXPECT_THAT(r.out, HasSubstr("at the end of each subinterval."));
  // Option 171 lets a middle subinterval go on.
  mzlowacc.programaccuracytoolow = false;
  r = grade("endint", 'b', face3, face10, false, 1, 2);
  EXPECT_FALSE(r.stopped);
  EXPECT_TRUE(mzlowacc.programaccuracytoolow);

  // Option 191 takes no action at all.
  mzdebg::debg[mzdebg::grade_each_subinterval] = false;
  mzdebg::debg[mzdebg::no_low_accuracy_action] = true;
  mzlowacc.programaccuracytoolow = false;
  r = grade("end", 'b', face3, face3);
  EXPECT_FALSE(r.stopped);
  EXPECT_FALSE(mzlowacc.programaccuracytoolow);
}

TEST_F(AccuracyGrading, AutomaticAccuracyJudgesOnlyTheEnd) {
  auto r = grade("endint", 'b', face3, face3, true, 1, 4);
  EXPECT_FALSE(r.stopped);
  EXPECT_FALSE(mzlowacc.programaccuracytoolow);
  r = grade("end", 'b', face3, face3, true, 4, 4);
  EXPECT_FALSE(r.stopped);
  EXPECT_TRUE(mzlowacc.programaccuracytoolow);
}

TEST_F(AccuracyGrading, CommandLineMinimums) {
  minimums.variables_set = true;
  minimums.variables = 5;
  // Face 4 is not low by itself, but below the minimum.
  auto r = grade("endint", 'b', face4, face10, false, 1, 2);
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("VarFaceNo=4 is less than MinVFaceIntCommandLine=5"));
  EXPECT_THAT(r.text, HasSubstr("E-VarFaceNo less than MinVFaceIntCommandLine"));
  // A face not computed is never compared.
  r = grade("endint", 'd', face4, face10, false, 1, 2);
  EXPECT_FALSE(r.stopped) << r.out;
  minimums.variables_set = false;

  // The whole-simulation minimum applies at the end only.
  minimums.all_data_set = true;
  minimums.all_data = 6;
  r = grade("endint", 'b', face10, face4, false, 1, 2);
  EXPECT_FALSE(r.stopped) << r.out;
  r = grade("end", 'b', face10, face4);
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("DataFaceNo=4 is less than MinOALLDFaceIntCommandLine=6"));
  EXPECT_THAT(r.text, HasSubstr("E-DataFaceNo less than MinOALLDFaceIntCommandLine"));
}

TEST_F(AccuracyGrading, UnexpectedArgumentsAreInternalErrors) {
  // More figures than the grading holds stop before anything is copied.
  const std::vector<int32_t> wide(26, 1);
  struct row {
    std::string_view when;
    char casech;
    int32_t mmfig;
    std::string_view text;
  };
  const std::vector<row> rows{
      {"endint", 'x', 6, "E-Unexpected CASE:x"},
      {"middle", 'b', 6, "E-Unexpected WhenCalled:middle"},
      {"end", 'b', 25, "E-LMMFIG too small"},
      {"end", 'b', 5, "E-MMFIG to small"},
  };
  for (const auto& w : rows) {
    const auto s = grade(w.when, w.casech, wide, wide, false, 1, 1, w.mmfig);
    EXPECT_TRUE(s.stopped) << w.text;
    EXPECT_THAT(s.text, HasSubstr(w.text));
    EXPECT_EQ(s.exit_code, 4) << w.text;
  }
  // Counts shorter than their figures say are refused the same way.
  const auto s = grade("end", 'b', face3, face3, false, 1, 1, 8);
  EXPECT_THAT(s.text, HasSubstr("E-LMMFIG too small"));
}

TEST_F(AccuracyGrading, SettingsAutomaticAccuracyCannotGoWith) {
  struct row {
    bool usenwt, lowmem, doud;
    char sup;
    std::string_view text;
  };
  const std::vector<row> rows{
      {true, true, false, 'a', "E-Aut acc and Newton incompatible"},
      {false, true, false, 'a', "E-Aut acc and low memory options incompatible"},
      {false, false, false, 'a', "E-Aut acc and NUD incompatible"},
      {false, false, true, 'l', "E-Aut acc and SUP,SSL incompatible"},
  };
  for (const auto& w : rows) {
    const auto s = kopa_test::run_captured(
        [&] { solution_method::mzcaa(w.usenwt, w.lowmem, false, false, false, w.doud, w.sup, 'n', errmes); });
    EXPECT_TRUE(s.stopped);
    EXPECT_THAT(s.text, HasSubstr(w.text));
    EXPECT_EQ(s.exit_code, 1);
    // The explanation starts on a line of its own; no line-break marker is left in it.
    EXPECT_THAT(s.out, HasSubstr("\n  %% Automatic accuracy cannot be used"));
    EXPECT_THAT(s.out, Not(HasSubstr("\\n"))) << w.text;
  }
  const auto ok = kopa_test::run_captured(
      [&] { solution_method::mzcaa(false, false, false, false, false, true, 'n', 'n', errmes); });
  EXPECT_FALSE(ok.stopped);
  EXPECT_EQ(ok.out, "");
}

}  // namespace
