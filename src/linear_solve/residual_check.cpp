/*
 * Computes the residual of a solution from whichever form of the left-hand side is at hand and
 * measures how well the equations hold. ylrsid clears three row sums, lets one of four sources
 * feed them through add_term, forms rhs minus the sums and turns the result into ratios; with
 * warnings on it also reports poor equations and raises the run's figures. ylrsos takes the
 * scaling out of the entries and the right-hand side, calls ylrsid and puts the scaling back into
 * the entries. The sums live in the caller's work arrays and are rebuilt by each check.
 */
#include "linear_solve/residual_check.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "header_array/seq_binary.h"
#include "linear_solve/equation_services.h"
#include "manref/qdmanref.h"
#include "sparse_lu/factor_storage.h"

namespace linear_solve {

namespace {

constexpr std::string_view rname = "YLRSID";
constexpr std::string_view rname_os = "YLRSOS";
using m_str::str_from_int;
using m_str::str_from_re;
using qd_output::qd_to_out;

constexpr float small_sum = 1.0E-05f;  // below it an equation has no ratio

using model_tables::at;

// One term a * s of row p (1-based).
inline void add_term(const residual_work& w, int32_t p, float a, float s) {
  // The product is rounded to single precision before it joins the double sum. A stored zero
  // coefficient does not raise mxsleq, so a large solution value behind it cannot bring an
  // equation into the ratios.
  const float t = a * s;
  w.lhsval[at(p)] += static_cast<double>(t);
  w.lhsabv[at(p)] += std::abs(t);
  if (a != 0.0f) w.mxsleq[at(p)] = std::max(w.mxsleq[at(p)], s);
}

// The positions of stored column k's entries in the factors' arrays: its diagonal-block
// part and its off-diagonal part.
struct stored_ranges {
  // Each pair is the first position and one past the last; equal numbers mean an empty part.
  std::array<std::pair<int32_t, int32_t>, 2> r;
};
// keep holds the start of each stored column, and column k ends where column k + 1 starts:
// pointers 5 and 8 cover positions 5, 6 and 7. For k = n this reads one pointer behind the last
// column's.
inline stored_ranges column_ranges(std::span<const int32_t> keep, const sparse_lu::keep_layout& l, int32_t k) {
  return {{{{keep[at(l.iptrd() + k)], keep[at(l.iptrd() + k + 1)]},
            {keep[at(l.iptro() + k)], keep[at(l.iptro() + k + 1)]}}}};
}

// The inverse of the permutation keep(first + 1 .. first + n).
void invert(std::span<const int32_t> keep, int64_t first, int32_t n, std::vector<int32_t>& inv) {
  try {
    inv.assign(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    termination::stop(termination::routine{rname}, "E-Cannot allocate the inverse permutations",
                      termination::error_class::allocation);
  }
  // Values 3, 1, 2 in keep give inv 2, 3, 1. They must be a permutation of 1 .. n, because they
  // index inv without a test.
  for (int32_t j = 1; j <= n; ++j) inv[at(keep[at(first + j)])] = j;
}

// Source 1: the stored entries of the transposed matrix, stored column k being one
// equation; rows in one contiguous range per thread, each thread writing its own rows.
void sums_transposed(int32_t n, const lhs_entries& lhs, std::span<const float> soln, const residual_work& w) {
  // keep(1 .. n) leads from an original row to its stored row, keep(n + 1 .. 2n) from a stored
  // column to its original column. In the transposed matrix the columns are equations and the rows
  // unknowns, so equation i sits in stored column inv_col(i), and a stored row number leads to its
  // unknown through inv_row.
  const sparse_lu::keep_layout l{n, n};
  std::vector<int32_t> inv_row, inv_col;
  invert(lhs.keep, 0, n, inv_row);
  invert(lhs.keep, n, n, inv_col);
#pragma omp parallel default(shared)
  {
    const int32_t nt = omp_get_num_threads(), t = omp_get_thread_num();
    const int32_t q = n / nt, r = n % nt;
    // The first r threads take one row more: n = 10 on 4 threads gives q = 2, r = 2 and the ranges
    // 1-3, 4-6, 7-8 and 9-10. With fewer rows than threads the last ranges are empty. The ranges
    // do not overlap, so add_term needs no lock.
    const int32_t first = t * q + std::min(t, r) + 1, last = first + q + (t < r ? 1 : 0) - 1;
    for (int32_t i = first; i <= last; ++i) {
      for (const auto& [b, e] : column_ranges(lhs.keep, l, inv_col[at(i)]).r)
        for (int32_t p = b; p < e; ++p) add_term(w, i, lhs.coefor[at(p)], soln[at(inv_row[at(lhs.rowor[at(p)])])]);
    }
  }
}

// Source 2: the stored entries, summed by stored row and moved back to equation order
// through resid (so the row sums pass through single precision).
void sums_stored(int32_t n, const lhs_entries& lhs, std::span<const float> soln, std::span<float> resid,
                 const residual_work& w) {
  const sparse_lu::keep_layout l{n, n};
  for (int32_t k = 1; k <= n; ++k) {
    // Stored column k belongs to unknown keep(n + k). The sums grow under stored row numbers until
    // back reorders them.
    const float s = soln[at(lhs.keep[at(n + k)])];
    for (const auto& [b, e] : column_ranges(lhs.keep, l, k).r)
      for (int32_t p = b; p < e; ++p) add_term(w, lhs.rowor[at(p)], lhs.coefor[at(p)], s);
  }
  // Equation i takes the sum of stored row keep(i). Two loops are needed, since writing straight
  // into sums would overwrite rows not yet moved. resid can serve as scratch because ylrsid fills
  // it only afterwards.
  const auto back = [&](auto sums) {
    for (int32_t i = 1; i <= n; ++i) resid[at(i)] = static_cast<float>(sums[at(lhs.keep[at(i)])]);
    for (int32_t i = 1; i <= n; ++i) sums[at(i)] = resid[at(i)];
  };
  back(w.lhsval);
  back(w.lhsabv);
  back(w.mxsleq);
}

// Source 3: the entries on the work file.
void sums_from_file(const lhs_entries& lhs, int32_t& lhsnz, std::span<const float> soln, const residual_work& w) {
  std::string status;
  qdrew(lhs.lhsun, status);
  std::vector<std::byte> rec;
  const auto read = [&](size_t need) {
    int ios = unit_io::read_record(lhs.lhsun, rec);
    // A record too short for the fields wanted becomes a read error, so field does not copy past
    // the end of rec.
    if (ios == unit_io::iostat_ok && rec.size() < need) ios = unit_io::iostat_short_record;
    if (ios == unit_io::iostat_end)
      termination::stop(termination::routine{rname}, "E--END OF FILE DURING READ",
                        termination::error_class::end_of_file, std::nullopt, lhs.lhsun);
    if (ios != unit_io::iostat_ok)
      termination::stop(termination::routine{rname}, "E--READ ERROR", termination::error_class::read, ios, lhs.lhsun);
  };
  // Copied as bytes because a field at an arbitrary offset need not be aligned for its type.
  const auto field = [&](size_t offset, auto& v) { std::memcpy(&v, rec.data() + offset, sizeof v); };
  // A label of four characters shifts the fields: a, p and j then start at bytes 4, 8 and 12 of a
  // record of at least 16 bytes, otherwise at 0, 4 and 8 of at least 12.
  const size_t label = lhs.lhblnk ? 4 : 0;
  if (lhs.lhblnk) {
    std::string tempch(4, ' ');
    posfil(lhs.lhsun, lhs.lhhead, tempch, status);
    read(8);
    // The count from the file takes effect before the loop below uses it. It goes into ylrsid's
    // local copy, so lhs keeps its own value.
    field(4, lhsnz);
  }
  for (int32_t k = 1; k <= lhsnz; ++k) {
    read(label + 12);
    float a = 0.0f;
    int32_t p = 0, j = 0;
    field(label, a);
    field(label + 4, p);
    field(label + 8, j);
    add_term(w, p, a, soln[at(j)]);
  }
}

// The name of equation i: the model's, else by number.
std::string equation_name(int32_t i, std::string& errmes) {
  std::string name(128, ' ');
  int32_t lchar = 0;
  if (!equation_services.qdeqn1) return "number " + std::to_string(i);
  equation_services.qdeqn1(i, name, lchar, errmes);
  // The length comes from the callback, so it is held to 0 .. 128; zero or less gives an empty
  // name.
  return name.substr(0, static_cast<size_t>(std::clamp<int32_t>(lchar, 0, 128)));
}

// The size categories: the smallest sum S of each and the share of S a residual must
// reach for a warning.
struct category {
  float from, share;
};
constexpr std::array<category, 3> categories{{{1.0f, 50.0f}, {0.01f, 10.0f}, {small_sum, 5.0f}}};

// 0-based category of S, or categories.size() for none.
size_t category_of(float s) {
  // The comparison is strict, so S = 1 is in the first category and S = 0.5 in the second. Below
  // small_sum the loop runs out and returns 3.
  size_t c = 0;
  while (c < categories.size() && s < categories[c].from) ++c;
  return c;
}

void report_equation(int32_t i, float resid, float s, std::string& errmes) {
  // Messages from the name and manual lookups go to e, apart from the warning placed in errmes.
  std::string e;
  const std::string name = equation_name(i, e);
  qd_to_out('t', 0, " %%WARNING. Equation ", name, " is not satisfied very accurately.\\\\n (Sum of its terms is ",
            str_from_re(resid), " while\\\\b sum of their absolute values is ", str_from_re(s), ".)");
  qd_to_out('t', 0, " This is serious since it means that the LHS matrix may\\\\n  not be really invertible.");
  qdmanref::manreftt("qdd3.12.6.1", "[See Section 12.6.1 of QDD-3.]", e);
  // True for the name equation_name makes up without a callback, such as "number 12".
  if (name.size() > 7 && fixed_field::lower(name.substr(0, 7)) == "number ")
    qd_to_out('t', 0, " (Look at Map produced by program BRINX to see which \\\\n  equation this is.)");
  termination::qdwrn("in", 1, "accuracy");
  fixed_field::put_result(errmes, "W-One equation is not satisfied very accurately");
}

void print_statistics(int32_t n, std::span<const float> rhs, std::span<const float> resid, const residual_work& w) {
  float maxres = 0.0f, sumres = 0.0f, maxrat = 0.0f, sumrat = 0.0f;
  int32_t count = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const float r = std::abs(resid[at(i)]);
    maxres = std::max(maxres, r);
    sumres += r;
    if (rhs[at(i)] == 0.0f && w.mxsleq[at(i)] <= small_sum) continue;
    const float s = std::abs(rhs[at(i)]) + w.lhsabv[at(i)];
    // Only a zero sum is left out here, while ylrsid sets the ratio to 0 for any s below
    // small_sum. The ratios printed can therefore be larger than those ylrsid returns.
    if (s == 0.0f) continue;
    const float ratio = static_cast<float>(static_cast<double>(r) / s);
    ++count;
    maxrat = std::max(maxrat, ratio);
    sumrat += ratio;
  }
  qd_to_out('t', 0, "\\\\n Max (absolute) residual is ", str_from_re(maxres), ".\\\\n Sum of (absolute) residuals is ",
            str_from_re(sumres), ".");
  qd_to_out('t', 0, " Average (absolute) residual is ", str_from_re(n > 0 ? sumres / static_cast<float>(n) : 0.0f),
            ".");
  qd_to_out('t', 0, "\\\\n Number of residual ratios is ", str_from_int(count), ".\\\\n Max residual ratio is ",
            str_from_re(maxrat), ".\\\\n Sum of residual ratios is ", str_from_re(sumrat), ".");
  if (count > 0) qd_to_out('t', 0, " Average residual ratio is ", str_from_re(sumrat / static_cast<float>(count)), ".");
}

}  // namespace

residual_ratios ylrsid(int32_t neq, const lhs_entries& lhs, bool warn, std::string_view cldesc,
                       std::span<const float> rhs, std::span<const float> soln, std::span<float> resid,
                       const residual_work& work, const accuracy_figures& run, int32_t prints_refinement,
                       std::span<const bool> debg, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const auto n = static_cast<size_t>(std::max(neq, 0));
  // add_term only adds to or raises these sums, so figures of the previous check would carry over
  // without the clearing.
  std::fill_n(work.lhsval.begin(), n, 0.0);
  std::fill_n(work.lhsabv.begin(), n, 0.0f);
  std::fill_n(work.mxsleq.begin(), n, 0.0f);

  int32_t lhsnz = lhs.lhsnz;
  // The transposed form must be tested first, as it has use48 set too; sums_stored would take its
  // columns for unknowns.
  if (lhs.use48 && lhs.ludecomposetranspose) {
    sums_transposed(neq, lhs, soln, work);
  } else if (lhs.use48) {
    sums_stored(neq, lhs, soln, resid, work);
  } else if (lhs.uwflhs) {
    sums_from_file(lhs, lhsnz, soln, work);
  } else {
    for (int32_t k = 1; k <= lhsnz; ++k) {
      // Formed in 64 bits, so a large lhsst plus k cannot overflow.
      const int64_t q = int64_t{lhs.lhsst} + k - 1;
      add_term(work, lhs.rowor[at(k)], lhs.coefor[at(q)], soln[at(lhs.color[at(q)])]);
    }
  }

  // The two sides nearly cancel for a good solution, so the difference is taken in double
  // precision and only the result is rounded.
  for (int32_t i = 1; i <= neq; ++i)
    resid[at(i)] = static_cast<float>(static_cast<double>(rhs[at(i)]) - work.lhsval[at(i)]);

  residual_ratios out;
  // Per category: the largest ratio of this call and its equation (0: none).
  std::array<double, 3> catmax{};
  std::array<int32_t, 3> cateq{};
  int32_t nwarn = 0;
  for (int32_t i = 1; i <= neq; ++i) {
    // An equation left out here takes no part in the ratios or warnings, but its residual still
    // stands in resid.
    if (rhs[at(i)] == 0.0f && work.mxsleq[at(i)] <= small_sum) continue;
    const float s = std::abs(rhs[at(i)]) + work.lhsabv[at(i)];
    const float r = std::abs(resid[at(i)]);
    // With rhs 2 and terms of total magnitude 2, s is 4. A residual of 0.1 has ratio 0.025 and
    // reaches the first category's limit 4 / 50 = 0.08, so it is reported; one of 0.05 is not.
    const double ratio = s >= small_sum ? static_cast<double>(r) / s : 0.0;
    out.sumresidrat += ratio;
    out.maxresidrat = std::max(out.maxresidrat, ratio);
    if (!warn) continue;
    const size_t c = category_of(s);
    if (c == categories.size()) continue;
    // The test for 0 records the first equation of a category even if its ratio is 0. On equal
    // ratios the lower equation number stays.
    if (cateq[c] == 0 || ratio > catmax[c]) {
      catmax[c] = ratio;
      cateq[c] = i;
    }
    // With warn set the pointers in run must be valid, since they are followed without a test.
    float& wholesim = *run.largest_ratio[c];
    wholesim = std::max(wholesim, static_cast<float>(ratio));
    if (r < s / categories[c].share) continue;
    if (++nwarn == 1) qd_to_out('t', 0, "\\\\n ", fixed_field::rtrim(cldesc));
    // Reports end after ten equations, but nwarn goes on counting for the closing line and the
    // run's total.
    if (nwarn <= 10) report_equation(i, resid[at(i)], s, errmes);
  }
  if (!warn) return out;

  // The size is tested first, so debg may be shorter than this option number.
  if (debg.size() > mzdebg::print_largest_residual_ratios && debg[mzdebg::print_largest_residual_ratios]) {
    for (size_t c = 0; c < categories.size(); ++c) {
      if (cateq[c] == 0) continue;
      std::string e;
      qd_to_out('t', 0, "MaxResidRat", str_from_int(static_cast<int32_t>(c + 1)), "=", m_str::str_from_re8(catmax[c]),
                ", Eqno=", str_from_int(cateq[c]), ". ", equation_name(cateq[c], e));
    }
    qd_to_out('t', 0, " MaxResidRat1WholeSim=", str_from_re(*run.largest_ratio[0]),
              ", MaxResidRat2WholeSim=", str_from_re(*run.largest_ratio[1]));
    qd_to_out('t', 0, " MaxResidRat3WholeSim=", str_from_re(*run.largest_ratio[2]));
  }
  if (nwarn > 10)
    qd_to_out('t', 0, " (%% Another ", str_from_int(nwarn - 10), " such warnings for this RHS have been suppressed.)");
  *run.warnings += nwarn;
  if (prints_refinement != 0) print_statistics(neq, rhs, resid, work);
  return out;
}

void ylrsos(int32_t neq, const lhs_entries& lhs, std::string_view cldesc, std::span<float> rhs,
            std::span<const float> soln, std::span<float> resid, const residual_work& work, const accuracy_figures& run,
            int32_t prints_refinement, std::span<const float> rscal, std::span<const float> cscal,
            std::span<const bool> debg, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname_os);
  // Every entry is visited with its row and column factor: divide (back false) or
  // multiply (back true). Stored entries carry permuted row numbers; their original row
  // is found through the inverse of the row permutation.
  std::vector<int32_t> inv_row;
  if (lhs.use48) invert(lhs.keep, 0, neq, inv_row);
  // Works in place on the caller's entries, which coefor only refers to. Row and column factor are
  // joined into one product, so the second run undoes the first up to rounding.
  const auto each_entry = [&](bool back) {
    const auto apply = [back](float& a, float f) { a = back ? f * a : a / f; };
    if (lhs.use48) {
      const sparse_lu::keep_layout l{neq, neq};
      for (int32_t k = 1; k <= neq; ++k) {
        const float c = cscal[at(lhs.keep[at(neq + k)])];
        for (const auto& [b, e] : column_ranges(lhs.keep, l, k).r)
          for (int32_t p = b; p < e; ++p) apply(lhs.coefor[at(p)], rscal[at(inv_row[at(lhs.rowor[at(p)])])] * c);
      }
    } else {
      for (int32_t k = 1; k <= lhs.lhsnz; ++k) {
        const int64_t q = int64_t{lhs.lhsst} + k - 1;
        apply(lhs.coefor[at(q)], rscal[at(lhs.rowor[at(k)])] * cscal[at(lhs.color[at(q)])]);
      }
    }
  };
  // From here to the second each_entry call the stored entries are unscaled, so nothing that
  // expects the scaled values may run in between.
  each_entry(false);
  // The factor the solve applied to the right-hand side of equation i.
  const auto rhs_factor = lhs.ludecomposetranspose ? cscal : rscal;
  // When the factors belong to the transposed matrix its columns are the equations, which is why
  // their factors then stand in cscal.
  for (int32_t i = 1; i <= neq; ++i) rhs[at(i)] /= rhs_factor[at(i)];
  qd_to_out('t', 0, "\\\\n [Above relates to scaled problem, below to original.]");
  ylrsid(neq, lhs, true, cldesc, rhs, soln, resid, work, run, prints_refinement, debg, errmes);
  each_entry(true);
}

}  // namespace linear_solve
