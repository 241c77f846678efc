// The Newton errors of sage's equations: the base point and its shares, kept from the
// start of the simulation, and the residuals of the levels equations.
#include "sage/newton_errors.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/state_registry.h"
#include "core/stops.h"
#include "sage/equation_data.h"
#include "sage/linearised_equations.h"

namespace sage_newton {

namespace {

// The base point: ln of every base level (walras: its level), and the shares.
struct base_point {
  // Turned on as the last step of calibrate and in take_base_values once the lists are filled;
  // base_values and errors stop while it is false.
  bool set = false;
  // Kept with the lists so that errors can rebuild the column and row layout without the current
  // data.
  int32_t ncom = 0, nfac = 0, nfin = 0;
  std::vector<double> ln_level;                  // per column
  // Shares in column-major layout: alpha and beta are the factor and input shares in the costs of
  // industry j, gamma the share of commodity c in the spending of buyer u, theta the share of
  // buyer u in all spending, cshr the share of commodity c in it.
  std::vector<double> alpha, beta, gamma, theta, cshr;
  void reset() { *this = base_point{}; }
  // The lists sized for the counts and the number of columns, zero.
  void size_parts(int64_t ncolumns) {
    // calibrate relies on the zeros: it accumulates into cshr, and it never assigns the logs of p
    // and w, so both prices have a base level of 1.
    const auto n = static_cast<size_t>(ncom), f = static_cast<size_t>(nfac), u = static_cast<size_t>(nfin);
    ln_level.assign(static_cast<size_t>(ncolumns), 0.0);
    alpha.assign(f * n, 0.0);
    beta.assign(n * n, 0.0);
    gamma.assign(n * u, 0.0);
    theta.assign(u, 0.0);
    cshr.assign(n, 0.0);
  }
  // The lists in their order on the list of values.
  std::array<std::vector<double>*, 6> parts() { return {&ln_level, &alpha, &beta, &gamma, &theta, &cshr}; }
  // Must keep the same order as the overload above: base_values writes through this one and
  // take_base_values reads back through the other.
  std::array<const std::vector<double>*, 6> parts() const {
    return {&ln_level, &alpha, &beta, &gamma, &theta, &cshr};
  }
};
// The one base point shared by all functions below; calibrate and take_base_values replace it,
// base_values and errors only read it.
base_point base;
const state_registry::registrar reg{state_registry::rank::sage, "sage_newton", [] { base.reset(); }};

const stops::routine rn{"SAGE_NEWTON"};

// Turns 1-based (i, j) into a 0-based column-major position, n1 being the extent of the first
// argument: ix(2, 3, 4) = 1 + 2 * 4 = 9.
size_t ix(int64_t i, int64_t j, int64_t n1) { return static_cast<size_t>(i - 1 + (j - 1) * n1); }

// Column (0-based) of component (i, j) of variable v, in the data's layout.
class columns {
 public:
  // Holds a reference, so the equation_data must outlive this object.
  explicit columns(const sage_linear::equation_data& d) : d_(d) {}
  size_t at(int32_t v, int64_t i = 1, int64_t j = 1) const {
    // first_column is 1-based, hence the - 1. With two factors and two commodities x takes
    // positions 0 to 3, so z(1,2) is at 4 + 0 + 1 * 2 = 6.
    const int64_t first = sage_linear::first_column(d_, v) - 1;
    return static_cast<size_t>(first + (i - 1) + (j - 1) * extent(v));
  }

 private:
  // The extent of the first argument matters only when j exceeds 1, so variables with one argument
  // or none can share the default. A new variable with two arguments needs its own case here.
  int64_t extent(int32_t v) const {
    using namespace sage_linear::variables;
    switch (v) {
      case x: return d_.nfac;
      case z: case d: return d_.ncom;
      default: return 1;
    }
  }
  const sage_linear::equation_data& d_;
};

}  // namespace

// Takes the current data as the base point. With p and w at 1 the base quantities equal the data's
// values, so the logs of the flows serve directly as logs of x, z and d.
void calibrate(std::string& errmes) {
  using namespace sage_linear::variables;
  const sage_linear::equation_data d = sage_linear::current_equation_data(errmes);
  const int64_t n = d.ncom, f = d.nfac, u = d.nfin;
  const columns col(d);
  base.reset();
  base.ncom = d.ncom;
  base.nfac = d.nfac;
  base.nfin = d.nfin;
  base.size_parts(sage_linear::column_count(d));
  auto vint = [&](int64_t i, int64_t j) { return static_cast<double>(d.vint[ix(i, j, n)]); };
  auto vfac = [&](int64_t k, int64_t j) { return static_cast<double>(d.vfac[ix(k, j, f)]); };
  auto vfin = [&](int64_t c, int64_t k) { return static_cast<double>(d.vfin[ix(c, k, n)]); };
  auto powtax = [&](int64_t c) { return static_cast<double>(d.powtax[ix(c, 1, n)]); };
  auto& lv = base.ln_level;
  // A share of a zero total is 0; so is the log of a zero level (such a component never
  // enters a residual with a nonzero weight).
  auto ln = [](double v) { return v > 0.0 ? std::log(v) : 0.0; };
  auto share = [](double part, double whole) { return whole == 0.0 ? 0.0 : part / whole; };
  // This pass collects the spending of each buyer at purchaser prices, and cshr first holds plain
  // sums by commodity. They become shares only after total is known, so the two loops that follow
  // cannot change places.
  std::vector<double> spend(static_cast<size_t>(u), 0.0);
  double total = 0.0, tax_sum = 0.0, factor_sum = 0.0;
  for (int64_t k = 1; k <= u; ++k)
    for (int64_t c = 1; c <= n; ++c) {
      spend[static_cast<size_t>(k - 1)] += powtax(c) * vfin(c, k);
      base.cshr[static_cast<size_t>(c - 1)] += powtax(c) * vfin(c, k);
      tax_sum += (powtax(c) - 1.0) * vfin(c, k);
    }
  for (const double s : spend) total += s;
  for (auto& s : base.cshr) s = share(s, total);
  // Cost shares need the complete vout, so its two loops come before any share is taken. In the
  // loop over i, vint(i, j) is a cost of industry j while vint(j, i) is a sale of commodity j.
  for (int64_t j = 1; j <= n; ++j) {
    double vout = 0.0, sales = 0.0, lna = 0.0;
    for (int64_t i = 1; i <= n; ++i) vout += vint(i, j);
    for (int64_t k = 1; k <= f; ++k) vout += vfac(k, j);
    for (int64_t i = 1; i <= n; ++i) {
      const double b = base.beta[ix(i, j, n)] = share(vint(i, j), vout);
      // Builds ln a(j) as minus the sum of share times ln share, the value that makes the unit
      // cost equation hold at prices of 1. Two shares of 0.5 give ln 2, about 0.693.
      lna -= b * ln(b);
      lv[col.at(z, i, j)] = ln(vint(i, j));
      sales += vint(j, i);
    }
    for (int64_t k = 1; k <= f; ++k) {
      const double a_ = base.alpha[ix(k, j, f)] = share(vfac(k, j), vout);
      lna -= a_ * ln(a_);
      lv[col.at(x, k, j)] = ln(vfac(k, j));
    }
    for (int64_t k = 1; k <= u; ++k) {
      lv[col.at(sage_linear::variables::d, j, k)] = ln(vfin(j, k));
      sales += vfin(j, k);
    }
    // y comes from sales while the shares come from costs, so for positive flows the x and z
    // equations hold at the base only as far as the two totals agree.
    lv[col.at(y, j)] = ln(sales);
    // With p at 1 the purchaser price equals the power of the tax, so both logs are the same.
    lv[col.at(p_pp, j)] = lv[col.at(t, j)] = ln(powtax(j));
    lv[col.at(a, j)] = lna;
  }
  for (int64_t k = 1; k <= u; ++k) {
    base.theta[static_cast<size_t>(k - 1)] = share(spend[static_cast<size_t>(k - 1)], total);
    lv[col.at(e, k)] = ln(spend[static_cast<size_t>(k - 1)]);
    for (int64_t c = 1; c <= n; ++c)
      base.gamma[ix(c, k, n)] = share(powtax(c) * vfin(c, k), spend[static_cast<size_t>(k - 1)]);
  }
  for (int64_t k = 1; k <= f; ++k) {
    double s = 0.0;
    for (int64_t j = 1; j <= n; ++j) s += vfac(k, j);
    lv[col.at(xbar, k)] = ln(s);
    factor_sum += s;
  }
  double lncpi = 0.0;
  for (int64_t c = 1; c <= n; ++c) lncpi += base.cshr[static_cast<size_t>(c - 1)] * ln(powtax(c));
  // The same weighted sum of logs that errors subtracts, so the cpi equation starts with a zero
  // residual.
  lv[col.at(cpi)] = lncpi;
  lv[col.at(etot)] = ln(factor_sum + tax_sum);
  lv[col.at(walras)] = 0.0;
  base.set = true;
}

// Flattens the base point into three sizes followed by the lists in the order of parts(). Two
// commodities, one factor and one buyer give 3 + 24 columns + 11 shares = 38 values.
std::vector<double> base_values(std::string& errmes) {
  if (!base.set) stops::stop(rn, errmes, "E-Newton errors without a base point", stops::error_class::program);
  std::vector<double> out{static_cast<double>(base.ncom), static_cast<double>(base.nfac),
                          static_cast<double>(base.nfin)};
  for (const auto* part : base.parts()) out.insert(out.end(), part->begin(), part->end());
  return out;
}

void take_base_values(std::span<const double> values, std::string& errmes) {
  const sage_linear::equation_data d = sage_linear::current_equation_data(errmes);
  // Filled apart from base and moved over it at the end, so values that do not fit leave the
  // earlier base point as it was.
  base_point taken;
  taken.ncom = d.ncom;
  taken.nfac = d.nfac;
  taken.nfin = d.nfin;
  taken.size_parts(sage_linear::column_count(d));
  size_t size = 3;
  for (const auto* part : taken.parts()) size += part->size();
  // The length is compared first, so the three sizes are read only when they exist.
  const bool fits = values.size() == size && values[0] == static_cast<double>(d.ncom) &&
                    values[1] == static_cast<double>(d.nfac) && values[2] == static_cast<double>(d.nfin);
  if (!fits) stops::stop(rn, errmes, "E-Newton base point does not fit this model", stops::error_class::user);
  size_t next = 3;
  for (auto* part : taken.parts())
    for (double& v : *part) v = values[next++];
  taken.set = true;
  base = std::move(taken);
}

// Evaluates the levels equations at position, which has one entry per column without the Newton
// column. The residuals go out in the row order of the linearised equations, so the blocks below
// and their loops must keep that order.
void errors(std::span<const double> position, std::span<float> out, std::string& errmes) {
  using namespace sage_linear::variables;
  if (!base.set) stops::stop(rn, errmes, "E-Newton errors without a base point", stops::error_class::program);
  // Only the sizes are filled in and the data spans stay empty, which is enough for row_count and
  // the columns class.
  sage_linear::equation_data d;
  d.ncom = base.ncom;
  d.nfac = base.nfac;
  d.nfin = base.nfin;
  const int64_t n = d.ncom, f = d.nfac, u = d.nfin;
  if (position.size() != base.ln_level.size() || static_cast<int64_t>(out.size()) != sage_linear::row_count(d))
    stops::stop(rn, errmes, "E-Newton errors of other sizes than the base point", stops::error_class::program);
  const columns col(d);
  // ln of the current level (walras: the level itself) and the level.
  auto lv = [&](int32_t v, int64_t i = 1, int64_t j = 1) {
    const size_t k = col.at(v, i, j);
    // A position is 100 times the log change from the base: a base level of 50 at position 10
    // becomes 50 * exp(0.1), about 55.26.
    return base.ln_level[k] + position[k] / 100.0;
  };
  auto level = [&](int32_t v, int64_t i = 1, int64_t j = 1) { return std::exp(lv(v, i, j)); };
  auto ln = [](double v) { return v > 0.0 ? std::log(v) : 0.0; };
  size_t r = 0;
  auto put = [&](double value) { out[r++] = static_cast<float>(value); };
  // The equations in logs are scaled by 100, which cancels the division by 100 in lv, so the
  // residual moves with the positions by the coefficients 1, -1, -1 and 1 of e00001.
  for (int64_t j = 1; j <= n; ++j)
    for (int64_t k = 1; k <= f; ++k)
      put(100.0 * (lv(x, k, j) - ln(base.alpha[ix(k, j, f)]) - lv(p, j) - lv(y, j) + lv(w, k)));
  for (int64_t j = 1; j <= n; ++j)
    for (int64_t i = 1; i <= n; ++i)
      put(100.0 * (lv(z, i, j) - ln(base.beta[ix(i, j, n)]) - lv(p, j) - lv(y, j) + lv(p, i)));
  // Log of price times a(j) minus the log of unit cost. Zero shares are skipped, since the log of
  // a zero share does not exist.
  for (int64_t j = 1; j <= n; ++j) {
    double s = lv(p, j) + lv(a, j);
    for (int64_t k = 1; k <= f; ++k) {
      const double al = base.alpha[ix(k, j, f)];
      if (al > 0.0) s -= al * (lv(w, k) - std::log(al));
    }
    for (int64_t i = 1; i <= n; ++i) {
      const double be = base.beta[ix(i, j, n)];
      if (be > 0.0) s -= be * (lv(p, i) - std::log(be));
    }
    put(100.0 * s);
  }
  for (int64_t c = 1; c <= n; ++c) put(100.0 * (lv(p_pp, c) - lv(t, c) - lv(p, c)));
  for (int64_t k = 1; k <= u; ++k)
    for (int64_t c = 1; c <= n; ++c)
      put(100.0 * (lv(sage_linear::variables::d, c, k) - ln(base.gamma[ix(c, k, n)]) - lv(e, k) + lv(p_pp, c)));
  for (int64_t k = 1; k <= u; ++k) put(100.0 * (lv(e, k) - ln(base.theta[static_cast<size_t>(k - 1)]) - lv(etot)));
  {
    // This equation is in levels. walras is read straight from position because it can be zero or
    // negative and has no log; raising it by 1 lowers the residual by 100, the -100 that e00007
    // writes.
    double s = level(etot) - position[col.at(walras)];
    for (int64_t k = 1; k <= f; ++k) s -= level(w, k) * level(xbar, k);
    for (int64_t k = 1; k <= u; ++k)
      for (int64_t c = 1; c <= n; ++c) s -= (level(t, c) - 1.0) * level(p, c) * level(sage_linear::variables::d, c, k);
    put(100.0 * s);
  }
  // Market balance in quantities, multiplied by p(c) to give a value, the unit of the coefficients
  // in e00008.
  for (int64_t c = 1; c <= n; ++c) {
    double s = level(y, c);
    for (int64_t j = 1; j <= n; ++j) s -= level(z, c, j);
    for (int64_t k = 1; k <= u; ++k) s -= level(sage_linear::variables::d, c, k);
    put(100.0 * level(p, c) * s);
  }
  // Factor use minus supply, valued at the wage, with the signs of e00009: x counts positive and
  // xbar negative.
  for (int64_t k = 1; k <= f; ++k) {
    double s = -level(xbar, k);
    for (int64_t j = 1; j <= n; ++j) s += level(x, k, j);
    put(100.0 * level(w, k) * s);
  }
  {
    double s = lv(cpi);
    for (int64_t c = 1; c <= n; ++c) s -= base.cshr[static_cast<size_t>(c - 1)] * lv(p_pp, c);
    put(100.0 * s);
  }
}

}  // namespace sage_newton
