// A SUBSET statement by element names: the map of a small set of 500,000 names into a big
// set of 1,000,000 (the big set's names indexed, each small name looked up), against
// building a plain std::unordered_map of the big set's names and looking up the small
// set's in the same run. Counters as in bench_compare.h: ours_ms, plain_ms, ratio.
// With KOPA_BENCH_SMOKE set: 10,000 and 5,000 names, once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_compare.h"
#include "core/state_registry.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "sets/subset_statements.h"

namespace {

using bench_compare::smoke;

int64_t big_size() { return smoke() ? 10'000 : 1'000'000; }
int iterations() { return smoke() ? 2 : 6; }  // the first one warms up

// Set 1 BIG with names "el<k>" in a shuffled order, set 2 SMALL with every other one of
// them in another order; their names in the element tables, a map store for SMALL.
void fill_tables() {
  state_registry::reset_all();
  std::string errmes;
  auto& tables = wnmzcom1::tables;
  const int64_t nbig = big_size(), nsmall = nbig / 2;
  wnmzcom1::allst("p", 2, errmes);
  tables.numst = 2;
  kvinc3::allel("p", static_cast<int32_t>(nbig + nsmall), errmes);
  std::vector<int64_t> order(static_cast<size_t>(nbig));
  for (int64_t k = 0; k < nbig; ++k) order[static_cast<size_t>(k)] = k;
  std::mt19937_64 rng(12345);
  std::shuffle(order.begin(), order.end(), rng);
  for (int64_t k = 0; k < nbig; ++k) tables.stel.set(k + 1, "el" + std::to_string(order[static_cast<size_t>(k)]));
  std::shuffle(order.begin(), order.end(), rng);
  for (int64_t k = 0; k < nsmall; ++k)
    tables.stel.set(nbig + k + 1, "El" + std::to_string(order[static_cast<size_t>(k)]));
  const int64_t sizes[] = {nbig, nsmall}, starts[] = {1, nbig + 1};
  for (int32_t s = 1; s <= 2; ++s) {
    tables.stnam.set(s, s == 1 ? "BIG" : "SMALL");
    tables.ssz(s) = static_cast<int32_t>(sizes[s - 1]);
    tables.stadd(s) = static_cast<int32_t>(starts[s - 1]);
    tables.stelst.set(s, "k");
  }
  kvinc6::allssm("p", nsmall, errmes);
}

void BM_SubsetByElementNames(benchmark::State& state) {
  bench_compare::guarded(state, [&] {
    fill_tables();
    const auto& tables = wnmzcom1::tables;
    const int64_t nbig = tables.ssz(1), nsmall = tables.ssz(2);
    std::vector<int64_t> plain_map(static_cast<size_t>(nsmall));
    auto ours = [&] {
      return bench_compare::seconds_of([&] {
        std::string errmes;
        mzssel(2, 1, 0, errmes);
      });
    };
    auto plain = [&] {
      return bench_compare::seconds_of([&] {
        std::unordered_map<std::string, int64_t> index;
        for (int64_t k = 1; k <= nbig; ++k) index.emplace(tables.stel(k), k);
        for (int64_t k = 1; k <= nsmall; ++k) {
          // The plain side compares as given: its small names are those of the big set.
          std::string name = tables.stel(nbig + k);
          name[0] = 'e';
          plain_map[static_cast<size_t>(k - 1)] = index.find(name)->second;
        }
      });
    };
    bench_compare::compare(state, ours, plain, "ratio_to_unordered_map");
    for (int64_t k = 1; k <= nsmall; ++k)
      if (kvinc6::kvinc6_vars.ssmp(k) != plain_map[static_cast<size_t>(k - 1)]) throw std::runtime_error("maps differ");
    state.counters["big"] = static_cast<double>(nbig);
    state.counters["small"] = static_cast<double>(nsmall);
  });
  state_registry::reset_all();
}

}  // namespace

BENCHMARK(BM_SubsetByElementNames)->Unit(benchmark::kMillisecond)->Iterations(iterations());
