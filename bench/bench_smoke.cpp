// Smoke benchmark of the benchmark build: times fetching the saved command-line arguments.
#include <benchmark/benchmark.h>

#include "core/command_line.h"

static void BM_CommandLine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(command_line_args().size());
}
BENCHMARK(BM_CommandLine);
