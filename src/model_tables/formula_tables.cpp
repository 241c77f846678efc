// The allocators of the formula columns, the size check of left-side mapping information, and
// the RAS and random-number flags of a formula.
#include "model_tables/formula_tables.h"

#include <limits>

#include "core/termination.h"
#include "model_tables/wnmzcom1.h"

namespace wnmzcom1 {

void allfm(int32_t n1, std::string& errmes) {
  tables.mmnfm = n1;
  model_tables::alloc_once("ALLFM", errmes, n1, tables.fmtp, tables.fmlscn, tables.fminit, tables.fmhasras,
                           tables.fmhasrandom, tables.fmsizelhsmapinfo, tables.fmloopcontrolloopindex,
                           tables.fmloopcontrolchecktype);
}

void wnalfm(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  model_tables::grow("WNALFM", action, desval, minval, tables.mmnfm, errmes, tables.fmtp, tables.fmlscn, tables.fminit,
                     tables.fmhasras, tables.fmhasrandom, tables.fmsizelhsmapinfo, tables.fmloopcontrolloopindex,
                     tables.fmloopcontrolchecktype, tables.fmlscs, tables.fmncsi, tables.fmcsip, tables.fmastp,
                     tables.fmlb, tables.fmsm, tables.fminitwrudv, tables.fminitwrudvfileno, tables.fminitwrudvheader,
                     tables.fminitwrudvlongname, tables.fmloopcontrolloopigno);
}

void size_fmlhsmapinfo(std::string_view rname, std::string& errmes) {
  // The sizes come from the table file: refuse a count beyond the column, a negative
  // size or a total that a 32-bit position cannot reach, before allocating anything.
  if (tables.numfm < 0 || tables.numfm > tables.fmsizelhsmapinfo.size()) {
    errmes = "E-NUMFM exceeds MMNFM";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
  }
  int64_t total = 0;
  for (int32_t i = 1; i <= tables.numfm; ++i) {
    const int64_t n = tables.fmsizelhsmapinfo(i);
    if (n < 0 || (total += n) > std::numeric_limits<int32_t>::max()) {
      errmes = "E-FMLHSMAPINFO too large";
      termination::stop(termination::routine{rname}, errmes, termination::error_class::user);
    }
  }
  tables.topfmlhsmapinfo = static_cast<int32_t>(total);
  tables.dimfmlhsmapinfo = std::max(tables.topfmlhsmapinfo, 1);
  model_tables::alloc_once(rname, errmes, tables.dimfmlhsmapinfo, tables.fmlhsmapinfo);
}

bool fm_has_ras(int32_t fmno) {
  const char c = tables.fmhasras(fmno)[0];
  return c == 'y' || c == 'Y';
}

bool fm_has_random(int32_t fmno) { return tables.fmhasrandom(fmno)[0] == 'y'; }

}  // namespace wnmzcom1
