// Throughput of the number formatter on table-like output: many values, one descriptor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/fortran_format.h"

namespace {

// Times the formatting of 4096 reals or 4096 integers into text. The real cases draw the same
// sample from a fixed seed, so they differ only in the descriptor and in whether it is parsed once
// ahead of the loop or handed over as text for every value. Each case counts values as items,
// which gives a rate in values per second.
std::vector<double> sample_values() {
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> expo(-12, 12);
  std::vector<double> v(4096);
  for (auto& x : v) x = mant(gen) * std::pow(10.0, expo(gen)) * (gen() % 3 == 0 ? -1 : 1);
  return v;
}

// Appends with a descriptor parsed once, into a reused buffer.
void BM_AppendReal(benchmark::State& state, const char* descriptor) {
  const auto values = sample_values();
  const auto ed = fortran_format::parse_descriptor(descriptor);
  std::string out;
  out.reserve(values.size() * 24);
  for (auto _ : state) {
    out.clear();
    for (double x : values) fortran_format::append_real(out, x, *ed);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK_CAPTURE(BM_AppendReal, G_default, "1PG15.7E2");
// F12.3 leaves eight places before the point, so sampled values from 1E8 up do not fit the field
// and are part of what is timed here.
BENCHMARK_CAPTURE(BM_AppendReal, F12_3, "F12.3");
BENCHMARK_CAPTURE(BM_AppendReal, E12_4, "E12.4");
BENCHMARK_CAPTURE(BM_AppendReal, EN12_3, "EN12.3");

// The convenience form: parses the descriptor and returns a new string per value.
void BM_WriteReal(benchmark::State& state) {
  const auto values = sample_values();
  size_t total = 0;
  for (auto _ : state) {
    for (double x : values) total += fortran_format::write_real(x, "1PG15.7E2", 4).size();
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_WriteReal);

void BM_AppendInt(benchmark::State& state) {
  const auto ed = fortran_format::parse_descriptor("I10");
  std::string out;
  for (auto _ : state) {
    out.clear();
    // The products run from -16218112 to 16210193, at most nine characters with the sign, so each
    // fits I10.
    for (int64_t i = -2048; i < 2048; ++i) fortran_format::append_int(out, i * 7919, *ed);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_AppendInt);

}  // namespace
