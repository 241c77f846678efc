// What the benchmarks share: the smoke switch (KOPA_BENCH_SMOKE set: every case once on
// small sizes, a check that the benchmarks work, not a measurement), timing of one
// operation, and the comparison of our operation with a plain one in the same run.
#pragma once
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench_compare {

inline bool smoke() {
  static const bool on = std::getenv("KOPA_BENCH_SMOKE") != nullptr;
  return on;
}

// A folder of its own for the files of one case, removed when the case ends, however.
class scratch_dir {
 public:
  explicit scratch_dir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / ("kopa_bench_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  std::filesystem::path operator/(const std::string& f) const { return path_ / f; }

 private:
  std::filesystem::path path_;
};

inline double seconds_of(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Times both sides every iteration and reports the medians after the warm-up one.
// `ours` and `plain` each time one operation.
inline void compare(benchmark::State& state, const std::function<double()>& ours,
                    const std::function<double()>& plain, const char* ratio_name = "ratio") {
  std::vector<double> t_ours, t_plain, ratios;
  bool warm = false;
  for (auto _ : state) {
    const double p = plain();
    const double o = ours();
    if (!warm) {
      warm = true;
      continue;
    }
    t_plain.push_back(p);
    t_ours.push_back(o);
    ratios.push_back(o / p);
  }
  if (t_ours.empty()) return;
  state.counters["ours_ms"] = median(t_ours) * 1e3;
  state.counters["plain_ms"] = median(t_plain) * 1e3;
  state.counters[ratio_name] = median(t_ours) / median(t_plain);
  state.counters[std::string(ratio_name) + "_lo"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters[std::string(ratio_name) + "_hi"] = *std::max_element(ratios.begin(), ratios.end());
}

// Runs a case; a stop of the run or any other failure skips it with an error (the
// folder is removed on the way out).
inline void guarded(benchmark::State& state, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace bench_compare
