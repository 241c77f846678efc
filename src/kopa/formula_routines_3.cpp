// Generated formula and assertion routines of the model, MXI lines 293 to 403: SUPPMAR
// built and rescaled, LOCMAR, TRADMAR_CS, TEMTOTMRD, SCALEMRD, the slices of FACTORS and
// V1LAB, TEMTOTCSD three times, and the first three assertions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kopa/formula_routines.h"
#include "kopa/formula_shared.h"
#include "model_routines/formula_frame.h"

namespace kopa_formulas {

using namespace model_frame;
using namespace kopa_sets;

namespace {

// The slice of FACTORS `c00009`(i, k, d) at element k of set 12 into `to`(i, d).
void factor_slice(int64_t k, const coefficient& to, std::string& errmes) {
  // k is a fixed position in set 12, so the four callers depend on the order of that set's
  // elements. The target has just the subscripts i and d and is overwritten in full.
  const coefficient c9 = coef(9, errmes);
  need_element(fac, k, errmes);
  const int64_t nd = set_size(dst), ni = set_size(ind);
  for (int64_t d = 1; d <= nd; ++d)
    for (int64_t i = 1; i <= ni; ++i) to(i, d) = c9(i, k, d);
}

}  // namespace

void s00044(std::string& errmes) {
  static constexpr routine_id id{44, 144, 293, kind::formula, "SUPPMAR"};
  run(id, errmes, [&](frame&) { zero_fill(coef(12, errmes)); });
}

void s00045(std::string& errmes) {
  static constexpr routine_id id{45, 145, 295, kind::formula, "SUPPMAR"};
  run(id, errmes, [&](frame&) {
    const coefficient c12 = coef(12, errmes);
    const auto m7 = subset_map(7, reg, ppr, errmes);
    const int64_t nq = set_size(reg), nd = set_size(dst), nr = set_size(org), nm = set_size(mar);
    // Each element of REG clears the whole slice of its PPR element.
    const int64_t slice = nm * nr * nd;
    // With an empty slice there is no first element to point at, so the routine ends before at()
    // is called.
    if (slice == 0) return;
    // PPR is the slowest subscript of SUPPMAR, so one PPR element is an unbroken run of nm * nr *
    // nd floats and a single fill clears it. With 2 margins, 3 origins and 3 destinations the run
    // is 18 long, and the second PPR element starts 18 floats in.
    const auto clear = [=](int64_t q0, int64_t q1) __attribute__((always_inline)) {
      for (int64_t q = q0; q <= q1; ++q) std::fill_n(c12.at(1, 1, 1, m7[static_cast<size_t>(q - 1)]), slice, 0.0f);
    };
    // Ranges may be shared out only if no two regions point to one PPR element; otherwise two
    // ranges could write the same slice, and the loop runs as a single range.
    if (distinct(m7)) share_out(nq, slice, clear);
    else clear(1, nq);
  });
}

void s00046(std::string& errmes) {
  static constexpr routine_id id{46, 146, 299, kind::formula, "SUPPMAR"};
  run(id, errmes, [&](frame&) {
    const coefficient c12 = coef(12, errmes), c26 = coef(26, errmes), c33 = coef(33, errmes);
    const auto m1 = subset_map(1, mar, com, errmes), m5 = subset_map(5, reg, dst, errmes),
               m6 = subset_map(6, reg, org, errmes), m7 = subset_map(7, reg, ppr, errmes);
    need_element(src, 1, errmes);
    const int64_t nq = set_size(reg), nd = set_size(dst), nm = set_size(mar);
    // The shares from the second region's origin to the first region's destination do not
    // depend on d: read once per q2 and kept beside the loops.
    const auto fill = [=](int64_t q20, int64_t q21) __attribute__((always_inline)) {
      // The buffers are made inside the lambda so that each range has its own. to_first is laid
      // out with the margin fastest: for nm = 3, margin 2 of region 3 sits at 1 + 3 * 2 = 7.
      std::vector<float> to_first(static_cast<size_t>(nm * nq)), to_d(static_cast<size_t>(nm));
      for (int64_t q2 = q20; q2 <= q21; ++q2) {
        const int64_t r2 = m6[static_cast<size_t>(q2 - 1)], t = m7[static_cast<size_t>(q2 - 1)];
        for (int64_t q1 = 1; q1 <= nq; ++q1)
          for (int64_t m = 1; m <= nm; ++m)
            to_first[static_cast<size_t>((m - 1) + nm * (q1 - 1))] =
                c26(m1[static_cast<size_t>(m - 1)], 1, r2, m5[static_cast<size_t>(q1 - 1)]);
        // to_d depends on d and is filled again at each step, before the q1 loop reads it.
        for (int64_t d = 1; d <= nd; ++d) {
          for (int64_t m = 1; m <= nm; ++m)
            to_d[static_cast<size_t>(m - 1)] = c26(m1[static_cast<size_t>(m - 1)], 1, r2, d);
          for (int64_t q1 = 1; q1 <= nq; ++q1) {
            const int64_t r1 = m6[static_cast<size_t>(q1 - 1)];
            for (int64_t m = 1; m <= nm; ++m) {
              const float shares =
                  to_d[static_cast<size_t>(m - 1)] + to_first[static_cast<size_t>((m - 1) + nm * (q1 - 1))];
              // This is an assignment, so if two regions share a PPR element the later q2 decides
              // the value. The single range used in that case keeps the outcome in the order of
              // REG.
              c12(m, r1, d, t) = 0.5f * shares * c33(m, r1, d);
            }
          }
        }
      }
    };
    // Each q2 writes the slice of its own PPR element.
    if (distinct(m7)) share_out(nq, nd * nq * nm, fill);
    else fill(1, nq);
  });
}

// Raises LOCMAR to at least 1, NaN included because the test is negated. The multiplication in
// s00048 therefore never shrinks an element.
void s00047(std::string& errmes) {
  static constexpr routine_id id{47, 149, 309, kind::formula, "LOCMAR"};
  run(id, errmes, [&](frame&) {
    const coefficient c34 = coef(34, errmes);
    for (int64_t k = 0; k < c34.size; ++k)
      if (!std::isgreater(c34.p[k], 1.0f)) c34.p[k] = 1.0f;
  });
}

// Touches just the elements where destination and PPR element belong to the same region, over all
// origins. An element of 40 with LOCMAR 1.5 becomes 60. It must come before s00051, or the totals
// would miss the increase.
void s00048(std::string& errmes) {
  static constexpr routine_id id{48, 150, 310, kind::formula, "SUPPMAR"};
  run(id, errmes, [&](frame&) {
    const coefficient c12 = coef(12, errmes), c34 = coef(34, errmes);
    const auto m5 = subset_map(5, reg, dst, errmes), m7 = subset_map(7, reg, ppr, errmes);
    const int64_t nq = set_size(reg), nr = set_size(org), nm = set_size(mar);
    for (int64_t q = 1; q <= nq; ++q)
      for (int64_t r = 1; r <= nr; ++r)
        for (int64_t m = 1; m <= nm; ++m) {
          float& x = c12(m, r, m5[static_cast<size_t>(q - 1)], m7[static_cast<size_t>(q - 1)]);
          x = x * c34(m);
        }
  });
}

// Clears a region's supply of a margin, over all origins and destinations, where c19 of that
// margin's commodity at the region's origin is zero. Since s00054 only multiplies, a finite scale
// keeps these zeros.
void s00049(std::string& errmes) {
  static constexpr routine_id id{49, 151, 312, kind::formula, "SUPPMAR"};
  run(id, errmes, [&](frame&) {
    const coefficient c12 = coef(12, errmes), c19 = coef(19, errmes);
    const auto m1 = subset_map(1, mar, com, errmes), m6 = subset_map(6, reg, org, errmes),
               m7 = subset_map(7, reg, ppr, errmes);
    const int64_t nq = set_size(reg), nm = set_size(mar), nd = set_size(dst), nr = set_size(org);
    for (int64_t q = 1; q <= nq; ++q)
      for (int64_t m = 1; m <= nm; ++m) {
        // The equality is tested first and then negated, so a NaN in c19 counts as not zero and
        // the supply is kept.
        if (!(c19(m1[static_cast<size_t>(m - 1)], m6[static_cast<size_t>(q - 1)]) == 0.0f)) continue;
        for (int64_t d = 1; d <= nd; ++d)
          for (int64_t r = 1; r <= nr; ++r) c12(m, r, d, m7[static_cast<size_t>(q - 1)]) = 0.0f;
      }
  });
}

void s00050(std::string& errmes) {
  static constexpr routine_id id{50, 152, 315, kind::formula, "TRADMAR_CS"};
  run(id, errmes, [&](frame&) { tradmar_total_over_commodities(coef(13, errmes), coef(33, errmes)); });
}

// Sums SUPPMAR over PPR into c30(m,r,d). It has to follow s00048 and s00049, which both change the
// terms of that sum.
void s00051(std::string& errmes) {
  static constexpr routine_id id{51, 153, 318, kind::formula, "TEMTOTMRD"};
  run(id, errmes, [&](frame&) { suppmar_total(coef(12, errmes), coef(30, errmes)); });
}

// Looks at the same pair of coefficients that s00053 divides. A total of zero is acceptable there
// when TRADMAR_CS is zero as well, the 0/0 case; a non-zero value over a zero total has no usable
// ratio.
void s00052(std::string& errmes) {
  static constexpr routine_id id{52, 158, 326, kind::assertion, "Assertion no 1"};
  run(id, errmes, [&](frame& f) { zero_where_total_zero(f, coef(30, errmes), coef(33, errmes), {mar, org, dst}); });
}

// The scale is TRADMAR_CS over the total supply of the margin: 100 needed against 80 supplied
// gives 1.25. It is kept in c31 and applied by s00054, so c12 and c30 are not changed here.
void s00053(std::string& errmes) {
  static constexpr routine_id id{53, 160, 330, kind::formula, "SCALEMRD", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c30 = coef(30, errmes), c31 = coef(31, errmes), c33 = coef(33, errmes);
    const int64_t nd = set_size(dst), nr = set_size(org), nm = set_size(mar);
    for (int64_t d = 1; d <= nd; ++d)
      for (int64_t r = 1; r <= nr; ++r)
        for (int64_t m = 1; m <= nm; ++m)
          c31(m, r, d) = f.divide_zdz(c33(m, r, d), c30(m, r, d), [&] {
            return active_indices{{"m", mar, m}, {"r", org, r}, {"d", dst, d}};
          });
  });
}

// Brings the sum of SUPPMAR over PPR to TRADMAR_CS. Supplies of 20 and 60 with scale 1.25 become
// 25 and 75, which add to 100. Once it has run, the total in c30 is out of date until s00081 takes
// it again.
void s00054(std::string& errmes) {
  static constexpr routine_id id{54, 161, 333, kind::formula, "SUPPMAR"};
  run(id, errmes, [&](frame&) {
    const coefficient c12 = coef(12, errmes), c31 = coef(31, errmes);
    const int64_t nt = set_size(ppr);
    // SUPPMAR(m,r,d,t) * SCALEMRD(m,r,d): SCALEMRD's elements repeat for every t.
    share_out(nt, c31.size, [=](int64_t t0, int64_t t1) __attribute__((always_inline)) {
      // The ranges count from 1 and the storage offset from 0, hence t0 - 1 and the strict upper
      // bound. With 18 elements in c31, the second PPR element starts at 1 * 18.
      for (int64_t t = t0 - 1; t < t1; ++t)
        for (int64_t k = 0; k < c31.size; ++k) {
          float& x = c12.p[t * c31.size + k];
          x = x * c31.p[k];
        }
    });
  });
}

// Fills c37 from the first element of set 12. s00059 reads c37, so this has to come first.
void s00055(std::string& errmes) {
  static constexpr routine_id id{55, 190, 373, kind::formula, "V1LAB_O"};
  run(id, errmes, [&](frame&) { factor_slice(1, coef(37, errmes), errmes); });
}

void s00056(std::string& errmes) {
  static constexpr routine_id id{56, 191, 375, kind::formula, "V1CAP"};
  run(id, errmes, [&](frame&) { factor_slice(2, coef(38, errmes), errmes); });
}

void s00057(std::string& errmes) {
  static constexpr routine_id id{57, 192, 376, kind::formula, "V1LND"};
  run(id, errmes, [&](frame&) { factor_slice(3, coef(39, errmes), errmes); });
}

void s00058(std::string& errmes) {
  static constexpr routine_id id{58, 193, 377, kind::formula, "V1PTX"};
  run(id, errmes, [&](frame&) { factor_slice(4, coef(40, errmes), errmes); });
}

// V1LAB(i,j,d) = c35(i,j) * V1LAB_O(i,d). c35 has no region subscript, so an industry is split
// over set occ in the same proportions in all destinations: 0.25 of 200 gives 50.
void s00059(std::string& errmes) {
  static constexpr routine_id id{59, 194, 378, kind::formula, "V1LAB"};
  run(id, errmes, [&](frame&) {
    const coefficient c35 = coef(35, errmes), c36 = coef(36, errmes), c37 = coef(37, errmes);
    const int64_t nd = set_size(dst), nj = set_size(occ), ni = set_size(ind);
    for (int64_t d = 1; d <= nd; ++d)
      for (int64_t j = 1; j <= nj; ++j)
        for (int64_t i = 1; i <= ni; ++i) c36(i, j, d) = c35(i, j) * c37(i, d);
  });
}

// Fails at the positions where TRADE is zero and TRADMAR is not. TRADE 0 with TRADMAR 0.3 fails,
// while a TRADMAR of minus zero passes because it compares equal to zero. A NaN in TRADMAR fails,
// and a NaN in TRADE is not taken as zero.
void s00060(std::string& errmes) {
  static constexpr routine_id id{60, 201, 390, kind::assertion, "Check TRADMAR = 0 where TRADE=0"};
  run(id, errmes, [&](frame& f) {
    const coefficient c11 = coef(11, errmes), c13 = coef(13, errmes);
    const int64_t nd = set_size(dst), nr = set_size(org), ns = set_size(src), nc = set_size(com),
                  nm = set_size(mar);
    const int64_t ncs = nc * ns;
    // Without commodities or sources there is nothing to check and no first element for the
    // pointers below.
    if (ncs == 0) return;
    share_out(f, nd, nr * nm * ncs, [=](auto& t, int64_t d0, int64_t d1) __attribute__((always_inline)) {
      for (int64_t d = d0; d <= d1; ++d)
        for (int64_t r = 1; r <= nr; ++r) {
          // The pair's elements looked at in storage order; where one fails, the pair again
          // in the order of the quantifiers, to report its failing positions in that order.
          const float* trade = c11.at(1, 1, r, d);
          // (Both comparisons are made at every element, without a branch, so that the
          // compiler vectorises the look.)
          int32_t fails = 0;
          // The single & evaluates both sides, where && would bring back a branch. fails gathers
          // the result over all margins of the pair.
          for (int64_t m = 1; m <= nm; ++m) {
            const float* tradmar = c13.at(1, 1, m, r, d);
            for (int64_t k = 0; k < ncs; ++k)
              fails |= static_cast<int32_t>(trade[k] == 0.0f) & static_cast<int32_t>(!(tradmar[k] == 0.0f));
          }
          if (fails == 0) continue;
          // The margin is the innermost loop here, though it varies more slowly than c and s in
          // storage. Swapping the loops would find the same failures but report them in another
          // order.
          for (int64_t s = 1; s <= ns; ++s)
            for (int64_t c = 1; c <= nc; ++c) {
              if (!(c11(c, s, r, d) == 0.0f)) continue;
              for (int64_t m = 1; m <= nm; ++m)
                if (!(c13(c, s, m, r, d) == 0.0f))
                  t.assertion_fails({{"c", com, c}, {"s", src, s}, {"r", org, r}, {"d", dst, d}, {"m", mar, m}});
            }
        }
    });
  });
}

// c27 held totals of SOURCESHR until now; from here it holds the sums of TRADE over origins.
void s00061(std::string& errmes) {
  static constexpr routine_id id{61, 202, 394, kind::formula, "TEMTOTCSD"};
  run(id, errmes, [&](frame&) { total_over_origins(coef(11, errmes), coef(27, errmes)); });
}

// Compares the TRADE totals with DEMAND ahead of the ratio in s00064, where demand over a zero
// total would be a true division by zero. It must come before s00063 replaces the totals.
void s00062(std::string& errmes) {
  static constexpr routine_id id{62, 203, 397, kind::assertion, "Assertion near line 292"};
  run(id, errmes, [&](frame& f) { zero_where_total_zero(f, coef(27, errmes), coef(2, errmes), {com, src, dst}); });
}

// Overwrites the totals in c27 with their difference from c2, so a later routine that needs the
// totals has to sum TRADE again.
void s00063(std::string& errmes) {
  static constexpr routine_id id{63, 204, 399, kind::formula, "TEMTOTCSD"};
  run(id, errmes, [&](frame&) { difference(coef(27, errmes), coef(2, errmes)); });
}

// Puts DEMAND over the sum of TRADE into c27. Demand 50 against trade of 20 and 30 gives 1. The
// sums are taken afresh from c11, because s00063 has left differences in c27.
void s00064(std::string& errmes) {
  static constexpr routine_id id{64, 206, 403, kind::formula, "TEMTOTCSD", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c2 = coef(2, errmes), c11 = coef(11, errmes), c27 = coef(27, errmes);
    const int64_t nd = set_size(dst), ns = set_size(src), nc = set_size(com), nr = set_size(org);
    const int64_t ncs = nc * ns;
    if (ncs == 0) return;
    share_out(f, nd, nr * ncs, [=](auto& t, int64_t d0, int64_t d1) __attribute__((always_inline)) {
      // One buffer for each range, used again for each d. The sums stay in double until the
      // division.
      std::vector<double> sums(static_cast<size_t>(ncs));
      for (int64_t d = d0; d <= d1; ++d) {
        // Starts at the first origin of d and steps ncs elements, one origin's block, nr times.
        sums_along(c11, c11.offset(1, 1, 1, d), ncs, nr, sums);
        // k walks the sums in storage order, commodity fastest, so the two loops must keep this
        // nesting. With 3 commodities, c = 2 and s = 2 meet k = 4.
        size_t k = 0;
        for (int64_t s = 1; s <= ns; ++s)
          for (int64_t c = 1; c <= nc; ++c)
            c27(c, s, d) = t.divide_zdz(c2(c, s, d), sums[k++], [&] {
              return active_indices{{"c", com, c}, {"s", src, s}, {"d", dst, d}};
            });
      }
    });
  });
}

}  // namespace kopa_formulas
