// A whole simulation of sage against the LU decompositions and solves of the same run: the
// sage program (a child process, started with an argument vector: sage's own entry in the
// program sage_lu_probe, which also hands over the run's LU seconds) solves a Gragg
// simulation in 2, 4 and 6 steps extrapolated from the three, with the example's closure
// and shocks, on generated data of about 10^4, 10^5 and 10^6 equations. The baseline is the
// processor time spent inside the LU decompositions (analysis and factorisation) and the
// solves with their factors, summed at full precision by the code that does them and
// written by the probe after the run. The program's own report ("CPU = yes ;": the run's
// total and, per pass, its LU decomposition and solves, in two decimals) is kept as a
// cross-check. The child runs its BLAS and OpenMP on one thread, so that processor seconds
// are seconds of work.
// Cases BM_GraggSimulation/<n>. Counters (medians over the timed runs, the first run only
// warming up): run_s the whole run's processor seconds (the child's own, start-up and exit
// included), lu_s the sum of its LU decompositions and solves (decomposition_s + solves_s),
// ratio = run_s / lu_s with its range over the runs (ratio_lo, ratio_hi), lu_share = lu_s /
// run_s; log_run_s, log_lu_s and log_ratio the same from the LOG's rounded figures; wall_s
// the run's elapsed seconds, peak_mb the child's peak resident memory, equations the size
// of the system.
// With KOPA_BENCH_SMOKE set, one size of about 10^3 equations, once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/support/spawn_program.h"
#include "auxwriter/input_data.h"
#include "auxwriter/sage_data.h"
#include "bench_compare.h"
#include "bench_units.h"
#include "sage_sizes.h"

namespace {

using bench_compare::median;
using bench_compare::scratch_dir;
using bench_compare::smoke;
using bench_sage::seconds_after;

std::vector<int64_t> sizes() {
  if (smoke()) return {1000};
  return {10'000, 100'000, 1'000'000};
}
int runs(int64_t n) {  // the first one warms up
  if (smoke()) return 1;
  return n <= 100'000 ? 6 : 3;
}

// The solution settings of the Command file on the generated data.
constexpr const char* settings = R"(CPU = yes ;
method = gragg ;
steps = 2 4 6 ;
verbal description = benchmark: Gragg 2 4 6 with extrapolation ;
)";

struct run_figures {
  double run_s = 0, log_run_s = 0, decomposition_s = 0, solves_s = 0, log_lu_s = 0, wall_s = 0, peak_mb = 0;
  double lu_s() const { return decomposition_s + solves_s; }
};

run_figures run_sage(const std::filesystem::path& dir) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::filesystem::path lu_file = dir / "lu_seconds.txt";
  std::filesystem::remove(lu_file);
  const pid_t pid =
      e2e::start_program(SAGE_LU_PROBE, dir, {"-cmf", "sim.cmf"}, "/dev/null", dir / "stdout.txt", dir / "stderr.txt",
                         {"OPENBLAS_NUM_THREADS=1", "OMP_NUM_THREADS=1", "KOPA_LU_SECONDS_FILE=" + lu_file.string()});
  if (pid == 0) throw std::runtime_error(std::string("cannot start ") + SAGE_LU_PROBE);
  rusage use{};
  const int code = e2e::wait_exit_code(pid, &use);
  run_figures f;
  f.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (code != 0) {  // the scratch folder goes with the case: keep the end of
                    // what the run said
    std::ifstream out(dir / "stdout.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    std::string tail;
    for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i) tail += "\n" + lines[i];
    throw std::runtime_error("the sage run failed with exit code " + std::to_string(code) + ":" + tail);
  }
  f.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
  const auto timeval_s = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  f.run_s = timeval_s(use.ru_utime) + timeval_s(use.ru_stime);
  std::ifstream in(dir / "sim.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  f.log_run_s = seconds_after(log, "[Total CPU is ");
  f.log_lu_s = seconds_after(log, "[CPU time for LU decomposition is ") +
               seconds_after(log, "[CPU time for MA48C/MA28I is ") +
               seconds_after(log, "[CPU time for solving all RH sides is ");
  if (f.log_run_s <= 0) throw std::runtime_error("the LOG reports no total CPU");
  std::ifstream lu_in(lu_file);
  if (!(lu_in >> f.decomposition_s >> f.solves_s) || f.lu_s() <= 0)
    throw std::runtime_error("the run handed over no LU seconds in " + lu_file.string());
  return f;
}

void BM_GraggSimulation(benchmark::State& state, int64_t n) {
  try {
    bench_units::fresh_state();
    scratch_dir dir("simulation");
    const auxwriter::sage_size size = bench_sage::write_sage_case(dir / "", n, settings);
    std::vector<double> run, log_run, decomposition, solves, lu, log_lu, wall, peak, ratios;
    bool warm = smoke();
    for (auto _ : state) {
      const run_figures f = run_sage(dir / "");
      if (!warm) {
        warm = true;
        continue;
      }
      run.push_back(f.run_s);
      log_run.push_back(f.log_run_s);
      decomposition.push_back(f.decomposition_s);
      solves.push_back(f.solves_s);
      lu.push_back(f.lu_s());
      log_lu.push_back(f.log_lu_s);
      wall.push_back(f.wall_s);
      peak.push_back(f.peak_mb);
      ratios.push_back(f.run_s / f.lu_s());
    }
    if (run.empty()) return;
    state.counters["equations"] = static_cast<double>(auxwriter::sage_equations(size));
    state.counters["run_s"] = median(run);
    state.counters["lu_s"] = median(lu);
    state.counters["decomposition_s"] = median(decomposition);
    state.counters["solves_s"] = median(solves);
    state.counters["log_lu_s"] = median(log_lu);
    state.counters["log_run_s"] = median(log_run);
    if (median(log_lu) > 0) state.counters["log_ratio"] = median(log_run) / median(log_lu);
    state.counters["wall_s"] = median(wall);
    state.counters["peak_mb"] = *std::max_element(peak.begin(), peak.end());
    if (median(lu) > 0) {
      state.counters["ratio"] = median(run) / median(lu);
      state.counters["lu_share"] = median(lu) / median(run);
    }
    if (!ratios.empty()) {
      state.counters["ratio_lo"] = *std::min_element(ratios.begin(), ratios.end());
      state.counters["ratio_hi"] = *std::max_element(ratios.begin(), ratios.end());
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// One case per size, each with its own number of runs.
const bool registered = [] {
  for (const int64_t n : sizes())
    benchmark::RegisterBenchmark(("BM_GraggSimulation/" + std::to_string(n)).c_str(), BM_GraggSimulation, n)
        ->Iterations(runs(n))
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  return true;
}();

}  // namespace
