// The check of the shocked components against their results (check_solution, and MZCSHS
// on the run's records with the shock work file).
#include <gmock/gmock.h>

#include "../support/stops.h"
#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "model_tables/wnmzcom1.h"
#include "solution_files/shock_check.h"
#include "solution_files/shock_work_file.h"
#include "../support/solution_tables.h"

using testing::HasSubstr;

namespace {

std::string name15(std::string n) { return n.resize(15, ' '), n; }
std::string trimmed(const std::string& s) { return kopa_test::trim(s); }

// One condensed variable of 2 components: the first shocked, the second exogenous and
// not shocked; a backsolved scalar after it holds the last solution value.
struct ShockCheck : kopa_test::SolutionTables {
  std::vector<std::string> vcstat{"c", "b"}, cvcnam{name15("x")};
  std::vector<int32_t> ncp{2, 1}, cvcncp{2};
  std::vector<int32_t> excount{2}, shcount{1}, shlist{1};
  std::vector<float> shock{10.0f};
  std::vector<float> solution{10.0f, 0.0f, 5.0f};

  shock_check::check_inputs inputs() {
    const shock_check::pointer_list ex{excount, {}}, sh{shcount, shlist};
    return {vcstat, ncp, cvcnam, cvcncp, ex, sh, ex, sh, shock, solution,
            [](int32_t v, int32_t c) { return "v" + std::to_string(v) + "(" + std::to_string(c) + ")"; }};
  }
  int32_t check(std::string_view when = "endmstsl") {
    return shock_check::check_solution({when, 2, 1}, inputs(), e);
  }
};

TEST_F(ShockCheck, ComparesWithinTheTolerances) {
  struct row {
    const char* what;
    float shval, solval, other;
    bool strict, fails;
    float size;
    const char* kind;
  };
  const row rows[] = {
      {"ratio within 1 per cent", 10.0f, 10.05f, 0.0f, false, false, 0.0f, ""},
      {"ratio beyond it", -10.0f, -10.2f, 0.0f, false, true, 0.02f, "ratio"},
      {"small shock, difference within", 0.0001f, 0.0002f, 0.0f, false, false, 0.0f, ""},
      {"small shock, strict", 0.0001f, 0.0002f, 0.0f, true, true, 0.0001f, "difference"},
      {"exact shock, strict", 3.0f, 3.0f, 0.0f, true, false, 0.0f, ""},
      {"unshocked exogenous not zero", 10.0f, 10.0f, 1e-30f, false, true, 1e-30f, "difference"},
  };
  for (const auto& r : rows) {
    shsolcheck.reset();
    mzdebg::debg[mzdebg::strict_shock_tolerances] = r.strict;
    shock = {r.shval};
    solution = {r.solval, r.other, 5.0f};
    EXPECT_EQ(check(), r.fails ? 1 : 0) << r.what;
    EXPECT_EQ(shsolcheck.shsolcheckfatalerror, r.fails) << r.what;
    if (!r.fails) continue;
    EXPECT_NEAR(shsolcheck.shsolcheckerrorreal, r.size, r.size * 1e-3) << r.what;
    EXPECT_EQ(trimmed(shsolcheck.shsolcheckmess[4]), std::string(" [Error reported is a ") + r.kind + ".]") << r.what;
  }
}

// The first failure's lines are kept; later ones are only counted. Every line is 80 long.
TEST_F(ShockCheck, RecordsTheFirstFailureAndCountsTheRest) {
  solution = {12.0f, 1.0f, 5.0f};
  EXPECT_EQ(check(), 2);
  const auto& shsolcheckmess = shsolcheck.shsolcheckmess;
  EXPECT_EQ(shsolcheck.numshsolfatalerrors, 2);
  EXPECT_EQ(trimmed(shsolcheckmess[0]), " %%  There was a problem accumulating the results for");
  EXPECT_EQ(trimmed(shsolcheckmess[1]), " v1(1) (which is a shocked component).");
  EXPECT_EQ(trimmed(shsolcheckmess[2]), " This happened in subinterval number 1");
  EXPECT_EQ(trimmed(shsolcheckmess[3]), "    at the end of multi-step solution number 2.");
  EXPECT_EQ(trimmed(shsolcheckmess[4]), " [Error reported is a ratio.]");
  for (const auto& l : shsolcheckmess) EXPECT_EQ(l.size(), 80u);
  // A later call adds to the run's count and keeps the lines.
  EXPECT_EQ(check("endint"), 2);
  EXPECT_EQ(shsolcheck.numshsolfatalerrors, 4);
  EXPECT_EQ(trimmed(shsolcheckmess[1]), " v1(1) (which is a shocked component).");
  // Showing every failure (debug option 197) describes the last one.
  mzdebg::debg[mzdebg::show_all_shock_errors] = true;
  const auto r = kopa_test::run_captured([&] { check("endint"); });
  EXPECT_EQ(trimmed(shsolcheckmess[1]), " v1(2) which is exogenous and not shocked.");
  EXPECT_EQ(trimmed(shsolcheckmess[2]), " This happened in subinterval number 1.");
  EXPECT_EQ(trimmed(shsolcheckmess[3]), " [Error reported is a difference.]");
  EXPECT_TRUE(trimmed(shsolcheckmess[4]).empty());
  EXPECT_THAT(r.out, HasSubstr("SOLVAL="));
}

// The Newton variable is never compared; at the end of the run every shocked result
// becomes its exact shock.
TEST_F(ShockCheck, NewtonVariableSkippedAndEndSetsTheShocks) {
  solution = {99.0f, 0.0f, 5.0f};
  cvcnam = {name15("$del_Newton")};
  EXPECT_EQ(check("end"), 0);
  EXPECT_EQ(solution[0], 10.0f);
  cvcnam = {name15("x")};
  solution = {10.04f, 0.0f, 5.0f};
  EXPECT_EQ(check("end"), 0);
  EXPECT_EQ(solution[0], 10.0f);
  EXPECT_EQ(solution[2], 5.0f);
}

TEST_F(ShockCheck, InconsistentListsStop) {
  ncp = {2, 2};  // the solution holds one value fewer than the variables
  const auto s = kopa_test::expect_stop([&] { check(); });
  EXPECT_THAT(s.text, HasSubstr("E-SOLSKIP/TBCOL problem"));
  EXPECT_EQ(s.exit_code, exit_internal);
}

// MZCSHS on the run's records: the stored closure and shocks come from the shock work
// file, the compared results from the calculation's cumulative solution. The model
// variable p_x (REG x IND, 6 components) is the condensed one; q and t are backsolved.
struct ShockCheckRun : kopa_test::SolutionTables {
  const std::vector<int32_t> excmp{4}, endcmp{2}, shcomp{2};
  const std::vector<int32_t> exlst{1, 2, 3, 4}, endlst{5, 6}, shlst{1, 2};
  int32_t swkun = 0;

  void SetUp() override {
    kopa_test::SolutionTables::SetUp();
    fill_sets();
    fill_variables();
    kvinc1.numcvc = 1;
    model_tables::alloc_once("TEST", e, 1, kvinc1.cvcncp, kvinc1.excmp, kvinc1.endcmp, kvinc1.shcomp, kvinc1.cvcnam,
                             kvinc1.cvctp);
    kvinc1.cvcncp(1) = 6, kvinc1.excmp(1) = 4, kvinc1.endcmp(1) = 2, kvinc1.shcomp(1) = 2;
    kvinc1.cvcnam.set(1, "p_x");
    kvinc1.cvctp.set(1, "c");
    kvinc5.mmlist = 8;
    model_tables::alloc_once("TEST", e, 8, kvinc5.exlst, kvinc5.endlst, kvinc5.shlst);
    std::copy(exlst.begin(), exlst.end(), kvinc5.exlst.data().begin());
    std::copy(shlst.begin(), shlst.end(), kvinc5.shlst.data().begin());
    kvinc5.texlst = 4, kvinc5.tshlst = 2, kvinc5.tshock = 2;
    kvinc5.mmshk = 4;
    model_tables::alloc_once("TEST", e, 4, kvinc5.shock);
    kvinc5.tbcol = 10, kvinc5.dim1_mstsol = 10, kvinc5.mmsbt = 0, kvinc5.dmstsl = 2;
    model_tables::alloc_once("TEST", e, 10, kvinc5.endsol);
    model_tables::alloc_once("TEST", e, 20, kvinc5.mstsol);
    swkun = open_file("sim.swk", "new", false);
    const std::vector<float> totals{10.0f, 4.0f};
    shock_work_file::write_closure(swkun, 1, {excmp, endcmp, shcomp, exlst, endlst, shlst, totals}, 0.1f, e);
  }
  void TearDown() override {
    close(swkun);
    kopa_test::SolutionTables::TearDown();
  }
};

TEST_F(ShockCheckRun, ChecksTheCalculationsResultsAndSetsTheFinalShocks) {
  // Calculation 2's results: the second shock 12.5 per cent off, the rest right.
  const std::vector<float> results{10.0f, 4.5f, 0.0f, 0.0f, 7.0f, 7.0f, 1.0f, 2.0f, 2.0f, 2.0f};
  std::copy(results.begin(), results.end(), kvinc5.mstsol.data().begin() + 10);
  const auto r = kopa_test::run_captured([&] { shock_check::mzcshs("endmstsl", swkun, 2, 1, false, 0.0, 1.0, e); });
  EXPECT_FALSE(r.stopped) << r.text;
  EXPECT_EQ(shsolcheck.numshsolfatalerrors, 1);
  EXPECT_THAT(shsolcheck.shsolcheckmess[1], HasSubstr(" p_x("));
  EXPECT_THAT(shsolcheck.shsolcheckmess[1], HasSubstr("(which is a shocked component)."));
  EXPECT_NEAR(shsolcheck.shsolcheckerrorreal, 0.125f, 1e-6f);
  EXPECT_THAT(r.out, HasSubstr(" [Information only. Found 1 new fatal errors in routine MZCSHS.   On this call, "
                               "WhenCalled=endmstsl, KMSTSL=2.]"));
  // At the end of the run the simulation's results of the shocked components become the shocks.
  std::copy(results.begin(), results.end(), kvinc5.endsol.data().begin());
  kopa_test::run_captured([&] { shock_check::mzcshs("end", swkun, 2, 1, false, 0.0, 1.0, e); });
  EXPECT_EQ(kvinc5.endsol(2), 4.0f);
  EXPECT_EQ(kvinc5.endsol(7), 1.0f);
  EXPECT_EQ(shsolcheck.numshsolfatalerrors, 2);
}

TEST_F(ShockCheckRun, UnknownMomentStops) {
  const auto s = kopa_test::expect_stop([&] { shock_check::mzcshs("later", swkun, 1, 1, false, 0.0, 1.0, e); });
  EXPECT_THAT(s.text, HasSubstr("E-Unexpected WhenCalled:later"));
  EXPECT_EQ(s.exit_code, exit_internal);
}

}  // namespace
