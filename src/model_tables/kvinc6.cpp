// The subset-map store: its allocation and the 32-bit copy of the maps with its range check.
#include "model_tables/kvinc6.h"

#include <algorithm>

#include "core/qd_arith.h"
#include "core/state_registry.h"
#include "model_tables/wnmzcom1.h"

namespace kvinc6 {

kvinc6_t kvinc6_vars;

namespace {
// Defined after kvinc6_vars in the same file, so the store is already constructed when its reset
// is registered.
const state_registry::registrar reg{state_registry::rank::model_tables, "kvinc6", [] { kvinc6_vars.reset(); }};

int32_t to_i4(int64_t v, std::string& errmes) {
  int32_t r = 0;
  qdi8toi4(v, r, errmes);
  return r;
}
}  // namespace

// "d" frees the old store and then falls into the same allocation as "p"; any other word is
// refused.
void allssm(std::string_view action, int64_t n1, std::string& errmes) {
  constexpr std::string_view rname = "ALLSSM";
  if (model_tables::action_is(action, "d")) {
    model_tables::free_all(rname, errmes, kvinc6_vars.ssmp);
  } else if (!model_tables::action_is(action, "p")) {
    model_tables::unexpected_action(rname, errmes);
  }
  model_tables::alloc_once(rname, errmes, n1, kvinc6_vars.ssmp);  // zero-filled
  kvinc6_vars.dssmp = n1;
}

void setupssi4(std::string& errmes) {
  constexpr std::string_view rname = "SetupSSI4";
  auto& tables = wnmzcom1::tables;
  // alloc_once refuses a table that is already allocated, so dropping the old copies first lets
  // this routine run again.
  deallssi4();
  kvinc6_vars.dssmpi4 = to_i4(kvinc6_vars.dssmp, errmes);
  kvinc6_vars.nssmpi4 = to_i4(kvinc6_vars.nssmp, errmes);
  model_tables::alloc_once(rname, errmes, kvinc6_vars.dssmpi4, kvinc6_vars.ssmpi4);
  // One entry more than the subsets, because ssmpst is copied through numss + 1. Widening before
  // the addition keeps it from overflowing.
  model_tables::alloc_once(rname, errmes, int64_t{tables.mmnss} + 1, tables.ssmpsti4);
  model_tables::alloc_once(rname, errmes, tables.mmnss, tables.ssiosi4);
  // The least of the count and both sizes bounds each copy: numss = 3 with six entries on both
  // sides copies 4.
  const int64_t nst = std::min<int64_t>({int64_t{tables.numss} + 1, tables.ssmpst.size(), tables.ssmpsti4.size()});
  for (int64_t i = 1; i <= nst; ++i) tables.ssmpsti4(i) = to_i4(tables.ssmpst(i), errmes);
  const int64_t nio = std::min<int64_t>({tables.numss, tables.ssios.size(), tables.ssiosi4.size()});
  for (int64_t i = 1; i <= nio; ++i) tables.ssiosi4(i) = to_i4(tables.ssios(i), errmes);
  // Only the used part, nssmp entries, is converted and range-checked, not the whole capacity.
  const int64_t nmp = std::min<int64_t>({kvinc6_vars.nssmpi4, kvinc6_vars.ssmp.size(), kvinc6_vars.ssmpi4.size()});
  for (int64_t i = 1; i <= nmp; ++i) kvinc6_vars.ssmpi4(i) = to_i4(kvinc6_vars.ssmp(i), errmes);
}

// Frees only the 32-bit copies; ssmp, ssmpst and ssios keep their 64-bit values, from which
// setupssi4 can rebuild.
void deallssi4() {
  auto& tables = wnmzcom1::tables;
  kvinc6_vars.ssmpi4.release();
  tables.ssmpsti4.release();
  tables.ssiosi4.release();
}

}  // namespace kvinc6
