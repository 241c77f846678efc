// The analysis of the left-hand-side matrix before its factorisation (MA48A's argument
// list): the entries are sorted by columns, matched by a maximum transversal, permuted to
// block triangular form (runs of 1 x 1 blocks merged into triangular blocks), rearranged
// by blocks, and each non-triangular diagonal block gets its pivot sequence from the
// pivot search. Between the steps of a simulation the transversal, the block order and
// the pivot sequences are kept in the record ma48mod and reused while they still fit the
// new pattern and no state change intervened; a saved transversal is verified against
// the new pattern before it is used, and a saved one that does not fit gives a fresh
// analysis.
//
// Arrays: a, irn, jcn and keep are the caller's 1-based arrays as in
// sparse_lu/factor_storage.h (entry k is element k - 1 of its span); the saved records
// and lindepj are 1-based std::vectors of size count + 1, element 0 unused.
// Every routine here stops on failure: arrays shorter than the sizes the caller gives
// stop the run as an internal error. Arguments the published routine refuses are
// returned in INFO(1) instead.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "sparse_lu/factor_storage.h"

namespace ma48mod {

// What one analysis keeps for the next.
struct ma48mod_t {
  std::vector<int32_t> diag_perm;     // for each row 1..n its matched column (empty: none yet)
  std::vector<int32_t> strong_perm;   // node at each position 1..n of the block order (empty: none yet)
  std::vector<int32_t> block_starts;  // first position of blocks 1..nblock_save
  int32_t nblock_save = 0;
  void reset() { *this = ma48mod_t{}; }
};
extern ma48mod_t ma48mod_vars;

// Analyses the m x n matrix of ne entries given in coordinate form in a(1..ne),
// irn(1..ne), jcn(1..ne) (m = n in this system); la is the usable length of a and irn.
// job must be 1, 2 or 3. On return info(1) holds the status (0 success, positive a
// warning, negative an error: -1 m or n < 1, -2 ne < 1, -3 la < 2 ne, -4 structurally
// singular, -6 job out of range); after a success keep, irn and jcn hold the
// permutations, the rearranged pattern and the block table, and a(1..ne) the values as
// given. lindepj, empty on entry, receives the linearly dependent columns of the first
// numerically singular block in unpermuted column numbers. Reads and writes the records
// ma48mod and m_ma50flo and reads cplog9.
void ma48a_clean(int32_t m, int32_t n, int32_t ne, int32_t job, int32_t la, std::span<float> a,
                 std::span<int32_t> irn, std::span<int32_t> jcn, std::span<int32_t> keep,
                 const sparse_lu::ma48_controls& controls, sparse_lu::ma48_info& info, std::vector<int32_t>& lindepj);

}  // namespace ma48mod
