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

class SimulationArrays : public kopa_test::run_state_in_dir {
 protected:
  SimulationArrays() : run_state_in_dir("simulation") {}
  std::string errmes = std::string(70, ' ');
  kvinc5_t& k = kvinc5;

  // Opens the work file `name` on `unit` for sequential unformatted records.
  void open_work_file(int32_t unit, const char* name) {
    unit_io::open_options o;
    o.status = "replace";
    o.form = "unformatted";
    std::string msg;
    ASSERT_EQ(unit_io::open(unit, (dir_ / name).string(), o, msg), 0) << msg;
  }
  template <class C>
  static void count_up(C& c, float from) {
    std::iota(c.data().begin(), c.data().end(), from);
  }
};

TEST_F(SimulationArrays, ColumnArraysHoldOneColumnPointerMoreThanColumns) {
  k.mmsbt = 2;
  struct row {
    int32_t n;
    int64_t colptr, per_column, shenv;
  };
  for (const row w : {row{0, 1, 0, 0}, row{1, 2, 1, 3}, row{4, 5, 4, 12}}) {
    SCOPED_TRACE(w.n);
    state_registry::reset_all();
    kopa_test::set_startup_store();
    k.mmsbt = 2;
    allmnc(w.n, errmes);
    EXPECT_EQ(k.mmncol, w.n);
    EXPECT_EQ(k.colptr.size(), w.colptr);
    EXPECT_EQ(k.shenv.size(), w.shenv);
    for (const auto* c : {&k.xshock, &k.xshoc2, &k.xshoc3, &k.cpfsol}) EXPECT_EQ(c->size(), w.per_column);
    for (const auto* c : {&k.env, &k.bgset1, &k.sbset1, &k.cpxnap, &k.cpshap}) EXPECT_EQ(c->size(), w.per_column);
    EXPECT_EQ(k.lhsmap.size(), w.per_column);
    // The starting values: lhsmap and cpfsol 0, cpxnap and cpshap blank.
    for (int64_t i = 1; i <= w.per_column; ++i) {
      EXPECT_EQ(k.lhsmap(i), 0);
      EXPECT_EQ(k.cpfsol(i), 0.0f);
      EXPECT_EQ(k.cpxnap(i), " ");
      EXPECT_EQ(k.cpshap(i), " ");
    }
  }
  // The last column's end goes into the extra entry.
  k.colptr(5) = 99;
  EXPECT_EQ(k.colptr(5), 99);
  // A second allocation without freeing stops.
  const auto r = kopa_test::expect_captured_stop([&] { allmnc(2, errmes); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("ALLMNC"));
  EXPECT_THAT(r.out, HasSubstr("(IOSTAT value is 5014.)"));
}

TEST_F(SimulationArrays, FamiliesStartWithTheirValuesAndTheRepeatableOnesFreeFirst) {
  k.mmsbt = 1;
  k.dmstsl = 3;
  struct row {
    int32_t n;
    int64_t plain, with_subtotals, multi_step, iww, ikeep1;
  };
  for (const row w : {row{0, 0, 0, 0, 0, 7}, row{1, 1, 2, 6, 9, 17}, row{3, 3, 6, 18, 27, 37}}) {
    SCOPED_TRACE(w.n);
    state_registry::reset_all();
    kopa_test::set_startup_store();
    k.mmsbt = 1;
    k.dmstsl = 3;
    all_lstsol(w.n, errmes);
    all_mstsol(w.n, errmes);
    all_sol1(w.n, errmes);
    allbnc(w.n, errmes);
    EXPECT_EQ(k.lstsol.size(), w.with_subtotals);
    EXPECT_EQ(k.mstsol.size(), w.multi_step);
    for (const float v : k.lstsol.data()) EXPECT_FLOAT_EQ(v, -167.123f);
    for (const auto* c : {&k.mstsol, &k.fulsol, &k.cpmsol, &k.endsol, &k.pndsol})
      for (const float v : c->data()) EXPECT_EQ(v, 0.0f);
    for (const auto* c : {&k.fulsol, &k.endsol}) EXPECT_EQ(c->size(), w.plain);
    all_sim1(w.n, errmes);
    EXPECT_EQ(k.iww.size(), w.iww);
    EXPECT_EQ(k.ikeep1.size(), w.ikeep1);
    EXPECT_EQ(k.dkeep1, w.ikeep1);
    for (const auto* c : {&k.rhs, &k.itrefy, &k.itrefr, &k.itrfar, &k.itrefaccwarnvalues})
      EXPECT_EQ(c->size(), w.plain);
    EXPECT_EQ(k.itrfdr.size(), w.plain);
  }
  // Called again, all_sim1, all_scal and allsrw free their arrays first and take the new size.
  all_sim1(2, errmes);
  EXPECT_EQ(k.dkeep1, 27);
  EXPECT_EQ(k.rhs.size(), 2);
  EXPECT_EQ(k.iww.size(), 18);
  all_scal(3, errmes);
  all_scal(1, errmes);
  EXPECT_EQ(k.dscal, 1);
  EXPECT_EQ(k.cscal.size(), 1);
  allsrw(2, errmes);
  allsrw(5, errmes);
  EXPECT_EQ(k.dsimrw, 5);
  EXPECT_EQ(k.simrw.size(), 5);
  // The levels arrays come back at 0 when asked.
  alllva(2, false, errmes);
  for (auto* c : {&k.prelev, &k.pstlev, &k.prelvi, &k.pstlvi}) count_up(*c, 1.0f);
  alllva(2, true, errmes);
  for (const auto* c : {&k.prelev, &k.pstlev, &k.prelvi, &k.pstlvi})
    EXPECT_EQ(c->data(), (std::vector<float>{0.0f, 0.0f}));
  // The others stop when called again.
  const auto r = kopa_test::expect_captured_stop([&] { all_lstsol(1, errmes); });
  EXPECT_THAT(r.out, HasSubstr("ALL_LSTSOL"));
  EXPECT_THAT(r.out, HasSubstr("(IOSTAT value is 5014.)"));
}

TEST_F(SimulationArrays, RowListAndLevelsFamiliesTakeTheirSizes) {
  k.mmsbt = 1;
  allmnr(3, errmes);
  EXPECT_EQ(k.mmnrow, 3);
  EXPECT_EQ(k.cumcol.size(), 6);
  all_newterr(5, errmes);
  EXPECT_EQ(k.newterr_dim, 5);
  EXPECT_EQ(k.newterr.size(), 5);
  allmli(4, errmes);
  EXPECT_EQ(k.mmlist, 4);
  for (const auto* c : {&k.exlst, &k.endlst, &k.shlst, &k.sblist}) EXPECT_EQ(c->size(), 4);
  // The levels arrays may be allocated again.
  alllva(3, true, errmes);
  count_up(k.prelev, 1.0f);
  alllva(2, false, errmes);
  EXPECT_EQ(k.mmlval, 2);
  for (const auto* c : {&k.prelev, &k.pstlev, &k.prelvi, &k.pstlvi}) EXPECT_EQ(c->size(), 2);
  // The others only once.
  for (auto again : {+[](std::string& e) { allmnr(1, e); }, +[](std::string& e) { all_newterr(1, e); },
                     +[](std::string& e) { allmli(1, e); }}) {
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
  k.dim1_mstsol = 7;
  dall_mstsol(errmes);
  EXPECT_EQ(k.dim1_mstsol, 0);
  for (auto free : {dall_sol1, dallmv, dallbnc}) {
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
  EXPECT_FALSE(k.fulsol.allocated() || k.cpmsol.allocated() || k.mvmaxp.allocated() || k.mvxtpc.allocated() ||
               k.endsol.allocated() || k.pndsol.allocated());
  all_sol1(2, errmes);
  EXPECT_EQ(k.fulsol.size(), 2);
}

TEST_F(SimulationArrays, MultiStepSolutionsGoToTheirWorkFileAndComeBackExactly) {
  k.mmsbt = 1;
  k.dmstsl = 2;
  k.nsubto = 1;
  k.tbcol = 3;
  allbnc(4, errmes);
  all_mstsol(4, errmes);
  ASSERT_EQ(k.mstsol.size(), 16);
  count_up(k.mstsol, 0.5f);
  const std::vector<float> saved = k.mstsol.data();
  // With the switch off nothing happens.
  mzwdmstsol(4, false, errmes);
  EXPECT_EQ(k.mstsol.data(), saved);
  int32_t ntoread = -1;
  mzarmstsol(true, ntoread, false, errmes);
  EXPECT_EQ(k.mstsol.data(), saved);
  EXPECT_EQ(ntoread, -1);
  // Column (subtotal 2, calculation 1) from memory.
  std::vector<float> col(3, 0.0f);
  readpartmstsol(2, 1, col, errmes);
  EXPECT_EQ(col, (std::vector<float>{saved[4], saved[5], saved[6]}));

  auto& w = mzmemwf;
  w.usemstsolwk = true;
  w.mstsolwkun = 81;
  open_work_file(81, "mstsol.wk");
  mzwdmstsol(4, false, errmes);
  EXPECT_EQ(k.mstsol.size(), 1);
  // From the work file while mstsol is parked: (subtotal 1, calculation 2) and (2, 2).
  readpartmstsol(1, 2, col, errmes);
  EXPECT_EQ(col, (std::vector<float>{saved[8], saved[9], saved[10]}));
  readpartmstsol(2, 2, col, errmes);
  EXPECT_EQ(col, (std::vector<float>{saved[12], saved[13], saved[14]}));
  mzarmstsol(true, ntoread, false, errmes);
  EXPECT_EQ(ntoread, 4);
  EXPECT_EQ(k.mstsol.data(), saved);

  struct row {
    int32_t subto, mstsl;
    size_t room;
    const char* says;
  };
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
  w.usemstsolwk = false;
  dall_mstsol(errmes);
  all_mstsol(1, errmes);
  ASSERT_EQ(k.mstsol.size(), 4);
  const auto o = kopa_test::expect_captured_stop([&] { readpartmstsol(2, 2, col, errmes); });
  EXPECT_EQ(o.exit_code, 4);
  EXPECT_THAT(o.text, HasSubstr("E-ThisSubto or ThisMSTSL out of expected range"));
}

TEST_F(SimulationArrays, StepSolutionsAreFreedAndWithTheirSwitchSavedWithTheLastStep) {
  k.mmsbt = 1;
  allbnc(3, errmes);
  // Switch off: freed without being saved.
  all_sol1(3, errmes);
  mzwdsol1(3, "euler", errmes);
  EXPECT_FALSE(k.fulsol.allocated() || k.cpmsol.allocated());
  int32_t ntoread = -1;
  mzarsol1(true, ntoread, "euler", errmes);
  EXPECT_FALSE(k.fulsol.allocated());

  // Switch on, Gragg's method: the last step's columns go too.
  auto& w = mzmemwf;
  w.usesol1wk = true;
  w.sol1wkun = 82;
  open_work_file(82, "sol1.wk");
  all_sol1(3, errmes);
  all_lstsol(3, errmes);
  count_up(k.fulsol, 1.0f);
  count_up(k.cpmsol, 10.0f);
  count_up(k.lstsol, 100.0f);
  const auto full = k.fulsol.data(), cpm = k.cpmsol.data(), lst = k.lstsol.data();
  mzwdsol1(3, "gragg", errmes);
  EXPECT_FALSE(k.fulsol.allocated());
  EXPECT_EQ(k.lstsol.size(), 1);
  mzarsol1(true, ntoread, "gragg", errmes);
  EXPECT_EQ(ntoread, 3);
  EXPECT_EQ(k.fulsol.data(), full);
  EXPECT_EQ(k.cpmsol.data(), cpm);
  EXPECT_EQ(k.lstsol.data(), lst);
}

TEST_F(SimulationArrays, MonitorAndGradingNamesComeBackFromTheirWorkFiles) {
  auto& w = mzmemwf;
  w.usemvwk = w.usefgawk = true;
  w.mvwkun = 83;
  w.fgawkun = 84;
  open_work_file(83, "mv.wk");
  open_work_file(84, "fga.wk");
  k.tnummv = 3;
  allmv(3, errmes);
  count_up(k.mvmaxp, 1.0f);
  count_up(k.mvmeac, 7.0f);
  k.mvsint(2) = 5;
  k.mvxtpc.set(3, "e");
  const auto maxp = k.mvmaxp.data(), meac = k.mvmeac.data();
  mzwdmv(errmes);
  EXPECT_FALSE(k.mvmaxp.allocated());
  mzarmv(true, errmes);
  EXPECT_EQ(k.dimmv, 3);
  EXPECT_EQ(k.mvmaxp.data(), maxp);
  EXPECT_EQ(k.mvmeac.data(), meac);
  EXPECT_EQ(k.mvsint(2), 5);
  EXPECT_EQ(k.mvxtpc(3), "e");
  // Without reading, the monitor starts again from 0.
  mzarmv(false, errmes);
  EXPECT_EQ(k.mvmaxp(1), 0.0f);

  k.tvnfga = 2;
  allfga(2, errmes);
  k.vnfga.set(1, "x");
  k.vnfga.set(2, "walras");
  mzwfga(errmes);
  mzarfga(true, errmes);
  EXPECT_EQ(k.vnfga.data(), (std::vector<std::string>{"x     ", "walras"}));
  k.tdatnfga = 4;
  alldatnfga(1, errmes);
  mzardatnfga(errmes);
  EXPECT_EQ(k.dimdatnfga, 4);
  EXPECT_EQ(k.datnfga.size(), 4);
}

TEST_F(SimulationArrays, LevelsAndColumnArraysAreParkedAndRestoredAndCountsAreChecked) {
  // Levels (tlval 2), kept solutions (tbcol 3) and 4 columns, parked in the work file.
  const auto park = [&] {
    state_registry::reset_all();
    kopa_test::set_startup_store();
    auto& w = mzmemwf;
    w.usesimwk = true;
    w.simwkun = 85;
    open_work_file(85, "sim.wk");
    k.mmsbt = 0;
    k.tlval = 2;
    k.tbcol = 3;
    alllva(2, true, errmes);
    allbnc(3, errmes);
    allmnc(4, errmes);
    count_up(k.prelev, 1.0f);
    count_up(k.pstlvi, 5.0f);
    count_up(k.endsol, 10.0f);
    count_up(k.pndsol, 20.0f);
    k.lhsmap(1) = 4;
    k.lhsmap(4) = 1;
    count_up(k.cpfsol, 30.0f);
    k.cpxnap.set(2, "x");
    k.cpshap.set(4, "s");
    k.colptr(5) = 11;
  };
  park();
  const auto prelev = k.prelev.data(), pstlvi = k.pstlvi.data(), endsol = k.endsol.data(), pndsol = k.pndsol.data(),
             cpfsol = k.cpfsol.data();
  const auto lhsmap = k.lhsmap.data();
  const auto cpxnap = k.cpxnap.data(), cpshap = k.cpshap.data();
  mzwdsimwk(4, true, errmes);
  EXPECT_EQ(k.prelev.size(), 1);
  EXPECT_FALSE(k.endsol.allocated() || k.lhsmap.allocated() || k.env.allocated() || k.cpshap.allocated());
  // colptr and shenv stay.
  EXPECT_EQ(k.colptr(5), 11);
  EXPECT_TRUE(k.shenv.allocated());
  mzarsimwk(4, errmes);
  EXPECT_EQ(k.prelev.data(), prelev);
  EXPECT_EQ(k.pstlvi.data(), pstlvi);
  EXPECT_EQ(k.endsol.data(), endsol);
  EXPECT_EQ(k.pndsol.data(), pndsol);
  EXPECT_EQ(k.lhsmap.data(), lhsmap);
  EXPECT_EQ(k.cpfsol.data(), cpfsol);
  EXPECT_EQ(k.cpxnap.data(), cpxnap);
  EXPECT_EQ(k.cpshap.data(), cpshap);
  EXPECT_EQ(k.env.size(), 4);

  // Read back with other counts than the file holds.
  struct row {
    int32_t tlval, tbcol, totcol;
    const char* says;
  };
  for (const row r : {row{3, 3, 4, "E-NHERE,TLVAL problem"}, row{2, 2, 4, "E-NHERE,TBCOL problem"},
                      row{2, 3, 3, "E-NHERE,TOTCOL problem"}}) {
    SCOPED_TRACE(r.says);
    park();
    mzwdsimwk(4, true, errmes);
    k.tlval = r.tlval;
    k.tbcol = r.tbcol;
    const auto o = kopa_test::expect_captured_stop([&] { mzarsimwk(r.totcol, errmes); });
    EXPECT_EQ(o.exit_code, 4);
    EXPECT_THAT(o.text, HasSubstr(r.says));
  }
}

}  // namespace
