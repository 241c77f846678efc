// Computations that several formula and assertion routines of the model share; each
// visits the elements of its left side in storage order (first argument fastest), and
// every SUM has its own double-precision accumulator, rounded once when stored. Sums over
// an argument that is not the first are taken a run of elements at a time, so that the
// loops walk memory in order, every accumulator still adding its terms in index order.
// Large loops are shared out among threads over their outermost argument.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "kopa/kopa_sets.h"
#include "model_routines/formula_frame.h"

namespace kopa_formulas {

// sums[k] = SUM(t = 0 .. n - 1: element first + k + t * stride of `from`) for every k below
// sums.size(), the terms of each sum added in t order (the accumulators start at 0).
void sums_along(const model_frame::coefficient& from, int64_t first, int64_t stride, int64_t n,
                std::vector<double>& sums);

// sums[g] = SUM(t = 0 .. length - 1: x[g * length + t]) for g = 0 .. runs - 1: the sums of
// consecutive runs of `length` elements, each adding its terms in t order from 0.
void run_sums(const float* x, int64_t length, int64_t runs, double* sums);

// to(c,s,d) = SUM(r in set 6: from(c,s,r,d)); from over sets 1, 10, 6, 5.
void total_over_origins(const model_frame::coefficient& from, const model_frame::coefficient& to);
// to(c,s,m,d) = SUM(r in set 6: TRADMAR(c,s,m,r,d)).
void tradmar_total_over_origins(const model_frame::coefficient& tradmar, const model_frame::coefficient& to);
// to(m,r,d) = SUM(s in set 10: SUM(c in set 1: TRADMAR(c,s,m,r,d))).
void tradmar_total_over_commodities(const model_frame::coefficient& tradmar, const model_frame::coefficient& to);
// to(m,r,d) = SUM(t in set 7: SUPPMAR(m,r,d,t)).
void suppmar_total(const model_frame::coefficient& suppmar, const model_frame::coefficient& to);
// Every element of the coefficient set to 0.
void zero_fill(const model_frame::coefficient& c);
// left = minuend - left, element by element (the two have the same argument sets).
void difference(const model_frame::coefficient& left, const model_frame::coefficient& minuend);
// The assertion that wherever `total` is 0 `value` is 0 too (the two over the same sets,
// given in order): every element visited in storage order, each failing one reported with
// its positions and the sets.
void zero_where_total_zero(model_frame::frame& f, const model_frame::coefficient& total,
                           const model_frame::coefficient& value, std::initializer_list<int32_t> sets);

}  // namespace kopa_formulas
