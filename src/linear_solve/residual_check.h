// The residual check of a solution of the left-hand-side system: residuals and row sums
// accumulated in double precision, the residual ratio of every equation (its absolute
// residual over the sum of the magnitudes of its right-hand side and its terms), and,
// with warnings on, the report of equations not satisfied accurately, the run-wide largest
// ratios per size category and the count of such warnings (accuracy_figures).
// ylrsos repeats the check for the unscaled system.
//
// Arrays are 1-based: entry k is element k - 1 of its span; debg is indexed by option
// number (element 0 unused).
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace linear_solve {

// Where the entries of the left-hand side are read from, in this order of choice:
// - use48 with ludecomposetranspose: the entries as the factors of the transposed matrix
//   store them (coefor, rowor from position 1 and keep), rows split over threads;
// - use48: the entries as the factors store them;
// - uwflhs: unit lhsun, after the record whose first four characters are lhhead when
//   lhblnk (whose count replaces lhsnz);
// - else the coordinate arrays: entry k = 1 .. lhsnz is coefor(lhsst + k - 1),
//   color(lhsst + k - 1) and rowor(k) (rowor positioned at the first entry).
struct lhs_entries {
  int32_t lhsst = 1, lhsnz = 0;
  std::span<float> coefor;
  std::span<const int32_t> color, rowor;
  bool uwflhs = false;
  int32_t lhsun = 0;
  bool lhblnk = false;
  std::string_view lhhead;
  bool use48 = false;
  std::span<const int32_t> keep;
  bool ludecomposetranspose = false;
};

// Work of the check, n entries each: row sums of the terms (lhsval), of their magnitudes
// (lhsabv) and the largest solution value among the terms with a nonzero coefficient
// (mxsleq).
struct residual_work {
  std::span<double> lhsval;
  std::span<float> lhsabv, mxsleq;
};

struct residual_ratios {
  double sumresidrat = 0.0, maxresidrat = 0.0;
};

// The run's figures a check with warnings raises as it goes (a stop later in the pass must
// find them up to date): the largest residual ratio of each size category over the whole
// simulation (mzbas1 maxresidrat1wholesim .. maxresidrat3wholesim) and the count of
// warnings about equations (ylwens nwens). A check without warnings leaves them alone.
struct accuracy_figures {
  std::array<float*, 3> largest_ratio{};
  int32_t* warnings = nullptr;
};

// resid = rhs - LHS soln for the neq equations; returns the sum and the largest residual
// ratio. With warn: the inaccurate equations are reported under cldesc (names through
// equation_services qdeqn1), counted in run's warnings and as "accuracy" warnings, and
// the run-wide maxima of run raised; errmes then says "W-One equation is not satisfied
// very accurately". prints_refinement nonzero prints residual statistics; debug option 226 the
// largest ratios per category.
residual_ratios ylrsid(int32_t neq, const lhs_entries& lhs, bool warn, std::string_view cldesc,
                       std::span<const float> rhs, std::span<const float> soln, std::span<float> resid,
                       const residual_work& work, const accuracy_figures& run, int32_t prints_refinement,
                       std::span<const bool> debg, std::string& errmes);

// The check with warnings of the unscaled system: the entries (as the factors store them
// with use48, else the coordinate arrays) lose their factors rscal (rows) and cscal
// (columns) for the check and get them back afterwards; rhs is left divided by the factor
// the solve applied to it (cscal when the factors are those of the transposed matrix,
// rscal otherwise). soln must already be unscaled.
void ylrsos(int32_t neq, const lhs_entries& lhs, std::string_view cldesc, std::span<float> rhs,
            std::span<const float> soln, std::span<float> resid, const residual_work& work, const accuracy_figures& run,
            int32_t prints_refinement, std::span<const float> rscal, std::span<const float> cscal,
            std::span<const bool> debg, std::string& errmes);

}  // namespace linear_solve
