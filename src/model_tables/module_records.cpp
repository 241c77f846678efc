// The one instance of each shared record of the model totals and nonzero counts.
#include "core/state_registry.h"
#include "model_tables/kvinc4.h"
#include "model_tables/mznzbg.h"
#include "model_tables/psimmod2.h"

kvinc4_t kvinc4;
mznzbg_t mznzbg;
psimmod2_t psimmod2;

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "module_records",
                                    [] { kvinc4.reset(); mznzbg.reset(); psimmod2.reset(); }};
}  // namespace
