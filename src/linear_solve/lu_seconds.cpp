#include "linear_solve/lu_seconds.h"

#include <ctime>

#include "core/state_registry.h"

lu_seconds_t lu_seconds;

namespace {
// The process's processor seconds in double precision: the program's own single-precision
// reading would round short intervals late in a long run.
double process_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
}  // namespace

lu_seconds_scope::lu_seconds_scope(double& total) : total_(total), start_(process_seconds()) {}
lu_seconds_scope::~lu_seconds_scope() { total_ += process_seconds() - start_; }

namespace {
const state_registry::registrar reg{state_registry::rank::linear_solve, "lu_seconds", [] { lu_seconds.reset(); }};
}  // namespace
