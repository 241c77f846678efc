// Generated routines of the model: the views of a coefficient's storage by number.
#include "core/fixed_field.h"
#include "core/termination.h"
#include "kopa/kopa_c1.h"

namespace kopa_c3 {

void ssctp(int32_t csno, coefficient_views& views, std::string& errmes) {
  if (csno < 1 || csno > kopa_c1::numcs) {
    errmes = fixed_field::fit("E-Unexpected CSNO", 70);
    termination::stop(termination::routine{"SSCTP"}, errmes, termination::error_class::user);
  }
  views.cvrp = std::span<float>(kopa_c1::array(csno).values);
}

void ssutp(int32_t, coefficient_views&, std::string&) {}
void ssvtp(int32_t, coefficient_views&, std::string&) {}

}  // namespace kopa_c3
