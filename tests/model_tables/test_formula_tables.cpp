// The formula table: its program-side allocator, the parser-side grower, the joined list
// of left-hand-side mapping information and the readers' views of the two flags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "core/fixed_field.h"
#include "model_tables/wnmzcom1.h"

using testing::HasSubstr;

namespace {

// tables refers to the one shared table that the wnmzcom1 routines work on, so a test sets its
// inputs and reads the results through it directly.
class FormulaTables : public kopa_test::run_state {
 protected:
  wnmzcom1_t& tables = wnmzcom1::tables;
  std::string errmes = "E-allocating formulas";
};

// With no formulas the count is 0, and the max raises the requested capacity to 1, so each column
// still has one row.
TEST_F(FormulaTables, ModelWithoutFormulasGetsCapacityOne) {
  wnmzcom1::allfm(std::max(tables.numfm, 1), errmes);
  EXPECT_EQ(tables.mmnfm, 1);
  for (int64_t n : {tables.fmtp.size(), tables.fmlscn.size(), tables.fminit.size(), tables.fmhasras.size(),
                    tables.fmhasrandom.size(), tables.fmsizelhsmapinfo.size(), tables.fmloopcontrolloopindex.size(),
                    tables.fmloopcontrolchecktype.size()})
    EXPECT_EQ(n, 1);
  EXPECT_FALSE(tables.fmlscs.allocated());  // parser-side columns stay unallocated here
  EXPECT_FALSE(tables.fmlb.allocated());
  // No formula contributes entries, so the used length is 0 while the list itself is still
  // allocated with one element.
  wnmzcom1::size_fmlhsmapinfo("MZRXT1", errmes);
  EXPECT_EQ(tables.topfmlhsmapinfo, 0);
  EXPECT_EQ(tables.dimfmlhsmapinfo, 1);
  EXPECT_EQ(tables.fmlhsmapinfo.size(), 1);
}

// The same size is asked for twice, so the stop comes from the table being allocated already, not
// from a changed capacity. run_captured hands back the stop's output and exit code for checking.
TEST_F(FormulaTables, SecondAllfmStops) {
  wnmzcom1::allfm(3, errmes);
  auto r = kopa_test::run_captured([&] { wnmzcom1::allfm(3, errmes); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("allocate something already allocated"));
  EXPECT_THAT(r.out, HasSubstr("ROUTINE:ALLFM"));
}

TEST_F(FormulaTables, LhsMapInfoIsSizedFromTheFormulas) {
  wnmzcom1::allfm(4, errmes);
  // allfm sets the capacity, not the count, so the count is set by hand: three formulas in four
  // rows. The sizing then adds 2 + 0 + 5 = 7.
  tables.numfm = 3;
  tables.fmsizelhsmapinfo(1) = 2;
  tables.fmsizelhsmapinfo(2) = 0;
  tables.fmsizelhsmapinfo(3) = 5;
  tables.fmsizelhsmapinfo(4) = 100;  // above the count: not counted
  wnmzcom1::size_fmlhsmapinfo("MZRXT1", errmes);
  EXPECT_EQ(tables.topfmlhsmapinfo, 7);
  EXPECT_EQ(tables.dimfmlhsmapinfo, 7);
  EXPECT_EQ(tables.fmlhsmapinfo.size(), 7);
  // A second sizing finds the list allocated.
  auto r = kopa_test::run_captured([&] { wnmzcom1::size_fmlhsmapinfo("MZRXT1", errmes); });
  // The first argument of size_fmlhsmapinfo is the routine name the stop reports.
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("ROUTINE:MZRXT1"));
}

TEST_F(FormulaTables, BadLhsMapInfoSizesStopBeforeAllocating) {
  struct bad_case {
    int32_t numfm;
    std::vector<int32_t> sizes;
    const char* message;
  };
  // The first sum is 2147484000, which is 353 above the largest 32-bit integer. In the second the
  // sum would be a harmless 2, so it is the negative entry itself that must be refused. The third
  // claims five formulas in a table of two rows.
  const bad_case cases[] = {
      {2, {2147483000, 1000}, "E-FMLHSMAPINFO too large"},  // sum passes 2^31 - 1
      {2, {3, -1}, "E-FMLHSMAPINFO too large"},
      {5, {1, 1}, "E-NUMFM exceeds MMNFM"},  // more formulas than rows
  };
  for (const auto& c : cases) {
    // Each case needs an unallocated table, since a second allfm stops; the reset also discards
    // the startup store, which is set again before allocating.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    wnmzcom1::allfm(static_cast<int32_t>(c.sizes.size()), errmes);
    tables.numfm = c.numfm;
    for (size_t i = 0; i < c.sizes.size(); ++i) tables.fmsizelhsmapinfo(static_cast<int64_t>(i) + 1) = c.sizes[i];
    auto r = kopa_test::run_captured([&] { wnmzcom1::size_fmlhsmapinfo("MZRXT1", errmes); });
    EXPECT_TRUE(r.stopped) << c.message;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.out, HasSubstr(c.message)) << r.out;
    // The sizes are checked before the list is allocated, so a refused sizing leaves it untouched.
    EXPECT_FALSE(tables.fmlhsmapinfo.allocated());
  }
}

TEST_F(FormulaTables, RasTakesCapitalYRandomDoesNot) {
  wnmzcom1::allfm(3, errmes);
  // Rows count from 1 and this array from 0, hence the i - 1 below. Both flags get the same
  // letters, so row 2 with its capital Y is the only one where the two readers differ.
  const char* letters[] = {"y", "Y", "n"};
  for (int i = 1; i <= 3; ++i) {
    tables.fmhasras.set(i, letters[i - 1]);
    tables.fmhasrandom.set(i, letters[i - 1]);
  }
  EXPECT_TRUE(wnmzcom1::fm_has_ras(1));
  EXPECT_TRUE(wnmzcom1::fm_has_ras(2));
  EXPECT_FALSE(wnmzcom1::fm_has_ras(3));
  EXPECT_TRUE(wnmzcom1::fm_has_random(1));
  EXPECT_FALSE(wnmzcom1::fm_has_random(2));
  EXPECT_FALSE(wnmzcom1::fm_has_random(3));
}

TEST_F(FormulaTables, ParserGrowerKeepsRowsAndFallsBack) {
  // The arguments after the action are the desired and the minimum number of rows. Unlike allfm,
  // this routine also allocates the parser-side columns, such as the labels used below.
  wnmzcom1::wnalfm("p", 2, 1, errmes);
  EXPECT_EQ(tables.mmnfm, 2);
  EXPECT_EQ(tables.fminitwrudvlongname.size(), 2);
  // Marks a text, a logical and an integer column, so that the later calls show rows surviving in
  // each kind.
  tables.fmlb.set(2, "a label");
  tables.fmsm(2) = true;
  tables.fmlscn(1) = 9;
  wnmzcom1::wnalfm("d", 5, 2, errmes);
  EXPECT_EQ(tables.mmnfm, 5);
  EXPECT_EQ(fixed_field::rtrim(tables.fmlb(2)), "a label");
  EXPECT_TRUE(tables.fmsm(2));
  EXPECT_EQ(tables.fmlscn(1), 9);
  EXPECT_EQ(tables.fmloopcontrolloopigno.size(), 5);
  // DESVAL beyond memory: "d" falls back to MINVAL and still keeps the rows.
  model_tables::set_allocation_ceiling_for_tests(1 << 20);
  // 100000 rows do not fit under the ceiling just set, so the table gets the minimum of 6.
  wnmzcom1::wnalfm("d", 100000, 6, errmes);
  EXPECT_EQ(tables.mmnfm, 6);
  EXPECT_EQ(tables.fmlscn(1), 9);
  // The ceiling is global to the allocator, so it is put back before the next calls.
  model_tables::set_allocation_ceiling_for_tests(0);
  // Asked to shrink with "d": the rows that fit are kept, nothing is copied past the end.
  wnmzcom1::wnalfm("d", 3, 3, errmes);
  EXPECT_EQ(tables.fmlscn.size(), 3);
  EXPECT_EQ(tables.fmlscn(1), 9);
  EXPECT_TRUE(tables.fmsm(2));
  // "dnc" resizes without keeping the rows: the 9 in row 1 is gone and reads 0.
  wnmzcom1::wnalfm("dnc", 4, 4, errmes);
  EXPECT_EQ(tables.fmlscn(1), 0);
  // An unknown action stops with exit code 4, not the 1 of the allocation and size stops above.
  auto r = kopa_test::run_captured([&] { wnmzcom1::wnalfm("x", 4, 4, errmes); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.out, HasSubstr("E-Unexpected ACTION"));
  EXPECT_THAT(r.out, HasSubstr("WNALFM"));
}

}  // namespace
