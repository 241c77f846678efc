// Capability summary: what this run of the program can do, one line per kind of action,
// continuing the banner's sentence "This run of the MERIX-generated program".

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_program/main_program.h"

// Prints one line for each kind of action with a positive count, then one for multi-step
// simulations, and falls back to a "no actions" line if nothing was listed. That last case stops
// the run when nacfat is set. Each line is fitted to 78 characters and loses its trailing blanks
// before output.
void wncdpd(int32_t unit, int32_t neqpg, int32_t tnumce, int32_t numeq, int32_t ndspg, int32_t nwrpg,
            int32_t naspg, int32_t ntrpg, bool skpsmd, bool pgdsim, bool nacfat, std::string& errmes) {
  static constexpr std::string_view rname = "WNCDPD";
  qd_callinfo::trace_scope trace(rname);
  const auto line = [&](const std::string& text) {
    qd_output::qd_to_out_1('u', unit, std::string(fixed_field::rtrim(fixed_field::fit(text, 78))));
  };
  bool any = skpsmd;
  if (skpsmd) {
    if (neqpg >= 1) {
      line(numeq == tnumce ? "     o can create the Equations file"
                           : "     o can create the Equations file (for the condensed system)");
    } else {
      // Nothing was listed after all, so the "no actions" line below stays possible.
      any = false;
    }
  } else if (neqpg > 0) {
    // A positive equation count without skpsmd is contradictory input, hence a program error and
    // not a user error.
    stops::stop(stops::routine{rname}, errmes, "E-SKPSMD problem", termination::error_class::program);
  }
  if (ndspg > 0) {
    line("     o can produce " + std::to_string(ndspg) + " DISPLAYs");
    any = true;
  }
  if (nwrpg > 0) {
    line("     o can carry out " + std::to_string(nwrpg) + " WRITEs");
    any = true;
  }
  if (naspg > 0) {
    line("     o can check " + std::to_string(naspg) + " ASSERTIONs");
    any = true;
  }
  if (ntrpg > 0) {
    line("     o can carry out " + std::to_string(ntrpg) + " TRANSFERs");
    any = true;
    // From here on a false pgdsim implies that there are no TRANSFERs, and the block below relies
    // on nothing else.
    if (!pgdsim) return;
  }
  if (ntrpg <= 0 && !pgdsim) {
    if (!any) {
      line("     o can carry out no actions (as yet)");
      // Decides whether a run with nothing to do is an error or is merely reported.
      if (nacfat) {
        line("\\\\n %% Stopping because are no actions to carry out.");
        stops::stop(stops::routine{rname}, errmes, "E-No actions to carry out", termination::error_class::user);
      }
    }
    return;
  }
  if (pgdsim) line("     o can carry out multi-step simulations");
}
