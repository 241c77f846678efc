// Solving with the factors: the solution against a dense double-precision solve for every
// JOB and both orientations, the refinement's ends (convergence, no passes allowed), the
// argument statuses, the transposed residual's independence of the thread count, the
// stop when the column-permutation vector cannot be had, and the 1-norm estimator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <utility>
#include <vector>

#include "core/unit_io.h"
#include "lu_fixture.h"
#include "lu_pipeline.h"

using kopa_test::expect_captured_stop;
using kopa_test::run_captured;
using lu_pipeline::dense_solve;
using lu_pipeline::lu_run;
using lu_pipeline::relative_error;
using lu_pipeline::test_rhs;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr const char* iterations = " [Number of iterations in MA48C was ";

// The lines of an output that report the refinement's passes.
std::vector<std::string> iteration_lines(const kopa_test::outcome& r) {
  std::vector<std::string> v;
  for (const auto& l : r.lines)
    if (l.find(iterations) != std::string::npos) v.push_back(l);
  return v;
}

}  // namespace

class Solve : public LuTest {};

// Matrices whose factors are triangular blocks only: every JOB in both orientations
// agrees with the dense solve; JOB 1 leaves RHS and ERROR(1:2) alone and reports no
// passes; JOB 3 and 4 refine to a backward error at single-precision level.
TEST_F(Solve, TriangularFactorsEveryJobBothWays) {
  for (const uint64_t seed : {1u, 2u, 3u}) {
    fresh();
    lu_run run(lu_pipeline::shuffled_triangular(40, seed), 0);
    run.analyse_and_factorise();
    ASSERT_EQ(run.info(1), 0);
    const auto b = test_rhs(run.n);
    for (const bool trans : {false, true}) {
      const auto exact = dense_solve(run.mat, b, trans);
      for (int32_t job = 1; job <= 4; ++job) {
        lu_run::solution s;
        const auto r = run_captured([&] { s = run.solve(b, job, trans); });
        SCOPED_TRACE(testing::Message() << "seed " << seed << " trans " << trans << " job " << job);
        EXPECT_EQ(s.status, 0);
        EXPECT_LT(relative_error(s.x, exact), 1e-5);
        EXPECT_EQ(s.error[2], job == 4 ? s.error[2] : 0.0f);
        if (job == 1) {
          EXPECT_EQ(s.rhs_after, b);
          EXPECT_EQ(s.error[0], -1.0f);
          EXPECT_EQ(s.error[1], -1.0f);
        } else {
          EXPECT_LT(s.error[0] + s.error[1], 1e-6f);
        }
        EXPECT_EQ(iteration_lines(r).size(), job > 2 ? 1u : 0u) << r.out;
        if (job == 4) {
          EXPECT_GE(s.error[2], 0.0f);
          EXPECT_LT(s.error[2], 1e-3f);
        }
      }
    }
  }
}

// Arguments refused in INFO(1), M before JOB, with nothing of the caller's changed.
TEST_F(Solve, RefusedArgumentsLeaveEverythingAlone) {
  lu_run run(lu_pipeline::shuffled_triangular(10, 4), 0);
  run.analyse_and_factorise();
  struct acase {
    int32_t m, job, status;
  };
  for (const acase c : {acase{10, 0, -6}, acase{10, 5, -6}, acase{0, 0, -1}, acase{0, 3, -1}}) {
    std::vector<float> rhs(10, 2.0f), x(10, 3.0f), w(40, 0.0f);
    std::vector<int32_t> iw(10);
    std::array<float, 3> error{4.0f, 5.0f, 6.0f};
    sparse_lu::ma48_info info;
    sparse_lu::ma48c(c.m, 10, false, c.job, static_cast<int32_t>(run.la()), run.a(), run.irn(), run.keep,
                     run.controls, rhs, x, error, w, iw, info, mzdebg::debg);
    EXPECT_EQ(info(1), c.status) << c.m << " " << c.job;
    EXPECT_EQ(rhs, std::vector<float>(10, 2.0f));
    EXPECT_EQ(x, std::vector<float>(10, 3.0f));
    EXPECT_EQ(error, (std::array<float, 3>{4.0f, 5.0f, 6.0f}));
  }
}

// At print level 1 the refused arguments and the refinement that does not converge write
// their error lines to the error unit; level 0 writes nothing.
TEST_F(Solve, ErrorLinesGoToTheErrorUnitAtPrintLevelOne) {
  lu_run run(lu_pipeline::shuffled_triangular(10, 4), 0);
  run.analyse_and_factorise();
  const int32_t unit = 78;
  const auto file = dir_ / "ma48c.txt";
  std::string iomsg;
  ASSERT_EQ(unit_io::open(unit, file.string(), unit_io::open_options{}, iomsg), 0) << iomsg;
  for (const int32_t level : {0, 1}) {
    auto controls = run.controls;
    controls.i(1) = unit;
    controls.i(3) = level;
    std::vector<float> rhs(10, 2.0f), x(10), w(40);
    std::vector<int32_t> iw(10);
    std::array<float, 3> error{};
    sparse_lu::ma48_info info;
    sparse_lu::ma48c(0, 10, false, 1, static_cast<int32_t>(run.la()), run.a(), run.irn(), run.keep, controls, rhs, x,
                     error, w, iw, info, mzdebg::debg);
    sparse_lu::ma48c(10, 10, false, 7, static_cast<int32_t>(run.la()), run.a(), run.irn(), run.keep, controls, rhs,
                     x, error, w, iw, info, mzdebg::debg);
    controls.i(9) = 0;
    sparse_lu::ma48c(10, 10, false, 2, static_cast<int32_t>(run.la()), run.a(), run.irn(), run.keep, controls, rhs,
                     x, error, w, iw, info, mzdebg::debg);
    EXPECT_EQ(info(1), -8);
  }
  ASSERT_EQ(unit_io::close(unit, false), 0);
  EXPECT_EQ(kopa_test::read_file(file),
            " Error return from MA48C/CD because M =         0 and N =        10\n"
            " Error return from MA48C/CD because JOB =          7\n"
            " Error return from MA48C/CD because of nonconvergence of iterative refinement\n"
            " Error INFO(1) = -8  with ICNTL(9) =          0\n");
}

// No refinement pass allowed: INFO(1) -8, the solution zero, the backward errors zero,
// and for JOB 3 and 4 the count reported as -1; JOB 2 reports nothing.
TEST_F(Solve, NoRefinementPassesAllowed) {
  lu_run run(lu_pipeline::shuffled_triangular(12, 5), 0);
  run.analyse_and_factorise();
  run.controls.i(9) = 0;
  for (int32_t job = 2; job <= 4; ++job) {
    lu_run::solution s;
    const auto r = run_captured([&] { s = run.solve(test_rhs(12), job); });
    EXPECT_EQ(s.status, -8) << job;
    EXPECT_EQ(s.x, std::vector<float>(12, 0.0f));
    EXPECT_EQ(s.error[0], 0.0f);
    EXPECT_EQ(s.error[1], 0.0f);
    EXPECT_EQ(s.error[2], 0.0f);
    const auto lines = iteration_lines(r);
    if (job == 2) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_THAT(lines[0], HasSubstr(std::string(iterations) + "-1.]"));
    }
  }
}

// The transposed residual runs in parallel: one thread and four give the same bits.
TEST_F(Solve, TransposedSolveSameForAnyThreadCount) {
  for (auto mat : {lu_pipeline::shuffled_triangular(200, 6), sparse_matrices::circuit(300, 7)}) {
    fresh();
    lu_run run(std::move(mat), 0);
    run_captured([&] { run.analyse_and_factorise(); });
    ASSERT_EQ(run.info(1), 0);
    const auto b = test_rhs(run.n);
    const int before = omp_get_max_threads();
    std::vector<lu_run::solution> got;
    for (const int threads : {1, 4}) {
      omp_set_num_threads(threads);
      run_captured([&] { got.push_back(run.solve(b, 4, true)); });
    }
    omp_set_num_threads(before);
    ASSERT_EQ(got.size(), 2u);
    for (size_t i = 0; i < got[0].x.size(); ++i) EXPECT_EQ(bits(got[0].x[i]), bits(got[1].x[i])) << i;
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(bits(got[0].error[k]), bits(got[1].error[k])) << k;
  }
}

// The column-permutation vector that cannot be had stops the run as an allocation failure
// with the routine's message, in the solve and in the block substitution.
TEST_F(Solve, ColumnPermutationVectorFailureStops) {
  lu_run run(lu_pipeline::shuffled_triangular(64, 7), 0);
  run.analyse_and_factorise();
  ceiling(16);
  auto r = expect_captured_stop([&] { run.solve(test_rhs(64), 1); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr(" %% Problem allocating IQB in MA48C. Must stop"));
  EXPECT_THAT(r.out, HasSubstr("(ERROR RETURN FROM ROUTINE:MA48C)"));

  fresh();
  ceiling(16);
  r = expect_captured_stop([&] {
    sparse_lu::ma48d(64, 0, 0, {}, {}, {}, {}, {}, {}, 0, {}, {}, {}, {}, {}, false, {}, {}, mzdebg::debg);
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr(" %% Problem allocating IQB in MA48D. Must stop"));
  EXPECT_THAT(r.out, HasSubstr("(ERROR RETURN FROM ROUTINE:MA48D)"));
}

// The 1-norm estimator, driven with explicit small matrices: the estimate is the exact
// norm for these, never needs more than 11 products, and ends after one product for
// order 1; order 0 is refused at once.
TEST(Mc41a, EstimatesTheOneNorm) {
  struct ncase {
    int32_t n;
    std::vector<float> b;  // by rows
  };
  const std::vector<ncase> cases = {
      {1, {-3.0f}},
      {2, {1.0f, -2.0f, 3.0f, 4.0f}},
      {3, {2.0f, 0.0f, -1.0f, 0.5f, 3.0f, 0.0f, -4.0f, 1.0f, 1.0f}},
      {4, {1, 2, 3, 4, -5, 6, -7, 8, 9, -10, 11, 12, 0, 0, 0, 1}},
      {5, {0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto n = static_cast<size_t>(c.n);
    float exact = 0.0f;
    for (size_t j = 0; j < n; ++j) {
      float s = 0.0f;
      for (size_t i = 0; i < n; ++i) s += std::abs(c.b[i * n + j]);
      exact = std::max(exact, s);
    }
    std::vector<float> x(n), w(n), y(n);
    std::vector<int32_t> iw(n);
    sparse_lu::mc41a_state state;
    int32_t kase = 0, products = 0;
    float est = -1.0f;
    for (;;) {
      sparse_lu::mc41a(c.n, kase, x, est, w, iw, state);
      if (kase == 0) break;
      ASSERT_LE(++products, 11) << c.n;
      for (size_t i = 0; i < n; ++i) {
        y[i] = 0.0f;
        for (size_t j = 0; j < n; ++j) y[i] += (kase == 1 ? c.b[i * n + j] : c.b[j * n + i]) * x[j];
      }
      x = y;
    }
    EXPECT_FLOAT_EQ(est, exact) << c.n;
    if (c.n == 1) {
      EXPECT_EQ(products, 1);
    }
  }
  int32_t kase = 0;
  float est = 7.0f;
  sparse_lu::mc41a_state state;
  sparse_lu::mc41a(0, kase, {}, est, {}, {}, state);
  EXPECT_EQ(kase, -1);
  EXPECT_EQ(est, 7.0f);
}

// Under debug option 24 the block substitution reports, for every non-triangular block it
// solves (last block first), the watched column (none set: column 0) relative to the
// block's first column; the transposed solve reports nothing.
TEST_F(Solve, WatchedColumnTraceNamesEachNonTriangularBlock) {
  lu_run run(sparse_matrices::economic(90, 2, 3, 0), 0);
  run_captured([&] { run.analyse_and_factorise(); });
  ASSERT_EQ(run.info(1), 0);
  const sparse_lu::keep_layout lay{run.n, run.n};
  const int32_t nb = run.keep[static_cast<size_t>(lay.kblock() + 3 - 1)];
  std::vector<std::string> expected;
  int32_t k1 = 1;
  for (int32_t jb = 1; jb <= nb; ++jb) {
    if (run.keep[static_cast<size_t>(lay.mblock() + 3 * jb - 1)] >= 0)
      expected.insert(expected.begin(), " MA48D. X0ImpDRelColNo=" + std::to_string(1 - k1));
    k1 += run.keep[static_cast<size_t>(lay.nblock() + 3 * jb - 1)];
  }
  ASSERT_GT(expected.size(), 1u);
  mzdebg::debg[mzdebg::trace_block_solve] = true;
  for (const bool trans : {false, true}) {
    const auto r = run_captured([&] { run.solve(test_rhs(run.n), 1, trans); });
    std::vector<std::string> got;
    for (const auto& l : r.lines)
      if (l.find("MA48D. X0ImpDRelColNo=") != std::string::npos) got.push_back(l);
    EXPECT_EQ(got, trans ? std::vector<std::string>{} : expected);
  }
}

namespace {

// A 4 x 4 matrix with a 2 x 2 block that is not triangular (columns 1, 2), a triangular
// part (columns 3, 4) and one entry above the block diagonal.
sparse_matrices::coo_matrix block_and_triangle() {
  sparse_matrices::coo_matrix m;
  m.n = 4;
  for (const auto& [r, c, v] : {std::tuple{1, 1, 4.0f}, {1, 2, 1.0f}, {1, 3, 0.5f}, {2, 1, 1.0f}, {2, 2, 3.0f},
                                {3, 3, 2.0f}, {3, 4, 1.0f}, {4, 4, 5.0f}})
    m.add(r, c, v);
  return m;
}

// The lines ma48c writes on the diagnostics unit for one JOB 4 solve at `level`.
std::string diagnostics_of(lu_run& run, const std::filesystem::path& file, int32_t unit, int32_t level,
                           kopa_test::outcome* terminal = nullptr) {
  std::string iomsg;
  EXPECT_EQ(unit_io::open(77, file.string(), unit_io::open_options{}, iomsg), 0) << iomsg;
  auto saved = run.controls;
  run.controls.i(2) = unit;
  run.controls.i(3) = level;
  const auto r = run_captured([&] { EXPECT_EQ(run.solve(test_rhs(run.n), 4).status, 0); });
  if (terminal) *terminal = r;
  run.controls = saved;
  EXPECT_EQ(unit_io::close(77, false), 0);
  return kopa_test::read_file(file);
}

}  // namespace

// The entry and exit diagnostics on unit ICNTL(2): none with the default controls, none
// at print level 2 or without a unit; at level 3 the lists cut to 10 entries and only the
// first column of each block, at level 4 everything.
TEST_F(Solve, DiagnosticsGoToTheDiagnosticsUnitAboveLevelTwo) {
  lu_run run(block_and_triangle(), 0);
  run.analyse_and_factorise();
  ASSERT_EQ(run.info(1), 0);
  const auto file = dir_ / "ma48c.txt";
  kopa_test::outcome terminal;
  EXPECT_EQ(diagnostics_of(run, file, 0, 0, &terminal), "");
  EXPECT_THAT(terminal.out, Not(HasSubstr("MA48C with")));
  EXPECT_EQ(diagnostics_of(run, file, 0, 4, &terminal), "");
  EXPECT_THAT(terminal.out, Not(HasSubstr("MA48C with")));
  EXPECT_EQ(diagnostics_of(run, file, 77, 2), "");
  const std::string everything = diagnostics_of(run, file, 77, 4);
  EXPECT_EQ(everything,
      "\n"
      " Entering MA48C with\n"
      " M =       4     N =       4     LA =      16      JOB = 4\n"
      "   TRANS = F      No. of blocks =      2\n"
      "   CNTL(5)    =   5.0000E-01\n"
      "   ICNTL(1:3) =      0    77     4\n"
      "   ICNTL(5)   =    128\n"
      "   ICNTL(9)   =     10\n"
      " Permuted matrix by blocks\n"
      " Diagonal blocks\n"
      " Block     1\n"
      " Column    1  1.0000E+00    2  4.0000E+00    1\n"
      " Column    2  3.0000E+00    2  1.0000E+00    1\n"
      " Block     2\n"
      " Column    3  2.0000E+00    3\n"
      " Column    4  5.0000E+00    4  1.0000E+00    3\n"
      " Off-diagonal entries\n"
      " Block     1\n"
      " Column    1\n"
      " Column    2\n"
      " Block     2\n"
      " Column    3  5.0000E-01    1\n"
      " Column    4\n"
      " Factorized matrix by blocks\n"
      " Block     1\n"
      " Column    1 of L  2.5000E-01    1  1.0000E+00    2\n"
      " Column    2 of U -2.5000E-01    1\n"
      " Column    2 of L  3.6364E-01    2\n"
      " Full block\n"
      " Row indices\n"
      "\n"
      " Column pivoting information\n"
      "\n"
      " Reals by columns\n"
      "\n"
      " Contents of KEEP array\n"
      " Positions of original rows in the permuted matrix\n"
      "     1     2     3     4\n"
      " Positions of columns of permuted matrix in original matrix \n"
      "     1     2     3     4\n"
      " Pointer information from KEEP\n"
      " IPTRD =     1     3     5     6     8\n"
      " IPTRO =     8     8     8     9     9\n"
      " IPTRL =     4     6     0     0\n"
      " IPTRU =     2     5     0     0\n"
      " Block structure information from KEEP\n"
      " NBLOCK (order blocks) =\n"
      "             2     2\n"
      " MBLOCK (triangular flag and number packed rows) =\n"
      "             2    -2\n"
      " KBLOCK (position of beginning of block) =\n"
      "             2     0\n"
      " RHS =    8.4147E-01  9.9166E-01  6.7546E-01  4.1581E-02\n"
      "\n"
      " Leaving MA48C with INFO(1) =     0\n"
      " ERROR =  3.0053E-08  0.0000E+00  3.3090E-07\n"
      " X =      9.3853E-02  2.9927E-01  3.3357E-01  8.3161E-03\n");
  // Level 3: the first column of each block only, with a line saying so.
  const std::string first_columns = diagnostics_of(run, file, 77, 3);
  EXPECT_THAT(first_columns, HasSubstr(" Only first column of up to 10 blocks printed\n Diagonal blocks\n Block     1\n"
                                       " Column    1  1.0000E+00    2  4.0000E+00    1\n Block     2\n"
                                       " Column    3  2.0000E+00    3\n Off-diagonal entries\n"));
  EXPECT_THAT(first_columns, HasSubstr(" Column    1 of L  2.5000E-01    1  1.0000E+00    2\n Full block\n"));
  EXPECT_THAT(first_columns, Not(HasSubstr(" Column    2")));
  EXPECT_THAT(first_columns, Not(HasSubstr(" Column    4")));
  EXPECT_THAT(first_columns, HasSubstr(" Leaving MA48C with INFO(1) =     0\n"));

  // Lists cut to their first 10 entries at level 3, whole at level 4: the 24 entries of X
  // take two lines, and five.
  fresh();
  lu_run big(sparse_matrices::economic(24, 1), 0);
  big.analyse_and_factorise();
  ASSERT_EQ(big.info(1), 0);
  for (const auto& [level, lines] : {std::pair{3, 2}, {4, 5}}) {
    const std::string text = diagnostics_of(big, file, 77, level);
    const auto at = text.find(" X =    ");
    ASSERT_NE(at, std::string::npos) << level;
    EXPECT_EQ(std::count(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), '\n'), lines) << level;
  }
}
