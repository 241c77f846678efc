// Generated equation routines of the model: one per equation, e00001 (E_x) to e00010
// (E_cpi), each writing the entries of its rows from the current data.
#include "sage/linearised_equations.h"

#include <algorithm>
#include <array>
#include <vector>

namespace sage_linear {

namespace {

// The sets an argument runs over (none: no argument).
enum class set_id { none, com, fac, fin };
using arguments = std::array<set_id, 2>;

// Arguments of the variables 1 .. 14 and of the equations 1 .. 10.
constexpr std::array<arguments, variables::count> variable_arguments{{
    {set_id::fac, set_id::com},  // x
    {set_id::com, set_id::com},  // z
    {set_id::com, set_id::none},  // p
    {set_id::com, set_id::none},  // p_PP
    {set_id::com, set_id::none},  // y
    {set_id::fac, set_id::none},  // w
    {set_id::com, set_id::fin},  // d
    {set_id::fin, set_id::none},  // e
    {set_id::none, set_id::none},  // etot
    {set_id::none, set_id::none},  // walras
    {set_id::com, set_id::none},  // a
    {set_id::com, set_id::none},  // t
    {set_id::fac, set_id::none},  // xbar
    {set_id::none, set_id::none},  // cpi
}};
constexpr int32_t equation_count = 10;
constexpr std::array<arguments, equation_count> equation_arguments{{
    {set_id::fac, set_id::com},  // E_x
    {set_id::com, set_id::com},  // E_z
    {set_id::com, set_id::none},  // E_p
    {set_id::com, set_id::none},  // E_pp
    {set_id::com, set_id::fin},  // E_d
    {set_id::fin, set_id::none},  // E_e
    {set_id::none, set_id::none},  // E_etot
    {set_id::com, set_id::none},  // E_y
    {set_id::fac, set_id::none},  // E_w
    {set_id::none, set_id::none},  // E_cpi
}};

int64_t set_size(const equation_data& d, set_id s) {
  switch (s) {
    case set_id::com: return d.ncom;
    case set_id::fac: return d.nfac;
    case set_id::fin: return d.nfin;
    case set_id::none: break;
  }
  return 1;
}

int64_t components(const equation_data& d, const arguments& a) { return set_size(d, a[0]) * set_size(d, a[1]); }

// Number of components before entry k of a table.
template <size_t n>
int64_t components_before(const equation_data& d, const std::array<arguments, n>& table, size_t k) {
  int64_t total = 0;
  for (size_t i = 0; i < k; ++i) total += components(d, table[i]);
  return total;
}

// Where the entries go: written while the storage has room, counted always. A zero
// coefficient gives no entry.
class sink {
 public:
  explicit sink(entry_storage& s) : s_(s), capacity_(s.capacity()) { s_.count = 0; }
  void add(int64_t row, int64_t column, double value) {
    if (value == 0.0) return;
    if (s_.count < capacity_) {
      const auto k = static_cast<size_t>(s_.count);
      s_.row[k] = static_cast<int32_t>(row);
      s_.column[k] = static_cast<int32_t>(column);
      s_.value[k] = static_cast<float>(value);
    }
    ++s_.count;
  }

 private:
  entry_storage& s_;
  int64_t capacity_;
};

// What every equation routine reads: the set sizes, the data (1-based access in double
// precision), the columns of the variables' components and the rows of the equations'.
class frame {
 public:
  frame(const equation_data& d, sink& out) : d_(d), out_(out), nc(d.ncom), nf(d.nfac), nu(d.nfin) {
    for (size_t v = 0; v < col0_.size(); ++v) col0_[v] = components_before(d, variable_arguments, v);
    for (size_t e = 0; e < row0_.size(); ++e) row0_[e] = components_before(d, equation_arguments, e);
  }

  double vint(int64_t i, int64_t j) const { return d_.vint[at(i, j, nc)]; }
  double vfac(int64_t f, int64_t j) const { return d_.vfac[at(f, j, nf)]; }
  double vfin(int64_t c, int64_t u) const { return d_.vfin[at(c, u, nc)]; }
  double powtax(int64_t c) const { return d_.powtax[at(c, 1, nc)]; }
  // PURCH = POWTAX VFIN and TAX = (POWTAX - 1) VFIN.
  double purch(int64_t c, int64_t u) const { return powtax(c) * vfin(c, u); }
  double tax(int64_t c, int64_t u) const { return (powtax(c) - 1.0) * vfin(c, u); }
  // VFACTOT(f) = SUM_j VFAC(f,j).
  double vfactot(int64_t f) const {
    double s = 0.0;
    for (int64_t j = 1; j <= nc; ++j) s += vfac(f, j);
    return s;
  }

  // Column of component (i, j) of variable v; row of component (i, j) of equation eq.
  int64_t col(int32_t v, int64_t i = 1, int64_t j = 1) const {
    const auto k = static_cast<size_t>(v - 1);
    return col0_[k] + i + (j - 1) * set_size(d_, variable_arguments[k][0]);
  }
  int64_t row(int32_t eq, int64_t i = 1, int64_t j = 1) const {
    const auto k = static_cast<size_t>(eq - 1);
    return row0_[k] + i + (j - 1) * set_size(d_, equation_arguments[k][0]);
  }
  void add(int64_t r, int64_t c, double value) const { out_.add(r, c, value); }

 private:
  static size_t at(int64_t i, int64_t j, int64_t n1) { return static_cast<size_t>(i - 1 + (j - 1) * n1); }

  const equation_data& d_;
  sink& out_;
  std::array<int64_t, variables::count> col0_{};
  std::array<int64_t, equation_count> row0_{};

 public:
  const int64_t nc, nf, nu;
};

using namespace variables;

// E_x(f,j): x(f,j) = y(j) + p(j) - w(f).
void e00001(const frame& g) {
  for (int64_t j = 1; j <= g.nc; ++j)
    for (int64_t f = 1; f <= g.nf; ++f) {
      const int64_t r = g.row(1, f, j);
      g.add(r, g.col(x, f, j), 1.0);
      g.add(r, g.col(y, j), -1.0);
      g.add(r, g.col(p, j), -1.0);
      g.add(r, g.col(w, f), 1.0);
    }
}

// E_z(i,j): z(i,j) = y(j) + p(j) - p(i); on the diagonal the prices cancel.
void e00002(const frame& g) {
  for (int64_t j = 1; j <= g.nc; ++j)
    for (int64_t i = 1; i <= g.nc; ++i) {
      const int64_t r = g.row(2, i, j);
      g.add(r, g.col(z, i, j), 1.0);
      g.add(r, g.col(y, j), -1.0);
      if (i != j) {
        g.add(r, g.col(p, j), -1.0);
        g.add(r, g.col(p, i), 1.0);
      }
    }
}

// E_p(j): p(j) = SUM_f SFAC(f,j) w(f) + SUM_i SINT(i,j) p(i) - a(j), with the shares of
// VOUT(j) = SUM_i VINT(i,j) + SUM_f VFAC(f,j) (none for an industry without costs).
void e00003(const frame& g) {
  for (int64_t j = 1; j <= g.nc; ++j) {
    double vout = 0.0;
    for (int64_t i = 1; i <= g.nc; ++i) vout += g.vint(i, j);
    for (int64_t f = 1; f <= g.nf; ++f) vout += g.vfac(f, j);
    const double per = vout == 0.0 ? 0.0 : 1.0 / vout;
    const int64_t r = g.row(3, j);
    for (int64_t i = 1; i <= g.nc; ++i) g.add(r, g.col(p, i), (i == j ? 1.0 : 0.0) - g.vint(i, j) * per);
    for (int64_t f = 1; f <= g.nf; ++f) g.add(r, g.col(w, f), -g.vfac(f, j) * per);
    g.add(r, g.col(a, j), 1.0);
  }
}

// E_pp(c): pp(c) = p(c) + t(c).
void e00004(const frame& g) {
  for (int64_t c = 1; c <= g.nc; ++c) {
    const int64_t r = g.row(4, c);
    g.add(r, g.col(p_pp, c), 1.0);
    g.add(r, g.col(p, c), -1.0);
    g.add(r, g.col(t, c), -1.0);
  }
}

// E_d(c,u): d(c,u) = e(u) - pp(c).
void e00005(const frame& g) {
  for (int64_t u = 1; u <= g.nu; ++u)
    for (int64_t c = 1; c <= g.nc; ++c) {
      const int64_t r = g.row(5, c, u);
      g.add(r, g.col(d, c, u), 1.0);
      g.add(r, g.col(e, u), -1.0);
      g.add(r, g.col(p_pp, c), 1.0);
    }
}

// E_e(u): e(u) = etot.
void e00006(const frame& g) {
  for (int64_t u = 1; u <= g.nu; ++u) {
    const int64_t r = g.row(6, u);
    g.add(r, g.col(e, u), 1.0);
    g.add(r, g.col(etot), -1.0);
  }
}

// E_etot: INC etot = SUM_f,j VFAC(f,j) (w(f) + xbar(f)) + SUM_c,u TAX(c,u) (p(c) + d(c,u))
//                    + SUM_c,u PURCH(c,u) t(c) + 100 walras, with INC = SUM VFAC + SUM TAX.
void e00007(const frame& g) {
  const int64_t r = g.row(7);
  std::vector<double> vfactot(static_cast<size_t>(g.nf));
  double inc = 0.0;
  for (int64_t f = 1; f <= g.nf; ++f) inc += vfactot[static_cast<size_t>(f - 1)] = g.vfactot(f);
  for (int64_t u = 1; u <= g.nu; ++u)
    for (int64_t c = 1; c <= g.nc; ++c) inc += g.tax(c, u);
  g.add(r, g.col(etot), inc);
  for (int64_t f = 1; f <= g.nf; ++f) g.add(r, g.col(w, f), -vfactot[static_cast<size_t>(f - 1)]);
  for (int64_t f = 1; f <= g.nf; ++f) g.add(r, g.col(xbar, f), -vfactot[static_cast<size_t>(f - 1)]);
  for (int64_t c = 1; c <= g.nc; ++c) {
    double s = 0.0;
    for (int64_t u = 1; u <= g.nu; ++u) s += g.tax(c, u);
    g.add(r, g.col(p, c), -s);
  }
  for (int64_t u = 1; u <= g.nu; ++u)
    for (int64_t c = 1; c <= g.nc; ++c) g.add(r, g.col(d, c, u), -g.tax(c, u));
  for (int64_t c = 1; c <= g.nc; ++c) {
    double s = 0.0;
    for (int64_t u = 1; u <= g.nu; ++u) s += g.purch(c, u);
    g.add(r, g.col(t, c), -s);
  }
  g.add(r, g.col(walras), -100.0);
}

// E_y(c): SALES(c) y(c) = SUM_j VINT(c,j) z(c,j) + SUM_u VFIN(c,u) d(c,u), with
// SALES(c) = SUM_j VINT(c,j) + SUM_u VFIN(c,u).
void e00008(const frame& g) {
  for (int64_t c = 1; c <= g.nc; ++c) {
    const int64_t r = g.row(8, c);
    double sales = 0.0;
    for (int64_t j = 1; j <= g.nc; ++j) sales += g.vint(c, j);
    for (int64_t u = 1; u <= g.nu; ++u) sales += g.vfin(c, u);
    g.add(r, g.col(y, c), sales);
    for (int64_t j = 1; j <= g.nc; ++j) g.add(r, g.col(z, c, j), -g.vint(c, j));
    for (int64_t u = 1; u <= g.nu; ++u) g.add(r, g.col(d, c, u), -g.vfin(c, u));
  }
}

// E_w(f): SUM_j VFAC(f,j) x(f,j) = VFACTOT(f) xbar(f).
void e00009(const frame& g) {
  for (int64_t f = 1; f <= g.nf; ++f) {
    const int64_t r = g.row(9, f);
    for (int64_t j = 1; j <= g.nc; ++j) g.add(r, g.col(x, f, j), g.vfac(f, j));
    g.add(r, g.col(xbar, f), -g.vfactot(f));
  }
}

// E_cpi: cpi = SUM_c CSHR(c) pp(c), with CSHR(c) = SUM_u PURCH(c,u) / SUM PURCH (none when
// nothing is purchased).
void e00010(const frame& g) {
  const int64_t r = g.row(10);
  std::vector<double> purch(static_cast<size_t>(g.nc), 0.0);
  double total = 0.0;
  for (int64_t c = 1; c <= g.nc; ++c) {
    for (int64_t u = 1; u <= g.nu; ++u) purch[static_cast<size_t>(c - 1)] += g.purch(c, u);
    total += purch[static_cast<size_t>(c - 1)];
  }
  const double per = total == 0.0 ? 0.0 : 1.0 / total;
  g.add(r, g.col(cpi), 1.0);
  for (int64_t c = 1; c <= g.nc; ++c) g.add(r, g.col(p_pp, c), -purch[static_cast<size_t>(c - 1)] * per);
}

bool sizes_agree(const equation_data& d) {
  const auto n = static_cast<size_t>(d.ncom), f = static_cast<size_t>(d.nfac), u = static_cast<size_t>(d.nfin);
  return d.ncom >= 0 && d.nfac >= 0 && d.nfin >= 0 && d.vint.size() == n * n && d.vfac.size() == f * n &&
         d.vfin.size() == n * u && d.powtax.size() == n;
}

}  // namespace

int64_t entry_storage::capacity() const {
  return static_cast<int64_t>(std::min({row.size(), column.size(), value.size()}));
}

int64_t row_count(const equation_data& d) { return components_before(d, equation_arguments, equation_count); }

int64_t column_count(const equation_data& d, bool with_newton) {
  return components_before(d, variable_arguments, variables::count) + (with_newton ? 1 : 0);
}

int64_t first_column(const equation_data& d, int32_t v) {
  return components_before(d, variable_arguments, static_cast<size_t>(v - 1)) + 1;
}

fill_status write_linearised_equations(const equation_data& d, entry_storage& out,
                                       std::optional<std::span<const float>> newton) {
  out.count = 0;
  if (!sizes_agree(d) || (newton && static_cast<int64_t>(newton->size()) != row_count(d)))
    return fill_status::sizes_differ;
  sink s(out);
  const frame g(d, s);
  e00001(g);
  e00002(g);
  e00003(g);
  e00004(g);
  e00005(g);
  e00006(g);
  e00007(g);
  e00008(g);
  e00009(g);
  e00010(g);
  // The Newton error terms: row r gets newton[r] times $del_Newton.
  if (newton) {
    const int64_t column = column_count(d) + 1;
    for (size_t r = 0; r < newton->size(); ++r) s.add(static_cast<int64_t>(r) + 1, column, (*newton)[r]);
  }
  return out.count > out.capacity() ? fill_status::too_small : fill_status::complete;
}

}  // namespace sage_linear
