// Generated formula routines of the model, MXI lines 166 to 290: the sourcing shares
// SOURCESHR rescaled and normalised by their totals TEMTOTCSD, TRADE formed from them,
// MARWGT floored, TRADMAR with its totals TEMTOTCSMD and TRADMAR_CS.
#include <cmath>

#include "kopa/formula_routines.h"
#include "kopa/formula_shared.h"
#include "model_routines/formula_frame.h"

namespace kopa_formulas {

using namespace model_frame;
using namespace kopa_sets;

namespace {

// TRADE(c,s,r,d) = SOURCESHR(c,s,r,d) * DEMAND(c,s,d).
void trade(std::string& errmes) {
  // DEMAND has no origin subscript, so the one demand of (c,s,d) is spread over all origins by
  // their shares. With demand 50 and shares 0.4 and 0.6, TRADE gets 20 and 30. A range of d writes
  // only its own part of c11, so ranges cannot overlap.
  const coefficient c2 = coef(2, errmes), c11 = coef(11, errmes), c26 = coef(26, errmes);
  const int64_t nd = set_size(dst), nr = set_size(org), ns = set_size(src), nc = set_size(com);
  share_out(nd, nr * ns * nc, [=](int64_t d0, int64_t d1) __attribute__((always_inline)) {
    for (int64_t d = d0; d <= d1; ++d)
      for (int64_t r = 1; r <= nr; ++r)
        for (int64_t s = 1; s <= ns; ++s)
          for (int64_t c = 1; c <= nc; ++c) c11(c, s, r, d) = c26(c, s, r, d) * c2(c, s, d);
  });
}

// TEMTOTCSD(c,s,d) = SUM(r in set 6: SOURCESHR(c,s,r,d)).
void sourceshr_total(std::string& errmes) { total_over_origins(coef(26, errmes), coef(27, errmes)); }

// SOURCESHR(c,s,r,d) = SOURCESHR(c,s,r,d) / TEMTOTCSD(c,s,d), 0/0 giving ZDZVAL.
void sourceshr_share(frame& f, std::string& errmes) {
  // TEMTOTCSD is read as stored, not summed here, so sourceshr_total must have run since the last
  // change to SOURCESHR. Shares 0.2 and 0.3 with total 0.5 become 0.4 and 0.6.
  const coefficient c26 = coef(26, errmes), c27 = coef(27, errmes);
  const int64_t nd = set_size(dst), nr = set_size(org), ns = set_size(src), nc = set_size(com);
  share_out(f, nd, nr * ns * nc, [=](auto& t, int64_t d0, int64_t d1) __attribute__((always_inline)) {
    for (int64_t d = d0; d <= d1; ++d)
      for (int64_t r = 1; r <= nr; ++r)
        for (int64_t s = 1; s <= ns; ++s) {
          float* const x = c26.at(1, s, r, d);
          // x is numerator and destination at once: element k is read through the first lambda and
          // replaced by its quotient. k counts from 0 while the set positions count from 1, hence
          // k + 1 in the reported indices.
          t.divide_zdz_run(x, c27.at(1, s, d), nc, [=](int64_t k) { return x[k]; }, [&](int64_t k) {
            return active_indices{{"c", com, k + 1}, {"s", src, s}, {"r", org, r}, {"d", dst, d}};
          });
        }
  });
}

}  // namespace

// Replaces each share between different regions by share * c22(c,s,d) / TEMTOTCSD(c,s,d). With
// share 0.2, c22 0.6 and total 0.5 the result is 0.12 / 0.5 = 0.24. The divisor comes from the
// stored totals, which this routine does not refresh although it changes the shares.
void s00024(std::string& errmes) {
  // The closing true stands on the routines that divide through divide_zdz or divide_zdz_run, and
  // is left out on the others.
  static constexpr routine_id id{24, 103, 166, kind::formula, "SOURCESHR", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c22 = coef(22, errmes), c26 = coef(26, errmes), c27 = coef(27, errmes);
    // Both maps are read at q - 1, but the values in them are positions counted from 1 and go
    // straight into the subscripts.
    const auto m5 = subset_map(5, reg, dst, errmes), m6 = subset_map(6, reg, org, errmes);
    const int64_t nd = set_size(dst), nq = set_size(reg), ns = set_size(src), nc = set_size(com);
    share_out(f, nd, nq * ns * nc, [=](auto& t, int64_t d0, int64_t d1) __attribute__((always_inline)) {
      for (int64_t d = d0; d <= d1; ++d)
        for (int64_t q = 1; q <= nq; ++q) {
          // The region whose destination is d is passed over, so a destination's share from its
          // own region keeps its value.
          if (m5[static_cast<size_t>(q - 1)] == d) continue;
          const int64_t r = m6[static_cast<size_t>(q - 1)];
          for (int64_t s = 1; s <= ns; ++s) {
            float* const x = c26.at(1, s, r, d);
            const float* const share = c22.at(1, s, d);
            t.divide_zdz_run(x, c27.at(1, s, d), nc, [=](int64_t k) { return x[k] * share[k]; }, [&](int64_t k) {
              return active_indices{{"c", com, k + 1}, {"s", src, s}, {"r", reg, q}, {"d", dst, d}};
            });
          }
        }
    });
  });
}

// TRADE is a stored product and does not follow SOURCESHR by itself, so it is formed again after
// the shares change.
void s00025(std::string& errmes) {
  static constexpr routine_id id{25, 104, 169, kind::formula, "TRADE"};
  run(id, errmes, [&](frame&) { trade(errmes); });
}

// Cuts to a tenth the share from a region where c5 exceeds c6 to a region where c6 exceeds c5. If
// region 1 has c5 = 10 and c6 = 4, and region 2 has c5 = 3 and c6 = 8, a share of 0.3 from 1 to 2
// becomes 0.03, and the share from 2 to 1 stays.
void s00026(std::string& errmes) {
  static constexpr routine_id id{26, 107, 177, kind::formula, "SOURCESHR"};
  run(id, errmes, [&](frame&) {
    const coefficient c5 = coef(5, errmes), c6 = coef(6, errmes), c26 = coef(26, errmes);
    const auto m5 = subset_map(5, reg, dst, errmes), m6 = subset_map(6, reg, org, errmes);
    const int64_t nq = set_size(reg), ns = set_size(src), nc = set_size(com);
    for (int64_t q1 = 1; q1 <= nq; ++q1)
      for (int64_t s = 1; s <= ns; ++s)
        for (int64_t c = 1; c <= nc; ++c) {
          const int64_t d1 = m5[static_cast<size_t>(q1 - 1)], r1 = m6[static_cast<size_t>(q1 - 1)];
          // isgreater is false when either side is NaN, so such a region is skipped. The opposite
          // test on q2 below also rules out q2 = q1, since both cannot hold for one region.
          if (!std::isgreater(c5(c, s, d1), c6(c, s, r1))) continue;
          for (int64_t q2 = 1; q2 <= nq; ++q2) {
            const int64_t d2 = m5[static_cast<size_t>(q2 - 1)], r2 = m6[static_cast<size_t>(q2 - 1)];
            if (std::isgreater(c6(c, s, r2), c5(c, s, d2))) c26(c, s, r1, d2) = c26(c, s, r1, d2) * 0.1f;
          }
        }
  });
}

// The cuts in s00026 change the sums over origins, so the totals are taken again before s00028
// divides by them.
void s00027(std::string& errmes) {
  static constexpr routine_id id{27, 108, 183, kind::formula, "TEMTOTCSD"};
  run(id, errmes, [&](frame&) { sourceshr_total(errmes); });
}

void s00028(std::string& errmes) {
  static constexpr routine_id id{28, 110, 186, kind::formula, "SOURCESHR", true};
  run(id, errmes, [&](frame& f) { sourceshr_share(f, errmes); });
}

void s00029(std::string& errmes) {
  static constexpr routine_id id{29, 111, 188, kind::formula, "TRADE"};
  run(id, errmes, [&](frame&) { trade(errmes); });
}

// Cuts the element 1 shares of the commodities in set 8 to a hundredth, for all pairs of origin
// and destination, a region's own pair included. It has to come before s00031, which sets those
// own pairs to 1; the other way round they would end at 0.01.
void s00030(std::string& errmes) {
  static constexpr routine_id id{30, 116, 199, kind::formula, "SOURCESHR"};
  run(id, errmes, [&](frame&) {
    const coefficient c26 = coef(26, errmes);
    const auto m8 = subset_map(8, loccom, com, errmes);
    // The loops use the constant 1 as the source subscript, so that element is asked for before
    // anything is indexed with it.
    need_element(src, 1, errmes);
    const int64_t nd = set_size(dst), nr = set_size(org), ng = set_size(loccom);
    for (int64_t d = 1; d <= nd; ++d)
      for (int64_t r = 1; r <= nr; ++r)
        for (int64_t g = 1; g <= ng; ++g) {
          float& x = c26(m8[static_cast<size_t>(g - 1)], 1, r, d);
          x = x * 0.01f;
        }
  });
}

// Sets the share a region supplies to itself to 1, whatever it was. With two other origins left at
// 0.003 by s00030, the total is 1.006, and s00033 then brings the own share to about 0.994.
void s00031(std::string& errmes) {
  static constexpr routine_id id{31, 117, 202, kind::formula, "SOURCESHR"};
  run(id, errmes, [&](frame&) {
    const coefficient c26 = coef(26, errmes);
    const auto m5 = subset_map(5, reg, dst, errmes), m6 = subset_map(6, reg, org, errmes),
               m8 = subset_map(8, loccom, com, errmes);
    need_element(src, 1, errmes);
    const int64_t nq = set_size(reg), ng = set_size(loccom);
    for (int64_t q = 1; q <= nq; ++q)
      for (int64_t g = 1; g <= ng; ++g)
        c26(m8[static_cast<size_t>(g - 1)], 1, m6[static_cast<size_t>(q - 1)], m5[static_cast<size_t>(q - 1)]) = 1.0f;
  });
}

void s00032(std::string& errmes) {
  static constexpr routine_id id{32, 118, 204, kind::formula, "TEMTOTCSD"};
  run(id, errmes, [&](frame&) { sourceshr_total(errmes); });
}

void s00033(std::string& errmes) {
  static constexpr routine_id id{33, 120, 207, kind::formula, "SOURCESHR", true};
  run(id, errmes, [&](frame& f) { sourceshr_share(f, errmes); });
}

void s00034(std::string& errmes) {
  static constexpr routine_id id{34, 122, 210, kind::formula, "TRADE"};
  run(id, errmes, [&](frame&) { trade(errmes); });
}

// A column that s00033 filled with ZDZVAL, if unchanged since, now totals that value times the
// number of origins. When the value is not zero, s00036 turns such a column into equal shares,
// 0.25 each for four origins.
void s00035(std::string& errmes) {
  static constexpr routine_id id{35, 125, 236, kind::formula, "TEMTOTCSD"};
  run(id, errmes, [&](frame&) { sourceshr_total(errmes); });
}

void s00036(std::string& errmes) {
  static constexpr routine_id id{36, 127, 239, kind::formula, "SOURCESHR", true};
  run(id, errmes, [&](frame& f) { sourceshr_share(f, errmes); });
}

void s00037(std::string& errmes) {
  static constexpr routine_id id{37, 128, 241, kind::formula, "TRADE"};
  run(id, errmes, [&](frame&) { trade(errmes); });
}

// Raises weights below 0.1 to 0.1, walking the storage from end to end because the subscripts do
// not matter. The test is negated so that NaN is replaced too: 0.05 and NaN both become 0.1, while
// 0.3 stays.
void s00038(std::string& errmes) {
  static constexpr routine_id id{38, 136, 273, kind::formula, "MARWGT"};
  run(id, errmes, [&](frame&) {
    const coefficient c32 = coef(32, errmes);
    for (int64_t k = 0; k < c32.size; ++k)
      if (!std::isgreater(c32.p[k], 0.1f)) c32.p[k] = 0.1f;
  });
}

// TRADMAR(c,s,m,r,d) = SOURCESHR(c,s,r,d) * MARWGT(r,m) * c3(c,s,m,d), so 0.4 * 0.5 * 10 gives 2.
// MARWGT has the origin first and the margin second, the reverse of their order in TRADMAR. The
// weights are read as s00038 left them.
void s00039(std::string& errmes) {
  static constexpr routine_id id{39, 137, 274, kind::formula, "TRADMAR"};
  run(id, errmes, [&](frame&) {
    const coefficient c3 = coef(3, errmes), c13 = coef(13, errmes), c26 = coef(26, errmes), c32 = coef(32, errmes);
    const int64_t nd = set_size(dst), nm = set_size(mar), nr = set_size(org), ns = set_size(src),
                  nc = set_size(com);
    share_out(nd, nm * nr * ns * nc, [=](int64_t d0, int64_t d1) __attribute__((always_inline)) {
      for (int64_t d = d0; d <= d1; ++d)
        for (int64_t m = 1; m <= nm; ++m)
          for (int64_t r = 1; r <= nr; ++r)
            for (int64_t s = 1; s <= ns; ++s)
              for (int64_t c = 1; c <= nc; ++c) c13(c, s, m, r, d) = c26(c, s, r, d) * c32(r, m) * c3(c, s, m, d);
    });
  });
}

// Multiplies TRADMAR by the square root of c24(r,d), for the margins in set 9 alone. With c24 = 4
// the factor is 2, and an element of 3 becomes 6. The update is in place, so a second run would
// apply the factor again.
void s00040(std::string& errmes) {
  static constexpr routine_id id{40, 138, 277, kind::formula, "TRADMAR"};
  run(id, errmes, [&](frame& f) {
    const coefficient c13 = coef(13, errmes), c24 = coef(24, errmes);
    const auto m9 = subset_map(9, distmar, mar, errmes);
    const int64_t nd = set_size(dst), nr = set_size(org), np = set_size(distmar), ns = set_size(src),
                  nc = set_size(com);
    share_out(f, nd, nr * np * ns * nc, [=](auto& t, int64_t d0, int64_t d1) __attribute__((always_inline)) {
      for (int64_t d = d0; d <= d1; ++d)
        for (int64_t r = 1; r <= nr; ++r) {
          // The power depends on the region pair alone: taken once for all its elements. A
          // negative base fails at each of them, and the first of them is the one recorded.
          const float x = c24(r, d);
          // The factor stays 1 for a pair that fails, so the multiplication below does not alter
          // its elements. NaN is neither greater than nor equal to zero and takes the failing
          // branch with the negatives. The size tests there keep a failure from being recorded
          // when the pair has no elements.
          double factor = 1.0;
          if (std::isgreater(x, 0.0f)) factor = std::pow(static_cast<double>(x), 0.5);
          else if (x == 0.0f) factor = 0.0;
          else if (np > 0 && ns > 0 && nc > 0)
            t.fail(ier_negative_power_real, operation::power, 1, x, 0.5f, [&] {
              return active_indices{{"c", com, 1}, {"s", src, 1}, {"m", distmar, 1}, {"r", org, r}, {"d", dst, d}};
            });
          for (int64_t p = 1; p <= np; ++p)
            for (int64_t s = 1; s <= ns; ++s) {
              float* const y = c13.at(1, s, m9[static_cast<size_t>(p - 1)], r, d);
              // The product is formed in double and rounded to float once, at the store.
              for (int64_t c = 0; c < nc; ++c) y[c] = static_cast<float>(factor * static_cast<double>(y[c]));
            }
        }
    });
  });
}

// Sums TRADMAR over origins into c29. It must follow s00040, whose distance factors change the
// sums.
void s00041(std::string& errmes) {
  static constexpr routine_id id{41, 140, 283, kind::formula, "TEMTOTCSMD"};
  run(id, errmes, [&](frame&) { tradmar_total_over_origins(coef(13, errmes), coef(29, errmes)); });
}

// Scales TRADMAR so that its sum over origins meets c3(c,s,m,d). Elements 2 and 6 with total 8 and
// c3 = 4 become 2 * 4 / 8 = 1 and 6 * 4 / 8 = 3. The totals must be those of the unscaled
// elements, so c29 is not to be refreshed while this runs.
void s00042(std::string& errmes) {
  static constexpr routine_id id{42, 141, 285, kind::formula, "TRADMAR", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c3 = coef(3, errmes), c13 = coef(13, errmes), c29 = coef(29, errmes);
    const int64_t nd = set_size(dst), nr = set_size(org), nm = set_size(mar), ns = set_size(src),
                  nc = set_size(com);
    share_out(f, nd, nr * nm * ns * nc, [=](auto& t, int64_t d0, int64_t d1) __attribute__((always_inline)) {
      for (int64_t d = d0; d <= d1; ++d)
        for (int64_t r = 1; r <= nr; ++r)
          for (int64_t m = 1; m <= nm; ++m)
            for (int64_t s = 1; s <= ns; ++s) {
              float* const y = c13.at(1, s, m, r, d);
              const float* const demand = c3.at(1, s, m, d);
              t.divide_zdz_run(y, c29.at(1, s, m, d), nc, [=](int64_t k) { return y[k] * demand[k]; },
                               [&](int64_t k) {
                                 return active_indices{
                                     {"c", com, k + 1}, {"s", src, s}, {"m", mar, m}, {"r", org, r}, {"d", dst, d}};
                               });
            }
    });
  });
}

// Sums the rescaled TRADMAR over commodities and sources into c33(m,r,d), which s00046 and s00053
// read.
void s00043(std::string& errmes) {
  static constexpr routine_id id{43, 143, 290, kind::formula, "TRADMAR_CS"};
  run(id, errmes, [&](frame&) { tradmar_total_over_commodities(coef(13, errmes), coef(33, errmes)); });
}

}  // namespace kopa_formulas
