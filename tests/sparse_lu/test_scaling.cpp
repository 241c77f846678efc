// Row and column scaling of the left-hand side: the driver mzsim2 and the two
// least-squares scalings mc29a and mc19ax.
#include <gmock/gmock.h>

#include <cmath>
#include <random>
#include <vector>

#include "../support/sparse_matrices.h"
#include "core/mzdebg.h"
#include "lu_fixture.h"
#include "sparse_lu/scaling.h"
#include "text_data/text_data_hooks.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using kopa_test::expect_captured_stop;
using kopa_test::run_captured;
using sparse_matrices::coo_matrix;

using Scaling = LuTest;

// The left-hand side as mzsim2 takes it, with its factor and work arrays.
struct lhs {
  coo_matrix m;
  std::vector<float> rscal, cscal, simrw;
  explicit lhs(coo_matrix matrix)
      : m(std::move(matrix)),
        rscal(static_cast<size_t>(m.n), -9.0f),
        cscal(static_cast<size_t>(m.n), -9.0f),
        simrw(5 * static_cast<size_t>(m.n), -9.0f) {}
  int32_t nz() const { return static_cast<int32_t>(m.entries()); }
  void scale(std::string& errmes, int32_t kstepa = 1, int32_t kmstsl = 1, int32_t ksinta = 1) {
    sparse_lu::mzsim2(mzdebg::debg, m.n, m.n, nz(), static_cast<int32_t>(simrw.size()), nz(), nz(), nz(), kstepa, kmstsl,
                      ksinta, m.n, rscal, cscal, m.value, m.row, m.col, simrw, errmes);
  }
};

// Row i times 10^u(i), column j times 10^v(j), u and v uniform in [-3, 3].
coo_matrix badly_scaled(coo_matrix m, uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> exponent(-3.0, 3.0);
  std::vector<double> row(static_cast<size_t>(m.n) + 1), col(static_cast<size_t>(m.n) + 1);
  for (auto& r : row) r = std::pow(10.0, exponent(g));
  for (auto& c : col) c = std::pow(10.0, exponent(g));
  for (size_t k = 0; k < m.value.size(); ++k)
    m.value[k] = static_cast<float>(m.value[k] * row[static_cast<size_t>(m.row[k])] * col[static_cast<size_t>(m.col[k])]);
  return m;
}

// The standard deviation of the logarithms of the entries' magnitudes.
double log_spread(const coo_matrix& m) {
  double sum = 0.0, squares = 0.0;
  for (const float v : m.value) {
    const double g = std::log(std::fabs(double{v}));
    sum += g;
    squares += g * g;
  }
  const auto ne = static_cast<double>(m.value.size());
  return std::sqrt(squares / ne - (sum / ne) * (sum / ne));
}

TEST_F(Scaling, MagnitudesOneGiveFactorsOne) {
  lhs x(coo_matrix{3, {1, 1, 2, 3, 3}, {1, 3, 2, 1, 3}, {1.0f, -1.0f, 1.0f, -1.0f, 1.0f}});
  const auto before = x.m.value;
  x.scale(errmes);
  EXPECT_EQ(x.rscal, std::vector<float>(3, 1.0f));
  EXPECT_EQ(x.cscal, std::vector<float>(3, 1.0f));
  EXPECT_EQ(x.m.value, before);
}

TEST_F(Scaling, ZeroEntriesTakeNoPartAndStayZero) {
  const coo_matrix plain = badly_scaled(sparse_matrices::convection_diffusion(5, 3), 11);
  // The same matrix with zeros put in: one on an existing position, one on an empty one.
  coo_matrix zeros = plain;
  zeros.add(2, 2, 0.0f);
  zeros.add(1, plain.n, 0.0f);
  lhs with_zeros(zeros), without(plain);
  with_zeros.scale(errmes);
  without.scale(errmes);
  EXPECT_EQ(with_zeros.rscal, without.rscal);
  EXPECT_EQ(with_zeros.cscal, without.cscal);
  for (const float f : with_zeros.rscal) EXPECT_TRUE(std::isfinite(f));
  const size_t ne = plain.value.size();
  EXPECT_EQ(std::vector<float>(with_zeros.m.value.begin(), with_zeros.m.value.begin() + static_cast<ptrdiff_t>(ne)),
            without.m.value);
  EXPECT_EQ(with_zeros.m.value[ne], 0.0f);
  EXPECT_EQ(with_zeros.m.value[ne + 1], 0.0f);

  // A row and a column whose only entry is zero count as one entry each: their factors
  // are 1, the others those of the matrix without them.
  lhs bordered(coo_matrix{3, {1, 1, 2, 2, 3}, {1, 2, 1, 2, 3}, {8.0f, 0.5f, 2.0f, 4.0f, 0.0f}});
  lhs inner(coo_matrix{2, {1, 1, 2, 2}, {1, 2, 1, 2}, {8.0f, 0.5f, 2.0f, 4.0f}});
  bordered.scale(errmes);
  inner.scale(errmes);
  EXPECT_EQ(bordered.rscal[2], 1.0f);
  EXPECT_EQ(bordered.cscal[2], 1.0f);
  EXPECT_EQ(bordered.m.value[4], 0.0f);
  for (size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(bordered.m.value[k], inner.m.value[k]) << "entry " << k + 1;
}

// On badly scaled generated matrices: the scaled matrix is diag(r) A diag(c), the spread of
// the log-magnitudes shrinks, every row's log-magnitudes average 0 (the rows' equations
// are solved exactly) and the columns' residual is within the stopping tolerance.
TEST_F(Scaling, BadlyScaledMatricesComeCloseToMagnitudeOne) {
  struct case_t {
    const char* name;
    coo_matrix m;
  };
  const std::vector<case_t> cases{{"economic", sparse_matrices::economic(60, 5)},
                                  {"circuit", sparse_matrices::circuit(80, 7)},
                                  {"convection_diffusion", sparse_matrices::convection_diffusion(8, 2)},
                                  {"sage_lhs", sparse_matrices::sage_lhs(3, 2, 2)}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const coo_matrix a = badly_scaled(c.m, 17);
    lhs x(a);
    x.scale(errmes);
    for (size_t k = 0; k < a.value.size(); ++k) {
      const double expected = double{x.rscal[static_cast<size_t>(a.row[k] - 1)]} * a.value[k] *
                              x.cscal[static_cast<size_t>(a.col[k] - 1)];
      ASSERT_NEAR(x.m.value[k], expected, 1e-6 * std::fabs(expected)) << "entry " << k + 1;
    }
    EXPECT_LT(log_spread(x.m), 0.5 * log_spread(a));
    const auto n = static_cast<size_t>(a.n);
    std::vector<double> row_sum(n), col_sum(n), row_count(n), col_count(n);
    for (size_t k = 0; k < a.value.size(); ++k) {
      const double g = std::log(std::fabs(double{x.m.value[k]}));
      const auto i = static_cast<size_t>(a.row[k] - 1), j = static_cast<size_t>(a.col[k] - 1);
      row_sum[i] += g;
      col_sum[j] += g;
      row_count[i] += 1;
      col_count[j] += 1;
    }
    double column_residual = 0.0;
    for (size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(row_sum[i] / row_count[i], 0.0, 1e-3) << "row " << i + 1;
      column_residual += col_sum[i] * col_sum[i] / col_count[i];
    }
    EXPECT_LE(column_residual, 0.1 * static_cast<double>(a.value.size()) * 1.01);
  }
}

TEST_F(Scaling, BothScalingsAgree) {
  const coo_matrix a = badly_scaled(sparse_matrices::economic(40, 9), 23);
  const auto n = static_cast<size_t>(a.n);
  const auto ne = static_cast<int32_t>(a.entries());
  std::vector<float> r29(n), c29(n), r19(n), c19(n), w(5 * n);
  int32_t ifail = 99;
  sparse_lu::mc29a(a.n, a.n, ne, a.value, a.row, a.col, r29, c29, w, 0, ifail);
  EXPECT_EQ(ifail, 0);
  mc19b::mc19b_vars.ifail = 99;
  sparse_lu::mc19ax(a.n, ne, a.value, a.row, a.col, r19, c19, w, errmes);
  EXPECT_EQ(mc19b::mc19b_vars.ifail, 0);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(r29[i], r19[i], 1e-4) << "row " << i + 1;
    EXPECT_NEAR(c29[i], c19[i], 1e-4) << "column " << i + 1;
  }
  // The driver under debug option 74 scales the matrix as without it.
  lhs usual(a), older(a);
  usual.scale(errmes);
  mzdebg::debg[mzdebg::older_scaling] = true;
  older.scale(errmes);
  for (size_t k = 0; k < a.value.size(); ++k)
    EXPECT_NEAR(older.m.value[k], usual.m.value[k], 1e-4 * std::fabs(usual.m.value[k])) << "entry " << k + 1;
}

TEST_F(Scaling, Mc29aRefusesAnEmptyMatrixAndTheDriverStops) {
  struct case_t {
    int32_t m, n, ne, ifail;
  };
  std::vector<float> a{1.0f}, r(2, -9.0f), c(2, -9.0f), w(10);
  std::vector<int32_t> irn{1}, icn{1};
  for (const case_t& t : {case_t{0, 2, 1, -1}, case_t{2, 0, 1, -1}, case_t{0, 2, 0, -1}, case_t{2, 2, 0, -2}}) {
    SCOPED_TRACE(testing::Message() << t.m << " x " << t.n << ", " << t.ne << " entries");
    int32_t ifail = 0;
    sparse_lu::mc29a(t.m, t.n, t.ne, a, irn, icn, r, c, w, 0, ifail);
    EXPECT_EQ(ifail, t.ifail);
    EXPECT_EQ(r, std::vector<float>(2, -9.0f));
    EXPECT_EQ(c, std::vector<float>(2, -9.0f));
  }
  lhs x(coo_matrix{2, {}, {}, {}});
  const auto stop = expect_captured_stop([&] { x.scale(errmes); });
  EXPECT_THAT(stop.out, HasSubstr("Error scaling the LHS."));
  EXPECT_THAT(stop.text, HasSubstr("E-Error scaling LHS"));
  EXPECT_EQ(stop.exit_code, 4);
}

TEST_F(Scaling, Option73ReportsTheRangeOfTheFactorsAtTheirFirstPlaces) {
  // Diagonal entries e^2 and 1: the row factors e^-2 and 1, both column factors 1.
  mzdebg::debg[mzdebg::scaling_extremes] = true;
  lhs x(coo_matrix{2, {1, 2}, {1, 2}, {std::exp(2.0f), 1.0f}});
  const auto r = run_captured([&] { x.scale(errmes); });
  EXPECT_FALSE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr(" [Equation row scalings vary from 0.1353353 (row 1) to 1.000000 (row 2).]"));
  EXPECT_THAT(r.out, HasSubstr(" [Equation column scalings vary from 1.000000 (col 1) to 1.000000 (col 1).]"));
  mzdebg::debg[mzdebg::scaling_extremes] = false;
  lhs quiet(coo_matrix{2, {1, 2}, {1, 2}, {std::exp(2.0f), 1.0f}});
  EXPECT_THAT(run_captured([&] { quiet.scale(errmes); }).out, Not(HasSubstr("scalings vary")));
}

TEST_F(Scaling, Option72ListsTheFactorsOnlyAtTheFirstStep) {
  // The factors are listed by the text-data area's printer, as in a program.
  text_data::text_data_register_hooks();
  mzdebg::debg[mzdebg::print_scaling_factors] = true;
  struct case_t {
    int32_t kstepa, kmstsl, ksinta;
    bool listed;
  };
  for (const case_t& c : {case_t{1, 1, 1, true}, case_t{2, 1, 1, false}, case_t{1, 2, 1, false}, case_t{1, 1, 2, false}}) {
    SCOPED_TRACE(testing::Message() << c.kstepa << " " << c.kmstsl << " " << c.ksinta);
    lhs x(coo_matrix{2, {1, 2}, {1, 2}, {std::exp(2.0f), 1.0f}});
    const auto out = run_captured([&] { x.scale(errmes, c.kstepa, c.kmstsl, c.ksinta); }).out;
    if (c.listed) {
      EXPECT_THAT(out, HasSubstr("RSCAL values:"));
      EXPECT_THAT(out, HasSubstr("CSCAL values:"));
      EXPECT_THAT(out, HasSubstr("0.135335"));
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

TEST_F(Scaling, Option74ReportsEntriesOutsideTheMatrixAndGoesOn) {
  mzdebg::debg[mzdebg::older_scaling] = true;
  // Entry 3 lies in row 5 and entry 5 in column 7 of a 2 x 2 matrix; entry 4, outside as
  // well, is zero and takes no part.
  lhs x(coo_matrix{2, {1, 2, 5, 9, 1}, {1, 2, 1, 9, 7}, {2.0f, 4.0f, 3.0f, 0.0f, 5.0f}});
  const auto r = run_captured([&] { x.scale(errmes); });
  EXPECT_FALSE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr(" MC19 ERROR. ELEMENT    3 IS IN ROW    5 AND COL    1\n"));
  EXPECT_THAT(r.out, HasSubstr(" MC19 ERROR. ELEMENT    5 IS IN ROW    1 AND COL    7\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("ELEMENT    4")));
  EXPECT_THAT(r.out, HasSubstr("Error return 3 from MC19."));
  EXPECT_EQ(mc19b::mc19b_vars.ifail, 3);
  // The entries outside keep their values.
  EXPECT_EQ(x.m.value[2], 3.0f);
  EXPECT_EQ(x.m.value[4], 5.0f);

  std::vector<float> none;
  std::vector<int32_t> no_index;
  const auto empty = run_captured([&] { sparse_lu::mc19ax(0, 0, none, no_index, no_index, none, none, none, errmes); });
  EXPECT_THAT(empty.out, HasSubstr("Error return 1 from MC19."));
  EXPECT_EQ(mc19b::mc19b_vars.ifail, 1);
}

}  // namespace
