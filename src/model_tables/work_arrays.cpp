// The allocators of the shared work arrays and evaluation stacks, with 64-bit size checks and the
// growth by half again that keeps 32-bit capacities representable.
#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"

using model_tables::action_is;

namespace {

// The base part of the shared tables that holds the work arrays; mzchmmtog goes to the whole
// record instead, because it also needs the set sizes.
work_arrays& wa() { return wnmzcom1::tables; }

// Entries 1..n of a column, copied aside; a copy that cannot be made stops under rname.
template <class T>
std::vector<T> saved_rows(const model_tables::column<T>& c, int64_t n, std::string_view rname,
                          const std::string& errmes) {
  // A count beyond the rows present copies just those rows, and a negative one copies nothing.
  n = std::clamp<int64_t>(n, 0, c.size());
  // The byte size is tested before the vector is built, so an unrepresentable size ends in the
  // same stop as exhausted memory.
  if (!model_tables::fits(n, static_cast<int64_t>(sizeof(T)))) model_tables::allocation_failed(rname, errmes);
  try {
    return std::vector<T>(c.data().begin(), c.data().begin() + n);
  } catch (const std::bad_alloc&) {
    model_tables::allocation_failed(rname, errmes);
  }
}

// Keeps a 32-bit capacity representable: growth by half again is capped at the largest value.
int32_t grown32(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max())); }

}  // namespace

namespace kvinc3 {

void allel(std::string_view action, int32_t n1, std::string& errmes) {
  auto& tables = wa();
  // At least one row is asked for even when n1 = 0, and mmel records that adjusted size, which
  // mzincp later compares with its curval.
  tables.mmel = std::max(n1, 1);
  model_tables::program_side("ALLEL", action, tables.mmel, errmes, tables.stel, tables.longstel);  // blank entries
}

void mzaiinsvsk(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  constexpr std::string_view rname = "WNAIINSVSK";
  if (!action_is(action, "p") && !action_is(action, "d")) model_tables::unexpected_action(rname, errmes);
  auto& tables = wa();
  model_tables::grow(rname, action, desval, minval, tables.dim_iins_values_stack, errmes, tables.iins_values_stack);
}

}  // namespace kvinc3

namespace kvinc8 {

void allcow(std::string_view action, int32_t n1, std::string& errmes) {
  auto& tables = wa();
  tables.drcow = n1;
  model_tables::program_side("ALLCOW", action, n1, errmes, tables.rcow);
}

}  // namespace kvinc8

namespace qdcwk {
void qdacw(int32_t n1, std::string& errmes) {
  wa().dcwork = n1;
  model_tables::alloc_once("QDACW", errmes, n1, wa().cwork);
}
// Only the column is handed over for freeing; dcwork keeps the last size requested, so it does not
// tell whether cwork is allocated.
void qddcw(std::string& errmes) { model_tables::free_all("QDDCW", errmes, wa().cwork); }
}  // namespace qdcwk

namespace qdiwk {
void qdaiw(int32_t n1, std::string& errmes) {
  wa().diwork = n1;
  model_tables::alloc_once("QDAIW", errmes, n1, wa().iwork);
}
void qddiw(std::string& errmes) { model_tables::free_all("QDDIW", errmes, wa().iwork); }
}  // namespace qdiwk

namespace qdrwk {
void qdarw(int32_t n1, std::string& errmes) {
  wa().drwork = n1;
  model_tables::alloc_once("QDARW", errmes, n1, wa().rwork);
}
// The byte size is checked in 64-bit arithmetic: a capacity whose bytes cannot be
// represented counts as memory running out.
void qdarwi8(int64_t n1, std::string& errmes) {
  // Shares rwork and drwork with qdarw; qddrw releases the array whichever of the two allocated
  // it.
  wa().drwork = n1;
  model_tables::alloc_once("QDARWI8", errmes, n1, wa().rwork);
}
void qddrw(std::string& /*errmes*/) { wa().rwork.release(); }
}  // namespace qdrwk

namespace kvinc1b {

void alloir(int32_t n1, int32_t n2, int32_t n3, int32_t n4, std::string& errmes) {
  constexpr std::string_view rname = "ALLOIR";
  auto& tables = wa();
  // All four stacks are tested before a capacity is overwritten: a refused call leaves mmkvop to
  // mmkvic describing the stacks that exist.
  if (tables.kvop.allocated() || tables.kvint.allocated() || tables.kvrc.allocated() || tables.kvic.allocated())
    model_tables::allocation_failed(rname, errmes);
  tables.mmkvop = n1;
  tables.mmkvin = n2;
  tables.mmkvrc = n3;
  tables.mmkvic = n4;
  model_tables::alloc_once(rname, errmes, n1, tables.kvop);
  model_tables::alloc_once(rname, errmes, n2, tables.kvint);
  model_tables::alloc_once(rname, errmes, n3, tables.kvrc);
  model_tables::alloc_once(rname, errmes, n4, tables.kvic);
}

void allril(int32_t n1, int32_t n2, int32_t n3, std::string& errmes) {
  constexpr std::string_view rname = "ALLRIL";
  auto& tables = wa();
  if (tables.rs.allocated() || tables.is.allocated() || tables.lg.allocated())
    model_tables::allocation_failed(rname, errmes);
  tables.mmkvrs = n1;
  tables.mmkvis = n2;
  tables.mmkvlg = n3;
  // The depth dmmtog is the first extent of all three.
  tables.rs = model_tables::column2<double>(tables.dmmtog);
  tables.is = model_tables::column2<int32_t>(tables.dmmtog);
  tables.lg = model_tables::column2<uint8_t>(tables.dmmtog);
  model_tables::alloc_once(rname, errmes, n1, tables.rs);
  model_tables::alloc_once(rname, errmes, n2, tables.is);
  model_tables::alloc_once(rname, errmes, n3, tables.lg);
}

// The capacities mmkvrs, mmkvis and mmkvlg survive the release; mzchmmtog passes them straight
// back to allril.
void deallril(std::string& errmes) {
  auto& tables = wa();
  model_tables::free_all("DEALLRIL", errmes, tables.rs, tables.is, tables.lg);
}

}  // namespace kvinc1b

void mzincp(int32_t minsiz, int32_t curval, std::string_view dname, std::string& errmes) {
  constexpr std::string_view rname = "MZINCP";
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wa();
  if (curval < minsiz) {
    const std::string_view name = fixed_field::rtrim(dname);
    if (name == "MMEL") {
      // curval decides how many rows are saved and put back, so a value that differs from the
      // recorded capacity would lose names or grow from a wrong size.
      if (curval != tables.mmel)
        stops::stop_as_given(stops::routine{rname}, errmes, "E-curval/MMEL problem", termination::error_class::program);
      const bool had = tables.stel.allocated() && tables.longstel.allocated();
      // Both tables are copied aside first because allel keeps no rows; the copies are put back
      // once the larger tables exist.
      const auto stel = saved_rows(tables.stel, curval, rname, errmes);
      const auto longstel = saved_rows(tables.longstel, curval, rname, errmes);
      // Half as much again, but not below minsiz: 1000 becomes 1500, while curval 1 with minsiz 2
      // gives 3 / 2 = 1 and so 2. The product is formed in 64 bits, so 1500000000 reaches grown32
      // as 2250000000 and is capped at 2147483647.
      const int32_t newsiz = std::max(grown32(int64_t{3} * curval / 2), minsiz);
      // Never allocated yet (no elements so far): a first allocation instead.
      kvinc3::allel(had ? "d" : "p", newsiz, errmes);
      tables.stel.keep_rows_from(stel, curval);
      tables.longstel.keep_rows_from(longstel, curval);
    } else if (name == "Dim_IINS_Values_Stack") {
      if (curval != tables.dim_iins_values_stack)
        stops::stop_as_given(stops::routine{rname}, errmes, "E-curval/Dim_IINS_Values_Stack problem",
                             termination::error_class::program);
      // Growth starts from the need, not from the old capacity: minsiz 300 asks for 600, with 300
      // as the minimum. mzaiinsvsk keeps the entries itself, so no copy is made here.
      kvinc3::mzaiinsvsk(tables.iins_values_stack.allocated() ? "d" : "p", grown32(int64_t{2} * minsiz), minsiz,
                         errmes);
    } else {
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected DNAME '" + std::string(dname) + "'",
                           termination::error_class::program);
    }
  }
}

void mzincpi8(int64_t minsiz, int64_t curval, std::string_view dname, std::string& errmes) {
  constexpr std::string_view rname = "MZINCPI8";
  qd_callinfo::trace_scope trace(rname);
  auto& kvinc6_vars = kvinc6::kvinc6_vars;
  if (curval < minsiz) {
    if (fixed_field::rtrim(dname) != "DSSMP")
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected DNAME '" + std::string(dname) + "'",
                           termination::error_class::program);
    if (curval != kvinc6_vars.dssmp)
      stops::stop_as_given(stops::routine{rname}, errmes, "E-curval/DSSMP problem", termination::error_class::program);
    const bool had = kvinc6_vars.ssmp.allocated();
    const auto saved = saved_rows(kvinc6_vars.ssmp, curval, rname, errmes);
    // Half again, in 64-bit arithmetic that cannot overflow (3c/2 = c + c/2 for c >= 0).
    const int64_t c = std::max<int64_t>(curval, 0);
    const int64_t half_again = c > std::numeric_limits<int64_t>::max() - c / 2 ? std::numeric_limits<int64_t>::max()
                                                                               : c + c / 2;
    // minsiz wins for small arrays: c = 1 gives 1 + 0 = 1, so a need of 2 sets the size to 2.
    const int64_t newsiz = std::max(half_again, minsiz);
    kvinc6::allssm(had ? "d" : "p", newsiz, errmes);
    kvinc6_vars.ssmp.keep_rows_from(saved, curval);
  }
}

void mzchmmtog(std::string& errmes) {
  constexpr std::string_view rname = "MZChMMTOG";
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  // Starting from 1 keeps the depth positive when no set qualifies.
  int32_t maxssz = 1;
  // The count is limited by the rows both columns have, so the loop cannot index past either of
  // them when numst is larger.
  const int64_t n = std::min<int64_t>({tables.numst, tables.stpostsim.size(), tables.ssz.size()});
  for (int64_t s = 1; s <= n; ++s)
    if (tables.stpostsim(s) == "n") maxssz = std::max(maxssz, tables.ssz(s));
  // Set sizes 5 and 40 plus a post-simulation set of 80 give depth 40. Above 100 the present depth
  // and stacks stay as they are.
  if (maxssz <= 100) {
    tables.dmmtog = maxssz;
    // The order matters: allril refuses stacks that are still allocated and takes its first extent
    // from dmmtog, so the depth is set and the old stacks are freed before it runs. Their contents
    // are not carried over.
    kvinc1b::deallril(errmes);
    kvinc1b::allril(tables.mmkvrs, tables.mmkvis, tables.mmkvlg, errmes);
  }
}
