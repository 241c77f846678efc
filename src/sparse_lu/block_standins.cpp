// A temporary stand-in of the block engine, which is being written on its own branch; it
// ends the program if called. Replaced when that branch lands.
#include <cstdlib>
#include "sparse_lu/block_factorisation.h"
namespace sparse_lu {
void ma50bg(int32_t, int32_t, int32_t, int32_t, std::span<const float>, std::span<const int32_t>,
            std::span<const int32_t>, std::span<const float>, std::span<const int32_t>,
            std::span<int32_t>, std::span<const int32_t>, int32_t, int32_t, std::span<float>,
            std::span<int32_t>, std::span<int32_t>, std::span<int32_t>, std::span<float>,
            std::span<int32_t>, std::span<int32_t>, float&, std::span<const bool>,
            ma50b_hold&, std::string&, float&) { std::abort(); }
}
