/*
 * Sets the control defaults and hands out spans over the arrays of one workspace record, which it
 * points to but does not own. factor_arrays_of checks its arguments and builds the first spans;
 * enlarge and grow change the record and then build spans afresh from it, so spans taken earlier
 * must be dropped. Without a record the plain queries give empty views or zero, while routines
 * that need storage stop the run.
 */
#include "sparse_lu/factor_storage.h"

#include <algorithm>

#include "core/mzdebg.h"
#include "core/stops.h"
#include "sparse_lu/mzmnz.h"

namespace sparse_lu {

void ma48i(ma48_controls& controls, std::span<const bool> debg) {
  controls.cntl = {debg[mzdebg::larger_pivot_threshold] ? 0.5f : 0.4f, 0.1f, 0.0f, 0.0f, 0.5f};
  controls.icntl = {0, 0, 0, 3, 128, 1, 1, 0, 10};
}

namespace {

// A, IRN and JCN of f over the workspace as it is now.
void view_workspace(mzmnz::mzmnz_t& w, factor_arrays& f) {
  // la and ne must be set before the spans are cut: la bounds both A and IRN, ne bounds JCN.
  f.la = w.mmnz48;
  f.a = std::span<float>(w.eqcoef.data()).first(static_cast<size_t>(f.la));
  f.irn = std::span<int32_t>(w.eqrow.data()).first(static_cast<size_t>(f.la));
  f.jcn = std::span<int32_t>(w.eqcol.data()).first(static_cast<size_t>(f.ne));
}

}  // namespace

workspace_views lhs_workspace::views() const {
  if (record_ == nullptr) return {};
  auto& w = *record_;
  return {w.eqcoef.data(), w.eqrow.data(), w.eqcol.data(), w.mmnz, w.mmnz1, w.mmnz2, w.mmnz48, w.minmmnz};
}

int32_t lhs_workspace::enlargements() const { return record_ == nullptr ? 0 : record_->numnwalnz; }

workspace_views lhs_workspace::enlarge(int32_t n1, int32_t n2, std::string& errmes) {
  if (record_ == nullptr)
    stops::stop(stops::routine{"LUARRAYS"}, errmes, "E-No left-hand-side workspace", stops::error_class::program);
  mzmnz::allmnz("e", n1, n2, errmes);
  ++record_->numnwalnz;
  return views();
}

workspace_views lhs_workspace::rows_to_factor_length() {
  if (record_ != nullptr) record_->mmnz = record_->mmnz48;
  return views();
}

factor_arrays lhs_workspace::factor_arrays_of(int32_t m, int32_t n, int32_t ne, std::span<int32_t> keep,
                                              std::string& errmes) const {
  static constexpr stops::routine rname{"LUARRAYS"};
  if (record_ == nullptr) stops::stop(rname, errmes, "E-No left-hand-side workspace", stops::error_class::program);
  auto& w = *record_;
  if (m < 0 || n < 0) stops::stop(rname, errmes, "E-Negative M or N", stops::error_class::program);
  // A negative ne would become a huge size_t when JCN is cut to length.
  if (ne < 0 || ne > w.minmmnz)
    stops::stop(rname, errmes, "E-NE beyond the left-hand-side workspace", stops::error_class::program);
  factor_arrays f;
  f.layout = {m, n};
  // Compared in 64 bits, as 9N can overflow int32_t. With M = N = 100 the layout needs 1002
  // entries; keep_layout::allocated gives 1007, enough only while M <= N + 5.
  if (static_cast<int64_t>(keep.size()) < f.layout.needed())
    stops::stop(rname, errmes, "E-KEEP shorter than M+9N+2", stops::error_class::program);
  f.ne = ne;
  f.keep = keep;
  view_workspace(w, f);
  return f;
}

factor_arrays lhs_workspace::grow(const factor_arrays& f, bool trymore, int32_t newmin, bool& reallocnotdone,
                                  std::string& errmes) {
  if (record_ == nullptr)
    stops::stop(stops::routine{"LUARRAYS"}, errmes, "E-No left-hand-side workspace", stops::error_class::program);
  mzmnz::mzsvramnz("ma48bg", "fr", trymore, newmin, reallocnotdone, settings_, errmes);
  // The copy carries layout, ne and KEEP over; f itself keeps its old spans.
  factor_arrays grown = f;
  view_workspace(*record_, grown);
  return grown;
}

}  // namespace sparse_lu
