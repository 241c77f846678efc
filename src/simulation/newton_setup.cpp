/*
 * Settles what one pass does through a chain of early returns whose order matters: no Newton
 * simulation, wrong method, preliminary pass, no step, and last a real Newton step. Only that last
 * path, fed by the settings or by the user's answers, can choose correction passes and so raise
 * the caller's npassa. Nothing is kept between calls.
 */
#include "simulation/newton_setup.h"

#include <algorithm>

#include "core/core_services.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "files/prompts.h"

namespace newton_setup {

namespace {

// The user's choice for this step: the shocks, then the corrections that follow.
void ask(newton_pass& p, std::string& errmes) {
  qd_output::qd_to_out('t', 0, "\\\\n Do you want to\\\\n    give the usual shocks                        [u] or");
  qd_output::qd_to_out('t', 0, "    add a Newton correction to the usual shocks  [c], or");
  std::string answer(1, ' ');
  ansck(answer, "uc", errmes);
  p.newtan = answer[0];
  qd_output::qd_to_out('t', 0, "\\\\n How many (if any) subsequent Newton corrections do you want?");
  qdinnt(p.newtca, errmes);
  // A negative answer counts as no corrections, so the caller's npassa cannot shrink.
  p.newtca = std::max(p.newtca, 0);
}

}  // namespace

newton_pass mznewt(const newton_settings& settings, bool isextp, bool doeq, bool usenwt, int32_t kstepa,
                   int32_t& npassa, std::string_view method, int32_t kmstsl, int32_t nmstsl, bool prelim, bool pgdsim,
                   std::string& errmes) {
  qd_callinfo::trace_scope trace("MZNEWT");
  newton_pass p;
  // Tested before the method, so a run without Newton's method may use any solution method.
  if (!pgdsim || !usenwt) {
    p.newtan = 'u';
    return p;
  }
  if (fixed_field::rtrim(method) != "euler") {
    qd_output::qd_to_out('t', 0, "\\\\n For Newton solution, you must select Newton's  method or Euler's method.");
    if (core_services.manreftt) core_services.manreftt("qdd3.7.5", "[See section 7.5 of QDD-3.]", errmes);
    stops::stop(stops::routine{"MZNEWT"}, errmes, "E - Newton solution needs Euler method", stops::error_class::user);
  }
  if (prelim) {
    p.newtan = 'u';
    return p;
  }
  if (isextp || kmstsl > nmstsl || !doeq) {
    p.dostep = false;
    p.newtan = 'n';
    return p;
  }
  if (settings.nwtask) {
    ask(p, errmes);
  } else {
    p.newtan = settings.nwtucd;
    // Compared with npassa before it grows below. With the default settings, kstepa 3 and npassa 3
    // give 2 + 4 = 6 corrections and npassa 9; kstepa 1 and npassa 3 give 2 and npassa 5.
    p.newtca = settings.nwtcad + (kstepa == npassa ? settings.nwtext : 0);
  }
  npassa += p.newtca;
  return p;
}

}  // namespace newton_setup
