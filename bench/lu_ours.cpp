// Our sparse LU in the benchmark: the analysis takes the matrix in coordinate form in the
// workspace and rearranges it there, so every analysis starts from a fresh copy.
#include "lu_ours.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "linear_solve/pass_system.h"
#include "linear_solve/refinement.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/factor_storage.h"
#include "sparse_lu/factorisation.h"
#include "sparse_lu/mzmnz.h"
#include "sparse_lu/solve.h"

namespace lu_bench {
namespace {

// Workspace entries per matrix entry: the analysis needs two, the factors' fill more.
constexpr int64_t workspace_per_entry = 3;

class ours_solver final : public lu_solver {
 public:
  // With a work folder, in a run of its own begun here and reset at the end; without,
  // in the run as it stands, whose workspace must hold workspace_per_entry times the
  // entries.
  ours_solver(const sparse_matrices::coo_matrix& a, const std::filesystem::path* work_dir)
      : m_(a),
        own_run_(work_dir != nullptr),
        keep_(static_cast<size_t>(sparse_lu::keep_layout::allocated(a.n)), 0),
        w_(static_cast<size_t>(5 * int64_t{a.n})),
        iw_(static_cast<size_t>(4 * int64_t{a.n})),
        rhs_(static_cast<size_t>(a.n)),
        x_(static_cast<size_t>(a.n)) {
    const int64_t la = workspace_per_entry * a.entries();
    if (la > INT32_MAX) throw std::runtime_error("matrix too large for the workspace");
    sparse_lu::ma48i(controls_, mzdebg::debg);
    if (!own_run_) {
      if (std::min(mzmnz::mzmnz_vars.mmnz, mzmnz::mzmnz_vars.mmnz1) < la)
        throw std::runtime_error("the run's workspace is too small for the matrix");
      take_workspace();
      return;
    }
    state_registry::reset_all();
    qdrcon_startup_defaults(0);
    qdssil(true, errmes_);
    files_register_hooks();
    qdsefo(false, errmes_);
    int32_t unit = 0;
    qduni2("begin", unit, std::string_view(), errmes_);
    qdbas1_variables.mzmnzworkfile = (*work_dir / "qdxxx.w5k").string();
    mzmnz::allmnz2("p", static_cast<int32_t>(la), static_cast<int32_t>(la), static_cast<int32_t>(a.entries()),
                   errmes_);
    take_workspace();
  }
  ~ours_solver() override {
    if (own_run_) state_registry::reset_all();
  }
  ours_solver(const ours_solver&) = delete;
  ours_solver& operator=(const ours_solver&) = delete;

  bool has(phase) const override { return true; }
  void analyse() override {
    ::m_ma50flo.attempt_reuse = false;
    ma48mod::ma48mod_vars.reset();
    run_analysis();
  }
  void analyse_kept() override { analyse(); }
  void reanalyse() override { run_analysis(); }
  void factorise() override {
    run_factorisation(1);
    fill_ = count_factor_entries();
    hash(std::span<const int32_t>(keep_));
    hash(std::span<const int32_t>(info_.info));
  }
  // With the pivots of the last factorisation; when they have lost their stability under
  // the new values (INFO(1) -7) a fresh analysis and factorisation take over.
  void refactorise() override {
    if (run_factorisation(2)) return;
    analyse();
    run_factorisation(1);
  }
  // Single precision in and out, as the solve of a simulation step.
  void solve(std::span<const double> b, std::span<double> x) override {
    std::copy(b.begin(), b.end(), rhs_.begin());
    std::array<float, 3> error{};
    sparse_lu::ma48c(m_.n, m_.n, false, 1, f_.la, f_.a, f_.irn, f_.keep, controls_, rhs_, x_, error, w_, iw_, info_,
                     mzdebg::debg);
    if (info_(1) < 0) throw std::runtime_error("solve failed, INFO(1) " + std::to_string(info_(1)));
    std::copy(x_.begin(), x_.end(), x.begin());
    hash(std::span<const float>(x_));
    hash(std::span<const float>(error));
  }
  // The solve of a simulation step: the driver's refinement (m4828i, quiet as for caller
  // "yl") over the factors and the matrix as the factorisation left them in the workspace.
  bool solve_refined(std::span<const double> b, std::span<double> x) override {
    const auto n = static_cast<size_t>(m_.n);
    std::vector<float> rhs(b.begin(), b.end()), xs(n), itrefr(n), itrefy(n), itrfar(n), warn(n), simrw(5 * n);
    std::vector<double> itrfdr(n);
    std::vector<int32_t> iww(9 * n);
    linear_solve::pass_system sys;
    sys.totrow = sys.totcol = m_.n;
    sys.workspace = workspace_;
    sys.views = workspace_.views();
    sys.lhsnz = sys.lhnzor = static_cast<int32_t>(m_.entries());
    sys.keep = keep_;
    sys.controls = controls_;
    sys.rhs = rhs;
    sys.itrefr = itrefr;
    sys.itrefy = itrefy;
    sys.itrfar = itrfar;
    sys.itrefaccwarnvalues = warn;
    sys.simrw = simrw;
    sys.itrfdr = itrfdr;
    sys.iww = iww;
    sys.debg = mzdebg::debg;
    linear_solve::m4828i("yl", sys, rhs, xs, "", errmes_);
    std::copy(xs.begin(), xs.end(), x.begin());
    return true;
  }
  int64_t factor_entries() const override { return fill_; }
  uint64_t digest() const override { return digest_; }

 private:
  // FNV-1a over the bytes of the values, into digest_.
  template <typename T>
  void hash(std::span<const T> values) {
    const auto* p = reinterpret_cast<const unsigned char*>(values.data());
    for (size_t k = 0; k < values.size_bytes(); ++k) digest_ = (digest_ ^ p[k]) * 0x100000001b3ull;
  }

  // The matrix into the workspace, then the analysis over it.
  void run_analysis() {
    const auto ne = static_cast<int32_t>(m_.entries());
    f_ = workspace_.factor_arrays_of(m_.n, m_.n, ne, keep_, errmes_);
    std::copy(m_.value.begin(), m_.value.end(), f_.a.begin());
    std::copy(m_.row.begin(), m_.row.end(), f_.irn.begin());
    std::copy(m_.col.begin(), m_.col.end(), f_.jcn.begin());
    info_ = {};
    lindepj_.clear();
    ma48mod::ma48a_clean(m_.n, m_.n, ne, 1, f_.la, f_.a, f_.irn, f_.jcn, f_.keep, controls_, info_, lindepj_, analysis_,
                         {ma48mod::ma48mod_vars, ::m_ma50flo, false});
    if (info_(1) < 0) throw std::runtime_error("analysis failed, INFO(1) " + std::to_string(info_(1)));
  }

  // The values in their given order into A(1 .. NE), as the assembly of a step leaves them
  // (a factorisation overwrites them with the permuted ones), then the factorisation.
  // False when a refactorisation asks for a fresh analysis.
  bool run_factorisation(int32_t job) {
    const auto ne = static_cast<int32_t>(m_.entries());
    std::copy(m_.value.begin(), m_.value.end(), f_.a.begin());
    sparse_lu::ma48bg(workspace_, m_.n, m_.n, ne, job, f_.jcn, f_.keep, controls_, w_, iw_, info_, mzdebg::debg,
                      errmes_);
    f_ = workspace_.factor_arrays_of(m_.n, m_.n, ne, keep_, errmes_);  // the workspace may have grown
    if (job == 2 && info_(1) == -7) return false;
    if (info_(1) < 0) throw std::runtime_error("factorisation failed, INFO(1) " + std::to_string(info_(1)));
    return true;
  }

  // Entries of L and U: every entry outside the non-triangular diagonal blocks (the
  // triangular blocks' columns, the off-diagonal blocks), and per non-triangular block
  // its packed columns and its dense part.
  int64_t count_factor_entries() const {
    const sparse_lu::keep_layout l = f_.layout;
    const int32_t n = m_.n, nb = f_.KEEP(l.kblock() + 3);
    const int64_t newne = f_.KEEP(l.iptro() + n + 1) - 1;
    int64_t count = 0;
    int32_t j1 = 1;
    for (int32_t jb = 1; jb <= nb; ++jb) {
      const int32_t nc = f_.KEEP(l.nblock() + 3 * int64_t{jb}), np = f_.KEEP(l.mblock() + 3 * int64_t{jb});
      const int32_t j2 = j1 + nc - 1;
      for (int32_t j = j1; j <= j2; ++j) count += f_.KEEP(l.iptro() + j + 1) - f_.KEEP(l.iptro() + j);
      if (np < 0) {
        for (int32_t j = j1; j <= j2; ++j) count += f_.KEEP(l.iptrd() + j + 1) - f_.KEEP(l.iptrd() + j);
      } else {
        const int64_t start = newne + (jb == 1 ? 1 : f_.KEEP(l.kblock() + 3 * int64_t{jb}));
        const int64_t mf = f_.IRN(start + 1);
        count += f_.KEEP(l.iptrl() + j2) - 2 + mf * (nc - np);
      }
      j1 = j2 + 1;
    }
    return count;
  }

  // The run's workspace with the growth settings its records hold now.
  void take_workspace() {
    workspace_ = sparse_lu::lhs_workspace(
        mzmnz::mzmnz_vars, {.increasemmnzratema48 = qdbas1_variables.increasemmnzratema48,
                            .compressma48a = qdbas1_variables.compressma48a,
                            .mzmnzworkfile = qdbas1_variables.mzmnzworkfile,
                            .debg = mzdebg::debg});
  }

  const sparse_matrices::coo_matrix& m_;
  bool own_run_;
  std::vector<int32_t> keep_, lindepj_;
  std::vector<float> w_;
  std::vector<int32_t> iw_;
  std::vector<float> rhs_, x_;
  int64_t fill_ = 0;
  uint64_t digest_ = 0xcbf29ce484222325ull;
  sparse_lu::ma48_controls controls_;
  sparse_lu::ma48_info info_;
  sparse_lu::factor_arrays f_;
  sparse_lu::lhs_workspace workspace_;
  sparse_lu::lu_analysis analysis_;
  std::string errmes_;
};

}  // namespace

std::unique_ptr<lu_solver> make_ours(const sparse_matrices::coo_matrix& a, const std::filesystem::path& work_dir) {
  return std::make_unique<ours_solver>(a, &work_dir);
}

std::unique_ptr<lu_solver> make_ours_in_run(const sparse_matrices::coo_matrix& a) {
  return std::make_unique<ours_solver>(a, nullptr);
}

}  // namespace lu_bench
