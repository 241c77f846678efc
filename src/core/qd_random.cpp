// The xorshift128+ generator of temporary names, the xoshiro generator behind the model's
// random-number function, and qdsrnd's seeding with the kept copy of the seed.
#include "core/qd_random.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <new>

#include "core/fortran_format.h"
#include "core/core_services.h"
#include "core/qd_callinfo.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "core/termination.h"

namespace nd_random_number {

std::array<int64_t, 2> s{0, 0};

namespace {

// Absolute value in two's complement: the most negative value stays as it is.
int64_t abs_wrap(uint64_t v) {
  const int64_t x = static_cast<int64_t>(v);
  // Negating in unsigned arithmetic wraps, where negating the most negative signed value would
  // overflow, which is undefined.
  return x < 0 ? static_cast<int64_t>(uint64_t{0} - v) : x;
}

// v = y ^ (y >> 26) ^ t ^ (t >> 17) with t = x ^ (x << 23); right shifts bring in zeros.
uint64_t mix(uint64_t x, uint64_t y) {
  const uint64_t t = x ^ (x << 23);
  return y ^ (y >> 26) ^ t ^ (t >> 17);
}

}  // namespace

void seed_random() {
  // The block is allocated only for its address, one of the two sources of the seed; its content
  // is not read and it is freed on return.
  std::unique_ptr<int64_t> block;
  try {
    block = std::make_unique<int64_t>(0);
  } catch (const std::bad_alloc&) {
    std::cerr << "Operating system error: Cannot allocate memory\n"
              << "Allocation would exceed memory limit\n";
    throw run_stop(exit_error, "Allocation would exceed memory limit");
  }
  const uint64_t p = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block.get()));
  const uint64_t c = static_cast<uint64_t>(
      std::chrono::system_clock::now().time_since_epoch().count());
  // With x = p << 32, b equals x ^ (x << 23), so the next line computes the absolute value of
  // mix(p << 32, c), one generator step fed by the address and the clock. s[1] must be set first
  // because s[0] is derived from it.
  const uint64_t b = (p << 55) ^ (p << 32);
  s[1] = abs_wrap(c ^ (c >> 26) ^ b ^ (b >> 17));
  s[0] = static_cast<int64_t>(c ^ static_cast<uint64_t>(abs_wrap(static_cast<uint64_t>(s[1]) + c)));
}

int64_t next_random_i8() {
  // Both words are read before either is overwritten. From the state (1, 2), mix gives 8388675, so
  // the state becomes (2, 8388675) and the output is 8388675 + 2 = 8388677.
  const uint64_t x = static_cast<uint64_t>(s[0]);
  const uint64_t y = static_cast<uint64_t>(s[1]);
  s[0] = static_cast<int64_t>(y);
  s[1] = abs_wrap(mix(x, y));
  return abs_wrap(static_cast<uint64_t>(s[1]) + y);
}

// The largest 64-bit value has 19 digits, so every non-negative output fits; 42 becomes
// 0000000000000000042.
std::string random_str_ch19() { return fortran_format::write_int(next_random_i8(), "I19.19"); }

namespace {
// The registered function returns the state to (0, 0), after which seed_random has to run again
// before outputs differ from 0.
const state_registry::registrar reg{state_registry::rank::core, "nd_random_number", [] { s = {0, 0}; }};
}  // namespace

}  // namespace nd_random_number

namespace rt_random {

namespace {

// Mixed into the seed words so that any seed, all zeros included, gives a usable state.
constexpr std::array<uint64_t, 4> seed_mix = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull,
                                              0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};

// k must lie from 1 to 63, since a shift by 64 is undefined; the calls here pass 7 and 45.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

xoshiro_generator g_runtime;
// Not owned: an installed generator must outlive its use here, and the function registered below
// drops the pointer without deleting it.
generator* g_model = nullptr;

namespace {
const state_registry::registrar reg_rt{state_registry::rank::core, "rt_random",
                                       [] { g_runtime = xoshiro_generator{}; g_model = nullptr; }};
}  // namespace

}  // namespace

// The same state as put_seed gives for a seed of zeros.
xoshiro_generator::xoshiro_generator() { state_ = seed_mix; }

void xoshiro_generator::put_seed(std::span<const int32_t> seed) {
  for (size_t w = 0; w < 4; ++w) {
    // Missing entries count as 0 and entries after the eighth are ignored. The cast to uint32_t
    // prevents sign extension: an entry of -1 fills just its own 32 bits and leaves the other half
    // of the word alone.
    const uint64_t lo = 2 * w < seed.size() ? static_cast<uint32_t>(seed[2 * w]) : 0u;
    const uint64_t hi = 2 * w + 1 < seed.size() ? static_cast<uint32_t>(seed[2 * w + 1]) : 0u;
    state_[w] = (lo | (hi << 32)) ^ seed_mix[w];
  }
}

void xoshiro_generator::get_seed(std::span<int32_t> seed) const {
  for (size_t w = 0; w < 4; ++w) {
    // A second exclusive-or with the same constant undoes the mixing, so get_seed right after
    // put_seed returns the seed given. After next_real it returns the advanced state, from which
    // put_seed resumes the sequence.
    const uint64_t word = state_[w] ^ seed_mix[w];
    if (2 * w < seed.size()) seed[2 * w] = static_cast<int32_t>(static_cast<uint32_t>(word));
    if (2 * w + 1 < seed.size()) seed[2 * w + 1] = static_cast<int32_t>(static_cast<uint32_t>(word >> 32));
  }
}

double xoshiro_generator::next_real() {
  // The result and t both need state_[1] as it was before this step, so they are taken ahead of
  // the updates, whose order matters too.
  const uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  // The top 53 bits fit a double exactly, so the largest value is 1 - 2^-53 and 1 is not reached.
  return static_cast<double>(result >> 11) * 0x1.0p-53;
}

generator& model_generator() { return g_model ? *g_model : g_runtime; }
xoshiro_generator& runtime_generator() { return g_runtime; }
void set_model_generator_for_tests(generator* g) { g_model = g; }

}  // namespace rt_random

std::optional<std::vector<int32_t>>& origseedvalues() {
  if (core_services.origseedvalues == nullptr) {
    termination::stop(termination::routine{"QDSRND"}, "E-Model tables not registered",
                      termination::error_class::program);
  }
  return core_services.origseedvalues();
}

void qdsrnd(int32_t /*axtun*/, bool randst, std::string& errmes) {
  static constexpr std::string_view rname = "QDSRND";
  constexpr int32_t alloc_failed_status = 5014;
  qd_callinfo::trace_scope trace(rname);
  rt_random::generator& gen = rt_random::model_generator();
  const int32_t n = gen.seed_size();
  const size_t sizeseed = static_cast<size_t>(std::max(n, 0));
  auto low = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
  auto high = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32)); };

  if (randst) {
    std::vector<int32_t> putseed;
    try {
      putseed.assign(sizeseed, 0);
    } catch (const std::bad_alloc&) {
      termination::stop(termination::routine{rname}, "E-Failed to allocate PutSeed", termination::error_class::allocation,
                        alloc_failed_status);
    }
    if (n == 1) {
      putseed[0] = low(nd_random_number::next_random_i8());
    } else if (n > 1) {
      // i counts pairs from 1: a size of 5 fills entries 0 to 3 from two outputs and entry 4 from
      // the low half of a third.
      for (size_t i = 1; i <= sizeseed / 2; ++i) {
        const int64_t v = nd_random_number::next_random_i8();
        putseed[2 * i - 2] = low(v);
        putseed[2 * i - 1] = high(v);
      }
      if (sizeseed % 2 == 1) putseed[sizeseed - 1] = low(nd_random_number::next_random_i8());
    }
    gen.put_seed(putseed);
  }

  auto& saved = origseedvalues();
  // The saved copy is reallocated only when its size differs, as it can after another generator is
  // installed.
  if (!saved || saved->size() != sizeseed) {
    try {
      saved.emplace(sizeseed, 0);
    } catch (const std::bad_alloc&) {
      termination::stop(termination::routine{rname}, errmes, termination::error_class::allocation,
                        alloc_failed_status);
    }
  }
  // Read back from the generator instead of copied from putseed, which does not exist when randst
  // is false.
  gen.get_seed(*saved);
}
