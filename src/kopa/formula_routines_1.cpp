// Generated formula routines of the model, MXI lines 37 to 163: DEFREGSHR, the cost and
// make tables, demand and supply totals, supply ratios, own and other shares, the first
// sourcing shares and their totals.
#include <bit>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "kopa/formula_routines.h"
#include "kopa/formula_shared.h"
#include "model_routines/formula_frame.h"

namespace kopa_formulas {

using namespace model_frame;
using namespace kopa_sets;

namespace {

// base^n for a whole-number exponent, by square and multiply over the bits of |n|; the
// reciprocal of the result for a negative n.
double integer_power(double base, int32_t n) {
  // Widened to 64 bits before the sign is changed, because the smallest 32-bit integer has no
  // positive counterpart in 32 bits.
  uint64_t u = n < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
  double result = 1.0, x = base;
  while (u != 0) {
    if (u & 1u) result *= x;
    u >>= 1;
    // The square is skipped after the last bit, since it would go unused and could overflow. For n
    // = 5 (binary 101) the result takes x, then x^4, and x^8 is never formed.
    if (u != 0) x *= x;
  }
  // The reciprocal is taken once at the end: base -4 with n = -2 gives 1 / 16 = 0.0625.
  return n < 0 ? 1.0 / result : result;
}

// Whether e equals its value truncated to a 32-bit integer (n).
bool whole_number(float e, int32_t& n) {
  // The range is tested before the cast, which is undefined for values that don't fit. The upper
  // bound is exclusive because 2^31 itself is one too large, and the negated form also turns away
  // a NaN.
  if (!(e >= -2147483648.0f && e < 2147483648.0f)) return false;
  n = static_cast<int32_t>(e);
  // For 2.5 the cast gives 2, which differs from 2.5, so the answer is false; n has been set all
  // the same and counts only when the answer is true.
  return static_cast<float>(n) == e;
}

}  // namespace

// Stores one over the number of elements in org, so 8 elements give 0.125.
void s00001(std::string& errmes) {
  static constexpr routine_id id{1, 26, 37, kind::formula, "DEFREGSHR", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c1 = coef(1, errmes);
    int32_t count = 0;
    for (int64_t r = 1; r <= set_size(org); ++r) count = add_int(count, 1);
    if (count == 0) {
      // An empty set is reported as 1 divided by 0 and takes the value 1, which keeps the zero
      // count out of the division below.
      f.fail(ier_divide_by_zero, operation::division, 1, 1.0f, 0.0f, [] { return active_indices{}; });
      c1(1) = 1.0f;
    } else {
      c1(1) = static_cast<float>(1.0 / static_cast<double>(count));
    }
  });
}

// For each industry and destination, adds c9 over all k to c4 + c7 over all commodities and
// sources. c4 and c7 are indexed by user, so the industry's position is first translated through
// m3.
void s00002(std::string& errmes) {
  static constexpr routine_id id{2, 51, 79, kind::formula, "COSTS"};
  run(id, errmes, [&](frame&) {
    const coefficient c4 = coef(4, errmes), c7 = coef(7, errmes), c9 = coef(9, errmes), c14 = coef(14, errmes);
    const auto m3 = subset_map(3, ind, user, errmes);
    const int64_t nd = set_size(dst), ni = set_size(ind), ns = set_size(src), nc = set_size(com), nk = set_size(fac);
    for (int64_t d = 1; d <= nd; ++d)
      for (int64_t i = 1; i <= ni; ++i) {
        // The map is a vector indexed from 0 that holds positions counted from 1, hence the i - 1
        // here and in the other routines that use a map.
        const int64_t u = m3[static_cast<size_t>(i - 1)];
        double sumk = 0.0;
        for (int64_t k = 1; k <= nk; ++k) sumk += c9(i, k, d);
        double sums = 0.0;
        for (int64_t s = 1; s <= ns; ++s) {
          // Each source has its own subtotal, and everything is kept in double and narrowed once
          // at the end. Merging or reordering the loops can change the last digits of the result.
          double sumc = 0.0;
          for (int64_t c = 1; c <= nc; ++c) {
            sumc += c4(c, s, u, d);
            sumc += c7(c, s, u, d);
          }
          sums += sumc;
        }
        c14(i, d) = static_cast<float>(sums + sumk);
      }
  });
}

void s00003(std::string& errmes) {
  static constexpr routine_id id{3, 52, 83, kind::formula, "MAKE_C"};
  run(id, errmes, [&](frame&) {
    const coefficient c10 = coef(10, errmes), c15 = coef(15, errmes);
    const int64_t nd = set_size(dst), ni = set_size(ind), nc = set_size(com);
    for (int64_t d = 1; d <= nd; ++d)
      for (int64_t i = 1; i <= ni; ++i) {
        double sum = 0.0;
        for (int64_t c = 1; c <= nc; ++c) sum += c10(c, i, d);
        c15(i, d) = static_cast<float>(sum);
      }
  });
}

// Takes c8 and c15 away from c14, so the totals from s00002 and s00003 must be in place first.
void s00004(std::string& errmes) {
  static constexpr routine_id id{4, 53, 84, kind::formula, "DIFFIND"};
  run(id, errmes, [&](frame&) {
    const coefficient c8 = coef(8, errmes), c14 = coef(14, errmes), c15 = coef(15, errmes), c16 = coef(16, errmes);
    const int64_t nd = set_size(dst), ni = set_size(ind);
    for (int64_t d = 1; d <= nd; ++d)
      for (int64_t i = 1; i <= ni; ++i) c16(i, d) = c14(i, d) - c8(i, d) - c15(i, d);
  });
}

// Totals c3 over commodities and sources for each m and destination; s00007 later adds these
// totals to c5.
void s00005(std::string& errmes) {
  static constexpr routine_id id{5, 65, 103, kind::formula, "MARDEMAND"};
  run(id, errmes, [&](frame&) {
    const coefficient c3 = coef(3, errmes), c18 = coef(18, errmes);
    const int64_t nd = set_size(dst), nm = set_size(mar), ns = set_size(src), nc = set_size(com);
    for (int64_t d = 1; d <= nd; ++d)
      for (int64_t m = 1; m <= nm; ++m) {
        double sums = 0.0;
        for (int64_t s = 1; s <= ns; ++s) {
          double sumc = 0.0;
          for (int64_t c = 1; c <= nc; ++c) sumc += c3(c, s, m, d);
          sums += sumc;
        }
        c18(m, d) = static_cast<float>(sums);
      }
  });
}

// Sets c5 to a full copy of c2 as one flat run of elements, which needs both to have the same size
// and layout. This also clears what an earlier pass added, so s00007 starts from fresh values.
void s00006(std::string& errmes) {
  static constexpr routine_id id{6, 66, 106, kind::formula, "ALLDEMAND"};
  run(id, errmes, [&](frame&) {
    const coefficient c2 = coef(2, errmes), c5 = coef(5, errmes);
    std::copy(c2.p, c2.p + c2.size, c5.p);
  });
}

// Adds c18 to the source 1 cells of c5, at the commodity position that m1 gives for each m. The
// update is in place: repeating it without s00006 before it would count c18 twice.
void s00007(std::string& errmes) {
  static constexpr routine_id id{7, 67, 107, kind::formula, "ALLDEMAND"};
  run(id, errmes, [&](frame&) {
    const coefficient c5 = coef(5, errmes), c18 = coef(18, errmes);
    const auto m1 = subset_map(1, mar, com, errmes);
    need_element(src, 1, errmes);
    const int64_t nd = set_size(dst), nm = set_size(mar);
    for (int64_t d = 1; d <= nd; ++d)
      for (int64_t m = 1; m <= nm; ++m) {
        float& x = c5(m1[static_cast<size_t>(m - 1)], 1, d);
        x = x + c18(m, d);
      }
  });
}

// Clears all of c19, because s00009 writes just the origins that some element of reg maps to; the
// others keep this zero.
void s00008(std::string& errmes) {
  static constexpr routine_id id{8, 68, 109, kind::formula, "MAKE_I"};
  run(id, errmes, [&](frame&) { zero_fill(coef(19, errmes)); });
}

void s00009(std::string& errmes) {
  static constexpr routine_id id{9, 69, 110, kind::formula, "MAKE_I"};
  run(id, errmes, [&](frame&) {
    const coefficient c10 = coef(10, errmes), c19 = coef(19, errmes);
    // One region can stand at different positions in dst and org, so each has its own map. If
    // region 2 is destination 4 and origin 3, the sum of c10(c, i, 4) over i goes to c19(c, 3).
    const auto m5 = subset_map(5, reg, dst, errmes), m6 = subset_map(6, reg, org, errmes);
    const int64_t nq = set_size(reg), nc = set_size(com), ni = set_size(ind);
    for (int64_t q = 1; q <= nq; ++q)
      for (int64_t c = 1; c <= nc; ++c) {
        double sum = 0.0;
        for (int64_t i = 1; i <= ni; ++i) sum += c10(c, i, m5[static_cast<size_t>(q - 1)]);
        c19(c, m6[static_cast<size_t>(q - 1)]) = static_cast<float>(sum);
      }
  });
}

// Clears all of c6 before s00011 fills source 1 and s00012 fills source 2; a further source would
// stay at zero.
void s00010(std::string& errmes) {
  static constexpr routine_id id{10, 70, 111, kind::formula, "ALLSUPPLY"};
  run(id, errmes, [&](frame&) { zero_fill(coef(6, errmes)); });
}

namespace {
// ALLSUPPLY(c, s, r) = from(c, r) for the fixed element s of set 10.
void allsupply_of_source(int64_t s, const coefficient& from, std::string& errmes) {
  const coefficient c6 = coef(6, errmes);
  need_element(src, s, errmes);
  const int64_t nr = set_size(org), nc = set_size(com);
  // Writes the slice for source s and leaves the other sources alone, so the two callers don't
  // disturb each other's values.
  for (int64_t r = 1; r <= nr; ++r)
    for (int64_t c = 1; c <= nc; ++c) c6(c, s, r) = from(c, r);
}
}  // namespace

// Reads c19, so s00009 must have finished its sums.
void s00011(std::string& errmes) {
  static constexpr routine_id id{11, 71, 112, kind::formula, "ALLSUPPLY"};
  run(id, errmes, [&](frame&) { allsupply_of_source(1, coef(19, errmes), errmes); });
}

void s00012(std::string& errmes) {
  static constexpr routine_id id{12, 72, 113, kind::formula, "ALLSUPPLY"};
  run(id, errmes, [&](frame&) { allsupply_of_source(2, coef(17, errmes), errmes); });
}

// Supply less demand for each region: 10 supplied and 7 demanded gives 3, and a shortage is
// negative. The result is indexed by position in reg, while c6 is read at the region's origin and
// c5 at its destination.
void s00013(std::string& errmes) {
  static constexpr routine_id id{13, 73, 114, kind::formula, "DIFFCOM"};
  run(id, errmes, [&](frame&) {
    const coefficient c5 = coef(5, errmes), c6 = coef(6, errmes), c23 = coef(23, errmes);
    const auto m5 = subset_map(5, reg, dst, errmes), m6 = subset_map(6, reg, org, errmes);
    const int64_t nq = set_size(reg), ns = set_size(src), nc = set_size(com);
    for (int64_t q = 1; q <= nq; ++q)
      for (int64_t s = 1; s <= ns; ++s)
        for (int64_t c = 1; c <= nc; ++c)
          c23(c, s, q) = c6(c, s, m6[static_cast<size_t>(q - 1)]) - c5(c, s, m5[static_cast<size_t>(q - 1)]);
  });
}

// Gives every ratio the value 0, which remains wherever s00015 finds no positive demand.
void s00014(std::string& errmes) {
  static constexpr routine_id id{14, 74, 117, kind::formula, "SUPPRATIO"};
  run(id, errmes, [&](frame&) { zero_fill(coef(20, errmes)); });
}

// Divides a region's supply by its demand and stores the ratio at the region's destination
// position, not its position in reg. Supply 6 against demand 8 gives 0.75.
void s00015(std::string& errmes) {
  static constexpr routine_id id{15, 75, 119, kind::formula, "SUPPRATIO", true};
  run(id, errmes, [&](frame&) {
    const coefficient c5 = coef(5, errmes), c6 = coef(6, errmes), c20 = coef(20, errmes);
    const auto m5 = subset_map(5, reg, dst, errmes), m6 = subset_map(6, reg, org, errmes);
    const int64_t nq = set_size(reg), ns = set_size(src), nc = set_size(com);
    for (int64_t q = 1; q <= nq; ++q)
      for (int64_t s = 1; s <= ns; ++s)
        for (int64_t c = 1; c <= nc; ++c) {
          const int64_t d = m5[static_cast<size_t>(q - 1)];
          // Zero, negative and NaN demand all fail the comparison below, so those cells keep the
          // zero from s00014.
          const float demand = c5(c, s, d);
          // The condition keeps the denominator positive.
          if (std::isgreater(demand, 0.0f))
            c20(c, s, d) = static_cast<float>(static_cast<double>(c6(c, s, m6[static_cast<size_t>(q - 1)])) /
                                              static_cast<double>(demand));
        }
  });
}

// Starts c21 as a copy of c20, so that the cap in s00017 and the scaling in s00018 leave the
// ratios themselves unchanged. The three must run in this order.
void s00016(std::string& errmes) {
  static constexpr routine_id id{16, 81, 131, kind::formula, "OWNSHARE"};
  run(id, errmes, [&](frame&) {
    const coefficient c20 = coef(20, errmes), c21 = coef(21, errmes);
    std::copy(c20.p, c20.p + c20.size, c21.p);
  });
}

// Caps the copied ratio at 1, so supply beyond demand doesn't raise the share: 1.4 becomes 1,
// while 0.75 stays.
void s00017(std::string& errmes) {
  static constexpr routine_id id{17, 82, 133, kind::formula, "OWNSHARE"};
  run(id, errmes, [&](frame&) {
    const coefficient c21 = coef(21, errmes);
    for (int64_t k = 0; k < c21.size; ++k)
      if (std::isgreater(c21.p[k], 1.0f)) c21.p[k] = 1.0f;
  });
}

void s00018(std::string& errmes) {
  static constexpr routine_id id{18, 83, 134, kind::formula, "OWNSHARE"};
  run(id, errmes, [&](frame&) {
    const coefficient c21 = coef(21, errmes), c25 = coef(25, errmes);
    // The single-precision 0.2 is widened on purpose of precision: writing the double literal 0.2
    // would be a slightly different base and could change the results.
    const double base = static_cast<double>(0.2f);
    const int64_t nd = set_size(dst), ns = set_size(src), nc = set_size(com);
    // The factor does not depend on the destination: taken once per commodity and source
    // (where there is a destination, so that its flags are raised only where they were).
    std::vector<double> factor(static_cast<size_t>(nc * ns));
    for (int64_t s = 1; s <= (nd > 0 ? ns : 0); ++s)
      for (int64_t c = 1; c <= nc; ++c)
        factor[static_cast<size_t>((c - 1) + nc * (s - 1))] = 1.0 - std::pow(base, static_cast<double>(c25(c, s)));
    for (int64_t d = 1; d <= nd; ++d)
      for (int64_t s = 1; s <= ns; ++s)
        for (int64_t c = 1; c <= nc; ++c)
          c21(c, s, d) = static_cast<float>(factor[static_cast<size_t>((c - 1) + nc * (s - 1))] *
                                            static_cast<double>(c21(c, s, d)));
  });
}

// Stores what c21 leaves of 1, so it must follow s00018: a share of 0.72 leaves about 0.28. The
// one flat index relies on c21 and c22 having the same layout.
void s00019(std::string& errmes) {
  static constexpr routine_id id{19, 84, 136, kind::formula, "OTHSHARE"};
  run(id, errmes, [&](frame&) {
    const coefficient c21 = coef(21, errmes), c22 = coef(22, errmes);
    for (int64_t k = 0; k < c22.size; ++k) c22.p[k] = 1.0f - c21.p[k];
  });
}

// Computes c6^0.5 / c24^c25 for every commodity, source, origin and destination: supply 16,
// distance 2 and exponent 3 give 4 / 8 = 0.5. Numerators and distinct exponents are prepared
// first, since the loop over destinations only reads them.
void s00020(std::string& errmes) {
  static constexpr routine_id id{20, 98, 155, kind::formula, "SOURCESHR", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c6 = coef(6, errmes), c24 = coef(24, errmes), c25 = coef(25, errmes), c26 = coef(26, errmes);
    const int64_t nd = set_size(dst), nr = set_size(org), ns = set_size(src), nc = set_size(com);
    // The numerator, ALLSUPPLY to the power 0.5, does not depend on the destination: taken
    // once per commodity, source and origin (a negative base still fails at each element).
    std::vector<double> nums(static_cast<size_t>(nc * ns * nr), 1.0);
    share_out(nr, ns * nc, [=, &nums](int64_t r0, int64_t r1) __attribute__((always_inline)) {
      // Each range works out its own starting position, so it doesn't depend on the ranges before
      // it. With nc = 3, ns = 2 and r0 = 4 it starts at 18.
      size_t k = static_cast<size_t>(nc * ns * (r0 - 1));
      for (int64_t r = r0; r <= r1; ++r)
        for (int64_t s = 1; s <= ns; ++s)
          for (int64_t c = 1; c <= nc; ++c, ++k) {
            const float a = c6(c, s, r);
            if (std::isgreater(a, 0.0f)) nums[k] = std::pow(static_cast<double>(a), 0.5);
            else if (a == 0.0f) nums[k] = 0.0;
          }
    });
    // The denominator's exponent DISTEXP(c,s) by value: the power of a positive DISTANCE is
    // taken once per region pair and distinct exponent (the same operands give the same
    // power) and looked up for each commodity and source.
    std::vector<float> exponents;
    std::vector<size_t> exponent_of(static_cast<size_t>(nc * ns));
    {
      std::unordered_map<uint32_t, size_t> seen;
      for (int64_t s = 1; s <= ns; ++s)
        for (int64_t c = 1; c <= nc; ++c) {
          const float e = c25(c, s);
          // Keyed by bit pattern, so equal NaNs share an entry while 0 and -0 get one each.
          // Exponents 1.5, 2, 1.5 give the list {1.5, 2} and the positions 0, 1, 0.
          const auto [at, added] = seen.try_emplace(std::bit_cast<uint32_t>(e), exponents.size());
          if (added) exponents.push_back(e);
          exponent_of[static_cast<size_t>((c - 1) + nc * (s - 1))] = at->second;
        }
    }
    const auto shares = [=, &nums, &exponents, &exponent_of](auto& t, int64_t d0, int64_t d1)
                            __attribute__((always_inline)) {
      // Scratch space local to the call, so ranges of destinations never overwrite each other's
      // powers.
      std::vector<double> powers(exponents.size());
      for (int64_t d = d0; d <= d1; ++d)
        for (int64_t r = 1; r <= nr; ++r) {
          const float distance = c24(r, d);
          // For a distance that isn't positive, the powers keep values from an earlier pair. They
          // are read below only under this same condition, and the two tests must stay alike.
          if (std::isgreater(distance, 0.0f))
            for (size_t u = 0; u < exponents.size(); ++u)
              powers[u] = std::pow(static_cast<double>(distance), static_cast<double>(exponents[u]));
          for (int64_t s = 1; s <= ns; ++s)
            for (int64_t c = 1; c <= nc; ++c) {
              // Passed as a callable, so the index list isn't built for elements that don't fail.
              const auto where = [&] {
                return active_indices{{"c", com, c}, {"s", src, s}, {"r", org, r}, {"d", dst, d}};
              };
              const float a = c6(c, s, r);
              const double num = nums[static_cast<size_t>((c - 1) + nc * ((s - 1) + ns * (r - 1)))];
              if (!std::isgreater(a, 0.0f) && a != 0.0f)
                t.fail(ier_negative_power_real, operation::power, 1, a, 0.5f, where);
              // The denominator: DISTANCE to the power DISTEXP.
              const float b = c24(r, d), e = c25(c, s);
              // The denominator stays 1 in each case below that reports a failure, which makes the
              // quotient equal to the numerator.
              double den = 1.0;
              int32_t n = 0;
              const auto power_fails = [&](int32_t code) { t.fail(code, operation::power, 2, b, e, where); };
              if (std::isgreater(b, 0.0f)) den = powers[exponent_of[static_cast<size_t>((c - 1) + nc * (s - 1))]];
              else if (b == 0.0f) {
                // A zero distance gives a zero denominator for a positive exponent. Exponents of
                // zero and below have separate failure codes, and the last branch is left for a
                // NaN.
                if (std::isgreater(e, 0.0f)) den = 0.0;
                else if (e == 0.0f) power_fails(ier_zero_power_zero);
                else if (std::isless(e, 0.0f)) power_fails(ier_zero_power_negative);
                else power_fails(ier_negative_power_real);
              } else if (e == 0.0f) {
                power_fails(ier_negative_power_zero);
              } else if (whole_number(e, n)) {
                // A negative distance has a real power only for a whole exponent: -2 with exponent
                // 3 gives -8, while 2.5 goes to the failure below.
                den = integer_power(static_cast<double>(b), n);
              } else {
                power_fails(ier_negative_power_real);
              }
              // Reached by a zero distance with a positive exponent, and also by a power too small
              // for a double. The division is reported and the share becomes 1.
              if (den == 0.0) {
                t.fail(ier_divide_by_zero, operation::division, 1, static_cast<float>(num), static_cast<float>(den),
                       where);
                c26(c, s, r, d) = 1.0f;
              } else {
                c26(c, s, r, d) = static_cast<float>(num / den);
              }
            }
        }
    };
    // The work is divided by destination, and a range writes only the c26 cells of its own
    // destinations.
    share_out(f, nd, nr * ns * nc, shares);
  });
}

// Replaces the share a region takes from itself with c21. It must follow s00020, which writes
// every cell of c26 and would overwrite these values.
void s00021(std::string& errmes) {
  static constexpr routine_id id{21, 99, 158, kind::formula, "SOURCESHR"};
  run(id, errmes, [&](frame&) {
    const coefficient c21 = coef(21, errmes), c26 = coef(26, errmes);
    const auto m5 = subset_map(5, reg, dst, errmes), m6 = subset_map(6, reg, org, errmes);
    const int64_t nq = set_size(reg), ns = set_size(src), nc = set_size(com);
    for (int64_t q = 1; q <= nq; ++q)
      for (int64_t s = 1; s <= ns; ++s)
        for (int64_t c = 1; c <= nc; ++c) {
          const int64_t d = m5[static_cast<size_t>(q - 1)];
          c26(c, s, m6[static_cast<size_t>(q - 1)], d) = c21(c, s, d);
        }
  });
}

// Clears all of c27, because s00023 writes only the destinations that m5 reaches.
void s00022(std::string& errmes) {
  static constexpr routine_id id{22, 100, 162, kind::formula, "TEMTOTCSD"};
  run(id, errmes, [&](frame&) { zero_fill(coef(27, errmes)); });
}

// Totals c26 over the origins other than the region itself, for each commodity and source, and
// stores the total at the region's destination.
void s00023(std::string& errmes) {
  static constexpr routine_id id{23, 101, 163, kind::formula, "TEMTOTCSD"};
  run(id, errmes, [&](frame&) {
    const coefficient c26 = coef(26, errmes), c27 = coef(27, errmes);
    const auto m5 = subset_map(5, reg, dst, errmes), m6 = subset_map(6, reg, org, errmes);
    const int64_t nq = set_size(reg), ns = set_size(src), nc = set_size(com), nr = set_size(org);
    for (int64_t q = 1; q <= nq; ++q)
      for (int64_t s = 1; s <= ns; ++s)
        for (int64_t c = 1; c <= nc; ++c) {
          const int64_t d = m5[static_cast<size_t>(q - 1)], own = m6[static_cast<size_t>(q - 1)];
          double sum = 0.0;
          // The region's own origin is skipped, since s00021 has already fixed that share. With
          // shares 0.72 (own), 0.5 and 0.3 the total is 0.8.
          for (int64_t r = 1; r <= nr; ++r)
            if (r != own) sum += c26(c, s, r, d);
          c27(c, s, d) = static_cast<float>(sum);
        }
  });
}

}  // namespace kopa_formulas
