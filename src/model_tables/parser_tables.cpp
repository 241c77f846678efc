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

// Only the parser's own record is reset here; the statement tables of wnmzcom1 and the records
// kvinc1 and kvinc5, which this code also writes, are not.
const state_registry::registrar reg{state_registry::rank::model_tables, "table", [] { vars.reset(); }};

using model_tables::action_is;
using model_tables::column;
using model_tables::text_column;

// One default into row `row` of a column that is allocated and holds it.
void put(text_column& c, int64_t row, std::string_view v) {
  // A row outside 1..size is dropped without a message, so a missing default shows up only later,
  // when the row is read.
  if (c.allocated() && row >= 1 && row <= c.size()) c.set(row, v);
}
// The constraint keeps string columns out of this template, so text goes through the overload
// above. The cast lets one call form serve integer, character and logical columns.
template <class T, class V>
  requires(!std::is_same_v<T, std::string>)
void put(column<T>& c, int64_t row, V v) {
  if (c.allocated() && row >= 1 && row <= c.size()) c(row) = static_cast<T>(v);
}
// For a column with several entries a row, the first index is the entry and the second the row:
// with extent 3, row 5 sets (1,5), (2,5) and (3,5).
template <class T, class V>
void put(model_tables::column2<T>& c, int64_t row, V v) {
  if (!c.allocated() || row < 1 || row > c.rows()) return;
  for (int k = 1; k <= c.extent(); ++k) c(k, row) = static_cast<T>(v);
}

bool name_taken(std::string_view name, int32_t numst, const text_column& stnam, std::string& errmes) {
  if (numst < 1) return false;
  bool found = false;
  int32_t pos = 0;
  // The count is cut to the rows the column really has, so the search range 1..n stays inside the
  // span even when numst is larger.
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(numst, stnam.size()));
  gicfd(name, n, std::span<const std::string>(stnam.data()), 1, n, found, pos, errmes);
  return found;
}

// Set expressions lie end to end in setexparray, so a set's terms start after those of all lower
// sets. With term counts 0, 3, 3 the offset of set 3 is 0 + 3 = 3, and its terms are entries 4 to
// 6.
int32_t expression_offset(int32_t setno, std::string& errmes) {
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  int32_t skip = 0;
  inttot(mzbas1_vars.dimntermssetexp, setno - 1, std::span<const int32_t>(mzbas1_vars.ntermssetexp.data()), skip,
         errmes);
  return skip;
}

}  // namespace

void wnfindsyssetname(int32_t /*mmnst*/, int32_t numst, const text_column& stnam, std::string& newsetname,
                      std::string& errmes) {
  // The length of the incoming string chooses the width of the result; an empty string means 12.
  const size_t width = newsetname.empty() ? 12 : newsetname.size();
  // The upper limit has nine digits, and with "SYS" that makes exactly 12 characters, so no trial
  // loses a digit when fitted. If SYS1 and SYS2 are taken, the third trial gives SYS3.
  for (int32_t k = 1; k <= 999999999; ++k) {
    const std::string trial = fixed_field::fit("SYS" + std::to_string(k), 12);
    if (name_taken(trial, numst, stnam, errmes)) continue;
    newsetname = fixed_field::fit(trial, width);
    return;
  }
  stops::stop(stops::routine{"WNFindSYSSetName"}, errmes, "E-Did not find new set name", stops::error_class::program);
}

void wnfindsetint(int32_t setno1, int32_t setno2, bool& found, int32_t& setnofound, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  found = false;
  setnofound = 0;
  const int32_t inter = mzbas1::mzsetopasint('i');
  // Bounded by the shortest of the three, so no column is read past its end when numst runs ahead
  // of an allocation.
  const int64_t n = std::min<int64_t>({tables.numst, tables.stelst.size(), mzbas1_vars.ntermssetexp.size()});
  int32_t skip = 0;
  // skip is the number of expression entries before set k. It is advanced in the loop header so
  // that sets passed over with continue still count; moved into the body, it would fall behind and
  // later sets would be compared with the wrong entries.
  for (int32_t k = 1; k <= n; skip += mzbas1_vars.ntermssetexp(k), ++k) {
    if (tables.stelst(k) != "E" || mzbas1_vars.ntermssetexp(k) != 3) continue;
    // skip does not shrink as k rises, so once three terms no longer fit, no later three-term set
    // can fit either.
    if (skip + 3 > mzbas1_vars.setexparray.size()) break;
    // Terms are stored as operand, operator, operand, with the operator as an integer code in the
    // same array as the set numbers. A set stored as 2 intersect 5 is not found when asked for as
    // 5 intersect 2.
    if (mzbas1_vars.setexparray(skip + 1) == setno1 && mzbas1_vars.setexparray(skip + 2) == inter &&
        mzbas1_vars.setexparray(skip + 3) == setno2) {
      found = true;
      setnofound = k;
      return;
    }
  }
  (void)errmes;
}

// Adds the set without looking for an equal one, so a second call with the same operands makes a
// second set; a caller that wants to reuse one asks wnfindsetint first. The new set must be the
// highest-numbered one, because its expression is written behind those of all lower sets.
void wnaddsetint(int32_t setno1, int32_t setno2, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  // Room is asked for before numst goes up, so the row writes below find row n in place.
  wnincp(tables.numst + 1, tables.mmnst, "MMNST", errmes);
  const int32_t n = ++tables.numst;
  tables.sttp.set(n, "n");
  const std::string n1 = std::to_string(setno1), n2 = std::to_string(setno2);
  // Sets 3 and 7 give S3INTS7. The name is cut at 12 characters, so 1234 with 5678 and 1234 with
  // 5679 both give S1234INTS567; the check that follows catches such a clash.
  const std::string trial = fixed_field::fit("S" + n1 + "INTS" + n2, 12);
  // The search stops at n - 1, since row n is the new set itself and has no name yet.
  if (!name_taken(trial, n - 1, tables.stnam, errmes)) {
    tables.stnam.set(n, trial);
  } else {
    // The 12 blanks set the width of the name that comes back.
    std::string sys(12, ' ');
    wnfindsyssetname(tables.mmnst, n, tables.stnam, sys, errmes);
    tables.stnam.set(n, sys);
  }
  tables.stnamedby.set(n, "s");
  // A set number outside the name column, or a blank name, is shown as one blank between quotes,
  // so the label can be built for any operand.
  const auto quoted = [&](int32_t s) {
    const std::string_view name = s >= 1 && s <= tables.stnam.size() ? fixed_field::rtrim(tables.stnam(s)) : "";
    return "\"" + std::string(name.empty() ? " " : name) + "\"";
  };
  tables.stlb.set(n, "Intersection of set " + n1 + " " + quoted(setno1) + " and set " + n2 + " " + quoted(setno2));
  // Unlike the set table, the term-count and singleton arrays are not grown here. The run must
  // stop before the writes below if either has no entry n.
  if (n > mzbas1_vars.dimntermssetexp || n > mzbas1_vars.dimnumsetsingleton) {
    qd_output::qd_to_out('t', 0, "NUMST=", std::to_string(n),
                         ", DimNTermsSetExp=", std::to_string(mzbas1_vars.dimntermssetexp));
    stops::stop(stops::routine{"WNADDSetINT"}, errmes, "E-DimNTermsSetExp is too small", stops::error_class::program);
  }
  mzbas1_vars.ntermssetexp(n) = 3;
  // Relies on the term counts of sets 1 to n - 1 being filled in, 0 for a set without an
  // expression; a wrong count would put these terms over those of another set.
  const int32_t skip = expression_offset(n, errmes);
  // Asks for twice the entries needed, so a series of new sets does not reallocate each time. With
  // skip = 30 and a capacity of 32, 33 entries are needed and 66 are requested.
  if (skip + 3 > mzbas1_vars.dimsetexparray) mzbas1::mzrasetexparray(2 * (skip + 3), errmes);
  mzbas1_vars.setexparray(skip + 1) = setno1;
  mzbas1_vars.setexparray(skip + 2) = mzbas1::mzsetopasint('i');
  mzbas1_vars.setexparray(skip + 3) = setno2;
  mzbas1_vars.numsetsingleton(n) = 0;
  tables.stszst.set(n, "e");
  tables.stelst.set(n, "E");
  tables.stiscn(n) = -150;
  tables.stiecn(n) = -150;
  tables.stszcn(n) = 0;
  // Both subset rows are provided for at once, so the loop can raise numss without checking again.
  wnincp(tables.numss + 2, tables.mmnss, "MMNSS", errmes);
  // Records the new set as a subset of each operand: with numss = 10, row 11 ties set n to setno1
  // and row 12 ties it to setno2.
  for (const int32_t big : {setno1, setno2}) {
    const int32_t r = ++tables.numss;
    tables.sstp.set(r, "e");
    tables.ssltsn(r) = n;
    tables.ssbgsn(r) = big;
    tables.ssenhd.set(r, "    ");
    tables.ssenfn(r) = 0;
  }
}

// Like the other row routines below, this raises no count and grows no table. Call it once the row
// exists and before any of its real values are stored, since it overwrites them.
void wnnewig(int32_t igno) {
  auto& tables = wnmzcom1::tables;
  put(tables.igtp, igno, "  ");
  put(tables.igpostsim, igno, "n");
  for (auto* c : {&tables.iglno, &tables.igtbn, &tables.ncsrig, &tables.igcno}) put(*c, igno, -1);
  // igsc stands for the whole group that follows: when it is not allocated, none of those columns
  // is touched.
  if (!tables.igsc.allocated()) return;
  for (auto* c : {&tables.igsc, &tables.igec, &tables.igendlno, &tables.igendcno, &tables.igslineqn, &tables.igelineqn})
    put(*c, igno, -1);
  for (auto* c : {&tables.igsyer, &tables.igsmer, &tables.igiskw}) put(*c, igno, "n");
}

void wnnewst(int32_t stno) {
  auto& tables = wnmzcom1::tables;
  for (auto* c : {&tables.stnam, &tables.stelhd, &tables.sttp, &tables.stistm}) put(*c, stno, "");
  for (auto* c : {&tables.stnamedby, &tables.stszst, &tables.stelst}) put(*c, stno, "u");
  put(tables.stpostsim, stno, "n");
  for (auto* c : {&tables.stszub, &tables.stadd, &tables.stszcn, &tables.stelfn, &tables.stiscn, &tables.stiecn,
                  &tables.stisin, &tables.stiein})
    put(*c, stno, 0);
}

// A character literal picks the value overload of put and a string literal the text overload, so
// the kind of quotes has to match the column's type.
void wnnewcs(int32_t csno) {
  auto& tables = wnmzcom1::tables;
  put(tables.csnam, csno, "");
  put(tables.cslb, csno, "");
  for (auto* c : {&tables.cslsbn, &tables.cslmdn, &tables.csdif, &tables.csnind, &tables.csstnp, &tables.csmpdm,
                  &tables.csmpcd, &tables.csvrp, &tables.cschlen})
    put(*c, csno, 0);
  put(tables.cstp, csno, ' ');
  put(tables.csiufm, csno, 'n');
  put(tables.csmptp, csno, "? ");
  put(tables.cspostsim, csno, 'n');
  put(tables.csas, csno, 'n');
  put(tables.cssm, csno, false);
  put(tables.csow, csno, false);
  put(tables.csvpqtype, csno, 'u');
}

void wnnewvc(int32_t vcno) {
  auto& tables = wnmzcom1::tables;
  for (auto* c : {&tables.vcnam, &tables.vclb, &tables.vclevc}) put(*c, vcno, "");
  for (auto* c :
       {&tables.vcnind, &tables.vclsbn, &tables.vcstnp, &tables.vcbseq, &tables.vcbsor, &tables.ncsmvc, &tables.vclev})
    put(*c, vcno, 0);
  put(tables.vctp, vcno, "p");
  put(tables.vcstat, vcno, "c");
  put(tables.vcsm, vcno, false);
  put(tables.vcvpqtype, vcno, "u");
  put(tables.vchasios, vcno, "n");
}

void wnneweq(int32_t eqno) {
  auto& tables = wnmzcom1::tables;
  for (auto* c : {&tables.eqnam, &tables.eqlb, &tables.eqorig}) put(*c, eqno, "");
  for (auto* c : {&tables.eqnind, &tables.eqstnp, &tables.eqign, &tables.eqhomotopycsno}) put(*c, eqno, 0);
  put(tables.eqstat, eqno, "c");
  put(tables.eqsm, eqno, false);
  for (auto* c : {&tables.eqendename_lno, &tables.eqendename_cno, &tables.eqendformula_lno, &tables.eqendformula_cno})
    put(*c, eqno, -1);
}

void wnnewfm(int32_t fmno) {
  auto& tables = wnmzcom1::tables;
  for (auto* c : {&tables.fmlscs, &tables.fminitwrudvheader, &tables.fminitwrudvlongname, &tables.fmastp, &tables.fmlb})
    put(*c, fmno, "");
  for (auto* c : {&tables.fmlscn, &tables.fmncsi, &tables.fmcsip, &tables.fminitwrudvfileno, &tables.fmsizelhsmapinfo,
                  &tables.fmloopcontrolloopindex, &tables.fmloopcontrolloopigno})
    put(*c, fmno, 0);
  for (auto* c : {&tables.fminit, &tables.fminitwrudv, &tables.fmhasras, &tables.fmhasrandom}) put(*c, fmno, "n");
  put(tables.fmtp, fmno, "u");
  put(tables.fmsm, fmno, false);
  put(tables.fmloopcontrolchecktype, fmno, "u");
}

void wnnewrd(int32_t rdno) {
  auto& tables = wnmzcom1::tables;
  put(tables.rdcsn, rdno, 0);
  put(tables.rdfln, rdno, 0);
  for (auto* c : {&tables.rdinit, &tables.rdud, &tables.rdifheaderexists, &tables.rdastp}) put(*c, rdno, "n");
  put(tables.rdtp, rdno, "");
  put(tables.rdhd, rdno, "");
  put(tables.rdlnm, rdno, "");
  put(tables.rdsm, rdno, false);
  put(tables.rdarg, rdno, 0);
}

void wnnewud(int32_t udno) {
  auto& tables = wnmzcom1::tables;
  for (auto* c : {&tables.udlscn, &tables.udncvi, &tables.udcvip}) put(*c, udno, 0);
  put(tables.udtp, udno, "p");
  put(tables.udastp, udno, "n");
  put(tables.udlscs, udno, "");
}

// Checks the kind, the number and the precision before building anything, so a stop leaves the
// output arguments as they were. For "vc" and 7 with doubleprechere on, the name is V00007DBL and
// lenoutputstring is 9.
void wncdcuvn(std::string_view csvctp, int32_t csvcno, std::string& outputstring, int32_t& lenoutputstring,
              std::string& errmes) {
  constexpr stops::routine rname{"WNCDCUVN"};
  const auto& tables = wnmzcom1::tables;
  const std::string_view kind = fixed_field::rtrim(csvctp);
  const bool variable = kind == "vc";
  if (kind != "cs" && kind != "uc" && !variable)
    stops::stop_as_given(rname, errmes, "E-Unexpected CSVCTP: " + std::string(csvctp), stops::error_class::program);
  // An updated coefficient has the number of its coefficient, so "uc" is held against numcs as
  // "cs" is.
  if (csvcno < 1 || csvcno > (variable ? tables.numvc : tables.numcs))
    stops::stop(rname, errmes, "E-Unexpected CSVCNO for coef", stops::error_class::program);
  // Only a coefficient of type 'r' may carry the DBL ending; variables are exempt. The size test
  // comes first so that cstp is not read past its end.
  if (!variable && vars.doubleprechere && (csvcno > tables.cstp.size() || tables.cstp(csvcno) != 'r'))
    stops::stop(rname, errmes, "E-Cannot make double precision Coef name for int coeff", stops::error_class::program);
  std::string digits = std::to_string(csvcno);
  // Pads to five digits, so 12 becomes 00012; a number from 100000 up becomes five asterisks,
  // keeping the field width.
  digits = digits.size() > 5 ? std::string(5, '*') : std::string(5 - digits.size(), '0') + digits;
  std::string name = std::string(1, kind == "cs" ? 'C' : kind == "uc" ? 'U' : 'V') + digits;
  if (vars.doubleprechere) name += "DBL";
  // Taken before the padding below, so it tells the caller where the name ends inside a wider
  // string.
  lenoutputstring = static_cast<int32_t>(name.size());
  outputstring = fixed_field::fit(name, outputstring.empty() ? name.size() : outputstring.size());
}

// ---- Allocators ----

namespace {

// The shared protocol with its word check first.
template <class... C>
void grow_checked(std::string_view rname, std::string_view action, int32_t desval, int32_t minval, int32_t& capacity,
                  std::string& errmes, C&... cols) {
  // Tested here so that an unknown word is reported under the calling allocator's name before any
  // column is touched.
  if (!action_is(action, "p") && !action_is(action, "d") && !action_is(action, "dnc"))
    model_tables::unexpected_action(rname, errmes);
  // Columns that share a capacity must go into one call; one left out would keep its old row count
  // while the capacity claims more.
  model_tables::grow(rname, action, desval, minval, capacity, errmes, cols...);
}

// The occurrence-information growers: "p" and "d" only, and "d" only when too small.
template <class... C>
void grow_occurrences(std::string_view rname, std::string_view action, int32_t desval, int32_t minval,
                      int32_t& capacity, std::string& errmes, C&... cols) {
  const bool p = action_is(action, "p");
  // The size test comes before the word test, so with capacity 100 and desval 80 any word but "p"
  // returns at once, even one that would otherwise stop the run.
  if (!p && capacity >= desval) return;
  if (!p && !action_is(action, "d")) model_tables::unexpected_action(rname, errmes);
  model_tables::grow(rname, action, desval, minval, capacity, errmes, cols...);
}

}  // namespace

// The index names and their capacity are in kvinc5 and the other index columns in vars; growing
// them together keeps one row number valid in both records.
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
  auto& tables = wnmzcom1::tables;
  grow_checked("WNACSF", action, desval, minval, tables.mmncsf, errmes, tables.fmcsi);
}
void wnasmv(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  grow_checked("WNASMV", action, desval, minval, tables.dcsmvc, errmes, tables.csmvc);
}
// The capacity is in kvinc1 but the column in wnmzcom1, so change neither without the other.
void wnacst(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  grow_checked("WNACST", action, desval, minval, kvinc1.dcsstn, errmes, wnmzcom1::tables.csstn);
}
void wnavrs(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // A first allocation always goes on, whatever capacity is recorded.
  if (!action_is(action, "p") && tables.dcsvrs >= desval) return;
  grow_checked("WNAVRS", action, desval, minval, tables.dcsvrs, errmes, tables.csvrst);
}
void wnalvcoccinfo(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  grow_occurrences("WNALVcOccInfo", action, desval, minval, tables.dimvcoccinfo, errmes, tables.vcoccinfo,
                   tables.vcoccsinfo);
}
void wnaleqoccinfo(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  grow_occurrences("WNALEqOccInfo", action, desval, minval, tables.dimeqoccinfo, errmes, tables.eqoccinfo);
}
// Takes no minval, unlike the growers above, and since "d" keeps nothing the caller has to fill
// the column again.
void wnavst(std::string_view action, int32_t desval, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  model_tables::reallocate("WNAVST", action, desval, tables.dvcstn, errmes, tables.vcstn);
}
// numzd is not changed here, so a caller that discards rows with "d" must bring that count into
// line itself.
void wnalzd(std::string_view action, int32_t desval, std::string& errmes) {
  model_tables::reallocate("WNALZD", action, desval, vars.mmnzd, errmes, vars.zdtype, vars.zdcsn, vars.zdrc);
}

}  // namespace table
