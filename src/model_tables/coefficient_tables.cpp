// The allocators of the coefficient columns (parser side grown, program side allocated once), the
// argument-set and array-position look-ups, and the string work area.
#include "model_tables/coefficient_tables.h"

#include <algorithm>
#include <vector>

#include "core/termination.h"
#include "command_file/kvinc1.h"
#include "model_tables/wnmzcom1.h"

namespace wnmzcom1 {

namespace {
// Every column of a storage-vector family starts empty: a fresh column's rows hold
// unallocated vectors.
template <class V>
bool allocate_vectors(model_tables::column<V>& c, int64_t n) {
  return c.try_allocate(n);
}
}  // namespace

void wnmzalcs(std::string_view action, int32_t desval, std::string& errmes) {
  // No fall-back size: a failure at DESVAL is final (the retry is at the same size).
  // The copy-back keeps rows 1 to min(old, new) capacity, so a smaller DESVAL never
  // writes past the new end. csow's fill makes every row false before the copy-back.
  model_tables::grow("WNMZALCS", action, desval, desval, tables.mmncs, errmes, tables.csnam, tables.csnind,
                     tables.csstnp, tables.cschlen, tables.cslb, tables.cstp, tables.csiufm, tables.csmpdm,
                     tables.csmpcd, tables.csmptp, tables.cspostsim, tables.csas, tables.csvrp, tables.csdif,
                     tables.csow, tables.csvpqtype);
}

void wnalcs(std::string_view action, int32_t desval, int32_t /*minval*/, std::string& errmes) {
  int32_t oldcap = tables.mmncs;
  wnmzalcs(action, desval, errmes);
  const int32_t newcap = tables.mmncs;
  // The same protocol on the parser-only columns, from the old capacity to the new one.
  model_tables::grow("WNALCS", action, newcap, newcap, oldcap, errmes, tables.cslsbn, tables.cslmdn, tables.cssm);
}

void allcs(int32_t n1, std::string_view errmes) {
  std::string st(errmes);
  wnmzalcs("p", n1, st);
  const char* rname = "ALLCS";
  model_tables::alloc_once(rname, errmes, n1, tables.cschwkst, tables.csdim);
  model_tables::alloc_once(rname, errmes, int64_t{n1} + 1, tables.ucwkst);
  model_tables::alloc_once(rname, errmes, n1, tables.dwkpos, tables.csmult, tables.cssmch, tables.cscalc, tables.csnud,
                           tables.csrangecheckedthisstep);
  if (!(allocate_vectors(tables.kvsinglevectargetarr, n1) && allocate_vectors(tables.kvdoublevectargetarr, n1) &&
        allocate_vectors(tables.kvintvectargetarr, n1) && allocate_vectors(tables.kvcharvectargetarr, n1)))
    model_tables::allocation_failed(rname, errmes);
  model_tables::alloc_once(rname, errmes, n1, tables.csisallocated, tables.cssize);
  if (!(allocate_vectors(tables.kvucsinglevectargetarr, n1) && allocate_vectors(tables.kvucdoublevectargetarr, n1)))
    model_tables::allocation_failed(rname, errmes);
  model_tables::alloc_once(rname, errmes, n1, tables.csucisallocated);
  for (int32_t c = 1; c <= tables.mmncs; ++c) {
    tables.csisallocated(c) = false;
    tables.cssize(c) = -1;
    tables.cschwkst(c) = 0;
    tables.csucisallocated(c) = false;
  }
}

void allcss(int32_t n1, std::string_view errmes) {
  kvinc1.dcsstn = n1;
  model_tables::alloc_once("ALLCSS", errmes, n1, tables.csstn);
}

int32_t cs_arg_set(int32_t c, int32_t j) {
  const int64_t pos = int64_t{tables.csstnp(c)} + j - 1;
  if (pos < 1 || pos > tables.csstn.size()) {
    termination::stop(termination::routine{"CS_ARG_SET"}, "E-Argument set position outside CSSTN",
                      termination::error_class::program);
  }
  return tables.csstn(pos);
}

void csarrpos(int32_t thiscsno, const std::array<int32_t, 7>& argarray, int64_t& arrposition, std::string& /*errmes*/) {
  const int32_t n = tables.csnind(thiscsno);
  if (n < 0) return;
  if (n == 0) {
    arrposition = 1;
    return;
  }
  int64_t pos = argarray[0];
  for (int32_t j = 2; j <= std::min(n, 7); ++j) pos += int64_t{argarray[j - 1] - 1} * tables.csmult(j, thiscsno);
  arrposition = pos;
}

void incsizekvstrwork(int64_t newsize, std::string& errmes) {
  const char* rname = "INCSIZEKVSTRWORK";
  // Only the characters in use that fit in the new pool are kept.
  const int64_t keep = std::clamp<int64_t>(tables.topkvstrwork, 0, std::max<int64_t>(newsize, 0));
  std::vector<char> saved;
  try {
    saved.assign(tables.kvstrwork.data().begin(),
                 tables.kvstrwork.data().begin() + std::min<int64_t>(keep, tables.kvstrwork.size()));
  } catch (const std::bad_alloc&) {
    model_tables::allocation_failed(rname, errmes);
  }
  model_tables::free_all(rname, errmes, tables.kvstrwork);
  model_tables::alloc_once(rname, errmes, newsize, tables.kvstrwork);
  tables.dimkvstrwork = newsize;
  std::copy(saved.begin(), saved.end(), tables.kvstrwork.data().begin());
  tables.topkvstrwork = keep;
}

}  // namespace wnmzcom1
