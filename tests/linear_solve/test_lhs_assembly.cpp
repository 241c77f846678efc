// The left-hand side of a pass on sage: the endogenous columns kept, compacted in place
// and numbered over the variables in order, against a build of the same columns from
// sage's own entries; the stops for an empty column and a matrix that is not square.
#include <gmock/gmock.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../support/sage_system.h"
#include "../support/stops.h"
#include "linear_solve/pass_system.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/equations_file.h"
#include "linear_solve/lhs_assembly.h"
#include "sage_entries.h"
#include "model_program/run_context.h"

namespace {

using testing::HasSubstr;
namespace vars = sage_linear::variables;

class LhsAssembly : public kopa_test::SageSystemTest {
 protected:
  void SetUp() override {
    SageSystemTest::SetUp();
    load({4, 3, 2, 7});
  }

  // Moves component `comp` of variable v to the other side of the closure, keeping the
  // closure records' lists in variable order and increasing within a variable.
  void toggle(int32_t v, int32_t comp) {
    std::map<int32_t, std::vector<int32_t>> chosen;  // endogenous components by variable
    int32_t cursor = 0;
    for (int32_t k = 1; k <= kvinc1.numcvc; ++k) {
      auto& list = chosen[k];
      const int32_t n = kvinc1.endcmp(k), len = kvinc1.cvcncp(k);
      if (n == len) {
        for (int32_t i = 1; i <= len; ++i) list.push_back(i);
      } else {
        for (int32_t i = 0; i < n; ++i) list.push_back(kvinc5.endlst(++cursor));
      }
    }
    auto& list = chosen[v];
    const auto it = std::find(list.begin(), list.end(), comp);
    if (it == list.end()) {
      list.insert(std::upper_bound(list.begin(), list.end(), comp), comp);
    } else {
      list.erase(it);
    }
    kvinc5.tndlst = 0;
    for (auto& [k, l] : chosen) {
      kvinc1.endcmp(k) = static_cast<int32_t>(l.size());
      if (l.empty() || static_cast<int32_t>(l.size()) == kvinc1.cvcncp(k)) continue;
      for (const int32_t i : l) kvinc5.endlst(++kvinc5.tndlst) = i;
    }
  }

  // The LHS column of each full column (0 for an exogenous one), from the closure's
  // membership of each component.
  std::vector<int32_t> lhs_columns() const {
    std::vector<int32_t> map;
    int32_t cursor = 0, c = 0;
    for (int32_t k = 1; k <= kvinc1.numcvc; ++k) {
      const int32_t n = kvinc1.endcmp(k), len = kvinc1.cvcncp(k);
      std::vector<bool> in(static_cast<size_t>(len), n == len);
      if (n < len)
        for (int32_t i = 0; i < n; ++i) in[static_cast<size_t>(kvinc5.endlst(++cursor) - 1)] = true;
      for (const bool b : in) map.push_back(b ? ++c : 0);
    }
    return map;
  }

  // Removes the entries of full column c from the workspace.
  void empty_column(int32_t c) {
    auto& mzmnz_vars = mzmnz::mzmnz_vars;
    const int32_t s = kvinc5.colptr(c), e = kvinc5.colptr(c + 1), gone = e - s;
    for (int32_t p = e; p < mzmnz_vars.eqnz + 1; ++p) {
      mzmnz_vars.eqcoef(p - gone) = mzmnz_vars.eqcoef(p);
      mzmnz_vars.eqrow(p - gone) = mzmnz_vars.eqrow(p);
    }
    for (int32_t j = c + 1; j <= kvinc1.totcol + 1; ++j) kvinc5.colptr(j) -= gone;
    mzmnz_vars.eqnz -= gone;
  }

  // The run's records as the driver hands them on, for the columns' names.
  linear_solve::pass_run run;
  int32_t assemble() {
    run = run_context_of_run().pass_run();
    auto& mzmnz_vars = mzmnz::mzmnz_vars;
    const auto n = static_cast<size_t>(kvinc1.numcvc);
    const linear_solve::component_lists endogenous{std::span<const int32_t>(kvinc1.endcmp.data()).first(n),
                                                   kvinc5.endlst.data(), kvinc5.tndlst};
    return linear_solve::ylflhm("mz", std::span<const int32_t>(kvinc1.cvcncp.data()).first(n), kvinc1.totrow,
                                endogenous, mzmnz_vars.eqcoef.data(), mzmnz_vars.eqrow.data(), mzmnz_vars.eqcol.data(),
                                kvinc5.colptr.data(), kvinc5.mmnrow + 1, run.tables(), 0, 0, 0, mzsin1.lhsing, errmes);
  }

  // Assembles and checks the result against sage's entries: each kept column holds the
  // entries of its full column in their order on entry, with its LHS column number.
  void expect_lhs_of_closure() {
    const auto map = lhs_columns();
    const auto& mzmnz_vars = mzmnz::mzmnz_vars;
    // The full columns' rows in workspace order before the assembly.
    std::vector<std::vector<int32_t>> rows_before(map.size());
    for (int32_t c = 1; c <= kvinc1.totcol; ++c)
      for (int32_t p = kvinc5.colptr(c); p < kvinc5.colptr(c + 1); ++p)
        rows_before[static_cast<size_t>(c - 1)].push_back(mzmnz_vars.eqrow(p));
    int32_t lhsnz = 0;
    const auto r = kopa_test::run_captured([&] { lhsnz = assemble(); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;

    const auto all = kopa_test::entries_of(equations);
    std::map<std::pair<int32_t, int32_t>, float> expected;  // (row, LHS column) -> value
    int32_t nendog = 0;
    for (const int32_t c : map) nendog = std::max(nendog, c);
    for (size_t k = 0; k < all.value.size(); ++k) {
      const int32_t c = map[static_cast<size_t>(all.column[k] - 1)];
      if (c > 0) expected[{all.row[k], c}] = all.value[k];
    }
    ASSERT_EQ(nendog, kvinc1.totrow);
    EXPECT_EQ(lhsnz, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(kvinc5.colptr(1), 1);
    EXPECT_EQ(kvinc5.colptr(nendog + 1), lhsnz + 1);
    std::map<std::pair<int32_t, int32_t>, float> got;
    for (size_t full = 0; full < map.size(); ++full) {
      const int32_t c = map[full];
      if (c == 0) continue;
      std::vector<int32_t> rows;
      for (int32_t p = kvinc5.colptr(c); p < kvinc5.colptr(c + 1); ++p) {
        rows.push_back(mzmnz_vars.eqrow(p));
        EXPECT_EQ(mzmnz_vars.eqcol(p), c);
        got[{mzmnz_vars.eqrow(p), c}] = mzmnz_vars.eqcoef(p);
      }
      EXPECT_EQ(rows, rows_before[full]) << "LHS column " << c;
    }
    EXPECT_EQ(got, expected);
    EXPECT_THAT(r.out, HasSubstr("(Total number of endogenous variables is " + std::to_string(nendog) + ".)"));
    EXPECT_THAT(r.out, HasSubstr("in the left hand side matrix is " + std::to_string(lhsnz) + ".)"));
  }
};

TEST_F(LhsAssembly, KeepsTheEndogenousColumnsOfTheStandardClosure) { expect_lhs_of_closure(); }

TEST_F(LhsAssembly, KeepsTheChosenComponentsOfPartlyEndogenousVariables) {
  // p(com2) exogenous, a(com3) endogenous: two partly endogenous variables in the list.
  toggle(vars::p, 2);
  toggle(vars::a, 3);
  ASSERT_EQ(kvinc5.tndlst, kvinc1.cvcncp(vars::p) - 1 + 1);
  expect_lhs_of_closure();
}

TEST_F(LhsAssembly, EmptyColumnStopsNamingItsComponent) {
  // The column of p(com2): the second LHS column of p, after all of x and z.
  empty_column(static_cast<int32_t>(sage_linear::first_column(equations, vars::p)) + 1);
  // As the driver does first: the columns' names.
  linear_solve::list_condensed_arguments(run_context_of_run().pass_run().names, errmes);
  const auto r = kopa_test::expect_captured_stop([&] { assemble(); });
  EXPECT_THAT(r.text, HasSubstr("E-One row or column of LHS matrix has no entries"));
  EXPECT_THAT(r.out, HasSubstr("LHS matrix must be structurally singular, because"));
  EXPECT_THAT(r.out, HasSubstr("at least one row or column contains no entries."));
  EXPECT_THAT(r.out, HasSubstr("See above for detailed information about which row(s) and/or column(s)."));
  EXPECT_THAT(r.out, HasSubstr("p(\"" + data.set("COM").elements[1] + "\")"));
  EXPECT_TRUE(mzsin1.lhsing);
}

TEST_F(LhsAssembly, ClosureThatIsNotSquareStops) {
  toggle(vars::a, 1);  // one endogenous component too many
  const auto r = kopa_test::expect_captured_stop([&] { assemble(); });
  EXPECT_THAT(r.text, HasSubstr("E-NENDOG does not equal NEQUAT"));
  EXPECT_THAT(r.out, HasSubstr("**STOP since NENDOG is not equal to the number of equations."));
  EXPECT_THAT(r.out, HasSubstr("DO NOT do LU decomposition."));
  EXPECT_FALSE(mzsin1.lhsing);
}

// cntpos on its own: all components, listed ones with their ranks, and a count above
// the length that does nothing.
TEST(Cntpos, MarksListedComponents) {
  const std::vector<int32_t> list{9, 2, 4, 9};
  struct row {
    int32_t lenvar, numcom, cursor;
    std::vector<int32_t> positi;
    int32_t cursor_after;
  };
  const row rows[] = {{3, 3, 1, {1, 2, 3}, 1}, {5, 2, 1, {0, 1, 0, 2, 0}, 3}, {2, 3, 1, {-1, -1}, 1}};
  for (const auto& r : rows) {
    std::vector<int32_t> positi(static_cast<size_t>(r.lenvar), -1);
    int32_t cursor = r.cursor;
    linear_solve::cntpos(r.lenvar, r.numcom, list, cursor, positi);
    EXPECT_EQ(positi, r.positi);
    EXPECT_EQ(cursor, r.cursor_after);
  }
}

}  // namespace
