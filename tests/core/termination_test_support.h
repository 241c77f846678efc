// Former name of the stop fixtures; the tests now use core_fixtures.h and tests/support/
// directly. Kept so that work in progress on these names still builds.
#pragma once
#include "core_fixtures.h"

namespace h4_support {
using kopa_test::count_lines;
using kopa_test::line_index;
using kopa_test::outcome;
using kopa_test::read_lines;
using kopa_test::run_captured;
namespace file_layer = core_test::file_layer;
using stop_fixture = core_test::stop_fixture;
}  // namespace h4_support
