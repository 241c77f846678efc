// Allocator of module kvinc5's index-name table (the module's data is the record kvinc5,
// command_file/sim_settings.h).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

#include "command_file/sim_settings.h"

namespace kvinc5_alloc {
// Sets mmnin to max(1, n1) and allocates the index names once.
void allin(int32_t n1, std::string& errmes);
}  // namespace kvinc5_alloc
