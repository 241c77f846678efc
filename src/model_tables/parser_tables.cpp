// The parser's table record: system set names, intersection sets, default rows, names in
// generated code and the allocators of the parser-only tables.
#include "model_tables/parser_tables.h"

#include <array>
#include <limits>
#include <span>
#include <type_traits>

#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "model_tables/capacity_requests.h"
#include "model_tables/set_expression_tables.h"
#include "model_tables/wnmzcom1.h"

namespace table {

parser_tables_t vars;

namespace {

const state_registry::registrar reg{state_registry::rank::model_tables, "table", [] { vars.reset(); }};

using model_tables::action_is;
using model_tables::column;
using model_tables::text_column;

// One default into row `row` of a column that is allocated and holds it.
void put(text_column& c, int64_t row, std::string_view v) {
  if (c.allocated() && row >= 1 && row <= c.size()) c.set(row, v);
}
template <class T, class V>
  requires(!std::is_same_v<T, std::string>)
void put(column<T>& c, int64_t row, V v) {
  if (c.allocated() && row >= 1 && row <= c.size()) c(row) = static_cast<T>(v);
}
template <class T, class V>
void put(model_tables::column2<T>& c, int64_t row, V v) {
  if (!c.allocated() || row < 1 || row > c.rows()) return;
  for (int k = 1; k <= c.extent(); ++k) c(k, row) = static_cast<T>(v);
}

bool name_taken(std::string_view name, int32_t numst, const text_column& stnam, std::string& errmes) {
  if (numst < 1) return false;
  bool found = false;
  int32_t pos = 0;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(numst, stnam.size()));
  gicfd(name, n, std::span<const std::string>(stnam.data()), 1, n, found, pos, errmes);
  return found;
}

int32_t expression_offset(int32_t setno, std::string& errmes) {
  const auto& m = mzbas1::mzbas1_vars;
  int32_t skip = 0;
  inttot(m.dimntermssetexp, setno - 1, std::span<const int32_t>(m.ntermssetexp.data()), skip, errmes);
  return skip;
}

}  // namespace

void wnfindsyssetname(int32_t /*mmnst*/, int32_t numst, const text_column& stnam, std::string& newsetname,
                      std::string& errmes) {
  const size_t width = newsetname.empty() ? 12 : newsetname.size();
  for (int32_t k = 1; k <= 999999999; ++k) {
    const std::string trial = fixed_field::fit("SYS" + std::to_string(k), 12);
    if (name_taken(trial, numst, stnam, errmes)) continue;
    newsetname = fixed_field::fit(trial, width);
    return;
  }
  stops::stop(stops::routine{"WNFindSYSSetName"}, errmes, "E-Did not find new set name", stops::error_class::program);
}

void wnfindsetint(int32_t setno1, int32_t setno2, bool& found, int32_t& setnofound, std::string& errmes) {
  const auto& t = wnmzcom1::tables;
  const auto& m = mzbas1::mzbas1_vars;
  found = false;
  setnofound = 0;
  const int32_t inter = mzbas1::mzsetopasint('i');
  const int64_t n = std::min<int64_t>({t.numst, t.stelst.size(), m.ntermssetexp.size()});
  int32_t skip = 0;
  for (int32_t k = 1; k <= n; skip += m.ntermssetexp(k), ++k) {
    if (t.stelst(k) != "E" || m.ntermssetexp(k) != 3) continue;
    if (skip + 3 > m.setexparray.size()) break;
    if (m.setexparray(skip + 1) == setno1 && m.setexparray(skip + 2) == inter && m.setexparray(skip + 3) == setno2) {
      found = true;
      setnofound = k;
      return;
    }
  }
  (void)errmes;
}

void wnaddsetint(int32_t setno1, int32_t setno2, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  auto& m = mzbas1::mzbas1_vars;
  wnincp(t.numst + 1, t.mmnst, "MMNST", errmes);
  const int32_t n = ++t.numst;
  t.sttp.set(n, "n");
  const std::string n1 = std::to_string(setno1), n2 = std::to_string(setno2);
  const std::string trial = fixed_field::fit("S" + n1 + "INTS" + n2, 12);
  if (!name_taken(trial, n - 1, t.stnam, errmes)) {
    t.stnam.set(n, trial);
  } else {
    std::string sys(12, ' ');
    wnfindsyssetname(t.mmnst, n, t.stnam, sys, errmes);
    t.stnam.set(n, sys);
  }
  t.stnamedby.set(n, "s");
  const auto quoted = [&](int32_t s) {
    const std::string_view name = s >= 1 && s <= t.stnam.size() ? fixed_field::rtrim(t.stnam(s)) : "";
    return "\"" + std::string(name.empty() ? " " : name) + "\"";
  };
  t.stlb.set(n, "Intersection of set " + n1 + " " + quoted(setno1) + " and set " + n2 + " " + quoted(setno2));
  if (n > m.dimntermssetexp || n > m.dimnumsetsingleton) {
    qd_output::qd_to_out('t', 0, "NUMST=", std::to_string(n), ", DimNTermsSetExp=", std::to_string(m.dimntermssetexp));
    stops::stop(stops::routine{"WNADDSetINT"}, errmes, "E-DimNTermsSetExp is too small", stops::error_class::program);
  }
  m.ntermssetexp(n) = 3;
  const int32_t skip = expression_offset(n, errmes);
  if (skip + 3 > m.dimsetexparray) mzbas1::mzrasetexparray(2 * (skip + 3), errmes);
  m.setexparray(skip + 1) = setno1;
  m.setexparray(skip + 2) = mzbas1::mzsetopasint('i');
  m.setexparray(skip + 3) = setno2;
  m.numsetsingleton(n) = 0;
  t.stszst.set(n, "e");
  t.stelst.set(n, "E");
  t.stiscn(n) = -150;
  t.stiecn(n) = -150;
  t.stszcn(n) = 0;
  wnincp(t.numss + 2, t.mmnss, "MMNSS", errmes);
  for (const int32_t big : {setno1, setno2}) {
    const int32_t r = ++t.numss;
    t.sstp.set(r, "e");
    t.ssltsn(r) = n;
    t.ssbgsn(r) = big;
    t.ssenhd.set(r, "    ");
    t.ssenfn(r) = 0;
  }
}

void wnnewig(int32_t igno) {
  auto& t = wnmzcom1::tables;
  put(t.igtp, igno, "  ");
  put(t.igpostsim, igno, "n");
  for (auto* c : {&t.iglno, &t.igtbn, &t.ncsrig, &t.igcno}) put(*c, igno, -1);
  if (!t.igsc.allocated()) return;
  for (auto* c : {&t.igsc, &t.igec, &t.igendlno, &t.igendcno, &t.igslineqn, &t.igelineqn}) put(*c, igno, -1);
  for (auto* c : {&t.igsyer, &t.igsmer, &t.igiskw}) put(*c, igno, "n");
}

void wnnewst(int32_t stno) {
  auto& t = wnmzcom1::tables;
  for (auto* c : {&t.stnam, &t.stelhd, &t.sttp, &t.stistm}) put(*c, stno, "");
  for (auto* c : {&t.stnamedby, &t.stszst, &t.stelst}) put(*c, stno, "u");
  put(t.stpostsim, stno, "n");
  for (auto* c : {&t.stszub, &t.stadd, &t.stszcn, &t.stelfn, &t.stiscn, &t.stiecn, &t.stisin, &t.stiein})
    put(*c, stno, 0);
}

void wnnewcs(int32_t csno) {
  auto& t = wnmzcom1::tables;
  put(t.csnam, csno, "");
  put(t.cslb, csno, "");
  for (auto* c : {&t.cslsbn, &t.cslmdn, &t.csdif, &t.csnind, &t.csstnp, &t.csmpdm, &t.csmpcd, &t.csvrp, &t.cschlen})
    put(*c, csno, 0);
  put(t.cstp, csno, ' ');
  put(t.csiufm, csno, 'n');
  put(t.csmptp, csno, "? ");
  put(t.cspostsim, csno, 'n');
  put(t.csas, csno, 'n');
  put(t.cssm, csno, false);
  put(t.csow, csno, false);
  put(t.csvpqtype, csno, 'u');
}

void wnnewvc(int32_t vcno) {
  auto& t = wnmzcom1::tables;
  for (auto* c : {&t.vcnam, &t.vclb, &t.vclevc}) put(*c, vcno, "");
  for (auto* c : {&t.vcnind, &t.vclsbn, &t.vcstnp, &t.vcbseq, &t.vcbsor, &t.ncsmvc, &t.vclev}) put(*c, vcno, 0);
  put(t.vctp, vcno, "p");
  put(t.vcstat, vcno, "c");
  put(t.vcsm, vcno, false);
  put(t.vcvpqtype, vcno, "u");
  put(t.vchasios, vcno, "n");
}

void wnneweq(int32_t eqno) {
  auto& t = wnmzcom1::tables;
  for (auto* c : {&t.eqnam, &t.eqlb, &t.eqorig}) put(*c, eqno, "");
  for (auto* c : {&t.eqnind, &t.eqstnp, &t.eqign, &t.eqhomotopycsno}) put(*c, eqno, 0);
  put(t.eqstat, eqno, "c");
  put(t.eqsm, eqno, false);
  for (auto* c : {&t.eqendename_lno, &t.eqendename_cno, &t.eqendformula_lno, &t.eqendformula_cno}) put(*c, eqno, -1);
}

void wnnewfm(int32_t fmno) {
  auto& t = wnmzcom1::tables;
  for (auto* c : {&t.fmlscs, &t.fminitwrudvheader, &t.fminitwrudvlongname, &t.fmastp, &t.fmlb}) put(*c, fmno, "");
  for (auto* c : {&t.fmlscn, &t.fmncsi, &t.fmcsip, &t.fminitwrudvfileno, &t.fmsizelhsmapinfo,
                  &t.fmloopcontrolloopindex, &t.fmloopcontrolloopigno})
    put(*c, fmno, 0);
  for (auto* c : {&t.fminit, &t.fminitwrudv, &t.fmhasras, &t.fmhasrandom}) put(*c, fmno, "n");
  put(t.fmtp, fmno, "u");
  put(t.fmsm, fmno, false);
  put(t.fmloopcontrolchecktype, fmno, "u");
}

void wnnewrd(int32_t rdno) {
  auto& t = wnmzcom1::tables;
  put(t.rdcsn, rdno, 0);
  put(t.rdfln, rdno, 0);
  for (auto* c : {&t.rdinit, &t.rdud, &t.rdifheaderexists, &t.rdastp}) put(*c, rdno, "n");
  put(t.rdtp, rdno, "");
  put(t.rdhd, rdno, "");
  put(t.rdlnm, rdno, "");
  put(t.rdsm, rdno, false);
  put(t.rdarg, rdno, 0);
}

void wnnewud(int32_t udno) {
  auto& t = wnmzcom1::tables;
  for (auto* c : {&t.udlscn, &t.udncvi, &t.udcvip}) put(*c, udno, 0);
  put(t.udtp, udno, "p");
  put(t.udastp, udno, "n");
  put(t.udlscs, udno, "");
}

void wncdcuvn(std::string_view csvctp, int32_t csvcno, std::string& outputstring, int32_t& lenoutputstring,
              std::string& errmes) {
  constexpr stops::routine rname{"WNCDCUVN"};
  const auto& t = wnmzcom1::tables;
  const std::string_view kind = fixed_field::rtrim(csvctp);
  const bool variable = kind == "vc";
  if (kind != "cs" && kind != "uc" && !variable)
    stops::stop_as_given(rname, errmes, "E-Unexpected CSVCTP: " + std::string(csvctp), stops::error_class::program);
  if (csvcno < 1 || csvcno > (variable ? t.numvc : t.numcs))
    stops::stop(rname, errmes, "E-Unexpected CSVCNO for coef", stops::error_class::program);
  if (!variable && vars.doubleprechere && (csvcno > t.cstp.size() || t.cstp(csvcno) != 'r'))
    stops::stop(rname, errmes, "E-Cannot make double precision Coef name for int coeff", stops::error_class::program);
  std::string digits = std::to_string(csvcno);
  digits = digits.size() > 5 ? std::string(5, '*') : std::string(5 - digits.size(), '0') + digits;
  std::string name = std::string(1, kind == "cs" ? 'C' : kind == "uc" ? 'U' : 'V') + digits;
  if (vars.doubleprechere) name += "DBL";
  lenoutputstring = static_cast<int32_t>(name.size());
  outputstring = fixed_field::fit(name, outputstring.empty() ? name.size() : outputstring.size());
}

// ---- Allocators ----

namespace {

// The shared protocol with its word check first.
template <class... C>
void grow_checked(std::string_view rname, std::string_view action, int32_t desval, int32_t minval, int32_t& capacity,
                  std::string& errmes, C&... cols) {
  if (!action_is(action, "p") && !action_is(action, "d") && !action_is(action, "dnc"))
    model_tables::unexpected_action(rname, errmes);
  model_tables::grow(rname, action, desval, minval, capacity, errmes, cols...);
}

// The occurrence-information growers: "p" and "d" only, and "d" only when too small.
template <class... C>
void grow_occurrences(std::string_view rname, std::string_view action, int32_t desval, int32_t minval,
                      int32_t& capacity, std::string& errmes, C&... cols) {
  const bool p = action_is(action, "p");
  if (!p && capacity >= desval) return;
  if (!p && !action_is(action, "d")) model_tables::unexpected_action(rname, errmes);
  model_tables::grow(rname, action, desval, minval, capacity, errmes, cols...);
}

}  // namespace

void wnanin(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  grow_checked("WNANIN", action, desval, minval, kvinc5.mmnin, errmes, kvinc5.innam, vars.inmap, vars.inlsbn,
               vars.inblsbn, vars.extin, vars.indexinloop, vars.inocsm);
}
void wnaomt(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  grow_checked("WNAOMT", action, desval, minval, vars.mmnomt, errmes, vars.omtvrn);
}
void wnabst(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  grow_checked("WNABST", action, desval, minval, vars.mmnbst, errmes, vars.bsteqn, vars.bstvrn, vars.bsttp);
}
void wnacsf(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  grow_checked("WNACSF", action, desval, minval, t.mmncsf, errmes, t.fmcsi);
}
void wnasmv(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  grow_checked("WNASMV", action, desval, minval, t.dcsmvc, errmes, t.csmvc);
}
void wnacst(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  grow_checked("WNACST", action, desval, minval, kvinc1.dcsstn, errmes, wnmzcom1::tables.csstn);
}
void wnavrs(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  if (!action_is(action, "p") && t.dcsvrs >= desval) return;
  grow_checked("WNAVRS", action, desval, minval, t.dcsvrs, errmes, t.csvrst);
}
void wnalvcoccinfo(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  grow_occurrences("WNALVcOccInfo", action, desval, minval, t.dimvcoccinfo, errmes, t.vcoccinfo, t.vcoccsinfo);
}
void wnaleqoccinfo(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  grow_occurrences("WNALEqOccInfo", action, desval, minval, t.dimeqoccinfo, errmes, t.eqoccinfo);
}
void wnavst(std::string_view action, int32_t desval, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  model_tables::reallocate("WNAVST", action, desval, t.dvcstn, errmes, t.vcstn);
}
void wnalzd(std::string_view action, int32_t desval, std::string& errmes) {
  model_tables::reallocate("WNALZD", action, desval, vars.mmnzd, errmes, vars.zdtype, vars.zdcsn, vars.zdrc);
}

}  // namespace table
