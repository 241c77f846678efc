// The allocators of the variable, equation, update and submatrix columns, array positions of a
// variable's elements, the submatrix look-up and the checks of derived columns.
#include "model_tables/simulation_tables.h"

#include <algorithm>
#include <limits>

#include "core/stops.h"
#include "core/termination.h"
#include "command_file/kvinc1.h"
#include "model_tables/wnmzcom1.h"

namespace wnmzcom1 {

namespace {
// Columns of n + 1 entries (one past the last variable): formed in 64 bits.
int64_t plus_one(int32_t n) { return static_cast<int64_t>(n) + 1; }

}  // namespace

// The action only decides whether the old columns go first: "d" frees all eleven, then every
// action falls through to the same one-time allocation. A resize therefore runs as free and
// allocate, and nothing stored in these columns is carried over. wnalvc and allvc both start here
// and add their own columns afterwards.
void wnmzalvc(std::string_view action, int32_t desval, std::string& errmes) {
  static constexpr std::string_view rname = "WNMZALVC";
  if (model_tables::action_is(action, "d"))
    model_tables::free_all(rname, errmes, tables.vcnam, tables.vcnind, tables.vctp, tables.vcstnp, tables.vcstat,
                           tables.vclb, tables.ncsmvc, tables.vclev, tables.vclevc, tables.vcvpqtype, tables.vchasios);
  // Recorded before the allocations, because the two callers read mmnvc as soon as this routine
  // returns.
  tables.mmnvc = desval;
  model_tables::alloc_once(rname, errmes, desval, tables.vcnam, tables.vctp, tables.vcstnp, tables.vcstat, tables.vclb,
                           tables.ncsmvc, tables.vclev, tables.vclevc, tables.vcvpqtype, tables.vchasios);
  // Allocated apart from the other ten since it needs one entry more: desval 100 gives 101
  // entries. The sum is 64-bit, so even desval 2147483647 does not wrap.
  model_tables::alloc_once(rname, errmes, plus_one(desval), tables.vcnind);
}

// The shared columns must be handled first; by the time the parser's own four are reallocated,
// mmnvc already holds desval.
void wnalvc(std::string_view action, int32_t desval, std::string& errmes) {
  wnmzalvc(action, desval, errmes);
  model_tables::reallocate("WNALVC", action, desval, tables.mmnvc, errmes, tables.vclsbn, tables.vcbseq, tables.vcbsor,
                           tables.vcsm);
}

void allvc(int32_t n1, std::string& errmes) {
  static constexpr std::string_view rname = "ALLVC";
  wnmzalvc("p", n1, errmes);
  model_tables::alloc_once(rname, errmes, n1, tables.ncp, tables.colbf, tables.vcdim, tables.vcmult, tables.vcpgch,
                           tables.smnd, tables.vcbseq);
  // mmnvc equals n1 here because wnmzalvc has just set it, so this column has n1 + 1 entries.
  model_tables::alloc_once(rname, errmes, plus_one(tables.mmnvc), tables.vcwkst);
}

void alleq(int32_t n1, std::string& errmes) {
  tables.mmneq = n1;
  model_tables::alloc_once("ALLEQ", errmes, n1, tables.eqnind, tables.eqstnp, tables.neq, tables.rowbf, tables.eqpgch,
                           tables.eqstat, tables.eqlb, tables.eqnam, tables.eqnsubmat);
}

void alleqs(int32_t n1, std::string& errmes) {
  tables.deqstn = n1;
  model_tables::alloc_once("ALLEQS", errmes, n1, tables.eqstn);
}

// Shares mmneq with alleq, and the two column sets overlap (eqnam, eqnind, eqstnp and others), so
// whichever ran last defines the capacity of the equation rows.
void wnaleq(std::string_view action, int32_t desval, std::string& errmes) {
  model_tables::reallocate("WNALEQ", action, desval, tables.mmneq, errmes, tables.eqnam, tables.eqnind, tables.eqstnp,
                           tables.eqign, tables.eqstat, tables.eqlb, tables.eqsm, tables.eqnsubmat, tables.eqorig,
                           tables.eqendename_lno, tables.eqendename_cno, tables.eqendformula_lno,
                           tables.eqendformula_cno, tables.eqhomotopycsno);
}

void wnaest(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  model_tables::grow("WNAEST", action, desval, minval, tables.mmestn, errmes, tables.eqstn);
}

void allud(int32_t n1, std::string& errmes) {
  tables.mmnud = n1;
  model_tables::alloc_once("ALLUD", errmes, n1, tables.udlscn, tables.udncvi, tables.udcvip, tables.udtp);
}

void alludcvi(int32_t n1, std::string& errmes) {
  tables.dimudcvi = n1;
  model_tables::alloc_once("ALLUDCVI", errmes, n1, tables.udcvi);
}

void wnalud(std::string_view action, int32_t desval, std::string& errmes) {
  model_tables::reallocate("WNALUD", action, desval, tables.mmnud, errmes, tables.udlscn, tables.udncvi, tables.udcvip,
                           tables.udtp, tables.udastp, tables.udlscs);
}

void wnacvu(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  model_tables::grow("WNACVU", action, desval, minval, tables.mmncvu, errmes, tables.udcvi);
}

// Turns element numbers into one position as a1 + sum of (ak - 1) * stride k. In a 3 by 4 variable
// whose second stride is 3, element (2, 3) gives 2 + 2 * 3 = 8. The strides are taken from vcmult
// as stored and are not derived here from vcdim, so the two must agree.
void vcarrpos(int32_t thisvcno, const std::array<int32_t, 7>& argarray, int64_t& arrposition, std::string& errmes) {
  static constexpr std::string_view rname = "VCARRPOS";
  arrposition = 0;
  // A position outside the variable would address another variable's values.
  if (thisvcno < 1 || thisvcno > tables.numvc || thisvcno > tables.vcnind.size()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-THISVCNO out of range", termination::error_class::program);
  }
  const int32_t n = tables.vcnind(thisvcno);
  if (n < 0 || n > 7) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-VCNIND out of range", termination::error_class::program);
  }
  // A variable without arguments has a single value. Returning before the next test means it needs
  // no row in vcdim or vcmult, and argarray is ignored.
  if (n == 0) {
    arrposition = 1;
    return;
  }
  // allvc allocates these two tables but wnalvc does not, so being within vcnind does not prove
  // that this variable has a row here.
  if (thisvcno > tables.vcdim.rows() || thisvcno > tables.vcmult.rows()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-THISVCNO out of range", termination::error_class::program);
  }
  // The first argument enters with stride 1, so vcmult(1, v) is never read. The value is still
  // unchecked at this point; the first pass of the loop checks it before arrposition is assigned.
  int64_t pos = argarray[0];
  for (int k = 1; k <= n; ++k) {
    const int32_t a = argarray[static_cast<size_t>(k - 1)];
    if (a < 1 || a > tables.vcdim(k, thisvcno)) {
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Element number out of range",
                           termination::error_class::program);
    }
    // Widened before multiplying so that the product is formed in 64 bits.
    if (k >= 2) pos += static_cast<int64_t>(a - 1) * tables.vcmult(k, thisvcno);
  }
  arrposition = pos;
}

// Linear search from submatrix 1, so the cost grows with numsm and the lowest number wins if a
// pair occurs twice.
void findsmno(int32_t eqno, int32_t vcno, int32_t& smno, std::string& errmes) {
  // Limited by the count and by the allocated size, so neither unused rows nor rows past the end
  // are looked at.
  const int64_t last = std::min<int64_t>(tables.numsm, tables.sminfo.size());
  for (int64_t i = 1; i <= last; ++i) {
    if (tables.sminfo(i).eqno == eqno && tables.sminfo(i).vcno == vcno) {
      smno = static_cast<int32_t>(i);
      return;
    }
  }
  smno = 0;
  stops::stop_as_given(stops::routine{"FindSMNo"}, errmes, "E-Did not find SMNO", termination::error_class::program);
}

// With numud 0 the loop does not run and the total is 0. The count is checked first because it
// bounds the reads of udncvi.
int32_t udcvi_total(std::string_view rname, std::string& errmes) {
  if (tables.numud < 0 || tables.numud > tables.udncvi.size()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-NUMUD exceeds MMNUD", termination::error_class::user);
  }
  int64_t total = 0;
  for (int32_t i = 1; i <= tables.numud; ++i) {
    const int64_t n = tables.udncvi(i);
    if (n < 0) {
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Negative UDNCVI", termination::error_class::user);
    }
    // Tested after each addition, so total never exceeds the 32-bit limit when the next entry is
    // added and the final cast loses nothing. A total of 2147483647 passes; one more stops.
    if ((total += n) > std::numeric_limits<int32_t>::max()) {
      stops::stop_as_given(stops::routine{rname}, errmes, "E-UDCVI too large", termination::error_class::user);
    }
  }
  return static_cast<int32_t>(total);
}

// Works in two passes over the same rows with the same test. With statuses c, b, c, o the count is
// 2, so numcvc must be 2, and entries 1 and 2 receive the types of variables 1 and 3.
void derive_cvcvpqtype(std::string_view rname, std::string& errmes) {
  const int64_t last = std::min<int64_t>(tables.numvc, tables.vcstat.size());
  int64_t kcvc = 0;
  for (int64_t v = 1; v <= last; ++v)
    if (tables.vcstat(v)[0] == 'c') ++kcvc;
  // Counted before writing: the type array has numcvc entries.
  if (kcvc != kvinc1.numcvc || kcvc > kvinc1.cvcvpqtype.size()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-KCVC/NUMCVC problem", termination::error_class::program);
  }
  // k ends at the count checked above, which keeps every write inside the array. Changing the
  // status test in one pass requires the same change in the other.
  int64_t k = 0;
  for (int64_t v = 1; v <= last; ++v)
    if (tables.vcstat(v)[0] == 'c') kvinc1.cvcvpqtype(++k) = tables.vcvpqtype(v);
}

}  // namespace wnmzcom1
