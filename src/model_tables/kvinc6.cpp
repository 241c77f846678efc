#include "model_tables/kvinc6.h"

#include "core/state_registry.h"

namespace kvinc6 {

kvinc6_t kvinc6_vars;

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "kvinc6",
                                    [] { kvinc6_vars.reset(); }};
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

}  // namespace kvinc6
