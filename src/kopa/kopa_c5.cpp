// Generated routine of the model: allocating and filling one coefficient's array.
#include "kopa/kopa_c1.h"

namespace kopa_c5 {

void ssal1c(bool doalloc, bool doinit, int32_t csno, int32_t mmnst, std::span<const int32_t> ssz,
            std::string& errmes) {
  model_store::ssal1c(kopa_c1::store.c, kopa_c1::shapes, kopa_c1::fixed_set_size, doalloc, doinit, csno, mmnst, ssz,
                      errmes);
}

}  // namespace kopa_c5
