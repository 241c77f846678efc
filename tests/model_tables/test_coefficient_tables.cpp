// The coefficient table: its allocators and growers, component positions, the argument-set
// list and the interpreter's string pool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "coefficient_fixture.h"
#include "model_tables/coefficient_sizes.h"

using testing::HasSubstr;

namespace {

using kopa_test::run_captured;
auto& T() { return wnmzcom1::tables; }

// Tests of the allocators, which take an action: "p" creates the columns, "d" makes them anew and
// keeps the rows that fit, "dnc" makes them anew without keeping any. Creating twice or releasing
// what was never created stops the program, so tests that need both start from a reset state.
class CoefficientTables : public kopa_test::coefficient_model {};

// A single row is enough to see the start value of each column. The size -1 means not yet known,
// which keeps it apart from a coefficient of size 0.
TEST_F(CoefficientTables, AllcsCreatesEveryColumnWithItsStartValues) {
  wnmzcom1::allcs(1, "E-allcs");
  EXPECT_EQ(T().mmncs, 1);
  EXPECT_EQ(T().cssize(1), -1);
  EXPECT_FALSE(T().csisallocated(1));
  EXPECT_FALSE(T().csucisallocated(1));
  EXPECT_EQ(T().cschwkst(1), 0);
  EXPECT_FALSE(T().csow(1));
  // The work starts have one row more than there are coefficients, as the end position is kept
  // too.
  EXPECT_EQ(T().ucwkst.size(), 2);
  EXPECT_EQ(T().csdim.rows(), 1);
  EXPECT_EQ(T().csmult.rows(), 1);
  EXPECT_FALSE(T().kvsinglevectargetarr(1).vector.allocated());
  EXPECT_FALSE(T().kvucdoublevectargetarr(1).vector.allocated());
  EXPECT_EQ(T().csnam(1), std::string(12, ' '));

  // A second allocation without freeing stops under the routine's name (class 24200).
  const auto r = run_captured([] { wnmzcom1::allcs(1, "E-again"); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("WNMZALCS"));
}

// Zero rows must still leave the columns allocated, because allocated with size 0 and not
// allocated are different states to the routines that release them. The starts column keeps its
// one extra row.
TEST_F(CoefficientTables, AllcsWithZeroRowsMakesAnEmptyTable) {
  wnmzcom1::allcs(0, "E-allcs");
  EXPECT_EQ(T().mmncs, 0);
  EXPECT_TRUE(T().cssize.allocated());
  EXPECT_EQ(T().cssize.size(), 0);
  EXPECT_EQ(T().ucwkst.size(), 1);
}

// The length of the argument list is kept in a variable apart from the list itself, and the two
// must agree after allocation.
TEST_F(CoefficientTables, AllcssRecordsTheCapacityOfTheArgumentList) {
  wnmzcom1::allcss(9, "E-allcss");
  EXPECT_EQ(kvinc1.dcsstn, 9);
  EXPECT_EQ(T().csstn.size(), 9);
  const auto r = run_captured([] { wnmzcom1::allcss(3, "E-allcss again"); });
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("ALLCSS"));
}

TEST_F(CoefficientTables, SharedColumnsGrowKeepingRowsAndCsowStartsFalse) {
  std::string errmes = "E-grow";
  wnmzcom1::wnmzalcs("p", 2, errmes);
  T().csnam.set(1, "PRICE");
  T().csnind(2) = 3;
  // Both old rows are set to true, so a false in rows 3 and 4 after the growth comes from the
  // start value of new rows.
  T().csow(1) = true;
  T().csow(2) = true;
  wnmzcom1::wnmzalcs("d", 4, errmes);
  EXPECT_EQ(T().mmncs, 4);
  // Names are held at a fixed width of 12, so the five letters come back with seven blanks behind
  // them.
  EXPECT_EQ(T().csnam(1), "PRICE       ");
  EXPECT_EQ(T().csnind(2), 3);
  EXPECT_TRUE(T().csow(1));
  EXPECT_FALSE(T().csow(3));
  EXPECT_FALSE(T().csow(4));

  // Rows 1 to 3 would fit, yet "dnc" drops their contents and leaves start values.
  wnmzcom1::wnmzalcs("dnc", 3, errmes);
  EXPECT_EQ(T().mmncs, 3);
  EXPECT_EQ(T().csnam(1), std::string(12, ' '));
  EXPECT_FALSE(T().csow(1));
}

// Going from 5 rows to 2, the copy must end at the smaller size, or it would write past the new
// columns. Both a shared column and one of the parser's own are followed.
TEST_F(CoefficientTables, ShrinkingWithDKeepsOnlyTheRowsThatFit) {
  std::string errmes = "E-grow";
  wnmzcom1::wnalcs("p", 5, 1, errmes);
  for (int32_t i = 1; i <= 5; ++i) {
    T().csnind(i) = i;
    T().cslsbn(i) = 10 * i;
  }
  wnmzcom1::wnalcs("d", 2, 1, errmes);
  ASSERT_EQ(T().mmncs, 2);
  EXPECT_EQ(T().csnind.size(), 2);
  EXPECT_EQ(T().cslsbn.size(), 2);
  EXPECT_EQ(T().csnind(2), 2);
  EXPECT_EQ(T().cslsbn(2), 20);
}

// The parser's grower handles the shared columns and then its own. Row 1 keeps its true and its 7,
// while the added rows of cssm start as false.
TEST_F(CoefficientTables, ParserGrowerKeepsItsOwnColumnsAndClearsCssm) {
  std::string errmes = "E-grow";
  wnmzcom1::wnalcs("p", 1, 1, errmes);
  EXPECT_FALSE(T().cssm(1));
  T().cslmdn(1) = 7;
  T().cssm(1) = true;
  wnmzcom1::wnalcs("d", 3, 1, errmes);
  EXPECT_EQ(T().cslmdn(1), 7);
  EXPECT_TRUE(T().cssm(1));
  EXPECT_FALSE(T().cssm(3));
  EXPECT_EQ(T().cslsbn.size(), 3);
}

TEST_F(CoefficientTables, GrowerProtocolStops) {
  struct row { const char* action; bool allocate_first; const char* expect; };
  for (const row& c : {row{"x", true, "E-Unexpected ACTION"}, row{"d", false, "deallocate something not allocated"},
                       row{"p", true, "WNMZALCS"}}) {
    SCOPED_TRACE(c.action);
    // Each row needs its own starting state, as "d" must meet columns that were never created and
    // "p" columns that already exist.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    std::string errmes = "E-grow";
    if (c.allocate_first) wnmzcom1::wnmzalcs("p", 2, errmes);
    const auto r = run_captured([&] { wnmzcom1::wnmzalcs(c.action, 3, errmes); });
    EXPECT_TRUE(r.stopped);
    EXPECT_THAT(r.out, HasSubstr(c.expect)) << r.out;
  }
}

// The first argument runs fastest: the position is 1 plus the sum of (argument - 1) times stride.
// For CUBE with strides 1, 3 and 12, (2, 3, 1) gives 1 + 1 + 6 + 0 = 8, and (3, 4, 5) gives 1 + 2
// + 9 + 48 = 60, its last element.
TEST_F(CoefficientTables, ComponentPositionIsColumnMajor) {
  sets({3, 4, 5, 2});
  coefficients({{"SCALAR", 'r', {}}, {"VEC", 'r', {2}}, {"CUBE", 'r', {1, 2, 3}}});
  std::string errmes = "E-x";
  // This call fills the dimensions and strides of each coefficient, so it comes before any
  // position is asked for.
  for (int32_t c = 1; c <= 3; ++c) wnmzcom1::all1kvvec("p", true, false, c, errmes);
  struct row { int32_t c; std::array<int32_t, 7> args; int64_t pos; };
  // The 9s stand in places beyond the coefficient's arguments. No set here has 9 elements, so a
  // routine that used them would give a different position.
  for (const row& r : {row{1, {9, 9, 9, 9, 9, 9, 9}, 1}, row{2, {4, 9, 9, 9, 9, 9, 9}, 4},
                       row{3, {1, 1, 1, 9, 9, 9, 9}, 1}, row{3, {2, 3, 1, 0, 0, 0, 0}, 8},
                       row{3, {3, 4, 5, 9, 9, 9, 9}, 60}}) {
    int64_t pos = -7;
    wnmzcom1::csarrpos(r.c, r.args, pos, errmes);
    EXPECT_EQ(pos, r.pos) << "coefficient " << r.c;
  }
  // A negative argument count leaves the position as it was.
  T().csnind(1) = -1;
  int64_t pos = -7;
  wnmzcom1::csarrpos(1, {1, 1, 1, 1, 1, 1, 1}, pos, errmes);
  EXPECT_EQ(pos, -7);
}

TEST_F(CoefficientTables, StringPoolGrowsKeepingTheCharactersInUse) {
  std::string errmes = "E-pool";
  ASSERT_TRUE(T().kvstrwork.try_allocate(4));
  T().dimkvstrwork = 4;
  T().kvstrwork.data() = {'a', 'b', 'c', 'd'};
  // Three of the four characters are in use, so the 'd' has no claim to survive and the comparison
  // covers the first three.
  T().topkvstrwork = 3;
  wnmzcom1::incsizekvstrwork(10, errmes);
  EXPECT_EQ(T().dimkvstrwork, 10);
  EXPECT_EQ(T().kvstrwork.size(), 10);
  EXPECT_EQ(std::string(T().kvstrwork.data().begin(), T().kvstrwork.data().begin() + 3), "abc");
  EXPECT_EQ(T().topkvstrwork, 3);

  // A size below the characters in use keeps only those that fit.
  wnmzcom1::incsizekvstrwork(2, errmes);
  EXPECT_EQ(T().kvstrwork.size(), 2);
  // The count in use has to drop along with the size, or it would point past the end of the pool.
  EXPECT_EQ(T().topkvstrwork, 2);
  EXPECT_EQ(std::string(T().kvstrwork.data().begin(), T().kvstrwork.data().end()), "ab");
}

// Growing releases the old pool on the way, so with no pool the stop comes from that release and
// not from the new allocation.
TEST_F(CoefficientTables, StringPoolThatDoesNotExistCannotGrow) {
  std::string errmes = "E-pool";
  const auto r = run_captured([&] { wnmzcom1::incsizekvstrwork(10, errmes); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);  // the deallocation handler reports an internal error
  EXPECT_THAT(r.out, HasSubstr("deallocate something not allocated")) << r.out;
}

}  // namespace
