// The sparse LU against KLU, UMFPACK and SuperLU on the seeded matrix families (sage's
// linearised equations, economic, circuit, convection-diffusion) at 10^4, 10^5 and 10^6
// columns. One case per (family, size, solver), named BM_SparseLU/<family>/<n>/<solver>.
// Every iteration takes a new solver object and times each phase it has: the analysis
// (symbolic), ours also again with the saved permutations and pivots reused
// (reanalyse_ms), the factorisation (numeric), the refactorisation with the pivot sequence
// reused and the solve of A x = b, b = A times ones. The first iteration only warms up;
// the phase counters (ms) are the medians of the later ones.
// Side counters: the entries of A (nnz) and of L and U (fill), the backward error of the
// solution, max_i |b - A x|_i / (|A| |x| + |b|)_i in double (berr), and the peak memory of
// one run of every phase (peak_mb): a forked child resets its peak resident size to its
// current one once the matrix is there, runs the phases, and reports its new peak less
// the resident size it started from.
// With KOPA_BENCH_SMOKE set, one size of about 10^3 columns per family, once.
// bench/lu_report.py turns the JSON output into the comparison tables.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../tests/support/sparse_matrices.h"
#include "auxwriter/sage_data.h"
#include "bench_compare.h"
#include "lu_ours.h"
#include "lu_solvers.h"
#include "sage_sizes.h"

namespace {

namespace fs = std::filesystem;
using bench_compare::guarded;
using bench_compare::median;
using bench_compare::scratch_dir;
using bench_compare::seconds_of;
using bench_compare::smoke;
using lu_bench::phase;
using sparse_matrices::coo_matrix;

// sage at the size whose order is nearest n.
coo_matrix sage_near(int32_t n) {
  const auxwriter::sage_size s = bench_sage::sage_size_near(n);
  return sparse_matrices::sage_lhs(s.commodities, s.factors, s.users, 1);
}

struct family {
  const char* name;
  std::function<coo_matrix(int32_t)> make;  // of about n columns
};
const std::vector<family>& families() {
  static const std::vector<family> f{
      {"sage_lhs", sage_near},
      {"economic", [](int32_t n) { return sparse_matrices::economic(n, 1); }},
      {"circuit", [](int32_t n) { return sparse_matrices::circuit(n, 1); }},
      {"convection_diffusion",
       [](int32_t n) {
         return sparse_matrices::convection_diffusion(static_cast<int32_t>(std::lround(std::sqrt(n))), 1);
       }},
  };
  return f;
}

std::vector<int32_t> sizes() {
  if (smoke()) return {1000};
  return {10'000, 100'000, 1'000'000};
}
int iterations(int32_t n) {  // the first one warms up, but in smoke mode
  if (smoke()) return 1;
  return n <= 10'000 ? 4 : 3;
}

// One matrix in the forms the solvers take, and its right-hand side.
struct matrix_case {
  std::string key;
  coo_matrix coo;
  lu_bench::csc_matrix csc;
  std::vector<double> b;
};

lu_bench::csc_matrix to_csc(const coo_matrix& m) {
  const sparse_matrices::column_matrix c = sparse_matrices::to_columns(m);
  lu_bench::csc_matrix r;
  r.n = m.n;
  for (const int64_t s : c.start) r.start.push_back(static_cast<int32_t>(s - 1));
  for (const int32_t i : c.row) r.row.push_back(i - 1);
  r.value.assign(c.value.begin(), c.value.end());
  return r;
}

// The cases run family by family and size by size, so one matrix at a time is kept.
const matrix_case& matrix_of(const family& f, int32_t n) {
  static std::unique_ptr<matrix_case> held;
  const std::string key = std::string(f.name) + "/" + std::to_string(n);
  if (!held || held->key != key) {
    held.reset();
    auto c = std::make_unique<matrix_case>();
    c->key = key;
    c->coo = f.make(n);
    c->csc = to_csc(c->coo);
    c->b.assign(static_cast<size_t>(c->coo.n), 0.0);
    for (int64_t k = 0; k < c->coo.entries(); ++k)
      c->b[static_cast<size_t>(c->coo.row[k] - 1)] += static_cast<double>(c->coo.value[k]);
    held = std::move(c);
  }
  return *held;
}

double backward_error(const matrix_case& m, const std::vector<double>& x) {
  std::vector<double> r(m.b), scale(m.b.size());
  for (size_t i = 0; i < r.size(); ++i) scale[i] = std::fabs(m.b[i]);
  for (int64_t k = 0; k < m.coo.entries(); ++k) {
    const auto i = static_cast<size_t>(m.coo.row[k] - 1);
    const double a = m.coo.value[k], xj = x[static_cast<size_t>(m.coo.col[k] - 1)];
    r[i] -= a * xj;
    scale[i] += std::fabs(a * xj);
  }
  double worst = 0.0;
  for (size_t i = 0; i < r.size(); ++i)
    if (scale[i] > 0.0) worst = std::max(worst, std::fabs(r[i]) / scale[i]);
    else if (r[i] != 0.0) worst = INFINITY;
  return worst;
}

struct solver_kind {
  const char* name;
  std::function<std::unique_ptr<lu_bench::lu_solver>(const matrix_case&, const fs::path&)> make;
};
const std::vector<solver_kind>& solvers() {
  static const std::vector<solver_kind> s{
      {"ours", [](const matrix_case& m, const fs::path& d) { return lu_bench::make_ours(m.coo, d); }},
      {"klu", [](const matrix_case& m, const fs::path&) { return lu_bench::make_klu(m.csc); }},
      {"umfpack", [](const matrix_case& m, const fs::path&) { return lu_bench::make_umfpack(m.csc); }},
      {"superlu", [](const matrix_case& m, const fs::path&) { return lu_bench::make_superlu(m.csc); }},
  };
  return s;
}

struct phase_row {
  phase p;
  const char* counter;
};
constexpr phase_row phase_rows[] = {{phase::analyse, "analyse_ms"},
                                    {phase::reanalyse, "reanalyse_ms"},
                                    {phase::factorise, "factor_ms"},
                                    {phase::refactorise, "refactor_ms"},
                                    {phase::solve, "solve_ms"}};

// What one run of every phase the solver has gives besides the times.
struct run_result {
  std::vector<double> seconds;  // per phase_rows entry; NaN where the solver lacks it
  std::optional<int64_t> fill;
  std::optional<double> berr;
};

run_result run_phases(const matrix_case& m, lu_bench::lu_solver& s) {
  run_result r;
  std::vector<double> x(m.b.size(), 0.0);
  for (const phase_row& row : phase_rows) {
    if (!s.has(row.p)) {
      r.seconds.push_back(NAN);
      continue;
    }
    switch (row.p) {
      case phase::analyse: r.seconds.push_back(seconds_of([&] { s.analyse(); })); break;
      case phase::reanalyse: r.seconds.push_back(seconds_of([&] { s.reanalyse(); })); break;
      case phase::factorise:
        r.seconds.push_back(seconds_of([&] { s.factorise(); }));
        r.fill = s.factor_entries();
        break;
      case phase::refactorise: r.seconds.push_back(seconds_of([&] { s.refactorise(); })); break;
      case phase::solve:
        r.seconds.push_back(seconds_of([&] { s.solve(m.b, x); }));
        r.berr = backward_error(m, x);
        break;
    }
  }
  return r;
}

int64_t status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size()));
  return -1;
}

// The peak resident memory `body` adds, in bytes, measured in a forked child (see the top);
// nullopt where the child could not measure.
std::optional<int64_t> peak_bytes(const std::function<void()>& body) {
  malloc_trim(0);  // freed memory kept resident would hide part of the child's growth
  int fd[2];
  if (pipe(fd) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    int64_t result = -1;
    try {
      if (std::ofstream("/proc/self/clear_refs") << "5" << std::flush) {
        const int64_t before = status_kb("VmRSS:");
        body();
        const int64_t peak = status_kb("VmHWM:");
        if (before >= 0 && peak >= 0) result = (peak - before) * 1024;
      }
    } catch (...) {
      result = -1;
    }
    const ssize_t written = write(fd[1], &result, sizeof result);
    _exit(written == sizeof result ? 0 : 1);
  }
  close(fd[1]);
  int64_t result = -1;
  const bool got = pid > 0 && read(fd[0], &result, sizeof result) == sizeof result;
  close(fd[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  if (!got || result < 0) return std::nullopt;
  return result;
}

void bm_sparse_lu(benchmark::State& state, const family& f, int32_t n, const solver_kind& kind) {
  guarded(state, [&] {
    const matrix_case& m = matrix_of(f, n);
    scratch_dir dir(std::string("lu_") + kind.name);
    std::vector<std::vector<double>> times(std::size(phase_rows));
    run_result last;
    bool warm = smoke();
    for (auto _ : state) {
      auto solver = kind.make(m, dir / "");
      last = run_phases(m, *solver);
      if (!warm) {
        warm = true;
        continue;
      }
      for (size_t k = 0; k < times.size(); ++k) times[k].push_back(last.seconds[k]);
    }
    for (size_t k = 0; k < times.size(); ++k)
      if (!times[k].empty() && !std::isnan(times[k].front())) state.counters[phase_rows[k].counter] = median(times[k]) * 1e3;
    state.counters["nnz"] = static_cast<double>(m.coo.entries());
    if (last.fill) state.counters["fill"] = static_cast<double>(*last.fill);
    if (last.berr) state.counters["berr"] = *last.berr;
    if (const auto peak = peak_bytes([&] {
          auto solver = kind.make(m, dir / "");
          run_phases(m, *solver);
        }))
      state.counters["peak_mb"] = static_cast<double>(*peak) / (1024.0 * 1024.0);
  });
}

const bool registered = [] {
  for (const family& f : families())
    for (const int32_t n : sizes())
      for (const solver_kind& s : solvers())
        benchmark::RegisterBenchmark(("BM_SparseLU/" + std::string(f.name) + "/" + std::to_string(n) + "/" + s.name).c_str(),
                                     [&f, n, &s](benchmark::State& st) { bm_sparse_lu(st, f, n, s); })
            ->Iterations(iterations(n))
            ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
