// The interface of the block routines being written on their own branches (temporary copy;
// replaced by theirs when they land).
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
namespace sparse_lu {
struct ma50b_hold {
  std::array<int32_t, 34> holdint{};
  std::array<float, 5> holdreal{};
};
void ma50bg(int32_t m, int32_t n, int32_t ne, int32_t job, std::span<const float> aa, std::span<const int32_t> irna,
            std::span<const int32_t> iptra, std::span<const float> cntl /*4*/, std::span<const int32_t> icntl /*7*/,
            std::span<int32_t> ip, std::span<const int32_t> iq, int32_t np, int32_t lfact, std::span<float> fact,
            std::span<int32_t> irnf, std::span<int32_t> iptrl, std::span<int32_t> iptru, std::span<float> w,
            std::span<int32_t> iw, std::span<int32_t> info /*7*/, float& rinfo, std::span<const bool> debg,
            ma50b_hold& hold, std::string& errmes, float& sgemm_seconds);
}
