// The model's shared formula computations (totals over origins, margins and commodities, zero
// fills, differences), each SUM in double precision and rounded once when stored.
#include "kopa/formula_shared.h"

#include <algorithm>
#include <vector>

namespace kopa_formulas {

using namespace model_frame;
using namespace kopa_sets;

void total_over_origins(const coefficient& from, const coefficient& to) {
  const int64_t nd = set_size(dst), ns = set_size(src), nc = set_size(com), nr = set_size(org);
  for (int64_t d = 1; d <= nd; ++d)
    for (int64_t s = 1; s <= ns; ++s)
      for (int64_t c = 1; c <= nc; ++c) {
        double sum = 0.0;
        for (int64_t r = 1; r <= nr; ++r) sum += from(c, s, r, d);
        to(c, s, d) = static_cast<float>(sum);
      }
}

void tradmar_total_over_origins(const coefficient& tradmar, const coefficient& to) {
  const int64_t nd = set_size(dst), nm = set_size(mar), ns = set_size(src), nc = set_size(com), nr = set_size(org);
  for (int64_t d = 1; d <= nd; ++d)
    for (int64_t m = 1; m <= nm; ++m)
      for (int64_t s = 1; s <= ns; ++s)
        for (int64_t c = 1; c <= nc; ++c) {
          double sum = 0.0;
          for (int64_t r = 1; r <= nr; ++r) sum += tradmar(c, s, m, r, d);
          to(c, s, m, d) = static_cast<float>(sum);
        }
}

void tradmar_total_over_commodities(const coefficient& tradmar, const coefficient& to) {
  const int64_t nd = set_size(dst), nr = set_size(org), nm = set_size(mar), ns = set_size(src), nc = set_size(com);
  for (int64_t d = 1; d <= nd; ++d)
    for (int64_t r = 1; r <= nr; ++r)
      for (int64_t m = 1; m <= nm; ++m) {
        double sums = 0.0;
        for (int64_t s = 1; s <= ns; ++s) {
          double sumc = 0.0;
          for (int64_t c = 1; c <= nc; ++c) sumc += tradmar(c, s, m, r, d);
          sums += sumc;
        }
        to(m, r, d) = static_cast<float>(sums);
      }
}

void suppmar_total(const coefficient& suppmar, const coefficient& to) {
  const int64_t nd = set_size(dst), nr = set_size(org), nm = set_size(mar), nt = set_size(ppr);
  for (int64_t d = 1; d <= nd; ++d)
    for (int64_t r = 1; r <= nr; ++r)
      for (int64_t m = 1; m <= nm; ++m) {
        double sum = 0.0;
        for (int64_t t = 1; t <= nt; ++t) sum += suppmar(m, r, d, t);
        to(m, r, d) = static_cast<float>(sum);
      }
}

void zero_fill(const coefficient& c) { std::fill(c.p, c.p + c.size, 0.0f); }

void difference(const coefficient& left, const coefficient& minuend) {
  for (int64_t k = 0; k < left.size; ++k) left.p[k] = minuend.p[k] - left.p[k];
}

void zero_where_total_zero(frame& f, const coefficient& total, const coefficient& value,
                           std::initializer_list<int32_t> sets) {
  std::vector<int64_t> extents;
  for (int32_t s : sets) extents.push_back(set_size(s));
  for (int64_t k = 0; k < total.size; ++k) {
    if (!(total.p[k] == 0.0f && !(value.p[k] == 0.0f))) continue;
    active_indices at;
    int64_t rest = k;
    size_t j = 0;
    for (int32_t s : sets) {
      at.push_back({"", s, rest % extents[j] + 1});
      rest /= extents[j++];
    }
    f.assertion_fails(at);
  }
}

}  // namespace kopa_formulas
