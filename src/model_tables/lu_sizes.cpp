// The LU start capacities: the record reset by the state registry, and the values read from the
// Command file's "start with MMNZ" statements.
#include "model_tables/lu_sizes.h"

#include <algorithm>
#include <cstdlib>

#include "command_file/qdcm.h"
#include "command_file/sim_settings.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"

// Turns the Command file's "start with MMNZ" statements into three starting sizes and keeps a
// global record of such sizes, which the state registry can put back to -1. The reader first marks
// the sizes as not given, takes whichever statements are present, then raises the sizes to agree
// with the LU routines in use and prints them. A last scan stops the run on a leftover "start
// with" statement. Results go back through the reference arguments, so the global record changes
// only if the caller passes its fields.
mzstmnz_t mzstmnz;

namespace {
const state_registry::registrar reg{state_registry::rank::model_tables, "mzstmnz", [] { mzstmnz.reset(); }};
}  // namespace

namespace {
constexpr std::string_view rname = "MZSNZ";

// The integer value (word 5) of the statement beginning with phrase, if there is one.
bool read_start_value(std::string_view phrase, int32_t& value, std::string& errmes) {
  bool found = false;
  std::string cval(1, ' ');
  int32_t ival = -1;
  float rval = -1.0f;
  cmpsc(phrase, 'i', 5, found, cval, ival, rval, errmes);
  // The caller's value is written only on a match, so the -1 set beforehand still means "not
  // given".
  if (found) value = ival;
  return found;
}
}  // namespace

void mzsnz(std::string_view caller, bool use48, int32_t& stmnz, int32_t& stmnz1, int32_t& stmnz2,
           std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const bool yl = caller == "yl";
  if (caller != "mz" && caller != "kv" && !yl)
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected CALLER: " + std::string(caller),
                         termination::error_class::program);
  // This has to come before the early return below, so that a run without a Command file hands
  // back -1 in all three.
  stmnz = stmnz1 = stmnz2 = -1;
  bool iscmdf = false;
  qdcmdf(iscmdf, errmes);
  if (!iscmdf) return;

  const bool found2 = !yl && read_start_value("start with MMNZ2 =", stmnz2, errmes);
  const bool found1 = read_start_value("start with MMNZ1 =", stmnz1, errmes);
  const bool found0 = read_start_value("start with MMNZ =", stmnz, errmes);
  // MMNZ is also a lower bound for MMNZ1: with MMNZ=500 and MMNZ1=300, stmnz1 becomes 500.
  if (found0) stmnz1 = std::max(stmnz1, stmnz);

  if (found0 || found1 || found2) {
    const bool orig = mz48or.use48orig;
    if (found2) {
      if (orig) {
        qd_output::qd_to_out('t', 0,
                             "\\\\n(Ignoring \"start with mmnz2\" statement since are using original MA48 routines.)");
        stmnz2 = std::max(stmnz, stmnz1);
      }
    } else {
      // Without an MMNZ2 statement the size is derived here, before stmnz is raised below. With
      // use48, MMNZ=500, MMNZ1=800 and use48orig off, stmnz2 is 500, while stmnz and stmnz1 both
      // end at 800.
      stmnz2 = use48 ? stmnz : stmnz1;
      if (orig) stmnz2 = std::max(stmnz, stmnz1);
    }
    if (use48) {
      stmnz = stmnz1 = std::max(stmnz, stmnz1);
    } else {
      // Without MA48 it is MMNZ1 and MMNZ2 that must agree, and stmnz keeps its own value.
      stmnz1 = stmnz2 = std::max(stmnz1, stmnz2);
    }
    const std::string head = mzmemwf.nzshm && !yl ? "\\\\n (Will start with MMNZ=" : "\\\\n (Starting with MMNZ=";
    if (yl)
      qd_output::qd_to_out('t', 0, head, std::to_string(stmnz), ", MMNZ1=", std::to_string(stmnz1), ".)");
    else
      qd_output::qd_to_out('t', 0, head, std::to_string(stmnz), ", MMNZ1=", std::to_string(stmnz1), ", MMNZ2=",
                           std::to_string(stmnz2), ".)");
  }

  // Every other "start with" statement is an error.
  int32_t number = 0;
  cmgnck("start with", number, errmes);
  if (number > 0) {
    // The sign of the entry is dropped before it serves as a position.
    const int32_t start = std::abs(qdcm::state.cmst[static_cast<size_t>(number)]);
    cmsep("sm", number, start + 1, errmes);
    qd_output::qd_to_out('t', 0, "\\\\n Unexpected statement.");
    stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected \"start with\" statement",
                         termination::error_class::user);
  }
}
