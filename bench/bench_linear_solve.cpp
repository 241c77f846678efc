// One computing pass of the linear-system driver against the LU factorisation plus solve
// of the same left-hand side, on sage's system at about 10^4, 10^5 and 10^6 equations.
// The pass (mzsim_opt, Johansen: pass 1 of the only calculation) builds the right-hand
// side of the example's shocks, assembles the left-hand side of the endogenous columns of
// the standard closure, checks it for empty rows and columns, sorts and (with scaleq)
// scales it, analyses and factorises it, solves with refinement and checks the residuals.
// The baseline is our sparse LU alone on that left-hand side (its analysis, factorisation
// and one solve; the matrix taken as sage_lhs gives it, scaled with the driver's scaling
// in the scaled form).
// Cases BM_LinearSolveStep/<n>/<form>, form "plain" (the run's default, no scaling) or
// "scaled". Each iteration times the baseline (its copy of the matrix into the workspace
// counted in its analysis, as in the LU benchmark), then loads the workspace afresh with
// the full equations (untimed) and times the pass; the first iteration only warms up.
// Counters (as bench_compare::compare names them): ours_ms the pass and plain_ms the
// baseline (medians), ratio = ours_ms / plain_ms with its range over the iterations
// (ratio_lo, ratio_hi); the baseline's phases (analyse_ms, factor_ms, solve_ms); the
// pass's solution checked against the full equations with the shocked exogenous
// components (step_berr: max_i |A x|_i / (|A| |x|)_i in double), the baseline's backward
// error (lu_berr) and the largest difference of the two solutions relative to the
// largest component (x_diff).
// The program's messages go to the terminal: the case sends standard output to the null
// device while it runs. With KOPA_BENCH_SMOKE set, one size of about 10^3 equations, once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/support/fresh_run.h"
#include "../tests/support/sage_system_setup.h"
#include "../tests/support/sparse_matrices.h"
#include "bench_compare.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "core/unit_io.h"
#include "linear_solve/pass_driver.h"
#include "lu_ours.h"
#include "model_program/run_context.h"
#include "sage_sizes.h"
#include "sparse_lu/analysis.h"
#include "sparse_lu/mzmnz.h"
#include "sparse_lu/scaling.h"

namespace {

using bench_compare::guarded;
using bench_compare::median;
using bench_compare::scratch_dir;
using bench_compare::seconds_of;
using bench_compare::smoke;
using sparse_matrices::coo_matrix;
namespace sage_system = kopa_test::sage_system;

std::vector<int64_t> sizes() {
  if (smoke()) return {1000};
  return {10'000, 100'000, 1'000'000};
}
int iterations(int64_t n) {  // the first one warms up: an odd count of timed ones is left
  if (smoke()) return 1;
  return n <= 100'000 ? 6 : 4;
}

// The workspace holds this many times the entries of the full equations: room for the
// factors' fill, so that neither side grows it.
constexpr int32_t room = 5;

// Standard output to the null device while it lives (the program writes its messages to
// the terminal, which would bury the benchmark's table).
class quiet_stdout {
 public:
  quiet_stdout() {
    unit_io::terminal_flush();
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ < 0 || null < 0 || ::dup2(null, STDOUT_FILENO) < 0) throw std::runtime_error("cannot quieten the output");
    ::close(null);
  }
  ~quiet_stdout() {
    unit_io::terminal_flush();
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  quiet_stdout(const quiet_stdout&) = delete;
  quiet_stdout& operator=(const quiet_stdout&) = delete;

 private:
  int saved_ = -1;
};

// sage's system at one size in a run of its own (its shock work file in a scratch folder),
// the full equations, and the baseline's left-hand side and right-hand side.
struct sage_case {
  scratch_dir dir{"linear_solve"};
  sage_system::loaded sys;
  std::string errmes = std::string(70, ' ');
  coo_matrix full;                    // all columns
  std::vector<int32_t> lhs_column;    // per full column: its left-hand-side column, 0 exogenous
  std::vector<double> shock;          // per full column: its shock, 0 none
  coo_matrix lhs;                     // the endogenous columns, scaled as the driver scales them
  std::vector<float> rscal, cscal;    // the scale factors (scaled form)
  std::vector<double> rhs;            // -(exogenous columns) times the shocks, scaled by rows
};

void check_errmes(const std::string& errmes, const char* what) {
  if (!errmes.empty() && errmes[0] == 'E') throw std::runtime_error(std::string(what) + ": " + errmes);
}

// The left-hand side scaled in place by the driver's scaling (through the run's workspace
// and scale vectors), with the factors kept.
void scale_lhs(sage_case& c) {
  auto& w = mzmnz::mzmnz_vars;
  coo_matrix& m = c.lhs;
  std::ranges::copy(m.value, w.eqcoef.data().begin());
  std::ranges::copy(m.row, w.eqrow.data().begin());
  std::ranges::copy(m.col, w.eqcol.data().begin());
  const auto ne = static_cast<int32_t>(m.entries());
  sparse_lu::mzsim2(mzdebg::debg, kvinc5.mmnrow, m.n, ne, kvinc5.dsimrw, w.mmnz, w.mmnz1,
                    w.mmnz2, 1, 1, 1, kvinc5.dscal, kvinc5.rscal.data(),
                    kvinc5.cscal.data(), w.eqcoef.data(), w.eqrow.data(), w.eqcol.data(), kvinc5.simrw.data(),
                    c.errmes);
  check_errmes(c.errmes, "scaling");
  std::copy_n(w.eqcoef.data().begin(), ne, m.value.begin());
  c.rscal.assign(kvinc5.rscal.data().begin(), kvinc5.rscal.data().begin() + m.n);
  c.cscal.assign(kvinc5.cscal.data().begin(), kvinc5.cscal.data().begin() + m.n);
}

std::unique_ptr<sage_case> load_case(int64_t n, bool scaled) {
  auto c = std::make_unique<sage_case>();
  const auxwriter::sage_size size = bench_sage::sage_size_near(n);
  kopa_test::fresh_run();
  kopa_test::begin_main_program();
  sage_system::open_tables(std::filesystem::path(SAGE_BINARY).parent_path() / "sage", c->errmes);
  sage_system::load(c->sys, c->dir / "", size, scaled, room, c->errmes);
  check_errmes(c->errmes, "loading sage");

  const sage_linear::equation_data& d = c->sys.equations;
  const auto count = static_cast<size_t>(c->sys.entries);
  coo_matrix& f = c->full;
  f.n = static_cast<int32_t>(sage_linear::row_count(d));
  f.row.resize(count);
  f.col.resize(count);
  f.value.resize(count);
  sage_linear::entry_storage out{f.row, f.col, f.value, 0};
  if (sage_linear::write_linearised_equations(d, out) != sage_linear::fill_status::complete)
    throw std::runtime_error("sage's equations did not fit");
  c->lhs_column = sparse_matrices::sage_lhs_columns(d);
  c->shock.assign(c->lhs_column.size(), 0.0);
  for (const auto& s : sage_system::loaded::example_shocks)
    c->shock[static_cast<size_t>(sage_linear::first_column(d, s.variable) + s.component - 1)] = s.value;
  c->lhs = sparse_matrices::sage_lhs(size.commodities, size.factors, size.users, size.seed);
  if (c->lhs.n != kvinc1.totrow) throw std::runtime_error("the left-hand side is not the run's");
  if (scaled) scale_lhs(*c);
  c->rhs.assign(static_cast<size_t>(f.n), 0.0);
  for (size_t k = 0; k < count; ++k)
    if (c->lhs_column[static_cast<size_t>(f.col[k])] == 0)
      c->rhs[static_cast<size_t>(f.row[k] - 1)] -= double{f.value[k]} * c->shock[static_cast<size_t>(f.col[k])];
  if (scaled)
    for (size_t i = 0; i < c->rhs.size(); ++i) c->rhs[i] *= c->rscal[i];
  return c;
}

// max_i |A x|_i / (|A| |x|)_i over the full equations, x the left-hand side's solution
// on the endogenous columns and the shocks on the exogenous ones.
double full_backward_error(const sage_case& c, const std::vector<double>& x) {
  const coo_matrix& f = c.full;
  std::vector<double> r(static_cast<size_t>(f.n), 0.0), scale(static_cast<size_t>(f.n), 0.0);
  for (int64_t k = 0; k < f.entries(); ++k) {
    const auto col = static_cast<size_t>(f.col[k]);
    const int32_t j = c.lhs_column[col];
    const double t = double{f.value[k]} * (j > 0 ? x[static_cast<size_t>(j - 1)] : c.shock[col]);
    r[static_cast<size_t>(f.row[k] - 1)] += t;
    scale[static_cast<size_t>(f.row[k] - 1)] += std::fabs(t);
  }
  double worst = 0.0;
  for (size_t i = 0; i < r.size(); ++i)
    if (scale[i] > 0.0) worst = std::max(worst, std::fabs(r[i]) / scale[i]);
    else if (r[i] != 0.0) worst = INFINITY;
  return worst;
}

// The baseline's solution in the unscaled variables.
std::vector<double> unscaled(const sage_case& c, std::vector<double> x) {
  if (!c.cscal.empty())
    for (size_t j = 0; j < x.size(); ++j) x[j] *= c.cscal[j];
  return x;
}

// One computing pass on the workspace loaded afresh with the full equations: pass 1 of
// calculation 1 of the only subinterval, the analysis fresh (no pivots to reuse, as on
// the first pass of a run). Returns the seconds of the pass alone.
double time_step(sage_case& c, bool scaled) {
  sage_system::reload_equations(c.sys, c.errmes);
  mzrun1.nsint = mzrun1.ksint = mzrun1.ksinta = mzrun1.kmstsl = 1;
  mzrun1.nstep = mzrun1.npass = mzrun1.npassa = mzrun1.kstep = mzrun1.kstepa = 1;
  ::m_ma50flo.attempt_reuse = false;
  ma48mod::ma48mod_vars.reset();
  const linear_solve::pass_request request;
  const linear_solve::pass_run run = run_context_of_run().pass_run();
  linear_solve::pass_carry carry;
  carry.scaleq = scaled;
  c.errmes.assign(70, ' ');
  const double t = seconds_of([&] { linear_solve::mzsim_opt(request, run, carry, c.errmes); });
  check_errmes(c.errmes, "the pass");
  return t;
}

void bm_step(benchmark::State& state, int64_t n, bool scaled) {
  guarded(state, [&] {
    const quiet_stdout quiet;
    const std::unique_ptr<sage_case> c = load_case(n, scaled);
    std::vector<double> analyse, factor, solve, x(c->rhs.size(), 0.0);
    bench_compare::compare(
        state, [&] { return time_step(*c, scaled); },
        [&] {
          const auto solver = lu_bench::make_ours_in_run(c->lhs);
          analyse.push_back(seconds_of([&] { solver->analyse(); }));
          factor.push_back(seconds_of([&] { solver->factorise(); }));
          solve.push_back(seconds_of([&] { solver->solve(c->rhs, x); }));
          return analyse.back() + factor.back() + solve.back();
        });
    if (analyse.size() > 1) {  // as compare(), without the warm-up
      state.counters["analyse_ms"] = median({analyse.begin() + 1, analyse.end()}) * 1e3;
      state.counters["factor_ms"] = median({factor.begin() + 1, factor.end()}) * 1e3;
      state.counters["solve_ms"] = median({solve.begin() + 1, solve.end()}) * 1e3;
    }
    // The last pass's total solution, column 1 of the cumulative solutions.
    std::vector<double> step_x(x.size());
    for (size_t i = 0; i < step_x.size(); ++i) step_x[i] = kvinc5.cumcol(static_cast<int64_t>(i) + 1);
    const std::vector<double> lu_x = unscaled(*c, x);
    double diff = 0.0, largest = 0.0;
    for (size_t i = 0; i < lu_x.size(); ++i) {
      diff = std::max(diff, std::fabs(step_x[i] - lu_x[i]));
      largest = std::max(largest, std::fabs(lu_x[i]));
    }
    state.counters["step_berr"] = full_backward_error(*c, step_x);
    state.counters["lu_berr"] = full_backward_error(*c, lu_x);
    state.counters["x_diff"] = largest > 0.0 ? diff / largest : diff;
    state.counters["rows"] = static_cast<double>(c->lhs.n);
    state.counters["nnz"] = static_cast<double>(c->lhs.entries());
  });
  kopa_test::fresh_run();  // the next case starts from a fresh run; nothing of this one stays
}

const bool registered = [] {
  for (const int64_t n : sizes())
    for (const bool scaled : {false, true})
      benchmark::RegisterBenchmark(
          ("BM_LinearSolveStep/" + std::to_string(n) + (scaled ? "/scaled" : "/plain")).c_str(),
          [n, scaled](benchmark::State& st) { bm_step(st, n, scaled); })
          ->Iterations(iterations(n))
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
