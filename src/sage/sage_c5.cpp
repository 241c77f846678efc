// Generated routines of the model: allocating and filling one coefficient's array, and
// allocating the variables and the updated values.
#include "sage/sage_c1.h"

namespace sage_c5 {

void ssal1c(bool doalloc, bool doinit, int32_t csno, int32_t mmnst, std::span<const int32_t> ssz,
            std::string& errmes) {
  model_store::ssal1c(sage_c1::store.c, sage_c1::shapes, nullptr, doalloc, doinit, csno, mmnst, ssz, errmes);
}

void ssalvc(int32_t mmnst, std::span<const int32_t> ssz, std::string& errmes) {
  for (int32_t n = 1; n <= sage_c1::numvc; ++n)
    if (sage_c1::coefficient_array& a = sage_c1::variable(n); !a.allocated)
      model_store::allocate(a, sage_c1::variable_shapes[static_cast<size_t>(n - 1)], nullptr, mmnst, ssz, "SSALVC",
                            errmes);
  for (int32_t csno : sage_c1::updated_coefficients)
    if (sage_c1::coefficient_array& a = sage_c1::updated(csno); !a.allocated)
      model_store::allocate(a, sage_c1::shapes[static_cast<size_t>(csno - 1)], nullptr, mmnst, ssz, "SSALVC", errmes);
}

}  // namespace sage_c5
