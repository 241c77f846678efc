/*
 * Fills the entries of three service records with the addresses of shared routines and two small
 * lambdas, so that code holding only a record can call up into this area.
 */
#include "model_routines/model_routines_hooks.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "coefficients/coefficient_services.h"
#include "model_program/action_timing.h"
#include "model_routines/coefficient_pointers.h"
#include "model_routines/postsim_flags.h"
#include "model_routines/timing_services.h"
#include "model_tables/postsim_services.h"

// Plain assignments: a second call sets the same entries again.
void model_routines_register_hooks() {
  postsim_services.wnsstp = ::wnsstp;
  postsim_services.wnscsp = ::wnscsp;
  postsim_services.wnsssp = ::wnsssp;
  coefficient_services.mzctp = ::mzctp;
  coefficient_services.mzal1c = ::mzal1c;
  coefficient_services.mzcuvtv = ::mzcuvtv;
  coefficient_services.mzda1c = ::mzda1c;
  coefficient_services.mzutp = ::mzutp;
  coefficient_services.mzvtp = ::mzvtp;
  timing_services.mzicpu1act = [](std::string_view actp, double& startcpuvalue) {
    // The entry has no message argument but the timing routine takes one, so a local string of 70
    // blanks stands in, and any text written to it ends with the call.
    std::string e(70, ' ');
    action_timing::mzicpu1act(actp, startcpuvalue, e);
  };
  timing_services.mzcpu1act = [](std::string_view actp, double startcpuvalue, int32_t actno1, int32_t actno2,
                                 std::string& errmes) {
    // Here the caller's own errmes is passed on, so a message set by the routine reaches the
    // caller.
    action_timing::mzcpu1act(actp, startcpuvalue, actno1, actno2, errmes);
  };
}
