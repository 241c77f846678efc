// Generated routines of the model: the views of a coefficient's storage by number.
#include "kopa/kopa_c1.h"

namespace kopa_c3 {

void ssctp(int32_t csno, coefficient_views& views, std::string& errmes) {
  model_store::ssctp(kopa_c1::store.c, kopa_c1::shapes, csno, views, errmes);
}

void ssutp(int32_t, coefficient_views&, std::string&) {}
void ssvtp(int32_t, coefficient_views&, std::string&) {}

}  // namespace kopa_c3
