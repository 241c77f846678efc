// Mapping tables: the look-up by domain, codomain and purpose, the table's allocators and
// grower, and the values store.
#include <gtest/gtest.h>

#include <string>

#include "../support/run_state.h"
#include "model_tables/wnmzcom1.h"
#include "table_stop_checks.h"

using kopa_test::expect_table_stop;
using kopa_test::stop_kind;

namespace {

// Exercises the mapping table and its values store, both kept in the global wnmzcom1::tables.
// mzallmf makes the whole table, including the skip positions; wnalmf grows the shared columns,
// and findmfnumber searches the rows in use. mzallmfval looks after the separate values store,
// which has its own count of entries in use. The word "p" makes something for the first time and
// "d" makes it again, so the order of calls matters.
class MappingTables : public kopa_test::run_state {
 protected:
  // A reference to the global tables, so what the allocators do is seen here without copying.
  mapping_tables& tables = wnmzcom1::tables;
  std::string errmes = "E-while allocating the mapping tables";

  // Fills the six shared columns of a row that must already be allocated. The skip position is
  // left out, since mzallmf sets it to -1.
  void set_row(int32_t k, int32_t dom, int32_t cod, const char* purpose) {
    tables.mfdomain(k) = dom;
    tables.mfcodomain(k) = cod;
    tables.mfneededformzorkv(k) = purpose;
    tables.mfneededhere(k) = "n";
    tables.mfpostsim(k) = "n";
    tables.mfvalueschecked(k) = "x";
  }
};

TEST_F(MappingTables, EmptyTableFindsNothingAndHasOneRow) {
  // Both results start with wrong answers, so the look-up has to write them even when there is no
  // table to search.
  bool found = true;
  int32_t mfno = 7;
  wnmzcom1::findmfnumber(1, 2, "t", found, mfno, errmes);  // nothing allocated yet
  EXPECT_FALSE(found);
  EXPECT_EQ(mfno, 0);
  // A request for 0 rows still gives one, so the arrays are never of size zero here.
  wnmzcom1::mzallmf("p", 0, errmes);
  EXPECT_EQ(tables.mmnmf, 1);
  EXPECT_EQ(tables.mfskippos.size(), 1);
  EXPECT_EQ(tables.mfskippos(1), -1);
  EXPECT_EQ(tables.mfvalueschecked.size(), 1);
  wnmzcom1::findmfnumber(1, 2, "t", found, mfno, errmes);
  EXPECT_FALSE(found);
}

TEST_F(MappingTables, LookUpMatchesDomainCodomainAndPurposeFirstRowWins) {
  wnmzcom1::mzallmf("p", 6, errmes);
  set_row(1, 1, 3, "t");
  set_row(2, 4, 5, "t");
  set_row(3, 5, 4, "t");
  set_row(4, 4, 5, "t");
  set_row(5, 4, 5, "g");
  set_row(6, 9, 9, "g");
  tables.nummf = 5;  // row 6 is beyond the count
  struct look {
    int32_t dom, cod;
    const char* purpose;
    bool found;
    int32_t mfno;
  };
  // Rows 2 and 4 hold the same 4 to 5 "t" mapping, and the answer is 2. Trailing blanks in the
  // purpose do not matter, but "tg" does not match "t", and 3 to 1 does not match the row for 1 to
  // 3. A failed search gives number 0.
  const look cases[] = {
      {4, 5, "g", true, 5}, {4, 5, "t", true, 2}, {4, 5, "t  ", true, 2}, {5, 4, "t", true, 3},
      {5, 4, "g", false, 0}, {9, 9, "g", false, 0}, {1, 3, "tg", false, 0}, {3, 1, "t", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dom) + "->" + std::to_string(c.cod) + " '" + c.purpose + "'");
    // found starts as the opposite of the expected answer, so a look-up that left it alone would
    // fail.
    bool found = !c.found;
    int32_t mfno = -3;
    wnmzcom1::findmfnumber(c.dom, c.cod, c.purpose, found, mfno, errmes);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(mfno, c.mfno);
  }
}

TEST_F(MappingTables, GrowerKeepsRowsOnlyWhenAskedAndNeverShrinks) {
  wnmzcom1::mzallmf("p", 2, errmes);
  set_row(1, 1, 2, "t");
  set_row(2, 3, 4, "g");
  tables.mfskippos(2) = 12;
  wnmzcom1::wnalmf("d", 2, 2, errmes);  // not above the capacity: nothing happens
  EXPECT_EQ(tables.mmnmf, 2);
  EXPECT_EQ(tables.mfcodomain(2), 4);
  // Row 3 is needed while the capacity is 2, so the table is re-made with 2 * 2 + 1 = 5 rows. The
  // old rows are carried over.
  wnmzcom1::wnalmf("d", 2 * tables.mmnmf + 1, tables.mmnmf + 1, errmes);
  EXPECT_EQ(tables.mmnmf, 5);
  EXPECT_EQ(tables.mfdomain.size(), 5);
  EXPECT_EQ(tables.mfdomain(1), 1);
  EXPECT_EQ(tables.mfneededformzorkv(2), "g");
  EXPECT_EQ(tables.mfvalueschecked(2), "x");
  EXPECT_EQ(tables.mfskippos(2), 12);  // the grower leaves the program side alone
  // Re-allocating the table keeps its rows but renews the skip positions.
  wnmzcom1::mzallmf("d", 3, errmes);
  EXPECT_EQ(tables.mmnmf, 5);
  EXPECT_EQ(tables.mfskippos.size(), 5);
  EXPECT_EQ(tables.mfskippos(2), -1);
  EXPECT_EQ(tables.mfcodomain(2), 4);
  // "dnc" re-makes the table without copying, so the old rows come back as 0 and blank.
  wnmzcom1::wnalmf("dnc", 6, 6, errmes);
  EXPECT_EQ(tables.mfdomain(1), 0);
  EXPECT_EQ(tables.mfneededformzorkv(2), " ");
}

TEST_F(MappingTables, ValuesStoreKeepsEntriesInUse) {
  wnmzcom1::mzallmfval("p", 0, errmes);
  EXPECT_EQ(tables.dimmfvaluesarray, 1);
  EXPECT_EQ(tables.mfvaluesarray(1), -1);
  EXPECT_EQ(tables.topmfvaluesarray, 0);
  wnmzcom1::mzallmfval("d", 6, errmes);
  for (int32_t i = 1; i <= 6; ++i) tables.mfvaluesarray(i) = 10 * i;
  // Only the first 4 of the 6 values count as in use. Entries 5 and 6 hold 50 and 60 at this
  // point, yet they read -1 after the store is re-made.
  tables.topmfvaluesarray = 4;
  wnmzcom1::mzallmfval("d", 10, errmes);
  EXPECT_EQ(tables.dimmfvaluesarray, 10);
  EXPECT_EQ(tables.topmfvaluesarray, 4);
  for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(tables.mfvaluesarray(i), 10 * i);
  for (int32_t i = 5; i <= 10; ++i) EXPECT_EQ(tables.mfvaluesarray(i), -1);
}

TEST_F(MappingTables, ValuesStoreSmallerThanInUseCopiesOnlyWhatFits) {
  wnmzcom1::mzallmfval("p", 8, errmes);
  for (int32_t i = 1; i <= 8; ++i) tables.mfvaluesarray(i) = i;
  tables.topmfvaluesarray = 8;
  // Unlike the table, the store can shrink. Three of the 8 values fit, so the count in use drops
  // to 3 as well and does not point past the end.
  wnmzcom1::mzallmfval("d", 3, errmes);
  EXPECT_EQ(tables.dimmfvaluesarray, 3);
  ASSERT_EQ(tables.mfvaluesarray.size(), 3);
  EXPECT_EQ(tables.mfvaluesarray(3), 3);
  EXPECT_EQ(tables.topmfvaluesarray, 3);
}

TEST_F(MappingTables, MappingAllocatorStops) {
  struct stop_case {
    const char* what;
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
    void (*call)(std::string&);
    // The routine the stop must name. A failure while making or re-making the table is reported
    // under WNALMF even when mzallmf was called, but a word that mzallmf itself rejects is
    // reported under MZALLMF.
    const char* rname;
    stop_kind kind;
  };
  const stop_case cases[] = {
      {"table twice", [](std::string& e) { wnmzcom1::mzallmf("p", 2, e); wnmzcom1::mzallmf("p", 2, e); }, "WNALMF",
       stop_kind::alloc},
      {"table d first", [](std::string& e) { wnmzcom1::mzallmf("d", 2, e); }, "WNALMF", stop_kind::dealloc},
      {"table bad word", [](std::string& e) { wnmzcom1::wnalmf("e", 2, 2, e); }, "WNALMF", stop_kind::internal},
      {"dnc is no word of mzallmf", [](std::string& e) { wnmzcom1::mzallmf("p", 2, e); wnmzcom1::mzallmf("dnc", 9, e); },
       "MZALLMF", stop_kind::internal},
      {"store twice", [](std::string& e) { wnmzcom1::mzallmfval("p", 2, e); wnmzcom1::mzallmfval("p", 2, e); },
       "MZALLMFVAL", stop_kind::alloc},
      {"store d first", [](std::string& e) { wnmzcom1::mzallmfval("d", 2, e); }, "MZALLMFVAL", stop_kind::dealloc},
      {"store bad word", [](std::string& e) { wnmzcom1::mzallmfval("dnc", 2, e); }, "MZALLMFVAL",
       stop_kind::internal},
      {"table too large for memory", [](std::string& e) {
         // The low ceiling makes 100000 rows fail as an allocation error without using up real
         // memory.
         model_tables::set_allocation_ceiling_for_tests(4096);
         wnmzcom1::mzallmf("p", 100000, e);
       }, "WNALMF", stop_kind::alloc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from startup state; otherwise tables made by one row would turn the next
    // row's first "p" into a second allocation.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    std::string e = "E-allocating";
    expect_table_stop([&] { c.call(e); }, c.rname, c.kind);
  }
}

}  // namespace
