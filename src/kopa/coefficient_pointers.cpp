/*
 * Finds the storage of one coefficient and returns it through a set of views, of which at most one
 * is filled. The views are cleared first, then the number is checked, then the type letter picks
 * the table to read. A letter with no case leaves every view empty.
 */
#include "kopa/coefficient_pointers.h"

#include <span>

#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/termination.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"

void mzctp(int32_t csno, coefficient_views& views, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  views = coefficient_views{};
  // The range tests come before the lookup in csisallocated, so a number outside the tables is
  // never used as an index.
  if (csno < 1 || csno > t.numcs || csno > t.csisallocated.size() || !t.csisallocated(csno)) {
    errmes = fixed_field::fit("E-Coeff not allocated", 70);
    termination::stop(termination::routine{"MZCTP"}, errmes, termination::error_class::program);
  }
  switch (t.cstp(csno)) {
    case 'r':
      if (mzbas1::mzbas1_vars.usedoublec) views.cvdp = std::span<double>(t.kvdoublevectargetarr(csno).vector.data());
      else views.cvrp = std::span<float>(t.kvsinglevectargetarr(csno).vector.data());
      break;
    case 'i':
      views.cvip = std::span<int32_t>(t.kvintvectargetarr(csno).vector.data());
      break;
    case 's': {
      // From the coefficient's first byte to the end of its pool.
      const std::span<char> pool = string_pools::pool_of(csno);
      const int64_t start = t.cschwkst(csno);
      if (start < 1 || start > static_cast<int64_t>(pool.size())) {
        errmes = fixed_field::fit("E-String coefficient outside its pool", 70);
        termination::stop(termination::routine{"MZCTP"}, errmes, termination::error_class::program);
      }
      // The start counts from 1: with start 5 in a pool of 20 bytes, the view skips 4 bytes and
      // holds 16.
      views.cscp = pool.subspan(static_cast<size_t>(start - 1));
      break;
    }
    default:
      break;
  }
}
