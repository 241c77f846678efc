// Header-array write and index speed, each against the plain file operation of the same
// bytes in the same run: one header of 10^8 reals (full, and sparse at 1%) against fwrite,
// and indexing a file of 20,000 headers against reading that file once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "header_array/create_header_methods.h"
#include "header_array/har_data_write.h"
#include "header_array/har_files.h"
#include "header_array/har_stream.h"
#include "header_array/read_header_methods.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// Measures header-array writing and indexing as a ratio to plain C file calls on files in one
// temporary folder. A write case resets the run state, then times the header write between two
// plain writes of the array; the index case builds its file once and then times a plain read and
// an indexing of it in turn. The ratio is overwritten in each iteration, so the counters show the
// last one and the earlier ones serve as warm-up.
fs::path work_dir() {
  static const fs::path d = [] {
    fs::path p = fs::temp_directory_path() / "kopa_bench_har_write";
    fs::create_directories(p);
    return p;
  }();
  return d;
}

void fresh_state() {
  std::string errmes;
  state_registry::reset_all();
  qdrcon_startup_defaults(0);
  files_register_hooks();
  qdsstp(false);
  int32_t u = 0;
  qduni2("begin", u, std::string_view(), errmes);
  qdseha("off", errmes);
}

// Opens the file as an unformatted stream, emptied or created when fresh and existing otherwise,
// and sets the position to 1, the first byte, where both writing and indexing start.
void open_stream(int32_t unit, const fs::path& p, bool fresh) {
  unit_io::open_options o;
  o.status = fresh ? "replace" : "old";
  o.form = "unformatted";
  o.access = "stream";
  std::string msg;
  unit_io::open(unit, p.string(), o, msg);
  har_stream::set_pos(unit, 1);
}

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Opening and closing are inside the timing, since fclose hands over what the C library still
// buffers; removing the file is not.
double fwrite_seconds(const std::vector<float>& v) {
  const fs::path p = work_dir() / "plain.bin";
  const auto t0 = clock_type::now();
  std::FILE* f = std::fopen(p.c_str(), "wb");
  std::fwrite(v.data(), sizeof(float), v.size(), f);
  std::fclose(f);
  const double t = seconds_since(t0);
  fs::remove(p);
  return t;
}

void write_one(benchmark::State& state, bool sparse) {
  constexpr int32_t n = 100000000;
  std::vector<float> v(static_cast<size_t>(n), 0.0f);
  for (int32_t k = 0; k < n; ++k) {
    // The added 1 keeps every stored value non-zero, as k % 977 can be 0. With sparse set, k =
    // 1000 stores 23 + 1 = 24 and k = 1001 stays zero, leaving 1,000,000 non-zeros.
    if (!sparse || k % 100 == 0) v[static_cast<size_t>(k)] = static_cast<float>(k % 977) + 1.0f;
  }
  double ratio = 0.0, file_mb = 0.0;
  for (auto _ : state) {
    fresh_state();
    const fs::path p = work_dir() / "one.har";
    // The plain write is timed before and after the header write: the later writer pays
    // for the earlier one's dirty pages, so the mean is the fair comparison.
    const double plain_before = fwrite_seconds(v);
    const auto t0 = clock_type::now();
    open_stream(70, p, true);
    har_files::ensure_har_file_index(70);
    data_container_types::data_args a;
    a.rdat = std::span<float>(v);
    a.data_dim = std::vector<int32_t>{n};
    create_header_methods::set_header_data_obj(70, "BIGR", 'r', std::nullopt, a);
    har_data_write::write_header_to_file(70, "BIGR");
    // Closing belongs to the timed part, to match the fclose in the plain write.
    unit_io::close(70, false);
    const double t = seconds_since(t0);
    har_files::remove_har_file_index(70);
    file_mb = static_cast<double>(fs::file_size(p)) / 1e6;
    fs::remove(p);
    // The plain side is the whole array of 400,000,000 bytes in the sparse case too, however small
    // the header file is. With 0.2 s before, 0.3 s after and 0.5 s for the header, the ratio is
    // 0.5 / 0.25 = 2.
    const double plain = 0.5 * (plain_before + fwrite_seconds(v));
    ratio = t / plain;
  }
  state.counters["ratio_to_fwrite"] = ratio;
  state.counters["file_MB"] = file_mb;
}

void BM_WriteFull(benchmark::State& state) { write_one(state, false); }
void BM_WriteSparse1pct(benchmark::State& state) { write_one(state, true); }

void BM_Index20000(benchmark::State& state) {
  fresh_state();
  const fs::path p = work_dir() / "many.har";
  open_stream(71, p, true);
  har_files::ensure_har_file_index(71);
  std::vector<float> v{1.0f, 2.0f, 3.0f};
  for (int k = 0; k < 20000; ++k) {
    char name[8];
    std::snprintf(name, sizeof name, "H%03d", k % 1000);
    // Keeps all 20,000 names distinct: 5 gives H005, while 1005 gives X1005 and not H005 again.
    std::string nm = k < 1000 ? std::string(name) : "X" + std::to_string(k);  // names of up to 6 characters
    data_container_types::data_args a;
    a.rdat = std::span<float>(v);
    a.data_dim = std::vector<int32_t>{3};
    create_header_methods::set_header_data_obj(71, nm, 'r', std::nullopt, a);
    har_data_write::write_header_to_file(71, nm);
  }
  unit_io::close(71, false);
  har_files::remove_har_file_index(71);
  double ratio = 0.0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    std::FILE* f = std::fopen(p.c_str(), "rb");
    std::vector<char> buf(1 << 16);
    size_t total = 0;
    while (size_t got = std::fread(buf.data(), 1, buf.size(), f)) total += got;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
    const double plain = seconds_since(t0);
    const auto t1 = clock_type::now();
    // Opening is timed, as fopen is on the plain side.
    open_stream(72, p, false);
    read_header_methods::create_har_file_index(72);
    const double t = seconds_since(t1);
    unit_io::close(72, false);
    // The index is dropped so that the next iteration builds it again from the file.
    har_files::remove_har_file_index(72);
    ratio = t / plain;
  }
  state.counters["ratio_to_read"] = ratio;
  fs::remove(p);
}

}  // namespace

// Iteration counts are fixed because one pass writes three large files.
BENCHMARK(BM_WriteFull)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSparse1pct)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Index20000)->Iterations(5)->Unit(benchmark::kMillisecond);
