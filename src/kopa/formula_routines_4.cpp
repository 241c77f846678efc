// Generated formula and assertion routines of the model, MXI lines 409 to 474: the totals
// and ratios TEMTOTCSMD, TEMTOTCR, TRADMAR_CS and TEMTOTMRD, and the last four assertions.
#include <vector>

#include "kopa/formula_routines.h"
#include "kopa/formula_shared.h"
#include "model_routines/formula_frame.h"

namespace kopa_formulas {

using namespace model_frame;
using namespace kopa_sets;

namespace {

// TEMTOTCR(i, SSMP6(k)) = SUM(l in set 5: TRADE(i, 1, SSMP6(k), l)).
void temtotcr_domestic(std::string& errmes) {
  // Sums TRADE of source element 1 over destinations. The result is assigned, not added, so what
  // TEMTOTCR held before for these origins is lost; origins that no element of REG points to keep
  // their values.
  const coefficient c11 = coef(11, errmes), c28 = coef(28, errmes);
  const auto m6 = subset_map(6, reg, org, errmes);
  need_element(src, 1, errmes);
  const int64_t nk = set_size(reg), ni = set_size(com), nl = set_size(dst);
  if (ni == 0) return;
  const auto totals = [=](int64_t k0, int64_t k1) __attribute__((always_inline)) {
    std::vector<double> sums(static_cast<size_t>(ni));
    for (int64_t k = k0; k <= k1; ++k) {
      const int64_t r = m6[static_cast<size_t>(k - 1)];
      // mult[3] is the step from one destination to the next, the fourth subscript of TRADE. The
      // sums start at destination 1 and cover all commodities at once, since these lie next to
      // each other.
      sums_along(c11, c11.offset(1, 1, r, 1), c11.mult[3], nl, sums);
      for (int64_t i = 1; i <= ni; ++i) c28(i, r) = static_cast<float>(sums[static_cast<size_t>(i - 1)]);
    }
  };
  // Each element of REG writes the column of its own origin.
  if (distinct(m6)) share_out(nk, ni * nl, totals);
  else totals(1, nk);
}

// TEMTOTCR(SSMP1(i), SSMP6(k)) = TEMTOTCR(SSMP1(i), SSMP6(k)) +
//   SUM(l in set 5: SUM(j in set 13: SUPPMAR(i, SSMP6(j), l, SSMP7(k)))).
void temtotcr_add_margins(std::string& errmes) {
  // Adds to the totals already in TEMTOTCR, so temtotcr_domestic must have run just before, and
  // once. A second call would count the margins twice. Rows of commodities that are no margin are
  // left alone. A total of 90 with margin supplies adding to 10 becomes 100.
  const coefficient c12 = coef(12, errmes), c28 = coef(28, errmes);
  const auto m1 = subset_map(1, mar, com, errmes), m6 = subset_map(6, reg, org, errmes),
             m7 = subset_map(7, reg, ppr, errmes);
  const int64_t nk = set_size(reg), ni = set_size(mar), nl = set_size(dst), nj = set_size(reg);
  if (ni == 0) return;
  // The sums of all margins at once, a run of SUPPMAR's elements at a time, each adding its
  // terms in the order of l and j.
  const auto add = [=](int64_t k0, int64_t k1) __attribute__((always_inline)) {
    std::vector<double> suml(static_cast<size_t>(ni)), sumj(static_cast<size_t>(ni));
    for (int64_t k = k0; k <= k1; ++k) {
      // The region plays two parts: its PPR element picks the supplies to sum, and its origin
      // picks the column that receives them.
      const int64_t t = m7[static_cast<size_t>(k - 1)];
      std::fill(suml.begin(), suml.end(), 0.0);
      for (int64_t l = 1; l <= nl; ++l) {
        // The inner sum starts from zero at each destination and is then added to suml as a whole.
        // Adding the terms straight to suml could round differently from the nested sums of the
        // formula.
        std::fill(sumj.begin(), sumj.end(), 0.0);
        for (int64_t j = 1; j <= nj; ++j) {
          // The margin is the fastest subscript of SUPPMAR, so x[0] to x[ni - 1] are the margins
          // for one origin, destination and PPR element.
          const float* x = c12.at(1, m6[static_cast<size_t>(j - 1)], l, t);
          for (size_t i = 0; i < sumj.size(); ++i) sumj[i] += x[i];
        }
        for (size_t i = 0; i < suml.size(); ++i) suml[i] += sumj[i];
      }
      for (int64_t i = 1; i <= ni; ++i) {
        float& x = c28(m1[static_cast<size_t>(i - 1)], m6[static_cast<size_t>(k - 1)]);
        // The old total is widened to double before the addition, so rounding to float happens
        // once, after the margins are in.
        x = static_cast<float>(static_cast<double>(x) + suml[static_cast<size_t>(i - 1)]);
      }
    }
  };
  // Each element of REG adds to the column of its own origin.
  if (distinct(m6)) share_out(nk, nl * nj * ni, add);
  else add(1, nk);
}

}  // namespace

// Takes the totals again from TRADMAR after s00042 has rescaled it; c29 still held those of the
// unscaled elements.
void s00065(std::string& errmes) {
  static constexpr routine_id id{65, 208, 409, kind::formula, "TEMTOTCSMD"};
  run(id, errmes, [&](frame&) { tradmar_total_over_origins(coef(13, errmes), coef(29, errmes)); });
}

// Checks c3 against the totals that s00068 divides it by, and so must run before s00067 turns c29
// into differences.
void s00066(std::string& errmes) {
  static constexpr routine_id id{66, 209, 412, kind::assertion, "Assertion near line 303"};
  run(id, errmes, [&](frame& f) { zero_where_total_zero(f, coef(29, errmes), coef(3, errmes), {com, src, mar, dst}); });
}

void s00067(std::string& errmes) {
  static constexpr routine_id id{67, 210, 415, kind::formula, "TEMTOTCSMD"};
  run(id, errmes, [&](frame&) { difference(coef(29, errmes), coef(3, errmes)); });
}

// Puts c3 over the sum of TRADMAR into c29. With c3 = 12 and elements of 4 and 8 over two origins,
// the ratio is 1. The sums come from c13, since c29 no longer holds them after s00067.
void s00068(std::string& errmes) {
  static constexpr routine_id id{68, 212, 419, kind::formula, "TEMTOTCSMD", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c3 = coef(3, errmes), c13 = coef(13, errmes), c29 = coef(29, errmes);
    const int64_t nd = set_size(dst), nm = set_size(mar), ns = set_size(src), nc = set_size(com),
                  nr = set_size(org);
    const int64_t ncsm = nc * ns * nm;
    // An empty block has no first element to start from and no ratio to store.
    if (ncsm == 0) return;
    share_out(f, nd, nr * ncsm, [=](auto& t, int64_t d0, int64_t d1) __attribute__((always_inline)) {
      std::vector<double> sums(static_cast<size_t>(ncsm));
      for (int64_t d = d0; d <= d1; ++d) {
        // One origin of d is a block of ncsm elements, so stepping by ncsm adds the same (c,s,m)
        // over the nr origins.
        sums_along(c13, c13.offset(1, 1, 1, 1, d), ncsm, nr, sums);
        // k follows commodity, then source, then margin, as the sums lie in the buffer. The loops
        // below must stay in that nesting.
        size_t k = 0;
        for (int64_t m = 1; m <= nm; ++m)
          for (int64_t s = 1; s <= ns; ++s)
            for (int64_t c = 1; c <= nc; ++c)
              c29(c, s, m, d) = t.divide_zdz(c3(c, s, m, d), sums[k++], [&] {
                return active_indices{{"c", com, c}, {"s", src, s}, {"m", mar, m}, {"d", dst, d}};
              });
      }
    });
  });
}

// Sums TRADE of source element 2 over destinations for all origins. The loop runs over set org
// itself and not through a map, so each k has its own column and no test for distinct elements is
// needed.
void s00069(std::string& errmes) {
  static constexpr routine_id id{69, 214, 426, kind::formula, "TEMTOTCR"};
  run(id, errmes, [&](frame&) {
    const coefficient c11 = coef(11, errmes), c28 = coef(28, errmes);
    need_element(src, 2, errmes);
    const int64_t nk = set_size(org), ni = set_size(com), nl = set_size(dst);
    if (ni == 0) return;
    share_out(nk, ni * nl, [=](int64_t k0, int64_t k1) __attribute__((always_inline)) {
      std::vector<double> sums(static_cast<size_t>(ni));
      for (int64_t k = k0; k <= k1; ++k) {
        // The offset fixes source 2 and origin k at destination 1; from there the sum steps
        // through nl destinations.
        sums_along(c11, c11.offset(1, 2, k, 1), c11.mult[3], nl, sums);
        for (int64_t i = 1; i <= ni; ++i) c28(i, k) = static_cast<float>(sums[static_cast<size_t>(i - 1)]);
      }
    });
  });
}

// The totals are compared with c17 while c28 still holds them; s00071 replaces them next.
void s00070(std::string& errmes) {
  static constexpr routine_id id{70, 215, 429, kind::assertion, "Assertion near line 316"};
  run(id, errmes, [&](frame& f) { zero_where_total_zero(f, coef(28, errmes), coef(17, errmes), {com, org}); });
}

void s00071(std::string& errmes) {
  static constexpr routine_id id{71, 216, 431, kind::formula, "TEMTOTCR"};
  run(id, errmes, [&](frame&) { difference(coef(28, errmes), coef(17, errmes)); });
}

// Puts c17 over the sum of TRADE from source element 2 into c28. An entry of 30 against trade of
// 10 and 20 gives 1. The sum is repeated here because s00071 has overwritten the one from s00069.
void s00072(std::string& errmes) {
  static constexpr routine_id id{72, 218, 435, kind::formula, "TEMTOTCR", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c11 = coef(11, errmes), c17 = coef(17, errmes), c28 = coef(28, errmes);
    need_element(src, 2, errmes);
    const int64_t nr = set_size(org), nc = set_size(com), nd = set_size(dst);
    if (nc == 0) return;
    share_out(f, nr, nc * nd, [=](auto& t, int64_t r0, int64_t r1) __attribute__((always_inline)) {
      // nc sums are enough, as the range works through one origin at a time and fills the buffer
      // again for each.
      std::vector<double> sums(static_cast<size_t>(nc));
      for (int64_t r = r0; r <= r1; ++r) {
        sums_along(c11, c11.offset(1, 2, r, 1), c11.mult[3], nd, sums);
        for (int64_t c = 1; c <= nc; ++c)
          c28(c, r) = t.divide_zdz(c17(c, r), sums[static_cast<size_t>(c - 1)],
                                   [&] { return active_indices{{"c", com, c}, {"r", org, r}}; });
      }
    });
  });
}

// Replaces the ratios of s00072 with new totals. This is the first of two steps: s00074 adds the
// margin supplies, and the total is complete only after both.
void s00073(std::string& errmes) {
  static constexpr routine_id id{73, 220, 441, kind::formula, "TEMTOTCR"};
  run(id, errmes, [&](frame&) { temtotcr_domestic(errmes); });
}

void s00074(std::string& errmes) {
  static constexpr routine_id id{74, 221, 444, kind::formula, "TEMTOTCR"};
  run(id, errmes, [&](frame&) { temtotcr_add_margins(errmes); });
}

// Compares the completed totals with c19, which s00079 later divides by totals built in the same
// way.
void s00075(std::string& errmes) {
  static constexpr routine_id id{75, 222, 446, kind::assertion, "Assertion near line 332"};
  run(id, errmes, [&](frame& f) { zero_where_total_zero(f, coef(28, errmes), coef(19, errmes), {com, org}); });
}

// Turns each total into c19 less the total, for the origins that REG points to: 100 against 98
// leaves 2. The old value is part of the formula, so a second run would give 98 again.
void s00076(std::string& errmes) {
  static constexpr routine_id id{76, 223, 448, kind::formula, "TEMTOTCR"};
  run(id, errmes, [&](frame&) {
    const coefficient c19 = coef(19, errmes), c28 = coef(28, errmes);
    const auto m6 = subset_map(6, reg, org, errmes);
    const int64_t nk = set_size(reg), ni = set_size(com);
    for (int64_t k = 1; k <= nk; ++k)
      for (int64_t i = 1; i <= ni; ++i) {
        const int64_t r = m6[static_cast<size_t>(k - 1)];
        c28(i, r) = c19(i, r) - c28(i, r);
      }
  });
}

// s00076 has left differences in c28, so the totals are built a second time, here and in s00078,
// before s00079 can divide by them.
void s00077(std::string& errmes) {
  static constexpr routine_id id{77, 225, 452, kind::formula, "TEMTOTCR"};
  run(id, errmes, [&](frame&) { temtotcr_domestic(errmes); });
}

void s00078(std::string& errmes) {
  static constexpr routine_id id{78, 226, 455, kind::formula, "TEMTOTCR"};
  run(id, errmes, [&](frame&) { temtotcr_add_margins(errmes); });
}

// Replaces each total by c19 over that total, so 100 against 80 gives 1.25. It works in place: the
// total is gone afterwards and must be rebuilt before any other use.
void s00079(std::string& errmes) {
  static constexpr routine_id id{79, 227, 457, kind::formula, "TEMTOTCR", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c19 = coef(19, errmes), c28 = coef(28, errmes);
    const auto m6 = subset_map(6, reg, org, errmes);
    const int64_t nr = set_size(reg), nc = set_size(com);
    for (int64_t r = 1; r <= nr; ++r)
      for (int64_t c = 1; c <= nc; ++c) {
        // x is the divisor and also the place of the result; its old value is passed to the
        // division before the quotient is stored. The indices name the element of REG, not the
        // origin it maps to.
        float& x = c28(c, m6[static_cast<size_t>(r - 1)]);
        x = f.divide_zdz(c19(c, m6[static_cast<size_t>(r - 1)]), x,
                         [&] { return active_indices{{"c", com, c}, {"r", reg, r}}; });
      }
  });
}

void s00080(std::string& errmes) {
  static constexpr routine_id id{80, 229, 462, kind::formula, "TRADMAR_CS"};
  run(id, errmes, [&](frame&) { tradmar_total_over_commodities(coef(13, errmes), coef(33, errmes)); });
}

// Sums SUPPMAR over PPR again, now with the scale of s00054 in it, so that the total can be set
// against TRADMAR_CS from s00080.
void s00081(std::string& errmes) {
  static constexpr routine_id id{81, 230, 465, kind::formula, "TEMTOTMRD"};
  run(id, errmes, [&](frame&) { suppmar_total(coef(12, errmes), coef(30, errmes)); });
}

void s00082(std::string& errmes) {
  static constexpr routine_id id{82, 231, 467, kind::assertion, "Assertion near line 345"};
  run(id, errmes, [&](frame& f) { zero_where_total_zero(f, coef(30, errmes), coef(33, errmes), {mar, org, dst}); });
}

// Leaves differences from c33 in c30. The check in s00082 needs the totals themselves and
// therefore comes first.
void s00083(std::string& errmes) {
  static constexpr routine_id id{83, 232, 470, kind::formula, "TEMTOTMRD"};
  run(id, errmes, [&](frame&) { difference(coef(30, errmes), coef(33, errmes)); });
}

// Puts TRADMAR_CS over the sum of SUPPMAR into c30. Supplies of 25 and 75 against 100 give 1. The
// sums are taken from c12, as c30 holds differences by now.
void s00084(std::string& errmes) {
  static constexpr routine_id id{84, 234, 474, kind::formula, "TEMTOTMRD", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c12 = coef(12, errmes), c30 = coef(30, errmes), c33 = coef(33, errmes);
    const int64_t nd = set_size(dst), nr = set_size(org), nm = set_size(mar), nt = set_size(ppr);
    // The sums over PPR, taken in SUPPMAR's storage order (PPR slowest), each adding its
    // terms in PPR order as a sum element by element would.
    const int64_t lead = nm * nr;
    if (lead == 0) return;
    share_out(f, nd, lead * nt, [=](auto& t, int64_t d0, int64_t d1) __attribute__((always_inline)) {
      // The buffer holds the sums for all destinations of the range together, not for one at a
      // time as in s00064.
      std::vector<double> sums(static_cast<size_t>(lead * (d1 - d0 + 1)));
      // The step from one PPR element to the next is lead * nd. With lead 6, 4 destinations and a
      // range of d from 2 to 3, the buffer has 12 sums, the start lies 6 elements in and the step
      // is 24.
      sums_along(c12, c12.offset(1, 1, d0, 1), lead * nd, nt, sums);
      // k is set once for the whole range and runs on from one d to the next, matching the buffer.
      // Resetting it inside the d loop would give later destinations the sums of the first.
      size_t k = 0;
      for (int64_t d = d0; d <= d1; ++d)
        for (int64_t r = 1; r <= nr; ++r)
          for (int64_t m = 1; m <= nm; ++m)
            c30(m, r, d) = t.divide_zdz(c33(m, r, d), sums[k++], [&] {
              return active_indices{{"m", mar, m}, {"r", org, r}, {"d", dst, d}};
            });
    });
  });
}

}  // namespace kopa_formulas
