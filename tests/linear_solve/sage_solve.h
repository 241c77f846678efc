// sage's left-hand side of the standard closure, taken from the equations in the workspace
// (the endogenous columns, numbered in variable order), with the right-hand side of the
// example's shocks; and that matrix factorised as the pass driver would hand it down: as it
// is or transposed, scaled or not, in a pass_system whose work vectors the fixture owns.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "../support/lu_records.h"
#include "../sparse_lu/lu_pipeline.h"
#include "../support/sage_system.h"
#include "core/mzdebg.h"
#include "lhs_of_closure.h"
#include "linear_solve/pass_system.h"
#include "residual_fixture.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/factorisation.h"
#include "work_vectors.h"
#include "model_program/run_context.h"

namespace kopa_test {

class SageSolveTest : public SageSystemTest {
 protected:
  sparse_matrices::coo_matrix lhs;  // totrow x totrow
  std::vector<float> shock_rhs;     // minus the shocked columns times their shocks

  // The left-hand side and the shocks' right-hand side of the loaded system.
  void take_lhs() {
    const auto m = lhs_of_closure::lhs();
    ASSERT_EQ(m.cols, m.rows) << "the closure leaves a square left-hand side";
    lhs = {};
    lhs.n = m.rows;
    lhs.row = m.row;
    lhs.col = m.col;
    lhs.value = m.value;
    shock_rhs.assign(static_cast<size_t>(lhs.n), 0.0f);
    const auto& mzmnz_vars = mzmnz::mzmnz_vars;
    for (const auto& [v, component, value] : sage_system::loaded::example_shocks) {
      const auto col = static_cast<int32_t>(sage_linear::first_column(equations, v)) + component - 1;
      for (int32_t p = kvinc5.colptr(col); p < kvinc5.colptr(col + 1); ++p)
        shock_rhs[static_cast<size_t>(mzmnz_vars.eqrow.data()[static_cast<size_t>(p - 1)] - 1)] -=
            mzmnz_vars.eqcoef.data()[static_cast<size_t>(p - 1)] * value;
    }
  }

  // The arrays a pass_system views.
  struct owned {
    std::vector<int32_t> keep;
    std::vector<float> rscal, cscal;
    work_vectors work;
  } arrays;

  // The left-hand side factorised by the sparse LU in the workspace: transposed first when
  // `transpose`, then scaled by rows and columns when `scaled` (factors far from 1 and
  // different for rows and columns).
  linear_solve::pass_system factorise(bool transpose, bool scaled) {
    const int32_t n = lhs.n;
    const auto ne = static_cast<int32_t>(lhs.entries());
    const auto un = static_cast<size_t>(n);
    auto& o = arrays;
    o.rscal.assign(un, 1.0f);
    o.cscal.assign(un, 1.0f);
    if (scaled)
      for (size_t i = 0; i < un; ++i) {
        o.rscal[i] = std::ldexp(1.0f, static_cast<int>(i % 7) - 3) * 1.3f;
        o.cscal[i] = std::ldexp(1.0f, 2 - static_cast<int>(i % 5)) * 0.7f;
      }
    const int32_t cap = std::max<int32_t>(8 * ne, 1000);
    std::string e;
    mzmnz::allmnz2("d", cap, cap, cap, e);
    auto& mzmnz_vars = mzmnz::mzmnz_vars;
    for (size_t k = 0; k < static_cast<size_t>(ne); ++k) {
      const int32_t r = transpose ? lhs.col[k] : lhs.row[k], c = transpose ? lhs.row[k] : lhs.col[k];
      mzmnz_vars.eqrow.data()[k] = r;
      mzmnz_vars.eqcol.data()[k] = c;
      mzmnz_vars.eqcoef.data()[k] =
          o.rscal[static_cast<size_t>(r - 1)] * lhs.value[k] * o.cscal[static_cast<size_t>(c - 1)];
    }
    o.keep.assign(static_cast<size_t>(sparse_lu::keep_layout::allocated(n)), 0);
    linear_solve::pass_system s;
    sparse_lu::ma48i(s.controls, mzdebg::debg);
    const auto la = static_cast<size_t>(mzmnz_vars.mmnz48);
    std::span<float> a(mzmnz_vars.eqcoef.data().data(), la);
    std::span<int32_t> irn(mzmnz_vars.eqrow.data().data(), la),
        jcn(mzmnz_vars.eqcol.data().data(), static_cast<size_t>(ne));
    std::vector<int32_t> lindepj;
    sparse_lu::lu_analysis analysis;
    ma48mod::ma48a_clean(n, n, ne, 1, static_cast<int32_t>(la), a, irn, jcn, o.keep, s.controls, s.info, lindepj, analysis,
                         kopa_test::run_reuse());
    EXPECT_GE(s.info(1), 0) << "analysis";
    std::vector<float> fw(un);
    std::vector<int32_t> fiw(4 * un);
    int32_t job = 1;
    auto workspace = kopa_test::run_workspace();
    s.views = sparse_lu::ma48bg(workspace, n, n, ne, job, jcn, o.keep, s.controls, fw, fiw, s.info, mzdebg::debg, e);
    EXPECT_EQ(s.info(1), 0) << "factorisation";

    s.totrow = n;
    s.totcol = kvinc1.totcol;
    const auto nvc = static_cast<size_t>(kvinc1.numcvc);
    s.run.endcmp = std::span<const int32_t>(kvinc1.endcmp.data()).first(nvc);
    s.run.cvctp = std::span<const std::string>(kvinc1.cvctp.data()).first(nvc);
    s.run.names = run_context_of_run().pass_run().names;
    s.lhsnz = s.lhnzor = ne;
    s.keep = o.keep;
    s.use48 = true;
    s.ludecomposetranspose = transpose;
    s.scaleq = scaled;
    s.rscal = o.rscal;
    s.cscal = o.cscal;
    o.work.attach(n, s);
    s.records.accuracy = run_accuracy();
    return s;
  }

  // x of LHS x = b in double precision.
  std::vector<double> exact(const std::vector<float>& b) const { return lu_pipeline::dense_solve(lhs, b); }
};

}  // namespace kopa_test
