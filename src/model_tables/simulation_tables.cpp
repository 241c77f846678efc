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

void wnmzalvc(std::string_view action, int32_t desval, std::string& errmes) {
  static constexpr std::string_view rname = "WNMZALVC";
  auto& t = tables;
  if (model_tables::action_is(action, "d"))
    model_tables::free_all(rname, errmes, t.vcnam, t.vcnind, t.vctp, t.vcstnp, t.vcstat, t.vclb, t.ncsmvc, t.vclev,
                           t.vclevc, t.vcvpqtype, t.vchasios);
  t.mmnvc = desval;
  model_tables::alloc_once(rname, errmes, desval, t.vcnam, t.vctp, t.vcstnp, t.vcstat, t.vclb, t.ncsmvc, t.vclev,
                           t.vclevc, t.vcvpqtype, t.vchasios);
  model_tables::alloc_once(rname, errmes, plus_one(desval), t.vcnind);
}

void wnalvc(std::string_view action, int32_t desval, std::string& errmes) {
  auto& t = tables;
  wnmzalvc(action, desval, errmes);
  model_tables::reallocate("WNALVC", action, desval, t.mmnvc, errmes, t.vclsbn, t.vcbseq, t.vcbsor, t.vcsm);
}

void allvc(int32_t n1, std::string& errmes) {
  static constexpr std::string_view rname = "ALLVC";
  auto& t = tables;
  wnmzalvc("p", n1, errmes);
  model_tables::alloc_once(rname, errmes, n1, t.ncp, t.colbf, t.vcdim, t.vcmult, t.vcpgch, t.smnd, t.vcbseq);
  model_tables::alloc_once(rname, errmes, plus_one(t.mmnvc), t.vcwkst);
}

void alleq(int32_t n1, std::string& errmes) {
  auto& t = tables;
  t.mmneq = n1;
  model_tables::alloc_once("ALLEQ", errmes, n1, t.eqnind, t.eqstnp, t.neq, t.rowbf, t.eqpgch, t.eqstat, t.eqlb,
                           t.eqnam, t.eqnsubmat);
}

void alleqs(int32_t n1, std::string& errmes) {
  tables.deqstn = n1;
  model_tables::alloc_once("ALLEQS", errmes, n1, tables.eqstn);
}

void wnaleq(std::string_view action, int32_t desval, std::string& errmes) {
  auto& t = tables;
  model_tables::reallocate("WNALEQ", action, desval, t.mmneq, errmes, t.eqnam, t.eqnind, t.eqstnp, t.eqign, t.eqstat,
                           t.eqlb, t.eqsm, t.eqnsubmat, t.eqorig, t.eqendename_lno, t.eqendename_cno,
                           t.eqendformula_lno, t.eqendformula_cno, t.eqhomotopycsno);
}

void wnaest(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  model_tables::grow("WNAEST", action, desval, minval, tables.mmestn, errmes, tables.eqstn);
}

void allud(int32_t n1, std::string& errmes) {
  auto& t = tables;
  t.mmnud = n1;
  model_tables::alloc_once("ALLUD", errmes, n1, t.udlscn, t.udncvi, t.udcvip, t.udtp);
}

void alludcvi(int32_t n1, std::string& errmes) {
  tables.dimudcvi = n1;
  model_tables::alloc_once("ALLUDCVI", errmes, n1, tables.udcvi);
}

void wnalud(std::string_view action, int32_t desval, std::string& errmes) {
  auto& t = tables;
  model_tables::reallocate("WNALUD", action, desval, t.mmnud, errmes, t.udlscn, t.udncvi, t.udcvip, t.udtp, t.udastp,
                           t.udlscs);
}

void wnacvu(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  model_tables::grow("WNACVU", action, desval, minval, tables.mmncvu, errmes, tables.udcvi);
}

void vcarrpos(int32_t thisvcno, const std::array<int32_t, 7>& argarray, int64_t& arrposition, std::string& errmes) {
  static constexpr std::string_view rname = "VCARRPOS";
  const auto& t = tables;
  arrposition = 0;
  // A position outside the variable would address another variable's values.
  if (thisvcno < 1 || thisvcno > t.numvc || thisvcno > t.vcnind.size()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-THISVCNO out of range", termination::error_class::program);
  }
  const int32_t n = t.vcnind(thisvcno);
  if (n < 0 || n > 7) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-VCNIND out of range", termination::error_class::program);
  }
  if (n == 0) {
    arrposition = 1;
    return;
  }
  if (thisvcno > t.vcdim.rows() || thisvcno > t.vcmult.rows()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-THISVCNO out of range", termination::error_class::program);
  }
  int64_t pos = argarray[0];
  for (int k = 1; k <= n; ++k) {
    const int32_t a = argarray[static_cast<size_t>(k - 1)];
    if (a < 1 || a > t.vcdim(k, thisvcno)) {
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Element number out of range",
                           termination::error_class::program);
    }
    if (k >= 2) pos += static_cast<int64_t>(a - 1) * t.vcmult(k, thisvcno);
  }
  arrposition = pos;
}

void findsmno(int32_t eqno, int32_t vcno, int32_t& smno, std::string& errmes) {
  const auto& t = tables;
  const int64_t last = std::min<int64_t>(t.numsm, t.sminfo.size());
  for (int64_t i = 1; i <= last; ++i) {
    if (t.sminfo(i).eqno == eqno && t.sminfo(i).vcno == vcno) {
      smno = static_cast<int32_t>(i);
      return;
    }
  }
  smno = 0;
  stops::stop_as_given(stops::routine{"FindSMNo"}, errmes, "E-Did not find SMNO", termination::error_class::program);
}

int32_t udcvi_total(std::string_view rname, std::string& errmes) {
  const auto& t = tables;
  if (t.numud < 0 || t.numud > t.udncvi.size()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-NUMUD exceeds MMNUD", termination::error_class::user);
  }
  int64_t total = 0;
  for (int32_t i = 1; i <= t.numud; ++i) {
    const int64_t n = t.udncvi(i);
    if (n < 0) {
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Negative UDNCVI", termination::error_class::user);
    }
    if ((total += n) > std::numeric_limits<int32_t>::max()) {
      stops::stop_as_given(stops::routine{rname}, errmes, "E-UDCVI too large", termination::error_class::user);
    }
  }
  return static_cast<int32_t>(total);
}

void derive_cvcvpqtype(std::string_view rname, std::string& errmes) {
  const auto& t = tables;
  auto& k1 = kvinc1;
  const int64_t last = std::min<int64_t>(t.numvc, t.vcstat.size());
  int64_t kcvc = 0;
  for (int64_t v = 1; v <= last; ++v)
    if (t.vcstat(v)[0] == 'c') ++kcvc;
  // Counted before writing: the type array has numcvc entries.
  if (kcvc != k1.numcvc || kcvc > k1.cvcvpqtype.size()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-KCVC/NUMCVC problem", termination::error_class::program);
  }
  int64_t k = 0;
  for (int64_t v = 1; v <= last; ++v)
    if (t.vcstat(v)[0] == 'c') k1.cvcvpqtype(++k) = t.vcvpqtype(v);
}

}  // namespace wnmzcom1
