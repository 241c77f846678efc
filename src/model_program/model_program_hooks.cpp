/*
 * Connects timing_services to action_timing with two adapters that hand their arguments straight
 * on.
 */
#include "model_program/model_program_hooks.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "kopa/timing_services.h"
#include "model_program/action_timing.h"

void model_program_register_hooks() {
  timing_services.mzicpu1act = [](std::string_view actp, double& startcpuvalue) {
    // This hook has no status argument, so a local 70-character field receives the status
    // mzicpu1act wants.
    std::string e(70, ' ');
    action_timing::mzicpu1act(actp, startcpuvalue, e);
  };
  timing_services.mzcpu1act = [](std::string_view actp, double startcpuvalue, int32_t actno1, int32_t actno2,
                                 std::string& errmes) {
    action_timing::mzcpu1act(actp, startcpuvalue, actno1, actno2, errmes);
  };
}
