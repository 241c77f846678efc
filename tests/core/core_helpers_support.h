// Former name of the core helper fixtures; the tests now use tests/support/ directly.
// Kept so that work in progress on these names still builds.
#pragma once
#include <string>
#include <utility>

#include "../support/capture.h"
#include "../support/run_state.h"
#include "../support/stops.h"

namespace core_test {
using kopa_test::expect_stop;
using fresh_run = kopa_test::run_state;
template <typename F>
std::string captured(F&& f) {
  return kopa_test::stdout_of(std::forward<F>(f));
}
}  // namespace core_test
