/*
 * Solves A x = b, or A' x = b, with a matrix already permuted to block triangular form and
 * factorised, and on request refines the solution and estimates its error. The driver ma48c
 * permutes the right-hand side, solves through ma50c if the matrix is one non-triangular block and
 * through ma48d otherwise, and returns the solution in the original order. ma48d works block by
 * block, doing triangular blocks itself and leaving the others to ma50c. For the error estimate
 * mc41a asks through kase for a product, ma48c forms it with a solve, and the two alternate until
 * kase is 0.
 */
#include "sparse_lu/solve.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/column_view.h"
#include "core/fortran_format.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/table_columns.h"
#include "core/unit_io.h"
#include "sparse_lu/blas_library.h"
#include "sparse_lu/block_solve.h"
#include "sparse_lu/column_sort.h"

namespace {

using qd_output::qd_to_out;

// The column permutation handed to the block solver: N entries, the first 0 (no
// permutation applies). Failing to have it stops the run.
std::vector<int32_t> column_permutation(int32_t n, std::string_view rname) {
  std::vector<int32_t> iqb;
  try {
    // One entry is made even for n < 1: ma48c calls this before it checks n, and the first entry
    // carries the mark that no permutation applies.
    if (!model_tables::fits(std::max(n, 1), 4)) throw std::bad_alloc();
    iqb.assign(static_cast<size_t>(std::max(n, 1)), 0);
  } catch (const std::bad_alloc&) {
    qd_to_out('t', 0, " %% Problem allocating IQB in ", rname, ". Must stop");
    std::string errmes;
    stops::stop(stops::routine{rname}, errmes, "E-Problem allocating IQB in " + std::string(rname),
                stops::error_class::allocation);
  }
  return iqb;
}

// Nothing sets the watched column of the block solver's trace: it is column 0.
constexpr int32_t watched_column = 0;

using model_tables::at;

// The sign bit decides, so the result is never 0: 0.0 gives 1 and -0.0 gives -1. mc41a stores
// these signs as integers and compares them later.
float sign_of(float v) { return std::signbit(v) ? -1.0f : 1.0f; }

// Index (1-based) of the first largest magnitude of x(1 .. n).
int32_t largest_at(int32_t n, std::span<const float> x) {
  return static_cast<int32_t>(blas_library::isamax(n, x.data(), 1)) + 1;
}

}  // namespace

namespace sparse_lu {

// Solves for all blocks in the permuted order. aa and irna hold the permuted matrix, its diagonal
// blocks reached through iptrd and the entries above them through iptro; column j runs from p(j)
// to p(j + 1) - 1. a and irn hold the factors of the non-triangular blocks. rhs is used up: solved
// parts are subtracted from it as the blocks are worked through.
void ma48d(int32_t n, int32_t /*ne*/, int32_t la, std::span<const float> a, std::span<const float> aa,
           std::span<const int32_t> irn, std::span<const int32_t> irna, std::span<const int32_t> iptrd,
           std::span<const int32_t> iptro, int32_t /*nb*/, std::span<const int32_t> iblock,
           std::span<const int32_t> iptrl, std::span<const int32_t> iptru, std::span<float> rhs, std::span<float> x,
           bool trans, std::span<const int32_t> icntl5, std::span<float> w, std::span<const bool> debg) {
  const std::vector<int32_t> iqb = column_permutation(n, "MA48D");
  // The block solver's flags end here; this routine does not pass them back to its caller.
  std::array<int32_t, 7> iflag{};
  // iblock holds three numbers per block: the order, the packed count (negative marks a triangular
  // block) and the start of the factors. The factors of block 1 start at 1 by definition, so its
  // third slot carries the number of blocks instead. Block 2 is described by iblock[3], iblock[4]
  // and iblock[5].
  const int32_t nblocks = iblock[2];
  auto order = [&](int32_t jb) { return iblock[at(3 * int64_t{jb} - 2)]; };
  auto packed = [&](int32_t jb) { return iblock[at(3 * int64_t{jb} - 1)]; };
  auto factors_at = [&](int32_t jb) { return jb == 1 ? 1 : iblock[at(3 * int64_t{jb})]; };
  auto D = [&](int32_t j) { return iptrd[at(j)]; };
  auto O = [&](int32_t j) { return iptro[at(j)]; };
  const bool trace = debg.size() > mzdebg::trace_block_solve && debg[mzdebg::trace_block_solve];
  // A non-triangular block of nc columns from column k1 through the block solver.
  auto block_solve = [&](int32_t jb, int32_t k1, int32_t trace_column) {
    const int32_t nc = order(jb), k = factors_at(jb);
    // Every array is shifted to the block's own start, so the block solver counts its rows and
    // columns from 1. The length left is la - k + 1: with la = 100 and k = 41 it is 60.
    ma50c(nc, nc, icntl5, iqb, packed(jb), trans, la - k + 1, a.subspan(at(k)), irn.subspan(at(k)),
          iptrl.subspan(at(k1)), iptru.subspan(at(k1)), rhs.subspan(at(k1)), x.subspan(at(k1)), w, iflag, debg,
          trace_column);
  };

  if (!trans) {
    // Block upper triangular: last block first.
    int32_t k1 = n + 1;
    for (int32_t jb = nblocks; jb >= 1; --jb) {
      const int32_t nc = order(jb);
      // With n = 5 and blocks of order 2 and 3, k1 goes from 6 to 3 for block 2 (columns 3 to 5)
      // and then to 1 for block 1 (columns 1 to 2).
      k1 -= nc;
      const int32_t k2 = k1 + nc - 1;
      if (packed(jb) < 0) {
        for (int32_t i = k2; i >= k1; --i) {
          // The diagonal entry must be the first of its column, at D(i). By now the terms of all
          // later columns have been subtracted from rhs(i), so the quotient is final.
          const float xi = rhs[at(i)] / aa[at(D(i))];
          x[at(i)] = xi;
          for (int32_t k = D(i) + 1; k < D(i + 1); ++k) rhs[at(irna[at(k)])] -= aa[at(k)] * xi;
        }
      } else {
        int32_t rel = 0;
        if (trace) {
          // The watched column counted from the start of this block: with k1 = 4 it is 0 - 4 + 1 =
          // -3. Without the trace option rel stays 0.
          rel = watched_column - k1 + 1;
          qd_to_out('t', 0, "MA48D. X0ImpDRelColNo=", std::to_string(rel));
        }
        block_solve(jb, k1, rel);
      }
      // The solved unknowns are removed from the rows of the earlier blocks before those are
      // solved. Block 1 has no rows above it.
      if (jb > 1)
        for (int32_t i = k1; i <= k2; ++i)
          for (int32_t k = O(i); k < O(i + 1); ++k) rhs[at(irna[at(k)])] -= aa[at(k)] * x[at(i)];
    }
    return;
  }
  // Transposed, block lower triangular: first block first.
  int32_t k1 = 1;
  for (int32_t jb = 1; jb <= nblocks; ++jb) {
    const int32_t nc = order(jb), k2 = k1 + nc - 1;
    // Column i of the stored matrix is equation i of the transposed system, so its entries above
    // the diagonal block multiply unknowns already solved in earlier blocks, and one sum per
    // column is enough.
    if (jb > 1)
      for (int32_t i = k1; i <= k2; ++i) {
        float s = rhs[at(i)];
        for (int32_t k = O(i); k < O(i + 1); ++k) s -= aa[at(k)] * x[at(irna[at(k)])];
        rhs[at(i)] = s;
      }
    if (packed(jb) < 0) {
      for (int32_t i = k1; i <= k2; ++i) {
        float s = rhs[at(i)];
        // The entries after the diagonal one belong to unknowns found earlier in this block. The
        // sum has to be complete before the division by the diagonal.
        for (int32_t k = D(i) + 1; k < D(i + 1); ++k) s -= aa[at(k)] * x[at(irna[at(k)])];
        rhs[at(i)] = s;
        x[at(i)] = s / aa[at(D(i))];
      }
    } else {
      block_solve(jb, k1, 0);
    }
    k1 = k2 + 1;
  }
}

// Estimates the 1-norm of a matrix B that it never sees. The first call has kase = 0. On return
// with kase = 1 the caller replaces x by B x, with kase = 2 by B' x, and calls again with the same
// state, whose jump tells which step receives the product. kase = 0 on return means est is ready;
// kase = -1 means n < 1.
void mc41a(int32_t n, int32_t& kase, std::span<float> x, float& est, std::span<float> w, std::span<int32_t> iw,
           mc41a_state& state) {
  if (n < 1) {
    kase = -1;
    return;
  }
  const auto un = static_cast<size_t>(n);
  auto X = x.first(un);
  auto W = w.first(un);
  auto IW = iw.first(un);
  // The j-th unit vector, then B x is asked for.
  auto unit_vector = [&] {
    std::fill(X.begin(), X.end(), 0.0f);
    X[at(state.j)] = 1.0f;
    kase = 1;
    state.jump = 3;
  };
  // The alternating test vector, then B x is asked for.
  auto final_step = [&] {
    est = 0.0f;
    for (const float v : W) est += std::abs(v);
    // For n = 3 the vector is 1, -1.5, 2. It guards against matrices whose cancellations hide the
    // norm from the earlier vectors. The divisor n - 1 is not zero, because n = 1 ends in step 1.
    for (int32_t i = 1; i <= n; ++i) {
      const float altsgn = (i % 2 == 1) ? 1.0f : -1.0f;
      X[at(i)] = altsgn * (1.0f + static_cast<float>(i - 1) / static_cast<float>(n - 1));
    }
    kase = 1;
    state.jump = 5;
  };
  // x replaced by its signs, kept in iw; then B' x is asked for.
  auto take_signs = [&](int32_t next) {
    for (size_t i = 0; i < un; ++i) {
      X[i] = sign_of(X[i]);
      IW[i] = static_cast<int32_t>(X[i]);
    }
    kase = 2;
    state.jump = next;
  };
  if (kase == 0) {
    std::fill(X.begin(), X.end(), 1.0f / static_cast<float>(n));
    kase = 1;
    state.jump = 1;
    return;
  }
  switch (state.jump) {
    case 1:
      // With n = 1 the start vector is 1, so B x is B itself and the estimate is exact.
      if (n == 1) {
        W[0] = X[0];
        est = std::abs(W[0]);
        kase = 0;
        return;
      }
      take_signs(2);
      return;
    case 2:
      // The largest component of B' times the sign vector points to the column of B most likely to
      // have the largest 1-norm; the unit vector then fetches that column.
      state.j = largest_at(n, X);
      state.iter = 2;
      unit_vector();
      return;
    case 3: {
      std::copy(X.begin(), X.end(), W.begin());
      // Unchanged signs would only lead to the same column again, so the search goes straight to
      // the alternating vector.
      bool same = true;
      for (size_t i = 0; i < un; ++i)
        if (static_cast<int32_t>(sign_of(X[i])) != IW[i]) same = false;
      if (same) {
        final_step();
        return;
      }
      take_signs(4);
      return;
    }
    case 4:
      state.jlast = state.j;
      state.j = largest_at(n, X);
      // If the previous column still reaches the largest magnitude, no better one is in sight.
      // iter starts at 2 and stops at 5, so at most four unit vectors are tried.
      if (std::abs(X[at(state.jlast)]) != std::abs(X[at(state.j)]) && state.iter < 5) {
        ++state.iter;
        unit_vector();
        return;
      }
      final_step();
      return;
    default: {
      float sum = 0.0f;
      for (const float v : X) sum += std::abs(v);
      // The alternating vector's own estimate, 2 sum / (3 n): for n = 3 and a sum of 9 it is 2. It
      // replaces est only when it is larger.
      const float temp = 2.0f * sum / static_cast<float>(3 * n);
      if (temp > est) {
        std::copy(X.begin(), X.end(), W.begin());
        est = temp;
      }
      kase = 0;
      return;
    }
  }
}

namespace {
// The error lines of ma48c on unit ICNTL(1), at print level ICNTL(3) 1 and above.
void error_lines(const ma48_controls& controls, std::initializer_list<std::string> lines) {
  if (controls.i(1) <= 0 || controls.i(3) <= 0) return;
  for (const std::string& line : lines) unit_io::write_line(controls.i(1), line);
}

// The diagnostics of ma48c on unit ICNTL(2) at print levels 3 and above: at level 3 every
// list is cut to its first 10 entries and only the first column of at most the first 10
// blocks is shown, at level 4 and above everything is.
class solve_diagnostics {
 public:
  solve_diagnostics(const ma48_controls& controls, int32_t m, int32_t n)
      : unit_(controls.i(2)), full_(controls.i(3) > 3), lay_{m, n} {}

  // Must run before the solve, because ma48c overwrites rhs for job 2 and above. nr is the number
  // of right-hand side entries to list.
  void entry(const ma48_controls& controls, bool trans, int32_t job, int32_t la, std::span<const float> a,
             std::span<const int32_t> irn, std::span<const int32_t> keep, std::span<const float> rhs,
             int32_t nr) const {
    using fortran_format::write_int;
    auto KEEP = [&](int64_t k) { return keep[at(k)]; };
    const int32_t m = lay_.m, n = lay_.n, nb = KEEP(lay_.kblock() + 3), ne = KEEP(lay_.iptro() + n + 1) - 1;
    line("");
    line(" Entering MA48C with");
    line(" M =" + write_int(m, "I8") + "     N =" + write_int(n, "I8") + "     LA =" + write_int(la, "I8") +
         "      JOB =" + write_int(job, "I2"));
    line(std::string("   TRANS =") + (trans ? " T" : " F") + "      No. of blocks =" + write_int(nb, "I7"));
    line("   CNTL(5)    = " + fortran_format::write_real(controls.c(5), "1PE12.4", 4));
    line("   ICNTL(1:3) = " + write_int(controls.i(1), "I6") + write_int(controls.i(2), "I6") +
         write_int(controls.i(3), "I6"));
    line("   ICNTL(5)   = " + write_int(controls.i(5), "I6"));
    line("   ICNTL(9)   = " + write_int(controls.i(9), "I6"));

    // The permuted matrix: the diagonal blocks, then the entries above them.
    auto order = [&](int32_t jb) { return KEEP(lay_.nblock() + 3 * int64_t{jb}); };
    // Running sums of the block orders: orders 2 and 3 give 1, 3, 6, so block 2 starts at column 3
    // and the last element is one past the final column.
    std::vector<int32_t> starts_at(static_cast<size_t>(std::max(nb, 0)) + 1, 1);
    for (int32_t jb = 1; jb <= nb; ++jb) starts_at[static_cast<size_t>(jb)] = starts_at[at(jb)] + order(jb);
    auto first_column = [&](int32_t jb) { return starts_at[at(jb)]; };
    const int32_t shown_blocks = full_ ? nb : std::min(nb, 10);
    auto by_blocks = [&](int64_t starts) {
      for (int32_t jb = 1; jb <= shown_blocks; ++jb) {
        line(" Block" + write_int(jb, "I6"));
        const int32_t k1 = first_column(jb), k2 = full_ ? k1 + order(jb) - 1 : k1;
        for (int32_t j = k1; j <= k2; ++j) {
          const int32_t from = KEEP(starts + j), to = KEEP(starts + j + 1);
          pairs(" Column" + write_int(j, "I5"), a.subspan(at(from), static_cast<size_t>(to - from)),
                irn.subspan(at(from), static_cast<size_t>(to - from)));
        }
      }
    };
    line(" Permuted matrix by blocks");
    if (!full_) line(" Only first column of up to 10 blocks printed");
    line(" Diagonal blocks");
    by_blocks(lay_.iptrd());
    if (KEEP(lay_.iptro() + n + 1) > KEEP(lay_.iptro() + 1)) {
      line(" Off-diagonal entries");
      by_blocks(lay_.iptro());
    }

    // The factors of every block that is not triangular.
    line(" Factorized matrix by blocks");
    // The factors follow the ne entries of the permuted matrix in the same two arrays, and the
    // block starts in keep are counted from there.
    const std::span<const float> fa = a.subspan(static_cast<size_t>(ne));
    const std::span<const int32_t> fi = irn.subspan(static_cast<size_t>(ne));
    for (int32_t jb = 1; jb <= shown_blocks; ++jb) {
      const int32_t np = KEEP(lay_.mblock() + 3 * int64_t{jb});
      // A negative count marks a triangular block, which is solved from the permuted matrix itself
      // and has no factors to show.
      if (np < 0) continue;
      line(" Block" + write_int(jb, "I6"));
      const int32_t k1 = first_column(jb), nc = order(jb);
      const auto start = static_cast<size_t>(jb == 1 ? 1 : KEEP(lay_.kblock() + 3 * int64_t{jb}));
      const std::span<const float> f = fa.subspan(start - 1);
      const std::span<const int32_t> fr = fi.subspan(start - 1);
      // L(j) and U(j) are the last positions of the two parts of packed column j, relative to the
      // block. With L(1) = 5, U(2) = 7 and L(2) = 10, column 2 has its U part in 6 to 7 and its L
      // part in 8 to 10.
      auto L = [&](int32_t j) { return KEEP(lay_.iptrl() + k1 + j - 1); };
      auto U = [&](int32_t j) { return KEEP(lay_.iptru() + k1 + j - 1); };
      auto part = [&](int32_t j, int32_t from, int32_t to, const char* which) {
        const auto count = static_cast<size_t>(std::max(to - from + 1, 0));
        pairs(" Column" + write_int(k1 + j - 1, "I5") + which, f.subspan(at(from), count),
              fr.subspan(at(from), count));
      };
      part(1, U(1) + 1, L(1), " of L");
      if (full_)
        for (int32_t j = 2; j <= nc; ++j) {
          part(j, L(j - 1) + 1, U(j), " of U");
          part(j, U(j) + 1, L(j), " of L");
        }
      // The dense part after the packed columns: its rows, its column pivots, its values.
      const int32_t if1 = L(nc) + 1, mf = fr[1], nf = nc - np;
      // From if1 on, the index array holds mf row indices and then nf column pivots, while the
      // real array holds mf * nf values. With nc = 5, np = 3 and mf = 2 that is 2 rows, 2 pivots
      // and 4 values. Without a dense part all three lists are empty.
      const bool dense = mf >= 1 && nf >= 1;
      const auto umf = dense ? static_cast<size_t>(mf) : 0, unf = dense ? static_cast<size_t>(nf) : 0;
      line(" Full block");
      line(" Row indices");
      integers("", fr.subspan(at(if1), umf), 0);
      line(" Column pivoting information");
      integers("", fr.subspan(at(if1) + umf, unf), 0);
      line(" Reals by columns");
      reals("", f.subspan(at(if1), umf * unf), 0);
    }

    line(" Contents of KEEP array");
    line(" Positions of original rows in the permuted matrix");
    integers("", keep.first(static_cast<size_t>(m)), 0);
    line(" Positions of columns of permuted matrix in original matrix ");
    integers("", keep.subspan(static_cast<size_t>(m), static_cast<size_t>(n)), 0);
    line(" Pointer information from KEEP");
    auto from_keep = [&](int64_t offset, int32_t count) {
      return keep.subspan(static_cast<size_t>(offset), static_cast<size_t>(count));
    };
    integers(" IPTRD =", from_keep(lay_.iptrd(), n + 1), 8);
    integers(" IPTRO =", from_keep(lay_.iptro(), n + 1), 8);
    integers(" IPTRL =", from_keep(lay_.iptrl(), n), 8);
    integers(" IPTRU =", from_keep(lay_.iptru(), n), 8);
    line(" Block structure information from KEEP");
    std::vector<int32_t> table(static_cast<size_t>(std::max(nb, 0)));
    for (const auto& [head, slot] : {std::pair{" NBLOCK (order blocks) =", lay_.nblock()},
                                     {" MBLOCK (triangular flag and number packed rows) =", lay_.mblock()},
                                     {" KBLOCK (position of beginning of block) =", lay_.kblock()}}) {
      for (int32_t jb = 1; jb <= nb; ++jb) table[at(jb)] = KEEP(slot + 3 * int64_t{jb});
      line(head);
      integers("", table, 8);
    }
    reals(" RHS =  ", rhs.first(static_cast<size_t>(nr)), 8);
  }

  void exit(const ma48_info& info, int32_t job, const std::array<float, 3>& error, std::span<const float> x) const {
    line("");
    line(" Leaving MA48C with INFO(1) =" + fortran_format::write_int(info(1), "I6"));
    // The third error is shown only for job 4, and not when its estimate failed with INFO(1) = -9.
    if (job > 1) reals(" ERROR =", std::span<const float>(error).first(job == 4 && info(1) != -9 ? 3 : 2), 8);
    reals(" X =    ", x, 8);
  }

 private:
  void line(std::string_view text) const { unit_io::write_line(unit_, text); }

  // A list cut to its first 10 entries at level 3.
  template <typename T>
  std::span<const T> shown(std::span<const T> v) const {
    return full_ ? v : v.first(std::min<size_t>(v.size(), 10));
  }

  // Items `per_line` to a line: the first line after `head`, the others after `indent`
  // blanks (the head is at most `indent` long).
  template <typename T, typename Format>
  void lines_of(const std::string& head, std::span<const T> values, size_t per_line, size_t indent,
                Format format) const {
    values = shown(values);
    std::string text = head;
    text.resize(indent, ' ');
    size_t on_line = 0;
    for (size_t k = 0; k < values.size(); ++k) {
      format(text, k);
      // A full line is written only if more values follow, so the last line is left to the test
      // after the loop and no blank line trails. Twelve integers at ten to a line give one line
      // here and a line of two below.
      if (++on_line == per_line && k + 1 < values.size()) {
        line(text);
        text.assign(indent, ' ');
        on_line = 0;
      }
    }
    // An empty list still prints its head when the head fills the indent exactly.
    if (on_line > 0 || head.size() == indent) line(text);
  }

  // (value, row index) pairs, three to a line after the column's head.
  void pairs(const std::string& head, std::span<const float> values, std::span<const int32_t> rows) const {
    lines_of(head, values, 3, head.size(), [&](std::string& text, size_t k) {
      text += fortran_format::write_real(values[k], "1PE12.4", 4) + fortran_format::write_int(rows[k], "I5");
    });
  }
  void integers(const std::string& head, std::span<const int32_t> values, size_t indent) const {
    lines_of(head, values, 10, indent,
             [&](std::string& text, size_t k) { text += fortran_format::write_int(values[k], "I6"); });
  }
  void reals(const std::string& head, std::span<const float> values, size_t indent) const {
    lines_of(head, values, 5, indent,
             [&](std::string& text, size_t k) { text += fortran_format::write_real(values[k], "1PE12.4", 4); });
  }

  int32_t unit_;
  bool full_;
  keep_layout lay_;
};
}  // namespace

// job 1 only solves; job 2 makes one pass and gives the backward errors; job 3 refines until it
// converges or stalls; job 4 also estimates the error of the solution. Jobs 2 to 4 overwrite rhs.
// A bad m, n or job sets info(1) and returns with x untouched.
void ma48c(int32_t m, int32_t n, bool trans, int32_t job, int32_t la, std::span<const float> a,
           std::span<const int32_t> irn, std::span<const int32_t> keep, const ma48_controls& controls,
           std::span<float> rhs, std::span<float> x, std::array<float, 3>& error, std::span<float> w,
           std::span<int32_t> iw, ma48_info& info, std::span<const bool> debg) {
  // 1 .. 3. The column permutation and the arguments.
  const std::vector<int32_t> iqb = column_permutation(n, "MA48C");
  using fortran_format::write_int;
  if (m < 1 || n < 1) {
    info(1) = -1;
    error_lines(controls, {" Error return from MA48C/CD because M =" + write_int(m, "I10") + " and N =" +
                           write_int(n, "I10")});
    return;
  }
  if (job < 1 || job > 4) {
    info(1) = -6;
    error_lines(controls, {" Error return from MA48C/CD because JOB = " + write_int(job, "I10")});
    return;
  }
  // 4. Offsets, sizes and controls.
  info(1) = 0;
  const keep_layout lay{m, n};
  auto KEEP = [&](int64_t k) { return keep[at(k)]; };
  // The start slot of block 1 holds the number of blocks, the same convention that ma48d relies
  // on.
  const int32_t nb = KEEP(lay.kblock() + 3);
  // The entries above the diagonal blocks are stored last, so the end pointer of their last
  // column, less one, is the total entry count.
  const int32_t ne = KEEP(lay.iptro() + n + 1) - 1;
  // Only this case may have m different from n. A single triangular block goes through ma48d,
  // which knows how to substitute directly.
  const bool single_block = nb == 1 && KEEP(lay.mblock() + 3) >= 0;
  // Stays 0 unless job 4 on a square matrix gets as far as the estimate.
  error[2] = 0.0f;
  std::array<float, 2> omega{0.0f, 0.0f}, oldomg{0.0f, 0.0f};
  const float ctau = 1000.0f * fd05a(1);
  std::array<int32_t, 7> icntl5{};
  icntl5[4] = controls.i(5);
  // In the transposed system the columns are the equations, so the two sizes change places.
  const int32_t nr = trans ? n : m, nc = trans ? m : n;
  const auto unr = static_cast<size_t>(nr), unc = static_cast<size_t>(nc);
  // 5. The entry diagnostics.
  const solve_diagnostics diagnostics(controls, m, n);
  const bool diagnose = controls.i(2) > 0 && controls.i(3) > 2;
  if (diagnose) diagnostics.entry(controls, trans, job, la, a, irn, keep, rhs, nr);
  const std::span<const int32_t> iptrd = keep.subspan(static_cast<size_t>(lay.iptrd())),
                                 iptro = keep.subspan(static_cast<size_t>(lay.iptro()));

  // One solve of the given orientation: right-hand side b (overwritten), solution into xx.
  auto solve = [&](bool tr, std::span<float> b, std::span<float> xx, std::span<float> work) {
    const auto uf = static_cast<size_t>(ne);
    if (single_block) {
      // Here the first seven entries of info serve as the block solver's flags, whereas ma48d
      // keeps its own.
      ma50c(m, n, icntl5, iqb, KEEP(lay.mblock() + 3), tr, la - ne, a.subspan(uf), irn.subspan(uf),
            keep.subspan(static_cast<size_t>(lay.iptrl())), keep.subspan(static_cast<size_t>(lay.iptru())), b, xx,
            work, std::span<int32_t>(info.info).first(7), debg, 0);
    } else {
      // The offset of 2 puts the order of block 1 in iblock[0] and the number of blocks in
      // iblock[2], where ma48d reads them.
      ma48d(n, ne, la - ne, a.subspan(uf), a, irn.subspan(uf), irn, iptrd, iptro, nb,
            keep.subspan(static_cast<size_t>(lay.nblock() + 2)), keep.subspan(static_cast<size_t>(lay.iptrl())),
            keep.subspan(static_cast<size_t>(lay.iptru())), b, xx, tr, icntl5, work, debg);
    }
  };
  auto seg = [&](int64_t from, size_t count) { return w.subspan(static_cast<size_t>(from), count); };

  // 6. The right-hand side in the order of the factors.
  if (!trans)
    for (int32_t i = 1; i <= m; ++i) w[at(KEEP(i))] = rhs[at(i)];
  else
    for (int32_t i = 1; i <= n; ++i) w[at(i)] = rhs[at(KEEP(m + i))];

  int32_t kiter = 0;
  float dxmax = 0.0f;
  if (job == 1) {
    // 7. The solution only.
    solve(trans, seg(0, unr), x.first(unc), w.subspan(unr));
  } else {
    // 8. Refinement with the backward errors.
    std::fill_n(x.begin(), nc, 0.0f);
    // rhs now keeps the permuted right-hand side, since the solves use up the copy in w and each
    // pass forms its residual anew from the original values.
    std::copy_n(w.begin(), nr, rhs.begin());
    bool left = false, converged_or_stagnated = false;
    float om1 = 0.0f;
    const int32_t passes = controls.i(9);
    const auto work_from = static_cast<size_t>(int64_t{m} + n);
    // x starts at zero, so the first pass solves for the full right-hand side and gives the plain
    // solution. Each later pass solves for a correction from the residual that the pass before
    // left in the first nr elements of w.
    for (kiter = 1; kiter <= passes; ++kiter) {
      // 8.1 The correction.
      solve(trans, seg(0, unr), seg(nr, unc), w.subspan(work_from));
      // Has to come before the residual step, which reuses this part of w for the absolute
      // products.
      for (size_t j = 0; j < unc; ++j) x[j] += w[unr + j];
      // 8.2 The residual, the absolute products and the absolute row sums.
      for (size_t i = 0; i < unr; ++i) {
        w[i] = rhs[i];
        w[unr + i] = 0.0f;
        w[2 * unr + i] = 0.0f;
      }
      if (!trans) {
        // Entries of different columns update the same row sums, so this loop runs serially,
        // unlike the transposed one.
        for (int32_t j = 1; j <= n; ++j) {
          const float xj = x[at(j)];
          auto entry = [&](int32_t k) {
            const auto i = at(irn[at(k)]);
            const float ak = a[at(k)];
            w[i] -= ak * xj;
            w[unr + i] += std::abs(ak * xj);
            w[2 * unr + i] += std::abs(ak);
          };
          for (int32_t k = iptrd[at(j)]; k < iptrd[at(j + 1)]; ++k) entry(k);
          for (int32_t k = iptro[at(j)]; k < iptro[at(j + 1)]; ++k) entry(k);
        }
      } else {
        // One equation per column, each sum in the order of its entries: the same result
        // for any number of threads.
#pragma omp parallel for schedule(static)
        for (int32_t j = 1; j <= n; ++j) {
          // Each thread reads and writes only the three elements of w that belong to its own
          // column j; x and the matrix are only read.
          float r = w[at(j)], s = 0.0f, t = 0.0f;
          auto entry = [&](int32_t k) {
            const float ak = a[at(k)], p = ak * x[at(irn[at(k)])];
            r -= p;
            s += std::abs(p);
            t += std::abs(ak);
          };
          for (int32_t k = iptrd[at(j)]; k < iptrd[at(j + 1)]; ++k) entry(k);
          for (int32_t k = iptro[at(j)]; k < iptro[at(j + 1)]; ++k) entry(k);
          w[at(j)] = r;
          w[unr + at(j)] = s;
          w[2 * unr + at(j)] = t;
        }
      }
      // 8.3, 8.4 The largest component and the backward errors (a quotient that is not a
      // number leaves a maximum as it is).
      dxmax = 0.0f;
      for (size_t j = 0; j < unc; ++j) dxmax = std::max(dxmax, std::abs(x[j]));
      omega = {0.0f, 0.0f};
      for (size_t i = 0; i < unr; ++i) {
        const float absb = std::abs(rhs[i]);
        const float tau = (w[2 * unr + i] * dxmax + absb) * static_cast<float>(nc) * ctau;
        // An equation whose |b| + |A| |x| is clearly above rounding level is measured against that
        // sum. Otherwise the divisor would be too small to mean anything, and the row sum times
        // the largest component of x takes its place. iw keeps the choice for the error estimate.
        if (absb + w[unr + i] > tau) {
          omega[0] = std::max(omega[0], std::abs(w[i]) / (absb + w[unr + i]));
          iw[i] = 1;
        } else {
          // tau is 0 when b(i) is 0 and the row has no entries or x is zero; the quotient would
          // then be 0 / 0, so the row is passed over.
          if (tau > 0.0f) omega[1] = std::max(omega[1], std::abs(w[i]) / (w[unr + i] + w[2 * unr + i] * dxmax));
          iw[i] = 2;
        }
      }
      if (job == 2) {
        left = true;
        break;
      }
      // 8.6 Convergence.
      const float om2 = omega[0] + omega[1];
      // Converged once the error sum is lost when added to 1 in single precision: 1e-8 vanishes,
      // 1e-6 does not.
      if (!(om2 + 1.0f > 1.0f)) {
        converged_or_stagnated = true;
        break;
      }
      // 8.7 Stagnation: a pass that made things worse is undone.
      if (kiter > 1 && om2 > om1 * controls.c(5)) {
        // With CNTL(5) = 0.5 and a previous sum of 1e-3, a new sum of 6e-4 ends the loop but keeps
        // its x, as it is still smaller. A new sum of 2e-3 brings back the x and errors of the
        // pass before and takes that pass off the count.
        if (om2 > om1) {
          omega = oldomg;
          std::copy_n(w.begin() + static_cast<std::ptrdiff_t>(3 * unr), nc, x.begin());
          --kiter;
        }
        converged_or_stagnated = true;
        break;
      }
      // 8.8 This pass accepted.
      std::copy_n(x.begin(), nc, w.begin() + static_cast<std::ptrdiff_t>(3 * unr));
      // Saved together with x, so that a worse next pass can be undone as a whole.
      oldomg = omega;
      om1 = om2;
    }
    if (!left && !converged_or_stagnated) {
      // 9, 10. All passes used, or none allowed.
      kiter = std::max(passes, 0);
      // Not a stop: the last solution and its backward errors are still returned below, but no
      // error estimate is made.
      info(1) = -8;
      error_lines(controls, {" Error return from MA48C/CD because of nonconvergence of iterative refinement",
                             " Error INFO(1) = " + write_int(info(1), "I2") + "  with ICNTL(9) = " +
                                 write_int(passes, "I10")});
    } else if (converged_or_stagnated && job == 4 && m == n) {
      // 11. The error estimate from the norms of A^-1 diag(w1) and A^-1 diag(w2).
      std::array<bool, 2> lcond{false, false};
      // Splits the divisors of the backward errors into two weight vectors, one per kind of
      // equation, each zero where the other applies. In both branches the sum is formed before the
      // element it reads is cleared.
      for (size_t i = 0; i < unr; ++i) {
        if (iw[i] == 1) {
          w[i] = std::abs(rhs[i]) + w[unr + i];
          w[unr + i] = 0.0f;
          lcond[0] = true;
        } else {
          w[unr + i] = w[unr + i] + w[2 * unr + i] * dxmax;
          w[i] = 0.0f;
          lcond[1] = true;
        }
      }
      auto v2 = seg(2 * int64_t{nr}, static_cast<size_t>(n));
      auto v3 = seg(3 * int64_t{nr}, static_cast<size_t>(n));
      for (int32_t kc = 0; kc < 2; ++kc) {
        if (!lcond[static_cast<size_t>(kc)]) continue;
        const auto wk = seg(int64_t{kc} * nr, unr);
        int32_t kase = 0, calls = 0;
        float cond = 0.0f;
        mc41a_state est;
        for (; calls < 40; ++calls) {
          mc41a(n, kase, v3, cond, rhs, iw, est);
          if (kase == 0) break;
          if (kase == 1) {
            solve(!trans, v3, v2, rhs);
            // B is diag(wk) times the inverse transpose. Its 1-norm equals the largest row sum of
            // A^-1 diag(wk), the norm wanted here, because transposing exchanges the two norms.
            for (int32_t i = 1; i <= m; ++i) v3[at(i)] = v2[at(i)] * wk[at(i)];
          } else {
            // The product with B' reverses the order: the weights first, then a solve in the
            // original orientation.
            for (int32_t i = 1; i <= n; ++i) v2[at(i)] = wk[at(i)] * v3[at(i)];
            solve(trans, v2, v3, rhs);
          }
        }
        if (kase != 0) {
          info(1) = -9;
          error_lines(controls, {" Error return from MA48C/CD because of error in MC41A/AD", " ERROR(3) not calculated"});
          break;
        }
        // Makes the estimate relative to the largest component of x; for a zero solution it stays
        // absolute.
        if (dxmax > 0.0f) cond /= dxmax;
        // The error bound is the sum over both kinds of equation of backward error times condition
        // number.
        error[2] += omega[static_cast<size_t>(kc)] * cond;
      }
    }
  }

  // 12. The count of refinement passes, the solution in the original order, the errors.
  if (job > 2) qd_to_out('t', 0, " [Number of iterations in MA48C was ", std::to_string(kiter - 1), ".]");
  // The permutation reads from this copy, since writing within x would overwrite components not
  // yet moved.
  std::copy_n(x.begin(), nc, w.begin());
  if (!trans)
    for (int32_t j = 1; j <= n; ++j) x[at(KEEP(m + j))] = w[at(j)];
  else
    for (int32_t j = 1; j <= m; ++j) x[at(j)] = w[at(KEEP(j))];
  // Job 1 computes no backward errors and leaves the caller's first two values as they were.
  if (job >= 2) {
    error[0] = omega[0];
    error[1] = omega[1];
  }
  if (diagnose) diagnostics.exit(info, job, error, x.first(unc));
}

}  // namespace sparse_lu
