// The complementarity tables' allocator: its arrays by complementarity, re-made at a new
// size, and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "model_tables/kvcomp.h"

namespace {

// Drives mzalcp with its action words and looks at the sizes left in the global kvcomp_tables: "p"
// makes the arrays, "d" makes them again and needs an earlier "p", and other words stop the run.
class Kvcomp : public kopa_test::run_state {
 protected:
  std::string errmes = std::string(70, ' ');
};

TEST_F(Kvcomp, AllocatesEveryArrayByComplementarityAndMakesThemAgain) {
  kvcomp::mzalcp("p", 3, errmes);
  EXPECT_EQ(kvcomp_tables.mmncp, 3);
  // cpint has 11 entries for each complementarity and cpreal 2, so 3 of them need 33 and 6.
  EXPECT_EQ(kvcomp_tables.cpint.data().size(), 33u);
  EXPECT_EQ(kvcomp_tables.cpreal.data().size(), 6u);
  EXPECT_EQ(kvcomp_tables.cpchar.size(), 3);
  EXPECT_EQ(kvcomp_tables.cpeactol.size(), 3);
  EXPECT_EQ(kvcomp_tables.cpbactol.size(), 3);
  kvcomp::mzalcp("d", 5, errmes);
  EXPECT_EQ(kvcomp_tables.mmncp, 5);
  EXPECT_EQ(kvcomp_tables.cpreal.rows(), 5);
  EXPECT_EQ(kvcomp_tables.cpbactol.size(), 5);
}

TEST_F(Kvcomp, RefusesAFreeBeforeAnAllocationAndUnknownActions) {
  kopa_test::expect_captured_stop([&] { kvcomp::mzalcp("d", 2, errmes); });
  EXPECT_FALSE(kvcomp_tables.cpeactol.allocated());
  // The second refusal starts from a new run, so the stop just captured cannot influence it.
  kopa_test::fresh_run();
  errmes.assign(70, ' ');
  const auto x = kopa_test::expect_captured_stop([&] { kvcomp::mzalcp("x", 2, errmes); });
  EXPECT_EQ(x.text, "E-Unexpected ACTION");
  EXPECT_EQ(x.exit_code, 4);
}

}  // namespace
