// The subset-relation cache: its counted records and dictionary, the relation recorded
// from SUBSET statements, cache entries with their maps, and index arrays composed
// through subset maps and set mappings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/set_statement_fixture.h"
#include "sets/subset_cache.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

namespace sd = m_dict_str_ss_info_type;
using ss_info_types::ss_info_ref;

// The subset cache is tested here from the bottom up: shared records, the dictionary that counts
// them, the relation read from SUBSET statements, the map of one pair of sets, and last the index
// arrays composed from a mapping and such maps. The tests of the last three layers start with
// model(), which runs the statements of a small model and then edits the global tables by hand.
// Sets are passed by number in order of declaration: A is 1, B 2, C 3, P1 4 and P2 5. Later edits
// to the tables, such as a new stem, must show in the next call.
class SubsetCache : public kopa_test::SetStatementTest {
 protected:
  // A (a1 a2 a3), B (b1 b2), C (x b2 b1 y), P1 and P2 intertemporal; SUBSET B of C; a
  // mapping M from A to B with the given values.
  kopa_test::outcome model(const std::vector<int32_t>& m_values) {
    auxwriter::model_builder b;
    b.fixed_set("A", "", {{"a1", ""}, {"a2", ""}, {"a3", ""}});
    b.fixed_set("B", "", {{"b1", ""}, {"b2", ""}});
    b.fixed_set("C", "", {{"x", ""}, {"b2", ""}, {"b1", ""}, {"y", ""}});
    b.fixed_set("P1", "", {{"p1", ""}, {"p2", ""}, {"p3", ""}, {"p4", ""}});
    b.fixed_set("P2", "", {{"p2", ""}, {"p3", ""}});
    b.subset("B", "C");
    b.coefficient("M", "A mapping", {"A"});
    auto p = prepare(b.take(), {});
    if (p.stopped) return p;
    auto& tables = wnmzcom1::tables;
    tables.cstp(1) = 'i';
    tables.csmpdm(1) = 1;
    tables.csmpcd(1) = 2;
    // The vector counts from 1, hence the i + 1 below. Its values are positions in B, so with two
    // elements in B only 1 and 2 are in range.
    EXPECT_TRUE(tables.kvintvectargetarr(1).vector.try_allocate(static_cast<int64_t>(m_values.size())));
    for (size_t i = 0; i < m_values.size(); ++i)
      tables.kvintvectargetarr(1).vector(static_cast<int64_t>(i + 1)) = m_values[i];
    tables.csisallocated(1) = true;
    integers_held_by_test();
    const auto r = run_statements();
    // P1 and P2 become intertemporal only after the statements have run, so the run itself still
    // treats them as the fixed sets declared above. Their first integers, 1 and 2, put P2 at
    // distance 1 inside P1.
    for (int32_t s : {4, 5}) {
      tables.sttp(s) = "i";
      tables.stelstorig(s) = "i";
      tables.stistm.set(s, "p");
    }
    tables.stist(4) = 1;
    tables.stist(5) = 2;
    return r;
  }
};

TEST_F(SubsetCache, RecordsAreSharedAndGoWithTheirLastHolder) {
  ss_info_ref a, b;
  ss_info_types::ss_info_init(a);
  a->map = std::vector<int32_t>{1, 2};
  ss_info_types::ss_info_type_retain(b, a);
  EXPECT_EQ(a.use_count(), 2);
  // A weak reference sees the record's end without adding to the count that is being tested.
  const std::weak_ptr<ss_info_types::ss_info_type> watch = a;
  ss_info_types::ss_info_type_release(a);
  EXPECT_FALSE(watch.expired());
  ss_info_types::ss_info_type_release(b);
  EXPECT_TRUE(watch.expired());
  ss_info_types::ss_info_type_release(b);  // releasing an empty reference does nothing
  EXPECT_FALSE(b);
}

TEST_F(SubsetCache, DictionaryCountsItsValues) {
  sd::dict_str_ss_info_type d;
  sd::dict_str_ss_info_type_init(d, 2, "test");
  ss_info_ref first, second, got;
  ss_info_types::ss_info_init(first);
  ss_info_types::ss_info_init(second);
  // Ten keys share one record, so each entry must hold a count of its own on it.
  for (int k = 0; k < 10; ++k) sd::set(d, m_str::str(std::to_string(k) + "TO1"), first);
  EXPECT_EQ(sd::size(d), 10);
  const std::weak_ptr<ss_info_types::ss_info_type> watch = first;
  // "3to1" finds the entry of "3TO1" and replaces its value: the size stays 10 and the old record
  // loses one holder.
  sd::set(d, m_str::str("3to1"), second);  // keys ignore letter case
  EXPECT_EQ(sd::size(d), 10);
  sd::get(d, m_str::str("3TO1"), got);
  EXPECT_EQ(got, second);
  // A failed look-up empties the result, which still held the second record from the call before.
  sd::get(d, m_str::str("absent"), got);
  EXPECT_FALSE(got);
  std::vector<sd::str_ss_info_key_val> pairs;
  sd::items(d, pairs);
  EXPECT_EQ(pairs.size(), 10u);
  // The listed pairs may hold the records too, so they go before the count is tested at the end.
  pairs.clear();
  sd::dict_str_ss_info_type other;
  sd::dict_str_ss_info_type_init(other);
  sd::extend(other, d);
  EXPECT_EQ(sd::size(other), 10);
  sd::del(d, m_str::str("0TO1"));
  EXPECT_FALSE(sd::haskey(d, m_str::str("0TO1")));
  // The ready-made hash is that of the lower-case key although the key itself is in capitals.
  // Deleting from the first dictionary leaves the extended one as it was.
  EXPECT_TRUE(sd::haskey(other, m_str::str("0TO1"), m_str::joaat_hash_str(m_str::str("0to1"))));
  sd::dict_str_ss_info_type_destroy(d);
  sd::dict_str_ss_info_type_release(other);
  // With both dictionaries gone this is the last holder; a count missed by set, extend or del
  // would keep the record alive.
  first.reset();
  EXPECT_TRUE(watch.expired());

  const auto r = kopa_test::run_captured([&] { sd::clear(d); });
  EXPECT_THAT(r.out, HasSubstr("Check the code. Tried to destroy"));
  std::vector<m_str::str> k;
  const auto halted = kopa_test::expect_captured_stop([&] { sd::keys(d, k); });
  EXPECT_THAT(halted.text, HasSubstr("ERROR: dict is not initialized"));
}

TEST_F(SubsetCache, RelationFromSubsetStatementsUpToTheOnesAskedFor) {
  {
    const auto m = model({1});
    ASSERT_FALSE(m.stopped) << m.text << m.out;
  }
  bool is = true;
  // The fourth argument limits how many SUBSET statements are taken into account: with 0 the
  // declaration of B in C is not seen yet, with 1 it is.
  ss_info::a_subset_b(2, 3, 'n', 0, is);
  EXPECT_FALSE(is);
  ss_info::a_subset_b(2, 3, 'n', 1, is);
  EXPECT_TRUE(is);
  // A set is not a subset of itself in this relation, yet compute_subset_map accepts the equal
  // pair with the map 1, 2, 3.
  ss_info::a_subset_b(1, 1, 'n', 1, is);
  EXPECT_FALSE(is);
}

TEST_F(SubsetCache, EntriesHoldTheMapsOfTheirPairs) {
  ASSERT_FALSE(model({1}).stopped);
  ss_info_ref e;
  ss_info::compute_subset_map(1, 1, 'n', 1, e);
  EXPECT_TRUE(e->is_ss);
  EXPECT_THAT(*e->map, ElementsAre(1, 2, 3));
  ss_info::compute_subset_map(2, 3, 'n', 1, e);
  // b1 stands third in C and b2 second, so B's positions 1, 2 become 3, 2.
  EXPECT_THAT(*e->map, ElementsAre(3, 2));
  // Intertemporal sets of one stem: accepted at the distance of their first integers.
  ss_info::compute_subset_map(5, 4, 'n', 1, e);
  // No statement declares P2 in P1, so is_ss stays false although a map exists: distance 2 - 1 = 1
  // turns positions 1, 2 into 2, 3.
  EXPECT_FALSE(e->is_ss);
  EXPECT_THAT(*e->map, ElementsAre(2, 3));
  // With false as last argument an unrelated pair gives an entry without a map; by default the
  // same pair stops the run.
  ss_info::compute_subset_map(1, 3, 'n', 1, e, false);
  EXPECT_FALSE(e->map);
  const auto r = kopa_test::expect_captured_stop([&] { ss_info::compute_subset_map(1, 3, 'n', 1, e); });
  EXPECT_THAT(r.text, HasSubstr("E-Not a subset [2]"));
  EXPECT_THAT(r.out, HasSubstr("%% A not subset of C"));
  // Another stem for P2 must refuse the pair accepted above, so the earlier success may not be
  // handed out again.
  wnmzcom1::tables.stistm.set(5, "q");
  const auto stems = kopa_test::expect_captured_stop([&] { ss_info::compute_subset_map(5, 4, 'n', 1, e); });
  EXPECT_THAT(stems.text, HasSubstr("E-Not a subset [1]"));
}

TEST_F(SubsetCache, IndexesThroughAMappingAndASubsetMap) {
  ASSERT_FALSE(model({2, 1, 2}).stopped);
  std::vector<int32_t> index;
  const std::vector<int32_t> stmap{1}, offsets{0};
  const auto r = kopa_test::run_captured([&] { ss_info::get_map_from_to(1, 3, 0, stmap, offsets, 'n', 1, index); });
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  // M sends A to B's positions 2, 1, 2, and B's map into C is (3, 2): 2 becomes 2 and 1 becomes 3.
  EXPECT_THAT(index, ElementsAre(2, 3, 2));
  // Offsets shift each step's positions.
  const std::vector<int32_t> shifted{10};
  index.clear();
  ss_info::get_map_from_to(1, 3, 0, stmap, shifted, 'n', 1, index);
  EXPECT_THAT(index, ElementsAre(12, 13, 12));
}

TEST_F(SubsetCache, AMappingValueOutsideItsCodomainStops) {
  // B has two elements, so the 5 in second place is out of range although the value before it is
  // good.
  ASSERT_FALSE(model({2, 5, 1}).stopped);
  std::vector<int32_t> index;
  const std::vector<int32_t> stmap{1}, offsets{0};
  const auto r =
      kopa_test::expect_captured_stop([&] { ss_info::get_map_from_to(1, 3, 0, stmap, offsets, 'n', 1, index); });
  EXPECT_THAT(r.text, HasSubstr("E-Argument out of range"));
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
