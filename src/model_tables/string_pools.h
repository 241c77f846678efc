// The byte pools of the string-valued coefficients (type 's'): kvinc4.chcsmem for those
// that are not post-simulation coefficients, psimmod2.chcsmemps for the post-simulation
// ones. Every element of coefficient c is cschlen(c) bytes, value left-aligned and
// blank-padded, no terminator; the elements lie in column-major order of their argument
// positions in one block that starts at pool byte cschwkst(c).
//
// Pool actions (one character): 'p' first allocation (an allocated pool stops, class
// 24200, status 5014); 'd' again at the new size, contents lost (an unallocated pool
// stops, class 24300, status 1); '?' only when the pool is missing or smaller, contents
// lost. After 'd' and an allocating '?' every string-valued coefficient of the pool is
// marked allocated. Element positions are checked against their set sizes and all
// offsets are 64-bit.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kvinc4_pools {
void allchcsmem(std::string_view action, int64_t n1, std::string& errmes);
}  // namespace kvinc4_pools

namespace psimmod2_pools {
void allchcsmemps(std::string_view action, int64_t n1, std::string& errmes);

// 0-based byte offset of element argarray(1..csnind) from the start of the block of
// string-valued coefficient csno.
void getoffset1vchcs(int32_t csno, const std::array<int32_t, 7>& argarray, int64_t& thisoffset,
                     std::string& errmes);
// Copies element argarray of coefficient csno into output from 1-based position
// outputstartpos on; outputendpos is the last position written.
void get1vchcs(int32_t csno, const std::array<int32_t, 7>& argarray, std::span<char> output,
               int64_t outputstartpos, int64_t& outputendpos, std::string& errmes);
// Stores inputstrlength bytes of input from 1-based position inputstartpos as element
// argarray of coefficient csno: cut to the element's length, blank-padded when shorter.
void put1vchcs(int32_t csno, const std::array<int32_t, 7>& argarray, std::span<const char> input,
               int64_t inputstartpos, int64_t inputstrlength, std::string& errmes);
}  // namespace psimmod2_pools

namespace string_pools {
// The pool that holds coefficient csno (by its post-simulation flag) and its size.
std::span<char> pool_of(int32_t csno);
}  // namespace string_pools
