// Generated routine of the model: allocating and filling one coefficient's array.
#include <algorithm>

#include "command_file/mzbas1.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/table_columns.h"
#include "core/termination.h"
#include "kopa/kopa_c1.h"
#include "model_tables/coefficient_sizes.h"

namespace kopa_c5 {

void ssal1c(bool doalloc, bool doinit, int32_t csno, int32_t mmnst, std::span<const int32_t> ssz,
            std::string& errmes) {
  mztarsz2("cs", csno, errmes);
  if (csno < 1 || csno > kopa_c1::numcs) return;
  // The store holds single-precision values only: a run that keeps real coefficients in
  // double precision would find no values behind the double views.
  if (mzbas1::mzbas1_vars.usedoublec) {
    errmes = fixed_field::fit("E-This program keeps coefficients in single precision only", 70);
    termination::stop(termination::routine{"SSAL1C"}, errmes, termination::error_class::program);
  }
  kopa_c1::coefficient_array& a = kopa_c1::array(csno);
  if (doalloc) {
    if (a.allocated)
      termination::stop(termination::routine{"SSAL1C"}, errmes, termination::error_class::allocation, 5014);
    const kopa_c1::coefficient_shape& shape = kopa_c1::shapes[static_cast<size_t>(csno - 1)];
    const int32_t n = shape.nargs();
    std::array<int64_t, kopa_c1::max_rank> extents{};
    int64_t count = 1;
    for (int32_t j = 0; j < std::max(n, 1); ++j) {
      int64_t e = 1;
      if (n > 0) {
        const int32_t set = shape.sets[static_cast<size_t>(j)];
        if (const int32_t fixed = kopa_c1::fixed_set_size(set); fixed > 0) e = fixed;
        else if (set > mmnst || set > static_cast<int32_t>(ssz.size()))
          termination::stop(termination::routine{"SSAL1C"}, errmes, termination::error_class::allocation, 5014);
        else e = std::max(ssz[static_cast<size_t>(set - 1)], 0);
      }
      extents[static_cast<size_t>(j)] = e;
      if (__builtin_mul_overflow(count, e, &count))
        termination::stop(termination::routine{"SSAL1C"}, errmes, termination::error_class::allocation, 5014);
    }
    int64_t bytes = 0;
    if (__builtin_mul_overflow(count, int64_t{4}, &bytes) || !model_tables::fits(count, 4))
      termination::stop(termination::routine{"SSAL1C"}, errmes, termination::error_class::allocation, 5014);
    try {
      a.values.assign(static_cast<size_t>(count), 0.0f);
    } catch (const std::bad_alloc&) {
      termination::stop(termination::routine{"SSAL1C"}, errmes, termination::error_class::allocation, 5014);
    }
    a.extents = extents;
    a.rank = std::max(n, 1);
    a.allocated = true;
  }
  if (doinit && mzincf.incflg) std::fill(a.values.begin(), a.values.end(), mzincf.incfrl);
}

}  // namespace kopa_c5
