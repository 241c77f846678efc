/*
 * Exercises the two dictionaries of qd_dict, one from text to integer and one from integer vectors
 * to integer vectors. Both are hash tables reached through small handles: create_dict makes the
 * table, copies of a handle share it, and destroy ends it for all of them. The tests check
 * lookups, the growth of the buckets, the order of the items, and what misuse prints before it
 * stops the run. Destroying a dictionary that does not exist only prints a notice, and these tests
 * use the DictDestroyNotice fixture because the notice needs the run settings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/qd_dict.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "core/unit_io.h"
#include "../support/stops.h"

using testing::HasSubstr;

using m_str::s2c;
using m_str::str;
namespace sd = qd_dict_str_int;
namespace iv = qd_dict_ivec_ivec;

namespace {

using kopa_test::run_captured;
using halt_seen = kopa_test::outcome;

// Number of buckets, not of items. The handle must belong to a created dictionary, as its table is
// read directly.
size_t buckets(const sd::dict_str_int& d) { return d.hash_entries->hash_entries.size(); }

std::string key_name(int k) { return "key" + std::to_string(k); }

const char* const key_error_stop =
    "STOP ERROR: key not in dict, check before use with the haskey function or provide "
    "default\n";

}  // namespace

TEST(DictStrInt, KeysIgnoreCase) {
  sd::dict_str_int d = sd::create_dict();
  EXPECT_TRUE(d.created());
  EXPECT_EQ(s2c(d.dict_name), "UNKNOWN");
  EXPECT_EQ(buckets(d), 25u);
  sd::dict_str_int_set(d, str("Alpha"), 1);
  sd::dict_str_int_set(d, str("ALPHA"), 2);
  EXPECT_EQ(sd::dict_str_int_size(d), 1);
  EXPECT_TRUE(sd::dict_str_int_haskey(d, str("alpha")));
  EXPECT_EQ(sd::dict_str_int_get(d, str("aLpHa")), 2);
  std::vector<sd::str_int_key_val> items;
  sd::dict_str_int_items(d, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(s2c(items[0].key), "Alpha");  // the key keeps its first spelling
  EXPECT_EQ(items[0].val, 2);
  // Keys differing by a trailing blank are different keys.
  EXPECT_FALSE(sd::dict_str_int_haskey(d, str("alpha ")));
  sd::dict_str_int_destroy(d);
  EXPECT_FALSE(d.created());
}

TEST(DictStrInt, GetDefaultHaskeyDel) {
  sd::dict_str_int d = sd::create_dict(20, "WARNINGS");
  // Asking with a default does not insert the key, so the size stays 0.
  EXPECT_EQ(sd::dict_str_int_get(d, str("absent"), 7), 7);
  EXPECT_EQ(sd::dict_str_int_size(d), 0);
  sd::dict_str_int_set(d, str("a"), 1);
  sd::dict_str_int_set(d, str("b"), 2);
  // Deleting an absent key changes nothing, and a delete ignores case just as a lookup does.
  sd::dict_str_int_del(d, str("zz"));
  EXPECT_EQ(sd::dict_str_int_size(d), 2);
  sd::dict_str_int_del(d, str("A"));
  EXPECT_FALSE(sd::dict_str_int_haskey(d, str("a")));
  EXPECT_EQ(sd::dict_str_int_size(d), 1);
  EXPECT_EQ(sd::dict_str_int_get(d, str("b"), 0), 2);
  sd::dict_str_int_destroy(d);
}

TEST(DictStrInt, GrowthPointsAndLimit) {
  struct Case {
    int32_t volume;
    int growth_key;  // the key whose arrival doubles the buckets
  };
  // The load is taken from the items already held when a new key arrives, and the table doubles
  // once it is above 0.666. For 25 buckets, key 17 meets 16/25 = 0.64 and key 18 meets 17/25 =
  // 0.68, so key 18 doubles it. For 50 buckets, 33/50 = 0.66 is still too low and key 35 does it
  // with 34/50 = 0.68.
  for (const Case c : {Case{25, 18}, Case{20, 15}, Case{40, 28}, Case{50, 35}}) {
    SCOPED_TRACE(c.volume);
    sd::dict_str_int d = sd::create_dict(c.volume, "grow");
    for (int k = 1; k < c.growth_key; ++k) sd::dict_str_int_set(d, str(key_name(k)), k);
    EXPECT_EQ(buckets(d), static_cast<size_t>(c.volume));
    // Replacing a value never grows, whatever the load.
    sd::dict_str_int_set(d, str(key_name(1)), 100);
    EXPECT_EQ(buckets(d), static_cast<size_t>(c.volume));
    sd::dict_str_int_set(d, str(key_name(c.growth_key)), c.growth_key);
    EXPECT_EQ(buckets(d), static_cast<size_t>(2 * c.volume));
    EXPECT_EQ(sd::dict_str_int_size(d), c.growth_key);
    // Growing spreads the items over new buckets, so each key is looked up again to show that none
    // was lost.
    for (int k = 2; k <= c.growth_key; ++k) EXPECT_EQ(sd::dict_str_int_get(d, str(key_name(k))), k);
    EXPECT_EQ(sd::dict_str_int_get(d, str(key_name(1))), 100);
    sd::dict_str_int_destroy(d);
  }
  // At the limit nothing grows: 600,000 buckets cannot double past 1,000,000.
  sd::dict_str_int d = sd::create_dict(600000, "big");
  // The count is set by hand, which gives a load of 500000/600000 = 0.83 without half a million
  // inserts.
  d.hash_entries->dict_size = 500000;  // a load above 0.666 without filling it
  sd::dict_str_int_set(d, str("one more"), 1);
  EXPECT_EQ(buckets(d), 600000u);
  // Back to the one item really stored, so that the count fits the table before it is destroyed.
  d.hash_entries->dict_size = 1;
  sd::dict_str_int_destroy(d);
}

TEST(DictStrInt, ItemsOrder) {
  // Find two keys that share a bucket of 25 and one in a lower bucket.
  std::vector<std::string> same;
  std::string lower;
  int64_t target = -1;
  // The first key outside bucket 0 fixes the target, since a target of 0 would have no lower
  // bucket. The search runs until two keys share the target and one falls below it. The 25 must
  // equal the default number of buckets, or the order checked below would not hold.
  for (int k = 0; same.size() < 2 || lower.empty(); ++k) {
    const std::string key = key_name(k);
    const int64_t b = m_str::joaat_hash_str(str(key)) % 25;
    if (target < 0 && b > 0) target = b;
    if (b == target && same.size() < 2) same.push_back(key);
    else if (target > 0 && b < target && lower.empty()) lower = key;
  }
  sd::dict_str_int d = sd::create_dict();
  sd::dict_str_int_set(d, str(same[0]), 1);
  sd::dict_str_int_set(d, str(same[1]), 2);
  sd::dict_str_int_set(d, str(lower), 3);
  std::vector<sd::str_int_key_val> items;
  sd::dict_str_int_items(d, items);
  ASSERT_EQ(items.size(), 3u);
  // Buckets are walked from the lowest up, so the key inserted last comes first here.
  EXPECT_EQ(s2c(items[0].key), lower);
  EXPECT_EQ(s2c(items[1].key), same[1]);  // newest first within a bucket
  EXPECT_EQ(s2c(items[2].key), same[0]);

  sd::dict_str_int empty = sd::create_dict(3, "e");
  // The vector still holds three items from the call above, and the empty dictionary must clear
  // it.
  sd::dict_str_int_items(empty, items);
  EXPECT_TRUE(items.empty());
  sd::dict_str_int_destroy(empty);
  sd::dict_str_int_destroy(d);
}

TEST(DictStrInt, HandlesShareItems) {
  sd::dict_str_int d = sd::create_dict(5, "shared");
  // This copies the handle and not the items. The 20 inserts go through the copy and outgrow the 5
  // buckets, and d has to see the larger table too, so growth must take place inside the shared
  // table.
  sd::dict_str_int copy = d;
  for (int k = 0; k < 20; ++k) sd::dict_str_int_set(copy, str(key_name(k)), k);  // grows
  EXPECT_EQ(sd::dict_str_int_size(d), 20);
  EXPECT_EQ(sd::dict_str_int_get(d, str(key_name(19))), 19);
  sd::dict_str_int_destroy(copy);
  // Destroying through one handle ends the dictionary for the other as well, and using that one
  // afterwards stops the run.
  EXPECT_FALSE(d.created());
  const halt_seen h = run_captured([&] { sd::dict_str_int_haskey(d, str("x")); });
  EXPECT_EQ(h.exit_code, exit_internal);
  EXPECT_EQ(h.err, "STOP ERROR: dict is not initialized\n");
}

TEST(DictStrInt, MisuseHalts) {
  sd::dict_str_int d = sd::create_dict(5, "m");
  sd::dict_str_int_set(d, str("here"), 1);
  // Without a default a missing key stops the run. The key is printed in the spelling of the
  // caller, although lookups ignore case.
  halt_seen h = run_captured([&] { sd::dict_str_int_get(d, str("Missing Key")); });
  EXPECT_EQ(h.exit_code, exit_internal);
  EXPECT_EQ(h.out, " KEY ERROR: Missing Key\n");
  EXPECT_EQ(h.err, key_error_stop);
  sd::dict_str_int_destroy(d);

  // Each operation gets a handle that never went through create_dict. The get stops as well, even
  // though it has a default.
  const std::function<void()> uncreated[] = {
      [] { sd::dict_str_int x; sd::dict_str_int_set(x, str("k"), 1); },
      [] { sd::dict_str_int x; sd::dict_str_int_get(x, str("k"), 0); },
      [] { sd::dict_str_int x; sd::dict_str_int_haskey(x, str("k")); },
      [] { sd::dict_str_int x; sd::dict_str_int_del(x, str("k")); },
      [] { sd::dict_str_int x; std::vector<sd::str_int_key_val> i; sd::dict_str_int_items(x, i); },
  };
  for (const auto& op : uncreated) {
    h = run_captured(op);
    EXPECT_EQ(h.exit_code, exit_internal);
    EXPECT_EQ(h.err, "STOP ERROR: dict is not initialized\n");
  }
  // A dictionary needs at least one bucket.
  for (int32_t volume : {0, -1}) {
    h = run_captured([&] { sd::create_dict(volume); });
    EXPECT_EQ(h.exit_code, exit_internal);
  }
}

// The destroy notice goes through the output routine, which needs the run settings.
class DictDestroyNotice : public testing::Test {
 protected:
  void SetUp() override { qdrcon_startup_defaults(41000); }
  void TearDown() override { state_registry::reset_all(); }
};

TEST_F(DictDestroyNotice, UncreatedOnlyTellsAndGoesOn) {
  sd::dict_str_int never;
  halt_seen h = run_captured([&] { sd::dict_str_int_destroy(never); });
  // A handle that was never created has an empty name, which leaves the two blanks in the notice.
  EXPECT_FALSE(h.stopped);
  EXPECT_THAT(h.out, HasSubstr("Check the code. Tried to destroy  but it did not exist"))
      << h.out;
  sd::dict_str_int d = sd::create_dict(3, "Map Checks");
  sd::dict_str_int_destroy(d);
  // Destroying also clears the name, so it is set again by hand to see it appear in the notice.
  d.dict_name = str("Map Checks");
  h = run_captured([&] { sd::dict_str_int_destroy(d); });
  EXPECT_FALSE(h.stopped);
  EXPECT_THAT(h.out, HasSubstr("Tried to destroy Map Checks but")) << h.out;
  // A destroyed dictionary can be created again.
  d = sd::create_dict(3, "again");
  sd::dict_str_int_set(d, str("k"), 4);
  EXPECT_EQ(sd::dict_str_int_get(d, str("K")), 4);
  sd::dict_str_int_destroy(d);
}

TEST(DictIvecIvec, HashAndKeys) {
  // No elements leave the hash at 0. Negative elements must still give a result from 0 to
  // 4294967295, since a negative hash could not pick a bucket.
  EXPECT_EQ(iv::joaat_hash(std::vector<int32_t>{}), 0);
  // One element of value 97 hashes as the one-letter text a does.
  EXPECT_EQ(iv::joaat_hash(std::vector<int32_t>{97}), 3392050242LL);
  const int64_t neg = iv::joaat_hash(std::vector<int32_t>{-1, 2147483647});
  EXPECT_GE(neg, 0);
  EXPECT_LE(neg, 4294967295LL);

  iv::dict_ivec_ivec d = iv::create_dict(2, 4, 50, "routine_to_id");
  EXPECT_EQ(d.key_dim, 2);
  EXPECT_EQ(d.val_dim, 4);
  // The same numbers in another order make another key.
  const std::vector<int32_t> k12{1, 2}, k21{2, 1};
  iv::dict_ivec_ivec_set(d, k12, std::vector<int32_t>{1, 2, 3, 4});
  EXPECT_TRUE(iv::dict_ivec_ivec_haskey(d, k12));
  EXPECT_FALSE(iv::dict_ivec_ivec_haskey(d, k21));
  // The default is a single number, repeated to fill all val_dim places.
  EXPECT_EQ(iv::dict_ivec_ivec_get(d, k21, 0), (std::vector<int32_t>{0, 0, 0, 0}));
  iv::dict_ivec_ivec_set(d, k12, std::vector<int32_t>{5, 6, 7, 8});
  EXPECT_EQ(iv::dict_ivec_ivec_get(d, k12), (std::vector<int32_t>{5, 6, 7, 8}));
  EXPECT_EQ(iv::dict_ivec_ivec_size(d), 1);
  // The pairs {k, -k} never equal {1, 2}, so 100 new keys make 101 items. The buckets double twice
  // on the way: 34 items in 50 give 0.68, then 67 items in 100 give 0.67, and 101 items in 200
  // stay below the limit.
  for (int32_t k = 0; k < 100; ++k)
    iv::dict_ivec_ivec_set(d, std::vector<int32_t>{k, -k}, std::vector<int32_t>{k, k, k, k});
  EXPECT_EQ(iv::dict_ivec_ivec_size(d), 101);
  EXPECT_EQ(d.hash_entries->hash_entries.size(), 200u);
  for (int32_t k = 0; k < 100; ++k)
    EXPECT_EQ(iv::dict_ivec_ivec_get(d, std::vector<int32_t>{k, -k})[0], k);
  iv::dict_ivec_ivec_del(d, std::vector<int32_t>{0, 0});
  EXPECT_EQ(iv::dict_ivec_ivec_size(d), 100);

  std::vector<iv::ivec_ivec_key_val> items;
  // Listing the items of this dictionary also prints their number to standard output,
  // right-aligned in 20 characters after one blank, so the call is captured.
  const halt_seen h = run_captured([&] { iv::dict_ivec_ivec_items(d, items); });
  EXPECT_FALSE(h.stopped);
  EXPECT_EQ(h.out, " " + std::string(17, ' ') + "100\n");
  EXPECT_EQ(items.size(), 100u);
  iv::dict_ivec_ivec_destroy(d);
}

TEST(DictIvecIvec, MisuseHalts) {
  iv::dict_ivec_ivec d = iv::create_dict(2, 1, 5, "v");
  halt_seen h = run_captured([&] { iv::dict_ivec_ivec_get(d, std::vector<int32_t>{3, -4}); });
  EXPECT_EQ(h.exit_code, exit_internal);
  // Each number: one blank, then right-aligned in 11 characters.
  EXPECT_EQ(h.out, " KEY ERROR:  " + std::string(10, ' ') + "3 " + std::string(9, ' ') + "-4\n");
  EXPECT_EQ(h.err, key_error_stop);

  // Keys and values must have exactly the lengths given to create_dict, here 2 and 1. The first
  // three calls break that, the next two use a handle that was not created, and the last asks for
  // no buckets.
  const std::function<void()> bad[] = {
      [&] { iv::dict_ivec_ivec_set(d, std::vector<int32_t>{1}, std::vector<int32_t>{1}); },
      [&] { iv::dict_ivec_ivec_set(d, std::vector<int32_t>{1, 2}, std::vector<int32_t>{1, 2}); },
      [&] { iv::dict_ivec_ivec_haskey(d, std::vector<int32_t>{1, 2, 3}); },
      [] { iv::dict_ivec_ivec x; iv::dict_ivec_ivec_get(x, std::vector<int32_t>{}, 0); },
      [] { iv::dict_ivec_ivec x; std::vector<iv::ivec_ivec_key_val> i; iv::dict_ivec_ivec_items(x, i); },
      [] { iv::create_dict(1, 1, 0); },
  };
  for (const auto& op : bad) {
    h = run_captured(op);
    EXPECT_TRUE(h.stopped);
    EXPECT_EQ(h.exit_code, exit_internal);
  }
  // The refused sets stored nothing, and the dictionary can still be used and destroyed.
  EXPECT_EQ(iv::dict_ivec_ivec_size(d), 0);
  iv::dict_ivec_ivec_destroy(d);
  EXPECT_FALSE(d.created());
}

TEST_F(DictDestroyNotice, UncreatedIvecOnlyTellsAndGoesOn) {
  iv::dict_ivec_ivec d = iv::create_dict(1, 1, 2, "gone");
  iv::dict_ivec_ivec_destroy(d);
  const halt_seen h = run_captured([&] { iv::dict_ivec_ivec_destroy(d); });
  EXPECT_FALSE(h.stopped);
  // The name gone no longer appears: the first destroy cleared it, which leaves two blanks in the
  // notice.
  EXPECT_THAT(h.out, HasSubstr("Tried to destroy  but it did not exist")) << h.out;
}
