#include "kopa/kopa_hooks.h"

#include "coefficients/coefficient_services.h"
#include "kopa/coefficient_pointers.h"
#include "kopa/postsim_flags.h"
#include "model_tables/postsim_services.h"

void kopa_register_hooks() {
  postsim_services.wnsstp = ::wnsstp;
  postsim_services.wnscsp = ::wnscsp;
  postsim_services.wnsssp = ::wnsssp;
  coefficient_services.mzctp = ::mzctp;
  coefficient_services.mzal1c = ::mzal1c;
  coefficient_services.mzcuvtv = ::mzcuvtv;
  coefficient_services.mzda1c = ::mzda1c;
  coefficient_services.mzutp = ::mzutp;
  coefficient_services.mzvtp = ::mzvtp;
}
