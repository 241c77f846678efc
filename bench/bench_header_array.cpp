// Header-array file speed, each case against the plain file operation on the same bytes in
// the same run:
// - reading one header of N single reals (full, and sparse with 1% not zero) against an
//   fread of the whole file;
// - writing it (set and write the header, close the file) against an fwrite of the file's
//   bytes; the sparse case also against an fwrite of the array's bytes, since it must walk
//   the whole array whatever the file holds;
// - indexing a file of many small headers against one plain read of the file.
// Side counters: the opening of a read (open_ms), a plain fill of the array a sparse read
// writes (fill_ms), and a plain scan of the array a sparse write must walk (scan_ms).
// Every iteration times both sides; the first iteration only warms up (fresh memory and
// the first copy into new pages cost far more than later ones). The counters are the
// medians of the later iterations (ours_ms, plain_ms), the ratio of the medians and the
// smallest and largest per-iteration ratio (ratio_lo, ratio_hi).
// Sizes: N = 10^8 and 20,000 headers, 1 + 5 iterations. With KOPA_BENCH_SMOKE set, every
// case runs once on small sizes (a check that the benchmarks work, not a measurement).
// The files live in a folder of their own, removed also when a case fails.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "core/qd_callinfo.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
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

namespace fs = std::filesystem;
using bench_compare::compare;
using bench_compare::guarded;
using bench_compare::scratch_dir;
using bench_compare::median;
using bench_compare::seconds_of;
using bench_compare::smoke;

int64_t n_values() { return smoke() ? 100'000 : 100'000'000; }
int n_headers() { return smoke() ? 300 : 20'000; }
int iterations() { return smoke() ? 2 : 6; }  // the first one warms up

// Fresh run state with a unit allocated in the unit table; gives the unit.
int32_t fresh_state(const char* desc) {
  state_registry::reset_all();
  files_register_hooks();
  header_array_register_hooks();
  qdrcon_startup_defaults(0);
  qdsstp(false);
  std::string errmes;
  int32_t u = 0;
  qduni2("begin", u, std::string_view(), errmes);
  qdseha("off", errmes);
  qdssil(true, errmes);  // no file-opening notes among the results
  u = 0;
  std::string d = desc;
  qduni2("new", u, d, errmes);
  if (u == 0) throw std::runtime_error("no unit: " + errmes);
  return u;
}

void close_unit(int32_t unit) {
  unit_io::close(unit, false);
  har_files::remove_har_file_index(unit);
  har_stream::forget(unit);
}

void open_stream(int32_t unit, const fs::path& p, bool fresh) {
  unit_io::open_options o;
  o.status = fresh ? "replace" : "old";
  o.form = "unformatted";
  o.access = "stream";
  std::string msg;
  if (unit_io::open(unit, p.string(), o, msg) != 0) throw std::runtime_error(msg);
  har_stream::set_pos(unit, 1);
}

data_container_types::data_args reals(std::vector<float>& v) {
  data_container_types::data_args a;
  a.rdat = std::span<float>(v);
  a.data_dim = std::vector<int32_t>{static_cast<int32_t>(v.size())};
  return a;
}

// N reals: all non-zero, or every 100th only.
std::vector<float> sample(bool sparse) {
  std::vector<float> v(static_cast<size_t>(n_values()), 0.0f);
  for (int64_t k = 0; k < n_values(); k += sparse ? 100 : 1) v[static_cast<size_t>(k)] = static_cast<float>(k % 977) + 0.5f;
  return v;
}

// Sets and writes the header "BIG" as version 3 on a new file; closes it.
void write_big(int32_t unit, const fs::path& p, std::vector<float>& v) {
  qdbas1_variables.writehav3char = 'a';
  open_stream(unit, p, true);
  har_files::ensure_har_file_index(unit);
  create_header_methods::set_header_data_obj(unit, "BIG", 'r', std::nullopt, reals(v));
  har_data_write::write_header_to_file(unit, "BIG");
  close_unit(unit);
}

double fwrite_seconds(const fs::path& p, const void* data, size_t bytes) {
  const double t = seconds_of([&] {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, bytes, f) != bytes) throw std::runtime_error("fwrite failed");
    std::fclose(f);
  });
  fs::remove(p);
  return t;
}

// A plain scan of the array: its non-zeros counted (what a sparse write must at least do).
int64_t count_nonzero(const std::vector<float>& v) {
  int64_t c = 0;
  for (float x : v) c += x != 0.0f ? 1 : 0;
  return c;
}

std::vector<char> file_bytes(const fs::path& p) {
  std::vector<char> b(static_cast<size_t>(fs::file_size(p)));
  std::FILE* f = std::fopen(p.c_str(), "rb");
  const size_t got = f == nullptr ? 0 : std::fread(b.data(), 1, b.size(), f);
  if (f != nullptr) std::fclose(f);
  if (got != b.size()) throw std::runtime_error("cannot read " + p.string());
  return b;
}

void read_case(benchmark::State& state, bool sparse) {
  guarded(state, [&] {
    const scratch_dir dir(sparse ? "read_sparse" : "read_full");
    const fs::path file = dir / "big.har";
    const int32_t unit = fresh_state("BENCH ");
    {
      std::vector<float> v = sample(sparse);
      write_big(unit, file, v);
    }
    // Both buffers touched before timing.
    std::vector<char> raw(static_cast<size_t>(fs::file_size(file)), 1);
    std::vector<float> target(static_cast<size_t>(n_values()), 1.0f);
    std::vector<double> t_open;  // of it, opening the file (which indexes it)
    auto ours = [&] {
      return seconds_of([&] {
        t_open.push_back(seconds_of([&] {
          bool openok = false;
          std::string errmes(70, ' ');
          opflpn(unit, file.string(), "old", "header", openok, errmes);
          if (!openok) throw std::runtime_error(errmes);
        }));
        create_header_methods::register_header_data_obj(unit, "BIG", std::nullopt, reals(target));
        read_header_methods::read_header_data(unit, "BIG");
        close_unit(unit);
      });
    };
    std::vector<double> t_fill;
    auto plain = [&] {
      // A sparse read must write the whole array: a plain fill of it, timed on the side.
      if (sparse) {
        t_fill.push_back(seconds_of([&] { std::fill(target.begin(), target.end(), 0.0f); }));
        benchmark::DoNotOptimize(target.data());
      }
      return seconds_of([&] {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        const size_t got = f == nullptr ? 0 : std::fread(raw.data(), 1, raw.size(), f);
        if (f != nullptr) std::fclose(f);
        if (got != raw.size()) throw std::runtime_error("fread failed");
      });
    };
    compare(state, ours, plain, "ratio_to_fread");
    if (t_open.size() > 1) state.counters["open_ms"] = median({t_open.begin() + 1, t_open.end()}) * 1e3;
    if (t_fill.size() > 1) state.counters["fill_ms"] = median({t_fill.begin() + 1, t_fill.end()}) * 1e3;
    if (target[0] != 0.5f) throw std::runtime_error("read gave wrong values");
    state.counters["file_MB"] = static_cast<double>(raw.size()) / 1e6;
  });
}

void write_case(benchmark::State& state, bool sparse) {
  guarded(state, [&] {
    const scratch_dir dir(sparse ? "write_sparse" : "write_full");
    const int32_t unit = fresh_state("BENCH ");
    std::vector<float> v = sample(sparse);
    const fs::path file = dir / "one.har";
    write_big(unit, file, v);
    // What the plain write puts down: the bytes of the file as we write it.
    const std::vector<char> bytes = file_bytes(file);
    fs::remove(file);
    auto ours = [&] {
      const double t = seconds_of([&] { write_big(unit, file, v); });
      fs::remove(file);
      return t;
    };
    std::vector<double> t_array, t_scan;
    auto plain = [&] {
      if (sparse) {
        t_array.push_back(fwrite_seconds(dir / "array.bin", v.data(), v.size() * sizeof(float)));
        t_scan.push_back(seconds_of([&] { benchmark::DoNotOptimize(count_nonzero(v)); }));
      }
      return fwrite_seconds(dir / "plain.bin", bytes.data(), bytes.size());
    };
    compare(state, ours, plain, "ratio_to_fwrite");
    if (sparse && t_array.size() > 1) {
      t_array.erase(t_array.begin());
      t_scan.erase(t_scan.begin());
      state.counters["ratio_to_fwrite_array"] = state.counters["ours_ms"] / (median(t_array) * 1e3);
      state.counters["scan_ms"] = median(t_scan) * 1e3;
      state.counters["ratio_to_scan"] = state.counters["ours_ms"] / state.counters["scan_ms"];
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
  });
}

void BM_HeaderArrayReadFull(benchmark::State& state) { read_case(state, false); }
void BM_HeaderArrayReadSparse1pct(benchmark::State& state) { read_case(state, true); }
void BM_HeaderArrayWriteFull(benchmark::State& state) { write_case(state, false); }
void BM_HeaderArrayWriteSparse1pct(benchmark::State& state) { write_case(state, true); }

// Indexing a file of many headers of three reals (names of up to six characters) against
// reading the file once in 64 KiB pieces.
void BM_HeaderArrayIndex(benchmark::State& state) {
  guarded(state, [&] {
    const scratch_dir dir("index");
    const fs::path file = dir / "many.har";
    const int32_t unit = fresh_state("BENCH ");
    open_stream(unit, file, true);
    har_files::ensure_har_file_index(unit);
    std::vector<float> v{1.0f, 2.0f, 3.0f};
    for (int k = 0; k < n_headers(); ++k) {
      const std::string nm = k < 1000 ? "H" + std::to_string(1000 + k).substr(1) : "X" + std::to_string(k);
      create_header_methods::set_header_data_obj(unit, nm, 'r', std::nullopt, reals(v));
      har_data_write::write_header_to_file(unit, nm);
    }
    close_unit(unit);
    auto ours = [&] {
      open_stream(unit, file, false);
      const double t = seconds_of([&] { read_header_methods::create_har_file_index(unit); });
      close_unit(unit);
      return t;
    };
    std::vector<char> buf(size_t{1} << 16);
    auto plain = [&] {
      return seconds_of([&] {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        size_t total = 0;
        while (size_t got = std::fread(buf.data(), 1, buf.size(), f)) total += got;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
      });
    };
    compare(state, ours, plain, "ratio_to_read");
  });
}

}  // namespace

BENCHMARK(BM_HeaderArrayReadFull)->Unit(benchmark::kMillisecond)->Iterations(iterations());
BENCHMARK(BM_HeaderArrayReadSparse1pct)->Unit(benchmark::kMillisecond)->Iterations(iterations());
BENCHMARK(BM_HeaderArrayWriteFull)->Unit(benchmark::kMillisecond)->Iterations(iterations());
BENCHMARK(BM_HeaderArrayWriteSparse1pct)->Unit(benchmark::kMillisecond)->Iterations(iterations());
BENCHMARK(BM_HeaderArrayIndex)->Unit(benchmark::kMillisecond)->Iterations(iterations());
