#include "sparse_lu/factor_storage.h"

#include <algorithm>

#include "core/mzdebg.h"
#include "core/stops.h"
#include "sparse_lu/mzmnz.h"

namespace sparse_lu {

void ma48i(ma48_controls& controls) {
  controls.cntl = {mzdebg::debg[207] ? 0.5f : 0.4f, 0.1f, 0.0f, 0.0f, 0.5f};
  controls.icntl = {0, 0, 0, 3, 128, 1, 1, 0, 10};
}

void refresh_views(factor_arrays& f) {
  auto& w = mzmnz::mzmnz_vars;
  f.la = w.mmnz48;
  f.a = std::span<float>(w.eqcoef.data()).first(static_cast<size_t>(f.la));
  f.irn = std::span<int32_t>(w.eqrow.data()).first(static_cast<size_t>(f.la));
  f.jcn = std::span<int32_t>(w.eqcol.data()).first(static_cast<size_t>(f.ne));
}

factor_arrays workspace_factor_arrays(int32_t m, int32_t n, int32_t ne, std::span<int32_t> keep, std::string& errmes) {
  static constexpr stops::routine rname{"LUARRAYS"};
  const auto& w = mzmnz::mzmnz_vars;
  if (m < 0 || n < 0) stops::stop(rname, errmes, "E-Negative M or N", stops::error_class::program);
  if (ne < 0 || ne > w.minmmnz)
    stops::stop(rname, errmes, "E-NE beyond the left-hand-side workspace", stops::error_class::program);
  factor_arrays f;
  f.layout = {m, n};
  if (static_cast<int64_t>(keep.size()) < f.layout.needed())
    stops::stop(rname, errmes, "E-KEEP shorter than M+9N+2", stops::error_class::program);
  f.ne = ne;
  f.keep = keep;
  refresh_views(f);
  return f;
}

}  // namespace sparse_lu
