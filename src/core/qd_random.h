// The program's own pseudo-random generator (module nd_random_number): a 64-bit
// xorshift128+ generator seeded once at start-up from the clock and a heap address,
// used for temporary file names; and qdsrnd, which seeds the separate generator behind
// the model's random-number function and keeps a copy of that generator's seed.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nd_random_number {

// The generator state s(1), s(2); (0, 0) until seed_random runs (every output is 0).
extern std::array<int64_t, 2> s;

// Sets the state from the system clock and a heap address; called once at start-up.
void seed_random();
// One generator step; the output lies from 0 to 9223372036854775807, except the most
// negative 64-bit value, which the absolute value leaves negative.
int64_t next_random_i8();
// One generator step written as exactly 19 decimal digits with zeros in front (19
// asterisks for the one negative output).
std::string random_str_ch19();

}  // namespace nd_random_number

// The run time's generator behind the model's random-number function: uniform reals from
// a state given by a seed of seed_size() 32-bit integers (put and get as a whole).
namespace rt_random {

class generator {
 public:
  virtual ~generator() = default;
  virtual int32_t seed_size() const = 0;
  virtual void put_seed(std::span<const int32_t> seed) = 0;
  virtual void get_seed(std::span<int32_t> seed) const = 0;
};

// xoshiro256** over four 64-bit words: a seed of 8 integers (low half first). Any seed is
// usable: the words are mixed with fixed constants, so an all-zero seed is not degenerate.
class xoshiro_generator final : public generator {
 public:
  xoshiro_generator();
  int32_t seed_size() const override { return 8; }
  void put_seed(std::span<const int32_t> seed) override;
  void get_seed(std::span<int32_t> seed) const override;
  // A uniform value in [0, 1).
  double next_real();

 private:
  std::array<uint64_t, 4> state_{};
};

// The model's generator: the run time's one unless a test installs another.
generator& model_generator();
xoshiro_generator& runtime_generator();
void set_model_generator_for_tests(generator* g);  // nullptr: the run time's again

}  // namespace rt_random

// The saved seed of the model's generator, wnmzcom1::origseedvalues of the model tables
// (reached through core_services.origseedvalues, registered by the model-table area).
// Unallocated (empty optional) until the first qdsrnd.
std::optional<std::vector<int32_t>>& origseedvalues();

// With randst, seeds the model's generator from next_random_i8 (each output gives the low
// and high 32 bits of two seed entries; an odd last entry takes a low half); in every
// case saves the generator's current seed in origseedvalues. axtun is not used.
void qdsrnd(int32_t axtun, bool randst, std::string& errmes);
