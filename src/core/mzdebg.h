// Debug options (module mzdebg): flags 1 to 400, all off at start, switched on by the
// Command-file statement "debug options = ... ;" and "-deb=" on the command line. A
// routine tests its flag by number before printing extra detail.
#pragma once
#include <array>
#include <cstdint>

namespace mzdebg {

constexpr int32_t number_of_debug_options = 400;

// debg[n] for n = 1 .. 400; element 0 is unused.
extern std::array<bool, number_of_debug_options + 1> debg;

// All flags off (for tests).
void reset_for_tests();

}  // namespace mzdebg
