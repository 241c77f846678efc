#include "linear_solve/lu_seconds.h"

#include "core/state_registry.h"
#include "files/elapsed_time.h"

lu_seconds_t lu_seconds;

lu_seconds_scope::lu_seconds_scope(double& total) : total_(total), start_(cpu_seconds()) {}
lu_seconds_scope::~lu_seconds_scope() { total_ += static_cast<double>(cpu_seconds() - start_); }

namespace {
const state_registry::registrar reg{state_registry::rank::linear_solve, "lu_seconds", [] { lu_seconds.reset(); }};
}  // namespace
