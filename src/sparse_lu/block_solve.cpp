/*
 * Solves a system with one block's matrix, or its transpose, from factors that are sparse for the
 * first np pivot steps and dense for the rest. The plain solve runs forward through the sparse L
 * columns, hands the remaining right-hand side to ma50h for the dense part, then runs back through
 * the U columns and applies the column order. The transposed solve goes through the same stages
 * the other way round, from U to L. The vectors x and w trade roles as source and target between
 * stages, so the order of the stages is fixed. The factors are only read; tracing adds output
 * without changing the numbers.
 */
#include "sparse_lu/block_solve.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/column_view.h"
#include "core/fortran_format.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/unit_io.h"
#include "sparse_lu/blas_library.h"

namespace sparse_lu {
namespace {

constexpr size_t trace_option = mzdebg::trace_block_solve;
// Traced solves report solution components whose magnitude exceeds this; it has no effect on the
// solution.
constexpr float large_value = 1.0e6f;

using model_tables::at;

std::string re(float r) { return std::string(m_str::str_from_re(r).view()); }

// The U update of back substitution for entries k1 .. k2, traced where an entry's pivot
// step is the watched column ("Case 2" for a dense column, "Case 3" for a sparse one).
void back_update(std::span<const float> fact, std::span<const int32_t> irnf, std::span<float> x, int32_t i,
                 int32_t k1, int32_t k2, int32_t watched, const char* label) {
  // x(i) must be final before this call. Running i downwards ensures that, because column i's U
  // entries refer only to earlier pivot steps.
  const float xi = x[at(i)];
  for (int32_t k = k1; k <= k2; ++k) {
    const int32_t r = irnf[at(k)];
    if (r != watched) {
      // The update adds because U's off-diagonal entries are stored with their sign reversed: a U
      // entry of 0.5 is held as -0.5, so x(i) = 4 changes x(r) by -2.
      x[at(r)] += fact[at(k)] * xi;
      continue;
    }
    const float was = x[at(r)];
    x[at(r)] += fact[at(k)] * xi;
    const std::string ii = std::to_string(k);
    qd_output::qd_to_out('t', 0, label, ii, ", FACT(II)=", re(fact[at(k)]), ", PROD=", re(xi));
    qd_output::qd_to_out('t', 0, label, ii, ", J=", std::to_string(i), ", X(X0ImpDRelColNo)=", re(x[at(r)]), ", was ",
                         re(was));
  }
}

// The error and entry lines for the units ICNTL(1) and ICNTL(2) at the print levels that
// ask for them.
bool sizes_bad(int32_t m, int32_t n, std::span<const int32_t> icntl, std::span<int32_t> info) {
  if (m >= 1 && n >= 1) return false;
  // The status is set whether or not the message below is printed. With good sizes info is left as
  // the caller had it.
  info[at(1)] = -1;
  if (icntl[at(3)] >= 1 && icntl[at(1)] > 0) {
    const int32_t u = icntl[at(1)];
    unit_io::write_line(u, "");
    unit_io::write_line(u, " **** Error return from MA50C ****");
    unit_io::write_line(u, " M =" + fortran_format::write_int(m, "I8") + " N =" + fortran_format::write_int(n, "I8"));
  }
  return true;
}

void entry_lines(int32_t m, int32_t n, int32_t np, bool trans, int32_t mf, int32_t nf, std::span<const int32_t> icntl) {
  if (icntl[at(3)] < 3 || icntl[at(2)] <= 0) return;
  using fortran_format::write_int;
  const int32_t u = icntl[at(2)];
  unit_io::write_line(u, "");
  unit_io::write_line(u, " Entering MA50C with M=" + write_int(m, "I6") + " N =" + write_int(n, "I6") + " NP =" +
                             write_int(np, "I4") + " TRANS =" + (trans ? " T" : " F"));
  unit_io::write_line(u, " Size of full submatrix" + write_int(mf, "I5") + " by" + write_int(nf, "I5"));
}

}  // namespace

void ma50c(int32_t m, int32_t n, std::span<const int32_t> icntl, std::span<const int32_t> iq, int32_t np, bool trans,
           int32_t /*lfact*/, std::span<const float> fact, std::span<const int32_t> irnf,
           std::span<const int32_t> iptrl, std::span<const int32_t> iptru, std::span<const float> b,
           std::span<float> x, std::span<float> w, std::span<int32_t> info, std::span<const bool> debg,
           int32_t trace_column) {
  if (sizes_bad(m, n, icntl, info)) return;
  // The dense block follows the last sparse column's storage. Its row count mf comes from the
  // integer header, while nf is simply the columns left after np.
  const int32_t if1 = iptrl[at(n)] + 1, mf = irnf[at(2)], nf = n - np;
  entry_lines(m, n, np, trans, mf, nf, icntl);
  // Column j's U entries end at iptru(j) and its L entries end at iptrl(j). Equal pointers mean an
  // empty L part, so the step has no pivot and its unknown is taken as zero.
  auto has_l = [&](int32_t j) { return iptrl[at(j)] > iptru[at(j)]; };
  const bool traced = debg[trace_option];
  // The watched column when tracing; 0 is never an index, so no Case line is written.
  const int32_t watched = traced ? trace_column : 0;
  const std::span<const float> dense = fact.subspan(static_cast<size_t>(if1) - 1);
  // The first mf integers here are the original row numbers of the dense block; the nf after them
  // are the interchanges ma50h reads as ipiv.
  const std::span<const int32_t> dense_rows = irnf.subspan(static_cast<size_t>(if1) - 1);

  if (!trans) {
    std::copy_n(b.begin(), m, w.begin());
    // Forward substitution with L over the sparse pivot steps.
    for (int32_t i = 1; i <= np; ++i) {
      if (!has_l(i)) continue;
      const int32_t ia1 = iptru[at(i)] + 1;
      // The first L entry holds the reciprocal of the pivot, hence a product. With pivot 4 held as
      // 0.25 and w = 8, x(i) is 2, and an L entry of 3 then takes 6 off its row of w.
      const float xi = w[at(irnf[at(ia1)])] * fact[at(ia1)];
      x[at(i)] = xi;
      if (i == watched) {
        const std::string head = "MA50C. Case 0. When I=X0ImpDRelColNo, IA1=" + std::to_string(ia1) +
                                 ", IRNF(IA1)=" + std::to_string(irnf[at(ia1)]);
        qd_output::qd_to_out('t', 0, head, ", X(I)=", re(xi), ", FACT(IA1)=", re(fact[at(ia1)]));
        qd_output::qd_to_out('t', 0, head, ", W(IRNF(IA1))=", re(w[at(irnf[at(ia1)])]));
      }
      if (xi == 0.0f) continue;
      for (int32_t k = ia1 + 1; k <= iptrl[at(i)]; ++k) {
        const int32_t r = irnf[at(k)];
        const float was = w[at(r)];
        w[at(r)] -= fact[at(k)] * xi;
        if (r != watched) continue;
        const std::string head = "MA50C. Case 1. I=" + std::to_string(i) + ", II=" + std::to_string(k);
        qd_output::qd_to_out('t', 0, head, ", FACT(II)=", re(fact[at(k)]), ", X(I)=", re(xi));
        qd_output::qd_to_out('t', 0, head, ", W(X0ImpDRelColNo)=", re(w[at(r)]), ", was ", re(was));
      }
    }
    // The dense part.
    if (mf >= 1 && nf >= 1) {
      // The rows are in increasing order: gathering in place reads no value already moved.
      for (int32_t i = 1; i <= mf; ++i) w[at(i)] = w[at(dense_rows[at(i)])];
      // On entry w holds mf right-hand side values, on return nf unknowns, so it needs room for
      // the larger of the two.
      ma50h(false, mf, nf, dense, mf, dense_rows.subspan(static_cast<size_t>(mf)), w, icntl[at(5)]);
      std::copy_n(w.begin(), nf, x.begin() + np);
    } else if (mf < 1) {
      // Without dense rows no equation determines the last nf unknowns, so they are set to zero
      // before U uses them.
      std::fill_n(x.begin() + np, std::max(nf, 0), 0.0f);
    }
    // Back substitution with U, the dense columns first.
    for (int32_t i = n; i >= std::max(np + 1, 2); --i)
      back_update(fact, irnf, x, i, iptrl[at(i - 1)] + 1, iptru[at(i)], watched, "MA50C. Case 2. II=");
    // Step 1 is left out because nothing precedes it, so it has no U entries to apply.
    for (int32_t i = np; i >= 2; --i) {
      // A step without a pivot was skipped going forward, so x(i) still holds no solution value.
      // Setting it to zero also makes its U update unnecessary.
      if (has_l(i))
        back_update(fact, irnf, x, i, iptrl[at(i - 1)] + 1, iptru[at(i)], watched, "MA50C. Case 3. II=");
      else
        x[at(i)] = 0.0f;
    }
    if (np >= 1 && !has_l(1)) x[at(1)] = 0.0f;
    // A first entry that is not positive means the columns are in natural order. Otherwise the
    // solution is copied to w first, since permuting x in place would overwrite values still to be
    // moved.
    if (iq[at(1)] > 0) {
      std::copy_n(x.begin(), n, w.begin());
      for (int32_t j = 1; j <= n; ++j) x[at(iq[at(j)])] = w[at(j)];
    }
    if (traced)
      for (int32_t j = 1; j <= n; ++j)
        if (std::abs(x[at(j)]) > large_value)
          qd_output::qd_to_out('t', 0, "MA50C. Large value. I=", std::to_string(j), ", X(I)=", re(x[at(j)]));
    return;
  }

  if (iq[at(1)] > 0) {
    for (int32_t j = 1; j <= n; ++j) w[at(j)] = b[at(iq[at(j)])];
  } else {
    std::copy_n(b.begin(), n, w.begin());
  }
  std::fill_n(x.begin(), m, 0.0f);
  // Forward substitution with U^T.
  for (int32_t i = 2; i <= n; ++i) {
    // Ascending order matters: each sum reads entries of w that earlier passes have finished. The
    // sum is added, again because of U's reversed sign.
    float sum = w[at(i)];
    for (int32_t k = iptrl[at(i - 1)] + 1; k <= iptru[at(i)]; ++k) sum += fact[at(k)] * w[at(irnf[at(k)])];
    w[at(i)] = sum;
  }
  // The dense part, scattered to its rows (increasing: downwards overwrites nothing unread).
  if (nf >= 1) {
    // x serves as the dense work vector here, so it needs room for nf values as well as for m.
    std::copy_n(w.begin() + np, nf, x.begin());
    if (mf >= 1) ma50h(true, mf, nf, dense, mf, dense_rows.subspan(static_cast<size_t>(mf)), x, icntl[at(5)]);
  } else if (mf >= 1) {
    std::fill_n(x.begin(), mf, 0.0f);
  }
  // For dense rows 2 and 5, x(5) takes x(2) first and then x(2) takes x(1). Going upwards would
  // put x(1) into both.
  for (int32_t i = mf; i >= 1; --i)
    if (dense_rows[at(i)] != i) x[at(dense_rows[at(i)])] = x[at(i)];
  // Back substitution with L^T over the sparse pivot steps.
  for (int32_t i = np; i >= 1; --i) {
    if (!has_l(i)) continue;
    const int32_t ia1 = iptru[at(i)] + 1;
    float sum = w[at(i)];
    // The rows read here belong to later pivot steps or to the dense block, which is why the steps
    // run downwards.
    for (int32_t k = ia1 + 1; k <= iptrl[at(i)]; ++k) sum -= fact[at(k)] * x[at(irnf[at(k)])];
    x[at(irnf[at(ia1)])] = sum * fact[at(ia1)];
  }
}

// Solves with the dense LU factors in place, b_ holding the right-hand side on entry and the
// solution on return. Positive ipiv entries are row interchanges; those beyond the rank are
// negated column interchanges.
void ma50h(bool trans, int32_t m, int32_t n, std::span<const float> a_, int32_t lda, std::span<const int32_t> ipiv,
           std::span<float> b_, int32_t icntl5) {
  // Trailing entries below 1 mark steps without a pivot. With m = 3, n = 4 and ipiv = 2, 2, -1,
  // -4, the search starts at 3 and stops at rank 2.
  int32_t rank = std::min(m, n);
  while (rank > 0 && ipiv[at(rank)] < 1) --rank;
  const float* a = a_.data();
  float* b = b_.data();
  // A(i, j) and B(k), 1-based.
  auto A = [&](int32_t i, int32_t j) { return a + (static_cast<size_t>(i) - 1) + (static_cast<size_t>(j) - 1) * lda; };
  auto B = [&](int32_t k) -> float& { return b[static_cast<size_t>(k) - 1]; };
  const bool blas2 = icntl5 >= 1;

  if (!trans) {
    for (int32_t k = 1; k <= rank; ++k) std::swap(B(k), B(ipiv[at(k)]));
    if (rank > 0 && blas2) {
      blas_library::strsv(CblasColMajor, CblasLower, CblasNoTrans, CblasUnit, rank, a, lda, b, 1);
      blas_library::strsv(CblasColMajor, CblasUpper, CblasNoTrans, CblasNonUnit, rank, a, lda, b, 1);
    } else if (rank > 0) {
      // Column-wise elimination with the unit lower triangle; a zero B(k) would change nothing, so
      // its column is skipped.
      for (int32_t k = 1; k < rank; ++k)
        if (B(k) != 0.0f) blas_library::saxpy(rank - k, -B(k), A(k + 1, k), 1, &B(k + 1), 1);
      for (int32_t k = rank; k >= 2; --k)
        if (B(k) != 0.0f) {
          B(k) /= *A(k, k);
          blas_library::saxpy(k - 1, -B(k), A(1, k), 1, b, 1);
        }
      B(1) /= *A(1, 1);
    }
    // Free unknowns must be zeroed before the interchanges, or solved values moved beyond the rank
    // would be lost. With rank 2 and ipiv(3) = -1, the solved B(1) moves to B(3) and the zero to
    // B(1).
    for (int32_t k = rank + 1; k <= n; ++k) B(k) = 0.0f;
    for (int32_t k = rank + 1; k <= n; ++k) std::swap(B(k), B(-ipiv[at(k)]));
    return;
  }

  // The transposed solve applies the column interchanges first and in descending order, the
  // reverse of the plain solve.
  for (int32_t k = n; k > rank; --k) std::swap(B(k), B(-ipiv[at(k)]));
  if (rank > 0 && blas2) {
    blas_library::strsv(CblasColMajor, CblasUpper, CblasTrans, CblasNonUnit, rank, a, lda, b, 1);
    blas_library::strsv(CblasColMajor, CblasLower, CblasTrans, CblasUnit, rank, a, lda, b, 1);
  } else if (rank > 0) {
    B(1) /= *A(1, 1);
    // Row i of the transposed triangle is column i of the stored one, so dot products down
    // contiguous columns replace the column updates used above.
    for (int32_t i = 2; i <= rank; ++i) B(i) = (B(i) - blas_library::sdot(i - 1, A(1, i), 1, b, 1)) / *A(i, i);
    for (int32_t i = rank - 1; i >= 1; --i) B(i) -= blas_library::sdot(rank - i, A(i + 1, i), 1, &B(i + 1), 1);
  }
  for (int32_t k = rank + 1; k <= m; ++k) B(k) = 0.0f;
  // Runs after the zeroing because ipiv(k) may point beyond the rank, and descends to undo the
  // interchanges in reverse.
  for (int32_t k = rank; k >= 1; --k) std::swap(B(k), B(ipiv[at(k)]));
}

}  // namespace sparse_lu
