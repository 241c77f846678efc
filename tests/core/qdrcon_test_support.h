// Former name of the run-control store fixtures; the tests now use core_fixtures.h and
// tests/support/ directly. Kept so that work in progress on these names still builds.
#pragma once
#include "core_fixtures.h"

namespace h3_support {
using kopa_test::outcome;
using kopa_test::read_lines;
using kopa_test::run_captured;
using runtime_fixture = core_test::runtime_fixture;
// Context of the error stop under which it returns to its caller.
constexpr const char* returning_context = "mzkven1clos";
}  // namespace h3_support
