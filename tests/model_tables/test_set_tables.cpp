// Set and subset tables: allocation, growth keeping rows, re-allocation after the
// preliminary pass, the post-simulation query and the 64-bit element addresses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "../support/run_state.h"
#include "model_tables/wnmzcom1.h"
#include "table_stop_checks.h"

using testing::HasSubstr;

using kopa_test::expect_table_stop;
using kopa_test::stop_kind;

namespace {

class SetTables : public kopa_test::run_state {
 protected:
  set_tables& tables = wnmzcom1::tables;
  std::string errmes = "E-while allocating the set tables";

  // Fills every parser-side column of set row i with values derived from i.
  void fill_set_row(int32_t i) {
    tables.stnam.set(i, "set" + std::to_string(i));
    tables.stszub(i) = 10 * i;
    tables.stnamedby(i) = "s";
    tables.stszst(i) = "f";
    tables.stadd(i) = 100 + i;
    tables.stelst(i) = "k";
    tables.stszcn(i) = i + 1;
    tables.stelfn(i) = i + 2;
    tables.stelhd.set(i, "H" + std::to_string(i));
    tables.sttp(i) = "i";
    tables.stpostsim(i) = "n";
    tables.stiscn(i) = -i;
    tables.stiecn(i) = i + 3;
    tables.stisin(i) = i + 4;
    tables.stiein(i) = i + 5;
    tables.stistm.set(i, "yr");
    tables.stlb.set(i, "label " + std::to_string(i));
  }
  void expect_set_row(int32_t i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(tables.stnam(i), (std::string("set") + std::to_string(i)).append(12 - 3 - std::to_string(i).size(), ' '));
    EXPECT_EQ(tables.stszub(i), 10 * i);
    EXPECT_EQ(tables.stnamedby(i), "s");
    EXPECT_EQ(tables.stszst(i), "f");
    EXPECT_EQ(tables.stadd(i), 100 + i);
    EXPECT_EQ(tables.stelst(i), "k");
    EXPECT_EQ(tables.stszcn(i), i + 1);
    EXPECT_EQ(tables.stelfn(i), i + 2);
    EXPECT_EQ(tables.stelhd(i).substr(0, 1), "H");
    EXPECT_EQ(tables.sttp(i), "i");
    EXPECT_EQ(tables.stpostsim(i), "n");
    EXPECT_EQ(tables.stiscn(i), -i);
    EXPECT_EQ(tables.stiecn(i), i + 3);
    EXPECT_EQ(tables.stisin(i), i + 4);
    EXPECT_EQ(tables.stiein(i), i + 5);
    EXPECT_EQ(tables.stistm(i), "yr    ");
    EXPECT_EQ(tables.stlb(i).size(), 80u);
  }
};

TEST_F(SetTables, AllstGivesAtLeastOneRowWithUnsettledSize) {
  for (int32_t n1 : {0, -5}) {
    state_registry::reset_all();
    wnmzcom1::allst("p", n1, errmes);
    EXPECT_EQ(tables.mmnst, 1);
    EXPECT_EQ(tables.stnam.size(), 1);
    EXPECT_EQ(tables.ssz.size(), 1);
    EXPECT_EQ(tables.ssz(1), -1);
    EXPECT_EQ(tables.stnamedby(1), "u");
    EXPECT_EQ(tables.stelstorig.size(), 1);
  }
}

TEST_F(SetTables, AllstReallocationKeepsParserRowsDropsProgramRows) {
  wnmzcom1::allst("p", 4, errmes);
  for (int32_t i = 1; i <= 4; ++i) fill_set_row(i);
  tables.numst = 4;
  tables.ssz(2) = 9;
  tables.stist(2) = 3;
  tables.stelstorig(2) = "f";

  // Not above the capacity: the parser-side rows stay, the program side is renewed.
  wnmzcom1::allst("d", 3, errmes);
  EXPECT_EQ(tables.mmnst, 4);
  for (int32_t i = 1; i <= 4; ++i) expect_set_row(i);
  EXPECT_EQ(tables.ssz(2), -1);
  EXPECT_EQ(tables.stist(2), 0);
  EXPECT_EQ(tables.stelstorig(2), " ");

  // Above it: the table grows to the number of sets needed, keeping rows 1 to 4.
  tables.ssz(1) = 5;
  wnmzcom1::allst("d", 9, errmes);
  EXPECT_EQ(tables.mmnst, 9);
  EXPECT_EQ(tables.ssz.size(), 9);
  for (int32_t i = 1; i <= 4; ++i) expect_set_row(i);
  for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(tables.ssz(i), -1);
  for (int32_t i = 5; i <= 9; ++i) EXPECT_EQ(tables.stnamedby(i), "u");
}

TEST_F(SetTables, WnalstGrowsKeepingAllSeventeenColumnsOrDiscards) {
  wnmzcom1::wnalst("p", 10, 10, errmes);
  for (int32_t i = 1; i <= 10; ++i) fill_set_row(i);
  wnmzcom1::wnalst("d", 21, 11, errmes);
  EXPECT_EQ(tables.mmnst, 21);
  for (int32_t i = 1; i <= 10; ++i) expect_set_row(i);
  for (int32_t i = 11; i <= 21; ++i) EXPECT_EQ(tables.stnamedby(i), "u");
  EXPECT_EQ(tables.stlb.size(), 21);
  // Not above the capacity: nothing at all happens.
  wnmzcom1::wnalst("d", 15, 15, errmes);
  EXPECT_EQ(tables.mmnst, 21);
  expect_set_row(10);
  wnmzcom1::wnalst("dnc", 30, 30, errmes);
  EXPECT_EQ(tables.mmnst, 30);
  for (int32_t i = 1; i <= 30; ++i) EXPECT_EQ(tables.stnamedby(i), "u");
  EXPECT_EQ(tables.stszub(1), 0);
}

TEST_F(SetTables, WnalstFallsBackToMinimumWhenDesiredSizeDoesNotFit) {
  wnmzcom1::wnalst("p", 5, 5, errmes);
  for (int32_t i = 1; i <= 5; ++i) fill_set_row(i);
  model_tables::set_allocation_ceiling_for_tests(int64_t{1} << 20);
  wnmzcom1::wnalst("d", 50'000'000, 11, errmes);
  EXPECT_EQ(tables.mmnst, 11);
  for (int32_t i = 1; i <= 5; ++i) expect_set_row(i);
  EXPECT_EQ(tables.stnamedby(6), "u");
  // A minimum below the rows held gives a smaller table: only the rows that fit come back.
  wnmzcom1::wnalst("d", 50'000'000, 3, errmes);
  EXPECT_EQ(tables.mmnst, 3);
  EXPECT_EQ(tables.stlb.size(), 3);
  for (int32_t i = 1; i <= 3; ++i) expect_set_row(i);
  expect_table_stop([&] { wnmzcom1::wnalst("d", 50'000'000, 40'000'000, errmes); }, "WNALST", stop_kind::alloc);
}

TEST_F(SetTables, SetAllocatorStops) {
  struct stop_case {
    const char* what;
    void (*call)(std::string&);
    const char* rname;
    stop_kind kind;
  };
  const stop_case cases[] = {
      {"second first allocation", [](std::string& e) { wnmzcom1::allst("p", 2, e); wnmzcom1::allst("p", 2, e); },
       "WNALST", stop_kind::alloc},
      {"d before anything exists", [](std::string& e) { wnmzcom1::allst("d", 2, e); }, "WNALST", stop_kind::dealloc},
      {"unknown word", [](std::string& e) { wnmzcom1::allst("x", 2, e); }, "WNALST", stop_kind::internal},
      {"dnc is no word of allst", [](std::string& e) { wnmzcom1::allst("p", 2, e); wnmzcom1::allst("dnc", 5, e); },
       "ALLST", stop_kind::internal},
      {"subset d before anything exists", [](std::string& e) { wnmzcom1::allss("d", 2, e); }, "WNALSS",
       stop_kind::dealloc},
      {"subset unknown word", [](std::string& e) { wnmzcom1::wnalss("q", 2, 2, e); }, "WNALSS", stop_kind::internal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state_registry::reset_all();
    kopa_test::set_startup_store();
    std::string e = "E-allocating";
    auto r = expect_table_stop([&] { c.call(e); }, c.rname, c.kind);
    if (c.kind == stop_kind::internal) {
      EXPECT_THAT(r.out, HasSubstr("Unexpected ACTION"));
    }
  }
}

TEST_F(SetTables, AllssUnsettledOffsetsAndOneMoreMapStart) {
  wnmzcom1::allss("p", 3, errmes);
  EXPECT_EQ(tables.mmnss, 3);
  EXPECT_EQ(tables.ssios.size(), 3);
  EXPECT_EQ(tables.ssmpst.size(), 4);
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(tables.ssios(i), -9653);
    EXPECT_EQ(tables.ssmpst(i), -9653);
  }
  for (int32_t i = 1; i <= 3; ++i) {
    tables.ssltsn(i) = i;
    tables.ssbgsn(i) = 10 + i;
    tables.ssenfn(i) = 2;
    tables.sstp(i) = "e";
    tables.ssenhd.set(i, "SSH");
    tables.sspostsim(i) = "n";
    tables.ssios(i) = 4;
    tables.ssmpst(i) = i;
  }
  // Not above the capacity: the grower does nothing; the offsets are unsettled again.
  wnmzcom1::wnalss("d", 3, 3, errmes);
  wnmzcom1::allss("d", 2, errmes);
  EXPECT_EQ(tables.mmnss, 3);
  EXPECT_EQ(tables.ssbgsn(3), 13);
  EXPECT_EQ(tables.ssenhd(2), "SSH ");
  EXPECT_EQ(tables.ssios(1), -9653);
  EXPECT_EQ(tables.ssmpst(4), -9653);
  wnmzcom1::allss("d", 8, errmes);
  EXPECT_EQ(tables.mmnss, 8);
  EXPECT_EQ(tables.ssmpst.size(), 9);
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(tables.ssltsn(i), i);
    EXPECT_EQ(tables.sstp(i), "e");
    EXPECT_EQ(tables.sspostsim(i), "n");
  }
  for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(tables.ssmpst(i), -9653);
}

TEST_F(SetTables, StIsPostsimReadsTheLetterAndStopsOnAnyOther) {
  wnmzcom1::allst("p", 3, errmes);
  tables.stpostsim(1) = "y";
  tables.stpostsim(2) = "n";
  tables.stpostsim(3) = "?";
  EXPECT_TRUE(wnmzcom1::stispostsim(1, errmes));
  EXPECT_FALSE(wnmzcom1::stispostsim(2, errmes));
  std::string e = "E-caller";
  auto r = expect_table_stop([&] { wnmzcom1::stispostsim(3, e); }, "STIsPostsim", stop_kind::internal);
  EXPECT_EQ(e, "E-Unexpected STPOSTSIM for small set: ?");
  EXPECT_EQ(e.size(), 39u);
  state_registry::reset_all();
  kopa_test::set_startup_store();
  wnmzcom1::allst("p", 3, errmes);
  // A set number outside the table is refused, not read.
  expect_table_stop([&] { wnmzcom1::stispostsim(4, e); }, "STIsPostsim", stop_kind::internal);
}

TEST_F(SetTables, ElementAddressesWidenedAndRebuiltEachTime) {
  wnmzcom1::allst("p", 5, errmes);
  tables.numst = 3;
  for (int32_t i = 1; i <= 5; ++i) tables.stadd(i) = 2'000'000'000 + i;
  wnmzcom1::setupeladi8(errmes);
  ASSERT_EQ(tables.eladi8.size(), 5);
  EXPECT_EQ(tables.eladi8(3), int64_t{2'000'000'003});
  EXPECT_EQ(tables.eladi8(4), 0);
  EXPECT_EQ(tables.eladi8(5), 0);
  tables.eladi8(1) = 77;
  tables.stadd(1) = 8;
  wnmzcom1::setupeladi8(errmes);
  EXPECT_EQ(tables.eladi8(1), 8);
  wnmzcom1::dealleladi8(errmes);
  EXPECT_FALSE(tables.eladi8.allocated());
  wnmzcom1::dealleladi8(errmes);  // nothing to free: no stop
  EXPECT_FALSE(tables.eladi8.allocated());
}

}  // namespace
