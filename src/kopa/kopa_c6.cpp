// Generated routine of the model: freeing one coefficient's array.
#include "kopa/kopa_c1.h"

namespace kopa_c6 {

void ssda1c(int32_t csno, std::string&) { model_store::ssda1c(kopa_c1::store.c, csno); }

}  // namespace kopa_c6
