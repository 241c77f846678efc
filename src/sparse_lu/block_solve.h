// The interface of the block routines being written on their own branches (temporary copy;
// replaced by theirs when they land).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
namespace sparse_lu {
void ma50c(int32_t m, int32_t n, std::span<const int32_t> icntl /*7*/, std::span<const int32_t> iq, int32_t np, bool trans,
           int32_t lfact, std::span<const float> fact, std::span<const int32_t> irnf, std::span<const int32_t> iptrl,
           std::span<const int32_t> iptru, std::span<const float> b, std::span<float> x, std::span<float> w,
           std::span<int32_t> info /*7*/, std::span<const bool> debg, int32_t trace_column);
}
