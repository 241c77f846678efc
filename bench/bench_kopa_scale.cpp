// kopa at scale: the whole program on scaled data (tools/auxwriter/kopa_scaled_data.h) at
// the default size (8 copies of the commodities and industries, 48 regions) and at 200
// regions (2 copies), each run against its floor measured in the same run: a plain
// program that reads the same input bytes, touches the same coefficient bytes once and
// writes the same output bytes with fwrite (counter `ratio`, with ratio_lo and ratio_hi
// the spread of the timed iterations). And the display phase alone: tables of the same
// shape as the scaled data's displays written by the display writer on one thread and on
// OpenMP's threads, against std::to_chars of the same numbers into the same volume of
// text (counters ratio_1t and ratio_mt), for large tables and for one display of many small
// submatrices as the scaled data's. With KOPA_BENCH_SMOKE set: 1 copy, 8 regions and
// small tables, one timed iteration.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../tests/support/spawn_program.h"
#include "auxwriter/input_data.h"
#include "auxwriter/kopa_scaled_data.h"
#include "bench_compare.h"
#include "bench_units.h"
#include "core/state_registry.h"
#include "core/unit_io.h"
#include "displays/display_pages.h"

namespace {

using namespace bench_compare;
namespace fs = std::filesystem;

int iterations() { return smoke() ? 2 : 6; }

std::vector<char> file_bytes(const fs::path& p) {
  std::vector<char> b(static_cast<size_t>(fs::file_size(p)));
  std::FILE* f = std::fopen(p.c_str(), "rb");
  const bool ok = f != nullptr && std::fread(b.data(), 1, b.size(), f) == b.size();
  if (f != nullptr) std::fclose(f);
  if (!ok) throw std::runtime_error("cannot read " + p.string());
  return b;
}

void write_bytes(const fs::path& p, const std::vector<char>& b) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  const bool ok = f != nullptr && std::fwrite(b.data(), 1, b.size(), f) == b.size();
  if (f == nullptr || std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + p.string());
}

// The bytes of all the model's coefficients at the data set's sizes (4 each).
size_t coefficient_bytes(const auxwriter::input_data& d) {
  std::ifstream in(fs::path(KOPA_SOURCE_DIR) / "models/kopa/kopa.json");
  const auto model = nlohmann::json::parse(in);
  std::map<std::string, size_t> sizes;
  for (const auto& s : d.sets) sizes[s.name] = s.elements.size();
  size_t total = 0;
  for (const auto& c : model.at("coefficients")) {
    size_t n = 1;
    for (const auto& a : c.at("arguments")) n *= sizes.at(a.get<std::string>());
    total += 4 * n;
  }
  return total;
}

const char* const outputs[] = {"summary.har", "checks.har", "regio.har", "regsupp.har", "kopa.dis", "kopa.log"};
const char* const inputs[] = {"basedata.har", "regdata.har", "params.har"};

void BM_KopaScale(benchmark::State& state) {
  guarded(state, [&] {
    const auxwriter::kopa_size size{static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)), 1};
    scratch_dir dir("kopa_scale");
    bench_units::fresh_state();  // the header-array writers run in this process
    const auxwriter::input_data d = auxwriter::kopa_scaled_data(
        auxwriter::load_input_data(fs::path(KOPA_SOURCE_DIR) / "models/kopa/data/kopa_data.json"), size);
    auxwriter::write_input_files(d, dir / "");
    {
      std::ofstream cmf(dir / "kopa.cmf");
      cmf << "log file = yes ;\nmethod = euler ;\nsteps = 2 4 6 ;\n";
      for (const auto& f : d.files) cmf << "file " << f.name << " = " << f.file << " ;\n";
      for (const char* f : {"SUMMARY", "CHECKS", "REGIO", "REGSUPP"}) {
        std::string n = f;
        for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        cmf << "file " << f << " = " << n << ".har ;\n";
      }
    }
    const size_t touched = coefficient_bytes(d);
    std::vector<std::vector<char>> written;
    const auto ours = [&] {
      return seconds_of([&] {
        const pid_t pid = e2e::start_program(KOPA_BINARY, dir / "", {"-cmf", "kopa.cmf"}, "/dev/null",
                                             dir / "stdout.txt", dir / "stderr.txt");
        if (pid == 0 || e2e::wait_exit_code(pid) != 0) throw std::runtime_error("kopa failed on the scaled data");
      });
    };
    ours();  // the outputs the floor writes again
    for (const char* f : outputs) written.push_back(file_bytes(dir / f));
    fs::create_directories(dir / "floor");
    const auto plain = [&] {
      return seconds_of([&] {
        size_t sum = 0;
        for (const char* f : inputs) sum += file_bytes(dir / f).size();
        std::vector<char> coefficients(touched, 1);
        benchmark::DoNotOptimize(coefficients.data());
        benchmark::DoNotOptimize(sum);
        for (size_t k = 0; k < written.size(); ++k) write_bytes(dir / "floor" / outputs[k], written[k]);
      });
    };
    compare(state, ours, plain);
    size_t out = 0;
    for (const auto& w : written) out += w.size();
    state.counters["output_MB"] = static_cast<double>(out) / 1e6;
  });
}

// The display phase: tables of rows x columns reals (a region by region table of the
// scaled data, its values of every size), `pieces` of them, each with its totals.
int32_t fresh_display_unit(const fs::path& p) {
  const int32_t u = bench_units::fresh_unit("DISP");
  unit_io::open_options o;
  o.status = "replace";
  std::string msg;
  if (unit_io::open(u, p.string(), o, msg) != 0) throw std::runtime_error(msg);
  return u;
}

std::vector<float> table_values(int32_t rows, int32_t cols, int32_t pieces) {
  std::vector<float> v(static_cast<size_t>(rows) * static_cast<size_t>(cols) * static_cast<size_t>(pieces));
  for (size_t k = 0; k < v.size(); ++k) v[k] = k % 7 == 0 ? 0.0f : static_cast<float>(k % 9973) * 0.37f + 0.01f;
  return v;
}

double display_phase(const fs::path& p, const std::vector<float>& v, int32_t rows, int32_t cols, int32_t pieces) {
  const int32_t u = fresh_display_unit(p);
  const double t = seconds_of([&] {
    // Pages of 58 lines of 132 characters, values in 10 with 4 decimals, no headings.
    display_pages::display_controls c{{1}, {58, 132, 1, 0, 0, 9}, {1, 1, 1, 1}, {10, 4, 1, 2, 1}};
    const std::string blank(200, ' ');
    display_pages::page_texts t{{5, blank}, {4, blank}, {8, blank}};
    display_pages::display_flow f;
    f.lout = u;
    f.usesei = false;
    std::string errmes;
    const size_t each = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    for (int32_t k = 0; k < pieces; ++k) {
      display_pages::matrix_piece m;
      m.rarray = std::span<const float>(v).subspan(static_cast<size_t>(k) * each, each);
      m.dim1 = m.n1 = rows;
      m.dim2 = m.n2 = cols;
      display_pages::wr2dmt(m, c, t, f, errmes);
    }
    unit_io::close(u, false);
  });
  state_registry::reset_all();
  return t;
}

// The same numbers with std::to_chars: 4 decimals in fields of 10 and a blank, 9 to a
// line after a 17-character label, lines gathered and written with fwrite.
double to_chars_phase(const fs::path& p, const std::vector<float>& v, int32_t rows, int32_t cols, int32_t pieces,
                      size_t volume) {
  return seconds_of([&] {
    std::string out;
    out.reserve(volume + 4096);
    char buf[64];
    const size_t each = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    while (out.size() < volume) {
      for (int32_t k = 0; k < pieces && out.size() < volume; ++k)
        for (int32_t first = 0; first < cols; first += 9)
          for (int32_t r = 0; r < rows; ++r) {
            out.append(17, ' ');
            for (int32_t c = first; c < std::min(cols, first + 9); ++c) {
              const float x = v[static_cast<size_t>(k) * each + static_cast<size_t>(r) + static_cast<size_t>(c) * static_cast<size_t>(rows)];
              const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4);
              const auto len = static_cast<size_t>(res.ptr - buf);
              if (len < 10) out.append(10 - len, ' ');
              out.append(buf, len);
              out.push_back(' ');
            }
            out.push_back('\n');
          }
    }
    write_bytes(p, std::vector<char>(out.begin(), out.end()));
  });
}

// The submatrices of one display of kopa's shape: a coefficient of rows x 2 x regions x
// regions (commodities, sources, origins, destinations) shown as regions x regions
// tables of rows x 2, labelled by positions, on pages as the display driver sets them.
double display_submatrices(const fs::path& p, std::vector<float>& v, int32_t rows, int32_t regions) {
  const int32_t u = fresh_display_unit(p);
  const double t = seconds_of([&] {
    display_pages::display_controls c{{1}, {58, 132, 1, 0, 0, 9}, {1, 1, 1, 1}, {9, 6, 1, 1, 1}};
    const std::string blank(200, ' ');
    display_pages::page_texts t{{5, blank}, {4, blank}, {8, blank}};
    t.phead[0] = "Page %1 of this Display file";
    t.phead[1] = std::string(128, '-');
    t.nphead = 2;
    t.mhead[0] = std::string(132, '+');
    t.mhead[1] = "Display of (all of) 'SHR(COM,SRC,ORG,DST)'.";
    t.nmhead = 4;
    display_pages::display_flow f;
    f.lout = u;
    f.usesei = false;
    f.nemhst = 4;
    display_driver::display_array a;
    a.cname = "SHR";
    a.cdim = 4;
    a.dimarray.fill(1);
    a.stposarray.fill(1);
    a.hmtowritearray.fill(1);
    const std::array<int64_t, 4> dims{rows, 2, regions, regions};
    std::copy(dims.begin(), dims.end(), a.dimarray.begin());
    std::copy(dims.begin(), dims.end(), a.hmtowritearray.begin());
    a.values.array = std::span<float>(v);
    std::string errmes;
    display_pages::wrrimt(a, c, t, f, 12, false, errmes);
    unit_io::close(u, false);
  });
  state_registry::reset_all();
  return t;
}

void BM_DisplayPhase(benchmark::State& state) {
  guarded(state, [&] {
    // Square tables of rows x rows, `pieces` of them (range(2) 0), or one display of
    // tables of rows x 2 by range(1) x range(1) regions (range(2) 1).
    const bool submatrices = state.range(2) == 1;
    const auto rows = static_cast<int32_t>(state.range(0)), cols = submatrices ? 2 : rows;
    const auto pieces = static_cast<int32_t>(submatrices ? state.range(1) * state.range(1) : state.range(1));
    scratch_dir dir("display_phase");
    std::vector<float> v = table_values(rows, cols, pieces);
    const int threads = omp_get_max_threads();
    const auto phase = [&](const fs::path& p) {
      return submatrices ? display_submatrices(p, v, rows, static_cast<int32_t>(state.range(1)))
                         : display_phase(p, v, rows, cols, pieces);
    };
    std::vector<double> one, many, plain, r1, rm;
    bool warm = false;
    for (auto _ : state) {
      omp_set_num_threads(1);
      const double t1 = phase(dir / "one.dis");
      omp_set_num_threads(threads);
      const double tm = phase(dir / "many.dis");
      const double tp = to_chars_phase(dir / "plain.txt", v, rows, cols, pieces, fs::file_size(dir / "one.dis"));
      if (!warm) {
        warm = true;
        continue;
      }
      if (file_bytes(dir / "one.dis") != file_bytes(dir / "many.dis"))
        throw std::runtime_error("the Display text depends on the thread count");
      one.push_back(t1);
      many.push_back(tm);
      plain.push_back(tp);
      r1.push_back(t1 / tp);
      rm.push_back(tm / tp);
    }
    if (one.empty()) return;
    state.counters["ours_1t_ms"] = median(one) * 1e3;
    state.counters["ours_mt_ms"] = median(many) * 1e3;
    state.counters["to_chars_ms"] = median(plain) * 1e3;
    state.counters["ratio_1t"] = median(r1);
    state.counters["ratio_1t_lo"] = *std::min_element(r1.begin(), r1.end());
    state.counters["ratio_1t_hi"] = *std::max_element(r1.begin(), r1.end());
    state.counters["ratio_mt"] = median(rm);
    state.counters["ratio_mt_lo"] = *std::min_element(rm.begin(), rm.end());
    state.counters["ratio_mt_hi"] = *std::max_element(rm.begin(), rm.end());
    state.counters["threads"] = threads;
  });
}

void scale_sizes(benchmark::internal::Benchmark* b) {
  if (smoke()) {
    b->Args({1, 8});
  } else {
    b->Args({8, 48});
    b->Args({2, 200});
  }
}

void display_sizes(benchmark::internal::Benchmark* b) {
  if (smoke()) {
    b->Args({20, 2, 0});
    b->Args({14, 8, 1});
  } else {
    b->Args({200, 40, 0});
    b->Args({56, 48, 1});
    b->Args({14, 200, 1});
  }
}

}  // namespace

BENCHMARK(BM_KopaScale)->Apply(scale_sizes)->Iterations(iterations())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayPhase)->Apply(display_sizes)->Iterations(iterations())->Unit(benchmark::kMillisecond)->UseRealTime();
