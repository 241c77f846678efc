// The subset relation (wnsmis and its chain search), positions carried through subset
// maps with every step checked, and the 32-bit copies of the maps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "model_routines/postsim_flags.h"
#include "kopa/kopa_hooks.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "../support/set_model_fixture.h"
#include "sets/subset_maps.h"

using testing::HasSubstr;

namespace {

using subset_maps::chain_dname;

struct declared {
  int32_t small, big;
  char postsim = 'n';
};

class SubsetMaps : public kopa_test::run_state {
 protected:
  // Sets named S1 .. Sn of the given sizes (ordinary, not postsim) and the statements.
  void tables(const std::vector<int32_t>& sizes, const std::vector<declared>& subsets) {
    auto& tables = wnmzcom1::tables;
    tables.reset();
    kvinc6::kvinc6_vars.reset();
    wnmzcom1::allst("p", static_cast<int32_t>(sizes.size()), errmes);
    wnmzcom1::allss("p", static_cast<int32_t>(subsets.size()), errmes);
    tables.numst = static_cast<int32_t>(sizes.size());
    tables.numss = static_cast<int32_t>(subsets.size());
    for (int32_t i = 1; i <= tables.numst; ++i) {
      tables.stnam.set(i, "S" + std::to_string(i));
      tables.ssz(i) = sizes[static_cast<size_t>(i - 1)];
      tables.sttp(i) = "n";
      tables.stpostsim(i) = "n";
    }
    for (int32_t k = 1; k <= tables.numss; ++k) {
      const auto& d = subsets[static_cast<size_t>(k - 1)];
      tables.ssltsn(k) = d.small;
      tables.ssbgsn(k) = d.big;
      tables.sstp(k) = "e";
      tables.sspostsim(k) = std::string(1, d.postsim);
    }
  }
  // Places the maps one after another, as the SUBSET statements do.
  void place(const std::vector<std::vector<int64_t>>& maps) {
    auto& tables = wnmzcom1::tables;
    auto& kvinc6_vars = kvinc6::kvinc6_vars;
    int64_t total = 0;
    for (const auto& m : maps) total += static_cast<int64_t>(m.size());
    kvinc6::allssm("p", total, errmes);
    for (size_t k = 0; k < maps.size(); ++k) {
      tables.ssmpst(static_cast<int64_t>(k + 1)) = kvinc6_vars.nssmp + 1;
      for (int64_t e : maps[k]) kvinc6_vars.ssmp(++kvinc6_vars.nssmp) = e;
    }
  }
  struct result {
    bool answer = false;
    int32_t level = -1;
    std::vector<int32_t> chain;
  };
  result subset(int32_t a, int32_t b, std::string_view dname = chain_dname, bool ignore = false, int32_t skip = 0,
                int32_t capacity = subset_maps::mssdec) {
    std::vector<int32_t> ssdecn(static_cast<size_t>(capacity), -7);
    result r;
    subset_maps::wnsmis(a, b, ignore, wnmzcom1::tables.numss, r.answer, r.level, dname, skip, ssdecn, errmes);
    if (r.answer)
      r.chain.assign(ssdecn.begin() + skip, ssdecn.begin() + skip + r.level);
    return r;
  }
  std::string errmes = std::string(70, ' ');
};

TEST_F(SubsetMaps, DirectDeclarationsAndEqualSets) {
  // 1: S1 in S2; 2: S1 in S2 again; 3: S3 in S2 postsim only; 4: S2 in S4.
  tables({2, 4, 1, 5}, {{1, 2}, {1, 2}, {3, 2, 'y'}, {2, 4}});
  std::vector<int32_t> untouched(3, -7);
  bool answer = false;
  int32_t level = -1;
  subset_maps::wnsmis(3, 3, true, 4, answer, level, "other", 0, untouched, errmes);
  EXPECT_TRUE(answer);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(untouched, std::vector<int32_t>(3, -7));

  const struct {
    int32_t a, b;
    bool ignore;
    bool answer;
    std::vector<int32_t> chain;
  } cases[] = {
      {1, 2, false, true, {1}},   // the lower-numbered of two declarations
      {3, 2, false, true, {3}},   // postsim statements count unless ignored
      {3, 2, true, false, {}},
      {2, 1, false, false, {}},   // the relation has a direction
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " in " + std::to_string(c.b));
    const auto r = subset(c.a, c.b, chain_dname, c.ignore, 2);
    EXPECT_EQ(r.answer, c.answer);
    if (c.answer) {
      EXPECT_EQ(r.level, 1);
      EXPECT_EQ(r.chain, c.chain);
    }
  }
}

TEST_F(SubsetMaps, ChainsOnlyForTheSubsetStatementsAndFoundDepthFirst) {
  // 1: S1 in S2, 2: S2 in S5 (dead end), 3: S2 in S3, 4: S3 in S4, 5: S1 in S6, 6: S6 in S4.
  tables({1, 2, 3, 4, 5, 6}, {{1, 2}, {2, 5}, {2, 3}, {3, 4}, {1, 6}, {6, 4}});
  const auto r = subset(1, 4);
  EXPECT_TRUE(r.answer);
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(r.chain, (std::vector<int32_t>{1, 3, 4}));  // not the shorter 5, 6
  EXPECT_FALSE(subset(1, 4, "DSSDECN local to MZSS2BS").answer);
  // The chain goes after the entries to skip.
  const auto skipped = subset(1, 4, chain_dname, false, 5);
  EXPECT_EQ(skipped.chain, (std::vector<int32_t>{1, 3, 4}));
}

TEST_F(SubsetMaps, CyclesEndTheSearchAndTooLongChainsStop) {
  // S1 in S2, S2 in S1, S2 in S3, S3 in S2: no way to S4.
  tables({1, 1, 1, 1}, {{1, 2}, {2, 1}, {2, 3}, {3, 2}});
  EXPECT_FALSE(subset(1, 4).answer);
  EXPECT_EQ(subset(1, 3).chain, (std::vector<int32_t>{1, 3}));

  tables({1, 1, 1, 1}, {{1, 2}, {2, 3}, {3, 4}});
  const auto r = kopa_test::expect_captured_stop([&] { subset(1, 4, chain_dname, false, 0, 2); });
  EXPECT_THAT(r.out, HasSubstr("(Parameter problem with 'MSSDEC declared in QDBAS1'.)")) << r.out;
  EXPECT_THAT(r.text, HasSubstr("E-Parameter value problem")) << r.text;
}

TEST_F(SubsetMaps, DiamondsAreSearchedOnceAndGiveTheDepthFirstChain) {
  const struct {
    std::vector<declared> subsets;
    int32_t a, b;
    std::vector<int32_t> chain;  // empty: not a subset
  } cases[] = {
      // S1 in S2 and S3, both in S4, S4 in S5.
      {{{1, 2}, {1, 3}, {2, 4}, {3, 4}, {4, 5}}, 1, 5, {1, 3, 5}},
      {{{1, 2}, {1, 3}, {2, 4}, {3, 4}, {4, 5}}, 3, 5, {4, 5}},
      // S4, a dead end reached through S2, is not tried again through S3.
      {{{1, 2}, {1, 3}, {2, 4}, {3, 4}, {3, 5}}, 1, 5, {2, 5}},
      // S3 leads back only to S2 on the chain; S2 goes on to S5 by its next statement.
      {{{1, 2}, {2, 3}, {3, 2}, {2, 5}}, 1, 5, {1, 4}},
      {{{1, 2}, {2, 3}, {3, 2}, {2, 5}}, 1, 4, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " in " + std::to_string(c.b) + " by " + std::to_string(c.subsets.size()));
    tables({1, 1, 1, 1, 1}, c.subsets);
    const auto r = subset(c.a, c.b);
    EXPECT_EQ(r.answer, !c.chain.empty());
    if (r.answer) {
      EXPECT_EQ(r.chain, c.chain);
    }
  }
  // A ladder of 40 diamonds has 2^40 chains from its foot: each set is tried once.
  constexpr int32_t rungs = 40;
  std::vector<declared> ladder;
  for (int32_t i = 0; i < rungs; ++i) {
    const int32_t top = 3 * i + 1;
    ladder.insert(ladder.end(), {{top, top + 1}, {top, top + 2}, {top + 1, top + 3}, {top + 2, top + 3}});
  }
  tables(std::vector<int32_t>(3 * rungs + 2, 1), ladder);
  EXPECT_FALSE(subset(1, 3 * rungs + 2).answer);  // the last set lies outside the ladder
  const auto r = subset(1, 3 * rungs + 1);
  ASSERT_TRUE(r.answer);
  ASSERT_EQ(r.level, 2 * rungs);
  for (int32_t i = 0; i < rungs; ++i) {
    EXPECT_EQ(r.chain[static_cast<size_t>(2 * i)], 4 * i + 1);
    EXPECT_EQ(r.chain[static_cast<size_t>(2 * i + 1)], 4 * i + 3);
  }
}

TEST_F(SubsetMaps, PostsimFlagsComeFromTheModelsRoutineWhichRefusesBadLetters) {
  tables({1, 1}, {{1, 2, 'x'}});
  kopa_register_hooks();
  const auto r = kopa_test::expect_captured_stop([&] { subset(1, 2, chain_dname, true); });
  EXPECT_THAT(r.text, HasSubstr("E-Invalid value for SSPOSTSIM")) << r.text;
  EXPECT_THAT(r.out, HasSubstr("LitSetNo=1, BigSetNo=2")) << r.out;
}

TEST_F(SubsetMaps, PositionsThroughMapsAndOffsets) {
  // S1 (2) in S2 (4): elements 3 and 1; S3 (2, intertemporal) in S4 (5) with offset 2.
  tables({2, 4, 2, 5}, {{1, 2}, {3, 4}});
  auto& tables = wnmzcom1::tables;
  tables.sttp(3) = "i";
  place({{3, 1}});
  tables.ssios(2) = 2;
  const auto pos = [&](int32_t p, int32_t a, int32_t b) { return subset_maps::mzss2bs(p, a, b, tables.numss, errmes); };
  EXPECT_EQ(pos(1, 1, 2), 3);
  EXPECT_EQ(pos(2, 1, 2), 1);
  EXPECT_EQ(pos(2, 3, 4), 4);
  EXPECT_EQ(pos(2, 2, 2), 2);  // equal sets: unchanged

  const auto r = kopa_test::expect_captured_stop([&] { pos(1, 2, 1); });
  EXPECT_THAT(r.out, HasSubstr("Set \"S2\" is not a subset of set \"S1\".")) << r.out;
  EXPECT_THAT(r.text, HasSubstr("E-Not a subset"));
}

TEST_F(SubsetMaps, EveryStepThroughAMapIsChecked) {
  tables({2, 4, 3, 4}, {{1, 2}, {3, 4}, {2, 4}});
  auto& tables = wnmzcom1::tables;
  place({{3, 1}});
  const struct {
    const char* what;
    int32_t pos, small, big;
    std::string text;
  } cases[] = {
      {"map not placed", 1, 3, 4, "E-Map of subset 2 not placed"},
      {"position beyond the small set", 3, 1, 2, "E-Position 3 outside the map of subset 1"},
      {"position below 1", 0, 1, 2, "E-Position 0 outside the map of subset 1"},
  };
  tables.ssmpst(2) = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = kopa_test::expect_captured_stop([&] { subset_maps::mzss2bs(c.pos, c.small, c.big, 3, errmes); });
    EXPECT_THAT(r.text, HasSubstr(c.text)) << r.text;
  }
  // A map that would run past the maps in use, and an entry outside the big set.
  tables.ssmpst(2) = 2;
  auto r = kopa_test::expect_captured_stop([&] { subset_maps::mzss2bs(3, 3, 4, 3, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Map of subset 2 beyond the maps in use")) << r.text;
  kvinc6::kvinc6_vars.ssmp(1) = 9;
  r = kopa_test::expect_captured_stop([&] { subset_maps::mzss2bs(1, 1, 2, 3, errmes); });
  EXPECT_THAT(r.text, HasSubstr("E-Position 9 outside the big set of subset 1")) << r.text;
}

TEST_F(SubsetMaps, ThirtyTwoBitCopiesFollowTheMapsAndRefuseWideValues) {
  tables({2, 4}, {{1, 2}});
  auto& tables = wnmzcom1::tables;
  auto& kvinc6_vars = kvinc6::kvinc6_vars;
  place({{4, 2}});
  tables.ssmpst(2) = kvinc6_vars.nssmp + 1;
  tables.ssios(1) = 0;
  kvinc6::setupssi4(errmes);
  EXPECT_EQ(kvinc6_vars.dssmpi4, 2);
  EXPECT_EQ(kvinc6_vars.nssmpi4, 2);
  EXPECT_EQ(kvinc6_vars.ssmpi4.data(), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(tables.ssmpsti4(1), 1);
  EXPECT_EQ(tables.ssmpsti4(2), 3);
  kvinc6::deallssi4();
  EXPECT_FALSE(kvinc6_vars.ssmpi4.allocated());
  EXPECT_FALSE(tables.ssmpsti4.allocated());
  EXPECT_FALSE(tables.ssiosi4.allocated());

  tables.ssios(1) = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  EXPECT_TRUE(kopa_test::expect_captured_stop([&] { kvinc6::setupssi4(errmes); }).stopped);
}

// The subset statements of kopa's own tables: each declared pair holds directly, none
// the other way round.
class KopaSubsets : public kopa_test::SetModelTest {};

TEST_F(KopaSubsets, DeclaredPairsHoldDirectly) {
  const auto r = load(auxwriter::load_model(kopa_test::kopa_description()));
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  const auto& tables = wnmzcom1::tables;
  ASSERT_EQ(tables.numss, static_cast<int32_t>(m.subsets.size()));
  ASSERT_GT(tables.numss, 0);
  std::array<int32_t, 4> chain{};
  for (int32_t k = 1; k <= tables.numss; ++k) {
    const auto& s = m.subsets[static_cast<size_t>(k - 1)];
    SCOPED_TRACE(m.sets[static_cast<size_t>(s.small - 1)].name + " in " + m.sets[static_cast<size_t>(s.big - 1)].name);
    bool answer = false;
    int32_t level = -1;
    subset_maps::wnsmis(s.small, s.big, true, tables.numss, answer, level, "other", 0, chain, errmes);
    EXPECT_TRUE(answer);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(tables.ssltsn(chain[0]), s.small);
    EXPECT_EQ(tables.ssbgsn(chain[0]), s.big);
    subset_maps::wnsmis(s.big, s.small, true, tables.numss, answer, level, "other", 0, chain, errmes);
    EXPECT_FALSE(answer);
  }
}

}  // namespace
