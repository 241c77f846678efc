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
  auto& t = tables;
  // No fall-back size: a failure at DESVAL is final (the retry is at the same size).
  // The copy-back keeps rows 1 to min(old, new) capacity, so a smaller DESVAL never
  // writes past the new end. csow's fill makes every row false before the copy-back.
  model_tables::grow("WNMZALCS", action, desval, desval, t.mmncs, errmes, t.csnam, t.csnind, t.csstnp,
                     t.cschlen, t.cslb, t.cstp, t.csiufm, t.csmpdm, t.csmpcd, t.csmptp, t.cspostsim, t.csas,
                     t.csvrp, t.csdif, t.csow, t.csvpqtype);
}

void wnalcs(std::string_view action, int32_t desval, int32_t /*minval*/, std::string& errmes) {
  auto& t = tables;
  int32_t oldcap = t.mmncs;
  wnmzalcs(action, desval, errmes);
  const int32_t newcap = t.mmncs;
  // The same protocol on the parser-only columns, from the old capacity to the new one.
  model_tables::grow("WNALCS", action, newcap, newcap, oldcap, errmes, t.cslsbn, t.cslmdn, t.cssm);
}

void allcs(int32_t n1, std::string_view errmes) {
  auto& t = tables;
  std::string st(errmes);
  wnmzalcs("p", n1, st);
  const char* rname = "ALLCS";
  model_tables::alloc_once(rname, errmes, n1, t.cschwkst, t.csdim);
  model_tables::alloc_once(rname, errmes, int64_t{n1} + 1, t.ucwkst);
  model_tables::alloc_once(rname, errmes, n1, t.dwkpos, t.csmult, t.cssmch, t.cscalc, t.csnud,
                           t.csrangecheckedthisstep);
  if (!(allocate_vectors(t.kvsinglevectargetarr, n1) && allocate_vectors(t.kvdoublevectargetarr, n1) &&
        allocate_vectors(t.kvintvectargetarr, n1) && allocate_vectors(t.kvcharvectargetarr, n1)))
    model_tables::allocation_failed(rname, errmes);
  model_tables::alloc_once(rname, errmes, n1, t.csisallocated, t.cssize);
  if (!(allocate_vectors(t.kvucsinglevectargetarr, n1) && allocate_vectors(t.kvucdoublevectargetarr, n1)))
    model_tables::allocation_failed(rname, errmes);
  model_tables::alloc_once(rname, errmes, n1, t.csucisallocated);
  for (int32_t c = 1; c <= t.mmncs; ++c) {
    t.csisallocated(c) = false;
    t.cssize(c) = -1;
    t.cschwkst(c) = 0;
    t.csucisallocated(c) = false;
  }
}

void allcss(int32_t n1, std::string_view errmes) {
  kvinc1.dcsstn = n1;
  model_tables::alloc_once("ALLCSS", errmes, n1, tables.csstn);
}

int32_t cs_arg_set(int32_t c, int32_t j) {
  const auto& t = tables;
  const int64_t pos = int64_t{t.csstnp(c)} + j - 1;
  if (pos < 1 || pos > t.csstn.size()) {
    termination::stop(termination::routine{"CS_ARG_SET"}, "E-Argument set position outside CSSTN",
                      termination::error_class::program);
  }
  return t.csstn(pos);
}

void csarrpos(int32_t thiscsno, const std::array<int32_t, 7>& argarray, int64_t& arrposition, std::string& /*errmes*/) {
  const auto& t = tables;
  const int32_t n = t.csnind(thiscsno);
  if (n < 0) return;
  if (n == 0) {
    arrposition = 1;
    return;
  }
  int64_t pos = argarray[0];
  for (int32_t j = 2; j <= std::min(n, 7); ++j) pos += int64_t{argarray[j - 1] - 1} * t.csmult(j, thiscsno);
  arrposition = pos;
}

void incsizekvstrwork(int64_t newsize, std::string& errmes) {
  auto& t = tables;
  const char* rname = "INCSIZEKVSTRWORK";
  // Only the characters in use that fit in the new pool are kept.
  const int64_t keep = std::clamp<int64_t>(t.topkvstrwork, 0, std::max<int64_t>(newsize, 0));
  std::vector<char> saved;
  try {
    saved.assign(t.kvstrwork.data().begin(),
                 t.kvstrwork.data().begin() + std::min<int64_t>(keep, t.kvstrwork.size()));
  } catch (const std::bad_alloc&) {
    model_tables::allocation_failed(rname, errmes);
  }
  model_tables::free_all(rname, errmes, t.kvstrwork);
  model_tables::alloc_once(rname, errmes, newsize, t.kvstrwork);
  t.dimkvstrwork = newsize;
  std::copy(saved.begin(), saved.end(), t.kvstrwork.data().begin());
  t.topkvstrwork = keep;
}

}  // namespace wnmzcom1
