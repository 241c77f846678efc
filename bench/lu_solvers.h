// The sparse LU solvers the LU benchmark compares, behind one interface: each takes one
// square matrix and runs the phases in order (analyse, factorise, refactorise with the
// pivot sequence of the factorisation, solve). A failing phase throws std::runtime_error.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lu_bench {

// A square matrix in compressed columns, 0-based: the entries of column j at
// start[j] .. start[j + 1] - 1, rows increasing within a column.
struct csc_matrix {
  int32_t n = 0;
  std::vector<int32_t> start, row;
  std::vector<double> value;
};

// The phases in the order they run.
enum class phase { analyse, analyse_kept, reanalyse, factorise, refactorise, solve };

class lu_solver {
 public:
  virtual ~lu_solver() = default;
  // Whether the solver has the phase: every one but analyse_kept and reanalyse by default.
  virtual bool has(phase p) const { return p != phase::analyse_kept && p != phase::reanalyse; }
  // A fresh analysis again in the work objects the first one left, as a simulation keeps
  // them from step to step.
  virtual void analyse_kept() {}
  // The analysis again on the same matrix, reusing what the first one saved.
  virtual void reanalyse() {}
  // Symbolic analysis: orderings and whatever the numeric phase needs of the pattern.
  virtual void analyse() = 0;
  // Numeric factorisation with pivoting.
  virtual void factorise() = 0;
  // Numeric factorisation of the same matrix with the pivot sequence of factorise().
  virtual void refactorise() = 0;
  // x = A^-1 b with the current factors (no iterative refinement).
  virtual void solve(std::span<const double> b, std::span<double> x) = 0;
  // Entries of L and U, a diagonal counted once.
  virtual int64_t factor_entries() const = 0;
  // A hash of what the phases so far chose and computed (permutations, factor pointers,
  // solutions), for comparing two builds bit for bit; 0 where the solver has none.
  virtual uint64_t digest() const { return 0; }
  // x = A^-1 b as a simulation step's solve does it (with its iterative refinement); false
  // where the solver has no such solve.
  virtual bool solve_refined(std::span<const double> /*b*/, std::span<double> /*x*/) { return false; }
};

std::unique_ptr<lu_solver> make_klu(const csc_matrix& a);
std::unique_ptr<lu_solver> make_umfpack(const csc_matrix& a);
// Single precision (the s family), as ours.
std::unique_ptr<lu_solver> make_superlu(const csc_matrix& a);

}  // namespace lu_bench
