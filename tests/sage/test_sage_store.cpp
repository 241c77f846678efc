// sage's store beyond its coefficients, in-process on its own model tables: the 14
// variables and the updated values of the 5 updated coefficients allocated with the set
// sizes and viewed through the generic hooks, and the product updates that fill the
// updated values from the current values and the variables.
#include <gmock/gmock.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model_routines/coefficient_pointers.h"
#include "model_tables/wnmzcom1.h"
#include "sage/equation_data.h"
#include "sage/sage_c1.h"
#include "sage/sage_hooks.h"
#include "sage/update_routines.h"
#include "sage_tables_fixture.h"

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
    auto& t = wnmzcom1::tables;
    for (int32_t s = 1; s <= 5; ++s) t.ssz(s) = sizes[static_cast<size_t>(s - 1)];
    ssalvc(t.mmnst, std::span<const int32_t>(t.ssz.data()), errmes);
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
  // x, z, p, p_PP, y, w, d, e, etot, walras, a, t, xbar, cpi, gdp.
  const std::array<size_t, 15> variables{fac * com, com * com, com, com, com, fac, com * fin, fin, 1, 1, com, com, fac, 1, 1};
  for (int32_t n = 1; n <= 15; ++n) EXPECT_EQ(variable_size(n), variables[static_cast<size_t>(n - 1)]) << "variable " << n;
  EXPECT_EQ(variable_size(16), 0u);
  // VINT, VFAC, VFIN, POWTAX and PP have updated values; VOUT and MAPSEC none.
  const std::vector<std::pair<int32_t, size_t>> updated{
      {1, com * com}, {2, fac * com}, {3, com * fin}, {4, com}, {15, com}, {6, 0}, {5, 0}};
  for (const auto& [csno, n] : updated) EXPECT_EQ(updated_size(csno), n) << "coefficient " << csno;
  // A second allocation keeps what is there; the release frees the updated values only.
  sage_c1::variable(9).values[0] = 2.5f;
  auto& t = wnmzcom1::tables;
  ssalvc(t.mmnst, std::span<const int32_t>(t.ssz.data()), errmes);
  EXPECT_EQ(sage_c1::variable(9).values[0], 2.5f);
  ssdauc();
  EXPECT_EQ(updated_size(1), 0u);
  EXPECT_EQ(variable_size(1), fac * com);
}

TEST_F(SageStore, VariableValuesAreCopiedByNumber) {
  variable(7, 1.0f);
  std::vector<float> out(com * fin, -1.0f);
  mzcuvtv("mz", "vc", 7, false, out, errmes);
  EXPECT_EQ(out, sage_c1::variable(7).values);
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

}  // namespace
