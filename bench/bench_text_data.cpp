// Text data file speed: N single reals written and read as a matrix of 2,000 rows in the
// "row", "col" and "sso" layouts (no element labels), each against a plain loop in the
// same run: writing, std::to_chars of every value (8 significant digits) with the same
// separators and line breaks, then fwrite; reading, fread of the very file we wrote and
// std::from_chars of every number on it. Counters as in bench_header_array.cpp: the
// medians of the timed iterations (ours_ms, plain_ms) and their ratio. N = 2*10^6, 1 + 5
// iterations; with KOPA_BENCH_SMOKE set, N = 20,000 and one timed iteration.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_units.h"
#include "core/unit_io.h"
#include "text_data/text_data.h"

namespace {

using namespace bench_compare;
namespace fs = std::filesystem;

int64_t n_rows() { return 2'000; }
int64_t n_cols() { return smoke() ? 10 : 1'000; }
int iterations() { return smoke() ? 2 : 6; }

int32_t fresh_state() { return bench_units::fresh_unit("TEXT"); }

void open_text(int32_t unit, const fs::path& p, bool fresh) {
  unit_io::open_options o;
  o.status = fresh ? "replace" : "old";
  std::string msg;
  if (unit_io::open(unit, p.string(), o, msg) != 0) throw std::runtime_error(msg);
}

std::vector<float> sample() {
  std::vector<float> v(static_cast<size_t>(n_rows() * n_cols()));
  for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<float>(k % 9973) * 0.37f + 1.0f;
  return v;
}

text_data::text_request request(std::string_view acttp, int32_t unit, std::string_view layout) {
  text_data::text_request q;
  q.acttp = acttp;
  q.actun = unit;
  q.csdim = 2;
  q.dimarray[0] = q.hmtoreadorwritearray[0] = n_rows();
  q.dimarray[1] = q.hmtoreadorwritearray[1] = n_cols();
  q.dftopt = std::string(layout);
  q.neltx = true;
  q.readwritedirectly = acttp == "w";
  return q;
}

void run(text_data::text_request& q, std::vector<float>& v) {
  text_data::text_array a;
  a.array = std::span<float>(v);
  bool ok = false;
  std::string errmes;
  text_data::rwrictx(q, a, ok, errmes);
  if (!ok) throw std::runtime_error("text read or write failed");
}

// The plain writer: the values of each row (or column), 5 to a line or all on one line.
double plain_write(const fs::path& p, const std::vector<float>& v, std::string_view layout) {
  return seconds_of([&] {
    const bool sso = layout == "sso", col = layout == "col";
    const int64_t slices = col ? n_cols() : n_rows(), per = col ? n_rows() : n_cols();
    std::string out;
    out.reserve(v.size() * 17);
    char buf[32];
    for (int64_t s = 0; s < slices; ++s) {
      for (int64_t k = 0; k < per; ++k) {
        const float x = v[static_cast<size_t>(col ? s * n_rows() + k : k * n_rows() + s)];
        const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 7);
        out.push_back(sso ? (k == 0 ? ' ' : ',') : ' ');
        out.append(buf, r.ptr);
        if (!sso && (k % 5 == 4 || k + 1 == per)) out.push_back('\n');
      }
      if (sso) out.push_back('\n');
    }
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size()) throw std::runtime_error("fwrite");
    std::fclose(f);
  });
}

// The plain reader: every number of the file, comment lines skipped.
double plain_read(const fs::path& p, std::vector<float>& v) {
  return seconds_of([&] {
    std::vector<char> b(static_cast<size_t>(fs::file_size(p)));
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (f == nullptr || std::fread(b.data(), 1, b.size(), f) != b.size()) throw std::runtime_error("fread");
    std::fclose(f);
    size_t n = 0;
    const char* c = b.data();
    const char* end = c + b.size();
    while (c < end) {
      if (*c == '!') {
        while (c < end && *c != '\n') ++c;
        continue;
      }
      if (*c == ' ' || *c == ',' || *c == '\n') {
        ++c;
        continue;
      }
      float x = 0;
      const auto r = std::from_chars(c, end, x);
      if (r.ec == std::errc() && n < v.size()) v[n++] = x;
      c = r.ptr == c ? c + 1 : r.ptr;
    }
    benchmark::DoNotOptimize(n);
  });
}

void write_case(benchmark::State& state, std::string_view layout) {
  guarded(state, [&] {
    scratch_dir dir("text_write");
    std::vector<float> v = sample();
    const int32_t unit = fresh_state();
    compare(
        state,
        [&] {
          return seconds_of([&] {
            open_text(unit, dir / "ours.txt", true);
            auto q = request("w", unit, layout);
            run(q, v);
            unit_io::close(unit, false);
          });
        },
        [&] { return plain_write(dir / "plain.txt", v, layout); });
  });
}

void read_case(benchmark::State& state, std::string_view layout) {
  guarded(state, [&] {
    scratch_dir dir("text_read");
    std::vector<float> v = sample(), back(v.size());
    const int32_t unit = fresh_state();
    open_text(unit, dir / "ours.txt", true);
    auto w = request("w", unit, layout);
    run(w, v);
    unit_io::close(unit, false);
    compare(
        state,
        [&] {
          return seconds_of([&] {
            open_text(unit, dir / "ours.txt", false);
            auto q = request("r", unit, layout);
            run(q, back);
            unit_io::close(unit, false);
          });
        },
        [&] { return plain_read(dir / "ours.txt", back); });
  });
}

void BM_TextWriteRow(benchmark::State& s) { write_case(s, "row"); }
void BM_TextWriteCol(benchmark::State& s) { write_case(s, "col"); }
void BM_TextWriteSpreadsheet(benchmark::State& s) { write_case(s, "sso"); }
void BM_TextReadRow(benchmark::State& s) { read_case(s, "row"); }
void BM_TextReadCol(benchmark::State& s) { read_case(s, "col"); }
void BM_TextReadSpreadsheet(benchmark::State& s) { read_case(s, "sso"); }

}  // namespace

BENCHMARK(BM_TextWriteRow)->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWriteCol)->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWriteSpreadsheet)->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextReadRow)->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextReadCol)->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextReadSpreadsheet)->Iterations(iterations())->Unit(benchmark::kMillisecond);
