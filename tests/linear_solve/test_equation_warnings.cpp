// The end-of-run summary of the warnings that equations were not satisfied very
// accurately, and its limit of 100 warnings in the subintervals that count.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "linear_solve/equation_warnings.h"

using testing::HasSubstr;
using testing::Not;

namespace {

class EquationWarnings : public kopa_test::run_state {};

TEST_F(EquationWarnings, SummaryAndLimit) {
  struct row {
    int32_t nwens;
    bool autacc;
    int32_t alloksubint;
    std::string_view printed;  // empty: nothing printed
    std::string_view status;   // the status left, trimmed
  };
  const std::vector<row> rows{
      {0, false, 0, "", ""},
      {100, false, 0, "There have been 100 warnings about\n   equations not being satisfied very accurately.", ""},
      {101, false, 0, "ending with a fatal error.", "E-Too many equations not well satisfied"},
      {5, false, 2, "", "E-Expect NWENSAllOKSubint=0"},
      // Automatic accuracy: only the warnings of subintervals not redone count.
      {150, true, 0, "INFORMATION. Although there have been 150 warnings", ""},
      {150, true, 150, "There have been 150 warnings about", "E-Too many equations not well satisfied"},
      {150, true, 40, "There were also 110 such warnings in subintervals", ""},
      {150, true, 101, "There have been 101 warnings about\n    equations", "E-Too many equations not well satisfied"},
  };
  for (const auto& w : rows) {
    std::string errmes(70, ' ');
    const auto r = kopa_test::run_captured([&] { ylrens(w.nwens, w.autacc, w.alloksubint, errmes); });
    EXPECT_FALSE(r.stopped) << w.nwens;
    if (w.printed.empty() && w.status.empty()) {
      EXPECT_EQ(r.out, "") << w.nwens;
    }
    if (!w.printed.empty()) {
      EXPECT_THAT(r.out, HasSubstr(w.printed)) << w.nwens;
    }
    EXPECT_EQ(std::string(errmes.substr(0, w.status.size())), w.status) << w.nwens;
    if (w.status.empty()) {
      EXPECT_EQ(errmes, std::string(70, ' ')) << w.nwens;
    }
    EXPECT_EQ(errmes.size(), 70u);
  }
}

}  // namespace
