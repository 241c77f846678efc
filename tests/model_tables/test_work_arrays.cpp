// Work arrays and evaluation stacks: element tables and their growth, the subset-map
// store and its 64-bit growth, the stack depth, and the allocators' stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "../support/run_state.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "table_stop_checks.h"

using testing::HasSubstr;

using kopa_test::expect_table_stop;
using kopa_test::stop_kind;

namespace {

class WorkArrays : public kopa_test::run_state {
 protected:
  work_arrays& tables = wnmzcom1::tables;
  std::string errmes = "E-while allocating the work arrays";

  void fill_elements(int32_t n) {
    for (int32_t i = 1; i <= n; ++i) {
      tables.stel.set(i, "e" + std::to_string(i));
      tables.longstel.set(i, "element number " + std::to_string(i));
    }
  }
  void expect_elements(int32_t n) {
    for (int32_t i = 1; i <= n; ++i) {
      EXPECT_EQ(tables.stel(i), kopa_test_fit("e" + std::to_string(i), 12));
      EXPECT_EQ(tables.longstel(i), kopa_test_fit("element number " + std::to_string(i), 40));
    }
  }
  static std::string kopa_test_fit(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
  }
};

TEST_F(WorkArrays, AllelGivesBlankTablesEachTime) {
  kvinc3::allel("p", 0, errmes);
  EXPECT_EQ(tables.mmel, 1);
  ASSERT_EQ(tables.stel.size(), 1);
  EXPECT_EQ(tables.stel(1), std::string(12, ' '));
  EXPECT_EQ(tables.longstel(1), std::string(40, ' '));
  fill_elements(1);
  kvinc3::allel("d", 6, errmes);
  EXPECT_EQ(tables.mmel, 6);
  EXPECT_EQ(tables.longstel.size(), 6);
  EXPECT_EQ(tables.stel(1), std::string(12, ' '));
}

TEST_F(WorkArrays, ElementTablesGrowByHalfAgainOrToTheMinimum) {
  struct growth {
    int32_t mmel, minsiz, expected;
  };
  for (const growth g : {growth{10, 12, 15}, growth{7, 8, 10}, growth{10, 40, 40}, growth{10, 10, 10},
                         growth{10, 3, 10}}) {
    SCOPED_TRACE(std::to_string(g.mmel) + " needs " + std::to_string(g.minsiz));
    state_registry::reset_all();
    kvinc3::allel("p", g.mmel, errmes);
    fill_elements(g.mmel);
    mzincp(g.minsiz, tables.mmel, "MMEL", errmes);
    EXPECT_EQ(tables.mmel, g.expected);
    EXPECT_EQ(tables.stel.size(), g.expected);
    expect_elements(g.mmel);
    if (g.expected > g.mmel) {
      EXPECT_EQ(tables.stel(g.mmel + 1), std::string(12, ' '));
    }
  }
  // Nothing there yet: a first allocation at the minimum.
  state_registry::reset_all();
  kopa_test::set_startup_store();
  mzincp(9, 0, "MMEL", errmes);
  EXPECT_EQ(tables.mmel, 9);
  EXPECT_EQ(tables.longstel.size(), 9);
}

TEST_F(WorkArrays, ValuesStackGrowsToTwiceTheNeedKeepingEntries) {
  kvinc3::mzaiinsvsk("p", 1, 1, errmes);
  EXPECT_EQ(tables.dim_iins_values_stack, 1);
  tables.iins_values_stack(1) = 42;
  mzincp(5, 1, "Dim_IINS_Values_Stack", errmes);
  EXPECT_EQ(tables.dim_iins_values_stack, 10);
  EXPECT_EQ(tables.iins_values_stack.size(), 10);
  EXPECT_EQ(tables.iins_values_stack(1), 42);
}

TEST_F(WorkArrays, SubsetMapStoreAllocatesZeroedAndGrowsIn64Bits) {
  auto& kvinc6_vars = kvinc6::kvinc6_vars;
  kvinc6::allssm("p", 4, errmes);
  EXPECT_EQ(kvinc6_vars.dssmp, 4);
  for (int64_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(kvinc6_vars.ssmp(i), 0);
    kvinc6_vars.ssmp(i) = int64_t{5'000'000'000} + i;
  }
  mzincpi8(5, kvinc6_vars.dssmp, "DSSMP", errmes);
  EXPECT_EQ(kvinc6_vars.dssmp, 6);
  ASSERT_EQ(kvinc6_vars.ssmp.size(), 6);
  for (int64_t i = 1; i <= 4; ++i) EXPECT_EQ(kvinc6_vars.ssmp(i), int64_t{5'000'000'000} + i);
  EXPECT_EQ(kvinc6_vars.ssmp(5), 0);
  EXPECT_EQ(kvinc6_vars.ssmp(6), 0);
  mzincpi8(100, kvinc6_vars.dssmp, "DSSMP", errmes);
  EXPECT_EQ(kvinc6_vars.dssmp, 100);
  EXPECT_EQ(kvinc6_vars.ssmp(4), int64_t{5'000'000'004});
  mzincpi8(50, kvinc6_vars.dssmp, "DSSMP", errmes);  // large enough already
  EXPECT_EQ(kvinc6_vars.dssmp, 100);
  // "d" re-creates the store and keeps nothing.
  kvinc6::allssm("d", 3, errmes);
  EXPECT_EQ(kvinc6_vars.dssmp, 3);
  EXPECT_EQ(kvinc6_vars.ssmp(1), 0);
}

TEST_F(WorkArrays, SubsetMapStoreTooLargeStopsInsteadOfOverflowing) {
  auto& kvinc6_vars = kvinc6::kvinc6_vars;
  kvinc6::allssm("p", 2, errmes);
  // A capacity near the 64-bit limit: half again would overflow; the size asked for
  // cannot be held and the allocation stops.
  kvinc6_vars.dssmp = std::numeric_limits<int64_t>::max() - 10;
  expect_table_stop([&] { mzincpi8(std::numeric_limits<int64_t>::max(), kvinc6_vars.dssmp, "DSSMP", errmes); },
                    "ALLSSM", stop_kind::alloc);
  state_registry::reset_all();
  kopa_test::set_startup_store();
  expect_table_stop([&] { kvinc6::allssm("p", std::numeric_limits<int64_t>::max() / 4, errmes); }, "ALLSSM",
                    stop_kind::alloc);
}

TEST_F(WorkArrays, StackDepthFollowsTheLargestOrdinarySet) {
  struct depth_case {
    const char* what;
    int32_t ordinary, postsim;  // sizes of one ordinary and one post-simulation set; 0 none
    int32_t expected;
  };
  const depth_case cases[] = {
      {"largest 100", 100, 0, 100}, {"largest 101", 101, 0, 50},     {"no sets", 0, 0, 1},
      {"post-simulation set skipped", 7, 500, 7}, {"small sets", 3, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state_registry::reset_all();
    wnmzcom1::allst("p", 2, errmes);
    if (c.ordinary > 0) {
      wnmzcom1::tables.numst = 1;
      wnmzcom1::tables.stpostsim(1) = "n";
      wnmzcom1::tables.ssz(1) = c.ordinary;
    }
    if (c.postsim > 0) {
      wnmzcom1::tables.numst = 2;
      wnmzcom1::tables.stpostsim(2) = "y";
      wnmzcom1::tables.ssz(2) = c.postsim;
    }
    kvinc1b::alloir(3, 4, 5, 6, errmes);
    kvinc1b::allril(8, 9, 10, errmes);
    ASSERT_EQ(tables.rs.extent(), 50);
    mzchmmtog(errmes);
    EXPECT_EQ(tables.dmmtog, c.expected);
    EXPECT_EQ(tables.rs.extent(), c.expected);
    EXPECT_EQ(tables.rs.rows(), 8);
    EXPECT_EQ(tables.is.extent(), c.expected);
    EXPECT_EQ(tables.is.rows(), 9);
    EXPECT_EQ(tables.lg.extent(), c.expected);
    EXPECT_EQ(tables.lg.rows(), 10);
    EXPECT_EQ(tables.kvop.size(), 3);
    EXPECT_EQ(tables.mmkvic, 6);
  }
}

TEST_F(WorkArrays, GeneralWorkArraysAndCopyBuffer) {
  qdcwk::qdacw(3, errmes);
  EXPECT_EQ(tables.dcwork, 3);
  EXPECT_EQ(tables.cwork(3).size(), 1024u);
  qdcwk::qddcw(errmes);
  EXPECT_FALSE(tables.cwork.allocated());
  qdiwk::qdaiw(5, errmes);
  EXPECT_EQ(tables.diwork, 5);
  qdiwk::qddiw(errmes);
  qdrwk::qddrw(errmes);  // nothing allocated: nothing happens
  qdrwk::qdarwi8(int64_t{7}, errmes);
  EXPECT_EQ(tables.drwork, 7);
  EXPECT_EQ(tables.rwork.size(), 7);
  qdrwk::qddrw(errmes);
  EXPECT_FALSE(tables.rwork.allocated());
  qdrwk::qdarw(2, errmes);
  EXPECT_EQ(tables.drwork, 2);
  kvinc8::allcow("p", 1, errmes);
  kvinc8::allcow("d", 12, errmes);
  EXPECT_EQ(tables.drcow, 12);
  EXPECT_EQ(tables.rcow.size(), 12);
}

TEST_F(WorkArrays, WorkArrayStops) {
  struct stop_case {
    const char* what;
    void (*call)(std::string&);
    const char* rname;
    stop_kind kind;
    const char* text;
  };
  const stop_case cases[] = {
      {"allel twice", [](std::string& e) { kvinc3::allel("p", 2, e); kvinc3::allel("p", 2, e); }, "ALLEL",
       stop_kind::alloc, ""},
      {"allel d first", [](std::string& e) { kvinc3::allel("d", 2, e); }, "ALLEL", stop_kind::dealloc, ""},
      {"allel bad word", [](std::string& e) { kvinc3::allel("dnc", 2, e); }, "ALLEL", stop_kind::internal,
       "Unexpected ACTION"},
      {"values stack dnc", [](std::string& e) { kvinc3::mzaiinsvsk("dnc", 2, 2, e); }, "WNAIINSVSK",
       stop_kind::internal, "Unexpected ACTION"},
      {"values stack d first", [](std::string& e) { kvinc3::mzaiinsvsk("d", 2, 2, e); }, "WNAIINSVSK",
       stop_kind::dealloc, ""},
      {"allcow bad word", [](std::string& e) { kvinc8::allcow("x", 2, e); }, "ALLCOW", stop_kind::internal,
       "Unexpected ACTION"},
      {"allcow d first", [](std::string& e) { kvinc8::allcow("d", 2, e); }, "ALLCOW", stop_kind::dealloc, ""},
      {"qdacw twice", [](std::string& e) { qdcwk::qdacw(1, e); qdcwk::qdacw(1, e); }, "QDACW", stop_kind::alloc, ""},
      {"qddcw unallocated", [](std::string& e) { qdcwk::qddcw(e); }, "QDDCW", stop_kind::dealloc, ""},
      {"qddiw unallocated", [](std::string& e) { qdiwk::qddiw(e); }, "QDDIW", stop_kind::dealloc, ""},
      {"qdaiw twice", [](std::string& e) { qdiwk::qdaiw(1, e); qdiwk::qdaiw(1, e); }, "QDAIW", stop_kind::alloc, ""},
      {"qdarw twice", [](std::string& e) { qdrwk::qdarw(1, e); qdrwk::qdarw(1, e); }, "QDARW", stop_kind::alloc, ""},
      {"qdarwi8 bytes beyond 64 bits",
       [](std::string& e) { qdrwk::qdarwi8(std::numeric_limits<int64_t>::max() / 2, e); }, "QDARWI8",
       stop_kind::alloc, ""},
      {"alloir twice", [](std::string& e) { kvinc1b::alloir(1, 1, 1, 1, e); kvinc1b::alloir(1, 1, 1, 1, e); },
       "ALLOIR", stop_kind::alloc, ""},
      {"allril twice", [](std::string& e) { kvinc1b::allril(1, 1, 1, e); kvinc1b::allril(1, 1, 1, e); }, "ALLRIL",
       stop_kind::alloc, ""},
      {"deallril unallocated", [](std::string& e) { kvinc1b::deallril(e); }, "DEALLRIL", stop_kind::dealloc, ""},
      {"allssm bad word", [](std::string& e) { kvinc6::allssm("dnc", 2, e); }, "ALLSSM", stop_kind::internal,
       "Unexpected ACTION"},
      {"allssm d first", [](std::string& e) { kvinc6::allssm("d", 2, e); }, "ALLSSM", stop_kind::dealloc, ""},
      {"mzincp curval not MMEL", [](std::string& e) { kvinc3::allel("p", 4, e); mzincp(9, 3, "MMEL", e); }, "MZINCP",
       stop_kind::internal, "E-curval/MMEL problem"},
      {"mzincp curval not the stack's", [](std::string& e) { mzincp(9, 3, "Dim_IINS_Values_Stack", e); }, "MZINCP",
       stop_kind::internal, "E-curval/Dim_IINS_Values_Stack problem"},
      {"mzincp unknown name", [](std::string& e) { mzincp(9, 3, "MMXX", e); }, "MZINCP", stop_kind::internal,
       "E-Unexpected DNAME 'MMXX'"},
      {"mzincpi8 curval not DSSMP", [](std::string& e) { mzincpi8(9, 3, "DSSMP", e); }, "MZINCPI8",
       stop_kind::internal, "E-curval/DSSMP problem"},
      {"mzincpi8 unknown name", [](std::string& e) { mzincpi8(9, 3, "MMEL", e); }, "MZINCPI8", stop_kind::internal,
       "E-Unexpected DNAME 'MMEL'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state_registry::reset_all();
    kopa_test::set_startup_store();
    std::string e = "E-allocating";
    auto r = expect_table_stop([&] { c.call(e); }, c.rname, c.kind);
    if (*c.text) {
      EXPECT_THAT(r.out, HasSubstr(c.text)) << r.out;
    }
  }
}

}  // namespace
