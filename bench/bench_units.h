// A benchmark's run state: every record reset, the files' hooks and the run-control
// defaults in place, and a new unit for a file of its own.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "files/files_hooks.h"
#include "files/units.h"

namespace bench_units {

inline void fresh_state() {
  state_registry::reset_all();
  files_register_hooks();
  qdrcon_startup_defaults(0);
}

// A fresh state and a new unit named `name` (the unit table begun, messages silenced).
inline int32_t fresh_unit(std::string name) {
  fresh_state();
  std::string errmes;
  int32_t u = 0;
  qduni2("begin", u, std::string_view(), errmes);
  qdssil(true, errmes);
  u = 0;
  qduni2("new", u, name, errmes);
  if (u == 0) throw std::runtime_error("no unit: " + errmes);
  return u;
}

}  // namespace bench_units
