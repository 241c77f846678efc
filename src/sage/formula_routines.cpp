// Generated formula and assertion routines of the model, MXI lines 19 to 42: costs and
// sales, the balance assertion, cost shares, purchases and taxes, factor payments and
// income, consumption shares, purchaser prices, labour payments and output by sector
// group. Every SUM has its own double-precision accumulator; a formula's value is
// rounded once when stored.
#include <algorithm>
#include <cmath>

#include "model_routines/formula_frame.h"
#include "sage/formula_routines.h"
#include "sage/sage_c1.h"

namespace sage_formulas {

using namespace model_frame;
using namespace sage_c1::sets;

// Coefficient numbers of the store.
namespace {
// The routines find their operands and results by these numbers alone. A wrong number still
// compiles and makes a routine read or overwrite another coefficient.
constexpr int32_t vint = 1, vfac = 2, vfin = 3, powtax = 4, mapsec = 5, vout = 6, sales = 7, sfac = 8, sint = 9,
                  purch = 10, tax = 11, vfactot = 12, inc = 13, cshr = 14, pp = 15, vlab = 16, voutsec = 17;
// The subset LAB of FAC (the model's only SUBSET statement).
constexpr int32_t lab_in_fac = 1;
}  // namespace

// Adds up column j: the inputs VINT(i,j) over i, then the factors VFAC(f,j) over f. Inputs of 30
// and 20 with a factor payment of 50 give VOUT(j) = 100. s00003, s00004, s00005 and s00013 read
// this result, so it has to be stored before they run.
void s00001(std::string& errmes) {
  static constexpr routine_id id{1, 19, 19, kind::formula, "VOUT"};
  run(id, errmes, [&](frame&) {
    const coefficient c1 = coef(vint, errmes), c2 = coef(vfac, errmes), c6 = coef(vout, errmes);
    const int64_t nc = set_size(com), nf = set_size(fac);
    for (int64_t j = 1; j <= nc; ++j) {
      double sumi = 0.0;
      for (int64_t i = 1; i <= nc; ++i) sumi += c1(i, j);
      double sumf = 0.0;
      for (int64_t f = 1; f <= nf; ++f) sumf += c2(f, j);
      c6(j) = static_cast<float>(sumi + sumf);
    }
  });
}

// Sums along row c where s00001 sums down column j: c is the first argument of VINT here, so the
// first inner loop collects what the industries buy of commodity c and the second adds the final
// buyers.
void s00002(std::string& errmes) {
  static constexpr routine_id id{2, 21, 21, kind::formula, "SALES"};
  run(id, errmes, [&](frame&) {
    const coefficient c1 = coef(vint, errmes), c3 = coef(vfin, errmes), c7 = coef(sales, errmes);
    const int64_t nc = set_size(com), nu = set_size(fin);
    for (int64_t c = 1; c <= nc; ++c) {
      double sumj = 0.0;
      for (int64_t j = 1; j <= nc; ++j) sumj += c1(c, j);
      double sumu = 0.0;
      for (int64_t u = 1; u <= nu; ++u) sumu += c3(c, u);
      c7(c) = static_cast<float>(sumj + sumu);
    }
  });
}

void s00003(std::string& errmes) {
  static constexpr routine_id id{3, 22, 22, kind::assertion, "Sales equal costs for every commodity"};
  run(id, errmes, [&](frame& f) {
    const coefficient c6 = coef(vout, errmes), c7 = coef(sales, errmes);
    const int64_t nc = set_size(com);
    // The tolerance is relative to VOUT: costs of 200 allow a gap of about 0.02. Zero costs pass
    // only with zero sales, and negative costs fail whatever the sales are. The negated <= also
    // makes a NaN on either side fail, which a plain > would let through.
    for (int64_t c = 1; c <= nc; ++c)
      if (!(std::fabs(c7(c) - c6(c)) <= 0.0001f * c6(c))) f.assertion_fails({{"c", com, c}});
  });
}

// Needs VOUT from s00001. A zero VOUT(j) is left to f.divide, which also gets the current elements
// through the lambda. The true that ends the id is set in the three routines here that divide.
void s00004(std::string& errmes) {
  static constexpr routine_id id{4, 24, 24, kind::formula, "SFAC", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c2 = coef(vfac, errmes), c6 = coef(vout, errmes), c8 = coef(sfac, errmes);
    const int64_t nc = set_size(com), nf = set_size(fac);
    for (int64_t j = 1; j <= nc; ++j)
      for (int64_t k = 1; k <= nf; ++k)
        c8(k, j) = f.divide(c2(k, j), c6(j), 1, [&] { return active_indices{{"f", fac, k}, {"j", com, j}}; });
  });
}

// Divides by the same VOUT(j) as s00004, so for a nonzero VOUT(j) the SFAC and SINT of column j
// add up to 1 apart from rounding: 0.3 + 0.2 + 0.5 with the numbers at s00001.
void s00005(std::string& errmes) {
  static constexpr routine_id id{5, 26, 26, kind::formula, "SINT", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c1 = coef(vint, errmes), c6 = coef(vout, errmes), c9 = coef(sint, errmes);
    const int64_t nc = set_size(com);
    for (int64_t j = 1; j <= nc; ++j)
      for (int64_t i = 1; i <= nc; ++i)
        c9(i, j) = f.divide(c1(i, j), c6(j), 1, [&] { return active_indices{{"i", com, i}, {"j", com, j}}; });
  });
}

// POWTAX multiplies the value and is not a rate: 1.1 on a VFIN(c,u) of 200 gives purchases of 220,
// tax included.
void s00006(std::string& errmes) {
  static constexpr routine_id id{6, 28, 28, kind::formula, "PURCH"};
  run(id, errmes, [&](frame&) {
    const coefficient c3 = coef(vfin, errmes), c4 = coef(powtax, errmes), c10 = coef(purch, errmes);
    const int64_t nc = set_size(com), nu = set_size(fin);
    for (int64_t u = 1; u <= nu; ++u)
      for (int64_t c = 1; c <= nc; ++c) c10(c, u) = c4(c) * c3(c, u);
  });
}

void s00007(std::string& errmes) {
  static constexpr routine_id id{7, 30, 30, kind::formula, "TAX"};
  run(id, errmes, [&](frame&) {
    const coefficient c3 = coef(vfin, errmes), c4 = coef(powtax, errmes), c11 = coef(tax, errmes);
    const int64_t nc = set_size(com), nu = set_size(fin);
    for (int64_t u = 1; u <= nu; ++u)
      for (int64_t c = 1; c <= nc; ++c) c11(c, u) = (c4(c) - 1.0f) * c3(c, u);
  });
}

void s00008(std::string& errmes) {
  static constexpr routine_id id{8, 32, 32, kind::formula, "VFACTOT"};
  run(id, errmes, [&](frame&) {
    const coefficient c2 = coef(vfac, errmes), c12 = coef(vfactot, errmes);
    const int64_t nc = set_size(com), nf = set_size(fac);
    for (int64_t k = 1; k <= nf; ++k) {
      double sum = 0.0;
      for (int64_t j = 1; j <= nc; ++j) sum += c2(k, j);
      c12(k) = static_cast<float>(sum);
    }
  });
}

// Has to follow s00007 and s00008, whose stored results, already rounded to float, are the terms
// of this sum.
void s00009(std::string& errmes) {
  static constexpr routine_id id{9, 34, 34, kind::formula, "INC"};
  run(id, errmes, [&](frame&) {
    const coefficient c11 = coef(tax, errmes), c12 = coef(vfactot, errmes), c13 = coef(inc, errmes);
    const int64_t nc = set_size(com), nf = set_size(fac), nu = set_size(fin);
    double sumf = 0.0;
    for (int64_t k = 1; k <= nf; ++k) sumf += c12(k);
    double sumc = 0.0;
    for (int64_t c = 1; c <= nc; ++c) {
      double sumu = 0.0;
      for (int64_t u = 1; u <= nu; ++u) sumu += c11(c, u);
      sumc += sumu;
    }
    // INC has no argument, so its one value is element 1.
    c13(1) = static_cast<float>(sumf + sumc);
  });
}

// Has to follow s00006. Purchases of 220 and 180 give shares of 0.55 and 0.45.
void s00010(std::string& errmes) {
  static constexpr routine_id id{10, 36, 36, kind::formula, "CSHR", true};
  run(id, errmes, [&](frame& f) {
    const coefficient c10 = coef(purch, errmes), c14 = coef(cshr, errmes);
    const int64_t nc = set_size(com), nu = set_size(fin);
    // The denominator does not depend on c.
    double sumk = 0.0;
    // Sums by commodity first, in the same order as the numerators below, so sumk is the total of
    // the very sumu values that are divided by it.
    for (int64_t k = 1; k <= nc; ++k) {
      double sumu = 0.0;
      for (int64_t u = 1; u <= nu; ++u) sumu += c10(k, u);
      sumk += sumu;
    }
    for (int64_t c = 1; c <= nc; ++c) {
      double sumu = 0.0;
      for (int64_t u = 1; u <= nu; ++u) sumu += c10(c, u);
      c14(c) = f.divide(sumu, sumk, 1, [&] { return active_indices{{"c", com, c}}; });
    }
  });
}

void s00011(std::string& errmes) {
  static constexpr routine_id id{11, 38, 38, kind::formula, "PP"};
  run(id, errmes, [&](frame&) {
    const coefficient c4 = coef(powtax, errmes), c15 = coef(pp, errmes);
    // Copies in storage order without indexing by c, which relies on PP having room for every
    // element of POWTAX.
    std::copy(c4.p, c4.p + c4.size, c15.p);
  });
}

void s00012(std::string& errmes) {
  static constexpr routine_id id{12, 40, 40, kind::formula, "VLAB"};
  run(id, errmes, [&](frame&) {
    const coefficient c2 = coef(vfac, errmes), c16 = coef(vlab, errmes);
    // The map gives, for each element of LAB, its 1-based position in FAC. The vector itself is
    // 0-based, hence the k - 1 in the sum below.
    const auto m = subset_map(lab_in_fac, lab, fac, errmes);
    const int64_t nc = set_size(com), nl = set_size(lab);
    for (int64_t j = 1; j <= nc; ++j) {
      double sum = 0.0;
      for (int64_t k = 1; k <= nl; ++k) sum += c2(m[static_cast<size_t>(k - 1)], j);
      c16(j) = static_cast<float>(sum);
    }
  });
}

void s00013(std::string& errmes) {
  static constexpr routine_id id{13, 42, 42, kind::formula, "VOUTSEC"};
  run(id, errmes, [&](frame&) {
    const integer_coefficient c5 = icoef(mapsec, errmes);
    const coefficient c6 = coef(vout, errmes), c17 = coef(voutsec, errmes);
    const int64_t ns = set_size(sec), nc = set_size(com);
    // Scans all commodities once per sector. A sector to which no commodity is mapped gets 0, and
    // a commodity whose MAPSEC lies outside 1 to ns is counted in no sector.
    for (int64_t s = 1; s <= ns; ++s) {
      double sum = 0.0;
      for (int64_t c = 1; c <= nc; ++c)
        if (c5(c) == s) sum += c6(c);
      c17(s) = static_cast<float>(sum);
    }
  });
}

}  // namespace sage_formulas
