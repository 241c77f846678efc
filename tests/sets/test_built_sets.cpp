// Sets built by their SET statements from a rule or from other sets: intertemporal
// names, equal sets, products (with the shortened names of product_names), ranked sets,
// sets selected by a condition and the size-only complement of an undetermined set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/built_set_fixture.h"
#include "model_tables/kvinc6.h"
#include "sets/product_names.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using kopa_test::BuiltSetTest;
using kopa_test::run_captured;
using kopa_test::values_of_test;
using strings = std::vector<std::string>;

// It adds nothing to the shared fixture; it gives these tests their suite name and lets a test
// body call SetUp and TearDown again when it needs a second model.
class BuiltSets : public BuiltSetTest {};

// One run builds all the sets, each checking one rule. The form follows the count of names, not
// the size of the numbers: the 9999 names of WIDE keep the brackets, the 10000 names of WIDER lose
// them.
TEST_F(BuiltSets, IntertemporalNamesTakeTheirFormFromTheNumberOfNames) {
  auxwriter::model_builder b;
  b.fixed_set("DUMMY", "", {{"x", ""}});
  b.integer_coefficient("FIRST", "", {});
  b.intertemporal_set("T", "", "p", 0, 10);
  b.intertemporal_set("SHIFT", "", "t", 1, 3, "FIRST");
  b.intertemporal_set("WIDE", "", "period", 1, 9999);
  b.intertemporal_set("WIDER", "", "period", 1, 10000);
  b.intertemporal_set("LATE", "", "period", 10000, 10002);
  b.intertemporal_set("NEG", "", "q", -2, 0);
  ASSERT_FALSE(build(b.take()).stopped);
  // The value of FIRST, keyed by its coefficient number, must be there before run_sets, which adds
  // it to the start of SHIFT: 1 + 2 = 3, and with the end at 3 a single name is left.
  values_of_test.ints[1] = {2};
  const auto r = run_sets();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  const auto& tables = wnmzcom1::tables;
  const int32_t T = number("T"), shift = number("SHIFT"), wide = number("WIDE"), wider = number("WIDER");
  EXPECT_EQ(tables.ssz(T), 11);
  EXPECT_EQ(names(T).front(), "p[0]");
  EXPECT_EQ(names(T).back(), "p[10]");
  EXPECT_EQ(names(T, true).back(), "p[10]");
  EXPECT_EQ(tables.stist(T), 0);
  EXPECT_THAT(names(shift), ElementsAre("t[3]"));
  EXPECT_EQ(tables.stist(shift), 3);
  // This is the longest name that still fits whole: "period" and "[9999]" fill exactly 12
  // characters.
  EXPECT_EQ(names(wide).back(), "period[9999]");
  EXPECT_EQ(names(wider).front(), "period1");
  EXPECT_EQ(names(wider).back(), "period10000");
  // Few names take the bracket form whatever their numbers: cut to 12 characters, those
  // of five digits lose the closing bracket.
  EXPECT_THAT(names(number("LATE")), ElementsAre("period[10000", "period[10001", "period[10002"));
  // The long names of an intertemporal set are cut at the same 12 characters as the short ones.
  EXPECT_THAT(names(number("LATE"), true), ElementsAre("period[10000", "period[10001", "period[10002"));
  EXPECT_THAT(names(number("NEG")), ElementsAre("q[-2]", "q[-1]", "q[0]"));
  EXPECT_EQ(tables.stist(number("NEG")), -2);
}

// Each case builds a one-set model whose start is c.start plus the value of FIRST; a last model,
// without FIRST, checks a size fixed in advance.
TEST_F(BuiltSets, IntertemporalSizeZeroAndStops) {
  struct case_t {
    std::string stem;
    int32_t start, end, first;
    // Chooses the branch below: "size 0" is a marker for a run that completes without names, an
    // empty text means a run that completes with names, and any other text must appear in the
    // message of the stop.
    std::string stop;
  };
  // In the second case the million names take the plain form, and "period1000000" would need 13
  // characters, so the run stops. In the third "abcdef[-9999]" has 13 as well, but two names use
  // the bracket form, which is cut instead of refused.
  const std::vector<case_t> cases = {
      {"t", 1, 3, 5, "size 0"},  // start 6 beyond end 3: no names
      {"period", 1, 1000000, 0, "E-ISTEM too long"},
      {"abcdef", -9999, -9998, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem + " " + std::to_string(c.end));
    // The framework has already called SetUp once before the body, so each round first tears down
    // and then sets up; the framework's own TearDown then matches the last SetUp.
    TearDown();
    SetUp();
    auxwriter::model_builder b;
    b.integer_coefficient("FIRST", "", {});
    b.intertemporal_set("T", "", c.stem, c.start, c.end, "FIRST");
    ASSERT_FALSE(build(b.take()).stopped);
    values_of_test.ints[1] = {c.first};
    const auto r = run_sets();
    if (c.stop == "size 0") {
      ASSERT_FALSE(r.stopped) << r.text;
      EXPECT_EQ(wnmzcom1::tables.ssz(1), 0);
      // The start is kept even though the set is empty: 1 + 5 = 6.
      EXPECT_EQ(wnmzcom1::tables.stist(1), c.start + c.first);
    } else if (c.stop.empty()) {
      ASSERT_FALSE(r.stopped) << r.text;  // two names: the bracket form, cut to 12 characters
      EXPECT_THAT(names(1), ElementsAre("abcdef[-9999", "abcdef[-9998"));
    } else {
      ASSERT_TRUE(r.stopped);
      EXPECT_THAT(r.text, HasSubstr(c.stop));
      EXPECT_EQ(r.exit_code, 4);
    }
  }
  // A fixed size that differs from the range.
  TearDown();
  SetUp();
  auxwriter::model_builder b;
  b.intertemporal_set("T", "", "p", 1, 3);
  ASSERT_FALSE(build(b.take()).stopped);
  // Both entries are changed between build and run: the set is marked as having a fixed size of 4,
  // while the range 1 to 3 gives 3 names.
  wnmzcom1::tables.stszst.set(1, "f");
  wnmzcom1::tables.stszub(1) = 4;
  EXPECT_THAT(run_sets().text, HasSubstr("E-Size and Max size expected equal"));
}

// The short names of PLAIN lose the brackets on conversion while its long names keep them. The
// names of A carry no brackets, so TIMED takes them over unchanged.
TEST_F(BuiltSets, EqualSetsConvertBetweenKinds) {
  auxwriter::model_builder b;
  b.fixed_set("A", "", {{"x", "Ex"}, {"y", ""}});
  b.intertemporal_set("T", "", "p", 0, 2);
  b.equal_set("PLAIN", "", "T");
  b.equal_set("TIMED", "", "A", true);
  b.equal_set("COPY", "", "A");
  ASSERT_FALSE(build(b.take()).stopped);
  const auto r = run_sets();
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_THAT(names(number("PLAIN")), ElementsAre("p0", "p1", "p2"));
  EXPECT_THAT(names(number("PLAIN"), true), ElementsAre("p[0]", "p[1]", "p[2]"));
  EXPECT_THAT(names(number("TIMED")), ElementsAre("x", "y"));
  EXPECT_THAT(names(number("COPY"), true), ElementsAre("Ex", "y"));  // a blank long name becomes the name
  EXPECT_THAT(r.out, HasSubstr("  [Converting intertemporal set to non-intertemporal]"));
  EXPECT_THAT(r.out, HasSubstr("  [Converting non-intertemporal set to intertemporal]"));
}

// The index of the first set runs fastest, so r1 and r2 alternate within each element of com.
// Short names are joined by an underscore, long names by a dot.
TEST_F(BuiltSets, ProductNamesInOrderAndTheClashReport) {
  auxwriter::model_builder b;
  b.fixed_set("reg", "", {{"r1", ""}, {"r2", ""}});
  b.fixed_set("com", "", {{"food", ""}, {"mfg", ""}});
  b.fixed_set("sec", "", {{"agriculture", ""}, {"mining", ""}});
  b.fixed_set("dir", "", {{"east", ""}, {"west", ""}});
  b.product_set("RC", "", "reg", "com");
  b.product_set("SD", "", "sec", "dir");
  b.product_set("EMPTYP", "", "reg", "RC");
  ASSERT_FALSE(build(b.take()).stopped);
  wnmzcom1::tables.ssz(2) = 2;
  const auto r = run_sets();
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_THAT(names(number("RC")), ElementsAre("r1_food", "r2_food", "r1_mfg", "r2_mfg"));
  EXPECT_THAT(names(number("RC"), true), ElementsAre("r1.food", "r2.food", "r1.mfg", "r2.mfg"));
  // "agriculture_east" exceeds 12 characters, so all names of the first set are shortened, even in
  // "mining_east", which would fit: the set's initial, the element number and as many letters as
  // leave room for "_east", 7 + 1 + 4 = 12. The names of dir are short enough to stay whole.
  EXPECT_THAT(names(number("SD")), ElementsAre("S1agric_east", "S2minin_east", "S1agric_west", "S2minin_west"));
  // 2 elements of reg times the 4 of RC, itself a product built earlier in the same run.
  EXPECT_EQ(wnmzcom1::tables.ssz(number("EMPTYP")), 8);

  // Elements 1 and 11 of "sec" both shorten to S11abcdef.
  TearDown();
  SetUp();
  std::vector<std::pair<std::string, std::string>> sec{{"1abcdef", ""}};
  // The fillers put "abcdef" at position 11. Then S, 1 and "1abcdef" spell the same as S, 11 and
  // "abcdef", so no cut can tell the two apart.
  for (int i = 2; i <= 10; ++i) sec.push_back({"x" + std::to_string(i), ""});
  sec.push_back({"abcdef", ""});
  auxwriter::model_builder c;
  c.fixed_set("sec", "", sec);
  c.fixed_set("dir", "", {{"fghijk", ""}});
  c.product_set("SD", "", "sec", "dir");
  ASSERT_FALSE(build(c.take()).stopped);
  const auto f = run_sets();
  ASSERT_TRUE(f.stopped);
  EXPECT_THAT(f.text, HasSubstr("E-Product not set up"));
  EXPECT_EQ(f.exit_code, 1);
  EXPECT_THAT(f.out, HasSubstr(" Unable to assign names for elements of Set product."));
  EXPECT_THAT(f.out, HasSubstr(" [Problem occurs with elements \"1abcdef     \" (number 1) and"));
  EXPECT_THAT(f.out, HasSubstr("   \"abcdef      \" (number 11) of the first  set."));
  EXPECT_THAT(f.out, HasSubstr("  When trying to assign elements, these elements are both"));
  EXPECT_THAT(f.out, HasSubstr("   truncated to \"S11abc\".]"));
  EXPECT_THAT(f.out, HasSubstr("4.6.10"));
}

// Calls the naming routine directly on a hand-made element table, without building a model.
TEST_F(BuiltSets, ProductNameShorteningRules) {
  struct case_t {
    std::string set1;
    strings names1;
    std::string set2;
    strings names2;
    strings products;
  };
  // The first product has exactly 12 characters and is left alone. In the second, 13 would be
  // needed and both sides are long, so they share the room as 6 + 1 + 5. In the third, "C3grain"
  // already begins with its initial and number, so no second "C3" is put before it. An empty set
  // gives no products.
  const std::vector<case_t> cases = {
      {"s", {"abcde"}, "t", {"fghijk"}, {"abcde_fghijk"}},
      {"aa", {"abcdef", "ghijkl"}, "bb", {"mnopqr"}, {"A1abcd_B1mno", "A2ghij_B1mno"}},
      {"com", {"a", "b", "C3grain"}, "reg", {"north"}, {"C1a_north", "C2b_north", "C3grai_north"}},
      {"x", {"a"}, "y", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set1 + "*" + c.set2);
    std::vector<std::string> stel;
    for (const auto& n : c.names1) stel.push_back(fixed_field::fit(n, 12));
    for (const auto& n : c.names2) stel.push_back(fixed_field::fit(n, 12));
    const int64_t n1 = static_cast<int64_t>(c.names1.size()), n2 = static_cast<int64_t>(c.names2.size());
    // The table holds the names of the first set, those of the second, then blank room for the
    // products, which must exist before the call. The positions passed count from 1: with 3 and 1
    // names the parts start at 1, 4 and 5.
    stel.resize(stel.size() + static_cast<size_t>(n1 * n2), std::string(12, ' '));
    product_names::problem p;
    ASSERT_FALSE(run_captured([&] {
                   p = product_names::mzelpr(0, static_cast<int64_t>(stel.size()), stel, c.set1, c.set2, "P", 1,
                                             1 + n1, 1 + n1 + n2, n1, n2, errmes);
                 }).stopped);
    EXPECT_TRUE(p.doneok);
    strings got;
    for (int64_t k = 0; k < n1 * n2; ++k) got.push_back(kopa_test::trimmed(stel[static_cast<size_t>(n1 + n2 + k)]));
    EXPECT_EQ(got, c.products);
  }
}

// The sizes are overwritten after the build, and product_size is called alone for set 3, so no
// table of that size is needed. The product, 10000000000, is beyond 32 bits; finding it whole in
// the message shows that it did not wrap.
TEST_F(BuiltSets, ProductSizeBeyondTheTablesStops) {
  auxwriter::model_builder b;
  b.fixed_set("A", "", {{"a", ""}});
  b.fixed_set("B", "", {{"b", ""}});
  b.product_set("AB", "", "A", "B");
  ASSERT_FALSE(build(b.take()).stopped);
  auto& tables = wnmzcom1::tables;
  tables.ssz(1) = tables.ssz(2) = 100000;
  const auto r = kopa_test::expect_captured_stop([&] { built_sets::product_size(3, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Set too large"));
  EXPECT_THAT(r.out, HasSubstr("would have 10000000000 elements"));
}

// DOWN and UP rank by V = 2, 9, 5, the last argument choosing decreasing order. The long names
// must move together with the short ones.
TEST_F(BuiltSets, RankedSetsFollowTheValues) {
  auxwriter::model_builder b;
  b.fixed_set("A", "", {{"a", "Ay"}, {"b", "Bee"}, {"c", "Cee"}});
  b.fixed_set("NONE", "", {});
  b.coefficient("V", "", {"A"});
  b.coefficient("W", "", {"NONE"});
  b.ranked_set("DOWN", "", "A", "V", true);
  b.ranked_set("UP", "", "A", "V", false);
  b.ranked_set("BYVAR", "", "A", "V", true);
  b.ranked_set("ZERO", "", "NONE", "W", true);
  ASSERT_FALSE(build(b.take()).stopped);
  values_of_test.reals[1] = {2, 9, 5};
  // Variables are keyed by their negated number, in step with the stiein entry set below.
  // Decreasing 7, 1, 3 gives a, c, b, whereas ranking by V would give b, c, a, so the result shows
  // which values were read.
  values_of_test.reals[-4] = {7, 1, 3};
  wnmzcom1::tables.stiein(number("BYVAR")) = -4;  // variable 4
  const auto r = run_sets();
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_THAT(names(number("DOWN")), ElementsAre("b", "c", "a"));
  EXPECT_THAT(names(number("DOWN"), true), ElementsAre("Bee", "Cee", "Ay"));
  EXPECT_THAT(names(number("UP")), ElementsAre("a", "c", "b"));
  EXPECT_THAT(names(number("BYVAR")), ElementsAre("a", "c", "b"));
  EXPECT_EQ(wnmzcom1::tables.ssz(number("ZERO")), 0);
}

// Runs once with two elements selected and once with none; the empty selection must give a set of
// size 0, not a stop.
TEST_F(BuiltSets, ConditionSetsTakeTheSelectedElements) {
  for (const std::vector<int64_t>& selection : {std::vector<int64_t>{0, 1, 0, 0, 1}, std::vector<int64_t>{0, 0, 0, 0, 0}}) {
    TearDown();
    SetUp();
    auxwriter::model_builder b;
    b.fixed_set("G", "", {{"g1", ""}, {"g2", "Gee two"}, {"g3", ""}, {"g4", ""}, {"g5", "Gee five"}});
    b.undetermined_set("SEL", "", 5);
    b.subset("SEL", "G");
    ASSERT_FALSE(build(b.take()).stopped);
    auto& tables = wnmzcom1::tables;
    // The entries that make set 2 depend on a condition are filled in by hand after the build, and
    // ssmpst places the map of subset 1 at position 1.
    tables.stelstorig.set(2, "F");
    tables.stelst.set(2, "k");
    tables.stiscn(2) = tables.stiecn(2) = -200;
    tables.stisin(2) = 1;
    tables.stiein(2) = 1;
    tables.ssmpst(1) = 1;
    auto& kvinc6_vars = kvinc6::kvinc6_vars;
    // The mode letter depends on whether the map is already allocated, as it may be in the second
    // round.
    kvinc6::allssm(kvinc6_vars.ssmp.allocated() ? "d" : "p", 5, errmes);
    for (int64_t k = 1; k <= 5; ++k) kvinc6_vars.ssmp(k) = selection[static_cast<size_t>(k - 1)];
    kvinc1.prelim = true;
    const auto r = run_sets();
    ASSERT_FALSE(r.stopped) << r.text;
    // Tells the two selections above apart by their second flag; another selection would need its
    // own expected values.
    const bool any = selection[1] == 1;
    EXPECT_EQ(tables.ssz(2), any ? 2 : 0);
    EXPECT_EQ(kvinc6_vars.nssmp, any ? 2 : 0);
    // The run rewrites the map in place, from one flag per element of G to the positions of the
    // selected ones, packed to the front: 0, 1, 0, 0, 1 becomes 2, 5 and zeros.
    EXPECT_THAT(kvinc6_vars.ssmp.data(), any ? ElementsAre(2, 5, 0, 0, 0) : ElementsAre(0, 0, 0, 0, 0));
    if (any) {
      EXPECT_THAT(names(2), ElementsAre("g2", "g5"));
      EXPECT_THAT(names(2, true), ElementsAre("Gee two", "Gee five"));
    }
    // A map that was never placed is refused.
    tables.ssmpst(1) = 0;
    EXPECT_THAT(kopa_test::expect_captured_stop([&] { built_sets::condition_size(2, errmes); }).text,
                HasSubstr("E-Map of subset 1 not placed"));
  }
}

// Which elements U holds is not known, only that there are 3, so REST gets the size 10 - 3 = 7 and
// its elements stay unknown, marked "u".
TEST_F(BuiltSets, ComplementOfAnUndeterminedSetGivesTheSizeAlone) {
  auxwriter::model_builder b;
  std::vector<std::pair<std::string, std::string>> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back({"e" + std::to_string(i), ""});
  b.fixed_set("A", "", ten);
  b.undetermined_set("U", "", 3);
  b.expression_set("REST", "", {"A", "-", "U"}, true);
  ASSERT_FALSE(build(b.take()).stopped);
  const auto r = run_sets();
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_EQ(wnmzcom1::tables.ssz(3), 7);
  EXPECT_EQ(wnmzcom1::tables.stadd(3), 0);
  EXPECT_EQ(wnmzcom1::tables.stelst(3), "u");
  // The same expression on a set whose elements are known is an internal error.
  wnmzcom1::tables.stelst.set(3, "k");
  // expression_size is called directly, since only its check of the changed mark matters here.
  EXPECT_THAT(kopa_test::expect_captured_stop([&] { built_sets::expression_size(3, errmes); }).text,
              HasSubstr("E-Expect stelstUnknown"));
}

}  // namespace
