// The look-up, allocation and addition of mappings and the allocation of their value store.
#include <algorithm>
#include <new>
#include <vector>

#include "core/fixed_field.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"

namespace wnmzcom1 {

using model_tables::action_is;

// Keeps the list of mappings the model needs, one row per domain, codomain and purpose letter, and
// the store of their values. A new mapping is first looked up by a linear scan from row 1, and
// only a triple that is not found gets a row, after the table columns have grown if they are full.
// The shared record holds a count in use and a capacity for both the table and the store; rows and
// entries beyond the count carry no data.
void findmfnumber(int32_t domainsetno, int32_t codomainsetno, std::string_view neededfor, bool& found, int32_t& mfno,
                  std::string& /*errmes*/) {
  found = false;
  mfno = 0;
  // The texts compare equal when they agree once trailing blanks are dropped.
  const std::string_view want = fixed_field::rtrim(neededfor);
  // The count is cut to the shortest column, so columns that hold no rows yet give "not found"
  // instead of a read past their end.
  const int64_t n = std::min<int64_t>(
      {tables.nummf, tables.mfdomain.size(), tables.mfcodomain.size(), tables.mfneededformzorkv.size()});
  for (int32_t k = 1; k <= n; ++k) {
    if (tables.mfdomain(k) == domainsetno && tables.mfcodomain(k) == codomainsetno &&
        fixed_field::rtrim(tables.mfneededformzorkv(k)) == want) {
      found = true;
      mfno = k;
      return;
    }
  }
}

void wnalmf(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  constexpr std::string_view rname = "WNALMF";
  if (!action_is(action, "p") && !action_is(action, "d") && !action_is(action, "dnc"))
    model_tables::unexpected_action(rname, errmes);
  // For "d" and "dnc" a table that is already large enough is left alone, so desval never shrinks
  // it; "p" goes on to the grower whatever the capacity.
  if (!action_is(action, "p") && tables.mmnmf >= desval) return;
  model_tables::grow(rname, action, desval, minval, tables.mmnmf, errmes, tables.mfdomain, tables.mfcodomain,
                     tables.mfneededformzorkv, tables.mfneededhere, tables.mfpostsim, tables.mfvalueschecked);
}

void mzallmf(std::string_view action, int32_t n1, std::string& errmes) {
  const int32_t n = std::max(n1, 1);
  wnalmf(action, n, n, errmes);
  // The row count is mmnmf, read after wnalmf has run, and not n: a "d" call that found enough
  // room leaves mmnmf above n, and mfskippos must match the table.
  model_tables::program_side("MZALLMF", action, tables.mmnmf, errmes, tables.mfskippos);  // every row -1
}

void mzallmfval(std::string_view action, int32_t n1, std::string& errmes) {
  constexpr std::string_view rname = "MZALLMFVAL";
  const bool d = action_is(action, "d");
  if (!d && !action_is(action, "p")) model_tables::unexpected_action(rname, errmes);
  std::vector<int32_t> kept;
  if (d) {
    // The count in use is held between 0 and the real size, so the copy below stays inside the
    // store.
    const int64_t top = std::clamp<int64_t>(tables.topmfvaluesarray, 0, tables.mfvaluesarray.size());
    if (!model_tables::fits(top, sizeof(int32_t))) model_tables::allocation_failed(rname, errmes);
    try {
      kept.assign(tables.mfvaluesarray.data().begin(), tables.mfvaluesarray.data().begin() + top);
    } catch (const std::bad_alloc&) {
      model_tables::allocation_failed(rname, errmes);
    }
    // The old store is freed before the new one is allocated; from here until the entries are put
    // back, kept is their only copy.
    model_tables::free_all(rname, errmes, tables.mfvaluesarray);
  }
  tables.dimmfvaluesarray = std::max(n1, 1);
  model_tables::alloc_once(rname, errmes, tables.dimmfvaluesarray, tables.mfvaluesarray);  // every entry -1
  if (!d) {
    tables.topmfvaluesarray = 0;
    return;
  }
  // A smaller store keeps only the entries that fit in it; the count in use follows.
  tables.mfvaluesarray.keep_rows_from(kept, static_cast<int64_t>(kept.size()));
  // With 100 entries in use and n1 = 60, the new store holds the first 60 and the count becomes
  // 60.
  tables.topmfvaluesarray = static_cast<int32_t>(std::min<int64_t>(kept.size(), tables.dimmfvaluesarray));
}

}  // namespace wnmzcom1

namespace table {
void wnaddmf(std::string_view neededfor, int32_t domsetno, int32_t codomsetno, std::string& errmes) {
  const std::string_view letter = fixed_field::rtrim(neededfor);
  if (letter != "t" && letter != "g")
    termination::stop(termination::routine{"WNADDMF"}, "E-Unexpected NeededFor: " + std::string(letter),
                      termination::error_class::program);
  bool found = false;
  int32_t mfno = 0;
  wnmzcom1::findmfnumber(domsetno, codomsetno, letter, found, mfno, errmes);
  if (found) return;
  auto& tables = wnmzcom1::tables;
  // Capacity goes 0, 1, 3, 7 and so on; the added 1 lets an empty table grow, and mmnmf + 1 is the
  // least that still takes the new row.
  if (tables.nummf >= tables.mmnmf) wnmzcom1::wnalmf("d", 2 * tables.mmnmf + 1, tables.mmnmf + 1, errmes);
  // The count is raised only once the capacity is there, and the three key columns are then filled
  // at that row, which is what findmfnumber compares.
  ++tables.nummf;
  tables.mfdomain(tables.nummf) = domsetno;
  tables.mfcodomain(tables.nummf) = codomsetno;
  tables.mfneededformzorkv(tables.nummf) = std::string(letter.substr(0, 1));
}
}  // namespace table
