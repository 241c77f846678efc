#include "sparse_lu/older_factors.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/state_registry.h"
#include "core/stops.h"

namespace ma28g {
ma28g_t ma28g_vars;
}  // namespace ma28g
namespace ma30h {
ma30h_t ma30h_vars;
}  // namespace ma30h
namespace ma28f {
ma28f_t ma28f_vars;
}  // namespace ma28f

namespace {

const state_registry::registrar reg_ma28g{state_registry::rank::sparse_lu, "ma28g", [] { ma28g::ma28g_vars.reset(); }};
const state_registry::registrar reg_ma30h{state_registry::rank::sparse_lu, "ma30h", [] { ma30h::ma30h_vars.reset(); }};
const state_registry::registrar reg_ma28f{state_registry::rank::sparse_lu, "ma28f", [] { ma28f::ma28f_vars.reset(); }};

constexpr stops::routine ma30c_name{"MA30C"};

// The factors' arrays with 1-based access.
struct factors {
  int32_t n;
  std::span<const int32_t> icn;
  std::span<const float> a;
  std::span<const int32_t> lenr, lenrl, lenoff, ip, iq;
  bool offdiag;  // LENOFF(1) >= 0: off-diagonal blocks exist

  float A(int64_t k) const { return a[static_cast<size_t>(k - 1)]; }
  int32_t ICN(int64_t k) const { return icn[static_cast<size_t>(k - 1)]; }
  int32_t LENR(int32_t i) const { return lenr[static_cast<size_t>(i - 1)]; }
  int32_t LENRL(int32_t i) const { return lenrl[static_cast<size_t>(i - 1)]; }
  int32_t LENOFF(int32_t i) const { return lenoff[static_cast<size_t>(i - 1)]; }
  int32_t IP(int32_t i) const { return ip[static_cast<size_t>(i - 1)]; }
  int32_t IQ(int32_t i) const { return iq[static_cast<size_t>(i - 1)]; }
  // Row i ends its diagonal block; the last row always does.
  bool ends_block(int32_t i) const { return i == n || IP(i) < 0; }
};

// What is wrong with the layout, or nothing: every row's entries must lie inside A/ICN
// and the rows' lengths fit the two parts, so that neither orientation reads outside.
const char* layout_fault(const factors& f, int32_t licn, std::span<const int32_t, 2> idisp) {
  if (idisp[0] < 1 || idisp[1] < idisp[0] - 1 || idisp[1] > licn) return "E-IDISP outside the factor arrays";
  int64_t lu = 0, off = 0;
  for (int32_t i = 1; i <= f.n; ++i) {
    if (f.LENR(i) < 0 || f.LENRL(i) < 0 || f.LENRL(i) > f.LENR(i) || (f.IQ(i) > 0 && f.LENRL(i) == f.LENR(i)))
      return "E-Row lengths of the factors out of range";
    lu += f.LENR(i);
    if (f.offdiag) {
      if (f.LENOFF(i) < 0) return "E-Off-diagonal row length below 0";
      off += f.LENOFF(i);
    }
  }
  if (lu > int64_t{idisp[1]} - idisp[0] + 1 || off > int64_t{idisp[0]} - 1)
    return "E-Factor rows longer than their parts of A";
  return nullptr;
}

// Drops the value of a singular row: its magnitude goes to mresid.
void drop(float& wi, float& mresid) {
  mresid = std::max(mresid, std::fabs(wi));
  wi = 0.0f;
}

// A x = b: forward elimination row by row; at each block's last row the back
// substitution over the block.
void solve_direct(const factors& f, int32_t lu_start, std::span<float> x, std::span<float> w, float& mresid) {
  auto W = [&](int32_t i) -> float& { return w[static_cast<size_t>(i - 1)]; };
  for (int32_t i = 1; i <= f.n; ++i) W(i) = x[static_cast<size_t>(std::abs(f.IP(i)) - 1)];
  int64_t lt = 1, iblock = lu_start;
  int32_t first = 1;  // first row of the current block
  for (int32_t i = 1; i <= f.n; ++i) {
    float wi = W(i);
    if (f.offdiag && f.LENOFF(i) != 0) {
      for (int64_t jj = lt; jj < lt + f.LENOFF(i); ++jj) wi -= f.A(jj) * W(f.ICN(jj));
      lt += f.LENOFF(i);
    }
    for (int64_t jj = iblock; jj < iblock + f.LENRL(i); ++jj) wi += f.A(jj) * W(f.ICN(jj));
    iblock += f.LENR(i);
    W(i) = wi;
    if (!f.ends_block(i)) continue;
    // Back substitution from the block's last row up; j1 is the start of row ii.
    int64_t j1 = iblock;
    int32_t ii = i;
    for (; ii >= first && f.IQ(ii) <= 0; --ii) {
      j1 -= f.LENR(ii);
      drop(W(ii), mresid);
    }
    for (; ii >= first; --ii) {
      j1 -= f.LENR(ii);
      const int64_t jp = j1 + f.LENRL(ii), jend = j1 + f.LENR(ii);
      float s = W(ii);
      for (int64_t jj = jp + 1; jj < jend; ++jj) s -= f.A(jj) * W(f.ICN(jj));
      W(ii) = s / f.A(jp);
    }
    first = i + 1;
  }
  for (int32_t i = 1; i <= f.n; ++i)
    if (f.IQ(i) != 0) x[static_cast<size_t>(std::abs(f.IQ(i)) - 1)] = W(i);
}

// A' x = b: the blocks from the last back to the first; in each, U' forward over its
// rows, then L' and the off-diagonal entries backward over them.
void solve_transposed(const factors& f, std::span<const int32_t, 2> idisp, std::span<float> x, std::span<float> w,
                      float& mresid) {
  auto W = [&](int32_t i) -> float& { return w[static_cast<size_t>(i - 1)]; };
  for (int32_t i = 1; i <= f.n; ++i) W(i) = f.IQ(i) != 0 ? x[static_cast<size_t>(std::abs(f.IQ(i)) - 1)] : 0.0f;
  int64_t lu_end = int64_t{idisp[1]} + 1;  // one past the current block's LU rows
  int64_t lt = idisp[0];                     // one past the current row's off-diagonal entries
  for (int32_t last = f.n; last >= 1;) {
    int32_t first = last;
    int64_t block_start = lu_end - f.LENR(last);
    while (first > 1 && !f.ends_block(first - 1)) block_start -= f.LENR(--first);
    // U': pivots forward; a singular row drops itself and the rest of the block.
    int64_t j1 = block_start;
    for (int32_t i = first; i <= last; j1 += f.LENR(i), ++i) {
      if (W(i) == 0.0f) continue;
      if (f.IQ(i) <= 0) {
        for (int32_t k = i; k <= last; ++k) drop(W(k), mresid);
        break;
      }
      const int64_t jp = j1 + f.LENRL(i), jend = j1 + f.LENR(i);
      const float wi = W(i) / f.A(jp);
      for (int64_t jj = jp + 1; jj < jend; ++jj) W(f.ICN(jj)) -= f.A(jj) * wi;
      W(i) = wi;
    }
    // L' and the off-diagonal entries backward.
    int64_t jrow = lu_end;
    for (int32_t i = last; i >= first; --i) {
      jrow -= f.LENR(i);
      const float wi = W(i);
      for (int64_t jj = jrow; jj < jrow + f.LENRL(i); ++jj) W(f.ICN(jj)) += f.A(jj) * wi;
      if (f.offdiag) {
        lt -= f.LENOFF(i);
        for (int64_t jj = lt; jj < lt + f.LENOFF(i); ++jj) W(f.ICN(jj)) -= f.A(jj) * wi;
      }
    }
    lu_end = block_start;
    last = first - 1;
  }
  for (int32_t i = 1; i <= f.n; ++i) x[static_cast<size_t>(std::abs(f.IP(i)) - 1)] = W(i);
}

}  // namespace

namespace sparse_lu {

void ma30c(int32_t n, std::span<const int32_t> icn, std::span<const float> a, int32_t licn,
           std::span<const int32_t> lenr, std::span<const int32_t> lenrl, std::span<const int32_t> lenoff,
           std::span<const int32_t, 2> idisp, std::span<const int32_t> ip, std::span<const int32_t> iq,
           std::span<float> x, std::span<float> w, int32_t mtype) {
  std::string errmes;
  const auto nn = static_cast<size_t>(std::max(n, 0));
  if (n < 0 || licn < 0 || icn.size() < static_cast<size_t>(licn) || a.size() < static_cast<size_t>(licn) ||
      lenr.size() < nn || lenrl.size() < nn || lenoff.size() < nn || ip.size() < nn || iq.size() < nn ||
      x.size() < nn || w.size() < nn)
    stops::stop(ma30c_name, errmes, "E-Arrays shorter than N or LICN", stops::error_class::program);
  float& mresid = ma30h::ma30h_vars.mresid;
  mresid = 0.0f;
  if (n == 0) return;
  const factors f{n, icn, a, lenr, lenrl, lenoff, ip, iq, lenoff[0] >= 0};
  if (const char* fault = layout_fault(f, licn, idisp)) stops::stop(ma30c_name, errmes, fault, stops::error_class::program);
  if (mtype == 1)
    solve_direct(f, idisp[0], x, w, mresid);
  else
    solve_transposed(f, idisp, x, w, mresid);
}

void ma28c(int32_t n, std::span<const float> a, int32_t licn, std::span<const int32_t> icn,
           std::span<const int32_t> ikeep, std::span<float> rhs, std::span<float> w, int32_t mtype) {
  const auto nn = static_cast<size_t>(std::max(n, 0));
  if (n < 0 || ikeep.size() < 5 * nn) {
    std::string errmes;
    stops::stop(stops::routine{"MA28C"}, errmes, "E-IKEEP shorter than 5 N", stops::error_class::program);
  }
  auto column = [&](size_t c) { return ikeep.subspan((c - 1) * nn, nn); };
  ma30c(n, icn, a, licn, column(1), column(4), column(5), ma28g::ma28g_vars.idisp, column(2), column(3), rhs, w,
        mtype);
  ma28f::ma28f_vars.resid = ma30h::ma30h_vars.mresid;
}

}  // namespace sparse_lu
