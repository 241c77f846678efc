// The allocation protocol shared by the model-table allocators.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "core/table_columns.h"

using testing::HasSubstr;

using namespace model_tables;

namespace {

// Exercises the helpers that allocate model-table columns: alloc_once, grow, reallocate and
// program_side. They take an action word and act on several columns together. "p" makes the first
// allocation and "d" replaces an existing one, and grow also takes "dnc". Rows survive only when
// grow is called with "d". The tests use local columns, so a test that goes on after a stop has to
// renew both the shared state and its own columns.
class TableColumns : public kopa_test::run_state {};

TEST_F(TableColumns, AllocOnceStopsWhenAlreadyAllocated) {
  column<int32_t> a;
  text_column t(4);
  std::string errmes = "E-while allocating";
  // One call allocates columns of different types with the same number of rows.
  alloc_once("ALLXX", errmes, 3, a, t);
  EXPECT_EQ(a.size(), 3);
  EXPECT_EQ(t(2), "    ");
  t.set(1, "abcdef");
  EXPECT_EQ(t(1), "abcd");
  auto r = kopa_test::run_captured([&] { alloc_once("ALLXX", errmes, 3, a); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("ALLXX"));
}

TEST_F(TableColumns, GrowKeepsRowsWithDAndDiscardsWithDnc) {
  column<int32_t> a;
  // The 7 is the fixed first dimension; rows are the second, so b(7, 2) is the last entry of row
  // 2.
  column2<int32_t> b(7);
  int32_t cap = 0;
  std::string errmes = "E-grow";
  grow("WNALXX", "p", 2, 1, cap, errmes, a, b);
  a(1) = 11;
  a(2) = 22;
  b(7, 2) = 72;
  // Blanks after the action word do not matter: "d  " acts as "d".
  grow("WNALXX", "d  ", 5, 3, cap, errmes, a, b);
  EXPECT_EQ(cap, 5);
  EXPECT_EQ(a(1), 11);
  EXPECT_EQ(a(2), 22);
  EXPECT_EQ(b(7, 2), 72);
  EXPECT_EQ(b.rows(), 5);
  grow("WNALXX", "dnc", 6, 6, cap, errmes, a, b);
  EXPECT_EQ(a(1), 0);
}

// Fixed-width text in one block: rows cut or blank-padded, a row copied onto another of the
// same column, rows kept when it grows with "d", its size counted against the ceiling.
TEST_F(TableColumns, FixedTextRowsInOneBlock) {
  fixed_text_column t(4);
  int32_t cap = 0;
  std::string errmes = "E-grow";
  grow("MZRAXX", "p", 3, 3, cap, errmes, t);
  EXPECT_EQ(t.size(), 3);
  EXPECT_EQ(t(3), "    ");
  t.set(1, "abcdef");
  t.set(2, "xy");
  EXPECT_EQ(t(1), "abcd");
  EXPECT_EQ(t(2), "xy  ");
  t.set(3, t(1));
  t.set(1, t(2));
  // Copying a row onto itself must leave it as it was.
  t.set(2, t(2));
  EXPECT_EQ(t(1), "xy  ");
  EXPECT_EQ(t(2), "xy  ");
  EXPECT_EQ(t(3), "abcd");
  t.set(2, "");
  EXPECT_EQ(t(2), "    ");
  grow("MZRAXX", "d", 6, 6, cap, errmes, t);
  EXPECT_EQ(t.size(), 6);
  EXPECT_EQ(t(1), "xy  ");
  EXPECT_EQ(t(3), "abcd");
  EXPECT_EQ(t(6), "    ");
  set_allocation_ceiling_for_tests(100);
  fixed_text_column u(10);
  // Ten rows of 10 bytes meet the ceiling of 100 exactly and are allowed; eleven need 110 and are
  // refused, which leaves the column unallocated.
  EXPECT_TRUE(u.try_allocate(10));
  u.release();
  EXPECT_FALSE(u.try_allocate(11));
  EXPECT_FALSE(u.allocated());
}

TEST_F(TableColumns, GrowFailuresAndActionWords) {
  column<double> a;
  int32_t cap = 0;
  std::string errmes = "E-grow";
  // "d" with nothing allocated has nothing to free.
  auto s = kopa_test::run_captured([&] { grow("WNALXX", "d", 4, 4, cap, errmes, a); });
  EXPECT_TRUE(s.stopped);
  EXPECT_THAT(s.out, HasSubstr("deallocate something not allocated"));
  state_registry::reset_all();
  kopa_test::set_startup_store();
  // The registry reset does not reach local variables, so the column and its capacity are renewed
  // by hand.
  a = column<double>();
  cap = 0;
  auto bad = kopa_test::run_captured([&] { grow("WNALXX", "x", 4, 4, cap, errmes, a); });
  EXPECT_TRUE(bad.stopped);
  EXPECT_EQ(bad.exit_code, 4);
  EXPECT_THAT(bad.out, HasSubstr("Unexpected ACTION"));
  // A desired size that does not fit falls back to the minimum with "d", stops with "p".
  state_registry::reset_all();
  kopa_test::set_startup_store();
  set_allocation_ceiling_for_tests(800);
  column<double> c;
  cap = 0;
  grow("WNALXX", "p", 10, 10, cap, errmes, c);
  c(10) = 1.5;
  // 1000 doubles need 8000 bytes, above the ceiling of 800, so grow settles for 50 rows, which
  // take 400. Row 10 is still carried over.
  grow("WNALXX", "d", 1000, 50, cap, errmes, c);
  EXPECT_EQ(cap, 50);
  EXPECT_EQ(c(10), 1.5);
  column<double> e;
  int32_t cap2 = 0;
  // The minimum of 5 rows would need only 40 bytes, yet "p" does not fall back to it.
  auto p = kopa_test::run_captured([&] { grow("WNALXX", "p", 1000, 5, cap2, errmes, e); });
  EXPECT_TRUE(p.stopped);
}

TEST_F(TableColumns, ReallocateKeepsNothingAndProgramSideChecksTheWord) {
  column<int32_t> a;
  int32_t cap = 0;
  std::string errmes = "E-re";
  reallocate("WNALWR", "p", 3, cap, errmes, a);
  a(3) = 7;
  reallocate("WNALWR", "d", 4, cap, errmes, a);
  EXPECT_EQ(cap, 4);
  // The new columns start from zero, so the 7 is gone even though "d" was used, unlike with grow.
  EXPECT_EQ(a(3), 0);
  column<int32_t> b;
  program_side("ALLST", "p", 2, errmes, b);
  program_side("ALLST", "d", 5, errmes, b);
  EXPECT_EQ(b.size(), 5);
  // "dnc" is a valid word for grow, but program_side accepts only "p" and "d" of the three.
  auto r = kopa_test::run_captured([&] { program_side("ALLST", "dnc", 5, errmes, b); });
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("Unexpected ACTION"));
}

}  // namespace
