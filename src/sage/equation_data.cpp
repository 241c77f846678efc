/*
 * Bundles four coefficients of the shared sage_c1 store into one equation_data, checking all of
 * them before any size or value is read.
 */
#include "sage/equation_data.h"

#include <cstdint>

#include "core/stops.h"
#include "sage/sage_c1.h"

namespace sage_linear {

equation_data current_equation_data(std::string& errmes) {
  // Fixed store numbers: they must match the order in which the store numbers its coefficients.
  constexpr int32_t vint = 1, vfac = 2, vfin = 3, powtax = 4;
  for (const int32_t csno : {vint, vfac, vfin, powtax})
    if (!sage_c1::array(csno).allocated)
      stops::stop(stops::routine{"SAGE_EQUATION_DATA"}, errmes, "E-Coeff not allocated",
                  stops::error_class::program);
  const auto& a = sage_c1::array(vint);
  const auto& f = sage_c1::array(vfac);
  const auto& u = sage_c1::array(vfin);
  // nfin comes from the second extent: a 5 by 2 vfin array gives 2.
  return equation_data{.ncom = static_cast<int32_t>(a.extents[0]),
                       .nfac = static_cast<int32_t>(f.extents[0]),
                       .nfin = static_cast<int32_t>(u.extents[1]),
                       .vint = a.values,
                       .vfac = f.values,
                       .vfin = u.values,
                       .powtax = sage_c1::array(powtax).values};
}

}  // namespace sage_linear
