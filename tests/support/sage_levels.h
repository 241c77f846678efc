// The levels model of sage, in double precision: its equations as functions of the levels
// of all variables, calibrated to a base data set, and a Newton solve for given exogenous
// values. The exact solution against which the linearised equations and the simulation
// methods are checked.
//
// A point is the vector of the levels of all variable components, in the column order of
// the linearised equations (variables x .. cpi in their numbering, each column-major);
// `walras` is held as its ordinary value. The coordinates of a point are 100 ln(level) for
// the percentage-change variables and the level for walras: in them the derivative of
// each equation's form (below) is the coefficient of the linearised equation.
//
// Each levels equation is written in the form whose total differential is its linearised
// equation (left side minus right side):
//   E_x    100 (ln X(f,j) - ln ALPHA(f,j) - ln P(j) - ln Y(j) + ln W(f))
//   E_z    100 (ln Z(i,j) - ln BETA(i,j) - ln P(j) - ln Y(j) + ln P(i))
//   E_p    100 (ln P(j) + ln A(j) - SUM_f ALPHA (ln W(f) - ln ALPHA) - SUM_i BETA (ln P(i) - ln BETA))
//   E_pp   100 (ln PP(c) - ln T(c) - ln P(c))
//   E_d    100 (ln D(c,u) - ln GAMMA(c,u) - ln E(u) + ln PP(c))
//   E_e    100 (ln E(u) - ln THETA(u) - ln ETOT)
//   E_etot 100 (ETOT - SUM_f W(f) XBAR(f) - SUM_c,u (T(c) - 1) P(c) D(c,u) - WALRAS)
//   E_y    100 P(c) (Y(c) - SUM_j Z(c,j) - SUM_u D(c,u))
//   E_w    100 W(f) (SUM_j X(f,j) - XBAR(f))
//   E_cpi  100 (ln CPI - SUM_c CSHR(c) ln PP(c))
// The base point has basic and factor prices 1: quantities equal the base values, PP = T =
// POWTAX, E(u) the user's purchases, ETOT their sum, XBAR the factor totals; A and CPI are
// calibrated so that zero profit and the numeraire hold (A(j) = PROD ALPHA^-ALPHA
// PROD BETA^-BETA, CPI = PROD POWTAX^CSHR).
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sage_levels {

// sage's data: set sizes and VINT(COM,COM), VFAC(FAC,COM), VFIN(COM,FIN), POWTAX(COM),
// column-major, as the store holds them.
struct data {
  int32_t n = 0, f = 0, u = 0;
  std::vector<float> vint, vfac, vfin, powtax;
};

// Solves the dense system a x = b (a column-major, m by m) by Gaussian elimination with
// partial pivoting; nothing when a pivot is below 1e-12 times the largest entry.
inline std::optional<std::vector<double>> solve_dense(std::vector<double> a, std::vector<double> b) {
  const size_t m = b.size();
  double largest = 0.0;
  for (const double v : a) largest = std::max(largest, std::abs(v));
  auto at = [&](size_t r, size_t c) -> double& { return a[r + c * m]; };
  for (size_t k = 0; k < m; ++k) {
    size_t piv = k;
    for (size_t r = k + 1; r < m; ++r)
      if (std::abs(at(r, k)) > std::abs(at(piv, k))) piv = r;
    if (!(std::abs(at(piv, k)) > 1e-12 * largest)) return std::nullopt;
    if (piv != k) {
      for (size_t c = 0; c < m; ++c) std::swap(at(k, c), at(piv, c));
      std::swap(b[k], b[piv]);
    }
    for (size_t r = k + 1; r < m; ++r) {
      const double l = at(r, k) / at(k, k);
      if (l == 0.0) continue;
      for (size_t c = k; c < m; ++c) at(r, c) -= l * at(k, c);
      b[r] -= l * b[k];
    }
  }
  for (size_t k = m; k-- > 0;) {
    double s = b[k];
    for (size_t c = k + 1; c < m; ++c) s -= at(k, c) * b[c];
    b[k] = s / at(k, k);
  }
  return b;
}

// The variables by number (1-based, as in the model).
enum var : int32_t { x = 1, z, p, pp, y, w, d, e, etot, walras, a, t, xbar, cpi };
inline constexpr int32_t variable_count = 14;

class model {
 public:
  explicit model(const data& base) : n_(base.n), f_(base.f), u_(base.u) {
    // Components of each variable and of each equation, from their arguments.
    const int64_t n = n_, f = f_, u = u_;
    const std::array<int64_t, variable_count> vsize{f * n, n * n, n, n, n, f, n * u, u, 1, 1, n, n, f, 1};
    const std::array<int64_t, 10> esize{f * n, n * n, n, n, n * u, u, 1, n, f, 1};
    for (size_t k = 0; k < vsize.size(); ++k) vstart_[k + 1] = vstart_[k] + vsize[k];
    for (size_t k = 0; k < esize.size(); ++k) estart_[k + 1] = estart_[k] + esize[k];

    auto vint = [&](int64_t i, int64_t j) { return static_cast<double>(base.vint[ix(i, j, n)]); };
    auto vfac = [&](int64_t k, int64_t j) { return static_cast<double>(base.vfac[ix(k, j, f)]); };
    auto vfin = [&](int64_t c, int64_t k) { return static_cast<double>(base.vfin[ix(c, k, n)]); };
    auto powtax = [&](int64_t c) { return static_cast<double>(base.powtax[ix(c, 1, n)]); };
    alpha_.assign(static_cast<size_t>(f * n), 0.0);
    beta_.assign(static_cast<size_t>(n * n), 0.0);
    gamma_.assign(static_cast<size_t>(n * u), 0.0);
    theta_.assign(static_cast<size_t>(u), 0.0);
    cshr_.assign(static_cast<size_t>(n), 0.0);
    std::vector<double> spend(static_cast<size_t>(u), 0.0);
    double total = 0.0;
    for (int64_t k = 1; k <= u; ++k)
      for (int64_t c = 1; c <= n; ++c) {
        spend[static_cast<size_t>(k - 1)] += powtax(c) * vfin(c, k);
        cshr_[static_cast<size_t>(c - 1)] += powtax(c) * vfin(c, k);
      }
    for (const double s : spend) total += s;
    for (int64_t j = 1; j <= n; ++j) {
      double vout = 0.0;
      for (int64_t i = 1; i <= n; ++i) vout += vint(i, j);
      for (int64_t k = 1; k <= f; ++k) vout += vfac(k, j);
      for (int64_t i = 1; i <= n; ++i) beta_[ix(i, j, n)] = vint(i, j) / vout;
      for (int64_t k = 1; k <= f; ++k) alpha_[ix(k, j, f)] = vfac(k, j) / vout;
    }
    for (int64_t k = 1; k <= u; ++k) {
      theta_[static_cast<size_t>(k - 1)] = spend[static_cast<size_t>(k - 1)] / total;
      for (int64_t c = 1; c <= n; ++c) gamma_[ix(c, k, n)] = powtax(c) * vfin(c, k) / spend[static_cast<size_t>(k - 1)];
    }
    for (auto& s : cshr_) s /= total;

    // The base point.
    base_.assign(static_cast<size_t>(columns()), 1.0);
    double tax_sum = 0.0;
    for (int64_t j = 1; j <= n; ++j) {
      double sales = 0.0, lna = 0.0;
      for (int64_t k = 1; k <= f; ++k) {
        at(base_, x, k, j) = vfac(k, j);
        lna -= xlogx(alpha_[ix(k, j, f)]);
      }
      for (int64_t i = 1; i <= n; ++i) {
        at(base_, z, i, j) = vint(i, j);
        lna -= xlogx(beta_[ix(i, j, n)]);
        sales += vint(j, i);
      }
      for (int64_t k = 1; k <= u; ++k) {
        at(base_, d, j, k) = vfin(j, k);
        sales += vfin(j, k);
        tax_sum += (powtax(j) - 1.0) * vfin(j, k);
      }
      at(base_, y, j) = sales;
      at(base_, pp, j) = at(base_, t, j) = powtax(j);
      at(base_, a, j) = std::exp(lna);
    }
    double factor_sum = 0.0, lncpi = 0.0;
    for (int64_t k = 1; k <= f; ++k) {
      double s = 0.0;
      for (int64_t j = 1; j <= n; ++j) s += vfac(k, j);
      at(base_, xbar, k) = s;
      factor_sum += s;
    }
    for (int64_t k = 1; k <= u; ++k) at(base_, e, k) = spend[static_cast<size_t>(k - 1)];
    for (int64_t c = 1; c <= n; ++c) lncpi += cshr_[static_cast<size_t>(c - 1)] * std::log(powtax(c));
    at(base_, etot) = factor_sum + tax_sum;
    at(base_, walras) = 0.0;
    at(base_, cpi) = std::exp(lncpi);
  }

  int64_t rows() const { return estart_.back(); }
  int64_t columns() const { return vstart_.back(); }
  // 0-based column of component (i, j) of variable v.
  int64_t column(int32_t v, int64_t i = 1, int64_t j = 1) const {
    return vstart_[static_cast<size_t>(v - 1)] + (i - 1) + (j - 1) * first_extent(v);
  }
  // Number of components of variable v.
  int64_t components(int32_t v) const { return vstart_[static_cast<size_t>(v)] - vstart_[static_cast<size_t>(v - 1)]; }
  bool exogenous(int64_t col) const {
    for (const auto& [out, in] : swaps_) {
      if (col == out) return false;
      if (col == in) return true;
    }
    for (const int32_t v : {a, t, xbar, cpi})
      if (col >= vstart_[static_cast<size_t>(v - 1)] && col < vstart_[static_cast<size_t>(v)]) return true;
    return false;
  }
  // The closure with exogenous column `out` endogenous and endogenous column `in`
  // exogenous instead.
  void swap(int64_t out, int64_t in) { swaps_.emplace_back(out, in); }
  bool percentage(int64_t col) const { return col != column(walras); }
  const std::vector<double>& base() const { return base_; }

  // The equations' forms at a point, one per row.
  std::vector<double> residuals(const std::vector<double>& v) const {
    const int64_t n = n_, f = f_, u = u_;
    std::vector<double> r;
    r.reserve(static_cast<size_t>(rows()));
    auto lv = [&](int32_t var_, int64_t i = 1, int64_t j = 1) { return std::log(get(v, var_, i, j)); };
    for (int64_t j = 1; j <= n; ++j)
      for (int64_t k = 1; k <= f; ++k)
        r.push_back(100.0 * (lv(x, k, j) - std::log(alpha_[ix(k, j, f)]) - lv(p, j) - lv(y, j) + lv(w, k)));
    for (int64_t j = 1; j <= n; ++j)
      for (int64_t i = 1; i <= n; ++i)
        r.push_back(100.0 * (lv(z, i, j) - std::log(beta_[ix(i, j, n)]) - lv(p, j) - lv(y, j) + lv(p, i)));
    for (int64_t j = 1; j <= n; ++j) {
      double s = lv(p, j) + lv(a, j);
      for (int64_t k = 1; k <= f; ++k) {
        const double al = alpha_[ix(k, j, f)];
        if (al > 0.0) s -= al * (lv(w, k) - std::log(al));
      }
      for (int64_t i = 1; i <= n; ++i) {
        const double be = beta_[ix(i, j, n)];
        if (be > 0.0) s -= be * (lv(p, i) - std::log(be));
      }
      r.push_back(100.0 * s);
    }
    for (int64_t c = 1; c <= n; ++c) r.push_back(100.0 * (lv(pp, c) - lv(t, c) - lv(p, c)));
    for (int64_t k = 1; k <= u; ++k)
      for (int64_t c = 1; c <= n; ++c)
        r.push_back(100.0 * (lv(d, c, k) - std::log(gamma_[ix(c, k, n)]) - lv(e, k) + lv(pp, c)));
    for (int64_t k = 1; k <= u; ++k) r.push_back(100.0 * (lv(e, k) - std::log(theta_[static_cast<size_t>(k - 1)]) - lv(etot)));
    {
      double s = get(v, etot) - get(v, walras);
      for (int64_t k = 1; k <= f; ++k) s -= get(v, w, k) * get(v, xbar, k);
      for (int64_t k = 1; k <= u; ++k)
        for (int64_t c = 1; c <= n; ++c) s -= (get(v, t, c) - 1.0) * get(v, p, c) * get(v, d, c, k);
      r.push_back(100.0 * s);
    }
    for (int64_t c = 1; c <= n; ++c) {
      double s = get(v, y, c);
      for (int64_t j = 1; j <= n; ++j) s -= get(v, z, c, j);
      for (int64_t k = 1; k <= u; ++k) s -= get(v, d, c, k);
      r.push_back(100.0 * get(v, p, c) * s);
    }
    for (int64_t k = 1; k <= f; ++k) {
      double s = -get(v, xbar, k);
      for (int64_t j = 1; j <= n; ++j) s += get(v, x, k, j);
      r.push_back(100.0 * get(v, w, k) * s);
    }
    {
      double s = lv(cpi);
      for (int64_t c = 1; c <= n; ++c) s -= cshr_[static_cast<size_t>(c - 1)] * lv(pp, c);
      r.push_back(100.0 * s);
    }
    return r;
  }

  // The point with column `col` moved by `h` in its coordinate.
  std::vector<double> moved(std::vector<double> v, int64_t col, double h) const {
    auto& x_ = v[static_cast<size_t>(col)];
    x_ = percentage(col) ? x_ * std::exp(h / 100.0) : x_ + h;
    return v;
  }

  // The derivatives of the equations' forms with respect to the coordinates of the given
  // columns, by central differences: rows x cols.size(), column-major.
  std::vector<double> jacobian(const std::vector<double>& v, const std::vector<int64_t>& cols, double h = 1e-4) const {
    const auto m = static_cast<size_t>(rows());
    std::vector<double> jac(m * cols.size());
    for (size_t k = 0; k < cols.size(); ++k) {
      const auto up = residuals(moved(v, cols[k], h)), down = residuals(moved(v, cols[k], -h));
      for (size_t r = 0; r < m; ++r) jac[r + k * m] = (up[r] - down[r]) / (2.0 * h);
    }
    return jac;
  }

  std::vector<int64_t> endogenous_columns() const {
    std::vector<int64_t> cols;
    for (int64_t c = 0; c < columns(); ++c)
      if (!exogenous(c)) cols.push_back(c);
    return cols;
  }

  // Newton's method on the endogenous coordinates from `start` (whose exogenous levels are
  // kept), until the largest residual is below `tolerance`; nothing when it does not get
  // there in `iterations` steps or the Jacobian is singular.
  std::optional<std::vector<double>> solve(std::vector<double> v, double tolerance = 1e-10, int iterations = 30) const {
    const auto cols = endogenous_columns();
    for (int it = 0; it < iterations; ++it) {
      const auto r = residuals(v);
      if (largest(r) < tolerance) return v;
      std::vector<double> minus(r.size());
      for (size_t k = 0; k < r.size(); ++k) minus[k] = -r[k];
      const auto step = solve_dense(jacobian(v, cols), minus);
      if (!step) return std::nullopt;
      for (size_t k = 0; k < cols.size(); ++k) v = moved(std::move(v), cols[k], (*step)[k]);
    }
    return largest(residuals(v)) < tolerance ? std::optional(v) : std::nullopt;
  }

  static double largest(const std::vector<double>& r) {
    double m = 0.0;
    for (const double x_ : r) m = std::max(m, std::abs(x_));
    return m;
  }

  // The data at a point: VINT = P Z, VFAC = W X, VFIN = P D, POWTAX = T, in single
  // precision (what the product updates make of the base data on the way to the point).
  data data_at(const std::vector<double>& v) const {
    data out{n_, f_, u_, {}, {}, {}, {}};
    for (int64_t j = 1; j <= n_; ++j)
      for (int64_t i = 1; i <= n_; ++i) out.vint.push_back(static_cast<float>(get(v, p, i) * get(v, z, i, j)));
    for (int64_t j = 1; j <= n_; ++j)
      for (int64_t k = 1; k <= f_; ++k) out.vfac.push_back(static_cast<float>(get(v, w, k) * get(v, x, k, j)));
    for (int64_t k = 1; k <= u_; ++k)
      for (int64_t c = 1; c <= n_; ++c) out.vfin.push_back(static_cast<float>(get(v, p, c) * get(v, d, c, k)));
    for (int64_t c = 1; c <= n_; ++c) out.powtax.push_back(static_cast<float>(get(v, t, c)));
    return out;
  }

  double get(const std::vector<double>& v, int32_t var_, int64_t i = 1, int64_t j = 1) const {
    return v[static_cast<size_t>(column(var_, i, j))];
  }
  double& at(std::vector<double>& v, int32_t var_, int64_t i = 1, int64_t j = 1) const {
    return v[static_cast<size_t>(column(var_, i, j))];
  }

 private:
  static size_t ix(int64_t i, int64_t j, int64_t n1) { return static_cast<size_t>((i - 1) + (j - 1) * n1); }
  static double xlogx(double s) { return s > 0.0 ? s * std::log(s) : 0.0; }
  int64_t first_extent(int32_t v) const {
    switch (v) {
      case x: case w: case xbar: return f_;
      case e: return u_;
      case etot: case walras: case cpi: return 1;
      default: return n_;
    }
  }

  int32_t n_, f_, u_;
  std::array<int64_t, variable_count + 1> vstart_{};
  std::array<int64_t, 11> estart_{};
  std::vector<double> alpha_, beta_, gamma_, theta_, cshr_, base_;
  std::vector<std::pair<int64_t, int64_t>> swaps_;  // (exogenous made endogenous, endogenous made exogenous)
};

// The exact levels solution of the example's shocks (xbar("fac1") 10 per cent, a("com2")
// 5, t("com3") -5, or the power `tax` of its start); nothing when Newton's method does not
// get there.
inline std::optional<std::vector<double>> example_solution(const model& m, double tax = 0.95) {
  auto start = m.base();
  m.at(start, xbar, 1) *= 1.10;
  m.at(start, a, 2) *= 1.05;
  m.at(start, t, 3) *= tax;
  return m.solve(start);
}

// The exact solution of the example's shocks with the purchaser prices held at or above
// `floor`: each commodity whose price would fall below it keeps the price at the floor and
// its tax power gives way, until no price is below the floor (the commodities at the floor
// in `held`). Nothing when Newton's method does not get there.
inline std::optional<std::vector<double>> floor_solution(model m, double floor, std::vector<int64_t>& held,
                                                         double tax = 0.95) {
  held.clear();
  auto solved = example_solution(m, tax);
  for (int round = 0; solved && round < 4; ++round) {
    bool changed = false;
    for (int64_t c = 1; c <= m.components(pp); ++c)
      if (m.get(*solved, pp, c) < floor && std::find(held.begin(), held.end(), c) == held.end()) {
        held.push_back(c);
        m.swap(m.column(t, c), m.column(pp, c));
        changed = true;
      }
    if (!changed) return solved;
    auto start = *solved;
    for (const int64_t c : held) m.at(start, pp, c) = floor;
    solved = m.solve(start);
  }
  return std::nullopt;
}

}  // namespace sage_levels
