// The whole sparse LU on one matrix in the left-hand-side workspace: the matrix loaded
// into eqcoef/eqrow/eqcol, the analysis, the factorisation and solves, with a dense
// double-precision solve to check the answers against.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../support/lu_records.h"
#include "../support/sparse_matrices.h"
#include "core/mzdebg.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/factor_storage.h"
#include "sparse_lu/factorisation.h"
#include "sparse_lu/mzmnz.h"
#include "sparse_lu/solve.h"

namespace lu_pipeline {

using sparse_matrices::coo_matrix;

// One matrix through analysis, factorisation and solves.
struct lu_run {
  coo_matrix mat;
  int32_t n = 0, ne = 0;
  std::vector<int32_t> keep;
  sparse_lu::ma48_controls controls;
  sparse_lu::ma48_info info;
  std::vector<int32_t> lindepj;
  sparse_lu::lu_analysis analysis;
  std::string errmes;

  // Loads the matrix into a fresh workspace of `capacity` entries (at least 2 NE).
  lu_run(coo_matrix m, int64_t capacity) : mat(std::move(m)) {
    n = mat.n;
    ne = static_cast<int32_t>(mat.entries());
    const auto cap = static_cast<int32_t>(std::max<int64_t>(capacity, 2 * int64_t{ne}));
    mzmnz::allmnz2("p", cap, cap, cap, errmes);
    auto& mzmnz_vars = mzmnz::mzmnz_vars;
    for (int32_t k = 0; k < ne; ++k) {
      mzmnz_vars.eqcoef.data()[static_cast<size_t>(k)] = mat.value[static_cast<size_t>(k)];
      mzmnz_vars.eqrow.data()[static_cast<size_t>(k)] = mat.row[static_cast<size_t>(k)];
      mzmnz_vars.eqcol.data()[static_cast<size_t>(k)] = mat.col[static_cast<size_t>(k)];
    }
    keep.assign(static_cast<size_t>(sparse_lu::keep_layout::allocated(n)), 0);
    sparse_lu::ma48i(controls, mzdebg::debg);
  }
  std::span<float> a() const { return std::span<float>(mzmnz::mzmnz_vars.eqcoef.data()).first(la()); }
  std::span<int32_t> irn() const { return std::span<int32_t>(mzmnz::mzmnz_vars.eqrow.data()).first(la()); }
  std::span<int32_t> jcn() const { return std::span<int32_t>(mzmnz::mzmnz_vars.eqcol.data()).first(static_cast<size_t>(ne)); }
  size_t la() const { return static_cast<size_t>(mzmnz::mzmnz_vars.mmnz48); }

  void analyse() {
    ma48mod::ma48a_clean(n, n, ne, 1, static_cast<int32_t>(la()), a(), irn(), jcn(), keep, controls, info, lindepj, analysis,
                         kopa_test::run_reuse());
  }
  // Factorises with `job`; returns the job as it reads afterwards.
  int32_t factorise(int32_t job = 1) {
    std::vector<float> w(static_cast<size_t>(n));
    std::vector<int32_t> iw(4 * static_cast<size_t>(n));
    auto workspace = kopa_test::run_workspace();
    sparse_lu::ma48bg(workspace, n, n, ne, job, jcn(), keep, controls, w, iw, info, mzdebg::debg, errmes);
    return job;
  }
  void analyse_and_factorise() {
    analyse();
    ASSERT_GE(info(1), 0) << "analysis";
    factorise();
  }

  // One solve; the result and its errors.
  struct solution {
    std::vector<float> x;
    std::array<float, 3> error{-1.0f, -1.0f, -1.0f};
    int32_t status = 0;
    std::vector<float> rhs_after;
  };
  solution solve(const std::vector<float>& b, int32_t job, bool trans = false) {
    solution s;
    s.x.assign(static_cast<size_t>(n), 0.0f);
    s.rhs_after = b;
    std::vector<float> w(4 * static_cast<size_t>(n));
    std::vector<int32_t> iw(static_cast<size_t>(n));
    sparse_lu::ma48_info sinfo;
    sparse_lu::ma48c(n, n, trans, job, static_cast<int32_t>(la()), a(), irn(), keep, controls, s.rhs_after, s.x,
                     s.error, w, iw, sinfo, mzdebg::debg);
    s.status = sinfo(1);
    return s;
  }
};

// x of D x = b for the n x n row-major matrix D in double precision by Gaussian
// elimination with partial pivoting; empty when D is singular.
inline std::vector<double> dense_solve(std::vector<double> d, std::vector<double> x, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    size_t p = k;
    for (size_t i = k + 1; i < n; ++i)
      if (std::abs(d[i * n + k]) > std::abs(d[p * n + k])) p = i;
    if (d[p * n + k] == 0.0) return {};
    if (p != k) {
      for (size_t j = 0; j < n; ++j) std::swap(d[k * n + j], d[p * n + j]);
      std::swap(x[k], x[p]);
    }
    for (size_t i = k + 1; i < n; ++i) {
      const double f = d[i * n + k] / d[k * n + k];
      if (f == 0.0) continue;
      for (size_t j = k; j < n; ++j) d[i * n + j] -= f * d[k * n + j];
      x[i] -= f * x[k];
    }
  }
  for (size_t k = n; k-- > 0;) {
    double s = x[k];
    for (size_t j = k + 1; j < n; ++j) s -= d[k * n + j] * x[j];
    x[k] = s / d[k * n + k];
  }
  return x;
}

// x of A x = b (A' x = b when trans) for a matrix in coordinate form; empty when A is
// singular.
inline std::vector<double> dense_solve(const coo_matrix& m, const std::vector<float>& b, bool trans = false) {
  const auto n = static_cast<size_t>(m.n);
  std::vector<double> d(n * n, 0.0);
  for (size_t k = 0; k < m.row.size(); ++k) {
    auto r = static_cast<size_t>(m.row[k] - 1), c = static_cast<size_t>(m.col[k] - 1);
    if (trans) std::swap(r, c);
    d[r * n + c] += m.value[k];
  }
  return dense_solve(std::move(d), std::vector<double>(b.begin(), b.end()), n);
}

// The largest |x - exact| over the largest |exact|.
inline double relative_error(const std::vector<float>& x, const std::vector<double>& exact) {
  double e = 0.0, s = 0.0;
  for (size_t i = 0; i < exact.size(); ++i) {
    e = std::max(e, std::abs(static_cast<double>(x[i]) - exact[i]));
    s = std::max(s, std::abs(exact[i]));
  }
  return s > 0.0 ? e / s : e;
}

// A right-hand side with entries in [-1, 1], the same for the same n.
inline std::vector<float> test_rhs(int32_t n) {
  std::vector<float> b(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) b[static_cast<size_t>(i)] = static_cast<float>(std::sin(1.0 + 0.7 * i));
  return b;
}

// An upper triangular matrix of order n (diagonal dominant, a few entries above it),
// given with its rows and columns shuffled, so that the analysis finds triangular blocks
// only.
inline coo_matrix shuffled_triangular(int32_t n, uint64_t seed) {
  std::mt19937_64 g(seed);
  std::vector<int32_t> p(static_cast<size_t>(n)), q(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) p[static_cast<size_t>(i)] = q[static_cast<size_t>(i)] = i + 1;
  std::shuffle(p.begin(), p.end(), g);
  std::shuffle(q.begin(), q.end(), g);
  coo_matrix m;
  m.n = n;
  for (int32_t i = 1; i <= n; ++i) {
    m.add(p[static_cast<size_t>(i - 1)], q[static_cast<size_t>(i - 1)], static_cast<float>(2.0 + (g() % 100) / 50.0));
    for (int32_t k = 0; k < 3; ++k) {
      const auto j = static_cast<int32_t>(i + 1 + static_cast<int32_t>(g() % static_cast<uint64_t>(n)));
      if (j <= n) m.add(p[static_cast<size_t>(i - 1)], q[static_cast<size_t>(j - 1)], -static_cast<float>((g() % 100) / 100.0));
    }
  }
  sparse_matrices::detail::deduplicate(m);
  return m;
}

}  // namespace lu_pipeline
