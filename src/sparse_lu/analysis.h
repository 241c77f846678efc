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

#include "command_file/sim_settings.h"
#include "sparse_lu/factor_storage.h"
#include "sparse_lu/pivot_search.h"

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

}  // namespace ma48mod

namespace sparse_lu {

// One diagonal block of the block table.
struct analysis_block {
  int32_t first = 0, order = 0;
  bool triangular = false;
  int32_t last() const { return first + order - 1; }
};

// The work vectors of the analysis, kept by the caller between the calls of one run. Every
// array is 1-based with element 0 unused; each call sizes what it uses, and a vector keeps
// its storage for the next call.
struct lu_analysis {
  int32_t n = 0;
  // The distinct rows of column j at rows(colptr(j)) .. rows(colptr(j + 1) - 1) (back to
  // back, as the transversal takes them), their lengths in lens and the summed values of
  // their duplicates in vals.
  std::vector<int32_t> colptr, lens, rows;
  std::vector<float> vals;
  std::vector<int32_t> slot_of;  // given entry k -> its list position, 0 when out of range
  int32_t nz = 0;
  std::vector<int32_t> matched;  // row -> matched column, 0 when unmatched
  std::vector<int32_t> order;    // block triangular order: node (row) at each position
  std::vector<int32_t> starts;   // first position of each block of that order
  int32_t nstrong = 0;
  std::vector<analysis_block> blocks;                   // the block table (merged blocks)
  std::vector<int32_t> pos_of_row, col_at;              // block triangular permutations
  std::vector<int32_t> final_pos_of_row, final_col_at;  // composed with the block searches
  // One block in block-local column-start form, kept from block to block.
  std::vector<int32_t> block_rows, block_starts, block_ip;
  std::vector<float> block_vals;
  // Scratch of the single steps: the column lists' sort, the block order's search, the
  // rearrangement.
  std::vector<int32_t> given, next, mark, first, listed_at;
  std::vector<int32_t> node_start, node_len, strong_iw, block_of;
  std::vector<int32_t> position, block_of_pos;
  // The pivot search of one block: its vectors and its work state.
  ma50flo_types::block_vectors search_vectors;
  pivot_search_work search;

  // The heap bytes the analysis's own vectors hold, the scratch of the single steps
  // included (the search's vectors not counted: the block interface counts them).
  int64_t held_bytes() const;
};

// The pivot-reuse state an analysis reads and leaves for the next: the saved transversal
// and block order, the search settings with the saved pivot sequences, and whether a state
// change happened in the previous step (then nothing saved is reused).
struct reuse_state {
  ma48mod::ma48mod_t& order;
  m_ma50flo_t& search;
  bool state_changed = false;
};

}  // namespace sparse_lu

namespace ma48mod {

// Analyses the m x n matrix of ne entries given in coordinate form in a(1..ne),
// irn(1..ne), jcn(1..ne) (m = n in this system); la is the usable length of a and irn.
// job must be 1, 2 or 3. On return info(1) holds the status (0 success, positive a
// warning, negative an error: -1 m or n < 1, -2 ne < 1, -3 la < 2 ne, -4 structurally
// singular, -6 job out of range); after a success keep, irn and jcn hold the
// permutations, the rearranged pattern and the block table, and a(1..ne) the values as
// given. lindepj, empty on entry, receives the linearly dependent columns of the first
// numerically singular block in unpermuted column numbers. work holds the work vectors;
// reuse is read and left for the next analysis.
void ma48a_clean(int32_t m, int32_t n, int32_t ne, int32_t job, int32_t la, std::span<float> a,
                 std::span<int32_t> irn, std::span<int32_t> jcn, std::span<int32_t> keep,
                 const sparse_lu::ma48_controls& controls, sparse_lu::ma48_info& info, std::vector<int32_t>& lindepj,
                 sparse_lu::lu_analysis& work, const sparse_lu::reuse_state& reuse);

}  // namespace ma48mod
