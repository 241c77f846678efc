#include "linear_solve/lu_seconds.h"

#include <ctime>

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
