// Fresh run state without the test framework, for the test fixtures and the benchmarks
// alike: every shared record as a new process has it (the state registry resets them all)
// and the run-control store as the start-up sets it; the pauses between tries do not wait.
#pragma once
#include <cstdint>
#include <string>

#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "files/system_services.h"

namespace kopa_test {

// The run-control store as the start-up sets it: the defaults, then not silent.
inline void set_startup_store(int32_t program_version = 41000) {
  qdrcon_startup_defaults(program_version);
  std::string errmes;
  qdssil(false, errmes);
}

// The pauses of the file layer's tries (whole seconds) do not wait in tests.
inline void no_pauses() {
  qdjobs::sleeper = [](int32_t) {};
}

inline void fresh_run() {
  state_registry::reset_all();
  set_startup_store();
  no_pauses();
}

}  // namespace kopa_test
