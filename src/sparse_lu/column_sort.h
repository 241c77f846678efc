// Two small helpers of the sparse routines: the in-place sort of a coordinate-form matrix
// into column order (mc20a) and the machine constants in single and double precision
// (fd05a, fd05ad).
//
// Arrays are 1-based as the routines' argument lists have them: entry k is element k - 1
// of the span.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace sparse_lu {

// Sorts the maxa entries (a, inum, jnum) into column order in place, in time of order
// maxa and without workspace; the column of entry k is jnum(k) + jdisp. On return jptr(j)
// is the position of the first entry of column j (a column without entries gets the start
// of the next), and every jnum(k) equals -jdisp. Within a column the entries keep no row
// order. Spans shorter than maxa or nc, and a column outside 1 .. nc, stop the run before
// anything moves.
void mc20a(int32_t nc, int32_t maxa, std::span<float> a, std::span<int32_t> inum, std::span<int32_t> jptr,
           std::span<int32_t> jnum, int32_t jdisp, std::string& errmes);

// Machine constant inum (1 .. 5): 1 the smallest e with 1 + e > 1, 2 the smallest e with
// 1 - e < 1, 3 the smallest positive (subnormal) number, 4 the smallest positive number of
// full precision, 5 the largest finite number. Any other inum prints one line on standard
// output and ends the program at once with exit status 0.
float fd05a(int32_t inum);
double fd05ad(int32_t inum);

}  // namespace sparse_lu
