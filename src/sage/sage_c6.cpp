// Generated routines of the model: freeing one coefficient's array, and the updated values.
#include "sage/sage_c1.h"

namespace sage_c6 {

void ssda1c(int32_t csno, std::string&) { model_store::ssda1c(sage_c1::store.c, csno); }

void ssdauc() {
  for (int32_t csno : sage_c1::updated_coefficients) model_store::release(sage_c1::updated(csno));
}

}  // namespace sage_c6
