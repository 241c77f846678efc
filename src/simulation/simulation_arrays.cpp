// The allocators of the simulation work arrays and the results vector, with the freeing first of
// those that may be called again.
#include "simulation/simulation_arrays.h"

#include <algorithm>

#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "files/closing.h"
#include "files/constants.h"
#include "header_array/seq_binary.h"
#include "text_data/text_data.h"

// Allocates and frees the simulation's large arrays and moves them between memory and work files
// to save space. The allocators record a dimension and size the columns from it. The saving
// routines write columns to a work file, and most then free them or cut them to one element; the
// restoring routines allocate them again and read them back. The work files are read in sequence,
// so each restore must follow the order of its save, with the same dimensions. The use flags in
// mzmemwf say which groups have a work file.
simres0_t simres0;
kvinc7_t kvinc7;

namespace {
const state_registry::registrar reg{state_registry::rank::simulation, "simres0", [] { simres0.reset(); }};
const state_registry::registrar reg7{state_registry::rank::simulation, "kvinc7", [] { kvinc7.reset(); }};

// Frees the columns that are allocated (the allocators that may be called again).
template <class... C>
void free_allocated(C&... cols) {
  ((cols.allocated() ? cols.release() : void()), ...);
}

// Elements of an array of n rows by the whole solution and each subtotal.
int64_t with_subtotals(int32_t n) { return int64_t{std::max(n, 0)} * (kvinc5.mmsbt + 1); }
}  // namespace

namespace kvinc5_alloc {

// Like the other allocators without a freeing step, this one expects its column not to be
// allocated yet; those meant for repeated calls free first.
void allsh(int32_t n, std::string& errmes) {
  kvinc5.mmshk = n;
  model_tables::alloc_once("ALLSH", errmes, n, kvinc5.shock);
}

void allbnc(int32_t n, std::string& errmes) {
  kvinc5.mbncol = n;
  model_tables::alloc_once("ALLBNC", errmes, n, kvinc5.endsol, kvinc5.pndsol);
}

void all_sol1(int32_t n, std::string& errmes) {
  model_tables::alloc_once("ALL_SOL1", errmes, n, kvinc5.fulsol, kvinc5.cpmsol);
}

// Holds n rows for the whole solution and each subtotal, so mmsbt must be set beforehand: n = 100
// with mmsbt = 2 gives 300 elements. dim1_lstsol is the stride by which the save and restore find
// each column.
void all_lstsol(int32_t n, std::string& errmes) {
  kvinc5.dim1_lstsol = n;
  model_tables::alloc_once("ALL_LSTSOL", errmes, with_subtotals(n), kvinc5.lstsol);
}

// Adds a third dimension, the calculations: n = 100, mmsbt = 2 and dmstsl = 3 give 900 elements.
// Both mmsbt and dmstsl must be final by now, since mstsol_column derives positions from the same
// dimensions.
void all_mstsol(int32_t n, std::string& errmes) {
  kvinc5.dim1_mstsol = n;
  model_tables::alloc_once("ALL_MSTSOL", errmes, with_subtotals(n) * std::max(kvinc5.dmstsl, 0), kvinc5.mstsol);
}

void all_levres(int32_t n, std::string& errmes) {
  kvinc5.dlevres = n;
  model_tables::alloc_once("ALL_LEVRES", errmes, n, kvinc5.levres);
}

// May be called again with another size; the old contents are lost.
void allsrw(int32_t n, std::string& errmes) {
  kvinc5.dsimrw = n;
  free_allocated(kvinc5.simrw);
  model_tables::alloc_once("ALLSRW", errmes, n, kvinc5.simrw);
}

void allfga(int32_t n, std::string& errmes) {
  kvinc5.dvnfga = n;
  model_tables::alloc_once("ALLFGA", errmes, n, kvinc5.vnfga);
}

void allmv(int32_t n, std::string& errmes) {
  kvinc5.dimmv = n;
  model_tables::alloc_once("ALLMV", errmes, n, kvinc5.mvmaxp, kvinc5.mvmaxc, kvinc5.mvmeap, kvinc5.mvmeac,
                           kvinc5.mvsint, kvinc5.mvxtpc);
}

void alldatnfga(int32_t n, std::string& errmes) {
  kvinc5.dimdatnfga = n;
  model_tables::alloc_once("ALLDATNFGA", errmes, n, kvinc5.datnfga);
}

void all_sim1(int32_t n, std::string& errmes) {
  free_allocated(kvinc5.rhs, kvinc5.itrefy, kvinc5.itrefr, kvinc5.itrfar, kvinc5.itrefaccwarnvalues, kvinc5.itrfdr,
                 kvinc5.iww, kvinc5.ikeep1);
  const int64_t m = std::max(n, 0);
  // dkeep1 records the length given to ikeep1 below, so the two formulas must change together. For
  // n = 1000, ikeep1 has 10007 elements and iww has 9000.
  kvinc5.dkeep1 = 10 * n + 7;
  model_tables::alloc_once("ALL_SIM1", errmes, m, kvinc5.rhs, kvinc5.itrefy, kvinc5.itrefr, kvinc5.itrfar,
                           kvinc5.itrefaccwarnvalues, kvinc5.itrfdr);
  model_tables::alloc_once("ALL_SIM1", errmes, 9 * m, kvinc5.iww);
  model_tables::alloc_once("ALL_SIM1", errmes, 10 * m + 7, kvinc5.ikeep1);
}

void all_scal(int32_t n, std::string& errmes) {
  kvinc5.dscal = n;
  free_allocated(kvinc5.rscal, kvinc5.cscal);
  model_tables::alloc_once("ALL_SCAL", errmes, n, kvinc5.rscal, kvinc5.cscal);
}

void all_newterr(int32_t n, std::string& errmes) {
  kvinc5.newterr_dim = n;
  model_tables::alloc_once("ALL_NEWTERR", errmes, n, kvinc5.newterr);
}

void allmnr(int32_t n, std::string& errmes) {
  kvinc5.mmnrow = n;
  model_tables::alloc_once("ALLMNR", errmes, with_subtotals(n), kvinc5.cumcol);
}

void allmnc(int32_t n, std::string& errmes) {
  kvinc5.mmncol = n;
  const int64_t m = std::max(n, 0);
  // One element more than there are columns, so colptr has an element even when n is 0.
  model_tables::alloc_once("ALLMNC", errmes, m + 1, kvinc5.colptr);
  model_tables::alloc_once("ALLMNC", errmes, with_subtotals(n), kvinc5.shenv);
  model_tables::alloc_once("ALLMNC", errmes, m, kvinc5.xshock, kvinc5.xshoc2, kvinc5.xshoc3, kvinc5.lhsmap, kvinc5.env,
                           kvinc5.bgset1, kvinc5.sbset1, kvinc5.cpxnap, kvinc5.cpshap, kvinc5.cpfsol);
}

void allmli(int32_t n, std::string& errmes) {
  kvinc5.mmlist = n;
  model_tables::alloc_once("ALLMLI", errmes, n, kvinc5.exlst, kvinc5.endlst, kvinc5.shlst, kvinc5.sblist);
}

// Can be called repeatedly to resize the four level columns, and their old values are lost each
// time. Callers that read the values back, or only want to shrink the columns, pass initialise as
// false.
void alllva(int32_t n, bool initialise, std::string& errmes) {
  kvinc5.mmlval = n;
  free_allocated(kvinc5.prelev, kvinc5.pstlev, kvinc5.prelvi, kvinc5.pstlvi);
  model_tables::alloc_once("ALLLVA", errmes, n, kvinc5.prelev, kvinc5.pstlev, kvinc5.prelvi, kvinc5.pstlvi);
  if (initialise)
    for (auto* c : {&kvinc5.prelev, &kvinc5.pstlev, &kvinc5.prelvi, &kvinc5.pstlvi}) std::ranges::fill(c->data(), 0.0f);
}

// Does nothing when the column is not allocated, so it can be called without knowing whether the
// array exists.
void dall_newterr(std::string&) { free_allocated(kvinc5.newterr); }

void dall_mstsol(std::string&) {
  free_allocated(kvinc5.mstsol);
  // With the stride at 0, mstsol_column gives no usable position until all_mstsol sets it again.
  kvinc5.dim1_mstsol = 0;
}

// Unlike dall_mstsol, leaves the recorded stride as it is.
void dall_lstsol(std::string&) { free_allocated(kvinc5.lstsol); }

void dall_sol1(std::string& errmes) { model_tables::free_all("DALL_SOL1", errmes, kvinc5.fulsol, kvinc5.cpmsol); }

void dall_levres(std::string&) { free_allocated(kvinc5.levres); }

void dallmv(std::string& errmes) {
  model_tables::free_all("DALLMV", errmes, kvinc5.mvmaxp, kvinc5.mvmaxc, kvinc5.mvmeap, kvinc5.mvmeac, kvinc5.mvsint,
                         kvinc5.mvxtpc);
}

void daldatnfga(std::string&) { free_allocated(kvinc5.datnfga); }

void dalfga(std::string&) { free_allocated(kvinc5.vnfga); }

void dallbnc(std::string& errmes) { model_tables::free_all("DALLBNC", errmes, kvinc5.endsol, kvinc5.pndsol); }

}  // namespace kvinc5_alloc

namespace kvinc5_memory {

namespace {

bool is_gragg_or_midpt(std::string_view method) {
  // The name is fitted to five characters first, so blank padding does not matter, but it must be
  // in lower case.
  const std::string m = fixed_field::fit(method, 5);
  return m == "gragg" || m == "midpt";
}

// Writes n values of column c from position first as one record sequence.
template <class T>
void put(int32_t unit, const model_tables::column<T>& c, int64_t first, int32_t n, std::string& errmes) {
  int32_t mrecl = 0;
  const auto& d = c.data();
  const auto size = static_cast<int32_t>(d.size());
  // The record routines take 32-bit sizes and positions, so a column passed here must have fewer
  // than 2^31 elements.
  const auto from = static_cast<int32_t>(first);
  // The element type chooses both the record length setting and the writer; a type other than
  // float or int32_t goes out as characters. get has to make the same choice, or the sequences
  // could not be read back.
  if constexpr (std::is_same_v<T, float>) {
    qdbnf1("mmrlr", mrecl, errmes);
    wr1r1(unit, size, d, from, n, mrecl, errmes);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    qdbnf1("mmrli", mrecl, errmes);
    wr1i1(unit, size, d, from, n, mrecl, errmes);
  } else {
    qdbnf1("mmrlch", mrecl, errmes);
    wr1c1(unit, size, d, from, n, mrecl, errmes);
  }
}

// Reads the next record sequence into column c from position first; returns its count.
template <class T>
int32_t get(int32_t unit, model_tables::column<T>& c, int64_t first, std::string& errmes) {
  auto& d = c.data();
  const auto size = static_cast<int32_t>(d.size());
  const auto from = static_cast<int32_t>(first);
  // The count comes from the file, not from the caller, which lets mzarsimwk compare it with the
  // number it expects.
  int32_t total = 0;
  if constexpr (std::is_same_v<T, float>) rd1r1(unit, size, d, from, total, errmes);
  else if constexpr (std::is_same_v<T, int32_t>) rd1i1(unit, size, d, from, total, errmes);
  else rd1c1(unit, size, d, from, total, errmes);
  return total;
}

// Position (from 1) of the column (subtotal i, calculation j) of mstsol.
int64_t mstsol_column(int32_t i, int32_t j) {
  // Subtotals vary faster than calculations. With mmsbt = 2 and a stride of 100, column (2, 3)
  // starts at (2 * 3 + 1) * 100 + 1 = 701. The product is formed in 64 bits because it can outgrow
  // 32.
  return (int64_t{j - 1} * (kvinc5.mmsbt + 1) + (i - 1)) * kvinc5.dim1_mstsol + 1;
}

void print_mstsol(std::string& errmes) {
  const int64_t n = with_subtotals(kvinc5.tbcol) * kvinc5.dmstsl;
  // Limited to the elements present, as mstsol may hold a single element while its values are on
  // the work file.
  text_data::qdtoar('t', 0, kvinc5.mstsol.data(), 1, static_cast<int32_t>(std::min<int64_t>(n, kvinc5.mstsol.size())),
                    1, errmes);
}

void stop_count(std::string& errmes, std::string_view text) {
  stops::stop(stops::routine{"MZARSIMWK"}, errmes, text, stops::error_class::program);
}

}  // namespace

void mzwdmstsol(int32_t ntowrite, bool shows_mstsol, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZWDMSTSOL");
  // Printed before the save, while the full array is still in memory.
  if (shows_mstsol) print_mstsol(errmes);
  if (!mzmemwf.usemstsolwk) return;
  qdrew(mzmemwf.mstsolwkun, errmes);
  // The file order differs from the order in memory: all calculations of the first column, then
  // those of the next. With mmsbt = 1 and dmstsl = 3 it is (1,1), (1,2), (1,3), (2,1), (2,2),
  // (2,3). mzarmstsol and readpartmstsol rely on this order.
  for (int32_t i = 1; i <= kvinc5.mmsbt + 1; ++i)
    for (int32_t j = 1; j <= kvinc5.dmstsl; ++j)
      put(mzmemwf.mstsolwkun, kvinc5.mstsol, mstsol_column(i, j), ntowrite, errmes);
  // Must come after the loop, since it drops the values and zeroes the stride that mstsol_column
  // uses. The one element allocated next keeps mstsol a valid array while its values are on file.
  kvinc5_alloc::dall_mstsol(errmes);
  model_tables::alloc_once("MZWDMSTSOL", errmes, 1, kvinc5.mstsol);
}

void mzarmstsol(bool doread, int32_t& ntoread, bool shows_mstsol, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZARMSTSOL");
  if (mzmemwf.usemstsolwk) {
    // Frees the single element left by mzwdmstsol before the full size is allocated; mbncol, mmsbt
    // and dmstsl must be as they were at the save. Without doread the saved values are not brought
    // back, and ntoread keeps the caller's value.
    kvinc5_alloc::dall_mstsol(errmes);
    kvinc5_alloc::all_mstsol(kvinc5.mbncol, errmes);
    if (doread) {
      qdrew(mzmemwf.mstsolwkun, errmes);
      for (int32_t i = 1; i <= kvinc5.mmsbt + 1; ++i)
        for (int32_t j = 1; j <= kvinc5.dmstsl; ++j)
          ntoread = get(mzmemwf.mstsolwkun, kvinc5.mstsol, mstsol_column(i, j), errmes);
    }
  }
  // Runs with or without a work file, so the array can be shown even when it never left memory.
  if (shows_mstsol) print_mstsol(errmes);
}

void readpartmstsol(int32_t thissubto, int32_t thismstsl, std::span<float> workarray, std::string& errmes) {
  static constexpr std::string_view rname = "ReadPartMSTSOL";
  qd_callinfo::trace_scope trace(rname);
  // The caller's array receives tbcol values, so it needs at least that many elements.
  if (static_cast<int64_t>(workarray.size()) < kvinc5.tbcol)
    stops::stop(stops::routine{rname}, errmes, "E-DimWorkArray is too small", stops::error_class::program);
  // Held in memory, the column must also lie within mstsol (one element while parked or
  // in a run that does not simulate), or the copy would read past its end.
  const bool outside_memory = !mzmemwf.usemstsolwk && thissubto >= 1 && thismstsl >= 1 &&
                              mstsol_column(thissubto, thismstsl) - 1 + kvinc5.tbcol > kvinc5.mstsol.size();
  if (thissubto < 1 || thissubto > kvinc5.nsubto + 1 || thismstsl < 1 || thismstsl > kvinc5.dmstsl || outside_memory)
    stops::stop(stops::routine{rname}, errmes, "E-ThisSubto or ThisMSTSL out of expected range",
                stops::error_class::program);
  // With the array in memory the column is contiguous and can be copied directly; the position
  // counts from 1, hence the subtraction.
  if (!mzmemwf.usemstsolwk) {
    const auto from = kvinc5.mstsol.data().begin() + (mstsol_column(thissubto, thismstsl) - 1);
    std::copy(from, from + kvinc5.tbcol, workarray.begin());
    return;
  }
  // The saved columns in their order up to the one wanted.
  model_tables::column<float> one;
  // Scratch space for one saved column, sized for the larger of the allocated and the used row
  // counts.
  one.try_allocate(std::max({1, kvinc5.mbncol, kvinc5.tbcol}));
  qdrew(mzmemwf.mstsolwkun, errmes);
  // The file can't be entered in the middle, so earlier columns are read and overwritten. For
  // thissubto = 2, thismstsl = 2 and dmstsl = 3 it reads 3 + 2 = 5 sequences, and the fifth, the
  // one wanted, is left in the scratch column.
  for (int32_t i = 1; i <= thissubto; ++i)
    for (int32_t j = 1; j <= kvinc5.dmstsl && (i < thissubto || j <= thismstsl); ++j)
      get(mzmemwf.mstsolwkun, one, 1, errmes);
  std::copy(one.data().begin(), one.data().begin() + kvinc5.tbcol, workarray.begin());
}

void mzwdsol1(int32_t ntowrite, std::string_view method, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZWDSOL1");
  if (mzmemwf.usesol1wk) {
    qdrew(mzmemwf.sol1wkun, errmes);
    put(mzmemwf.sol1wkun, kvinc5.fulsol, 1, ntowrite, errmes);
    put(mzmemwf.sol1wkun, kvinc5.cpmsol, 1, ntowrite, errmes);
    // lstsol is saved only for these two methods, so mzarsol1 must be given the same method, or it
    // would look for columns that were not written or leave saved ones unread.
    if (is_gragg_or_midpt(method)) {
      for (int32_t i = 1; i <= kvinc5.mmsbt + 1; ++i)
        put(mzmemwf.sol1wkun, kvinc5.lstsol, int64_t{i - 1} * kvinc5.dim1_lstsol + 1, ntowrite, errmes);
      // Follows the last write, because it discards the values; one element stays allocated in
      // their place.
      kvinc5_alloc::dall_lstsol(errmes);
      model_tables::alloc_once("MZWDSOL1", errmes, 1, kvinc5.lstsol);
    }
  }
  kvinc5_alloc::dall_sol1(errmes);
}

void mzarsol1(bool doread, int32_t& ntoread, std::string_view method, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZARSOL1");
  if (!mzmemwf.usesol1wk) return;
  const bool lst = is_gragg_or_midpt(method);
  // Tolerates columns that mzwdsol1 has already freed as well as columns still allocated.
  free_allocated(kvinc5.fulsol, kvinc5.cpmsol);
  kvinc5_alloc::all_sol1(kvinc5.mbncol, errmes);
  if (lst) {
    kvinc5_alloc::dall_lstsol(errmes);
    kvinc5_alloc::all_lstsol(kvinc5.mbncol, errmes);
  }
  if (!doread) return;
  qdrew(mzmemwf.sol1wkun, errmes);
  // Each read replaces ntoread, so the caller receives the count of the last column read.
  ntoread = get(mzmemwf.sol1wkun, kvinc5.fulsol, 1, errmes);
  ntoread = get(mzmemwf.sol1wkun, kvinc5.cpmsol, 1, errmes);
  if (lst)
    for (int32_t i = 1; i <= kvinc5.mmsbt + 1; ++i)
      ntoread = get(mzmemwf.sol1wkun, kvinc5.lstsol, int64_t{i - 1} * kvinc5.dim1_lstsol + 1, errmes);
}

// Saves six columns of tnummv values each. mzrmvk reads them in this order, and as all six have
// the same length, a changed order would swap them without any count showing it.
void mzwmvk(std::string& errmes) {
  if (!mzmemwf.usemvwk) return;
  qdrew(mzmemwf.mvwkun, errmes);
  put(mzmemwf.mvwkun, kvinc5.mvmaxp, 1, kvinc5.tnummv, errmes);
  put(mzmemwf.mvwkun, kvinc5.mvmaxc, 1, kvinc5.tnummv, errmes);
  put(mzmemwf.mvwkun, kvinc5.mvmeap, 1, kvinc5.tnummv, errmes);
  put(mzmemwf.mvwkun, kvinc5.mvmeac, 1, kvinc5.tnummv, errmes);
  put(mzmemwf.mvwkun, kvinc5.mvsint, 1, kvinc5.tnummv, errmes);
  put(mzmemwf.mvwkun, kvinc5.mvxtpc, 1, kvinc5.tnummv, errmes);
}

// The columns must already be allocated with room for the saved values, which mzarmv sees to
// before calling this.
void mzrmvk(std::string& errmes) {
  if (!mzmemwf.usemvwk) return;
  qdrew(mzmemwf.mvwkun, errmes);
  get(mzmemwf.mvwkun, kvinc5.mvmaxp, 1, errmes);
  get(mzmemwf.mvwkun, kvinc5.mvmaxc, 1, errmes);
  get(mzmemwf.mvwkun, kvinc5.mvmeap, 1, errmes);
  get(mzmemwf.mvwkun, kvinc5.mvmeac, 1, errmes);
  get(mzmemwf.mvwkun, kvinc5.mvsint, 1, errmes);
  get(mzmemwf.mvwkun, kvinc5.mvxtpc, 1, errmes);
}

void mzwdmv(std::string& errmes) {
  qd_callinfo::trace_scope trace("MZWDMV");
  // The save has to come before the free, which takes the values away.
  mzwmvk(errmes);
  kvinc5_alloc::dallmv(errmes);
}

void mzarmv(bool doread, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZARMV");
  free_allocated(kvinc5.mvmaxp, kvinc5.mvmaxc, kvinc5.mvmeap, kvinc5.mvmeac, kvinc5.mvsint, kvinc5.mvxtpc);
  // At least one element is allocated, so the six columns exist even when tnummv is 0.
  kvinc5_alloc::allmv(std::max(1, kvinc5.tnummv), errmes);
  if (doread) mzrmvk(errmes);
}

// Saves without freeing: vnfga remains in memory and usable after the call.
void mzwfga(std::string& errmes) {
  qd_callinfo::trace_scope trace("MZWFGA");
  if (!mzmemwf.usefgawk) return;
  qdrew(mzmemwf.fgawkun, errmes);
  put(mzmemwf.fgawkun, kvinc5.vnfga, 1, kvinc5.tvnfga, errmes);
}

void mzrfga(std::string& errmes) {
  if (!mzmemwf.usefgawk) return;
  qdrew(mzmemwf.fgawkun, errmes);
  get(mzmemwf.fgawkun, kvinc5.vnfga, 1, errmes);
}

void mzarfga(bool doread, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZARFGA");
  // The column is dropped and allocated afresh, so earlier values survive only if mzwfga saved
  // them and doread is set.
  kvinc5_alloc::dalfga(errmes);
  kvinc5_alloc::allfga(kvinc5.tvnfga, errmes);
  if (doread) mzrfga(errmes);
}

// Resizes datnfga to the current tdatnfga. No work file is involved, so its old values are not
// carried over.
void mzardatnfga(std::string& errmes) {
  qd_callinfo::trace_scope trace("MZARDATNFGA");
  kvinc5_alloc::daldatnfga(errmes);
  kvinc5_alloc::alldatnfga(kvinc5.tdatnfga, errmes);
}

// Writes and frees group by group, so each group's memory is released as soon as its values are on
// file. With dowrite false the same arrays are given up and nothing is saved.
void mzwdsimwk(int32_t totcol, bool dowrite, std::string& errmes) {
  static constexpr std::string_view rname = "MZWDSIMWK";
  qd_callinfo::trace_scope trace(rname);
  if (!mzmemwf.usesimwk) return;
  const int32_t un = mzmemwf.simwkun;
  if (dowrite) {
    qdrew(un, errmes);
    // Nothing is written for the levels when there are none; mzarsimwk makes the same test, so
    // tlval must not change between the two calls.
    if (kvinc5.tlval > 0)
      for (auto* c : {&kvinc5.prelev, &kvinc5.pstlev, &kvinc5.prelvi, &kvinc5.pstlvi})
        put(un, *c, 1, kvinc5.tlval, errmes);
  }
  // Shrinks the four level columns to one element instead of freeing them, and thereby sets mmlval
  // to 1.
  kvinc5_alloc::alllva(1, false, errmes);
  if (dowrite) {
    put(un, kvinc5.endsol, 1, kvinc5.tbcol, errmes);
    put(un, kvinc5.pndsol, 1, kvinc5.tbcol, errmes);
  }
  model_tables::free_all(rname, errmes, kvinc5.endsol, kvinc5.pndsol);
  // Only these four of the ten columns freed below are saved. The other six, such as env and
  // xshock, lose their values here and are merely allocated again by mzarsimwk.
  if (dowrite) {
    put(un, kvinc5.lhsmap, 1, totcol, errmes);
    put(un, kvinc5.cpfsol, 1, totcol, errmes);
    put(un, kvinc5.cpxnap, 1, totcol, errmes);
    put(un, kvinc5.cpshap, 1, totcol, errmes);
  }
  // colptr and shenv, which allmnc allocates together with these columns, are left in memory.
  model_tables::free_all(rname, errmes, kvinc5.env, kvinc5.bgset1, kvinc5.sbset1, kvinc5.xshock, kvinc5.xshoc2,
                         kvinc5.xshoc3, kvinc5.lhsmap, kvinc5.cpxnap, kvinc5.cpshap, kvinc5.cpfsol);
}

// Needs an earlier mzwdsimwk with dowrite true, the same totcol and unchanged tlval and tbcol. The
// count of each sequence read is compared with the expected one, and a difference stops the run as
// a program error.
void mzarsimwk(int32_t totcol, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZARSIMWK");
  if (!mzmemwf.usesimwk) return;
  const int32_t un = mzmemwf.simwkun;
  qdrew(un, errmes);
  kvinc5_alloc::alllva(std::max(1, kvinc5.tlval), false, errmes);
  if (kvinc5.tlval > 0)
    for (auto* c : {&kvinc5.prelev, &kvinc5.pstlev, &kvinc5.prelvi, &kvinc5.pstlvi})
      if (get(un, *c, 1, errmes) != kvinc5.tlval) stop_count(errmes, "E-NHERE,TLVAL problem");
  // Allocated to the full mbncol although only tbcol values were saved; elements beyond tbcol are
  // not restored.
  model_tables::alloc_once("MZARSIMWK", errmes, kvinc5.mbncol, kvinc5.endsol, kvinc5.pndsol);
  for (auto* c : {&kvinc5.endsol, &kvinc5.pndsol})
    if (get(un, *c, 1, errmes) != kvinc5.tbcol) stop_count(errmes, "E-NHERE,TBCOL problem");
  model_tables::alloc_once("MZARSIMWK", errmes, kvinc5.mmncol, kvinc5.env, kvinc5.bgset1, kvinc5.sbset1, kvinc5.xshock,
                           kvinc5.xshoc2, kvinc5.xshoc3, kvinc5.lhsmap, kvinc5.cpxnap, kvinc5.cpshap, kvinc5.cpfsol);
  // The initialisers in a braced list are evaluated from left to right, so the reads follow the
  // order of the writes. Passing these calls as ordinary function arguments would lose that
  // guarantee.
  const int32_t counts[] = {get(un, kvinc5.lhsmap, 1, errmes), get(un, kvinc5.cpfsol, 1, errmes),
                            get(un, kvinc5.cpxnap, 1, errmes), get(un, kvinc5.cpshap, 1, errmes)};
  for (const int32_t n : counts)
    if (n != totcol) stop_count(errmes, "E-NHERE,TOTCOL problem");
}

// Returns a view into mstsol, not a copy, so it is no longer valid once the array is freed or
// allocated again. k counts calculations from 1, while j counts the whole solution and subtotals
// from 0.
std::span<float> mstsol_rows(int32_t k, int32_t j, int32_t totrow, stops::routine who, std::string& errmes) {
  const auto rows = static_cast<size_t>(std::max(totrow, 0));
  const auto stride = static_cast<size_t>(std::max(kvinc5.mbncol, 0));
  const std::span<float> all(kvinc5.mstsol.data());
  // The position counts from 0: mmsbt = 2, mbncol = 100, k = 3 and j = 1 give (2 * 3 + 1) * 100 =
  // 700. That is the element mstsol_column(2, 3) numbers 701 when the stride is also 100.
  const size_t from = ((static_cast<size_t>(k) - 1) * (static_cast<size_t>(kvinc5.mmsbt) + 1) + static_cast<size_t>(j)) *
                      stride;
  // More rows than the stride would run into the next column. The second test also catches an
  // array cut to one element while its values are on the work file.
  if (rows > stride || from + rows > all.size())
    stops::stop(who, errmes, "E-Multi-step solutions too short", stops::error_class::program);
  return all.subspan(from, rows);
}

}  // namespace kvinc5_memory

namespace simres0_alloc {
// Records the length of the results vector and allocates it; nothing is freed first, so a second
// call needs the vector released beforehand.
void allsmr(int32_t n, std::string& errmes) {
  simres0.dsmres = n;
  model_tables::alloc_once("ALLSMR", errmes, n, simres0.simres);
}
}  // namespace simres0_alloc
