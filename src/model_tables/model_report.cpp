// The MODEL REPORT's counts of the condensed system by saturating products with real twins, and
// the limit reports that stop when a count exceeds the largest integer.
#include "model_tables/model_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/m_str.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/termination.h"
#include "files/constants.h"
#include "manref/qdmanref.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/wnmzcom1.h"

namespace model_tables {

namespace {

// Sizes the condensed system and prints what condensation did to the model. mzapr2 first refreshes
// the argument sizes and strides in the wnmzcom1 tables, then sums components by status letter,
// testing each total before it is narrowed to 32 bits, and prints its report once these tests are
// passed. The limit helpers outside the unnamed namespace also serve the totals of the preliminary
// pass, so a change to them moves the limits there too.
constexpr int64_t int32_max = std::numeric_limits<int32_t>::max();

// Status letters whose variables have simulation results. 's' and 'o' are left out; 'B' has
// results although the report below counts it with 's'.
bool has_values(char stat) { return stat == 'b' || stat == 'c' || stat == 'B'; }

// A product of set sizes that saturates instead of wrapping; the real twin is exact
// enough to decide the limit.
int64_t saturating_product(int64_t a, int64_t b) {
  // Must come first: it keeps a zero b out of the division in the next test.
  if (a == 0 || b == 0) return 0;
  // Dividing tests for overflow before it can happen; both factors must be non-negative. With b =
  // 4, an a above 2305843009213693951 gives the largest 64-bit value instead of a wrapped product.
  if (a > std::numeric_limits<int64_t>::max() / b) return std::numeric_limits<int64_t>::max();
  return a * b;
}
int64_t saturating_sum(int64_t a, int64_t b) {
  // b must be non-negative, or the subtraction itself would overflow. A total that has saturated
  // stays at the maximum whatever is added later.
  if (a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
  return a + b;
}

int64_t rounded(double x) { return std::llround(x); }  // halves away from zero

}  // namespace

int32_t max_int_constant(std::string_view rname, std::string& errmes) {
  std::string chst;
  int32_t length = 0;
  qdbnfc("max int", chst, length, errmes);
  bool isint = false;
  int32_t value = -1;
  // A negative length is taken as 0, since converting it to size_t would give a huge number and
  // keep the whole text.
  qdctip(chst.substr(0, static_cast<size_t>(std::max(length, 0))), isint, value, errmes);
  if (!isint) {
    errmes = "E-Expect integer from max int call";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  return value;
}

// One percent of room lets the rounding of a real twin pass without a false report. The usual
// constant 2147483647 becomes 2147483648 in single precision, and the limit about 2168958464.
double size_limit_value(int32_t max_int) { return 1.01f * static_cast<float>(max_int); }

// The integer tests decide near the limit and the twin catches totals far beyond it. A count of
// 2147483648 exceeds although its twin is still below the real limit. A false result means the
// count can be cast to int32_t without loss.
bool size_exceeds(int64_t count, double twin, int32_t max_int) {
  return count > int32_max || count < 0 || twin > size_limit_value(max_int);
}

void report_size_limit(std::string_view rname, size_limit which, int32_t max_int, std::string& errmes) {
  std::string_view tail, text;
  switch (which) {
    case size_limit::rows:
      tail = " rows \\\\n     in the Equations Matrix.\\\\n    At present QUORLAN does not allow this.";
      text = "E-Too many rows";
      break;
    case size_limit::columns:
      tail = " columns \\\\n     in the Equations Matrix.\\\\n    At present QUORLAN does not allow this.";
      text = "E-Too many columns";
      break;
    case size_limit::condensed_backsolved:
      tail = " total\\\\n     components in all condensed+backsolved variables.\\\\n    At present QUORLAN does not allow this.";
      text = "E-Too many condensed+backsolved components";
      break;
    case size_limit::simulation_components:
      tail = " total\\\\n     components in all variables in the simulation.\\\\n    At present QUORLAN does not allow this.";
      text = "E-Too many components of simulation variables";
      break;
    case size_limit::endogenous_components:
      tail = " components \\\\n     of endogenous (including backsolved) variables.\\\\n    At present QUORLAN does not allow this.";
      text = "E-Too many endog+backsolved components";
      break;
  }
  qd_output::qd_to_out('t', 0, "\\\\n %% It seems that there are more than ", m_str::str_from_int(max_int), tail);
  qdmanref::manreftt("qdd9.4.1.1", "[See section 4.1.1 of QDD-9.]", errmes);
  // Set after the manual reference, which is handed errmes too, so that the stop gets this text.
  errmes = std::string(text);
  termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
}

void mzapr2(std::string_view /*caller*/, bool doeq, bool pgdsim, mzapr2_results& out, std::string& errmes) {
  static constexpr std::string_view rname = "MZAPR2";
  qd_callinfo::trace_scope trace(rname);
  qd_arith::runtime_fp_scope fp_scope;
  const int32_t max_int = max_int_constant(rname, errmes);
  // Cleared before the test for equations, so a model without them returns zeros and not the
  // results of an earlier call.
  out = mzapr2_results{};
  if (!doeq) return;
  auto& tables = wnmzcom1::tables;
  const auto stat = [&](int32_t v) { return tables.vcstat(v)[0]; };
  const auto count_of = [&](int32_t v) {
    int32_t n = 0;
    mzcvsiz("vc", v, n, errmes);
    return n;
  };

  // Argument sizes and strides of every variable.
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    // The size and stride columns are filled for seven arguments at most.
    const int32_t nind = std::min(tables.vcnind(v), 7);
    tables.vcmult(1, v) = 1;
    for (int j = 1; j <= nind; ++j) {
      tables.vcdim(j, v) = tables.ssz(tables.vcstn(tables.vcstnp(v) + j - 1));
      // The first argument varies fastest: sizes 3, 4 and 5 give strides 1, 3 and 12. The cast
      // widens the product before it is formed.
      if (j >= 2) tables.vcmult(j, v) = int64_t{tables.vcdim(j - 1, v)} * tables.vcmult(j - 1, v);
    }
    if (has_values(stat(v))) count_of(v);
    // Absent arguments get size 1, so a product over all seven sizes is still the component count;
    // a scalar gets seven ones.
    for (int j = std::max(tables.vcnind(v), 0) + 1; j <= 7; ++j) tables.vcdim(j, v) = 1;
  }

  // Rows: the components of the kept equation blocks.
  int64_t rows = 0;
  double rows_twin = 0;
  int32_t nec = 0;
  for (int32_t e = 1; e <= tables.numeq; ++e) {
    // Equation blocks with another status were removed by condensation and give no rows.
    if (tables.eqstat(e)[0] != 'c') continue;
    ++nec;
    // Starting from 1 gives a block without arguments one row; a block over sets of 3 and 4
    // elements gives 12.
    int64_t p = 1;
    double p_twin = 1;
    for (int32_t j = 1; j <= tables.eqnind(e); ++j) {
      const int32_t s = tables.ssz(tables.eqstn(tables.eqstnp(e) + j - 1));
      // A negative set size is taken as 0, because saturating_product needs non-negative factors.
      p = saturating_product(p, std::max(s, 0));
      p_twin *= s;
    }
    rows = saturating_sum(rows, p);
    rows_twin += p_twin;
  }
  if (size_exceeds(rows, rows_twin, max_int)) return report_size_limit(rname, size_limit::rows, max_int, errmes);
  out.xmnrow = static_cast<int32_t>(rows);
  out.xmnrowdouble = rows_twin;

  // Columns: the components of the condensed variables.
  int64_t cols = 0;
  double cols_twin = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    if (stat(v) != 'c') continue;
    const int32_t n = count_of(v);
    cols += n;
    cols_twin += n;
  }
  if (size_exceeds(cols, cols_twin, max_int)) return report_size_limit(rname, size_limit::columns, max_int, errmes);
  out.xmncol = static_cast<int32_t>(cols);
  out.xmncoldouble = cols_twin;

  if (pgdsim) {
    // These three totals serve the limit tests only and are not returned; mzapr3 forms the stored
    // ones. With 100 rows and components of 250 for 'c', 40 for 'b' and 10 for 'B', xbncol is 290,
    // xsmres 300 and xmcndr 140.
    int64_t xbncol = 0, xsmres = 0, xmcndr = rows;
    double xbncol_twin = 0, xsmres_twin = 0, xmcndr_twin = rows_twin;
    for (int32_t v = 1; v <= tables.numvc; ++v) {
      const char s = stat(v);
      if (!has_values(s)) continue;
      const int32_t n = count_of(v);
      xsmres += n;
      xsmres_twin += n;
      if (s != 'B') {
        xbncol += n;
        xbncol_twin += n;
      }
      if (s == 'b') {
        xmcndr += n;
        xmcndr_twin += n;
      }
    }
    if (size_exceeds(xbncol, xbncol_twin, max_int))
      return report_size_limit(rname, size_limit::condensed_backsolved, max_int, errmes);
    if (size_exceeds(xsmres, xsmres_twin, max_int))
      return report_size_limit(rname, size_limit::simulation_components, max_int, errmes);
    if (size_exceeds(xmcndr, xmcndr_twin, max_int))
      return report_size_limit(rname, size_limit::endogenous_components, max_int, errmes);
  }

  // The largest component count of a single 'b' or 'c' variable, never below 1 when there are
  // equations.
  out.xmcomp = 1;
  out.xmcompdouble = 1.0;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    if (stat(v) != 'b' && stat(v) != 'c') continue;
    const int32_t n = count_of(v);
    if (n > out.xmcomp) out.xmcomp = n;
    if (n > out.xmcompdouble) out.xmcompdouble = n;
  }

  // The MODEL REPORT.
  float nb = 0, ns = 0, no = 0;
  int32_t nvb = 0, nvs = 0, nvo = 0, nvc = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    const char s = stat(v);
    if (s == 'c') {
      ++nvc;
      continue;
    }
    if (s != 'b' && s != 's' && s != 'B' && s != 'o') continue;
    // Counted in 64 bits because substituted and omitted variables have passed no limit test
    // above.
    int64_t n = 0;
    mzcvsizi8("vc", v, n, errmes);
    if (s == 'b') {
      ++nvb;
      nb += static_cast<float>(n);
    } else if (s == 'o') {
      ++nvo;
      no += static_cast<float>(n);
    } else {
      // Both 's' and 'B' arrive here, so 'B' variables are reported as substituted out.
      ++nvs;
      ns += static_cast<float>(n);
    }
  }
  const float tv = static_cast<float>(static_cast<float>(static_cast<float>(out.xmncoldouble + nb) + ns) + no);
  // Each backsolved or substituted component stands for one equation that condensation removed, so
  // 100 rows with nb = 40 and ns = 60 give 200 equations. Omitted components count as variables
  // only. The sums are in single precision, so figures above 16777216 can print rounded.
  const float te = static_cast<float>(static_cast<float>(out.xmnrowdouble + nb) + ns);
  using m_str::str_from_int;
  using m_str::str_from_int8;
  using qd_output::qd_to_out;
  qd_to_out('t', 0, "\\\\n ------- MODEL REPORT ------");
  qd_to_out('t', 0, " The un-condensed model contains:");
  qd_to_out('t', 0, "     ", str_from_int(tables.numvc), " variables comprising ", str_from_int8(rounded(tv)),
            " components\\\\n and ", str_from_int(tables.numeq), " equation blocks comprising ",
            str_from_int8(rounded(te)), " separate equations.");
  qd_to_out('t', 0, "\\\\n     ", str_from_int(nvb), " variables (comprising ", str_from_int8(rounded(nb)),
            " components) will be backsolved for.");
  qd_to_out('t', 0, "     ", str_from_int(nvs), " variables (comprising ", str_from_int8(rounded(ns)),
            " components) were substituted out.");
  qd_to_out('t', 0, "     ", str_from_int(nvo), " variables (comprising ", str_from_int8(rounded(no)),
            " components) were omitted.");
  qd_to_out('t', 0, "\\\\n So the condensed model contains:");
  qd_to_out('t', 0, "     ", str_from_int(nvc), " variables comprising ", str_from_int8(rounded(out.xmncoldouble)),
            " components\\\\n and ", str_from_int(nec), " equation blocks comprising ",
            str_from_int8(rounded(out.xmnrowdouble)), " separate equations.");
  qd_to_out('t', 0, " ------- END OF MODEL REPORT ------\\\\n");
}

}  // namespace model_tables
