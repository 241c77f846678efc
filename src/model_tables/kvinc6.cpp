// The subset-map store: its allocation and the 32-bit copy of the maps with its range check.
#include "model_tables/kvinc6.h"

#include <algorithm>

#include "core/qd_arith.h"
#include "core/state_registry.h"
#include "model_tables/wnmzcom1.h"

namespace kvinc6 {

kvinc6_t kvinc6_vars;

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "kvinc6", [] { kvinc6_vars.reset(); }};

int32_t to_i4(int64_t v, std::string& errmes) {
  int32_t r = 0;
  qdi8toi4(v, r, errmes);
  return r;
}
}  // namespace

void allssm(std::string_view action, int64_t n1, std::string& errmes) {
  constexpr std::string_view rname = "ALLSSM";
  auto& v = kvinc6_vars;
  if (model_tables::action_is(action, "d")) {
    model_tables::free_all(rname, errmes, v.ssmp);
  } else if (!model_tables::action_is(action, "p")) {
    model_tables::unexpected_action(rname, errmes);
  }
  model_tables::alloc_once(rname, errmes, n1, v.ssmp);  // zero-filled
  v.dssmp = n1;
}

void setupssi4(std::string& errmes) {
  constexpr std::string_view rname = "SetupSSI4";
  auto& v = kvinc6_vars;
  auto& t = wnmzcom1::tables;
  deallssi4();
  v.dssmpi4 = to_i4(v.dssmp, errmes);
  v.nssmpi4 = to_i4(v.nssmp, errmes);
  model_tables::alloc_once(rname, errmes, v.dssmpi4, v.ssmpi4);
  model_tables::alloc_once(rname, errmes, int64_t{t.mmnss} + 1, t.ssmpsti4);
  model_tables::alloc_once(rname, errmes, t.mmnss, t.ssiosi4);
  const int64_t nst = std::min<int64_t>({int64_t{t.numss} + 1, t.ssmpst.size(), t.ssmpsti4.size()});
  for (int64_t i = 1; i <= nst; ++i) t.ssmpsti4(i) = to_i4(t.ssmpst(i), errmes);
  const int64_t nio = std::min<int64_t>({t.numss, t.ssios.size(), t.ssiosi4.size()});
  for (int64_t i = 1; i <= nio; ++i) t.ssiosi4(i) = to_i4(t.ssios(i), errmes);
  const int64_t nmp = std::min<int64_t>({v.nssmpi4, v.ssmp.size(), v.ssmpi4.size()});
  for (int64_t i = 1; i <= nmp; ++i) v.ssmpi4(i) = to_i4(v.ssmp(i), errmes);
}

void deallssi4() {
  auto& t = wnmzcom1::tables;
  kvinc6_vars.ssmpi4.release();
  t.ssmpsti4.release();
  t.ssiosi4.release();
}

}  // namespace kvinc6
