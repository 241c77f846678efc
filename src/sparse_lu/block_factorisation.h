// The block factorisation: the LU factors of one diagonal block, with row and
// column permutations, following the pivot order the analysis recommends. The
// first NP pivot columns are factorised left-looking in packed sparse form (the
// pattern of each column found by a depth-first search through the earlier L
// columns, threshold pivoting that prefers the recommended row order); the
// remaining columns form a reduced matrix that is finished in full storage by a
// dense kernel.
//
// When the factor storage runs out the call suspends: it saves its position in
// the caller's ma50b_hold, returns status 11 with the LFACT it needs in
// holdint[32], and the next call, after the caller has lengthened FACT and IRNF
// in place, moves the tail up and carries on. Arrays are 1-based: entry k is
// element k - 1 of its span. Fatal conditions stop the run (caller "MA50BG");
// numerical outcomes go in INFO. Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace sparse_lu {

struct ma50b_hold {                   // the saved state of a suspended call
  std::array<int32_t, 34> holdint{};  // HOLDINT50B(1 .. 34): element k-1
  std::array<float, 5> holdreal{};    // HOLDREAL50B(1 .. 5)
};

// JOB 1 factorise, 2 refactorise with the previous pivot sequence and pattern,
// 3 as 1 with the recommended row order rebuilt from the previous factors. The
// dense kernel's sgemm time is added to sgemm_seconds.
void ma50bg(int32_t m, int32_t n, int32_t ne, int32_t job, std::span<const float> aa, std::span<const int32_t> irna,
            std::span<const int32_t> iptra, std::span<const float> cntl /*4*/, std::span<const int32_t> icntl /*7*/,
            std::span<int32_t> ip, std::span<const int32_t> iq, int32_t np, int32_t lfact, std::span<float> fact,
            std::span<int32_t> irnf, std::span<int32_t> iptrl, std::span<int32_t> iptru, std::span<float> w,
            std::span<int32_t> iw, std::span<int32_t> info /*7*/, float& rinfo, std::span<const bool> debg,
            ma50b_hold& hold, std::string& errmes, float& sgemm_seconds);

}  // namespace sparse_lu
