#include "core/mzdebg.h"

namespace mzdebg {

std::array<bool, number_of_debug_options + 1> debg{};

void reset_for_tests() { debg.fill(false); }

}  // namespace mzdebg
