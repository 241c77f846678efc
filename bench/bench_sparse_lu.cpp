// The sparse LU against KLU, UMFPACK and SuperLU on the seeded matrix families of
// tests/support/sparse_matrices.h (sage's linearised equations, economic, circuit,
// convection-diffusion, recursive-dynamic, multi-region trade, dense columns over a
// diagonal, power-law columns) at 10 and 100 columns (the fixed cost of a call) and at
// 10^4, 10^5 and 10^6 (the largest where a family runs in seconds), and on the real
// matrices a Debian package ships (real_<name>, where installed). One case per (family,
// size, solver), named BM_SparseLU/<family>/<n>/<solver>.
// Every iteration takes a new solver object and times each phase it has: the analysis
// (symbolic), ours also afresh again in the work objects the first one left (analyse_kept_ms,
// as in a simulation's later steps) and with the saved permutations and pivots reused
// (reanalyse_ms), the factorisation (numeric), the refactorisation with the pivot sequence
// reused and the solve of A x = b, b = A times ones. The first iteration only warms up;
// the phase counters (ms) are the medians of the later ones.
// Side counters: the entries of A (nnz) and of L and U (fill), the backward error of the
// solution, max_i |b - A x|_i / (|A| |x| + |b|)_i in double (berr), for ours also of the
// solution a simulation step gets with its iterative refinement (berr_refined, and
// normwise, ||b - A x|| / (||A|| ||x|| + ||b||) in the maximum norm: nberr_refined), and the peak memory of
// one run of every phase (peak_mb): a forked child resets its peak resident size to its
// current one once the matrix is there, runs the phases, and reports its new peak less
// the resident size it started from.
// With KOPA_BENCH_SMOKE set, one size of about 10^3 columns per family, once.
// Ours also labels its case with a digest of its permutations, factor pointers and
// solution (digest=<hex>): two builds that choose the same pivots and compute the same
// factors print the same digest.
// bench/lu_report.py turns the JSON output into the comparison tables.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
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

// A Harwell-Boeing file of a real unsymmetric assembled matrix (type RUA): its pattern and
// values in coordinate form; an empty matrix when the file is missing or not of that type.
coo_matrix read_rua(const fs::path& file) {
  std::ifstream in(file);
  std::string title, counts, type, formats;
  if (!std::getline(in, title) || !std::getline(in, counts) || !std::getline(in, type) || !std::getline(in, formats))
    return {};
  std::istringstream t(type.substr(std::min<size_t>(type.size(), 14)));
  int64_t nrow = 0, ncol = 0, nnz = 0;
  if (type.compare(0, 3, "RUA") != 0 || !(t >> nrow >> ncol >> nnz) || nrow != ncol || nrow < 2) return {};
  std::istringstream c(counts);
  int64_t total = 0, ptr_lines = 0, ind_lines = 0, val_lines = 0, rhs_lines = 0;
  c >> total >> ptr_lines >> ind_lines >> val_lines >> rhs_lines;
  if (rhs_lines > 0 && !std::getline(in, title)) return {};
  // Fixed-width fields: the width is what follows the format letter, "(16I5)" -> 5.
  auto width = [&](size_t at) { return std::stoi(formats.substr(formats.find_first_of("IEDF", at) + 1)); };
  const int wi = width(0), wp = width(16), wv = width(32);
  auto fields = [&](int64_t lines, int w) {
    std::vector<std::string> out;
    const auto step = static_cast<size_t>(w);
    for (std::string line; lines-- > 0 && std::getline(in, line);)
      for (size_t p = 0; p < line.size(); p += step)
        if (const std::string f = line.substr(p, step); f.find_first_not_of(" \r") != std::string::npos) out.push_back(f);
    return out;
  };
  const auto ptr = fields(ptr_lines, wi), ind = fields(ind_lines, wp), val = fields(val_lines, wv);
  if (std::ssize(ptr) != ncol + 1 || std::ssize(ind) != nnz || std::ssize(val) != nnz) return {};
  coo_matrix m;
  m.n = static_cast<int32_t>(nrow);
  for (int64_t j = 0; j < ncol; ++j)
    for (int64_t k = std::stoll(ptr[static_cast<size_t>(j)]) - 1; k < std::stoll(ptr[static_cast<size_t>(j) + 1]) - 1; ++k) {
      std::string v = val[static_cast<size_t>(k)];
      std::replace(v.begin(), v.end(), 'D', 'E');
      m.add(std::stoi(ind[static_cast<size_t>(k)]), static_cast<int32_t>(j + 1), std::stof(v));
    }
  return m;
}

struct family {
  const char* name;
  std::function<coo_matrix(int32_t)> make;  // of about n columns
  int32_t largest = 1'000'000;              // the largest size run
  int32_t superlu_largest = 1'000'000;      // SuperLU only up to this size (it takes minutes beyond)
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
      {"recursive_dynamic", [](int32_t n) { return sparse_matrices::recursive_dynamic(n, 1); }, 100'000},
      {"trade", [](int32_t n) { return sparse_matrices::trade(n, 1); }, 100'000},
      {"dense_columns", [](int32_t n) { return sparse_matrices::dense_columns(n, 1); }, 1'000'000, 100'000},
      {"power_law", [](int32_t n) { return sparse_matrices::power_law(n, 1); }, 1'000'000, 100'000},
  };
  return f;
}

// The small sizes show the fixed cost of a call; the large ones the growth.
std::vector<int32_t> sizes() {
  if (smoke()) return {1000};
  return {10, 100, 10'000, 100'000, 1'000'000};
}
int iterations(int32_t n) {  // the first one warms up, but in smoke mode
  if (smoke()) return 1;
  return n <= 1'000 ? 41 : n <= 10'000 ? 4 : 3;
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
    if (c->coo.n <= 0) throw std::runtime_error("no matrix " + key);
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

// The normwise backward error ||b - A x||_inf / (||A||_inf ||x||_inf + ||b||_inf), in double.
double normwise_backward_error(const matrix_case& m, const std::vector<double>& x) {
  std::vector<double> r(m.b), rowsum(m.b.size(), 0.0);
  for (int64_t k = 0; k < m.coo.entries(); ++k) {
    const auto i = static_cast<size_t>(m.coo.row[k] - 1);
    r[i] -= m.coo.value[k] * x[static_cast<size_t>(m.coo.col[k] - 1)];
    rowsum[i] += std::fabs(m.coo.value[k]);
  }
  auto inf_norm = [](const std::vector<double>& v) {
    double w = 0.0;
    for (const double e : v) w = std::max(w, std::fabs(e));
    return w;
  };
  const double denominator = inf_norm(rowsum) * inf_norm(x) + inf_norm(m.b);
  return denominator > 0.0 ? inf_norm(r) / denominator : 0.0;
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
                                    {phase::analyse_kept, "analyse_kept_ms"},
                                    {phase::reanalyse, "reanalyse_ms"},
                                    {phase::factorise, "factor_ms"},
                                    {phase::refactorise, "refactor_ms"},
                                    {phase::solve, "solve_ms"}};

// What one run of every phase the solver has gives besides the times.
struct run_result {
  std::vector<double> seconds;  // per phase_rows entry; NaN where the solver lacks it
  std::optional<int64_t> fill;
  std::optional<double> berr;
  std::optional<double> berr_refined, nberr_refined;
  uint64_t digest = 0;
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
      case phase::analyse_kept: r.seconds.push_back(seconds_of([&] { s.analyse_kept(); })); break;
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
  r.digest = s.digest();
  if (s.has(phase::solve) && s.solve_refined(m.b, x)) {
    r.berr_refined = backward_error(m, x);
    r.nberr_refined = normwise_backward_error(m, x);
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
    if (last.berr_refined) state.counters["berr_refined"] = *last.berr_refined;
    if (last.nberr_refined) state.counters["nberr_refined"] = *last.nberr_refined;
    if (last.digest != 0) {
      char label[32];
      std::snprintf(label, sizeof label, "digest=%016llx", static_cast<unsigned long long>(last.digest));
      state.SetLabel(label);
    }
    if (const auto peak = peak_bytes([&] {
          auto solver = kind.make(m, dir / "");
          run_phases(m, *solver);
        }))
      state.counters["peak_mb"] = static_cast<double>(*peak) / (1024.0 * 1024.0);
  });
}

// The real matrices a Debian package ships (libsuperlu-doc's example), where installed: a
// family of one size each, named real_<file>.
struct real_family {
  family f;
  int32_t n;
};
const std::vector<real_family>& real_families() {
  static const std::vector<real_family> found = [] {
    static std::vector<std::string> names;  // the families' names, kept for good
    std::vector<real_family> out;
    names.reserve(8);
    for (const char* file : {"/usr/share/doc/libsuperlu-dev/examples/g20.rua"}) {
      const fs::path p(file);
      const int32_t n = fs::exists(p) ? read_rua(p).n : 0;
      if (n == 0) continue;
      names.push_back("real_" + p.stem().string());
      out.push_back({{names.back().c_str(), [p](int32_t) { return read_rua(p); }}, n});
    }
    return out;
  }();
  return found;
}

void register_case(const family& f, int32_t n, const solver_kind& s) {
  benchmark::RegisterBenchmark(("BM_SparseLU/" + std::string(f.name) + "/" + std::to_string(n) + "/" + s.name).c_str(),
                               [&f, n, &s](benchmark::State& st) { bm_sparse_lu(st, f, n, s); })
      ->Iterations(iterations(n))
      ->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
  for (const family& f : families())
    for (const int32_t n : sizes())
      for (const solver_kind& s : solvers())
        if (n <= f.largest && (std::string(s.name) != "superlu" || n <= f.superlu_largest)) register_case(f, n, s);
  for (const real_family& r : real_families())
    for (const solver_kind& s : solvers()) register_case(r.f, r.n, s);
  return true;
}();

}  // namespace
