// The division-by-zero summary of one statement: formula and warning wordings, each
// message only for a positive count, zero-by-zero first.
#include <gtest/gtest.h>

#include <string>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "core/termination.h"
#include "expressions/division_summary.h"

namespace {

// Feeds wnedz a table of counts, default values and statement kinds and compares the whole
// captured terminal text, so a changed blank, line break or message order fails the test.
class DivisionSummary : public kopa_test::run_state {};

TEST_F(DivisionSummary, WordingsByKindAndCount) {
  struct row {
    int32_t nzdz;
    float zdzval;
    int32_t nndz;
    float ndzval;
    // Blanks after the kind do not matter: "fm  " gets the formula wording. For "as" the nonzero
    // message shows the fixed 0.00001, not the ndzval of 9.
    const char* kind;
    const char* out;
  };
  for (const row& w : {
           // Counts of zero and below print nothing, whatever default values come with them.
           row{0, 1, 0, 2, "fm", ""},
           row{-1, 1, -3, 2, "fm", ""},
           row{0, 1, 4, 0, "fm", "   < Number of NONZERO DIVIDED BY ZERO operations was 4. >   < Default value used was 0.000000. >\n"},
           row{2, 0.5f, 3, 7, "fm  ",
               "  (Number of ZERO DIVIDED BY ZERO operations was 2.)\n    ( Default value used was 0.5000000. )\n"
               "   < Number of NONZERO DIVIDED BY ZERO operations was 3. >   < Default value used was 7.000000. >\n"},
           row{1, 0, 1, 9, "as",
               " %%WARNING. Number of ZERO DIVIDED BY ZERO operations was 1.\n    ( Default value used was 0.000000. )\n"
               " %%WARNING. Number of NONZERO DIVIDED BY ZERO operations was 1. \n    < Zero value replaced by 0.00001 >\n"},
       }) {
    std::string errmes;
    const auto r = kopa_test::run_captured([&] { wnedz(w.nzdz, w.zdzval, w.nndz, w.ndzval, w.kind, errmes); });
    EXPECT_EQ(r.out, w.out) << w.kind << w.nzdz << w.nndz;
  }
}

}  // namespace
