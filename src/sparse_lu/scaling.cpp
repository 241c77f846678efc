#include "sparse_lu/scaling.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/column_view.h"
#include "core/fortran_format.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "sparse_lu/sparse_lu_services.h"

namespace mc19b {
mc19b_t mc19b_vars;
}  // namespace mc19b

namespace {

const state_registry::registrar reg{state_registry::rank::sparse_lu, "mc19b", [] { mc19b::mc19b_vars.reset(); }};

constexpr int32_t max_iterations = 100;
constexpr float smin = 0.1f;  // the iterations end when the weighted sum of squares <= smin * ne

using model_tables::at;

// The workspace of the least-squares solve, each part 1-based over rows or columns.
struct scaling_work {
  std::span<float> rowcount, colcount;  // entries per row and column (at least 1)
  std::span<float> colvalue, direction;  // accumulated column values and the search direction
  std::span<float> rowstart;             // the initial row values
};

// The matrix of ne entries, rows 1 .. m, columns 1 .. n.
struct coordinate_matrix {
  int32_t m, n, ne;
  std::span<const float> a;
  std::span<const int32_t> irn, icn;
  // Entry k takes part: non-zero and inside the matrix.
  bool counts(int32_t k) const {
    const int32_t i = irn[at(k)], j = icn[at(k)];
    return a[at(k)] != 0.0f && i >= 1 && i <= m && j >= 1 && j <= n;
  }
  // The entry k lies outside the matrix.
  bool outside(int32_t k) const {
    const int32_t i = irn[at(k)], j = icn[at(k)];
    return i < 1 || i > m || j < 1 || j > n;
  }
};

// Counts the entries of every row and column and sums the logarithms of their magnitudes
// into r and c (all cleared first); a non-zero entry outside the matrix is handed to
// on_outside(k) instead.
template <class OnOutside>
void gather(const coordinate_matrix& x, std::span<float> r, std::span<float> c, const scaling_work& wk,
            OnOutside on_outside) {
  std::fill_n(r.begin(), x.m, 0.0f);
  std::fill_n(c.begin(), x.n, 0.0f);
  std::fill_n(wk.rowcount.begin(), x.m, 0.0f);
  std::fill_n(wk.colcount.begin(), x.n, 0.0f);
  for (int32_t k = 1; k <= x.ne; ++k) {
    if (x.a[at(k)] == 0.0f) continue;
    if (x.outside(k)) {
      on_outside(k);
      continue;
    }
    const auto i = at(x.irn[at(k)]), j = at(x.icn[at(k)]);
    const float g = std::log(std::fabs(x.a[at(k)]));
    wk.rowcount[i] += 1.0f;
    wk.colcount[j] += 1.0f;
    r[i] += g;
    c[j] += g;
  }
}

// With the counts and the logarithm sums of gather in place, the logarithms of the
// scaling factors into r and c.
//
// The normal equations of min sum (g(i,j) - rho(i) - gamma(j))^2 are M rho + E gamma = sigma
// and E' rho + N gamma = tau (M, N the row and column counts, E the pattern, sigma and tau
// the row and column sums of g). The rows are eliminated, rho = M^-1 (sigma - E gamma),
// and the columns' system (N - E' M^-1 E) gamma = tau - E' M^-1 sigma is solved by
// conjugate gradients preconditioned by N: every iteration is one row step (M^-1 E p)
// and one column step (E' of it). The factors are r = -rho, c = -gamma.
void least_squares(const coordinate_matrix& x, std::span<float> r, std::span<float> c, const scaling_work& wk) {
  auto each_entry = [&](auto f) {
    for (int32_t k = 1; k <= x.ne; ++k)
      if (x.counts(k)) f(at(x.irn[at(k)]), at(x.icn[at(k)]));
  };
  const auto m = static_cast<size_t>(x.m), n = static_cast<size_t>(x.n);
  for (size_t i = 0; i < m; ++i) {
    wk.rowcount[i] = std::max(wk.rowcount[i], 1.0f);
    wk.rowstart[i] = r[i] / wk.rowcount[i];
  }
  // The residual of the column equations at gamma = 0, kept in c.
  for (size_t j = 0; j < n; ++j) {
    wk.colcount[j] = std::max(wk.colcount[j], 1.0f);
    wk.colvalue[j] = 0.0f;
  }
  each_entry([&](size_t i, size_t j) { c[j] -= wk.rowstart[i]; });
  auto weighted_squares = [&] {
    double s = 0.0;
    for (size_t j = 0; j < n; ++j) s += double{c[j]} * c[j] / wk.colcount[j];
    return s;
  };
  double rz = weighted_squares();
  for (size_t j = 0; j < n; ++j) wk.direction[j] = c[j] / wk.colcount[j];
  const double tolerance = double{smin} * x.ne;
  for (int32_t iteration = 0; iteration < max_iterations && rz > tolerance; ++iteration) {
    // Row step: E p into r, then p' (N - E' M^-1 E) p, then r = M^-1 E p.
    std::fill_n(r.begin(), m, 0.0f);
    each_entry([&](size_t i, size_t j) { r[i] += wk.direction[j]; });
    double curvature = 0.0;
    for (size_t j = 0; j < n; ++j) curvature += double{wk.colcount[j]} * wk.direction[j] * wk.direction[j];
    for (size_t i = 0; i < m; ++i) {
      curvature -= double{r[i]} * r[i] / wk.rowcount[i];
      r[i] /= wk.rowcount[i];
    }
    if (curvature <= 0.0) break;
    // Column step: the new column values and residual.
    const auto alpha = static_cast<float>(rz / curvature);
    for (size_t j = 0; j < n; ++j) {
      wk.colvalue[j] += alpha * wk.direction[j];
      c[j] -= alpha * wk.colcount[j] * wk.direction[j];
    }
    each_entry([&](size_t i, size_t j) { c[j] += alpha * r[i]; });
    const double rz_next = weighted_squares();
    const auto beta = static_cast<float>(rz_next / rz);
    for (size_t j = 0; j < n; ++j) wk.direction[j] = c[j] / wk.colcount[j] + beta * wk.direction[j];
    rz = rz_next;
  }
  // rho = rowstart - M^-1 E gamma; r = -rho, c = -gamma.
  std::fill_n(r.begin(), m, 0.0f);
  each_entry([&](size_t i, size_t j) { r[i] += wk.colvalue[j]; });
  for (size_t i = 0; i < m; ++i) r[i] = r[i] / wk.rowcount[i] - wk.rowstart[i];
  for (size_t j = 0; j < n; ++j) c[j] = -wk.colvalue[j];
}

constexpr std::string_view short_arrays = "E-Arrays shorter than the sizes given";

bool shorter(std::span<const float> s, int64_t k) { return static_cast<int64_t>(s.size()) < k; }
bool shorter(std::span<const int32_t> s, int64_t k) { return static_cast<int64_t>(s.size()) < k; }

// The smallest and the largest factor with the first position of each.
void report_range(std::string_view what, std::string_view label, std::span<const float> f) {
  const auto lo = std::min_element(f.begin(), f.end()), hi = std::max_element(f.begin(), f.end());
  auto position = [&](auto it) { return m_str::str_from_int(static_cast<int32_t>(it - f.begin()) + 1); };
  qd_output::qd_to_out('t', 0, " [Equation ", what, " scalings vary from ", m_str::str_from_re(*lo), " (", label, " ",
                       position(lo), ") to ", m_str::str_from_re(*hi), " (", label, " ", position(hi), ").]");
}

}  // namespace

namespace sparse_lu {

void mc29a(int32_t m, int32_t n, int32_t ne, std::span<const float> a, std::span<const int32_t> irn,
           std::span<const int32_t> icn, std::span<float> r, std::span<float> c, std::span<float> w, int32_t lp,
           int32_t& ifail) {
  ifail = m < 1 || n < 1 ? -1 : ne < 1 ? -2 : 0;
  if (ifail != 0) {
    if (lp >= 1) {
      qd_output::qd_to_out('u', lp, "");
      qd_output::qd_to_out('u', lp, "**** Error return from MC29A ****");
      qd_output::qd_to_out('u', lp, "IFAIL =", fortran_format::write_int(ifail, "I3"));
    }
    return;
  }
  std::string errmes;
  if (shorter(a, ne) || shorter(irn, ne) || shorter(icn, ne) || shorter(r, m) || shorter(c, n) ||
      shorter(w, 2 * int64_t{m} + 3 * int64_t{n}))
    stops::stop(stops::routine{"MC29A"}, errmes, short_arrays, stops::error_class::program);
  const auto mm = static_cast<size_t>(m), nn = static_cast<size_t>(n);
  const scaling_work wk{w.subspan(0, mm), w.subspan(mm, nn), w.subspan(mm + nn, nn), w.subspan(mm + 2 * nn, nn),
                        w.subspan(mm + 3 * nn, mm)};
  const coordinate_matrix x{m, n, ne, a, irn, icn};
  gather(x, r, c, wk, [](int32_t) {});
  least_squares(x, r, c, wk);
}

void mc19ax(int32_t n, int32_t na, std::span<const float> a, std::span<const int32_t> irn,
            std::span<const int32_t> icn, std::span<float> r, std::span<float> c, std::span<float> w,
            std::string& errmes) {
  int32_t& ifail = mc19b::mc19b_vars.ifail;
  auto report = [&] { qd_output::qd_to_out('t', 0, "\\\\n Error return ", m_str::str_from_int(ifail), " from MC19."); };
  if (n < 1) {
    ifail = 1;
    report();
    return;
  }
  ifail = 0;
  const int32_t entries = std::max(na, 0);
  if (shorter(a, entries) || shorter(irn, entries) || shorter(icn, entries) || shorter(r, n) || shorter(c, n) ||
      shorter(w, 5 * int64_t{n}))
    stops::stop(stops::routine{"MC19AX"}, errmes, short_arrays, stops::error_class::program);
  const auto nn = static_cast<size_t>(n);
  const scaling_work wk{w.subspan(0, nn), w.subspan(nn, nn), w.subspan(2 * nn, nn), w.subspan(3 * nn, nn),
                        w.subspan(4 * nn, nn)};
  const coordinate_matrix x{n, n, entries, a, irn, icn};
  gather(x, r, c, wk, [&](int32_t k) {
    qd_output::qd_to_out('t', 0, " MC19 ERROR. ELEMENT", fortran_format::write_int(k, "I5"), " IS IN ROW",
                         fortran_format::write_int(irn[at(k)], "I5"), " AND COL",
                         fortran_format::write_int(icn[at(k)], "I5"));
    ifail = 3;
  });
  if (ifail == 3) {
    report();
    return;
  }
  if (entries < 1) return;
  least_squares(x, r, c, wk);
}

void mzsim2(std::span<const bool> debg, int32_t mmnrow, int32_t totrow, int32_t lhsnz, int32_t dsimrw, int32_t mmnz,
            int32_t mmnz1, int32_t mmnz2, int32_t kstepa, int32_t kmstsl, int32_t ksinta, int32_t dscal,
            std::span<float> rscal, std::span<float> cscal, std::span<float> eqcoef, std::span<const int32_t> eqrow,
            std::span<const int32_t> eqcol, std::span<float> simrw, std::string& errmes) {
  static constexpr std::string_view rname = "MZSIM2";
  qd_callinfo::trace_scope trace(rname);
  if (totrow < 0 || lhsnz < 0 || totrow > mmnrow || totrow > dscal || lhsnz > std::min({mmnz, mmnz1, mmnz2}) ||
      5 * int64_t{totrow} > dsimrw ||
      debg.size() <= std::max({mzdebg::older_scaling, mzdebg::scaling_extremes, mzdebg::print_scaling_factors}) ||
      shorter(rscal, totrow) || shorter(cscal, totrow) || shorter(eqcoef, lhsnz) || shorter(eqrow, lhsnz) ||
      shorter(eqcol, lhsnz) || shorter(simrw, 5 * int64_t{totrow}))
    stops::stop(stops::routine{"MZSIM2"}, errmes, short_arrays, stops::error_class::program);
  qdaprw("before scaling equations in MZSIM2", "", errmes);
  if (debg[mzdebg::older_scaling]) {
    mc19ax(totrow, lhsnz, eqcoef, eqrow, eqcol, rscal, cscal, simrw, errmes);
  } else {
    int32_t ifail = 0;
    mc29a(totrow, totrow, lhsnz, eqcoef, eqrow, eqcol, rscal, cscal, simrw, 0, ifail);
    if (ifail < 0) {
      qd_output::qd_to_out('t', 0, " \\\\n Error scaling the LHS.");
      stops::stop(stops::routine{"MZSIM2"}, errmes, "E-Error scaling LHS", stops::error_class::program);
    }
  }
  const auto rows = static_cast<size_t>(totrow);
  const auto row_factors = rscal.first(rows), column_factors = cscal.first(rows);
  for (float& f : row_factors) f = std::exp(f);
  for (float& f : column_factors) f = std::exp(f);
  // An entry outside the matrix (reported by mc19ax) has no factors and stays as it is.
  for (size_t k = 0; k < static_cast<size_t>(lhsnz); ++k) {
    const int32_t i = eqrow[k], j = eqcol[k];
    if (i >= 1 && i <= totrow && j >= 1 && j <= totrow) eqcoef[k] = (row_factors[at(i)] * eqcoef[k]) * column_factors[at(j)];
  }
  if (debg[mzdebg::scaling_extremes] && totrow >= 1) {
    report_range("row", "row", row_factors);
    report_range("column", "col", column_factors);
  }
  if (debg[mzdebg::print_scaling_factors] && kstepa == 1 && kmstsl == 1 && ksinta == 1) {
    const auto list = [&](std::span<const float> factors) {
      if (sparse_lu_services.qdtoar) sparse_lu_services.qdtoar('t', 0, factors, 1, totrow, 1, errmes);
    };
    qd_output::qd_to_out('t', 0, "\\\\n RSCAL values:");
    list(row_factors);
    qd_output::qd_to_out('t', 0, "\\\\n CSCAL values:");
    list(column_factors);
  }
  qdaprw("after scaling the equations", "", errmes);
}

}  // namespace sparse_lu
