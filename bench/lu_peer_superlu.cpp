// SuperLU in single precision behind the benchmark's solver interface. Its analysis is
// the column ordering (COLAMD) and the column elimination tree; the symbolic work on the
// pattern happens inside sgstrf. The refactorisation keeps the pattern, the column and
// the row permutation (SamePattern_SameRowPerm) and reuses the storage of L and U.
#include <slu_sdefs.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lu_solvers.h"

namespace lu_bench {
namespace {

class superlu_solver final : public lu_solver {
 public:
  explicit superlu_solver(const csc_matrix& a)
      : n_(a.n), start_(a.start), row_(a.row), value_(a.value.begin(), a.value.end()),
        perm_c_(static_cast<size_t>(a.n)), perm_r_(static_cast<size_t>(a.n)), etree_(static_cast<size_t>(a.n)) {
    set_default_options(&options_);
    options_.ColPerm = COLAMD;
    sCreate_CompCol_Matrix(&a_, n_, n_, static_cast<int>(row_.size()), value_.data(), row_.data(), start_.data(),
                           SLU_NC, SLU_S, SLU_GE);
    StatInit(&stat_);
  }
  ~superlu_solver() override {
    if (factored_) {
      Destroy_SuperNode_Matrix(&l_);
      Destroy_CompCol_Matrix(&u_);
    }
    if (analysed_) Destroy_CompCol_Permuted(&ac_);
    Destroy_SuperMatrix_Store(&a_);
    StatFree(&stat_);
  }
  superlu_solver(const superlu_solver&) = delete;
  superlu_solver& operator=(const superlu_solver&) = delete;

  void analyse() override {
    get_perm_c(3, &a_, perm_c_.data());  // 3: COLAMD
    options_.Fact = DOFACT;
    sp_preorder(&options_, &a_, perm_c_.data(), etree_.data(), &ac_);
    analysed_ = true;
  }
  void factorise() override {
    options_.Fact = DOFACT;
    run_sgstrf();
    factored_ = true;
  }
  void refactorise() override {
    options_.Fact = SamePattern_SameRowPerm;
    run_sgstrf();
  }
  void solve(std::span<const double> b, std::span<double> x) override {
    std::vector<float> rhs(b.begin(), b.end());
    SuperMatrix bm;
    sCreate_Dense_Matrix(&bm, n_, 1, rhs.data(), n_, SLU_DN, SLU_S, SLU_GE);
    int info = 0;
    sgstrs(NOTRANS, &l_, &u_, perm_c_.data(), perm_r_.data(), &bm, &stat_, &info);
    Destroy_SuperMatrix_Store(&bm);
    if (info != 0) throw std::runtime_error("sgstrs failed, info " + std::to_string(info));
    std::copy(rhs.begin(), rhs.end(), x.begin());
  }
  // L's supernodes hold U's diagonal too.
  int64_t factor_entries() const override {
    const auto* ls = static_cast<const SCformat*>(l_.Store);
    const auto* us = static_cast<const NCformat*>(u_.Store);
    return int64_t{ls->nnz} + us->nnz - n_;
  }

 private:
  void run_sgstrf() {
    int info = 0;
    sgstrf(&options_, &ac_, sp_ienv(2), sp_ienv(1), etree_.data(), nullptr, 0, perm_c_.data(), perm_r_.data(), &l_,
           &u_, &glu_, &stat_, &info);
    if (info != 0) throw std::runtime_error("sgstrf failed, info " + std::to_string(info));
  }

  int n_;
  std::vector<int> start_, row_;
  std::vector<float> value_;
  std::vector<int> perm_c_, perm_r_, etree_;
  superlu_options_t options_{};
  SuperLUStat_t stat_{};
  SuperMatrix a_{}, ac_{}, l_{}, u_{};
  GlobalLU_t glu_{};
  bool analysed_ = false, factored_ = false;
};

}  // namespace

std::unique_ptr<lu_solver> make_superlu(const csc_matrix& a) { return std::make_unique<superlu_solver>(a); }

}  // namespace lu_bench
