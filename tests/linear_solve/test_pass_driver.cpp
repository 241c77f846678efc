// The pass driver on sage's linear system: the solution of a Johansen pass against a
// dense double-precision solve (plain, scaled, transposed), the pass-variation warning,
// the failures of a singular left-hand side, the stored right-hand-side entries with the
// pivot work file, and the LU settings test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../support/sage_levels.h"
#include "../support/sage_system.h"
#include "../support/stops.h"
#include "coefficients/range_checks.h"
#include "command_file/run_settings.h"
#include "core/qdbas1.h"
#include "core/state_registry.h"
#include "core/unit_io.h"
#include "header_array/creation_info.h"
#include "header_array/file_form.h"
#include "header_array/header_array_hooks.h"
#include "simulation/simulation_arrays.h"
#include "solution_files/equations_matrix.h"
#include "sparse_lu/factorisation.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/pass_driver.h"
#include "model_tables/mznzbg.h"
#include "model_program/run_context.h"

namespace {

using linear_solve::pass_carry;
using linear_solve::pass_request;
namespace vars = sage_linear::variables;

class PassDriverTest : public kopa_test::SageSystemTest {
 protected:
  static constexpr auxwriter::sage_size small{3, 2, 2, 1};

  // The run's counters at the first pass of a one-step simulation of one subinterval.
  void first_pass_counters() {
    mzrun1.ksint = mzrun1.ksinta = 1;
    mzrun1.nsint = 1;
    mzrun1.kmstsl = 1;
    mzrun1.nstep = 1;
    mzrun1.kstep = mzrun1.kstepa = 1;
    mzrun1.npass = mzrun1.npassa = 1;
  }

  // A unit open on a file of the test folder (a header-array file when `ha`).
  int32_t open_work_file(const std::string& name, std::string_view status = "new", bool ha = false) {
    int32_t unit = 0;
    bool opened = false;
    qduni2("new", unit, "TEST  ", errmes);
    opflpn(unit, (dir / name).string(), status, ha ? "header" : "unformatted", opened, errmes);
    EXPECT_TRUE(opened) << name;
    return unit;
  }
  // A new file of form `form` ("ha" or "4b") with its creation record and form header.
  int32_t create_form_file(const std::string& name, std::string_view form) {
    const int32_t unit = open_work_file(name, "new", form == "ha");
    wrcref(unit, "kopa test", form == "ha" ? "header" : "unformatted", errmes);
    std::string f(form);
    qdflwt("wr", unit, f, errmes);
    return unit;
  }

  // The caller's LHS in the workspace (lhrhdn): the endogenous columns of the equations
  // matrix renumbered, unsorted (last entry first). LHS column c takes the entries of
  // column source(c) (none for 0), written as column `as` when given, else as c.
  template <typename Source>
  void write_callers_lhs(Source source, int32_t as = 0) {
    auto& mzmnz_vars = mzmnz::mzmnz_vars;
    std::vector<std::pair<int32_t, int32_t>> full_of;  // LHS column -> (first, end) in the matrix
    int32_t full = 0;
    for (int32_t v = 1; v <= kvinc1.numcvc; ++v)
      for (int32_t c = 1; c <= kvinc1.cvcncp(v); ++c) {
        ++full;
        if (kvinc1.endcmp(v) > 0) full_of.emplace_back(kvinc5.colptr(full), kvinc5.colptr(full + 1));
      }
    std::vector<int32_t> row, col;
    std::vector<float> value;
    for (int32_t c = 1; c <= static_cast<int32_t>(full_of.size()); ++c) {
      const int32_t from = source(c);
      if (from == 0) continue;
      const auto [first, end] = full_of[static_cast<size_t>(from - 1)];
      for (int32_t k = first; k < end; ++k) {
        row.push_back(mzmnz_vars.eqrow(k));
        col.push_back(as != 0 && c == as ? as : c);
        value.push_back(mzmnz_vars.eqcoef(k));
      }
    }
    const auto n = static_cast<int32_t>(row.size());
    for (int32_t k = 0; k < n; ++k) {
      const auto from = static_cast<size_t>(n - 1 - k);
      mzmnz_vars.eqrow(k + 1) = row[from];
      mzmnz_vars.eqcol(k + 1) = col[from];
      mzmnz_vars.eqcoef(k + 1) = value[from];
    }
    mzmnz_vars.eqnz = n;
  }

  // The solution of the closure's LHS for the example's shocks, in double precision, from
  // the equations matrix now in the workspace (all columns, column order): the endogenous
  // columns in their order, right-hand side minus the shocked columns times the shocks.
  std::vector<double> dense_solution() const {
    const auto& mzmnz_vars = mzmnz::mzmnz_vars;
    const int32_t rows = kvinc1.totrow;
    std::vector<double> a;
    std::vector<double> rhs(static_cast<size_t>(rows), 0.0);
    const struct { int32_t var, comp; double shock; } shocks[] = {
        {vars::a, 2, 5.0}, {vars::t, 3, -5.0}, {vars::xbar, 1, 10.0}};
    int32_t col = 0;
    for (int32_t v = 1; v <= kvinc1.numcvc; ++v) {
      for (int32_t c = 1; c <= kvinc1.cvcncp(v); ++c) {
        ++col;
        double shock = 0.0;
        for (const auto& s : shocks)
          if (s.var == v && s.comp == c) shock = s.shock;
        const bool endogenous = kvinc1.endcmp(v) > 0;
        std::vector<double> column(static_cast<size_t>(rows), 0.0);
        for (int32_t k = kvinc5.colptr(col); k < kvinc5.colptr(col + 1); ++k)
          column[static_cast<size_t>(mzmnz_vars.eqrow(k) - 1)] += mzmnz_vars.eqcoef(k);
        if (endogenous) a.insert(a.end(), column.begin(), column.end());
        for (size_t r = 0; r < column.size(); ++r) rhs[r] -= column[r] * shock;
      }
    }
    auto x = sage_levels::solve_dense(a, rhs);
    EXPECT_TRUE(x.has_value());
    return x.value_or(std::vector<double>{});
  }

  // Column 1 of the cumulative solutions.
  static std::vector<float> solution() {
    const auto& c = kvinc5.cumcol.data();
    return {c.begin(), c.begin() + kvinc1.totrow};
  }

  kopa_test::outcome pass(const pass_request& rq, pass_carry& carry) {
    return kopa_test::run_captured([&] { linear_solve::mzsim_opt(rq, run_context_of_run().pass_run(), carry, errmes); });
  }

  static void expect_close(const std::vector<float>& x, const std::vector<double>& exact, double tolerance) {
    ASSERT_EQ(x.size(), exact.size());
    double largest = 0.0, error = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
      largest = std::max(largest, std::abs(exact[i]));
      error = std::max(error, std::abs(x[i] - exact[i]));
    }
    EXPECT_GT(largest, 0.0);
    EXPECT_LE(error, tolerance * largest) << "largest error " << error << " of " << largest;
  }

  // The closure with variables `to_exogenous` and `to_endogenous` (of equal size) swapped.
  static void swap_closure(int32_t to_exogenous, int32_t to_endogenous) {
    ASSERT_EQ(kvinc1.cvcncp(to_exogenous), kvinc1.cvcncp(to_endogenous));
    std::swap(kvinc1.endcmp(to_exogenous), kvinc1.endcmp(to_endogenous));
    std::swap(kvinc1.excmp(to_exogenous), kvinc1.excmp(to_endogenous));
  }
};

TEST_F(PassDriverTest, JohansenPassSolvesTheLinearisedSystem) {
  struct variant { const char* name; bool scaled, transposed; };
  load(small, true);
  first_pass_counters();
  const auto exact = dense_solution();
  for (const auto& v : {variant{"plain", false, false}, variant{"scaled", true, false},
                        variant{"transposed", false, true}, variant{"scaled and transposed", true, true}}) {
    SCOPED_TRACE(v.name);
    reload_equations();
    std::fill(kvinc5.cumcol.data().begin(), kvinc5.cumcol.data().end(), 0.0f);
    pass_request rq;
    rq.ludecomposetranspose = v.transposed;
    pass_carry carry;
    carry.scaleq = v.scaled;
    const auto r = pass(rq, carry);
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_NE(r.out.find("(Beginning a simulation.)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("transpose of LHS") != std::string::npos, v.transposed) << r.out;
    expect_close(solution(), exact, 1e-4);
    float sum = 0.0f;
    for (const float x : solution()) sum += std::abs(x);
    EXPECT_FLOAT_EQ(carry.prevas, sum);
    EXPECT_TRUE(carry.use48);
  }

  // The exact levels solution of the same shocks: the linearised changes are off by a
  // fraction of a per cent.
  const auto vec = [](std::span<const float> v) { return std::vector<float>(v.begin(), v.end()); };
  const sage_levels::model m({small.commodities, small.factors, small.users, vec(equations.vint),
                              vec(equations.vfac), vec(equations.vfin), vec(equations.powtax)});
  const auto levels = sage_levels::example_solution(m);
  ASSERT_TRUE(levels.has_value());
  const auto endo = m.endogenous_columns();
  const auto x = solution();
  ASSERT_EQ(endo.size(), x.size());
  double worst = 0.0;
  for (size_t k = 0; k < endo.size(); ++k) {
    const auto c = static_cast<size_t>(endo[k]);
    const double change =
        m.percentage(endo[k]) ? 100.0 * ((*levels)[c] / m.base()[c] - 1.0) : (*levels)[c] - m.base()[c];
    worst = std::max(worst, std::abs(x[k] - change));
  }
  EXPECT_LT(worst, 1.0);
}

// Every pass hands back the processor time of its decomposition and of its solves, its
// own only: the caller's carry holds no figure of an earlier pass. The factorisation's
// statistics reach the run's record through the driver.
TEST_F(PassDriverTest, PassesHandBackTheirLuSeconds) {
  load(small, true);
  first_pass_counters();
  pass_carry carry;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    reload_equations();
    pass_request rq;
    carry.lu_seconds = {1e6, 1e6};
    const auto r = pass(rq, carry);
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_GT(carry.lu_seconds.decomposition, 0.0);
    EXPECT_GT(carry.lu_seconds.solves, 0.0);
    EXPECT_LT(carry.lu_seconds.decomposition, 1e5);
    EXPECT_LT(carry.lu_seconds.solves, 1e5);
    EXPECT_GT(mzma48b1.totnzludiag, 0);
    mzma48b1.reset();
  }
}

TEST_F(PassDriverTest, FactorisationGrowsASmallWorkspace) {
  // Room for twice the equations' entries; the factors need more.
  load(small, false, 2);
  first_pass_counters();
  const int32_t before = mzmnz::mzmnz_vars.mmnz;
  const auto exact = dense_solution();
  pass_carry carry;
  const auto r = pass(pass_request{}, carry);
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_GT(mzmnz::mzmnz_vars.mmnz, before);
  EXPECT_GT(ylnz2.minnz, before);
  EXPECT_EQ(ylnz2.minnz1, ylnz2.minnz2);
  EXPECT_GE(mznzbg.lhsnzbig, kvinc1.totrow);
  EXPECT_NE(r.out.find("(Minimum size of MMNZ and MMNZ1 to allow LU decomposition by MA48 is " +
                       std::to_string(ylnz2.minnz) + ".)"),
            std::string::npos)
      << r.out;
  expect_close(solution(), exact, 1e-4);

  // The next pass advises a larger start.
  ASSERT_GT(mzmnz::mzmnz_vars.numnwalnz, 0);
  reload_equations();
  pass_request rq;
  rq.kstepa = mzrun1.kstepa = 2;
  rq.npassa = 2;
  const auto next = pass(rq, carry);
  ASSERT_FALSE(next.stopped) << next.text << next.out;
  EXPECT_NE(next.out.find(" [Have been " + std::to_string(mzmnz::mzmnz_vars.numnwalnz) +
                          " extra reallocations of MMNZ,MMNZ1. This may be"),
            std::string::npos)
      << next.out;
  EXPECT_NE(next.out.find("start with MMNZ = <value> ;"), std::string::npos) << next.out;
  expect_close(solution(), exact, 1e-4);
}

TEST_F(PassDriverTest, PassOfASubintervalSaysWhereItIs) {
  load(small);
  first_pass_counters();
  mzrun1.nsint = 2;
  cplog4.autac0 = true;
  pass_request rq;
  rq.silen = 0.5;
  pass_carry carry;
  const auto r = pass(rq, carry);
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_NE(r.out.find("(Beginning simulation for pass number 1 of a 1-pass simulation,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("   subinterval 1.)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" [Completed 0.00000000 percent of the whole sim. Subint 1 will do 50.0000000.]"),
            std::string::npos)
      << r.out;
}

TEST_F(PassDriverTest, SecondPassWarnsWhenTheSolutionChangesSize) {
  // The previous pass's sum is the first pass's times `previous`; the approximate run of a
  // complementarity simulation whose step length changed, or whose state changed in the
  // previous step, is not judged.
  struct change {
    const char* name;
    float previous;
    bool cpdoap;
    double previous_step;  // cpslenpreviousstep, the step cpslen being 1
    bool state_changed;
    bool warns;
  };
  const change changes[] = {
      {"same size", 1.0f, false, 1.0, false, false},
      {"previous three times larger", 3.0f, false, 1.0, false, true},
      {"previous a third", 1.0f / 3.0f, false, 1.0, false, true},
      {"previous a bit larger", 1.5f, false, 1.0, false, false},
      {"previous zero", 0.0f, false, 1.0, false, true},
      {"approximate run, same step", 3.0f, true, 1.0, false, true},
      {"approximate run, step changed", 3.0f, true, 0.5, false, false},
      {"approximate run, state changed", 3.0f, true, 1.0, true, false},
  };
  load(small);
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    first_pass_counters();
    reload_equations();
    pass_request rq;
    rq.npassa = 2;
    pass_carry carry;
    carry.newtcn = 5;
    ASSERT_FALSE(pass(rq, carry).stopped);
    EXPECT_EQ(carry.newtcn, 0);
    const float first = carry.prevas;
    reload_equations();
    rq.kstepa = 2;
    mzrun1.kstepa = 2;
    cplog1.cpdoap = c.cpdoap;
    cpdbl2.cpslen = 1.0;
    cpdbl3.cpslenpreviousstep = c.previous_step;
    cplog9.cpstatechprevstep = c.state_changed;
    carry.prevas = first * c.previous;
    errmes = std::string(70, ' ');
    const auto r = pass(rq, carry);
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_NE(r.out.find("pass number 2 of a 2-pass simulation"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Variation in endogenous values") != std::string::npos, c.warns) << r.out;
    EXPECT_EQ(errmes.starts_with("W-Variation in solutions between passes"), c.warns) << errmes;
    EXPECT_EQ(carry.newtcn, 0);
    EXPECT_FLOAT_EQ(carry.prevas, first);
  }
}

TEST_F(PassDriverTest, LaterCalculationTakesItsStoredFirstPassSolution) {
  load(small);
  first_pass_counters();
  mzrun1.kmstsl = 2;
  kvinc5.nmstsl = kvinc5.dmstsl = 2;
  kvinc5_alloc::dall_mstsol(errmes);
  kvinc5_alloc::all_mstsol(kvinc5.mbncol, errmes);
  // Calculation 2's stored solution, all its columns, in mstsol; nothing to solve.
  const auto rows = static_cast<size_t>(kvinc1.totrow), mbncol = static_cast<size_t>(kvinc5.mbncol);
  const auto columns = static_cast<size_t>(kvinc5.nsubto) + 1;
  auto& mstsol = kvinc5.mstsol.data();
  float sum = 0.0f;
  for (size_t j = 0; j < columns; ++j)
    for (size_t i = 0; i < rows; ++i) {
      const float v = static_cast<float>(j + 1) - 0.25f * static_cast<float>(i);
      mstsol[((static_cast<size_t>(kvinc5.mmsbt) + 1) + j) * mbncol + i] = v;
      if (j == 0) sum += std::abs(v);
    }
  std::fill(mzmnz::mzmnz_vars.eqcoef.data().begin(), mzmnz::mzmnz_vars.eqcoef.data().end(), 0.0f);
  pass_carry carry;
  const auto r = pass(pass_request{}, carry);
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(r.out.find("Beginning"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("LU decomposition"), std::string::npos) << r.out;
  const auto& cumcol = kvinc5.cumcol.data();
  for (size_t j = 0; j < columns; ++j)
    for (size_t i = 0; i < rows; ++i)
      EXPECT_EQ(cumcol[j * static_cast<size_t>(kvinc5.mmnrow) + i], static_cast<float>(j + 1) - 0.25f * static_cast<float>(i))
          << "row " << i + 1 << " column " << j + 1;
  EXPECT_FLOAT_EQ(carry.prevas, sum);
}

// Passes that end a generated program's run: the stop's exit code and text, and lines of
// its output.
struct ending_pass {
  const char* name;
  int32_t room;         // the workspace in entries of the equations
  bool singular;        // e exogenous and xbar endogenous: the rows of E_e keep only etot
  int exit_code;
  std::string_view text;
  std::vector<std::string_view> lines;
};

class PassDriverEnding : public PassDriverTest, public testing::WithParamInterface<ending_pass> {};

TEST_P(PassDriverEnding, EndsTheRun) {
  const auto& c = GetParam();
  load(small, false, c.room);
  if (c.singular) swap_closure(vars::e, vars::xbar);
  first_pass_counters();
  pass_carry carry;
  const auto r = pass(pass_request{}, carry);
  ASSERT_TRUE(r.stopped) << r.out;
  EXPECT_EQ(r.exit_code, c.exit_code) << r.text;
  EXPECT_EQ(r.text.substr(0, c.text.size()), c.text);
  for (const auto line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("[Calling MA48BG.]"), std::string::npos) << r.out;
  EXPECT_EQ(mzsin1.lhsing, c.singular);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassDriverEnding,
    testing::Values(ending_pass{"LhsTooLargeForItsWorkspace", 1, false, 4, "E-MMNZ,1,2/LHSNZ problem", {}},
                    ending_pass{"StructurallySingularClosure", 4, true, 1, "E-LHS structurally singular",
                                {"STRUCTURALLY singular", "(Structural rank is 35.)"}}),
    [](const testing::TestParamInfo<ending_pass>& i) { return std::string(i.param.name); });

// Another caller kind gets the singularity report naming sage's variables and equations,
// and the call returns without a factorisation.
TEST_F(PassDriverTest, StructurallySingularClosureReportedToOtherCallers) {
  load(small);
  swap_closure(vars::e, vars::xbar);
  first_pass_counters();
  pass_request rq;
  rq.caller = "yl";
  pass_carry carry;
  const auto r = pass(rq, carry);
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(r.out.find("[Calling MA48BG.]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Structural rank is 35. Hence rank deficiency is 1."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("to solve for variable \"y(\"com"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Equation \"E_e(\"fin"), std::string::npos) << r.out;
}

// The caller's LHS with column 2 (x, second component) a copy of column 1: numerically
// singular. The dependent columns are listed as variables, or as equations when the
// transpose is decomposed.
class PassDriverDependentSet : public PassDriverTest, public testing::WithParamInterface<bool> {};

TEST_P(PassDriverDependentSet, NamesTheDependentVariablesOrEquations) {
  const bool transposed = GetParam();
  load(small);
  first_pass_counters();
  write_callers_lhs([](int32_t c) { return c == 2 ? 1 : c; }, 2);
  pass_request rq;
  rq.lhrhdn = true;
  rq.ludecomposetranspose = transposed;
  pass_carry carry;
  const auto r = pass(rq, carry);
  ASSERT_TRUE(r.stopped) << r.out;
  EXPECT_EQ(r.exit_code, 1) << r.text;
  EXPECT_NE(r.out.find("A singluarity has been detected during analysis stage"), std::string::npos) << r.out;
  const std::string heading =
      transposed ? " The set of linear dependent equations is:" : " The set of linear dependent variables is:";
  const std::string hint = transposed ? "'LU decompose transpose=no;'" : "'LU decompose transpose=yes;'";
  EXPECT_NE(r.out.find(heading), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(hint), std::string::npos) << r.out;
  // The two copies, or the equations they meet.
  for (const char* name : transposed ? std::vector<const char*>{"    E_"}
                                     : std::vector<const char*>{"    x(\"fac1\",\"com1\")", "    x(\"fac2\",\"com1\")"})
    EXPECT_NE(r.out.find(name), std::string::npos) << name << "\n" << r.out;
  EXPECT_NE(r.out.find("NUMERICALLY singular"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("[Calling MA48BG.]"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(PlainOrTransposed, PassDriverDependentSet, testing::Bool());

TEST_F(PassDriverTest, CallersEntriesWithAnEmptyColumnStopNamingIt) {
  load(small);
  first_pass_counters();
  // Without the entries of LHS column 1 (x, first component).
  write_callers_lhs([](int32_t c) { return c == 1 ? 0 : c; });
  pass_request rq;
  rq.lhrhdn = true;
  pass_carry carry;
  const auto r = pass(rq, carry);
  ASSERT_TRUE(r.stopped) << r.out;
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text.substr(0, 48), "E-One row or column of LHS Matrix has no entries");
  EXPECT_NE(r.out.find("at least one row or column contains no entries"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    x(\"fac1\",\"com1\")"), std::string::npos) << r.out;
  EXPECT_TRUE(mzsin1.lhsing);
}

// The stored right-hand-side entries of the equations work file: (value, row, column).
// The equations matrix now in the workspace (column order, kvinc5 colptr) as the stored
// right-hand-side entries of the equations work file: one record (value, row, column) each.
void write_stored_entries(int32_t unit) {
  const auto& mzmnz_vars = mzmnz::mzmnz_vars;
  for (int32_t c = 1; c <= kvinc1.totcol; ++c)
    for (int32_t k = kvinc5.colptr(c); k < kvinc5.colptr(c + 1); ++k) {
      std::byte rec[12];
      const float v = mzmnz_vars.eqcoef(k);
      const int32_t r = mzmnz_vars.eqrow(k);
      std::memcpy(rec, &v, 4);
      std::memcpy(rec + 4, &r, 4);
      std::memcpy(rec + 8, &c, 4);
      ASSERT_EQ(unit_io::write_record(unit, rec), 0);
    }
}

TEST_F(PassDriverTest, StoredEntriesMustFitEveryWorkspaceArray) {
  load(small);
  first_pass_counters();
  auto& mzmnz_vars = mzmnz::mzmnz_vars;
  // eqcol shorter than eqrow and eqcoef.
  const int32_t big = mzmnz_vars.mmnz, short_cols = static_cast<int32_t>(entries) + 2;
  ASSERT_GT(big, short_cols + 1);
  mzmnz::allmnz2("d", big, big, short_cols, errmes);
  struct too_many { const char* name; int32_t strhnz; };
  for (const auto& c : {too_many{"more than eqrow holds", big + 1}, too_many{"more than eqcol holds", short_cols + 1}}) {
    SCOPED_TRACE(c.name);
    run_files::record.ewkun = open_work_file(std::string("ewk") + std::to_string(c.strhnz));
    pass_request rq;
    rq.rustp1 = rq.rhonew = true;
    rq.strhnz = c.strhnz;
    pass_carry carry;
    const auto r = pass(rq, carry);
    ASSERT_TRUE(r.stopped) << r.out;
    EXPECT_EQ(r.exit_code, 4) << r.text;
    EXPECT_EQ(r.text.substr(0, 21), "E-STRHNZ exceeds MMNZ");
  }
}

TEST_F(PassDriverTest, PivotFileOfAutomaticAccuracyServesTheRedoneFirstPass) {
  load(small);
  first_pass_counters();
  mzpf1.itref = mzpf1.wrnens = false;
  const auto exact = dense_solution();
  // The stored right-hand-side entries: the whole equations matrix.
  run_files::record.ewkun = open_work_file("sage.ewk");
  write_stored_entries(run_files::record.ewkun);
  const int32_t strhnz = mzmnz::mzmnz_vars.eqnz;
  run_files::record.pwkun = open_work_file("sage.pwk");
  pass_request rq;
  rq.autacc = true;
  pass_carry carry;
  const auto first = pass(rq, carry);
  ASSERT_FALSE(first.stopped) << first.text << first.out;
  expect_close(solution(), exact, 1e-4);

  // The workspace spoilt: the second call must take the factors from the file and the
  // equations from the stored entries.
  std::fill(kvinc5.cumcol.data().begin(), kvinc5.cumcol.data().end(), 0.0f);
  std::fill(mzmnz::mzmnz_vars.eqcoef.data().begin(), mzmnz::mzmnz_vars.eqcoef.data().end(), 0.0f);
  rq.rustp1 = rq.rhonew = true;
  rq.strhnz = strhnz;
  const auto again = pass(rq, carry);
  ASSERT_FALSE(again.stopped) << again.text << again.out;
  EXPECT_NE(again.out.find("(Read LU decomposition from PWK file.)"), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("Calculating the LU decomposition"), std::string::npos) << again.out;
  expect_close(solution(), exact, 1e-4);
}

// Pass 1 of a run that saves its LU file; then, as the next run, pass 1 from the
// Equations file (written from the same matrix) and the LU file. With `room_after` the
// second run's workspace holds that many times the equations' entries.
struct lu_file_runs {
  kopa_test::outcome save, use;
  std::vector<float> saved_solution;
  bool scaleq_after = false;  // the second run's scaling choice after its pass
};

class PassDriverLuFileTest : public PassDriverTest {
 protected:
  // scaled_file: the first run scales its equations; scale_next: the second run's choice.
  lu_file_runs save_and_use(std::string_view form, double room_after, bool scaled_file = false,
                            bool scale_next = false) {
    header_array_register_hooks();
    lu_file_runs runs;
    load(small, scaled_file || scale_next);
    first_pass_counters();
    auto& mzmnz_vars = mzmnz::mzmnz_vars;
    auto& files = run_files::record;
    // The Equations file of the matrix now in the workspace.
    files.eqsun = open_work_file("sage.eqs");
    const auto nz = static_cast<size_t>(mzmnz_vars.eqnz);
    const equations_matrix::matrix m{kvinc1.totrow, std::span<const float>(mzmnz_vars.eqcoef.data()).first(nz),
                                     std::span<const int32_t>(mzmnz_vars.eqrow.data()).first(nz),
                                     std::span<const int32_t>(kvinc5.colptr.data()).first(static_cast<size_t>(kvinc1.totcol))};
    equations_matrix::write_equations_file(files.eqsun, "4b", m, errmes);

    qdbas1_variables.programenvfilewritetype = std::string(form);
    files.saveun = create_form_file("sage.lu", form);
    files.flags.savelu = true;
    pass_carry carry;
    carry.scaleq = scaled_file;
    runs.save = pass(pass_request{}, carry);
    runs.saved_solution = solution();
    EXPECT_FALSE(files.flags.savelu);
    if (runs.save.stopped) return runs;

    std::fill(kvinc5.cumcol.data().begin(), kvinc5.cumcol.data().end(), 0.0f);
    const auto cap = static_cast<int32_t>(room_after * static_cast<double>(entries));
    mzmnz::allmnz("d", cap, cap, errmes);
    mzmnz_vars.eqnz = 0;
    mzrun1.usoebc = true;
    files.envun = open_work_file("sage.lu", "old", form == "ha");
    files.flags.luop = true;
    pass_carry next;
    next.scaleq = scale_next;
    runs.use = pass(pass_request{}, next);
    runs.scaleq_after = next.scaleq;
    EXPECT_FALSE(files.flags.luop);
    return runs;
  }
};

// In both forms of an LU file.
class PassDriverLuFileForm : public PassDriverLuFileTest, public testing::WithParamInterface<const char*> {};

TEST_P(PassDriverLuFileForm, SavedLuFileGivesTheSameSolutionInTheNextRun) {
  const auto runs = save_and_use(GetParam(), 4.0);
  ASSERT_FALSE(runs.save.stopped) << runs.save.text << runs.save.out;
  EXPECT_NE(runs.save.out.find(" New LU file is"), std::string::npos) << runs.save.out;
  ASSERT_FALSE(runs.use.stopped) << runs.use.text << runs.use.out;
  EXPECT_NE(runs.use.out.find("(Old LU decomposition read.)"), std::string::npos) << runs.use.out;
  EXPECT_EQ(runs.use.out.find("Calculating the LU decomposition"), std::string::npos) << runs.use.out;
  EXPECT_EQ(runs.use.out.find("Redoing simulation"), std::string::npos) << runs.use.out;
  expect_close(solution(), std::vector<double>(runs.saved_solution.begin(), runs.saved_solution.end()), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Forms, PassDriverLuFileForm, testing::Values("ha", "4b"));

// The scaling of the equations follows the LU file, whatever the run chose.
class PassDriverLuFileScaling : public PassDriverLuFileTest, public testing::WithParamInterface<bool> {};

TEST_P(PassDriverLuFileScaling, FollowsTheLuFile) {
  const bool scaled = GetParam();
  const auto runs = save_and_use("4b", 4.0, scaled, !scaled);
  ASSERT_FALSE(runs.use.stopped) << runs.use.text << runs.use.out;
  EXPECT_EQ(runs.use.out.find("Scaling the equations since this was done when producing the LU file.)") !=
                std::string::npos,
            scaled)
      << runs.use.out;
  EXPECT_EQ(runs.use.out.find("Not scaling the equations since this happened when producing the LU file.") !=
                std::string::npos,
            !scaled)
      << runs.use.out;
  EXPECT_EQ(runs.scaleq_after, scaled);
  expect_close(solution(), std::vector<double>(runs.saved_solution.begin(), runs.saved_solution.end()), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(ScaledOrNot, PassDriverLuFileScaling, testing::Bool());

TEST_F(PassDriverLuFileTest, LuFileServesAPassThatNeedsNoLhs) {
  // Without refinement and residual warnings the LHS is neither assembled nor factorised.
  mzpf1.itref = mzpf1.wrnens = false;
  const auto runs = save_and_use("ha", 4.0);
  ASSERT_FALSE(runs.use.stopped) << runs.use.text << runs.use.out;
  EXPECT_NE(runs.use.out.find("(Old LU decomposition read.)"), std::string::npos) << runs.use.out;
  EXPECT_EQ(runs.use.out.find("Total number of endogenous variables"), std::string::npos) << runs.use.out;
  expect_close(solution(), std::vector<double>(runs.saved_solution.begin(), runs.saved_solution.end()), 1e-6);
}

TEST_F(PassDriverLuFileTest, LuFileLargerThanTheWorkspaceRedoesThePassOnce) {
  // Room for the equations and twice the LHS, less than the factors need.
  const auto runs = save_and_use("ha", 2.0);
  ASSERT_FALSE(runs.use.stopped) << runs.use.text << runs.use.out;
  EXPECT_NE(runs.use.out.find("(Redoing simulation with MMNZ allocation number 1.)"), std::string::npos)
      << runs.use.out;
  EXPECT_EQ(runs.use.out.find("allocation number 2"), std::string::npos) << runs.use.out;
  EXPECT_EQ(nwnz.nmnzal, 1);
  EXPECT_GE(mzmnz::mzmnz_vars.mmnz, ylnz2.minnz);
  expect_close(solution(), std::vector<double>(runs.saved_solution.begin(), runs.saved_solution.end()), 1e-6);
}

TEST_F(PassDriverTest, SettingsTestSweepsRecommendsAndStops) {
  load(small, false, 2);
  first_pass_counters();
  m_ma50flo.qdluoptimize = true;
  pass_carry carry;
  const auto r = pass(pass_request{}, carry);
  ASSERT_TRUE(r.stopped) << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.text << r.out;
  for (const char* line : {"Starting QDLUSearchDepth test", "Testing QDLUSearchDepth value of 2048",
                           "Starting QDLUEpsColFilter test", "Testing QDLUEpsColFilter value of 0.1",
                           "Recommended input settings are:", " QDLUSearchDepth  = ", " QDLUEpsColFilter = ",
                           " start with mmnz  = "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // One analysis line per value: seven depths and five filters.
  EXPECT_EQ(std::count_if(r.lines.begin(), r.lines.end(),
                          [](const std::string& l) { return l.find("    Analysis time      =  ") != std::string::npos; }),
            12);
  // The workspace holds twice the equations: the first value's factorisation grows it and
  // is redone; the later ones fit.
  EXPECT_EQ(std::count_if(r.lines.begin(), r.lines.end(),
                          [](const std::string& l) {
                            return l.find("Redoing this value with new mmnz as reallocations were performed") !=
                                   std::string::npos;
                          }),
            1)
      << r.out;
  EXPECT_EQ(r.out.find("failed with status"), std::string::npos) << r.out;
  EXPECT_FLOAT_EQ(m_ma50flo.lu_eps_col, 0.1f);
}

TEST_F(PassDriverTest, SettingsTestNeverRecommendsAValueThatFailed) {
  load(small);
  first_pass_counters();
  swap_closure(vars::e, vars::xbar);
  m_ma50flo.qdluoptimize = true;
  pass_carry carry;
  const auto r = pass(pass_request{}, carry);
  ASSERT_TRUE(r.stopped) << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.text;
  EXPECT_NE(r.out.find("Analysis failed with status -4"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" QDLUSearchDepth  = "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" QDLUEpsColFilter = "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" start with mmnz  = "), std::string::npos) << r.out;
}

}  // namespace
