/*
 * Checks the program's own 64-bit generator in nd_random_number, the 19-digit strings made from
 * it, and the seeding of the model's generator by qdsrnd. With random start, qdsrnd cuts the
 * program generator's outputs into 32-bit seed words and puts them into the model generator;
 * without it, the seed stays as it is. In both cases the seed is saved, and origseedvalues returns
 * it, so a run can be repeated. A fake generator stands in for the model's to show exactly which
 * words arrive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "model_tables/model_tables_hooks.h"
#include "core/qd_random.h"
#include "core_fixtures.h"

namespace {

// A model generator of any seed size that records what it was given.
class fake_generator final : public rt_random::generator {
 public:
  // The seed starts as a row of 77s, so a seed nobody replaced is easy to tell from one made by
  // qdsrnd.
  explicit fake_generator(int32_t n) : seed_(static_cast<size_t>(n), 77) {}
  int32_t seed_size() const override { return static_cast<int32_t>(seed_.size()); }
  void put_seed(std::span<const int32_t> s) override {
    seed_.assign(s.begin(), s.end());
    ++puts;
  }
  void get_seed(std::span<int32_t> s) const override {
    // std::copy does not check the target, so s must have room for seed_size() words.
    std::copy(seed_.begin(), seed_.end(), s.begin());
  }
  std::vector<int32_t> seed_;
  int puts = 0;
};

class Random : public core_test::stop_fixture {
 protected:
  void SetUp() override {
    core_test::stop_fixture::SetUp();
    model_tables_register_hooks();
  }
};

// Going through uint32_t keeps the low 32 bits; the same bits are then read as a signed number.
int32_t lo(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
// The shift is done on the unsigned value, so no sign bits are drawn in from the left.
int32_t hi(int64_t v) { return static_cast<int32_t>(static_cast<uint64_t>(v) >> 32); }

TEST_F(Random, XorshiftSequence) {
  nd_random_number::s = {1, 2};
  EXPECT_EQ(nd_random_number::next_random_i8(), 8388677);
  // The old second word moves to the front, and the output is the sum of the two new words: 2 +
  // 8388675 = 8388677.
  EXPECT_EQ(nd_random_number::s[0], 2);
  EXPECT_EQ(nd_random_number::s[1], 8388675);
  EXPECT_EQ(nd_random_number::next_random_i8(), 33554692);
  EXPECT_EQ(nd_random_number::next_random_i8(), 70368777736387);
}

TEST_F(Random, NineteenDigits) {
  // Never seeded: zeros for ever.
  EXPECT_EQ(nd_random_number::next_random_i8(), 0);
  EXPECT_EQ(nd_random_number::random_str_ch19(), "0000000000000000000");
  nd_random_number::s = {1, 2};
  EXPECT_EQ(nd_random_number::random_str_ch19(), "0000000000008388677");
  // The one negative output, the most negative value, does not fit.
  nd_random_number::s = {static_cast<int64_t>(0x8410400820001000ull), 0};
  // INT64_MIN has 19 digits and a minus sign, 20 characters for 19 columns, so the field is filled
  // with asterisks.
  EXPECT_EQ(nd_random_number::random_str_ch19(), std::string(19, '*'));
  EXPECT_EQ(nd_random_number::s[1], INT64_MIN);
}

TEST_F(Random, SeededFromClockAndAddress) {
  nd_random_number::seed_random();
  EXPECT_NE(nd_random_number::s, (std::array<int64_t, 2>{0, 0}));
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    const std::string t = nd_random_number::random_str_ch19();
    ASSERT_EQ(t.size(), 19u);
    EXPECT_EQ(t.find_first_not_of("0123456789"), std::string::npos) << t;
    names.insert(t);
  }
  EXPECT_EQ(names.size(), 50u);
}

TEST_F(Random, ModelSeedFromTheProgramsGenerator) {
  struct row {
    int32_t size;
    std::vector<int32_t> expected;
  };
  // These are the first three outputs from state {1, 2}, as in the sequence test above.
  const int64_t o1 = 8388677, o2 = 33554692, o3 = 70368777736387;
  // An output gives two seed words, low half first. An odd size uses just the low half of the last
  // one: size 5 takes two outputs and the low half of the third.
  const row rows[] = {
      {1, {lo(o1)}},
      {2, {lo(o1), hi(o1)}},
      {5, {lo(o1), hi(o1), lo(o2), hi(o2), lo(o3)}},
      {6, {lo(o1), hi(o1), lo(o2), hi(o2), lo(o3), hi(o3)}},
  };
  // The high halves of the first two outputs are 0; the third has 16384 there, so the row of size
  // 6 really shows a high half arriving.
  EXPECT_EQ(hi(o3), 16384);
  for (const row& c : rows) {
    SCOPED_TRACE(c.size);
    SetUp();
    fake_generator g(c.size);
    // The generator is passed by address and g lives for one pass of the loop, so it has to be set
    // anew for each row.
    rt_random::set_model_generator_for_tests(&g);
    nd_random_number::s = {1, 2};
    std::string e;
    qdsrnd(0, true, e);
    EXPECT_EQ(g.seed_, c.expected);
    ASSERT_TRUE(origseedvalues().has_value());
    EXPECT_EQ(*origseedvalues(), c.expected);
  }
}

TEST_F(Random, WithoutRandomStartTheSeedIsOnlySaved) {
  fake_generator g(3);
  rt_random::set_model_generator_for_tests(&g);
  EXPECT_FALSE(origseedvalues().has_value());
  std::string e;
  qdsrnd(0, false, e);
  EXPECT_EQ(g.puts, 0);
  EXPECT_EQ(*origseedvalues(), (std::vector<int32_t>{77, 77, 77}));
  // A later call overwrites the saved seed with the generator's current one.
  g.seed_ = {1, 2, 3};
  qdsrnd(0, false, e);
  EXPECT_EQ(*origseedvalues(), (std::vector<int32_t>{1, 2, 3}));
  // The state is still zero: without random start the program's generator is not seeded either.
  EXPECT_EQ(nd_random_number::s, (std::array<int64_t, 2>{0, 0}));
}

TEST_F(Random, RuntimeGeneratorRestoresFromItsSeed) {
  rt_random::xoshiro_generator g;
  ASSERT_EQ(g.seed_size(), 8);
  const std::vector<int32_t> seed = {1, -2, 3, -4, 5, -6, 7, -8};
  g.put_seed(seed);
  std::vector<int32_t> back(8);
  g.get_seed(back);
  EXPECT_EQ(back, seed);
  const double a = g.next_real(), b = g.next_real();
  g.put_seed(seed);
  // Putting the seed back rewinds the sequence, so the same doubles come again and can be compared
  // exactly.
  EXPECT_EQ(g.next_real(), a);
  EXPECT_EQ(g.next_real(), b);
  // An all-zero seed (what an unseeded program generator gives) still varies.
  g.put_seed(std::vector<int32_t>(8, 0));
  std::set<double> values;
  for (int i = 0; i < 20; ++i) {
    const double v = g.next_real();
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
    values.insert(v);
  }
  EXPECT_EQ(values.size(), 20u);

  // qdsrnd on the run time's own generator: the saved seed puts it back.
  nd_random_number::s = {1, 2};
  std::string e;
  qdsrnd(0, true, e);
  // Taken by reference, since a copy would draw from its own state and leave the run time's
  // generator where it was.
  rt_random::xoshiro_generator& generator = rt_random::runtime_generator();
  const double first = generator.next_real();
  generator.put_seed(*origseedvalues());
  EXPECT_EQ(generator.next_real(), first);
}

}  // namespace
