// The factorisation driver (MA48B's argument list): the values of the analysed matrix are
// put into their permuted positions, triangular diagonal blocks are kept as they are and
// every other diagonal block is factorised by the block engine ma50bg, its factors stored
// one block after another behind the matrix in the left-hand-side workspace (eqcoef as A,
// eqrow as IRN; their usable length LA follows the workspace). When the engine runs out
// of room it suspends; the driver grows the workspace in place and resumes the same
// block, so that a factorisation never starts again for lack of space, except in the
// reuse mode (JOB 81), which asks the caller to redo the decomposition instead.
//
// Arrays are 1-based as the routines' argument lists have them: entry k is element k - 1
// of its span; debg is indexed by option number (element 0 unused).
// Every routine here stops on failure. Bad arguments stop the run; numerical outcomes are
// returned in INFO(1).
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "sparse_lu/factor_storage.h"

// Statistics of the last factorisation, for its own reports (its driver's caller copies
// them from the factorisation's results).
struct mzma48b1_t : sparse_lu::block_entry_counts {
  void reset() { *this = mzma48b1_t{}; }
};
extern mzma48b1_t mzma48b1;

// Processor seconds of the dense matrix multiplies of all factorisations of the run.
struct tsgemmcpu_t {
  float totalsgemmcpu = 0.0f;
  void reset() { *this = tsgemmcpu_t{}; }
};
extern tsgemmcpu_t tsgemmcpu;

namespace sparse_lu {

// Factorises the m x n matrix of ne entries that the analysis left in the workspace, KEEP
// and jcn (the entry map). job 1 uses the analysis's pivot sequence, 2 the previous
// factorisation's, 3 is guided by the previous factors; 81 is 1 in the reuse mode and
// reads 1 on return. w holds at least m entries, iw at least 2m + 2n. On return the
// factors are in the workspace and KEEP; info(1) 0 success, 2 a block was rank deficient,
// -3, -6 or -7 (not factorised; -7 also when the reuse mode ran out of space), the
// growths' and the dense multiplies' processor seconds and the blocks' LU entry counts.
// The matrix and the factors are in `workspace` (A and IRN), which grows as needed: the
// workspace's arrays as the factorisation left them are handed back, since a growth moves
// them.
workspace_views ma48bg(lhs_workspace& workspace, int32_t m, int32_t n, int32_t ne, int32_t& job,
                       std::span<int32_t> jcn, std::span<int32_t> keep, const ma48_controls& controls,
                       std::span<float> w, std::span<int32_t> iw, ma48_info& info, std::span<const bool> debg,
                       std::string& errmes);

}  // namespace sparse_lu
