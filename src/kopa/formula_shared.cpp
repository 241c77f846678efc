// The model's shared formula computations (totals over origins, margins and commodities, zero
// fills, differences), each SUM in double precision and rounded once when stored.
#include "kopa/formula_shared.h"

#include <algorithm>
#include <vector>

namespace kopa_formulas {

using namespace model_frame;
using namespace kopa_sets;

void sums_along(const coefficient& from, int64_t first, int64_t stride, int64_t n, std::vector<double>& sums) {
  std::fill(sums.begin(), sums.end(), 0.0);
  const size_t lead = sums.size();
  if (lead == 0) return;
  for (int64_t t = 0; t < n; ++t) {
    const float* x = from.p + first + t * stride;
    for (size_t k = 0; k < lead; ++k) sums[k] += x[k];
  }
}

namespace {
// to(a, d) = SUM(r: from(a, r, d)), a running over the `lead` elements of the arguments
// before r.
void total_over_middle(const coefficient& from, const coefficient& to, int64_t lead, int64_t nr, int64_t nd) {
  if (lead == 0) return;
  share_out(nd, lead * nr, [=](int64_t d0, int64_t d1) __attribute__((always_inline)) {
    std::vector<double> sums(static_cast<size_t>(lead));
    for (int64_t d = d0; d <= d1; ++d) {
      sums_along(from, lead * nr * (d - 1), lead, nr, sums);
      float* y = to.p + lead * (d - 1);
      for (int64_t k = 0; k < lead; ++k) y[k] = static_cast<float>(sums[static_cast<size_t>(k)]);
    }
  });
}
}  // namespace

void total_over_origins(const coefficient& from, const coefficient& to) {
  total_over_middle(from, to, set_size(com) * set_size(src), set_size(org), set_size(dst));
}

void tradmar_total_over_origins(const coefficient& tradmar, const coefficient& to) {
  total_over_middle(tradmar, to, set_size(com) * set_size(src) * set_size(mar), set_size(org), set_size(dst));
}

void run_sums(const float* x, int64_t length, int64_t runs, double* sums) {
  // Eight runs at a time: their accumulators are independent, so their additions overlap
  // instead of each waiting for the one before.
  constexpr int64_t together = 8;
  int64_t g = 0;
  for (; g + together <= runs; g += together) {
    const float* p = x + g * length;
    double a[together] = {};
    for (int64_t t = 0; t < length; ++t)
      for (int64_t j = 0; j < together; ++j) a[j] += p[j * length + t];
    std::copy(a, a + together, sums + g);
  }
  for (; g < runs; ++g) {
    const float* p = x + g * length;
    double a = 0.0;
    for (int64_t t = 0; t < length; ++t) a += p[t];
    sums[g] = a;
  }
}

void tradmar_total_over_commodities(const coefficient& tradmar, const coefficient& to) {
  const int64_t nd = set_size(dst), nr = set_size(org), nm = set_size(mar), ns = set_size(src), nc = set_size(com);
  share_out(nd, nr * nm * ns * nc, [=](int64_t d0, int64_t d1) __attribute__((always_inline)) {
    // The sums over c of one region pair's (s, m) runs, then their sums over s in s order.
    std::vector<double> sumc(static_cast<size_t>(ns * nm));
    for (int64_t d = d0; d <= d1; ++d)
      for (int64_t r = 1; r <= nr; ++r) {
        run_sums(tradmar.at(1, 1, 1, r, d), nc, ns * nm, sumc.data());
        for (int64_t m = 1; m <= nm; ++m) {
          double sums = 0.0;
          for (int64_t s = 1; s <= ns; ++s) sums += sumc[static_cast<size_t>((s - 1) + ns * (m - 1))];
          to(m, r, d) = static_cast<float>(sums);
        }
      }
  });
}

void suppmar_total(const coefficient& suppmar, const coefficient& to) {
  const int64_t nd = set_size(dst), nr = set_size(org), nm = set_size(mar), nt = set_size(ppr);
  const int64_t lead = nm * nr;
  if (lead == 0) return;
  // The sums of a run of destinations at a time, over PPR in SUPPMAR's storage order.
  share_out(nd, lead * nt, [=](int64_t d0, int64_t d1) __attribute__((always_inline)) {
    std::vector<double> sums(static_cast<size_t>(lead * (d1 - d0 + 1)));
    sums_along(suppmar, lead * (d0 - 1), lead * nd, nt, sums);
    float* y = to.p + lead * (d0 - 1);
    for (size_t k = 0; k < sums.size(); ++k) y[k] = static_cast<float>(sums[k]);
  });
}

void zero_fill(const coefficient& c) {
  share_out(c.size, 1, [=](int64_t lo, int64_t hi) __attribute__((always_inline)) {
    std::fill(c.p + lo - 1, c.p + hi, 0.0f);
  });
}

void difference(const coefficient& left, const coefficient& minuend) {
  share_out(left.size, 1, [=](int64_t lo, int64_t hi) __attribute__((always_inline)) {
    for (int64_t k = lo - 1; k < hi; ++k) left.p[k] = minuend.p[k] - left.p[k];
  });
}

void zero_where_total_zero(frame& f, const coefficient& total, const coefficient& value,
                           std::initializer_list<int32_t> sets) {
  std::vector<int64_t> extents;
  for (int32_t s : sets) extents.push_back(set_size(s));
  share_out(f, total.size, 1, [=](auto& t, int64_t lo, int64_t hi) __attribute__((always_inline)) {
    for (int64_t k = lo - 1; k < hi; ++k) {
      if (!(total.p[k] == 0.0f && !(value.p[k] == 0.0f))) continue;
      active_indices at;
      int64_t rest = k;
      size_t j = 0;
      for (int32_t s : sets) {
        at.push_back({"", s, rest % extents[j] + 1});
        rest /= extents[j++];
      }
      t.assertion_fails(at);
    }
  });
}

}  // namespace kopa_formulas
