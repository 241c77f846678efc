// Checks of the sparse patterns that the structural routines (the transversal and the
// block triangular form) take from their callers, before any index or size of them is
// used. Each check returns the status text of the first fault it finds ("E-...", the
// caller stops with it under its own name and the class of an argument error), or an
// empty view when the arguments are sound. Nothing here stops or changes its arguments.
//
// Arrays are 1-based views: element 0 of each span is not read; entry i is at [i], so a
// span of a 1-based array of n entries has n + 1 elements. A caller passes the section
// that starts at entry k of a 1-based array a as a.subspan(k - 1).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace sparse_pattern {

// Whether a 1-based view holds entries 1..count (count >= 0).
bool holds(std::span<const int32_t> a, int64_t count);

// The lists of an n × n pattern stored back to back: list i is icn(ip(i)) ..
// icn(ip(i+1) - 1), the last list ends at icn(licn). Checks n, licn, the lengths of icn
// and ip, that ip(1) = 1, ip never decreases and ip(n) <= licn + 1, and that every index
// lies in 1..n and occurs at most once in its list.
std::string_view back_to_back_lists_fault(int32_t n, std::span<const int32_t> icn, int32_t licn,
                                          std::span<const int32_t> ip);

// The lists of an n × n pattern placed anywhere in icn: list i is icn(ip(i)) ..
// icn(ip(i) + lenr(i) - 1). Checks n, licn, the lengths of icn, ip and lenr, that every
// length is at least 0 and every non-empty list lies inside icn(1..licn), and that every
// index lies in 1..n.
std::string_view placed_lists_fault(int32_t n, std::span<const int32_t> icn, int32_t licn,
                                    std::span<const int32_t> ip, std::span<const int32_t> lenr);

}  // namespace sparse_pattern
