// sage's store beyond its coefficients, in-process on its own model tables: the 14
// variables (and the Newton variable) and the updated values of the 5 updated coefficients
// allocated with the set sizes and viewed through the generic hooks, the product updates
// that fill the updated values from the current values and the variables, and the Newton
// errors of sage written for Newton's method.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model_routines/coefficient_pointers.h"
#include "model_tables/wnmzcom1.h"
#include "auxwriter/sage_data.h"
#include "sage/equation_data.h"
#include "sage/linearised_equations.h"
#include "sage/newton_errors.h"
#include "sage/sage_c1.h"
#include "sage/sage_hooks.h"
#include "sage/update_routines.h"
#include "sage_tables_fixture.h"
#include "../support/sage_levels.h"

namespace {

// Set sizes: COM 3, FAC 2, FIN 4, LAB 1, SEC 2.
constexpr std::array<int32_t, 5> sizes{3, 2, 4, 1, 2};
constexpr int32_t com = 3, fac = 2, fin = 4;

class SageStore : public SageTablesTest {
 protected:
  void SetUp() override {
    SageTablesTest::SetUp();
    if (HasFatalFailure()) return;
    sage_register_hooks();
    auto& tables = wnmzcom1::tables;
    for (int32_t s = 1; s <= 5; ++s) tables.ssz(s) = sizes[static_cast<size_t>(s - 1)];
    ssalvc(tables.mmnst, std::span<const int32_t>(tables.ssz.data()), errmes);
  }
  // The values behind a view, by number.
  static size_t variable_size(int32_t vcno) {
    coefficient_views v;
    std::string e;
    mzvtp(vcno, v, e);
    return v.cvrp.size();
  }
  static size_t updated_size(int32_t csno) {
    coefficient_views v;
    std::string e;
    mzutp(csno, v, e);
    return v.cvrp.size();
  }
  // Coefficient csno allocated, element k = first + k.
  void coefficient(int32_t csno, float first) {
    mzal1c(csno, errmes);
    auto& v = sage_c1::array(csno).values;
    for (size_t k = 0; k < v.size(); ++k) v[k] = first + static_cast<float>(k);
  }
  // Variable vcno, element k = first + k / 2 (percentage changes).
  static void variable(int32_t vcno, float first) {
    auto& v = sage_c1::variable(vcno).values;
    for (size_t k = 0; k < v.size(); ++k) v[k] = first + static_cast<float>(k) / 2.0f;
  }
};

TEST_F(SageStore, VariablesAndUpdatedValuesHaveTheSizesOfTheirSets) {
  // x, z, p, p_PP, y, w, d, e, etot, walras, a, t, xbar, cpi, gdp, and the scalar that sage
  // written for Newton's method numbers 16; nothing beyond.
  const std::array<size_t, 16> variables{fac * com, com * com, com, com, com, fac, com * fin, fin,
                                         1,         1,         com, com, fac, 1,   1,         1};
  for (int32_t n = 1; n <= 16; ++n) EXPECT_EQ(variable_size(n), variables[static_cast<size_t>(n - 1)]) << "variable " << n;
  EXPECT_EQ(variable_size(17), 0u);
  // VINT, VFAC, VFIN, POWTAX and PP have updated values; VOUT and MAPSEC none.
  const std::vector<std::pair<int32_t, size_t>> updated{
      {1, com * com}, {2, fac * com}, {3, com * fin}, {4, com}, {15, com}, {6, 0}, {5, 0}};
  for (const auto& [csno, n] : updated) EXPECT_EQ(updated_size(csno), n) << "coefficient " << csno;
  // A second allocation keeps what is there; the release frees the updated values only.
  sage_c1::variable(9).values[0] = 2.5f;
  auto& tables = wnmzcom1::tables;
  ssalvc(tables.mmnst, std::span<const int32_t>(tables.ssz.data()), errmes);
  EXPECT_EQ(sage_c1::variable(9).values[0], 2.5f);
  ssdauc();
  EXPECT_EQ(updated_size(1), 0u);
  EXPECT_EQ(variable_size(1), fac * com);
}

TEST_F(SageStore, VariableValuesAreCopiedByNumber) {
  variable(7, 1.0f);
  // The extents of d(COM,FIN), as the model report records them after the preliminary pass.
  auto& tables = wnmzcom1::tables;
  for (int k = 1; k <= 7; ++k) tables.vcdim(k, 7) = k == 1 ? com : k == 2 ? fin : 1;
  std::vector<float> out(com * fin, -1.0f);
  mzcuvtv("mz", "vc", 7, false, out, 1, {}, 1, errmes);
  EXPECT_THAT(out, testing::ElementsAreArray(sage_c1::variable(7).values));
}

// One update: v1 has the coefficient's first argument only, v2 (0: none) all of them.
struct update_case {
  const char* name;
  void (*routine)(std::string&);
  int32_t csno, v1, v2;
  int32_t rows, columns;        // the coefficient's extents (columns 1 for one argument)
};

TEST_F(SageStore, ProductUpdatesMultiplyByEachVariablesGrowth) {
  const std::vector<update_case> cases{
      {"VINT with p and z", sage_updates::u00001, 1, 3, 2, com, com},
      {"VFAC with w and x", sage_updates::u00002, 2, 6, 1, fac, com},
      {"VFIN with p and d", sage_updates::u00003, 3, 3, 7, com, fin},
      {"POWTAX with t", sage_updates::u00004, 4, 12, 0, com, 1},
      {"PP with p_PP", sage_updates::u00005, 15, 4, 0, com, 1},
  };
  for (const update_case& k : cases) {
    SCOPED_TRACE(k.name);
    coefficient(k.csno, 10.0f);
    variable(k.v1, -4.0f);
    if (k.v2) variable(k.v2, 3.0f);
    k.routine(errmes);
    const auto& old = sage_c1::array(k.csno).values;
    const auto& now = sage_c1::updated(k.csno).values;
    const auto& a = sage_c1::variable(k.v1).values;
    ASSERT_EQ(now.size(), static_cast<size_t>(k.rows * k.columns));
    for (int32_t j = 0; j < k.columns; ++j)
      for (int32_t i = 0; i < k.rows; ++i) {
        const size_t at = static_cast<size_t>(i + k.rows * j);
        double want = old[at] * (1.0 + a[static_cast<size_t>(i)] / 100.0);
        if (k.v2) want *= 1.0 + sage_c1::variable(k.v2).values[at] / 100.0;
        EXPECT_FLOAT_EQ(now[at], static_cast<float>(want)) << "element " << i + 1 << ", " << j + 1;
      }
  }
}

// The linearised equations take the data as the store holds it: the sets' sizes from the
// arrays and the values in place, so that the entries follow the data from step to step.
TEST_F(SageStore, LinearisedEquationsReadTheDataInTheStore) {
  EXPECT_TRUE(kopa_test::run_captured([&] { sage_linear::current_equation_data(errmes); }).stopped);
  for (int32_t csno = 1; csno <= 4; ++csno) coefficient(csno, 1.0f);
  const sage_linear::equation_data d = sage_linear::current_equation_data(errmes);
  EXPECT_EQ(std::vector<int32_t>({d.ncom, d.nfac, d.nfin}), std::vector<int32_t>({com, fac, fin}));
  EXPECT_EQ(d.vint.data(), sage_c1::array(1).values.data());
  EXPECT_EQ(d.vfac.data(), sage_c1::array(2).values.data());
  EXPECT_EQ(d.vfin.data(), sage_c1::array(3).values.data());
  EXPECT_EQ(d.powtax.data(), sage_c1::array(4).values.data());
  // N^2 + N (F + U + 3) + F + U + 2 equations, and every entry written.
  EXPECT_EQ(sage_linear::row_count(d), com * com + com * (fac + fin + 3) + fac + fin + 2);
  sage_linear::entry_storage none;
  ASSERT_EQ(sage_linear::write_linearised_equations(d, none), sage_linear::fill_status::too_small);
  std::vector<int32_t> rows(static_cast<size_t>(none.count)), columns(rows.size());
  std::vector<float> values(rows.size());
  sage_linear::entry_storage all{rows, columns, values};
  EXPECT_EQ(sage_linear::write_linearised_equations(d, all), sage_linear::fill_status::complete);
}

// Written for Newton's method: the Newton error of every row is the residual of its levels
// equation at the levels of the base point moved by the positions, and it fills the
// column of "$del_Newton" after all others.
TEST_F(SageStore, NewtonErrorsAreTheResidualsOfTheLevelsEquations) {
  EXPECT_TRUE(kopa_test::run_captured([&] {
    std::vector<float> e(1);
    sage_newton::errors({}, e, errmes);
  }).stopped);
  auxwriter::input_data data = auxwriter::sage_data({com, fac, fin, 3}, "basedata.har");
  sage_levels::data base{com, fac, fin, {}, {}, {}, {}};
  const std::array<std::pair<const char*, std::vector<float>*>, 4> read{
      {{"VINT", &base.vint}, {"VFAC", &base.vfac}, {"VFIN", &base.vfin}, {"POWTAX", &base.powtax}}};
  for (int32_t csno = 1; csno <= 4; ++csno) {
    const auto& [name, to] = read[static_cast<size_t>(csno - 1)];
    const auto it = std::find_if(data.coefficients.begin(), data.coefficients.end(),
                                 [&](const auxwriter::data_coefficient_t& c) { return c.name == name; });
    ASSERT_NE(it, data.coefficients.end()) << name;
    mzal1c(csno, errmes);
    std::copy(it->values.begin(), it->values.end(), sage_c1::array(csno).values.begin());
    *to = it->values;
  }
  sage_newton::calibrate(errmes);
  const sage_levels::model m(base);
  const sage_linear::equation_data d = sage_linear::current_equation_data(errmes);
  ASSERT_EQ(sage_linear::column_count(d), m.columns());
  ASSERT_EQ(sage_linear::row_count(d), m.rows());
  // A point off the solution: every level moved by up to 3 per cent (walras by 0.5).
  std::vector<double> point = m.base(), position(point.size());
  for (size_t c = 0; c < point.size(); ++c) {
    const double h = 3.0 * std::sin(static_cast<double>(c) + 1.0);
    point = m.moved(point, static_cast<int64_t>(c), m.percentage(static_cast<int64_t>(c)) ? h : 0.5 * h);
    position[c] = m.percentage(static_cast<int64_t>(c)) ? h : 0.5 * h;
  }
  const std::vector<double> exact = m.residuals(point);
  std::vector<float> errors(exact.size());
  sage_newton::errors(position, errors, errmes);
  double largest = 0.0;
  for (size_t r = 0; r < exact.size(); ++r) {
    EXPECT_NEAR(errors[r], exact[r], 1e-4 * std::max(1.0, std::abs(exact[r]))) << "row " << r + 1;
    largest = std::max(largest, std::abs(exact[r]));
  }
  EXPECT_GT(largest, 1.0);  // the point is off the solution
  // At the base point the errors vanish (to the balance of the data).
  std::fill(position.begin(), position.end(), 0.0);
  sage_newton::errors(position, errors, errmes);
  for (size_t r = 0; r < errors.size(); ++r) EXPECT_NEAR(errors[r], 0.0f, 1e-2f) << "row " << r + 1;

  // The errors in the column after all others, a zero one without an entry; errors not
  // one per row are refused.
  errors.assign(errors.size(), 0.0f);
  errors[0] = 2.5f;
  errors.back() = -1.0f;
  const int64_t newton_column = sage_linear::column_count(d) + 1;
  EXPECT_EQ(sage_linear::column_count(d, true), newton_column);
  sage_linear::entry_storage count_only;
  sage_linear::write_linearised_equations(d, count_only);
  std::vector<int32_t> rows(static_cast<size_t>(count_only.count) + 2), columns(rows.size());
  std::vector<float> values(rows.size());
  sage_linear::entry_storage all{rows, columns, values};
  ASSERT_EQ(sage_linear::write_linearised_equations(d, all, std::span<const float>(errors)),
            sage_linear::fill_status::complete);
  ASSERT_EQ(all.count, count_only.count + 2);
  EXPECT_EQ(std::vector<int32_t>(columns.end() - 2, columns.end()),
            std::vector<int32_t>(2, static_cast<int32_t>(newton_column)));
  EXPECT_EQ(std::vector<int32_t>(rows.end() - 2, rows.end()),
            std::vector<int32_t>({1, static_cast<int32_t>(errors.size())}));
  EXPECT_EQ(std::vector<float>(values.end() - 2, values.end()), std::vector<float>({2.5f, -1.0f}));
  EXPECT_EQ(sage_linear::write_linearised_equations(d, all, std::span<const float>(errors).first(3)),
            sage_linear::fill_status::sizes_differ);
}

}  // namespace
