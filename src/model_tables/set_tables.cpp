// The growers and allocators of the set and subset columns (an unknown action stops first), the
// postsim test of a set, and the 64-bit copy of the element addresses.
#include <algorithm>

#include "core/fixed_field.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"

namespace wnmzcom1 {

using model_tables::action_is;

namespace {

// An unrecognised action word stops before anything changes.
void check_grower_action(std::string_view rname, std::string_view action, std::string& errmes) {
  if (!action_is(action, "p") && !action_is(action, "d") && !action_is(action, "dnc"))
    model_tables::unexpected_action(rname, errmes);
}

}  // namespace

void wnalst(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  constexpr std::string_view rname = "WNALST";
  auto& t = tables;
  check_grower_action(rname, action, errmes);
  // A table is never shrunk nor re-allocated without need.
  if (!action_is(action, "p") && t.mmnst >= desval) return;
  const int32_t oldval = t.mmnst;
  model_tables::grow(rname, action, desval, minval, t.mmnst, errmes, t.stnam, t.stszub, t.stnamedby, t.stszst,
                     t.stadd, t.stelst, t.stszcn, t.stelfn, t.stelhd, t.sttp, t.stpostsim, t.stiscn, t.stiecn,
                     t.stisin, t.stiein, t.stistm, t.stlb);
  // Rows not copied back are named by the user.
  const int32_t kept = action_is(action, "d") ? std::clamp(oldval, 0, t.mmnst) : 0;
  for (int32_t i = kept + 1; i <= t.mmnst; ++i) t.stnamedby(i) = "u";
}

void allst(std::string_view action, int32_t n1, std::string& errmes) {
  const int32_t n = std::max(n1, 1);
  wnalst(action, n, n, errmes);
  auto& t = tables;
  model_tables::program_side("ALLST", action, t.mmnst, errmes, t.ssz, t.stist, t.stelstorig);
}

void wnalss(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  constexpr std::string_view rname = "WNALSS";
  auto& t = tables;
  check_grower_action(rname, action, errmes);
  if (!action_is(action, "p") && t.mmnss >= desval) return;
  model_tables::grow(rname, action, desval, minval, t.mmnss, errmes, t.ssltsn, t.ssbgsn, t.ssenfn, t.sstp,
                     t.ssenhd, t.sspostsim);
}

void allss(std::string_view action, int32_t n1, std::string& errmes) {
  constexpr std::string_view rname = "ALLSS";
  const int32_t n = std::max(n1, 1);
  wnalss(action, n, n, errmes);
  auto& t = tables;
  if (action_is(action, "d")) model_tables::free_all(rname, errmes, t.ssios, t.ssmpst);
  else if (!action_is(action, "p")) model_tables::unexpected_action(rname, errmes);
  if (t.ssios.allocated() || t.ssmpst.allocated()) model_tables::allocation_failed(rname, errmes);
  // One entry more than the subsets: the end of the last map. 64-bit, so it always counts.
  const int64_t nmap = static_cast<int64_t>(t.mmnss) + 1;
  if (!t.ssios.try_allocate(t.mmnss) || !t.ssmpst.try_allocate(nmap)) {
    t.ssios.release();
    t.ssmpst.release();
    model_tables::allocation_failed(rname, errmes);
  }
}

bool stispostsim(int32_t setno, std::string& errmes) {
  constexpr std::string_view rname = "STIsPostsim";
  auto& t = tables;
  if (setno < 1 || setno > t.stpostsim.size())
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Set number out of range: " + std::to_string(setno),
                         termination::error_class::program);
  const std::string& letter = t.stpostsim(setno);
  if (letter == "y") return true;
  if (letter == "n") return false;
  stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected STPOSTSIM for small set: " + letter,
                       termination::error_class::program);
}

void setupeladi8(std::string& errmes) {
  auto& t = tables;
  t.eladi8.release();
  if (!t.eladi8.try_allocate(t.mmnst)) model_tables::allocation_failed("SetupELADI8", errmes);
  const int64_t n = std::min<int64_t>({t.numst, t.mmnst, t.stadd.size()});
  for (int64_t i = 1; i <= n; ++i) t.eladi8(i) = t.stadd(i);
}

void dealleladi8(std::string& /*errmes*/) { tables.eladi8.release(); }

}  // namespace wnmzcom1
