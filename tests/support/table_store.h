// Tests of small models keep their coefficients in the model tables' storage vectors
// (all1kvvec): a storage-view hook over those vectors, in place of the model's own store.
#pragma once
#include <span>
#include <string>

#include "coefficients/coefficient_views.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/termination.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"
#include "coefficients/coefficient_services.h"

namespace kopa_test {

inline void table_store_views(int32_t csno, coefficient_views& views, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  views = coefficient_views{};
  if (csno < 1 || csno > tables.numcs || csno > tables.csisallocated.size() || !tables.csisallocated(csno)) {
    errmes = fixed_field::fit("E-Coeff not allocated", 70);
    termination::stop(termination::routine{"MZCTP"}, errmes, termination::error_class::program);
  }
  switch (tables.cstp(csno)) {
    case 'r':
      if (mzbas1::mzbas1_vars.usedoublec)
        views.cvdp = std::span<double>(tables.kvdoublevectargetarr(csno).vector.data());
      else views.cvrp = std::span<float>(tables.kvsinglevectargetarr(csno).vector.data());
      break;
    case 'i':
      views.cvip = std::span<int32_t>(tables.kvintvectargetarr(csno).vector.data());
      break;
    case 's': {
      const std::span<char> pool = string_pools::pool_of(csno);
      views.cscp = pool.subspan(static_cast<size_t>(tables.cschwkst(csno) - 1));
      break;
    }
    default:
      break;
  }
}

// Registers the hook.
inline void hold_coefficients_in_tables() { coefficient_services.mzctp = table_store_views; }

}  // namespace kopa_test
