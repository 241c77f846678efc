// The arithmetic-error report of a run with a Command file, through the real binary on the
// example's data with negative distances: the failing operands and the whole formula are
// printed in the model's own index names, also when an extra statement of the Command file
// has indices of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../support/kopa_example.h"
#include "core/qdrcon.h"
#include "run_kopa.h"

namespace {

TEST(KopaArithmeticReport, TheFormulaIsPrintedInTheModelsIndexNames) {
  qdrcon_startup_defaults(0);  // the data writer uses the program's own routines
  const struct {
    const char* what;
    const char* extra;  // added to the Command file
  } cases[] = {
      {"no extra statement", ""},
      {"an extra statement with indices of its own",
       "xdisplay (all,q,COM)(all,z,SRC)(all,y,ORG)(all,x,DST) SOURCESHR(q,z,y,x) ;\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::scratch_dir dir("arith_report");
    kopa_test::write_kopa_example(dir.path, [](auxwriter::input_data& d) {
      kopa_test::data_value(d, "DISTANCE", {"Capital", "North"}) = -3;
    });
    e2e::put(dir.path / "run.cmf", e2e::slurp(dir.path / "run.cmf") + c.extra);
    const auto r = e2e::run_kopa(dir.path, {"-cmf", "run.cmf"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    size_t at = e2e::position_of(r.out, "Arithmetic error report");
    for (const char* line : {"    Expression for value being raised to power is:", "\n       DISTANCE(r,d)\n",
                             "    Expression for the power is:", "\n       DISTEXP(c,s)\n",
                             "    Expression being evaluated is:",
                             "\n       (ALL,c,COM) (ALL,s,SRC) (ALL,r,ORG) (ALL,d,DST) SOURCESHR(c,s,r,d) =\n",
                             "\n       ALLSUPPLY(c,s,r)^0.5 / DISTANCE(r,d)^DISTEXP(c,s)\n",
                             "E-Negative raised to non-integer power"})
      at = e2e::position_of(r.out, line, at);
    EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("Unable to print"))) << r.out;
  }
}

}  // namespace
