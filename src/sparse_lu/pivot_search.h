// The threshold Markowitz pivot search of one square diagonal block: columns in chains by
// their live length, searched shortest first; a pivot passes when its magnitude reaches u
// times the largest entry of its column, and the smallest Markowitz cost wins; columns
// that become dense are screened out to the dense remainder; the previous step's sequence
// is reused pivot by pivot while it stays acceptable; numerically zero columns are
// reported. The results are orders only.
//
// m_ma50flo::ma50_flo is the entry: it reads the settings and the block's saved pivot
// sequence from the record m_ma50flo (command_file/sim_settings.h) that its caller hands
// in and writes them back; below it the work state lives in pivot_search_work.
//
// Indexing as in pivot_vectors.h: ip (rows) and iq (positions) have size count + 1,
// element 0 unused. Block arrays in column-start form (row numbers, values, column
// starts) are 0-based spans holding the k-th entry at k-1; their numbers are 1-based.
//
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "command_file/sim_settings.h"
#include "sparse_lu/pivot_vectors.h"

namespace sparse_lu {

// The search settings of one block, taken from m_ma50flo at the entry.
struct search_settings {
  float lu_eps_col = 0.05f;
  int32_t lu_max_col_dense = 45000;
  int32_t lu_max_search = 256;
  float lu_reuse_u = -1.0f;
  bool attempt_reuse = false;
};

// The dormant tail of a chain: its nodes from `first` to the chain's last were all passed
// over (and moved to the tail) at their last visit, so a later search whose bound lies
// below their least minc passes over all of them at once. `min` is their least minc,
// exactly, held by `at_min` of them; a node belongs to it while its tag equals `tag`
// (tags are never reused; 0: the chain has no dormant tail).
struct dormant_tail {
  int32_t first = 0, min = 0, at_min = 0;
  int64_t tag = 0;
};

// An equal run of a chain: consecutive nodes of one minc that a search passed over in
// place (their minc equal to the bound, an exact ratio already found). While none of them
// leaves the chain, is moved or examined, a later search under the same bound and ratio
// passes over all of them at once. Each node holds the first node of its run (its `run`,
// 0: none); per head the run's last node and its length (0: the run no longer holds).
struct equal_run {
  int32_t last = 0, len = 0;
};

// Work state of a block's search; one object may serve the blocks of an analysis in turn.
struct pivot_search_work {
  search_settings settings;
  int32_t iblock = 0;
  pivot_save piv;                                    // the block's saved sequence
  int32_t singular_j = 0, nto_sing = 0;              // first zero column, pivots before it
  std::vector<ma50flo_types::ilinked_list> celement_v;    // nodes, columns 1..n
  std::vector<ma50flo_types::ilinked_list_p> col_chains;  // heads by column length 0..max(m, n)
  std::vector<dormant_tail> dormant;                 // per chain
  std::vector<int64_t> node_tag;                     // per node: the dormant tail it belongs to
  std::vector<equal_run> runs;                       // per node: the equal run it heads
  int64_t last_tag = 0;
  std::vector<int32_t> moved;                        // nodes one chain's search moved to its tail
  int32_t lowest_chain = 0;                          // no chain below this one holds a column
  std::vector<int32_t> fill_rows;                    // fill of one column update (max(m, n))
  std::vector<float> fill_vals;
  std::vector<uint8_t> found;                        // entries of the pivot column met in a target
  int32_t ncol_dense = 0, nrow_dense = 0, np = 0, nnum_sing = 0;
};

// The heap bytes the search's work arrays hold.
int64_t held_bytes(const pivot_search_work& w);

}  // namespace sparse_lu

namespace ma50flo_methods {

// The column's largest stored |value| (main part, and fill while it has live entries).
float get_maxent(const ma50flo_types::ivec_p& col, ma50flo_types::rvec_p& val);
// Bisection for row within stored positions istart..iend (0-based, inclusive) of a sorted
// part: its position, or -1 when absent or, for find_in_ordered_row, marked used.
int32_t find_in_ordered_row(const int32_t* idx, int32_t istart, int32_t iend, int32_t row,
                            const std::vector<uint8_t>& used_row);
int32_t find_in_ordered(const int32_t* idx, int32_t istart, int32_t iend, int32_t row);

// Searches one chain for the pivot of least cost (cost = (row length - 1) * rlen, ties by
// the larger ratio |value| / maxent). j: last column examined; maxent: its largest entry
// (<= cntl4: a zero column, the search of the chain ends there).
void find_pivot_column(ma50flo_types::ilinked_list_p& chain, ma50flo_types::block_vectors& v,
                       sparse_lu::pivot_search_work& w, int32_t& j, float& cpiv, float rlen, float cntl4, float u,
                       float& pivrat, int32_t& ipiv, int32_t& jpiv, float& maxent, int32_t& isearch, int32_t msrch);
// The best pivot row of column j alone; ipiv = jpiv = 0 when none qualifies.
void find_piv_row_in_j(int32_t j, ma50flo_types::block_vectors& v, float cntl4, float u, int32_t& ipiv,
                       int32_t& jpiv, float& maxent);
// Eliminates pivot (ipiv, c) from column b; piv_pos is the position of ipiv in c, whose
// vector is compacted.
void apply_pivot_to_col(int32_t ipiv, int32_t b, int32_t c, int32_t piv_pos, ma50flo_types::block_vectors& v,
                        sparse_lu::pivot_search_work& w);
// Adds mult * (value of c) to every entry of the sorted part that holds a row of c not
// yet found; found[k] records the k-th entry of c as found.
void intersect_lists_2_a(const int32_t* c_idx, const float* c_val, int32_t c_len, const int32_t* part_idx,
                         float* part_val, int32_t part_len, float mult, uint8_t* found);
// Why column-start arrays do not hold an m x n block of ne entries: a negative size,
// arrays shorter than the block, starts out of order or beyond the entries, a row number
// outside the block, a (row, column) pair twice; nullptr when they do. Linear time.
const char* column_form_fault(int32_t m, int32_t n, int32_t ne, std::span<const int32_t> row_numbers,
                              std::span<const int32_t> col_starts, std::span<const float> values);
// Builds the block's vectors from column-start form: m rows, n columns, ne entries; the
// entries of column j run from col_starts[j-1] to the next start less 1 (the last to ne).
// Stops when the sizes, the starts or the row numbers do not fit or a pair repeats.
void convert_hsl(ma50flo_types::block_vectors& v, int32_t m, int32_t n, int32_t ne,
                 std::span<const int32_t> row_numbers, std::span<const int32_t> col_starts,
                 std::span<const float> values);

}  // namespace ma50flo_methods

namespace sparse_lu::m_ma50flo {

// Nodes and chains of the columns; records each column's largest entry.
void create_col_chains(ma50flo_types::block_vectors& v, pivot_search_work& w);
// Eliminates with pivot (r, c), nrows_left rows remaining, and screens the touched columns.
void apply_pivot(int32_t r, int32_t c, int32_t nrows_left, float eps, ma50flo_types::block_vectors& v,
                 pivot_search_work& w, std::vector<int32_t>& ip, std::vector<int32_t>& iq);
// Screens out the listed columns that are dense under the limit eps (< 0: any column).
void screen_dense_columns(const int32_t* list, int32_t len, float eps, int32_t nrows_left,
                          ma50flo_types::block_vectors& v, pivot_search_work& w, std::vector<int32_t>& ip,
                          std::vector<int32_t>& iq);
// Chooses the pivot sequence of block iblock (m x n, threshold u in [0, 1]) with the work
// state's settings and saved sequence: ip(r) the position of row r, iq(k) the column at
// position k, np pivots, nnum_sing zero columns met.
void search_block(ma50flo_types::block_vectors& v, int32_t m, int32_t n, std::vector<int32_t>& ip,
                  std::vector<int32_t>& iq, int32_t& np, int32_t& nnum_sing, float u, pivot_search_work& w);
// The entry: search_block with the settings and block iblock's saved sequence of the
// record m_ma50flo given as rec, whose pivs must hold the block; the outcome goes back to
// rec.
void ma50_flo(ma50flo_types::block_vectors& v, int32_t m, int32_t n, std::vector<int32_t>& ip,
              std::vector<int32_t>& iq, int32_t& np, int32_t& nnum_sing, int32_t iblock, float u,
              pivot_search_work& w, m_ma50flo_t& rec);

}  // namespace sparse_lu::m_ma50flo
