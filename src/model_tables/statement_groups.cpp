// The allocators of the statement-group, loop and CSRIG columns, the loop enclosing a statement,
// and the test whether an index is a loop index.
#include "model_tables/statement_groups.h"

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_text.h"
#include "model_tables/wnmzcom1.h"

namespace wnmzcom1 {

using namespace model_tables;

void allig(int32_t n1, std::string& errmes) {
  static constexpr std::string_view rname = "ALLIG";
  qd_callinfo::trace_scope trace(rname);
  tables.mmnig = n1;
  alloc_once(rname, errmes, n1, tables.igtp, tables.doig, tables.igpostsim, tables.iglno, tables.igcno, tables.igtbn,
             tables.ncsrig, tables.igdone);
  // Set explicitly so that no statement starts out marked as carried out.
  for (auto& d : tables.igdone.data()) d = false;
}

void allrig(int32_t n1, std::string& errmes) {
  static constexpr std::string_view rname = "ALLRIG";
  qd_callinfo::trace_scope trace(rname);
  tables.dcsrig = n1;
  alloc_once(rname, errmes, n1, tables.csrig);
}

void wnalig(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  static constexpr std::string_view rname = "WNALIG";
  qd_callinfo::trace_scope trace(rname);
  grow(rname, action, desval, minval, tables.mmnig, errmes, tables.igtp, tables.iglno, tables.igcno, tables.igtbn,
       tables.ncsrig, tables.igpostsim, tables.igsc, tables.igec, tables.igendlno, tables.igendcno, tables.igslineqn,
       tables.igelineqn, tables.igsyer, tables.igsmer, tables.igiskw);
}

void wnacrg(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  static constexpr std::string_view rname = "WNACRG";
  qd_callinfo::trace_scope trace(rname);
  grow(rname, action, desval, minval, tables.dcsrig, errmes, tables.csrig);
}

// With loops 3 to 20 and 5 to 10, statement 7 gives 3, and so does statement 5, the inner begin.
// Statement 3 gives itself, since no begin before it encloses it.
int32_t enclosing_loop_start_igno(int32_t igno) {
  // Entries stand in statement order, so the first begin that encloses igno is the outermost.
  for (int32_t i = 1; i <= tables.numloopig && i <= mmnloopig; ++i) {
    const tploopig& e = tables.loopigarray[static_cast<size_t>(i - 1)];
    if (e.beginendtype != 'b') continue;
    // Later begins stand even further on, so none of them can enclose igno. This relies on the
    // statement order of loopigarray.
    if (igno < e.igno) break;
    // Both comparisons are strict, so a loop's own begin and end do not count as inside it.
    if (e.igno < igno && igno < e.matchingigno) return e.igno;
  }
  return igno;
}

void indexisloopindex2(std::string_view thisindexname, int32_t mmnin, const text_column& innam, bool& isloopindex,
                       int32_t& indexnumber, int32_t& setnumber, int32_t& loopnumber, std::string& errmes) {
  static constexpr std::string_view rname = "INDEXISLOOPINDEX2";
  qd_callinfo::trace_scope trace(rname);
  isloopindex = false;
  // These stay at -1 when no open loop matches, so callers can rely on them without setting them
  // first.
  indexnumber = setnumber = loopnumber = -1;
  const std::string name = fixed_field::fit(thisindexname, 12);
  // Searched from the bottom of the stack, so the outermost entry answers if two open loops carry
  // the same index name. The second bound keeps the read inside the fixed array.
  for (int32_t i = 1; i <= tables.toploopigstack && i <= mmnloopigstack; ++i) {
    const tploopig& e = tables.loopigstack[static_cast<size_t>(i - 1)];
    // An entry whose index number has no name in innam is passed over instead of being looked up.
    if (e.indexnumber < 1 || e.indexnumber > mmnin || e.indexnumber > innam.size()) continue;
    bool same = false;
    // Both sides are brought to 12 characters first, so differences in trailing blanks do not
    // affect the match.
    iccheq(fixed_field::fit(innam(e.indexnumber), 12), name, same, errmes);
    if (!same) continue;
    isloopindex = true;
    indexnumber = e.indexnumber;
    setnumber = e.setnumber;
    // The loop number can remain -1 although a loop was found: igtbn may be unallocated, or the
    // entry's statement may lie outside it. isloopindex is the result to test.
    if (tables.igtbn.allocated() && e.igno >= 1 && e.igno <= tables.igtbn.size()) loopnumber = tables.igtbn(e.igno);
    return;
  }
}

void indexisloopindex(std::string_view thisindexname, int32_t mmnin, const text_column& innam, bool& isloopindex,
                      int32_t& indexnumber, int32_t& setnumber, std::string& errmes) {
  // Only receives the loop number, which this shorter form does not pass on.
  int32_t loopnumber = 0;
  indexisloopindex2(thisindexname, mmnin, innam, isloopindex, indexnumber, setnumber, loopnumber, errmes);
}

}  // namespace wnmzcom1
