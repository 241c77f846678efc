// A Gragg simulation in 2, 4 and 6 steps over 2 subintervals of sage, on generated data of
// about 10^5 equations, run alone and as a master with two servants (the command-line word
// "-serv2"): the sage program is a child process (its servants its own children), each
// process with its BLAS and OpenMP on one thread, so that the servants' gain is the
// sharing of the calculations alone. The runs alternate, alone then shared, in one window,
// so that both meet the same load of the machine.
// Case BM_GraggSubintervalsServants/<n>. Counters (medians over the timed runs, the first
// pair only warming up): alone_s and servants_s the elapsed seconds of the run alone and of
// the shared run, ratio = servants_s / alone_s (below 1: the servants make the run
// faster), speedup = alone_s / servants_s; wait_s the master's waits for its servants (the
// LOG's "Elapsed time for this wait is:" lines, whole seconds), master_s = servants_s -
// wait_s the rest of the shared run, which the master spends on its own calculation (the
// first step of every calculation, its 2-step calculation, the extrapolation), on
// starting its servants (their folders, sets and first-step values written) and on its
// set-up and end; equations the size of the system.
// With KOPA_BENCH_SMOKE set, one size of about 10^3 equations, one pair of runs.
#include <benchmark/benchmark.h>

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

// The solution settings of the Command file on the generated data.
constexpr const char* settings = R"(method = gragg ;
steps = 2 4 6 ;
subintervals = 2 ;
verbal description = benchmark: Gragg 2 4 6 over 2 subintervals ;
)";

struct shared_figures {
  double wall_s = 0, wait_s = 0;
};

// One run of sage in dir with args: its elapsed seconds and the master's waits.
shared_figures run_sage(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = e2e::start_program(SAGE_BINARY, dir, args, "/dev/null", dir / "stdout.txt", dir / "stderr.txt",
                                       {"OPENBLAS_NUM_THREADS=1", "OMP_NUM_THREADS=1"});
  if (pid == 0) throw std::runtime_error(std::string("cannot start ") + SAGE_BINARY);
  const int code = e2e::wait_exit_code(pid, nullptr);
  shared_figures f;
  f.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (code != 0) throw std::runtime_error("the sage run failed with exit code " + std::to_string(code));
  std::ifstream in(dir / "sim.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  f.wait_s = seconds_after(log, "Elapsed time for this wait is:");
  return f;
}

void BM_GraggSubintervalsServants(benchmark::State& state, int64_t n) {
  try {
    bench_units::fresh_state();
    scratch_dir dir("servants");
    const auxwriter::sage_size size = bench_sage::write_sage_case(dir / "", n, settings);
    std::vector<double> alone, shared, wait, master, ratios;
    bool warm = smoke();
    for (auto _ : state) {
      const double a = run_sage(dir / "", {"-cmf", "sim.cmf"}).wall_s;
      const shared_figures s = run_sage(dir / "", {"-cmf", "sim.cmf", "-serv2"});
      if (!warm) {
        warm = true;
        continue;
      }
      alone.push_back(a);
      shared.push_back(s.wall_s);
      wait.push_back(s.wait_s);
      master.push_back(s.wall_s - s.wait_s);
      ratios.push_back(s.wall_s / a);
    }
    if (alone.empty()) return;
    state.counters["equations"] = static_cast<double>(auxwriter::sage_equations(size));
    state.counters["alone_s"] = median(alone);
    state.counters["servants_s"] = median(shared);
    state.counters["ratio"] = median(ratios);
    state.counters["speedup"] = median(alone) / median(shared);
    state.counters["wait_s"] = median(wait);
    state.counters["master_s"] = median(master);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

const bool registered = [] {
  const int64_t n = smoke() ? 1000 : 100'000;
  benchmark::RegisterBenchmark(("BM_GraggSubintervalsServants/" + std::to_string(n)).c_str(),
                               BM_GraggSubintervalsServants, n)
      ->Iterations(smoke() ? 1 : 4)
      ->Unit(benchmark::kSecond)
      ->UseRealTime();
  return true;
}();

}  // namespace
