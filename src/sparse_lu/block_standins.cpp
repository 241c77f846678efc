// Temporary stand-ins of the block engine and the block solver, which are being written on
// their own branches; they end the program if called. Replaced when those land.
#include <cstdlib>
#include "sparse_lu/block_factorisation.h"
#include "sparse_lu/block_solve.h"
namespace sparse_lu {
void ma50bg(int32_t, int32_t, int32_t, int32_t, std::span<const float>, std::span<const int32_t>,
            std::span<const int32_t>, std::span<const float>, std::span<const int32_t>,
            std::span<int32_t>, std::span<const int32_t>, int32_t, int32_t, std::span<float>,
            std::span<int32_t>, std::span<int32_t>, std::span<int32_t>, std::span<float>,
            std::span<int32_t>, std::span<int32_t>, float&, std::span<const bool>,
            ma50b_hold&, std::string&, float&) { std::abort(); }
void ma50c(int32_t, int32_t, std::span<const int32_t>, std::span<const int32_t>, int32_t, bool,
           int32_t, std::span<const float>, std::span<const int32_t>, std::span<const int32_t>,
           std::span<const int32_t>, std::span<const float>, std::span<float>, std::span<float>,
           std::span<int32_t>, std::span<const bool>, int32_t) { std::abort(); }
}
