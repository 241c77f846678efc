// The simulation work arrays of the condensed system: their allocators and deallocators,
// and the memory sharing that parks a family in its work file and reads it back.
#include <gmock/gmock.h>

#include <numeric>
#include <string>
#include <vector>

#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "command_file/sim_settings.h"
#include "core/unit_io.h"
#include "simulation/simulation_arrays.h"

using testing::HasSubstr;

namespace {

using namespace kvinc5_alloc;
using namespace kvinc5_memory;

// Each test sets the sizes and switches it needs in the shared state kvinc5 and mzmemwf, calls an
// allocator, then checks sizes, starting values or what comes back from a work file. That state is
// global, so a test that needs several sizes resets it between them, and later checks in a test
// build on whatever the earlier ones left allocated.
class SimulationArrays : public kopa_test::run_state_in_dir {
 protected:
  SimulationArrays() : run_state_in_dir("simulation") {}
  std::string errmes = std::string(70, ' ');

  // Opens the work file `name` on `unit` for sequential unformatted records.
  void open_work_file(int32_t unit, const char* name) {
    // The parking tests open the file themselves and then put the same unit number into mzmemwf,
    // so the two numbers must agree.
    unit_io::open_options o;
    o.status = "replace";
    o.form = "unformatted";
    std::string msg;
    // A failed ASSERT leaves only this helper, not the test that called it; the test then runs on
    // with the unit not open.
    ASSERT_EQ(unit_io::open(unit, (dir_ / name).string(), o, msg), 0) << msg;
  }
  template <class C>
  static void count_up(C& c, float from) {
    // Consecutive values make every element of an array different, so a shifted or swapped element
    // shows up when a saved copy is compared.
    std::iota(c.data().begin(), c.data().end(), from);
  }
};

TEST_F(SimulationArrays, ColumnArraysHoldOneColumnPointerMoreThanColumns) {
  kvinc5.mmsbt = 2;
  struct row {
    int32_t n;
    int64_t colptr, per_column, shenv;
  };
  // With mmsbt 2, shenv holds mmsbt + 1 = 3 entries per column, so 4 columns give 12. colptr holds
  // n + 1, so it has one entry even when there are no columns and everything else is empty.
  for (const row w : {row{0, 1, 0, 0}, row{1, 2, 1, 3}, row{4, 5, 4, 12}}) {
    SCOPED_TRACE(w.n);
    // allmnc stops if its arrays are still allocated, so each size starts from a fresh state. The
    // reset also covers the settings, which is why mmsbt is set again before the call.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    kvinc5.mmsbt = 2;
    allmnc(w.n, errmes);
    EXPECT_EQ(kvinc5.mmncol, w.n);
    EXPECT_EQ(kvinc5.colptr.size(), w.colptr);
    EXPECT_EQ(kvinc5.shenv.size(), w.shenv);
    for (const auto* c : {&kvinc5.xshock, &kvinc5.xshoc2, &kvinc5.xshoc3, &kvinc5.cpfsol})
      EXPECT_EQ(c->size(), w.per_column);
    for (const auto* c : {&kvinc5.env, &kvinc5.bgset1, &kvinc5.sbset1, &kvinc5.cpxnap, &kvinc5.cpshap})
      EXPECT_EQ(c->size(), w.per_column);
    EXPECT_EQ(kvinc5.lhsmap.size(), w.per_column);
    // The starting values: lhsmap and cpfsol 0, cpxnap and cpshap blank.
    for (int64_t i = 1; i <= w.per_column; ++i) {
      EXPECT_EQ(kvinc5.lhsmap(i), 0);
      EXPECT_EQ(kvinc5.cpfsol(i), 0.0f);
      EXPECT_EQ(kvinc5.cpxnap(i), " ");
      EXPECT_EQ(kvinc5.cpshap(i), " ");
    }
  }
  // The last column's end goes into the extra entry.
  kvinc5.colptr(5) = 99;
  // The arrays are still those of the last row, 4 columns, so entry 5 is the extra one. The stop
  // below relies on the same leftover allocation.
  EXPECT_EQ(kvinc5.colptr(5), 99);
  // A second allocation without freeing stops.
  const auto r = kopa_test::expect_captured_stop([&] { allmnc(2, errmes); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("ALLMNC"));
  EXPECT_THAT(r.out, HasSubstr("(IOSTAT value is 5014.)"));
}

TEST_F(SimulationArrays, FamiliesStartWithTheirValuesAndTheRepeatableOnesFreeFirst) {
  kvinc5.mmsbt = 1;
  kvinc5.dmstsl = 3;
  struct row {
    int32_t n;
    int64_t plain, with_subtotals, multi_step, iww, ikeep1;
  };
  // With mmsbt 1 and dmstsl 3, the subtotal arrays take n * 2 and the multi-step ones n * 2 * 3,
  // so n = 3 gives 6 and 18. iww takes 9 * n and ikeep1 10 * n + 7, which is why ikeep1 has 7
  // entries even at n = 0.
  for (const row w : {row{0, 0, 0, 0, 0, 7}, row{1, 1, 2, 6, 9, 17}, row{3, 3, 6, 18, 27, 37}}) {
    SCOPED_TRACE(w.n);
    state_registry::reset_all();
    kopa_test::set_startup_store();
    kvinc5.mmsbt = 1;
    kvinc5.dmstsl = 3;
    all_lstsol(w.n, errmes);
    all_mstsol(w.n, errmes);
    all_sol1(w.n, errmes);
    allbnc(w.n, errmes);
    EXPECT_EQ(kvinc5.lstsol.size(), w.with_subtotals);
    EXPECT_EQ(kvinc5.mstsol.size(), w.multi_step);
    // lstsol starts at a marker value, unlike the other solution arrays, which start at 0.
    for (const float v : kvinc5.lstsol.data()) EXPECT_FLOAT_EQ(v, -167.123f);
    for (const auto* c : {&kvinc5.mstsol, &kvinc5.fulsol, &kvinc5.cpmsol, &kvinc5.endsol, &kvinc5.pndsol})
      for (const float v : c->data()) EXPECT_EQ(v, 0.0f);
    for (const auto* c : {&kvinc5.fulsol, &kvinc5.endsol}) EXPECT_EQ(c->size(), w.plain);
    all_sim1(w.n, errmes);
    EXPECT_EQ(kvinc5.iww.size(), w.iww);
    EXPECT_EQ(kvinc5.ikeep1.size(), w.ikeep1);
    EXPECT_EQ(kvinc5.dkeep1, w.ikeep1);
    for (const auto* c : {&kvinc5.rhs, &kvinc5.itrefy, &kvinc5.itrefr, &kvinc5.itrfar, &kvinc5.itrefaccwarnvalues})
      EXPECT_EQ(c->size(), w.plain);
    EXPECT_EQ(kvinc5.itrfdr.size(), w.plain);
  }
  // Called again, all_sim1, all_scal and allsrw free their arrays first and take the new size.
  all_sim1(2, errmes);
  // 10 * 2 + 7 = 27. The arrays of the last row, n = 3, were still allocated when all_sim1 was
  // called, so the smaller size shows that they were replaced.
  EXPECT_EQ(kvinc5.dkeep1, 27);
  EXPECT_EQ(kvinc5.rhs.size(), 2);
  EXPECT_EQ(kvinc5.iww.size(), 18);
  all_scal(3, errmes);
  all_scal(1, errmes);
  EXPECT_EQ(kvinc5.dscal, 1);
  EXPECT_EQ(kvinc5.cscal.size(), 1);
  allsrw(2, errmes);
  allsrw(5, errmes);
  EXPECT_EQ(kvinc5.dsimrw, 5);
  EXPECT_EQ(kvinc5.simrw.size(), 5);
  // The levels arrays come back at 0 when asked.
  alllva(2, false, errmes);
  // Filled with nonzero values first, so that the zeros checked below can only come from the call
  // that asks for them.
  for (auto* c : {&kvinc5.prelev, &kvinc5.pstlev, &kvinc5.prelvi, &kvinc5.pstlvi}) count_up(*c, 1.0f);
  alllva(2, true, errmes);
  for (const auto* c : {&kvinc5.prelev, &kvinc5.pstlev, &kvinc5.prelvi, &kvinc5.pstlvi})
    EXPECT_EQ(c->data(), (std::vector<float>{0.0f, 0.0f}));
  // The others stop when called again.
  const auto r = kopa_test::expect_captured_stop([&] { all_lstsol(1, errmes); });
  EXPECT_THAT(r.out, HasSubstr("ALL_LSTSOL"));
  EXPECT_THAT(r.out, HasSubstr("(IOSTAT value is 5014.)"));
}

TEST_F(SimulationArrays, RowListAndLevelsFamiliesTakeTheirSizes) {
  kvinc5.mmsbt = 1;
  allmnr(3, errmes);
  EXPECT_EQ(kvinc5.mmnrow, 3);
  // 3 rows times mmsbt + 1 = 2 gives 6.
  EXPECT_EQ(kvinc5.cumcol.size(), 6);
  all_newterr(5, errmes);
  EXPECT_EQ(kvinc5.newterr_dim, 5);
  EXPECT_EQ(kvinc5.newterr.size(), 5);
  allmli(4, errmes);
  EXPECT_EQ(kvinc5.mmlist, 4);
  for (const auto* c : {&kvinc5.exlst, &kvinc5.endlst, &kvinc5.shlst, &kvinc5.sblist}) EXPECT_EQ(c->size(), 4);
  // The levels arrays may be allocated again.
  alllva(3, true, errmes);
  count_up(kvinc5.prelev, 1.0f);
  alllva(2, false, errmes);
  EXPECT_EQ(kvinc5.mmlval, 2);
  for (const auto* c : {&kvinc5.prelev, &kvinc5.pstlev, &kvinc5.prelvi, &kvinc5.pstlvi}) EXPECT_EQ(c->size(), 2);
  // The others only once.
  for (auto again : {+[](std::string& e) { allmnr(1, e); }, +[](std::string& e) { all_newterr(1, e); },
                     +[](std::string& e) { allmli(1, e); }}) {
    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // element type. Each family was allocated above, so a size of 1 stops just as any other would.
    const auto r = kopa_test::expect_captured_stop([&] { again(errmes); });
    EXPECT_THAT(r.out, HasSubstr("(IOSTAT value is 5014.)"));
  }
}

TEST_F(SimulationArrays, DeallocatorsOfWholeFamiliesNeedThemAllocated) {
  // Those that free what is allocated pass over nothing.
  dall_newterr(errmes);
  dall_lstsol(errmes);
  dall_levres(errmes);
  daldatnfga(errmes);
  dalfga(errmes);
  // A leftover dimension with no array behind it: dall_mstsol must set it back to 0 even when
  // there is nothing to free.
  kvinc5.dim1_mstsol = 7;
  dall_mstsol(errmes);
  EXPECT_EQ(kvinc5.dim1_mstsol, 0);
  for (auto free : {dall_sol1, dallmv, dallbnc}) {
    // These three stop with IOSTAT 1, where a second allocation gives 5014, so the two mistakes
    // can be told apart in the output.
    const auto r = kopa_test::expect_captured_stop([&] { free(errmes); });
    EXPECT_THAT(r.out, HasSubstr("Trying to deallocate something not allocated"));
    EXPECT_THAT(r.out, HasSubstr("(IOSTAT value is 1.)"));
  }
  // Allocated, they are freed and may be allocated again.
  all_sol1(3, errmes);
  allmv(3, errmes);
  allbnc(3, errmes);
  dall_sol1(errmes);
  dallmv(errmes);
  dallbnc(errmes);
  EXPECT_FALSE(kvinc5.fulsol.allocated() || kvinc5.cpmsol.allocated() || kvinc5.mvmaxp.allocated() ||
               kvinc5.mvxtpc.allocated() || kvinc5.endsol.allocated() || kvinc5.pndsol.allocated());
  all_sol1(2, errmes);
  EXPECT_EQ(kvinc5.fulsol.size(), 2);
}

TEST_F(SimulationArrays, MultiStepSolutionsGoToTheirWorkFileAndComeBackExactly) {
  kvinc5.mmsbt = 1;
  kvinc5.dmstsl = 2;
  kvinc5.nsubto = 1;
  kvinc5.tbcol = 3;
  allbnc(4, errmes);
  all_mstsol(4, errmes);
  // 4 rows * (mmsbt + 1 = 2) subtotals * 2 calculations = 16 values.
  ASSERT_EQ(kvinc5.mstsol.size(), 16);
  count_up(kvinc5.mstsol, 0.5f);
  const std::vector<float> saved = kvinc5.mstsol.data();
  // With the switch off nothing happens.
  mzwdmstsol(4, false, errmes);
  EXPECT_EQ(kvinc5.mstsol.data(), saved);
  int32_t ntoread = -1;
  mzarmstsol(true, ntoread, false, errmes);
  EXPECT_EQ(kvinc5.mstsol.data(), saved);
  // The -1 put in beforehand survives, so with the switch off the count is not touched either.
  EXPECT_EQ(ntoread, -1);
  // Column (subtotal 2, calculation 1) from memory.
  std::vector<float> col(3, 0.0f);
  readpartmstsol(2, 1, col, errmes);
  // Columns lie 4 apart, with the subtotal running faster than the calculation: (s, m) starts at 4
  // * ((s - 1) + 2 * (m - 1)), so (2, 1) starts at 4. Only tbcol = 3 of its 4 values are returned.
  EXPECT_EQ(col, (std::vector<float>{saved[4], saved[5], saved[6]}));

  mzmemwf.usemstsolwk = true;
  mzmemwf.mstsolwkun = 81;
  open_work_file(81, "mstsol.wk");
  mzwdmstsol(4, false, errmes);
  // Parking leaves mstsol allocated with one element instead of freeing it.
  EXPECT_EQ(kvinc5.mstsol.size(), 1);
  // From the work file while mstsol is parked: (subtotal 1, calculation 2) and (2, 2).
  readpartmstsol(1, 2, col, errmes);
  // The same offsets as in memory: (1, 2) starts at 4 * (0 + 2) = 8 and (2, 2) at 4 * (1 + 2) =
  // 12.
  EXPECT_EQ(col, (std::vector<float>{saved[8], saved[9], saved[10]}));
  readpartmstsol(2, 2, col, errmes);
  EXPECT_EQ(col, (std::vector<float>{saved[12], saved[13], saved[14]}));
  mzarmstsol(true, ntoread, false, errmes);
  // ntoread returns the number of rows that were parked, 4, not the 16 values.
  EXPECT_EQ(ntoread, 4);
  EXPECT_EQ(kvinc5.mstsol.data(), saved);

  struct row {
    int32_t subto, mstsl;
    size_t room;
    const char* says;
  };
  // The valid range is 1 to 2 for both numbers here. The rows go past the end of each, then below
  // the start, and the last asks for a valid column with room for 2 values where tbcol needs 3.
  for (const row r : {row{3, 1, 3, "E-ThisSubto or ThisMSTSL out of expected range"},
                      row{1, 3, 3, "E-ThisSubto or ThisMSTSL out of expected range"},
                      row{0, 1, 3, "E-ThisSubto or ThisMSTSL out of expected range"},
                      row{1, 1, 2, "E-DimWorkArray is too small"}}) {
    SCOPED_TRACE(r.says);
    std::vector<float> room(r.room);
    const auto o = kopa_test::expect_captured_stop([&] { readpartmstsol(r.subto, r.mstsl, room, errmes); });
    EXPECT_EQ(o.exit_code, 4);
    EXPECT_THAT(o.text, HasSubstr(r.says));
  }
  // Held in memory at one value per column, a column of tbcol values lies past the end.
  mzmemwf.usemstsolwk = false;
  dall_mstsol(errmes);
  all_mstsol(1, errmes);
  // 1 * 2 * 2 = 4 values. Column (2, 2) now starts at offset 1 + 2 = 3, so its three values would
  // need offsets 3 to 5, although both numbers are within their own range.
  ASSERT_EQ(kvinc5.mstsol.size(), 4);
  const auto o = kopa_test::expect_captured_stop([&] { readpartmstsol(2, 2, col, errmes); });
  EXPECT_EQ(o.exit_code, 4);
  EXPECT_THAT(o.text, HasSubstr("E-ThisSubto or ThisMSTSL out of expected range"));
}

TEST_F(SimulationArrays, StepSolutionsAreFreedAndWithTheirSwitchSavedWithTheLastStep) {
  kvinc5.mmsbt = 1;
  allbnc(3, errmes);
  // Switch off: freed without being saved.
  all_sol1(3, errmes);
  mzwdsol1(3, "euler", errmes);
  EXPECT_FALSE(kvinc5.fulsol.allocated() || kvinc5.cpmsol.allocated());
  int32_t ntoread = -1;
  mzarsol1(true, ntoread, "euler", errmes);
  // With the switch off there is nothing to read back, and the arrays are not allocated again
  // either, even though reading was asked for.
  EXPECT_FALSE(kvinc5.fulsol.allocated());

  // Switch on, Gragg's method: the last step's columns go too.
  mzmemwf.usesol1wk = true;
  mzmemwf.sol1wkun = 82;
  open_work_file(82, "sol1.wk");
  all_sol1(3, errmes);
  all_lstsol(3, errmes);
  // The three arrays start far apart, at 1, 10 and 100, so data read back into the wrong one
  // cannot match.
  count_up(kvinc5.fulsol, 1.0f);
  count_up(kvinc5.cpmsol, 10.0f);
  count_up(kvinc5.lstsol, 100.0f);
  // Copies are taken before parking, since mzwdsol1 frees or shrinks the arrays themselves.
  const auto full = kvinc5.fulsol.data(), cpm = kvinc5.cpmsol.data(), lst = kvinc5.lstsol.data();
  mzwdsol1(3, "gragg", errmes);
  EXPECT_FALSE(kvinc5.fulsol.allocated());
  // lstsol shrinks to one element, as mstsol does when parked, while fulsol is freed outright.
  EXPECT_EQ(kvinc5.lstsol.size(), 1);
  mzarsol1(true, ntoread, "gragg", errmes);
  EXPECT_EQ(ntoread, 3);
  EXPECT_EQ(kvinc5.fulsol.data(), full);
  EXPECT_EQ(kvinc5.cpmsol.data(), cpm);
  EXPECT_EQ(kvinc5.lstsol.data(), lst);
}

TEST_F(SimulationArrays, MonitorAndGradingNamesComeBackFromTheirWorkFiles) {
  mzmemwf.usemvwk = mzmemwf.usefgawk = true;
  mzmemwf.mvwkun = 83;
  mzmemwf.fgawkun = 84;
  open_work_file(83, "mv.wk");
  open_work_file(84, "fga.wk");
  // tnummv matches the size passed to allmv, and dimmv is expected to equal it after the read.
  kvinc5.tnummv = 3;
  allmv(3, errmes);
  count_up(kvinc5.mvmaxp, 1.0f);
  count_up(kvinc5.mvmeac, 7.0f);
  kvinc5.mvsint(2) = 5;
  kvinc5.mvxtpc.set(3, "e");
  const auto maxp = kvinc5.mvmaxp.data(), meac = kvinc5.mvmeac.data();
  mzwdmv(errmes);
  EXPECT_FALSE(kvinc5.mvmaxp.allocated());
  mzarmv(true, errmes);
  EXPECT_EQ(kvinc5.dimmv, 3);
  EXPECT_EQ(kvinc5.mvmaxp.data(), maxp);
  EXPECT_EQ(kvinc5.mvmeac.data(), meac);
  EXPECT_EQ(kvinc5.mvsint(2), 5);
  EXPECT_EQ(kvinc5.mvxtpc(3), "e");
  // Without reading, the monitor starts again from 0.
  mzarmv(false, errmes);
  EXPECT_EQ(kvinc5.mvmaxp(1), 0.0f);

  kvinc5.tvnfga = 2;
  allfga(2, errmes);
  kvinc5.vnfga.set(1, "x");
  kvinc5.vnfga.set(2, "walras");
  mzwfga(errmes);
  mzarfga(true, errmes);
  // Names come back padded with blanks to six characters, so the one-letter name returns with five
  // blanks after it.
  EXPECT_EQ(kvinc5.vnfga.data(), (std::vector<std::string>{"x     ", "walras"}));
  kvinc5.tdatnfga = 4;
  alldatnfga(1, errmes);
  // The array held 1 entry before the call. It comes back with 4, the count in tdatnfga, without a
  // work file being opened for it.
  mzardatnfga(errmes);
  EXPECT_EQ(kvinc5.dimdatnfga, 4);
  EXPECT_EQ(kvinc5.datnfga.size(), 4);
}

TEST_F(SimulationArrays, LevelsAndColumnArraysAreParkedAndRestoredAndCountsAreChecked) {
  // Levels (tlval 2), kept solutions (tbcol 3) and 4 columns, parked in the work file.
  const auto park = [&] {
    // Each call rebuilds everything, switch and unit included, because a captured stop in the loop
    // below can leave the arrays partly restored.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    mzmemwf.usesimwk = true;
    mzmemwf.simwkun = 85;
    open_work_file(85, "sim.wk");
    kvinc5.mmsbt = 0;
    kvinc5.tlval = 2;
    kvinc5.tbcol = 3;
    alllva(2, true, errmes);
    allbnc(3, errmes);
    allmnc(4, errmes);
    count_up(kvinc5.prelev, 1.0f);
    count_up(kvinc5.pstlvi, 5.0f);
    count_up(kvinc5.endsol, 10.0f);
    count_up(kvinc5.pndsol, 20.0f);
    kvinc5.lhsmap(1) = 4;
    kvinc5.lhsmap(4) = 1;
    count_up(kvinc5.cpfsol, 30.0f);
    kvinc5.cpxnap.set(2, "x");
    kvinc5.cpshap.set(4, "s");
    // colptr is not parked, so this value must still be there while the other arrays are away.
    kvinc5.colptr(5) = 11;
  };
  park();
  const auto prelev = kvinc5.prelev.data(), pstlvi = kvinc5.pstlvi.data(), endsol = kvinc5.endsol.data(),
             pndsol = kvinc5.pndsol.data(), cpfsol = kvinc5.cpfsol.data();
  const auto lhsmap = kvinc5.lhsmap.data();
  const auto cpxnap = kvinc5.cpxnap.data(), cpshap = kvinc5.cpshap.data();
  mzwdsimwk(4, true, errmes);
  // The levels arrays shrink to one element, whereas the kept solutions and the column arrays are
  // freed.
  EXPECT_EQ(kvinc5.prelev.size(), 1);
  EXPECT_FALSE(kvinc5.endsol.allocated() || kvinc5.lhsmap.allocated() || kvinc5.env.allocated() ||
               kvinc5.cpshap.allocated());
  // colptr and shenv stay.
  EXPECT_EQ(kvinc5.colptr(5), 11);
  EXPECT_TRUE(kvinc5.shenv.allocated());
  mzarsimwk(4, errmes);
  EXPECT_EQ(kvinc5.prelev.data(), prelev);
  EXPECT_EQ(kvinc5.pstlvi.data(), pstlvi);
  EXPECT_EQ(kvinc5.endsol.data(), endsol);
  EXPECT_EQ(kvinc5.pndsol.data(), pndsol);
  EXPECT_EQ(kvinc5.lhsmap.data(), lhsmap);
  EXPECT_EQ(kvinc5.cpfsol.data(), cpfsol);
  EXPECT_EQ(kvinc5.cpxnap.data(), cpxnap);
  EXPECT_EQ(kvinc5.cpshap.data(), cpshap);
  // Only the size of env is checked after the restore, not its contents.
  EXPECT_EQ(kvinc5.env.size(), 4);

  // Read back with other counts than the file holds.
  struct row {
    int32_t tlval, tbcol, totcol;
    const char* says;
  };
  // Each row changes one of the three counts from the parked 2, 3 and 4, so each message can be
  // traced to its own check.
  for (const row r : {row{3, 3, 4, "E-NHERE,TLVAL problem"}, row{2, 2, 4, "E-NHERE,TBCOL problem"},
                      row{2, 3, 3, "E-NHERE,TOTCOL problem"}}) {
    SCOPED_TRACE(r.says);
    park();
    mzwdsimwk(4, true, errmes);
    // Changed only after parking, so that the file holds the old counts and the read finds the
    // difference.
    kvinc5.tlval = r.tlval;
    kvinc5.tbcol = r.tbcol;
    const auto o = kopa_test::expect_captured_stop([&] { mzarsimwk(r.totcol, errmes); });
    EXPECT_EQ(o.exit_code, 4);
    EXPECT_THAT(o.text, HasSubstr(r.says));
  }
}

}  // namespace
