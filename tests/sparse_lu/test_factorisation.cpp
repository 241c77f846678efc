// The factorisation driver: its argument stops with their texts, triangular factors
// (no factor area, the block table restored), the refusals of JOB 2 and of the simulated
// failures, and, through the whole chain of analysis, factorisation and solve, the
// generated matrices of every family against a dense solve.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/mzdebg.h"
#include "core/qdbas1.h"
#include "lu_fixture.h"
#include "lu_pipeline.h"

using kopa_test::expect_captured_stop;
using kopa_test::run_captured;
using namespace lu_pipeline;
using testing::HasSubstr;
using testing::Not;

class Factorisation : public LuTest {
 protected:
  static int64_t kblock(const lu_run& r) { return sparse_lu::keep_layout{r.n, r.n}.kblock(); }
};

// Bad arguments stop the run as an internal error with their texts; the length and the
// job are printed first.
TEST_F(Factorisation, ArgumentStops) {
  struct scase {
    int32_t m, ne_change, job, capacity_change;
    const char* text;
    const char* printed;
  };
  const std::vector<scase> cases = {
      {0, 0, 1, 0, "E-Expect M and N > 0", ""},
      {10, -1000, 1, 0, "E-Expect NE > 0", ""},
      {10, 0, 1, -1, "E-Expect LA >= 2*NE", "LA=$LA, NE=$NE"},
      {10, 0, 4, 0, "E-Unexpected JOB", "JOB=4"},
      {10, 0, 0, 0, "E-Unexpected JOB", "JOB=0"},
  };
  for (const auto& c : cases) {
    fresh();
    auto mat = lu_pipeline::shuffled_triangular(10, 1);
    const auto ne = static_cast<int32_t>(mat.entries());
    lu_run run(mat, 0);
    if (c.capacity_change != 0) {
      mzmnz::allmnz2("d", 2 * ne + c.capacity_change, 2 * ne + c.capacity_change, 2 * ne, run.errmes);
    }
    const int32_t given_ne = std::max(0, ne + c.ne_change);
    int32_t job = c.job;
    std::vector<float> w(10);
    std::vector<int32_t> iw(40);
    const auto r = expect_captured_stop([&] {
      sparse_lu::lhs_workspace workspace(mzmnz::mzmnz_vars, growth);
      sparse_lu::ma48bg(workspace, c.m, 10, given_ne, job, run.jcn(), run.keep, run.controls, w, iw, run.info, mzdebg::debg,
                        run.errmes);
    });
    EXPECT_EQ(r.exit_code, 4) << c.text;
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_THAT(r.out, HasSubstr("(ERROR RETURN FROM ROUTINE:MA48BG)"));
    std::string printed = c.printed;
    if (const auto p = printed.find("$LA"); p != std::string::npos)
      printed.replace(p, 3, std::to_string(2 * ne - 1));
    if (const auto p = printed.find("$NE"); p != std::string::npos) printed.replace(p, 3, std::to_string(ne));
    if (!printed.empty()) {
      EXPECT_THAT(r.out, HasSubstr(printed));
    }
  }
}

// A matrix of triangular blocks only: no factor area, every column's L and U pointers 0,
// the rank n, INFO(4) at least 2 NE, the block count back in its place.
TEST_F(Factorisation, TriangularBlocksNeedNoFactors) {
  lu_run run(lu_pipeline::shuffled_triangular(30, 2), 0);
  run.analyse();
  ASSERT_EQ(run.info(1), 0);
  const int32_t nb = run.keep[static_cast<size_t>(kblock(run) + 3 - 1)];
  run.keep[static_cast<size_t>(sparse_lu::keep_layout{30, 30}.iptrl())] = 99;  // a stale pointer
  run.factorise();
  EXPECT_EQ(run.info(1), 0);
  EXPECT_EQ(run.info(5), 30);
  EXPECT_GE(run.info(4), 2 * run.ne);
  EXPECT_EQ(run.keep[static_cast<size_t>(kblock(run) + 3 - 1)], nb);
  const sparse_lu::keep_layout lay{30, 30};
  for (int64_t j = 1; j <= 30; ++j) {
    EXPECT_EQ(run.keep[static_cast<size_t>(lay.iptrl() + j - 1)], 0);
    EXPECT_EQ(run.keep[static_cast<size_t>(lay.iptru() + j - 1)], 0);
  }
}

// Duplicate entries are added into one position: the solution is that of the summed matrix.
TEST_F(Factorisation, DuplicatesAreAdded) {
  auto mat = lu_pipeline::shuffled_triangular(20, 3);
  auto summed = mat;
  // Split each of the first five entries in two halves given apart.
  for (size_t k = 0; k < 5; ++k) {
    const float half = mat.value[k] / 2;
    mat.value[k] = half;
    mat.add(mat.row[k], mat.col[k], half);
  }
  lu_run run(mat, 0);
  run.analyse_and_factorise();
  ASSERT_EQ(run.info(1), 0);
  const auto b = test_rhs(20);
  lu_run::solution s;
  run_captured([&] { s = run.solve(b, 3); });
  EXPECT_LT(relative_error(s.x, dense_solve(summed, b)), 1e-5);
}

// Refusals without factorising: JOB 2 with a triangular block whose diagonal is at or
// below the tolerance, and the simulated failures of debug options 31 (JOB 2) and 33
// (reuse mode, whose JOB reads 1 afterwards).
TEST_F(Factorisation, RefusalsGiveMinusSeven) {
  struct rcase {
    int32_t debug_option, job, job_after;
    const char* message;
  };
  for (const rcase c :
       {rcase{0, 2, 2, ""}, rcase{mzdebg::pretend_failure_job2, 2, 2, "debg_loc(31). Pretending MA48BG failed (JOB=2)"},
        rcase{mzdebg::pretend_failure_reuse, 81, 1, "debg_loc(33). Pretending MA48BG failed (ReuseJob1)"}}) {
    fresh();
    auto mat = lu_pipeline::shuffled_triangular(15, 4);
    if (c.debug_option == 0) {
      // One pivot of the triangular form falls to the tolerance.
      for (size_t k = 0; k < mat.value.size(); ++k)
        if (mat.value[k] > 1.0f) {
          mat.value[k] = 0.0f;
          break;
        }
    } else {
      mzdebg::debg[static_cast<size_t>(c.debug_option)] = true;
    }
    lu_run run(mat, 0);
    run.analyse();
    ASSERT_GE(run.info(1), 0);
    int32_t job_after = 0;
    const auto r = run_captured([&] { job_after = run.factorise(c.job); });
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(run.info(1), -7) << c.debug_option;
    EXPECT_EQ(job_after, c.job_after);
    if (*c.message) {
      EXPECT_THAT(r.out, HasSubstr(c.message));
    }
  }
}

namespace {

struct family_case {
  const char* name;
  sparse_matrices::coo_matrix mat;
};

std::vector<family_case> family_cases() {
  return {
      {"sage", sparse_matrices::sage_lhs(3, 2, 2, 1)},
      {"economic", sparse_matrices::economic(60, 1)},
      {"economic, many blocks", sparse_matrices::economic(90, 2, 3, 0)},
      {"circuit", sparse_matrices::circuit(80, 3)},
      {"convection-diffusion, one block", sparse_matrices::convection_diffusion(8, 4)},
  };
}

// The number of diagonal blocks and of non-triangular ones after the analysis.
std::pair<int32_t, int32_t> block_counts(const lu_run& r) {
  const sparse_lu::keep_layout lay{r.n, r.n};
  const int32_t nb = r.keep[static_cast<size_t>(lay.kblock() + 3 - 1)];
  int32_t full = 0;
  for (int32_t jb = 1; jb <= nb; ++jb)
    if (r.keep[static_cast<size_t>(lay.mblock() + 3 * jb - 1)] >= 0) ++full;
  return {nb, full};
}

}  // namespace

// Every family through analysis, factorisation and solve, both orientations: JOB 1 close
// to the dense solve, JOB 3 refined to a single-precision backward error, JOB 4 with a
// small error estimate; the block table is restored and INFO(4) covers 2 NE.
TEST_F(Factorisation, FamiliesSolveAgainstDense) {
  bool many_blocks = false, one_block = false;
  for (const auto& c : family_cases()) {
    SCOPED_TRACE(c.name);
    fresh();
    lu_run run(c.mat, 0);
    run_captured([&] { run.analyse_and_factorise(); });
    ASSERT_EQ(run.info(1), 0);
    const auto [nb, full] = block_counts(run);
    many_blocks = many_blocks || (nb > 3 && full > 1);
    one_block = one_block || (nb == 1 && full == 1);
    EXPECT_GE(run.info(4), 2 * run.ne);
    EXPECT_EQ(run.info(5), run.n);
    const auto b = test_rhs(run.n);
    for (const bool trans : {false, true}) {
      SCOPED_TRACE(trans ? "transposed" : "plain");
      const auto exact = dense_solve(run.mat, b, trans);
      ASSERT_FALSE(exact.empty());
      std::vector<lu_run::solution> s(5);
      run_captured([&] {
        for (int32_t job = 1; job <= 4; ++job) s[static_cast<size_t>(job)] = run.solve(b, job, trans);
      });
      for (int32_t job = 1; job <= 4; ++job) {
        EXPECT_EQ(s[static_cast<size_t>(job)].status, 0) << job;
        EXPECT_LT(relative_error(s[static_cast<size_t>(job)].x, exact), 1e-3) << job;
      }
      EXPECT_LT(s[3].error[0] + s[3].error[1], 1e-6f);
      EXPECT_LT(relative_error(s[3].x, exact), 1e-4);
      EXPECT_GT(s[4].error[2], 0.0f);
      EXPECT_LT(s[4].error[2], 1e-2f);
    }
  }
  EXPECT_TRUE(many_blocks);
  EXPECT_TRUE(one_block);
}

// A numerically singular matrix is factorised all the same: status 2 from the
// rank-deficient block, the rank one short. (The economic family's copied share row is
// left out: its elimination leaves a rounding residue above the zero tolerance.)
TEST_F(Factorisation, RankDeficientBlockGivesStatusTwo) {
  for (const auto& c : family_cases()) {
    if (std::string(c.name) == "economic") continue;
    SCOPED_TRACE(c.name);
    fresh();
    lu_run run(sparse_matrices::numerically_singular(c.mat, 5), 0);
    run_captured([&] { run.analyse(); });
    ASSERT_GE(run.info(1), 0);
    run_captured([&] { run.factorise(); });
    EXPECT_EQ(run.info(1), 2);
    EXPECT_EQ(run.info(5), run.n - 1);
  }
}

// A workspace that starts at the analysis's minimum grows several times during the
// factorisation, and the factors, the block table and the solutions are those of a
// workspace large enough from the start, bit for bit.
TEST_F(Factorisation, SeveralGrowthsGiveTheSameFactors) {
  int grew_several = 0, resumed = 0;  // families whose workspace grew twice or more, and after a suspension
  for (const auto& c : family_cases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<float>> x;
    std::vector<std::vector<int32_t>> keeps;
    std::vector<std::vector<float>> factors;
    std::vector<std::string> outs;
    for (const bool small : {false, true}) {
      fresh();
      qdbas1_variables.increasemmnzratema48 = "slow    ";
      mzdebg::debg[mzdebg::reallocation_times] = true;
      lu_run run(c.mat, small ? 0 : 40 * c.mat.entries() + 10000);
      const auto r = run_captured([&] {
        run.analyse_and_factorise();
        x.push_back(run.solve(test_rhs(run.n), 3).x);
      });
      ASSERT_EQ(run.info(1), 0);
      outs.push_back(r.out);
      keeps.push_back(run.keep);
      // The placed values (the factor area's unused slots keep the fills of the workspace).
      const auto newne = run.keep[static_cast<size_t>(sparse_lu::keep_layout{run.n, run.n}.iptro() + run.n)] - 1;
      factors.emplace_back(run.a().begin(), run.a().begin() + newne);
      if (small && mzmnz::mzmnz_vars.numnwalnz >= 2) ++grew_several;
      if (small && r.out.find(" reallocations of MMNZ etc in MA48BG") != std::string::npos) ++resumed;
    }
    EXPECT_EQ(keeps[0], keeps[1]);
    ASSERT_EQ(x[0].size(), x[1].size());
    for (size_t i = 0; i < x[0].size(); ++i) EXPECT_EQ(bits(x[0][i]), bits(x[1][i])) << i;
    const size_t common = std::min(factors[0].size(), factors[1].size());
    for (size_t i = 0; i < common; ++i) EXPECT_EQ(bits(factors[0][i]), bits(factors[1][i])) << i;
    EXPECT_THAT(outs[0], Not(HasSubstr(" reallocations of MMNZ etc in MA48BG")));
  }
  EXPECT_GE(grew_several, 3);
  EXPECT_GE(resumed, 3);
}

// The factorisation hands its figures back in INFO: the blocks' LU entry counts and the
// processor seconds of its growths and dense multiplies; the run's records of them are its
// caller's to fill.
TEST_F(Factorisation, FiguresGoToInfoNotToTheRecords) {
  lu_run run(sparse_matrices::trade(400, 1), 0);
  qdbas1_variables.increasemmnzratema48 = "slow    ";
  run_captured([&] { run.analyse_and_factorise(); });
  ASSERT_EQ(run.info(1), 0);
  EXPECT_GT(mzmnz::mzmnz_vars.numnwalnz, 0);
  EXPECT_GT(run.info.counts.totnzludiag, 0);
  EXPECT_GT(run.info.counts.maxnzludiag, 0);
  EXPECT_GE(run.info.counts.maxnzludiagblocknumber, 1);
  EXPECT_GE(run.info.growth_seconds, 0.0f);
  EXPECT_EQ(mzma48b1.totnzludiag, 0);
  EXPECT_EQ(mzma48b1.maxnzludiag, 0);
  EXPECT_EQ(tsgemmcpu.totalsgemmcpu, 0.0f);
  EXPECT_EQ(qdbas1_variables.totalcpuforreallocatesma48, 0.0f);
}

// The reuse mode does not grow on a suspension: it asks for a fresh decomposition
// (INFO(1) -7 and the message), JOB reads 1, and the block's numbering is global again.
TEST_F(Factorisation, ReuseModeWithTooLittleSpaceAsksForARedo) {
  qdbas1_variables.increasemmnzratema48 = "slow    ";
  lu_run run(sparse_matrices::convection_diffusion(12, 6), 0);
  run_captured([&] { run.analyse(); });
  ASSERT_EQ(run.info(1), 0);
  const auto keep_before = run.keep;
  const std::vector<int32_t> irn_before(run.irn().begin(), run.irn().begin() + run.ne);
  int32_t job_after = 0;
  mzdebg::debg[mzdebg::reallocation_times] = true;
  const auto r = run_captured([&] { job_after = run.factorise(81); });
  EXPECT_EQ(run.info(1), -7);
  EXPECT_EQ(job_after, 1);
  EXPECT_THAT(r.out, HasSubstr(" Since JOB=1, will redo LU from scratch rather than increasing MMNZ."));
  EXPECT_THAT(r.out, Not(HasSubstr(" reallocations of MMNZ etc in MA48BG")));
  const sparse_lu::keep_layout lay{run.n, run.n};
  for (int64_t k = lay.iptrd() + 1; k <= lay.iptro() + run.n + 1; ++k)
    EXPECT_EQ(run.keep[static_cast<size_t>(k - 1)], keep_before[static_cast<size_t>(k - 1)]) << k;
  EXPECT_TRUE(std::equal(irn_before.begin(), irn_before.end(), run.irn().begin()));
}

// A refactorisation with the pivots of an earlier factorisation refuses values under
// which those pivots have lost their stability (the diagonal, where the first values had
// their pivots, shrunk a millionfold): INFO(1) is -7, the request for a fresh analysis,
// and the fresh analysis and factorisation of the new values solve them with a backward
// error at single-precision level (the shrunk matrix is too ill-conditioned for a
// forward-error check).
TEST_F(Factorisation, UnstableReusedPivotsAskForAFreshAnalysis) {
  const auto mat = sparse_matrices::circuit(300, 3);
  lu_run run(mat, 0);
  run_captured([&] { run.analyse_and_factorise(); });
  ASSERT_EQ(run.info(1), 0);
  auto shrunk = mat;
  for (size_t k = 0; k < shrunk.value.size(); ++k)
    if (shrunk.row[k] == shrunk.col[k]) shrunk.value[k] *= 1.0e-6;
  const auto load_values = [&] { std::copy(shrunk.value.begin(), shrunk.value.end(), run.a().begin()); };
  load_values();
  run_captured([&] { run.factorise(2); });
  EXPECT_EQ(run.info(1), -7);

  run.mat = shrunk;
  load_values();
  std::copy(mat.row.begin(), mat.row.end(), run.irn().begin());
  std::copy(mat.col.begin(), mat.col.end(), run.jcn().begin());
  run_captured([&] { run.analyse_and_factorise(); });
  ASSERT_EQ(run.info(1), 0);
  lu_run::solution s;
  run_captured([&] { s = run.solve(test_rhs(run.n), 3); });
  EXPECT_EQ(s.status, 0);
  EXPECT_LT(s.error[0] + s.error[1], 1e-6f);
}
