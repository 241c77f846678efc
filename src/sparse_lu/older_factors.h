// Solving with LU factors in the older MA28/MA30 layout (read from an LU file; nothing
// here computes them): ma28c, the entry of the refinement solver, and ma30c, the solve.
//
// The factors of P A Q in block lower triangular form, N rows, in A and ICN (length LICN,
// ICN the permuted column of each entry): from position 1 the off-diagonal entries row by
// row (LENOFF(i) for row i); from IDISP(1) to IDISP(2) the LU factors of the diagonal
// blocks row by row (LENR(i) for row i: LENRL(i) L entries, stored so that they are added
// in the forward elimination, then the pivot, then U). IKEEP(N, 5) holds by columns LENR,
// IP (row permutation; negative: the last row of a block), IQ (column permutation; zero or
// negative: a row without a usable pivot), LENRL and LENOFF (LENOFF(1) < 0: one block,
// no off-diagonal part).
//
// Arrays are 1-based as the routines' argument lists have them: entry k is element k - 1
// of its span; IKEEP(i, c) is element (c - 1) N + i - 1.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace ma28g {
// Positions of the LU part in A/ICN: idisp[0] its first entry, idisp[1] its last.
struct ma28g_t {
  std::array<int32_t, 2> idisp{};
  void reset() { *this = ma28g_t{}; }
};
extern ma28g_t ma28g_vars;
}  // namespace ma28g

namespace ma30h {
// The largest magnitude dropped in a singular row during the last solve (0: none).
struct ma30h_t {
  float mresid = 0.0f;
  void reset() { *this = ma30h_t{}; }
};
extern ma30h_t ma30h_vars;
}  // namespace ma30h

namespace ma28f {
// Results of the MA28 routines; the solve sets resid only.
struct ma28f_t {
  float eps = 0.0f, rmin = 0.0f, resid = 0.0f;
  int32_t irncp = 0, icncp = 0, minirn = 0, minicn = 0, irank = 0;
  bool abort1 = false, abort2 = false;
  void reset() { *this = ma28f_t{}; }
};
extern ma28f_t ma28f_vars;
}  // namespace ma28f

namespace sparse_lu {

// Solves A x = b (mtype 1) or its transpose (any other mtype) in place in rhs with the
// factors, IDISP from ma28g; copies the dropped magnitude (ma30h mresid) into ma28f resid.
// w: N entries of workspace. Spans shorter than the sizes given, and factor rows that do
// not fit their parts of A (checked by ma30c), stop the run.
void ma28c(int32_t n, std::span<const float> a, int32_t licn, std::span<const int32_t> icn,
           std::span<const int32_t> ikeep, std::span<float> rhs, std::span<float> w, int32_t mtype);

// The solve itself: x the right-hand side on entry and the solution on return. A singular
// row's component is set to 0 and its magnitude kept in ma30h mresid. IP is only read: the
// last row always ends a block. Spans shorter than the sizes given, IDISP outside A, and
// row lengths that do not fit the off-diagonal or the LU part stop the run (class 15300).
void ma30c(int32_t n, std::span<const int32_t> icn, std::span<const float> a, int32_t licn,
           std::span<const int32_t> lenr, std::span<const int32_t> lenrl, std::span<const int32_t> lenoff,
           std::span<const int32_t, 2> idisp, std::span<const int32_t> ip, std::span<const int32_t> iq,
           std::span<float> x, std::span<float> w, int32_t mtype);

}  // namespace sparse_lu
