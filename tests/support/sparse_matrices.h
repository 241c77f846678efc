// Seeded test matrices for the sparse LU routines: square sparse matrices in coordinate
// form (1-based rows and columns, each position at most once), the same for the same
// family, size and seed. Eight families, each with a numerically singular and a
// structurally singular variant:
//  - sage_lhs: the left-hand side of sage's linearised equations at N commodities, F
//    factors and U users under the standard closure (columns of a, t, xbar and cpi
//    exogenous); N^2 + N (F + U + 3) + F + U + 2 rows;
//  - economic: diagonal blocks of sectors with links to earlier blocks, a few links back,
//    and dense rows of shares (each over every column) that close the system;
//  - circuit: nodes with power-law degrees, links mostly one way, diagonally dominant;
//  - convection_diffusion: the 5-point stencil on a k x k grid with upwinded convection;
//  - recursive_dynamic: a recursive-dynamic model over periods: block-banded, each
//    period's block linked to the one before, a terminal condition and a few long-range
//    rows over every period;
//  - trade: a multi-region trade model: regions' blocks coupled by bilateral trade blocks;
//  - dense_columns: a few dense columns over a sparse diagonal;
//  - power_law: a diagonal and columns of power-law lengths.
// Sizes range from 10 to 10^6; the tests use the small ones.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "auxwriter/sage_data.h"
#include "sage/linearised_equations.h"

namespace sparse_matrices {

struct coo_matrix {
  int32_t n = 0;
  std::vector<int32_t> row, col;  // 1-based
  std::vector<float> value;
  int64_t entries() const { return static_cast<int64_t>(row.size()); }
  void add(int32_t r, int32_t c, float v) {
    row.push_back(r);
    col.push_back(c);
    value.push_back(v);
  }
};

// Column form: the entries of column j at start[j - 1] .. start[j] - 1 (1-based positions,
// n + 1 starts), rows increasing within a column.
struct column_matrix {
  int32_t n = 0;
  std::vector<int64_t> start;
  std::vector<int32_t> row;
  std::vector<float> value;
};

inline column_matrix to_columns(const coo_matrix& m) {
  column_matrix c;
  c.n = m.n;
  c.start.assign(static_cast<size_t>(m.n) + 1, 0);
  for (const int32_t j : m.col) ++c.start[static_cast<size_t>(j)];
  c.start[0] = 1;
  for (size_t j = 1; j < c.start.size(); ++j) c.start[j] += c.start[j - 1];
  std::vector<int64_t> next(c.start.begin(), c.start.end() - 1);
  std::vector<size_t> order(m.row.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return m.row[x] < m.row[y]; });
  c.row.resize(m.row.size());
  c.value.resize(m.row.size());
  for (const size_t k : order) {
    const auto p = static_cast<size_t>(next[static_cast<size_t>(m.col[k] - 1)]++ - 1);
    c.row[p] = m.row[k];
    c.value[p] = m.value[k];
  }
  return c;
}

namespace detail {

// Uniform in [0, 1) from the top 53 bits, the same on every library.
inline double uniform(std::mt19937_64& g) { return static_cast<double>(g() >> 11) * 0x1.0p-53; }
inline int32_t below(std::mt19937_64& g, int32_t n) { return static_cast<int32_t>(g() % static_cast<uint64_t>(n)); }

// Keeps one entry per position (the first), rows then columns ascending.
inline void deduplicate(coo_matrix& m) {
  std::vector<size_t> order(m.row.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    return std::pair(m.row[x], m.col[x]) < std::pair(m.row[y], m.col[y]);
  });
  coo_matrix out;
  out.n = m.n;
  for (const size_t k : order)
    if (out.row.empty() || out.row.back() != m.row[k] || out.col.back() != m.col[k]) out.add(m.row[k], m.col[k], m.value[k]);
  m = std::move(out);
}

inline void require_size(int32_t n) {
  if (n < 2 || n > 2000000) throw std::invalid_argument("matrix order outside 2 .. 2000000");
}

}  // namespace detail

// The columns of sage's linearised equations under the standard closure (a, t, xbar and
// cpi exogenous): entry col (1 .. columns) the column's number among the endogenous
// columns in their order, 0 for an exogenous column; entry 0 unused.
inline std::vector<int32_t> sage_lhs_columns(const sage_linear::equation_data& d) {
  const int64_t columns = sage_linear::column_count(d);
  std::vector<int32_t> renumbered(static_cast<size_t>(columns) + 1, 0);
  auto exogenous = [&](int64_t col) {
    namespace var = sage_linear::variables;
    for (const int32_t x : {var::a, var::t, var::xbar, var::cpi}) {
      const int64_t first = sage_linear::first_column(d, x),
                    end = x == var::count ? columns + 1 : sage_linear::first_column(d, x + 1);
      if (col >= first && col < end) return true;
    }
    return false;
  };
  int32_t next = 0;
  for (int64_t col = 1; col <= columns; ++col)
    if (!exogenous(col)) renumbered[static_cast<size_t>(col)] = ++next;
  return renumbered;
}

// sage's linearised equations, the endogenous columns renumbered 1 .. rows in their order.
inline coo_matrix sage_lhs(int32_t commodities, int32_t factors, int32_t users, uint64_t seed = 1) {
  const auto in = auxwriter::sage_data({commodities, factors, users, seed}, "basedata.har");
  auto values = [&](const char* name) -> const std::vector<float>& {
    for (const auto& c : in.coefficients)
      if (c.name == name) return c.values;
    throw std::logic_error(std::string("sage data without ") + name);
  };
  const sage_linear::equation_data d{commodities, factors, users, values("VINT"), values("VFAC"), values("VFIN"),
                                     values("POWTAX")};
  sage_linear::entry_storage probe;
  sage_linear::write_linearised_equations(d, probe);
  const auto count = static_cast<size_t>(probe.count);
  std::vector<int32_t> r(count), c(count);
  std::vector<float> v(count);
  sage_linear::entry_storage s{r, c, v, 0};
  if (sage_linear::write_linearised_equations(d, s) != sage_linear::fill_status::complete)
    throw std::logic_error("sage's equations did not fit");
  const std::vector<int32_t> renumbered = sage_lhs_columns(d);
  const int32_t next = *std::max_element(renumbered.begin(), renumbered.end());
  coo_matrix m;
  m.n = static_cast<int32_t>(sage_linear::row_count(d));
  if (next != m.n) throw std::logic_error("sage's closure is not square");
  for (size_t k = 0; k < count; ++k)
    if (const int32_t j = renumbered[static_cast<size_t>(c[k])]; j > 0) m.add(r[k], j, v[k]);
  return m;
}

// Sectors of `block` columns along the diagonal (the last may be shorter), each with a
// dominant diagonal, a few entries inside its block, links to earlier blocks and, now and
// then, one to a later block (so that blocks join); the last `share_rows` rows are dense
// rows of shares over every column.
inline coo_matrix economic(int32_t n, uint64_t seed, int32_t block = 8, int32_t share_rows = 2) {
  detail::require_size(n);
  std::mt19937_64 g(seed);
  coo_matrix m;
  m.n = n;
  share_rows = std::min(share_rows, n / 2);
  const int32_t sparse_rows = n - share_rows;
  for (int32_t i = 1; i <= sparse_rows; ++i) {
    const int32_t b0 = (i - 1) / block * block + 1, b1 = std::min(n, b0 + block - 1);
    m.add(i, i, static_cast<float>(4.0 + detail::uniform(g)));
    for (int k = 0; k < 2; ++k) m.add(i, b0 + detail::below(g, b1 - b0 + 1), static_cast<float>(-0.5 * detail::uniform(g)));
    if (b0 > 1) m.add(i, 1 + detail::below(g, b0 - 1), static_cast<float>(-0.3 * detail::uniform(g)));
    if (b1 < n && detail::below(g, 10) == 0) m.add(i, b1 + 1 + detail::below(g, n - b1), static_cast<float>(-0.2 * detail::uniform(g)));
  }
  for (int32_t i = sparse_rows + 1; i <= n; ++i) {
    std::vector<double> share(static_cast<size_t>(n));
    double sum = 0.0;
    for (auto& s : share) sum += s = 0.1 + detail::uniform(g);
    // The row's own column dominates, so that the share rows keep the matrix regular.
    for (int32_t j = 1; j <= n; ++j)
      m.add(i, j, static_cast<float>(share[static_cast<size_t>(j - 1)] / sum + (j == i ? 1.0 : 0.0)));
  }
  detail::deduplicate(m);
  return m;
}

// Nodes 1 .. n with out-degrees from a power law (exponent about 2, at most sqrt(n)),
// their links drawn mostly to low-numbered hubs; a link goes back only one time in four.
// Off-diagonal values are negative conductances; each diagonal exceeds its row's sum.
inline coo_matrix circuit(int32_t n, uint64_t seed) {
  detail::require_size(n);
  std::mt19937_64 g(seed);
  coo_matrix m;
  m.n = n;
  const double top = std::max(1.0, std::sqrt(static_cast<double>(n)));
  std::vector<double> rowsum(static_cast<size_t>(n) + 1, 0.0);
  auto link = [&](int32_t i, int32_t j, float v) {
    m.add(i, j, v);
    rowsum[static_cast<size_t>(i)] -= v;
  };
  for (int32_t i = 1; i <= n; ++i) {
    const double u = std::max(detail::uniform(g), 1e-12);
    const auto degree = static_cast<int32_t>(std::min(top, 1.0 / u));
    for (int32_t k = 0; k < degree; ++k) {
      // A hub with probability falling as its number grows: j ~ n^w for uniform w.
      const auto j = std::clamp(static_cast<int32_t>(std::pow(static_cast<double>(n), detail::uniform(g))), 1, n);
      if (j == i) continue;
      const auto v = static_cast<float>(-(0.1 + detail::uniform(g)));
      link(i, j, v);
      if (detail::below(g, 4) == 0) link(j, i, v);
    }
  }
  detail::deduplicate(m);
  std::fill(rowsum.begin(), rowsum.end(), 0.0);
  for (size_t k = 0; k < m.value.size(); ++k) rowsum[static_cast<size_t>(m.row[k])] += std::fabs(m.value[k]);
  for (int32_t i = 1; i <= n; ++i) m.add(i, i, static_cast<float>(rowsum[static_cast<size_t>(i)] + 1.0));
  detail::deduplicate(m);
  return m;
}

// -div(grad u) + b . grad u on a k x k grid (n = k^2, unknowns numbered along rows), the
// convection (b = (1, 0.5) times the seed's strength) upwinded: the upstream neighbours
// carry the convection term, so that the matrix is nonsymmetric and an M-matrix.
inline coo_matrix convection_diffusion(int32_t k, uint64_t seed) {
  detail::require_size(k * k);
  std::mt19937_64 g(seed);
  const double strength = 1.0 + 9.0 * detail::uniform(g), h = 1.0 / (k + 1);
  const double bx = strength * h, by = 0.5 * strength * h;
  coo_matrix m;
  m.n = k * k;
  auto id = [k](int32_t x, int32_t y) { return y * k + x + 1; };
  for (int32_t y = 0; y < k; ++y)
    for (int32_t x = 0; x < k; ++x) {
      const int32_t i = id(x, y);
      if (y > 0) m.add(i, id(x, y - 1), static_cast<float>(-1.0 - by));
      if (x > 0) m.add(i, id(x - 1, y), static_cast<float>(-1.0 - bx));
      m.add(i, i, static_cast<float>(4.0 + bx + by));
      if (x + 1 < k) m.add(i, id(x + 1, y), -1.0f);
      if (y + 1 < k) m.add(i, id(x, y + 1), -1.0f);
    }
  return m;
}

// A recursive-dynamic model: periods of about 1000 variables (at most 100 periods, at
// least 2), each period's block like an economic model's (sectors of 8 with a dominant
// diagonal, two macro rows of shares over the period's columns, every sector linked to
// a macro column), its capital variables (every 4th) accumulating from the period before
// and its price expectations (every 16th) looking one period ahead, the last period's
// replaced by a terminal condition on the growth of the last two periods; then
// `long_rows` rows (the first of period 1) summing a few variables of every period.
inline coo_matrix recursive_dynamic(int32_t n, uint64_t seed, int32_t long_rows = 4) {
  detail::require_size(n);
  std::mt19937_64 g(seed);
  coo_matrix m;
  m.n = n;
  const int32_t periods = std::clamp(n / 1000, 2, 100), width = n / periods;
  const int32_t macro = std::min(2, width / 4);
  long_rows = std::min(long_rows, width / 2);
  auto period_of = [&](int32_t i) { return std::min((i - 1) / width, periods - 1); };
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t t = period_of(i), p0 = t * width + 1, p1 = t == periods - 1 ? n : p0 + width - 1;
    const int32_t v = i - p0;
    if (t == 0 && v < long_rows) {
      m.add(i, i, static_cast<float>(-1.0 - detail::uniform(g)));
      for (int32_t s = 0; s < periods; ++s)
        for (int k = 0; k < 3; ++k)
          m.add(i, s * width + 1 + detail::below(g, width), static_cast<float>(std::pow(0.96, s) * detail::uniform(g)));
      continue;
    }
    if (v < macro) {
      for (int32_t j = p0; j <= p1; ++j)
        m.add(i, j, static_cast<float>(j == i ? -1.0 : 0.5 * detail::uniform(g) / (p1 - p0 + 1)));
      continue;
    }
    m.add(i, i, static_cast<float>(1.0 + detail::uniform(g)));
    const int32_t b0 = p0 + (v / 8) * 8, b1 = std::min(p1, b0 + 7);
    for (int k = 0; k < 2; ++k) m.add(i, b0 + detail::below(g, b1 - b0 + 1), static_cast<float>(-0.6 * detail::uniform(g)));
    m.add(i, p0 + detail::below(g, std::max(macro, 1)), static_cast<float>(-0.4 * detail::uniform(g)));
    if (v % 4 == 0 && t > 0) {
      m.add(i, i - width, -0.95f);
      m.add(i, i - width + 1, static_cast<float>(-0.5 - 0.5 * detail::uniform(g)));
    }
    if (v % 16 == 2) {
      if (t < periods - 1 && i + width <= n) {
        m.add(i, i + width, static_cast<float>(-0.9 * detail::uniform(g)));
      } else if (t > 0) {  // the terminal condition: the last period grows as the one before
        m.add(i, i - width, static_cast<float>(-1.0 - 0.02 * detail::uniform(g)));
        if (i - 2 * width >= 1) m.add(i, i - 2 * width, 0.98f);
      }
    }
  }
  detail::deduplicate(m);
  return m;
}

// A multi-region trade model: `regions` regions of n / regions sectors each (the last
// takes the rest). Within a region, sectors of 8 with a dominant diagonal and the
// region's income row of value added over its sectors; every sector's demand row links
// to its region's income column and to the same sector of three trading partners (the
// bilateral blocks).
inline coo_matrix trade(int32_t n, uint64_t seed, int32_t regions = 16) {
  detail::require_size(n);
  std::mt19937_64 g(seed);
  coo_matrix m;
  m.n = n;
  regions = std::clamp(regions, 2, std::max(2, n / 4));
  const int32_t width = n / regions;
  auto region_of = [&](int32_t i) { return std::min((i - 1) / width, regions - 1); };
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t r = region_of(i), p0 = r * width + 1, p1 = r == regions - 1 ? n : p0 + width - 1;
    const int32_t v = i - p0;
    if (v == 0) {
      for (int32_t j = p0; j <= p1; ++j)
        m.add(i, j, static_cast<float>(j == i ? -1.0 : (0.2 + 0.6 * detail::uniform(g)) / (p1 - p0 + 1)));
      continue;
    }
    m.add(i, i, static_cast<float>(1.0 + detail::uniform(g)));
    const int32_t b0 = p0 + (v / 8) * 8, b1 = std::min(p1, b0 + 7);
    for (int k = 0; k < 2; ++k) m.add(i, b0 + detail::below(g, b1 - b0 + 1), static_cast<float>(-0.5 * detail::uniform(g)));
    m.add(i, p0, static_cast<float>(-0.3 * detail::uniform(g)));
    for (int k = 0; k < 3; ++k) {
      const int32_t s = (r + 1 + detail::below(g, regions - 1)) % regions;
      m.add(i, std::min(n, s * width + 1 + v), static_cast<float>(-0.3 * detail::uniform(g)));
    }
  }
  detail::deduplicate(m);
  return m;
}

// A sparse diagonal (each column one or two entries besides its dominant diagonal, in
// random rows) under `dense` columns of n / 10 entries each.
inline coo_matrix dense_columns(int32_t n, uint64_t seed, int32_t dense = 5) {
  detail::require_size(n);
  std::mt19937_64 g(seed);
  coo_matrix m;
  m.n = n;
  dense = std::min(dense, n / 2);
  for (int32_t j = 1; j <= n; ++j) {
    m.add(j, j, static_cast<float>(2.0 + detail::uniform(g)));
    const int extra = 1 + detail::below(g, 2);
    for (int k = 0; k < extra; ++k) m.add(1 + detail::below(g, n), j, static_cast<float>(-0.5 * detail::uniform(g)));
  }
  for (int32_t d = 0; d < dense; ++d) {
    const int32_t j = 1 + detail::below(g, n), len = std::max(2, n / 10);
    for (int32_t k = 0; k < len; ++k) m.add(1 + detail::below(g, n), j, static_cast<float>(-detail::uniform(g) / len));
  }
  detail::deduplicate(m);
  return m;
}

// A dominant diagonal and, in every column, entries in random rows whose count follows a
// power law (exponent about 2, at most n / 10; about 2.4 a column on average at 10^6).
inline coo_matrix power_law(int32_t n, uint64_t seed) {
  detail::require_size(n);
  std::mt19937_64 g(seed);
  coo_matrix m;
  m.n = n;
  const double top = std::max(1.0, n / 10.0);
  for (int32_t j = 1; j <= n; ++j) {
    m.add(j, j, static_cast<float>(3.0 + detail::uniform(g)));
    const double u = std::max(detail::uniform(g), 1e-12);
    const auto len = static_cast<int32_t>(std::min(top, 0.2 / u));
    for (int32_t k = 0; k < len; ++k)
      m.add(1 + detail::below(g, n), j, static_cast<float>(-(0.1 + detail::uniform(g)) / (1 + len)));
  }
  detail::deduplicate(m);
  return m;
}

// The numerically singular variant: a row r2 replaced by an exact copy of a row r1 that
// has an entry in column r2 (r1's own diagonal kept), so that rows r1 and r2 are equal
// while every diagonal entry of r1 and r2 stays present: structurally still regular.
// A matrix without such a row is returned unchanged.
inline coo_matrix numerically_singular(coo_matrix m, uint64_t seed) {
  std::mt19937_64 g(seed);
  std::vector<bool> diagonal(static_cast<size_t>(m.n) + 1, false);
  for (size_t e = 0; e < m.row.size(); ++e)
    if (m.row[e] == m.col[e]) diagonal[static_cast<size_t>(m.row[e])] = true;
  const auto order = static_cast<size_t>(detail::below(g, static_cast<int32_t>(m.row.size())));
  for (size_t t = 0; t < m.row.size(); ++t) {
    const size_t k = (order + t) % m.row.size();
    const int32_t r1 = m.row[k], r2 = m.col[k];
    if (r1 == r2 || !diagonal[static_cast<size_t>(r1)]) continue;
    coo_matrix out;
    out.n = m.n;
    for (size_t e = 0; e < m.row.size(); ++e) {
      if (m.row[e] != r2) out.add(m.row[e], m.col[e], m.value[e]);
      if (m.row[e] == r1) out.add(r2, m.col[e], m.value[e]);
    }
    detail::deduplicate(out);
    return out;
  }
  return m;
}

// The structurally singular variant: two columns c1 and c2 keep one entry each, both in
// the same row, so that no matching covers both (structural rank at most n - 1).
inline coo_matrix structurally_singular(coo_matrix m, uint64_t seed) {
  std::mt19937_64 g(seed);
  const int32_t c1 = 1 + detail::below(g, m.n);
  int32_t c2 = 1 + detail::below(g, m.n - 1);
  if (c2 >= c1) ++c2;
  const int32_t r = 1 + detail::below(g, m.n);
  coo_matrix out;
  out.n = m.n;
  for (size_t e = 0; e < m.row.size(); ++e)
    if (m.col[e] != c1 && m.col[e] != c2) out.add(m.row[e], m.col[e], m.value[e]);
  out.add(r, c1, 1.0f);
  out.add(r, c2, 1.0f);
  detail::deduplicate(out);
  return out;
}

}  // namespace sparse_matrices
