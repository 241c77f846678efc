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
  check_grower_action(rname, action, errmes);
  // A table is never shrunk nor re-allocated without need.
  if (!action_is(action, "p") && tables.mmnst >= desval) return;
  const int32_t oldval = tables.mmnst;
  model_tables::grow(rname, action, desval, minval, tables.mmnst, errmes, tables.stnam, tables.stszub, tables.stnamedby,
                     tables.stszst, tables.stadd, tables.stelst, tables.stszcn, tables.stelfn, tables.stelhd,
                     tables.sttp, tables.stpostsim, tables.stiscn, tables.stiecn, tables.stisin, tables.stiein,
                     tables.stistm, tables.stlb);
  // Rows not copied back are named by the user.
  const int32_t kept = action_is(action, "d") ? std::clamp(oldval, 0, tables.mmnst) : 0;
  for (int32_t i = kept + 1; i <= tables.mmnst; ++i) tables.stnamedby(i) = "u";
}

void allst(std::string_view action, int32_t n1, std::string& errmes) {
  const int32_t n = std::max(n1, 1);
  wnalst(action, n, n, errmes);
  model_tables::program_side("ALLST", action, tables.mmnst, errmes, tables.ssz, tables.stist, tables.stelstorig);
}

void wnalss(std::string_view action, int32_t desval, int32_t minval, std::string& errmes) {
  constexpr std::string_view rname = "WNALSS";
  check_grower_action(rname, action, errmes);
  if (!action_is(action, "p") && tables.mmnss >= desval) return;
  model_tables::grow(rname, action, desval, minval, tables.mmnss, errmes, tables.ssltsn, tables.ssbgsn, tables.ssenfn,
                     tables.sstp, tables.ssenhd, tables.sspostsim);
}

void allss(std::string_view action, int32_t n1, std::string& errmes) {
  constexpr std::string_view rname = "ALLSS";
  const int32_t n = std::max(n1, 1);
  wnalss(action, n, n, errmes);
  if (action_is(action, "d"))
    model_tables::free_all(rname, errmes, tables.ssios, tables.ssmpst);
  else if (!action_is(action, "p")) model_tables::unexpected_action(rname, errmes);
  if (tables.ssios.allocated() || tables.ssmpst.allocated()) model_tables::allocation_failed(rname, errmes);
  // One entry more than the subsets: the end of the last map. 64-bit, so it always counts.
  const int64_t nmap = static_cast<int64_t>(tables.mmnss) + 1;
  if (!tables.ssios.try_allocate(tables.mmnss) || !tables.ssmpst.try_allocate(nmap)) {
    tables.ssios.release();
    tables.ssmpst.release();
    model_tables::allocation_failed(rname, errmes);
  }
}

bool stispostsim(int32_t setno, std::string& errmes) {
  constexpr std::string_view rname = "STIsPostsim";
  if (setno < 1 || setno > tables.stpostsim.size())
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Set number out of range: " + std::to_string(setno),
                         termination::error_class::program);
  const std::string& letter = tables.stpostsim(setno);
  if (letter == "y") return true;
  if (letter == "n") return false;
  stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected STPOSTSIM for small set: " + letter,
                       termination::error_class::program);
}

void setupeladi8(std::string& errmes) {
  tables.eladi8.release();
  if (!tables.eladi8.try_allocate(tables.mmnst)) model_tables::allocation_failed("SetupELADI8", errmes);
  const int64_t n = std::min<int64_t>({tables.numst, tables.mmnst, tables.stadd.size()});
  for (int64_t i = 1; i <= n; ++i) tables.eladi8(i) = tables.stadd(i);
}

void dealleladi8(std::string& /*errmes*/) { tables.eladi8.release(); }

}  // namespace wnmzcom1
