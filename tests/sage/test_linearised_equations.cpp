// The linearised equations of sage against its levels equations: every entry is the
// derivative of its equation, at the base data and at data moved by a simulation; the
// system is square and solvable under the standard closure, and its (Johansen) solution
// agrees with the exact levels solution to first order in the shocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "auxwriter/sage_data.h"
#include "sage/linearised_equations.h"
#include "../support/sage_levels.h"

namespace {

using sage_levels::model;

sage_levels::data generated(int32_t n, int32_t f, int32_t u, uint64_t seed) {
  const auto in = auxwriter::sage_data({n, f, u, seed}, "basedata.har");
  auto values = [&](const char* name) {
    for (const auto& c : in.coefficients)
      if (c.name == name) return c.values;
    ADD_FAILURE() << "no coefficient " << name;
    return std::vector<float>{};
  };
  return {n, f, u, values("VINT"), values("VFAC"), values("VFIN"), values("POWTAX")};
}

// A size around (6, 3, 3) and a data seed, drawn once from a fixed seed.
sage_levels::data random_size() {
  std::mt19937_64 g(20261218);
  const auto n = static_cast<int32_t>(5 + g() % 3), f = static_cast<int32_t>(2 + g() % 3),
             u = static_cast<int32_t>(2 + g() % 3);
  return generated(n, f, u, g() % 1000 + 1);
}

sage_linear::equation_data view(const sage_levels::data& d) {
  return {d.n, d.f, d.u, d.vint, d.vfac, d.vfin, d.powtax};
}

struct entries {
  std::vector<int32_t> row, column;
  std::vector<float> value;
};

// The entries of the linearised equations, in storage of exactly the size they need.
entries linearised(const sage_levels::data& d) {
  sage_linear::entry_storage probe;
  EXPECT_EQ(sage_linear::write_linearised_equations(view(d), probe), sage_linear::fill_status::too_small);
  const auto m = static_cast<size_t>(probe.count);
  entries out{std::vector<int32_t>(m), std::vector<int32_t>(m), std::vector<float>(m)};
  sage_linear::entry_storage s{out.row, out.column, out.value, 0};
  EXPECT_EQ(sage_linear::write_linearised_equations(view(d), s), sage_linear::fill_status::complete);
  EXPECT_EQ(s.count, probe.count);
  return out;
}

// The dense matrix of the entries (rows x columns, column-major), each (row, column) once.
std::vector<double> dense(const entries& en, const model& m) {
  const auto rows = static_cast<size_t>(m.rows());
  std::vector<double> a(rows * static_cast<size_t>(m.columns()), 0.0);
  std::set<std::pair<int32_t, int32_t>> seen;
  for (size_t k = 0; k < en.row.size(); ++k) {
    const int32_t r = en.row[k], c = en.column[k];
    EXPECT_TRUE(r >= 1 && r <= m.rows() && c >= 1 && c <= m.columns()) << "entry " << k << " at (" << r << ", " << c << ")";
    if (!(r >= 1 && r <= m.rows() && c >= 1 && c <= m.columns())) continue;
    EXPECT_TRUE(seen.insert({r, c}).second) << "(" << r << ", " << c << ") written twice";
    EXPECT_NE(en.value[k], 0.0f) << "a zero entry at (" << r << ", " << c << ")";
    a[static_cast<size_t>(r - 1) + static_cast<size_t>(c - 1) * rows] = en.value[k];
  }
  return a;
}

// The columns of the endogenous variables of a dense matrix (rows x columns, column-major).
std::vector<double> endogenous_part(const std::vector<double>& a, const model& m) {
  const auto rows = static_cast<size_t>(m.rows());
  std::vector<double> part;
  for (const int64_t c : m.endogenous_columns()) {
    const auto from = a.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(c) * rows);
    part.insert(part.end(), from, from + static_cast<std::ptrdiff_t>(rows));
  }
  return part;
}

// All columns, 0-based.
std::vector<int64_t> all_columns(const model& m) {
  std::vector<int64_t> cols(static_cast<size_t>(m.columns()));
  for (size_t k = 0; k < cols.size(); ++k) cols[k] = static_cast<int64_t>(k);
  return cols;
}

// The exact point after the shocks: xbar("fac1"), a("com2") and t("com3") changed by the
// given percentages times `scale`.
std::vector<double> shocked_start(const model& m, double scale) {
  auto v = m.base();
  m.at(v, sage_levels::xbar, 1) *= 1.0 + 0.10 * scale;
  m.at(v, sage_levels::a, 2) *= 1.0 + 0.05 * scale;
  m.at(v, sage_levels::t, 3) *= 1.0 - 0.05 * scale;
  return v;
}

struct sized_case {
  const char* name;
  sage_levels::data data;
};

std::vector<sized_case> sizes() { return {{"example (3, 2, 2)", generated(3, 2, 2, 1)}, {"random size", random_size()}}; }

}  // namespace

TEST(SageLevels, BaseDataSatisfyTheLevelsEquations) {
  for (const auto& c : sizes()) {
    SCOPED_TRACE(c.name);
    const model m(c.data);
    EXPECT_LT(model::largest(m.residuals(m.base())), 1e-9);
  }
}

TEST(SageLinearisedEquations, EveryEntryIsTheDerivativeOfItsLevelsEquation) {
  // At the base data of two sizes, and at the data that the exact solution of the example
  // shocks leaves (prices away from 1), the coefficients are the derivatives of the
  // equations' forms with respect to the coordinates: no entry missing, extra or off.
  const sage_levels::data example = generated(3, 2, 2, 1);
  const model em(example);
  const auto solved = em.solve(shocked_start(em, 1.0));
  ASSERT_TRUE(solved.has_value());
  struct point_case {
    std::string name;
    const sage_levels::data& base;
    sage_levels::data current;
    std::vector<double> point;
  };
  const auto rnd = random_size();
  const model rm(rnd);
  const std::vector<point_case> cases{
      {"example at its base", example, example, em.base()},
      {"random size " + std::to_string(rnd.n) + "," + std::to_string(rnd.f) + "," + std::to_string(rnd.u) + " at its base",
       rnd, rnd, rm.base()},
      {"example after the shocks", example, em.data_at(*solved), *solved}};
  for (const auto& pc : cases) {
    SCOPED_TRACE(pc.name);
    const model m(pc.base);
    const auto rows = static_cast<size_t>(m.rows()), cols = static_cast<size_t>(m.columns());
    const auto a = dense(linearised(pc.current), m);
    const auto fd = m.jacobian(pc.point, all_columns(m));
    for (size_t r = 0; r < rows; ++r) {
      double scale = 0.0;
      for (size_t c = 0; c < cols; ++c) scale = std::max(scale, std::abs(fd[r + c * rows]));
      for (size_t c = 0; c < cols; ++c) {
        const double want = fd[r + c * rows], got = a[r + c * rows];
        if (std::abs(want) <= 1e-7 * scale) {
          EXPECT_EQ(got, 0.0) << "extra entry at row " << r + 1 << ", column " << c + 1;
        } else {
          EXPECT_NEAR(got, want, 1e-5 * std::abs(want) + 1e-7 * scale) << "row " << r + 1 << ", column " << c + 1;
        }
      }
    }
  }
}

TEST(SageLinearisedEquations, SquareAndSolvableUnderTheStandardClosure) {
  for (const auto& c : sizes()) {
    SCOPED_TRACE(c.name);
    const model m(c.data);
    const auto d = view(c.data);
    const int64_t n = c.data.n, f = c.data.f, u = c.data.u;
    EXPECT_EQ(sage_linear::row_count(d), n * n + n * (f + u + 3) + f + u + 2);
    EXPECT_EQ(sage_linear::row_count(d), m.rows());
    EXPECT_EQ(sage_linear::column_count(d), m.columns());
    for (int32_t v = 1; v <= sage_levels::variable_count; ++v)
      EXPECT_EQ(sage_linear::first_column(d, v), m.column(v) + 1) << "variable " << v;
    // Exogenous a, t, xbar and cpi: 2N + F + 1 columns, leaving as many as there are rows.
    const int64_t exogenous = 2 * n + f + 1;
    EXPECT_EQ(sage_linear::column_count(d) - exogenous, sage_linear::row_count(d));
    const auto endo = m.endogenous_columns();
    ASSERT_EQ(static_cast<int64_t>(endo.size()), m.rows());
    const auto rows = static_cast<size_t>(m.rows());
    const auto square = endogenous_part(dense(linearised(c.data), m), m);
    EXPECT_TRUE(sage_levels::solve_dense(square, std::vector<double>(rows, 1.0)).has_value());
  }
}

TEST(SageLinearisedEquations, JohansenSolutionIsTheExactOneToFirstOrder) {
  const auto data = generated(3, 2, 2, 1);
  const model m(data);
  const auto rows = static_cast<size_t>(m.rows());
  const auto a = dense(linearised(data), m);
  const auto endo = m.endogenous_columns();
  const auto square = endogenous_part(a, m);

  // The largest difference between the linearised and the exact changes of the endogenous
  // variables (percentage changes; the ordinary change of walras).
  auto difference = [&](double scale) {
    const auto start = shocked_start(m, scale);
    const auto exact = m.solve(start);
    EXPECT_TRUE(exact.has_value());
    if (!exact) return 0.0;
    EXPECT_LT(model::largest(m.residuals(*exact)), 1e-10);
    EXPECT_NEAR(m.get(*exact, sage_levels::walras), 0.0, 1e-9);
    std::vector<double> rhs(rows, 0.0);
    for (int64_t c = 0; c < m.columns(); ++c) {
      if (!m.exogenous(c)) continue;
      const double shock = 100.0 * (start[static_cast<size_t>(c)] / m.base()[static_cast<size_t>(c)] - 1.0);
      for (size_t r = 0; r < rows; ++r) rhs[r] -= a[r + static_cast<size_t>(c) * rows] * shock;
    }
    const auto lin = sage_levels::solve_dense(square, rhs);
    EXPECT_TRUE(lin.has_value());
    if (!lin) return 0.0;
    double worst = 0.0;
    for (size_t k = 0; k < endo.size(); ++k) {
      const auto c = static_cast<size_t>(endo[k]);
      const double change = m.percentage(endo[k]) ? 100.0 * ((*exact)[c] / m.base()[c] - 1.0) : (*exact)[c] - m.base()[c];
      worst = std::max(worst, std::abs((*lin)[k] - change));
    }
    return worst;
  };
  const double full = difference(1.0), half = difference(0.5);
  // Shocks of 5 to 10 per cent: the linearised changes are off by a fraction of a per cent,
  // and halving the shocks quarters the error.
  EXPECT_GT(full, 0.0);
  EXPECT_LT(full, 1.0);
  EXPECT_NEAR(half / full, 0.25, 0.05) << "full " << full << ", half " << half;
}

TEST(SageLinearisedEquations, StorageTooSmallOrDataOfOtherSizes) {
  const auto data = generated(3, 2, 2, 1);
  const auto full = linearised(data);
  const auto needed = static_cast<int64_t>(full.row.size());
  constexpr int32_t untouched = -7;
  constexpr float untouched_value = -246.123f;
  struct storage_case {
    const char* name;
    size_t rows, columns, values;  // capacity of each array
    sage_linear::fill_status status;
  };
  const auto m = static_cast<size_t>(needed);
  const std::vector<storage_case> cases{
      {"none", 0, 0, 0, sage_linear::fill_status::too_small},
      {"one short", m - 1, m - 1, m - 1, sage_linear::fill_status::too_small},
      {"values short", m, m, m / 2, sage_linear::fill_status::too_small},
      {"columns short", m, 3, m, sage_linear::fill_status::too_small},
      {"exact", m, m, m, sage_linear::fill_status::complete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Arrays longer than the storage handed over: what lies past it must stay as it was.
    std::vector<int32_t> row(m + 4, untouched), column(m + 4, untouched);
    std::vector<float> value(m + 4, untouched_value);
    sage_linear::entry_storage s{std::span(row).first(c.rows), std::span(column).first(c.columns),
                                 std::span(value).first(c.values), 0};
    EXPECT_EQ(sage_linear::write_linearised_equations(view(data), s), c.status);
    EXPECT_EQ(s.count, needed);
    const size_t written = std::min({c.rows, c.columns, c.values});
    for (size_t k = 0; k < m + 4; ++k) {
      if (k < written) {
        ASSERT_EQ(row[k], full.row[k]) << k;
        ASSERT_EQ(column[k], full.column[k]) << k;
        ASSERT_EQ(value[k], full.value[k]) << k;
      } else {
        ASSERT_EQ(row[k], untouched) << k;
        ASSERT_EQ(column[k], untouched) << k;
        ASSERT_EQ(value[k], untouched_value) << k;
      }
    }
  }

  // Data arrays that do not have their set sizes' lengths: nothing is read or written.
  auto shorter = data;
  shorter.vfin.pop_back();
  std::vector<int32_t> row(m, untouched), column(m, untouched);
  std::vector<float> value(m, untouched_value);
  sage_linear::entry_storage s{row, column, value, 0};
  EXPECT_EQ(sage_linear::write_linearised_equations(view(shorter), s), sage_linear::fill_status::sizes_differ);
  EXPECT_EQ(s.count, 0);
  EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](int32_t r) { return r == untouched; }));
}
