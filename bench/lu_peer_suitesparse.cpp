// KLU and UMFPACK (double precision, their only real precision) behind the benchmark's
// solver interface. UMFPACK's solve runs without iterative refinement, as the others.
#include <klu.h>
#include <umfpack.h>

#include <stdexcept>
#include <string>

#include "lu_solvers.h"

namespace lu_bench {
namespace {

// Puts KLU and UMFPACK behind the lu_solver interface, each solver keeping its own copy of the
// matrix and owning the symbolic and numeric objects the library allocates. Analysis makes the
// symbolic object, factorisation builds the numeric one from it, and refactorisation and solve
// need both steps done first. Library failures pass through one helper that turns them into
// std::runtime_error.
void check(bool ok, const char* what, int status) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed, status " + std::to_string(status));
}

class klu_solver final : public lu_solver {
 public:
  explicit klu_solver(const csc_matrix& a) : a_(a) { klu_defaults(&common_); }
  // Either pointer is still null when its phase never ran or failed, hence the tests. Both frees
  // need common_, which holds KLU's settings and memory accounting.
  ~klu_solver() override {
    if (numeric_) klu_free_numeric(&numeric_, &common_);
    if (symbolic_) klu_free_symbolic(&symbolic_, &common_);
  }
  klu_solver(const klu_solver&) = delete;
  klu_solver& operator=(const klu_solver&) = delete;

  void analyse() override {
    symbolic_ = klu_analyze(a_.n, a_.start.data(), a_.row.data(), &common_);
    check(symbolic_ != nullptr, "klu_analyze", common_.status);
  }
  void factorise() override {
    numeric_ = klu_factor(a_.start.data(), a_.row.data(), a_.value.data(), symbolic_, &common_);
    check(numeric_ != nullptr, "klu_factor", common_.status);
  }
  // Overwrites the values inside the existing numeric object and keeps its pivot order, so
  // factorise() must have succeeded before.
  void refactorise() override {
    check(klu_refactor(a_.start.data(), a_.row.data(), a_.value.data(), symbolic_, numeric_, &common_) == 1,
          "klu_refactor", common_.status);
  }
  void solve(std::span<const double> b, std::span<double> x) override {
    // KLU solves in place, so b goes into x first and is overwritten there by the solution; x
    // needs room for n values.
    std::copy(b.begin(), b.end(), x.begin());
    check(klu_solve(symbolic_, numeric_, a_.n, 1, x.data(), &common_) == 1, "klu_solve", common_.status);
  }
  // lnz and unz both count the diagonal; nzoff the entries of the off-diagonal blocks.
  int64_t factor_entries() const override {
    // The diagonal is in both counts, so n comes off once: a dense 2 by 2 block gives 3 + 3 - 2 +
    // 0 = 4. Widening the first term makes the whole sum 64-bit.
    return int64_t{numeric_->lnz} + numeric_->unz - a_.n + numeric_->nzoff;
  }

 private:
  csc_matrix a_;
  klu_common common_{};
  klu_symbolic* symbolic_ = nullptr;
  klu_numeric* numeric_ = nullptr;
};

class umfpack_solver final : public lu_solver {
 public:
  explicit umfpack_solver(const csc_matrix& a) : a_(a) {
    umfpack_di_defaults(control_);
    // Must follow the defaults call, which fills the whole array and would turn refinement back
    // on.
    control_[UMFPACK_IRSTEP] = 0;
  }
  ~umfpack_solver() override {
    if (numeric_) umfpack_di_free_numeric(&numeric_);
    if (symbolic_) umfpack_di_free_symbolic(&symbolic_);
  }
  umfpack_solver(const umfpack_solver&) = delete;
  umfpack_solver& operator=(const umfpack_solver&) = delete;

  void analyse() override {
    const int s = umfpack_di_symbolic(a_.n, a_.n, a_.start.data(), a_.row.data(), a_.value.data(), &symbolic_,
                                      control_, info_);
    // A singular matrix is only a warning to UMFPACK, but it is not UMFPACK_OK and so throws here
    // as well.
    check(s == UMFPACK_OK, "umfpack_di_symbolic", s);
  }
  void factorise() override {
    const int s =
        umfpack_di_numeric(a_.start.data(), a_.row.data(), a_.value.data(), symbolic_, &numeric_, control_, info_);
    check(s == UMFPACK_OK, "umfpack_di_numeric", s);
  }
  // A new numeric object on the same symbolic one (UMFPACK's way of reusing the analysis).
  void refactorise() override {
    // The free also nulls the pointer, so a failing factorisation afterwards cannot lead the
    // destructor to free the old object twice.
    umfpack_di_free_numeric(&numeric_);
    factorise();
  }
  void solve(std::span<const double> b, std::span<double> x) override {
    const int s = umfpack_di_solve(UMFPACK_A, a_.start.data(), a_.row.data(), a_.value.data(), x.data(), b.data(),
                                   numeric_, control_, info_);
    check(s == UMFPACK_OK, "umfpack_di_solve", s);
  }
  // lnz counts L's unit diagonal, unz U's diagonal.
  int64_t factor_entries() const override {
    int lnz = 0, unz = 0, rows = 0, cols = 0, nz_udiag = 0;
    umfpack_di_get_lunz(&lnz, &unz, &rows, &cols, &nz_udiag, numeric_);
    return int64_t{lnz} + unz - a_.n;
  }

 private:
  csc_matrix a_;
  double control_[UMFPACK_CONTROL]{};
  double info_[UMFPACK_INFO]{};
  void* symbolic_ = nullptr;
  void* numeric_ = nullptr;
};

}  // namespace

std::unique_ptr<lu_solver> make_klu(const csc_matrix& a) { return std::make_unique<klu_solver>(a); }
std::unique_ptr<lu_solver> make_umfpack(const csc_matrix& a) { return std::make_unique<umfpack_solver>(a); }

}  // namespace lu_bench
