// Generated routines of the model: the views of a coefficient's storage by number.
#include "sage/sage_c1.h"

namespace sage_c3 {

void ssctp(int32_t csno, coefficient_views& views, std::string& errmes) {
  model_store::ssctp(sage_c1::store.c, sage_c1::shapes, csno, views, errmes);
}

void ssutp(int32_t n, coefficient_views& views, std::string&) {
  if (sage_c1::is_updated(n)) views.cvrp = std::span<float>(sage_c1::updated(n).values);
}

void ssvtp(int32_t n, coefficient_views& views, std::string&) {
  if (n >= 1 && n <= sage_c1::numvc) views.cvrp = std::span<float>(sage_c1::variable(n).values);
}

}  // namespace sage_c3
