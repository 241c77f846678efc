// The totals of the preliminary pass: element counts by storage type and pool starts (mzapr1),
// and coefficient and simulation memory with the work-file layouts (mzapr3).
#include "model_tables/model_totals.h"

#include <algorithm>
#include <limits>

#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "manref/qdmanref.h"
#include "model_tables/coefficient_sizes.h"
#include "command_file/kvinc1.h"
#include "model_tables/kvinc4.h"
#include "model_tables/kvinc6.h"
#include "model_tables/model_report.h"
#include "model_tables/psimmod1.h"
#include "model_tables/psimmod2.h"
#include "model_tables/wnmzcom1.h"

namespace model_tables {

namespace {

// Turns the model tables into storage totals and start positions. mzapr1 handles the coefficients
// of one phase, before or after the simulation, and sizes the mapping-value store; it also sets
// didpre, which mzapr3 demands before it lays anything out. mzapr3 counts and reports the
// simulation's memory, then assigns starts in the results vector and records in the
// updated-coefficient work file. Totals are kept in 64 bits and tested before they go into 32-bit
// columns.
constexpr int64_t int32_max = std::numeric_limits<int32_t>::max();

// The same test stands in model_report.cpp; the two must agree, or the limits tested there would
// no longer match the layout made here.
bool has_values(char stat) { return stat == 'b' || stat == 'c' || stat == 'B'; }

// The interpreter keeps these totals in arrays of 32-bit extent: it warns (and goes on)
// when one exceeds the limit.
void warn_if_large(bool prelim, int64_t reals, double reals_twin, int64_t ints, double ints_twin,
                   int32_t max_int, std::string& errmes) {
  const bool real_big = size_exceeds(reals, reals_twin, max_int);
  const bool int_big = size_exceeds(ints, ints_twin, max_int);
  if (!real_big && !int_big) return;
  // When both totals are too large, the integer one is named.
  const char* name = int_big ? (prelim ? "ICMEM" : "ICMEMPS") : (prelim ? "RCMEM" : "RCMEMPS");
  qd_output::qd_to_out('t', 0, "\\\\n %% Size of ", name, " exceeds ", m_str::str_from_int(max_int),
                       ". This is not allowed with VANTRE.");
  qdmanref::manreftt("qdd9.4.1.2", "[See section 4.1.2 of QDD-9.]", errmes);
  qd_output::qd_to_out('t', 0, "%%WARNING. Important array large for VANTRE");
}

}  // namespace

void mzapr1(bool prelim, bool& didpre, std::string& errmes, bool ismzprog, bool isvantre) {
  static constexpr std::string_view rname = "MZAPR1";
  qd_callinfo::trace_scope trace(rname);
  qd_arith::runtime_fp_scope fp_scope;
  const int32_t max_int = max_int_constant(rname, errmes);
  didpre = true;
  auto& tables = wnmzcom1::tables;

  // 64-bit totals with real twins; the string pool's starts must fit the 32-bit column.
  int64_t reals = 0, ints = 0, pool = 0;
  double reals_twin = 0, ints_twin = 0;
  // One call takes only one phase: 'n' coefficients for the preliminary pass, 'y' for those
  // computed after the simulation.
  const char wanted = prelim ? 'n' : 'y';
  for (int32_t c = 1; c <= tables.numcs; ++c) {
    if (tables.cspostsim(c) != wanted) continue;
    for (int32_t j = 1; j <= tables.csnind(c); ++j) tables.csdim(j, c) = tables.ssz(wnmzcom1::cs_arg_set(c, j));
    int64_t n = 0;
    mzcvsizi8("cs", c, n, errmes);
    switch (tables.cstp(c)) {
      case 'r':
        reals += n;
        reals_twin += static_cast<double>(n);
        break;
      case 'i':
        ints += n;
        ints_twin += static_cast<double>(n);
        break;
      case 's':
        // Only the start must fit in 32 bits, so it is tested before the cast below.
        if (pool + 1 > int32_max) {
          qd_output::qd_to_out('t', 0, "\\\\n %% The string values of the coefficients need more than ",
                               m_str::str_from_int(max_int),
                               " characters.\\\\n    At present QUORLAN does not allow this.");
          stops::stop_as_given(stops::routine{rname}, errmes, "E-String pool too large",
                               termination::error_class::user);
        }
        // Starts count from 1: string coefficients of 10 and 5 characters start at 1 and 11 and
        // leave pool at 15. An empty one shares its start with the next.
        tables.cschwkst(c) = static_cast<int32_t>(pool + 1);
        pool += n;
        break;
      default:
        stops::stop_as_given(stops::routine{rname}, errmes, std::string("E-Unexpected CSTP: ") + tables.cstp(c),
                             termination::error_class::program);
    }
    if (isvantre) warn_if_large(prelim, reals, reals_twin, ints, ints_twin, max_int, errmes);
  }
  // Each phase has its own set of totals, so a call after the simulation leaves those of the
  // preliminary pass intact.
  if (prelim) {
    kvinc1.tprcm = reals;
    kvinc1.tpicm = ints;
    kvinc4.tprcmdouble = reals_twin;
    kvinc4.tpicmdouble = ints_twin;
    kvinc4.tpchcsmem = pool;
  } else {
    psimmod2.tprcmps = reals;
    psimmod2.tpicmps = ints;
    psimmod2.tprcmpsdouble = reals_twin;
    psimmod2.tpicmpsdouble = ints_twin;
    psimmod2.tpchcsmemps = pool;
  }

  // The map of subset k runs from ssmpst(k) to ssmpst(k + 1) - 1.
  if (tables.ssmpst.allocated() && tables.ssmpst.size() >= int64_t{tables.numss} + 1)
    tables.ssmpst(tables.numss + 1) = kvinc6::kvinc6_vars.nssmp + 1;

  // The mapping-value store.
  if (prelim) {
    // The preliminary pass drops the old store and builds a new one. Later calls go on only in the
    // first post-simulation pass; in the others the store stays as it is.
    free_all(rname, errmes, tables.mfvaluesarray);
  } else if (!psimmod1.postsimpass1) {
    return;
  }
  // Selects the mappings wanted by the running kind of program; ismzprog wins when both flags are
  // set, and 't' also applies when neither is.
  const char mark = ismzprog ? 't' : (isvantre ? 'g' : 't');
  int64_t needed = 0;
  for (int32_t ig = 1; ig <= tables.numig; ++ig) {
    if (tables.igtp(ig) != "mf") continue;
    // The preliminary pass skips mappings marked for after the simulation, while the later pass
    // counts both kinds.
    if (prelim && tables.igpostsim(ig)[0] != 'n') continue;
    const int32_t mf = tables.igtbn(ig);
    if (tables.mfneededformzorkv(mf)[0] != mark) continue;
    // One entry for each element of the mapping's domain, so domains of 10 and 25 need 35. A
    // negative size adds nothing and cannot shrink the sum.
    needed += std::max(tables.ssz(tables.mfdomain(mf)), 0);
  }
  // Replaces the sum before the limit test, so such a model cannot fail on the size of its
  // mappings.
  if (tables.haveconvertediinstosums) needed = 1;
  if (needed > int32_max) {
    qd_output::qd_to_out('t', 0, "\\\\n %% The values of the mappings need more than ", m_str::str_from_int(max_int),
                         " entries.\\\\n    At present QUORLAN does not allow this.");
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Mapping values too large", termination::error_class::user);
  }
  wnmzcom1::mzallmfval(prelim ? "p" : "d", static_cast<int32_t>(needed), errmes);
  if (prelim) {
    tables.topmfvaluesarray = 0;
    std::fill(tables.mfvaluesarray.data().begin(), tables.mfvaluesarray.data().end(), -1);
    std::fill(tables.mfskippos.data().begin(), tables.mfskippos.data().end(), -1);
    // Without mappings there is nothing to fill, so the flag starts out true.
    tables.mfalldonefstpas = tables.nummf == 0;
  }
}

void mzapr3(std::string_view caller, bool didpre, bool runtcs, bool doeq, bool ucshm, int32_t xmnrow,
            mzapr3_results& out, std::string& errmes) {
  static constexpr std::string_view rname = "MZAPR3";
  qd_callinfo::trace_scope trace(rname);
  out = mzapr3_results{};
  if (!doeq) return;
  auto& tables = wnmzcom1::tables;
  const auto stat = [&](int32_t v) { return tables.vcstat(v)[0]; };
  const auto count_of = [&](std::string_view kind, int32_t no) {
    int64_t n = 0;
    mzcvsizi8(kind, no, n, errmes);
    return n;
  };

  // Element counts, not bytes. A real coefficient of 100 elements with both cssmch and csiufm 'y'
  // adds 100 to drcmem and 100 to tpucm, hence 200 to tmem.
  int64_t drcmem = 0, dicmem = 0;
  for (int32_t c = 1; c <= tables.numcs; ++c) {
    if (tables.cspostsim(c) == 'y') continue;
    const int64_t n = count_of("cs", c);
    if (tables.cssmch(c) == 'y') {
      switch (tables.cstp(c)) {
        case 'r': drcmem += n; break;
        case 'i': dicmem += n; break;
        // String values are left out of both totals; mzapr1 counts them in its pool.
        case 's': break;
        default:
          stops::stop_as_given(stops::routine{rname}, errmes, std::string("E-Unexpected CSTP: ") + tables.cstp(c),
                               termination::error_class::program);
      }
    }
    if (tables.csiufm(c) == 'y') {
      // With ucshm set, no coefficient may be marked for the updated-coefficient work file.
      if (ucshm)
        stops::stop_as_given(stops::routine{rname}, errmes, "E-Expect UCSHM to be false",
                             termination::error_class::program);
      out.tpucm += n;
    }
  }
  for (int32_t v = 1; v <= tables.numvc; ++v)
    if (has_values(stat(v))) out.xsmres += count_of("vc", v);
  const int64_t tmem = dicmem + drcmem + out.tpucm + out.xsmres;

  using m_str::str_from_int8;
  if (mzdebg::debg[mzdebg::memory_totals]) {
    qd_output::qd_to_out('t', 0, " DRCMEM=", str_from_int8(drcmem), ", DICMEM=", str_from_int8(dicmem));
    qd_output::qd_to_out('t', 0, " DUCMEMI8=", str_from_int8(out.tpucm), ", XSMRESI8=", str_from_int8(out.xsmres));
    qd_output::qd_to_out('t', 0, " TMEM=", str_from_int8(tmem));
  }
  bool isrpt = false;
  int32_t rptun = 0;
  qdrpt(isrpt, rptun, errmes);
  if (isrpt) {
    // The labels TPRCM and TPICM carry the local totals of this routine, not the kvinc1 values
    // that mzapr1 stores.
    qd_output::qd_to_out('f', rptun, "TPRCM = ", str_from_int8(drcmem));
    qd_output::qd_to_out('f', rptun, "TPICM = ", str_from_int8(dicmem));
    qd_output::qd_to_out('f', rptun, "TPUCM = ", str_from_int8(out.tpucm));
    qd_output::qd_to_out('f', rptun, "XSMRES = ", str_from_int8(out.xsmres));
    qd_output::qd_to_out('f', rptun, "TMEM = ", str_from_int8(tmem));
  }

  // "mz" without the totals returns before it looks at the preliminary pass.
  if (caller == "mz" && !runtcs) return;
  // Other callers are held to this order of calls even when they do not ask for the totals.
  if (!didpre)
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Expect DIDPRE to be true here",
                         termination::error_class::program);
  if (!runtcs) return;

  // Results vector: the starts of the variables that hold values. The 32-bit starts must
  // not wrap.
  const int32_t max_int = max_int_constant(rname, errmes);
  int64_t p = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    if (!has_values(stat(v))) {
      // Start 0 marks a variable without results, as real starts begin at 1.
      tables.vcwkst(v) = 0;
      continue;
    }
    if (p + 1 > int32_max) return report_size_limit(rname, size_limit::simulation_components, max_int, errmes);
    // Counts of 3 and 5 with an omitted variable between them give starts 1, 0 and 4, and a
    // closing entry of 9.
    tables.vcwkst(v) = static_cast<int32_t>(p + 1);
    p += count_of("vc", v);
  }
  if (p + 1 > int32_max) return report_size_limit(rname, size_limit::simulation_components, max_int, errmes);
  // The entry after the last variable is one past the end of the vector, so vcwkst needs numvc + 1
  // entries. Because of the zeros, the difference of neighbouring starts is not a size in general.
  tables.vcwkst(tables.numvc + 1) = static_cast<int32_t>(p + 1);

  // Updated-coefficient work file: the first record of each updated coefficient.
  int64_t r = 1, check = 0;
  for (int32_t c = 1; c <= tables.numcs; ++c) {
    if (tables.csiufm(c) != 'y') {
      tables.dwkpos(c) = 0;
      continue;
    }
    tables.dwkpos(c) = r;
    // Positions advance by records, not elements: if mzcsmr gives 2 and then 3, the coefficients
    // start at records 1 and 3 and the next would start at 6.
    r += mzcsmr(c, errmes);
    const int64_t n = count_of("cs", c);
    check += n;
    // The largest element count of one updated coefficient.
    out.xrcow = std::max(out.xrcow, n);
  }
  // The first loop skipped post-simulation coefficients and this one does not, so a non-empty one
  // marked for updating shows up here as a mismatch.
  if (check != out.tpucm)
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Expect TPUCMI8=XUCMEM", termination::error_class::program);

  if (!didpre || !runtcs) return;
  const int64_t first_xsmres = out.xsmres;
  // Endogenous components begin with the condensed rows; the loop adds the backsolved ones.
  int64_t xbncol = 0, xmcndr = xmnrow, xsmres = 0;
  const auto counted = [&](int32_t v) {
    int64_t n = 0;
    mzcvsizi8("vc", v, n, errmes);
    if (!errmes.empty() && errmes[0] == 'E')
      termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
    return n;
  };
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    const char s = stat(v);
    if (!has_values(s)) continue;
    const int64_t n = counted(v);
    xsmres += n;
    if (s != 'B') xbncol += n;
    if (s == 'b') xmcndr += n;
  }
  // Both sums use the same statuses, so a difference means that the sizes changed in between.
  if (caller != "mz" && xsmres != first_xsmres)
    stops::stop_as_given(stops::routine{rname}, errmes, "E-XXSMRS problem", termination::error_class::program);
  // The 32-bit counts must not wrap.
  if (xbncol > int32_max) return report_size_limit(rname, size_limit::condensed_backsolved, max_int, errmes);
  if (xmcndr > int32_max) return report_size_limit(rname, size_limit::endogenous_components, max_int, errmes);
  // Needs no limit test of its own: the results-vector layout above has already held this sum to
  // 32 bits.
  out.xsmres = xsmres;
  out.xbncol = static_cast<int32_t>(xbncol);
  out.xmcndr = static_cast<int32_t>(xmcndr);
  for (int32_t v = 1; v <= tables.numvc; ++v)
    if (stat(v) == 'c' || stat(v) == 'b') counted(v);
}

}  // namespace model_tables
