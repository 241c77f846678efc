// Our sparse LU in the benchmark: the analysis takes the matrix in coordinate form in the
// workspace and rearranges it there, so every analysis starts from a fresh copy.
#include "lu_ours.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_file/sim_settings.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/factor_storage.h"
#include "sparse_lu/mzmnz.h"

namespace lu_bench {
namespace {

// Workspace entries per matrix entry: the analysis needs two, the factors' fill more.
constexpr int64_t workspace_per_entry = 3;

class ours_solver final : public lu_solver {
 public:
  ours_solver(const sparse_matrices::coo_matrix& a, const std::filesystem::path& work_dir)
      : m_(a), keep_(static_cast<size_t>(sparse_lu::keep_layout::allocated(a.n)), 0) {
    const int64_t la = workspace_per_entry * a.entries();
    if (la > INT32_MAX) throw std::runtime_error("matrix too large for the workspace");
    state_registry::reset_all();
    qdrcon_startup_defaults(0);
    qdssil(true, errmes_);
    files_register_hooks();
    qdsefo(false, errmes_);
    int32_t unit = 0;
    qduni2("begin", unit, std::string_view(), errmes_);
    qdbas1_variables.mzmnzworkfile = (work_dir / "qdxxx.w5k").string();
    mzmnz::allmnz2("p", static_cast<int32_t>(la), static_cast<int32_t>(la), static_cast<int32_t>(a.entries()),
                   errmes_);
    sparse_lu::ma48i(controls_);
  }
  ~ours_solver() override { state_registry::reset_all(); }
  ours_solver(const ours_solver&) = delete;
  ours_solver& operator=(const ours_solver&) = delete;

  bool has(phase p) const override { return p == phase::analyse || p == phase::reanalyse; }
  void analyse() override {
    ::m_ma50flo.attempt_reuse = false;
    ma48mod::ma48mod_vars.reset();
    run_analysis();
  }
  void reanalyse() override { run_analysis(); }
  void factorise() override { throw std::logic_error("no factorisation"); }
  void refactorise() override { throw std::logic_error("no factorisation"); }
  void solve(std::span<const double>, std::span<double>) override { throw std::logic_error("no solve"); }
  int64_t factor_entries() const override { return 0; }

 private:
  // The matrix into the workspace, then the analysis over it.
  void run_analysis() {
    const auto ne = static_cast<int32_t>(m_.entries());
    f_ = sparse_lu::workspace_factor_arrays(m_.n, m_.n, ne, keep_, errmes_);
    std::copy(m_.value.begin(), m_.value.end(), f_.a.begin());
    std::copy(m_.row.begin(), m_.row.end(), f_.irn.begin());
    std::copy(m_.col.begin(), m_.col.end(), f_.jcn.begin());
    info_ = {};
    lindepj_.clear();
    ma48mod::ma48a_clean(m_.n, m_.n, ne, 1, f_.la, f_.a, f_.irn, f_.jcn, f_.keep, controls_, info_, lindepj_);
    if (info_(1) < 0) throw std::runtime_error("analysis failed, INFO(1) " + std::to_string(info_(1)));
  }

  const sparse_matrices::coo_matrix& m_;
  std::vector<int32_t> keep_, lindepj_;
  sparse_lu::ma48_controls controls_;
  sparse_lu::ma48_info info_;
  sparse_lu::factor_arrays f_;
  std::string errmes_;
};

}  // namespace

std::unique_ptr<lu_solver> make_ours(const sparse_matrices::coo_matrix& a, const std::filesystem::path& work_dir) {
  return std::make_unique<ours_solver>(a, work_dir);
}

}  // namespace lu_bench
