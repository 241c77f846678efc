// Read, write, display, transfer and logical-file tables: the main program's allocation
// sequence, the re-allocating allocators, and the checks made while the table file's
// write and read rows are taken in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "core/fixed_field.h"
#include "model_tables/wnmzcom1.h"

using testing::HasSubstr;

namespace {

// Runs the allocators of the statement tables in the order the main program uses. The reference
// and the routines work on the same global tables, so a test can set counts and rows directly and
// then call the check that reads them.
class DataStatementTables : public kopa_test::run_state {
 protected:
  wnmzcom1_t& tables = wnmzcom1::tables;
  std::string errmes = "E-allocating";

  // The main program's sequence for a model with the given counts and extra statements.
  void allocate_all(int32_t nwr, int32_t ntr, int32_t nrd, int32_t nds, int32_t nfl, int32_t exfl = 0) {
    // A count of 0 becomes 1, so each table has at least one row even when the model has no such
    // statement.
    wnmzcom1::mzalwr(std::max(nwr, 1), errmes);
    wnmzcom1::alltr(std::max(ntr, 1), errmes);
    wnmzcom1::mzalrd(std::max(nrd, 1), errmes);
    wnmzcom1::mzalds(std::max(nds, 1), errmes);
    // With 2 files and 1 extra file this asks for 2 + 1 + 3 = 6 rows.
    wnmzcom1::allfl(std::max(nfl + exfl + 3, 1), errmes);
  }
};

// The bracket after the routine name closes the match, so a longer name that merely begins with
// the same letters does not pass.
void expect_stop_in(const kopa_test::outcome& r, const std::string& rname, int exit_code, std::string_view text) {
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, exit_code);
  EXPECT_THAT(r.out, HasSubstr("ROUTINE:" + rname + ")")) << r.out;
  EXPECT_THAT(r.out, HasSubstr(text)) << r.out;
}

// The model has no transfers and no reads, yet their tables must exist with one row. The columns
// of the parser's side must stay unallocated after this sequence.
TEST_F(DataStatementTables, ProgramSideAllocationOfAModelWithoutReads) {
  allocate_all(2, 0, 0, 1, 2, 1);
  EXPECT_EQ(tables.mmnwr, 2);
  EXPECT_EQ(tables.wrarg.rows(), 2);
  EXPECT_EQ(tables.numcvwritetable.size(), 2);
  EXPECT_FALSE(tables.wrsm.allocated());  // parser side
  EXPECT_EQ(tables.mmntr, 1);
  EXPECT_EQ(tables.trifheaderexists.size(), 1);
  EXPECT_EQ(tables.mmnrd, 1);
  EXPECT_EQ(tables.rddrls.size(), 1);
  EXPECT_EQ(tables.rddrls(1), 0);
  EXPECT_EQ(tables.rdtxor.size(), 1);
  EXPECT_FALSE(tables.rdastp.allocated());
  EXPECT_EQ(tables.mmnds, 1);
  EXPECT_EQ(tables.dsseteltisin.rows(), 1);
  EXPECT_FALSE(tables.dssm.allocated());
  // Room for the model's files, the extra files and three more; "FLUS" has one row more
  // than there are files.
  EXPECT_EQ(tables.mmnfl, 6);
  EXPECT_GE(tables.fludst.size(), 2 + 1);
  EXPECT_EQ(tables.afn.rows(), 6);
  EXPECT_EQ(tables.afn.extent(), 9);
  EXPECT_EQ(tables.afn(9, 6), std::string(512, ' '));
  EXPECT_EQ(tables.afs(1, 1), " ");
  for (int64_t f = 1; f <= 6; ++f) {
    EXPECT_EQ(tables.flrls(f), 0);
    EXPECT_EQ(tables.fltempcopy(f), "n");
  }
  EXPECT_EQ(tables.fludh1(1), "    ");
}

// In most of these allocators the common columns are created by an inner routine that runs first.
// The second call therefore fails there, and the stop carries the inner name, such as WNMZALRD for
// mzalrd.
TEST_F(DataStatementTables, SecondProgramSideAllocationStops) {
  allocate_all(1, 1, 1, 1, 1);
  struct stop_case {
    void (*alloc)(int32_t, std::string&);
    const char* rname;  // the allocator whose own columns fail
  };
  const stop_case cases[] = {
      {wnmzcom1::mzalwr, "WNMZALWR"}, {wnmzcom1::alltr, "WNALTR"}, {wnmzcom1::mzalrd, "WNMZALRD"},
      {wnmzcom1::mzalds, "MZALDS"},   {wnmzcom1::allfl, "WNALFL"},
  };
  for (const auto& c : cases) {
    auto r = kopa_test::run_captured([&] { c.alloc(1, errmes); });
    expect_stop_in(r, c.rname, 1, "allocate something already allocated");
  }
}

TEST_F(DataStatementTables, ProgramSidePartsStopUnderTheirOwnNames) {
  // The common part is fresh, the program-side columns are already there.
  tables.rddrls.try_allocate(1);
  auto rd = kopa_test::run_captured([&] { wnmzcom1::mzalrd(2, errmes); });
  expect_stop_in(rd, "MZALRD", 1, "allocate something already allocated");
  tables.flrls.try_allocate(1);
  auto fl = kopa_test::run_captured([&] { wnmzcom1::allfl(2, errmes); });
  expect_stop_in(fl, "ALLFL", 1, "allocate something already allocated");
}

// For these tables "d" gives fresh rows, unlike the coefficient growers, where "d" keeps the rows
// that fit. Row 2 exists before and after, so its zeros show that nothing was copied.
TEST_F(DataStatementTables, ParserAllocatorsReallocateWithoutKeepingRows) {
  wnmzcom1::wnalrd("p", 2, errmes);
  EXPECT_EQ(tables.rdsm.size(), 2);
  tables.rdarg(2, 2) = -5;
  tables.rdseteltisin(2, 2) = 4;
  tables.rdhd.set(1, "ABCD");
  wnmzcom1::wnalrd("d", 3, errmes);
  EXPECT_EQ(tables.mmnrd, 3);
  EXPECT_EQ(tables.rdarg(2, 2), 0);
  EXPECT_EQ(tables.rdhd(1), "    ");
  EXPECT_EQ(tables.rdastp.size(), 3);
  wnmzcom1::wnalwr("p", 4, errmes);
  EXPECT_EQ(tables.wrastp.size(), 4);
  wnmzcom1::wnalds("p", 2, errmes);
  EXPECT_EQ(tables.dsastp.size(), 2);
}

// The state is reset for each allocator so that none of its columns exist. Releasing them is an
// internal error with code 4, while allocating twice ends with code 1.
TEST_F(DataStatementTables, ReleaseOfUnallocatedColumnsStops) {
  for (auto* alloc : {wnmzcom1::wnalwr, wnmzcom1::wnalrd, wnmzcom1::wnalds, wnmzcom1::wnaltr}) {
    state_registry::reset_all();
    kopa_test::set_startup_store();
    auto r = kopa_test::run_captured([&] { alloc("d", 2, errmes); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.out, HasSubstr("deallocate something not allocated"));
  }
}

// Writes of type "y" and "c" add their counts and type "n" does not, so the counts 4, 2 and 5 give
// 2 + 5 = 7.
TEST_F(DataStatementTables, WriteTableEntriesAreCountedBeforeTheListIsRead) {
  allocate_all(3, 0, 0, 0, 0);
  tables.numwr = 3;
  const char* types[] = {"n", "y", "c"};
  const int32_t counts[] = {4, 2, 5};
  for (int w = 1; w <= 3; ++w) {
    tables.wrtabletype.set(w, types[w - 1]);
    tables.numcvwritetable(w) = counts[w - 1];
  }
  wnmzcom1::derive_totcvwritetable("MZRXT1", errmes);
  EXPECT_EQ(tables.totcvwritetable, 7);
  // Together beyond the fixed list of 10000 entries.
  tables.numcvwritetable(2) = 9996;
  auto big = kopa_test::run_captured([&] { wnmzcom1::derive_totcvwritetable("MZRXT1", errmes); });
  expect_stop_in(big, "MZRXT1", 1, "E-TOTCVWRITETABLE too large");
  // The earlier total is still there after the stop, so the sum is stored once it has passed the
  // test.
  EXPECT_EQ(tables.totcvwritetable, 7);
  tables.numcvwritetable(2) = 9995;
  wnmzcom1::derive_totcvwritetable("MZRXT1", errmes);
  EXPECT_EQ(tables.totcvwritetable, mmcvwritetable);
  // A sum that wraps in 32 bits is still refused.
  tables.numcvwritetable(2) = 2147483647;
  auto wrap = kopa_test::run_captured([&] { wnmzcom1::derive_totcvwritetable("MZRXT1", errmes); });
  EXPECT_TRUE(wrap.stopped);
  // Together with the 1 of row 2 the sum would be a harmless 0, so each count must be tested and
  // not just the total.
  tables.numcvwritetable(3) = -1;
  tables.numcvwritetable(2) = 1;
  auto neg = kopa_test::run_captured([&] { wnmzcom1::derive_totcvwritetable("MZRXT1", errmes); });
  expect_stop_in(neg, "MZRXT1", 1, "E-Negative NUMCVWRITETABLE");
  // Row 3 still holds -1, yet the stop names NUMWR: the number of writes is compared with the rows
  // before any row is read.
  tables.numwr = 4;  // more writes than rows
  auto over = kopa_test::run_captured([&] { wnmzcom1::derive_totcvwritetable("MZRXT1", errmes); });
  expect_stop_in(over, "MZRXT1", 1, "E-NUMWR exceeds MMNWR");
}

TEST_F(DataStatementTables, WriteObjectLetterMustBeYOrN) {
  allocate_all(2, 0, 0, 0, 0);
  wnmzcom1::wrvar_from_letter("MZRXT1", 1, "y", errmes);
  wnmzcom1::wrvar_from_letter("MZRXT1", 2, "n", errmes);
  EXPECT_TRUE(tables.wrvar(1));
  EXPECT_FALSE(tables.wrvar(2));
  // The upper-case letter and the blank show that the comparison is exact and that an empty field
  // is not taken as "n".
  for (const char* bad : {"x", "Y", " "}) {
    auto r = kopa_test::run_captured([&] { wnmzcom1::wrvar_from_letter("MZRXT1", 2, bad, errmes); });
    // For the blank letter the expected text would end in blanks; they are trimmed so that the
    // search does not depend on them.
    expect_stop_in(r, "MZRXT1", 4, fixed_field::rtrim(std::string("E-Unexpected WRTP value: ") + bad));
    EXPECT_THAT(r.out, HasSubstr("write number 2"));
  }
}

// Builds the statement groups from which the first coefficient of each read is found: a kind and a
// count for each group, and one list in which the coefficients of all groups follow one another.
class ReadCoefficients : public DataStatementTables {
 protected:
  model_tables::text_column igtp{2};
  model_tables::column<int32_t> ncsrig, csrig;
  int32_t numig = 0, tcsrig = 0;

  // Adds to numig and tcsrig without clearing them, so both must be 0 when it is called.
  void groups(std::initializer_list<std::pair<const char*, int32_t>> g) {
    igtp.try_allocate(static_cast<int64_t>(g.size()));
    ncsrig.try_allocate(static_cast<int64_t>(g.size()));
    for (const auto& [kind, n] : g) {
      igtp.set(++numig, kind);
      ncsrig(numig) = n;
      // A negative count adds nothing to the list length, which lets a test store such a count
      // without asking for a list of negative size.
      tcsrig += std::max(n, 0);
    }
    csrig.try_allocate(tcsrig);
    // Entry i holds 100 + i, so a result tells from which place in the list it was taken.
    for (int32_t i = 1; i <= tcsrig; ++i) csrig(i) = 100 + i;
  }
  void derive() { wnmzcom1::derive_rdcsn("MZRXT1", numig, igtp, ncsrig, csrig, tcsrig, tables, errmes); }
};

// Groups of every kind use up places in the list, not just the reads. "st" takes 1 and 2, the
// first "rd" takes 3, "fm" takes 4 to 6, and the second "rd" begins at 7.
TEST_F(ReadCoefficients, FirstCoefficientOfEachReadGroup) {
  allocate_all(0, 0, 2, 0, 0);
  tables.numrd = 2;
  groups({{"st", 2}, {"rd", 1}, {"fm", 3}, {"rd", 2}});
  derive();
  EXPECT_EQ(tables.rdcsn(1), 103);  // csrig(3)
  EXPECT_EQ(tables.rdcsn(2), 107);  // csrig(7)
}

TEST_F(ReadCoefficients, MalformedGroupsStopBeforeAnythingIsWritten) {
  struct bad_case {
    std::initializer_list<std::pair<const char*, int32_t>> g;
    int32_t numrd;
    // Makes the stated length shorter than the sum of the counts: two groups of 2 fill 4 entries,
    // and a cut of 1 leaves 3.
    int32_t cut_tcsrig;  // entries taken off the filled length
    const char* text;
  };
  const bad_case cases[] = {
      {{{"rd", 1}, {"rd", 0}}, 2, 0, "E-READ statement names no coefficient"},
      {{{"rd", 1}, {"rd", 1}}, 1, 0, "E-More READ statements than NUMRD"},
      {{{"st", 2}, {"rd", 2}}, 1, 1, "E-NCSRIG total exceeds TCSRIG"},
      {{{"rd", 1}, {"fm", -3}}, 1, 0, "E-Negative NCSRIG"},
  };
  for (const auto& c : cases) {
    state_registry::reset_all();
    kopa_test::set_startup_store();
    // These columns and counters belong to the fixture and not to the global store, so they are
    // cleared by hand; otherwise groups() would go on counting from the case before.
    igtp = model_tables::text_column(2);
    ncsrig = {};
    csrig = {};
    numig = tcsrig = 0;
    allocate_all(0, 0, 2, 0, 0);
    tables.numrd = c.numrd;
    groups(c.g);
    tcsrig -= c.cut_tcsrig;
    auto r = kopa_test::run_captured([&] { derive(); });
    expect_stop_in(r, "MZRXT1", 1, c.text);
    EXPECT_EQ(tables.rdcsn(1), 0) << c.text;
  }
}

}  // namespace
