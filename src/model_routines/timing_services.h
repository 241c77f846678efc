// Upward calls of the formula frame to the main program's per-action CPU timing
// (registered by model_routines_register_hooks). An empty entry is skipped.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct timing_services_t {
  // At the start of an action of kind actp ("fm" a formula): the start value.
  void (*mzicpu1act)(std::string_view actp, double& startcpuvalue) = nullptr;
  // After it: records the time of action actno1 (actno2 0).
  void (*mzcpu1act)(std::string_view actp, double startcpuvalue, int32_t actno1, int32_t actno2,
                    std::string& errmes) = nullptr;

  void reset() { *this = timing_services_t{}; }
};
extern timing_services_t timing_services;
