// Reading a header of 10^8 single reals (full storage, and sparse with 1% of the elements
// not zero) from a header-array file, against a plain fread of the same file in the same
// run. The counter "ratio" is (time of our read) / (time of the fread); the aim is 2 or less.
// Measured on the build machine (Release, loaded): full 1.1 to 1.4, sparse about 4 against
// fread of its 12 MB file but about 1.2 against fread plus one fill of the 400 MB array.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/file_open.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/header_array_hooks.h"
#include "header_array/read_header_methods.h"

namespace {

constexpr int64_t n_values = 100'000'000;
constexpr int32_t unit = 90;

void start_run() {
  static bool started = false;
  if (started) return;
  started = true;
  files_register_hooks();
  header_array_register_hooks();
  qd_callinfo::init_callinfo(0.05f, false, 55);
  qdrun.reset();
  qdrcon_startup_defaults(41000);
  std::string errmes(70, ' ');
  qdssil(true, errmes);
  int32_t u = 0;
  std::string undesc = "      ";
  qduni2("begin", u, undesc, errmes);
  qdscmp(errmes);
}

// Defined before remove_at_exit, so it outlives it.
const std::filesystem::path bench_dir_path =
    std::filesystem::temp_directory_path() / ("kopa_bench_har_" + std::to_string(::getpid()));
const std::filesystem::path& bench_dir() { return bench_dir_path; }

data_container_types::data_args reals(std::vector<float>& v) {
  data_container_types::data_args a;
  a.rdat = std::span<float>(v);
  a.data_dim = {static_cast<int32_t>(v.size())};
  return a;
}

// Closes the unit and forgets its index and stream position, as closing a file does.
void close_unit() {
  unit_io::close(unit, false);
  har_files::remove_har_file_index(unit);
  har_stream::forget(unit);
}

// Writes the header "BIG" of 10^8 reals (every 100th not zero when sparse) as version 3,
// once per process; gives the file's path.
std::string bench_file(bool sparse) {
  start_run();
  const std::filesystem::path p = bench_dir() / (sparse ? "sparse.har" : "full.har");
  if (std::filesystem::exists(p)) return p.string();
  std::filesystem::create_directories(bench_dir());
  std::vector<float> v(static_cast<size_t>(n_values), 0.0f);
  for (int64_t k = 0; k < n_values; k += sparse ? 100 : 1) v[static_cast<size_t>(k)] = static_cast<float>(k % 1000) + 0.5f;
  qdbas1_variables.writehav3char = 'a';
  unit_io::open_options o;
  o.status = "replace";
  o.form = "unformatted";
  o.access = "stream";
  std::string msg;
  unit_io::open(unit, p.string(), o, msg);
  har_stream::set_pos(unit, 1);
  har_files::ensure_har_file_index(unit);
  create_header_methods::set_header_data_obj(unit, "BIG", 'r', std::nullopt, reals(v));
  har_data_write::write_header_to_file(unit, "BIG");
  close_unit();
  return p.string();
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void read_vs_fread(benchmark::State& state, bool sparse) {
  const std::string file = bench_file(sparse);
  const auto size = static_cast<size_t>(std::filesystem::file_size(file));
  // Both buffers touched before timing, so that neither side pays the first page faults.
  std::vector<char> raw(size, 1);
  std::vector<float> target(static_cast<size_t>(n_values), 1.0f);
  double t_fread = 0.0, t_read = 0.0, t_fill = 0.0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(file.c_str(), "rb");
    const size_t got = std::fread(raw.data(), 1, size, f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
    t_fread += seconds_since(t0);

    // The least any read into the whole array must do: write every element once.
    t0 = std::chrono::steady_clock::now();
    std::fill(target.begin(), target.end(), 0.0f);
    benchmark::DoNotOptimize(target.data());
    t_fill += seconds_since(t0);

    t0 = std::chrono::steady_clock::now();
    bool openok = false;
    std::string errmes(70, ' ');
    opflpn(unit, file, "old", "header", openok, errmes);
    create_header_methods::register_header_data_obj(unit, "BIG", std::nullopt, reals(target));
    read_header_methods::read_header_data(unit, "BIG");
    close_unit();
    t_read += seconds_since(t0);
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["fread_s"] = t_fread / static_cast<double>(state.iterations());
  state.counters["read_s"] = t_read / static_cast<double>(state.iterations());
  state.counters["ratio"] = t_read / t_fread;
  // For sparse storage the array written (4 bytes per element) is far larger than the file
  // read, so the fread of the file alone is no bound: this ratio is to fread plus the fill.
  state.counters["ratio_fread_fill"] = t_read / (t_fread + t_fill);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_HeaderArrayReadFull(benchmark::State& state) { read_vs_fread(state, false); }
void BM_HeaderArrayReadSparse1pct(benchmark::State& state) { read_vs_fread(state, true); }

// Deletes the written files when the benchmark program ends.
struct remove_files {
  ~remove_files() {
    std::error_code ec;
    std::filesystem::remove_all(bench_dir(), ec);
  }
} remove_at_exit;

}  // namespace

BENCHMARK(BM_HeaderArrayReadFull)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HeaderArrayReadSparse1pct)->Unit(benchmark::kMillisecond)->Iterations(5);
