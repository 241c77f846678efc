// Generated routine of the model: freeing one coefficient's array.
#include "kopa/kopa_c1.h"
#include "model_tables/wnmzcom1.h"

namespace kopa_c6 {

void ssda1c(int32_t csno, std::string&) {
  auto& t = wnmzcom1::tables;
  if (csno < 1 || csno > t.csisallocated.size() || !t.csisallocated(csno)) return;
  if (csno <= kopa_c1::numcs) {
    kopa_c1::coefficient_array& a = kopa_c1::array(csno);
    std::vector<float>().swap(a.values);
    a.allocated = false;
  }
  t.csisallocated(csno) = false;
}

}  // namespace kopa_c6
