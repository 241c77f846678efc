// The entry through which the analysis hands one diagonal block to the pivot search, in
// the argument list and status words of MA50A, and the singularity analysis that narrows
// a numerically zero column down to a small linearly dependent set of columns. Also the
// loader of a block from a matrix file, for stand-alone runs of the search.
//
// Indexing as in pivot_search.h: ip (rows), iq (column starts on entry, the column order
// on exit) and lindepj have size count + 1, element 0 unused; a and irn are 0-based spans
// holding the k-th entry at k-1. The MA50A arrays cntl, icntl and info are 1-based as
// their argument lists have them: entry k is element k-1.
//
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "command_file/sim_settings.h"
#include "sparse_lu/pivot_search.h"
#include "sparse_lu/pivot_vectors.h"

namespace sparse_lu::m_ma50flo {

// Chooses the pivot sequence of block iblock (m x n, ne entries in column-start form,
// threshold cntl(2) clamped into [0, 1], 1 when it is not a number): ip(r) the position
// of row r, iq(k) the column at position k, np pivots; info(1) 1 when a column turned out
// numerically zero (else 0), info(3) = ne, info(5) the rank estimate, info(7) the rows not
// pivoted, rinfo = 1.0e7. A zero column while lindepj holds nothing runs the singularity
// analysis, which fills lindepj with a linearly dependent set of the block's columns and
// changes the block's saved pivots. la and icntl are not read. The search settings and the
// block's saved sequence come from `search` (m_ma50flo, handed in by the analysis) and go
// back to it; v and w are the search's vectors and work state, kept by the caller from
// block to block. Returns the most bytes its work arrays held at the start and at the end
// of the search.
int64_t ma48interface(int32_t m, int32_t n, int32_t ne, int64_t la, std::span<const float> a,
                   std::span<const int32_t> irn, std::vector<int32_t>& iq, std::span<const float> cntl,
                   std::span<const int32_t> icntl, std::vector<int32_t>& ip, int32_t& np, std::span<int32_t> info,
                   float& rinfo, int32_t iblock, std::optional<std::vector<int32_t>>& lindepj, m_ma50flo_t& search,
                   ma50flo_types::block_vectors& v, pivot_search_work& w);

}  // namespace sparse_lu::m_ma50flo

namespace ma50flo_methods {

// The matrix file a stand-alone search reads.
inline constexpr const char* matrix_file_name = "mat.dat";
// The unit it is read on.
inline constexpr int32_t matrix_file_unit = 2333;

// Loads a block from the sequential unformatted matrix file `file`: record 1 m, n, ne;
// record 2 the ne row numbers; record 3 the n column starts; record 4 the ne values. The
// block's vectors are built from them. The row count may not exceed the columns and
// entries together (the other rows could only be empty). A file that is missing, short, or whose sizes,
// starts or row numbers do not form a block stops the run as the user's error.
void parse_matrix(ma50flo_types::block_vectors& v, int32_t& m, int32_t& n, int32_t& ne,
                  const std::filesystem::path& file = matrix_file_name);

}  // namespace ma50flo_methods
