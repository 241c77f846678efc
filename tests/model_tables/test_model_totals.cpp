// Totals of the preliminary pass: coefficient counts by storage type, string-pool starts,
// the subset-map end, the mapping-value store, and (with equations) the memory totals
// with the results-vector and work-file layouts; the bytes of the allocated coefficients.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "core/mzdebg.h"
#include "core/qdrcon.h"
#include "core/unit_io.h"
#include "command_file/kvinc1.h"
#include "model_tables/kvinc4.h"
#include "model_tables/kvinc6.h"
#include "model_tables/memory_reports.h"
#include "model_tables/model_totals.h"
#include "command_file/mzbas1.h"
#include "model_tables/psimmod1.h"
#include "model_tables/psimmod2.h"
#include "model_tables/wnmzcom1.h"
#include "small_model.h"

using testing::HasSubstr;

using namespace model_tables;
using small_model::coeff;
using small_model::var;

namespace {

// Helpers here build the state that mzapr1 expects to find. The order matters: frame makes the
// first allocation of the mapping tables with "p", and mappings then resizes them with "d", which
// needs an existing allocation.
class ModelTotals : public kopa_test::run_state {
 protected:
  // Subsets, mappings and statements as the main program has them before the call.
  static void frame(int32_t numss, int64_t nssmp) {
    auto& tables = wnmzcom1::tables;
    std::string errmes;
    wnmzcom1::allss("p", numss, errmes);
    tables.numss = numss;
    // The end of the subset map is derived from this count, so a test can choose it without
    // building real maps.
    kvinc6::kvinc6_vars.nssmp = nssmp;
    wnmzcom1::mzallmf("p", 0, errmes);
    // The value store starts with one element because mzapr1 frees the old store before it sizes a
    // new one.
    wnmzcom1::mzallmfval("p", 1, errmes);
  }
  struct mapping {
    int32_t domain;
    char neededfor;
    char postsim;
  };
  // One "mf" statement per mapping, after a set statement.
  static void mappings(const std::vector<mapping>& ms) {
    auto& tables = wnmzcom1::tables;
    std::string errmes;
    const auto n = static_cast<int32_t>(ms.size());
    wnmzcom1::mzallmf("d", n, errmes);
    tables.nummf = n;
    // Statement 1 is the set statement, so mapping i belongs to statement i + 1. The table needs n
    // + 1 rows for that.
    wnmzcom1::allig(n + 1, errmes);
    tables.numig = n + 1;
    tables.igtp.set(1, "st");
    tables.igpostsim.set(1, "n");
    tables.igtbn(1) = 1;
    for (int32_t i = 1; i <= n; ++i) {
      const mapping& m = ms[static_cast<size_t>(i - 1)];
      // The domain gives the number of values a mapping needs. The post-simulation mark is not
      // kept with the mapping but on its statement, through igpostsim.
      tables.mfdomain(i) = m.domain;
      tables.mfneededformzorkv.set(i, std::string(1, m.neededfor));
      tables.igtp.set(i + 1, "mf");
      tables.igpostsim.set(i + 1, std::string(1, m.postsim));
      // This link leads from the statement back to its mapping, and it is how a mapping's
      // post-simulation mark can be found.
      tables.igtbn(i + 1) = i;
    }
  }
};

TEST_F(ModelTotals, ModelWithoutCoefficients) {
  frame(2, 17);
  small_model::coefficients({});
  bool didpre = false;
  std::string errmes;
  mzapr1(true, didpre, errmes);
  auto& tables = wnmzcom1::tables;
  EXPECT_TRUE(didpre);
  EXPECT_EQ(kvinc1.tprcm, 0);
  EXPECT_EQ(kvinc4.tpchcsmem, 0);
  // With two subsets, entry 3 is the end mark, one past the 17 map elements: 17 + 1 = 18.
  EXPECT_EQ(tables.ssmpst(3), 18);
  // No mappings still leaves a store of one element, set to -1, and the flag below counts the
  // first pass as done because nothing waits for it.
  EXPECT_EQ(tables.dimmfvaluesarray, 1);
  EXPECT_EQ(tables.mfvaluesarray(1), -1);
  EXPECT_TRUE(tables.mfalldonefstpas);
}

TEST_F(ModelTotals, CountsByTypeAndStringPoolStarts) {
  frame(0, 0);
  small_model::sets({4, 5, 6, 6, 4});
  // Element counts are 20, 6, 6, 4, 4, 25 and 24 in order. Coefficients 4, 6 and 7 carry the
  // post-simulation mark 'y', and the last has strings of 3 characters.
  small_model::coefficients({coeff{'r', {1, 2}}, coeff{'i', {3}}, coeff{'s', {4}}, coeff{'r', {1}, 'y'},
                             coeff{'s', {5}}, coeff{'i', {2, 2}, 'y'}, coeff{'s', {1, 3}, 'y', 'n', 'n', 3}});
  auto& tables = wnmzcom1::tables;
  // Wrong dimensions are planted so that the checks for 4 and 5 prove that mzapr1 fills them in
  // from the sets.
  tables.csdim(1, 1) = tables.csdim(2, 1) = 77;
  bool didpre = false;
  std::string errmes;
  mzapr1(true, didpre, errmes);
  EXPECT_EQ(tables.csdim(1, 1), 4);
  EXPECT_EQ(tables.csdim(2, 1), 5);
  // Only coefficient 1 counts here. The 4 reals of coefficient 4 are left for the post-simulation
  // call.
  EXPECT_EQ(kvinc1.tprcm, 20);
  EXPECT_EQ(kvinc4.tprcmdouble, 20.0);
  EXPECT_EQ(kvinc1.tpicm, 6);
  EXPECT_EQ(kvinc4.tpicmdouble, 6.0);
  // Starts in the string pool are 1-based and follow each other: coefficient 3 takes characters 1
  // to 6, so coefficient 5 begins at 7, and the pool ends at 6 + 4 = 10.
  EXPECT_EQ(tables.cschwkst(3), 1);
  EXPECT_EQ(tables.cschwkst(5), 7);
  EXPECT_EQ(kvinc4.tpchcsmem, 10);
  EXPECT_EQ(psimmod2.tprcmps, 0);

  // The post-simulation side: the store stays as it is outside post-simulation pass 1.
  const int32_t dim = tables.dimmfvaluesarray;
  // A first argument of false selects the post-simulation coefficients and writes to separate
  // totals, so the earlier ones must survive.
  mzapr1(false, didpre, errmes);
  EXPECT_EQ(psimmod2.tprcmps, 4);
  EXPECT_EQ(psimmod2.tprcmpsdouble, 4.0);
  EXPECT_EQ(psimmod2.tpicmps, 25);
  EXPECT_EQ(psimmod2.tpchcsmemps, 72);  // 4 * 6 elements of 3 characters
  // Post-simulation strings have a pool of their own, which is why this start is 1 again and not
  // 11.
  EXPECT_EQ(tables.cschwkst(7), 1);
  EXPECT_EQ(kvinc1.tprcm, 20);
  EXPECT_EQ(tables.dimmfvaluesarray, dim);
}

// The type letter decides which total a coefficient goes to. A letter outside the known ones ends
// the run with code 4 instead of being left out of the totals.
TEST_F(ModelTotals, UnexpectedCoefficientTypeStops) {
  frame(0, 0);
  small_model::sets({4});
  small_model::coefficients({coeff{'x', {1}}});
  bool didpre = false;
  std::string errmes;
  auto r = kopa_test::expect_captured_stop([&] { mzapr1(true, didpre, errmes); });
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(errmes, "E-Unexpected CSTP: x");
}

TEST_F(ModelTotals, MappingValueStoreIsSizedFromTheDomains) {
  // The flags choose which mappings get room in the store, and dim is the expected number of
  // values.
  struct row {
    bool prelim, postsimpass1, ismzprog, isvantre, converted;
    int32_t dim;
  };
  // Domains: set 1 (4, for a generated program), set 2 (5, for the interpreter), set 3
  // (6, for a generated program, post-simulation).
  for (const row& w : {row{true, false, true, false, false, 4}, row{true, false, false, true, false, 5},
                       row{true, false, false, false, false, 4}, row{true, false, true, false, true, 1},
                       row{false, true, true, false, false, 10}}) {
    // One row's store must not reach the next, since frame allocates with "p" and that word is for
    // a first allocation.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    frame(0, 0);
    small_model::sets({4, 5, 6});
    small_model::coefficients({});
    mappings({{1, 't', 'n'}, {2, 'g', 'n'}, {3, 't', 'y'}});
    auto& tables = wnmzcom1::tables;
    tables.haveconvertediinstosums = w.converted;
    psimmod1.postsimpass1 = w.postsimpass1;
    // These marks show what the call resets. A preliminary pass must clear all three, while the
    // post-simulation pass must keep the stored 8.
    tables.topmfvaluesarray = 1;
    tables.mfvaluesarray(1) = 8;
    tables.mfskippos(2) = 3;
    bool didpre = false;
    std::string errmes;
    mzapr1(w.prelim, didpre, errmes, w.ismzprog, w.isvantre);
    // With both program flags false the size is 4, as for a generated program. Converted mappings
    // need no values, which leaves the minimum of 1. Post-simulation pass 1 needs room for both
    // 't' mappings, 4 + 6 = 10.
    EXPECT_EQ(tables.dimmfvaluesarray, w.dim) << w.dim;
    EXPECT_EQ(tables.mfvaluesarray.size(), w.dim);
    if (w.prelim) {
      EXPECT_EQ(tables.topmfvaluesarray, 0);
      EXPECT_EQ(tables.mfvaluesarray(1), -1);
      EXPECT_EQ(tables.mfskippos(2), -1);
      // Unlike in the model without mappings, the flag is false here because there are mapping
      // values still to be worked out.
      EXPECT_FALSE(tables.mfalldonefstpas);
    } else {
      EXPECT_EQ(tables.mfvaluesarray(1), 8);  // the entries in use are kept
    }
  }
}

// This test leaves out frame on purpose, so there is no value store when mzapr1 tries to replace
// it.
TEST_F(ModelTotals, FreeingAnUnallocatedMappingStoreStops) {
  small_model::coefficients({});
  bool didpre = false;
  std::string errmes;
  auto r = kopa_test::expect_captured_stop([&] { mzapr1(true, didpre, errmes); });
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.out, HasSubstr("Trying to deallocate something not allocated.")) << r.out;
}

// Totals beyond 32 bits are counted whole; only the interpreter warns, and goes on.
TEST_F(ModelTotals, LargeTotalsWarnOnlyTheInterpreter) {
  for (bool vantre : {false, true}) {
    state_registry::reset_all();
    kopa_test::set_startup_store();
    frame(0, 0);
    small_model::sets({50000, 50000});
    small_model::coefficients({coeff{'i', {1, 2}}, coeff{'r', {1}}});
    bool didpre = false;
    std::string errmes;
    auto r = kopa_test::run_captured([&] { mzapr1(true, didpre, errmes, !vantre, vantre); });
    EXPECT_FALSE(r.stopped);
    // 50000 * 50000 = 2500000000 is above 2147483647, so a total held in 32 bits would be wrong
    // here.
    EXPECT_EQ(kvinc1.tpicm, 2500000000LL);
    EXPECT_EQ(kvinc4.tpicmdouble, 2.5e9);
    EXPECT_EQ(kvinc1.tprcm, 50000);
    const bool warned = r.out.find("%% Size of ICMEM exceeds 2147483647. This is not allowed with VANTRE.") !=
                        std::string::npos;
    // Comparing with vantre checks both sides at once: the warning appears for the interpreter and
    // is absent for the generated program.
    EXPECT_EQ(warned, vantre) << r.out;
    EXPECT_EQ(r.out.find("%%WARNING. Important array large for VANTRE") != std::string::npos, vantre);
  }
}

TEST_F(ModelTotals, StringPoolStartsBeyondThirtyTwoBitsStop) {
  frame(0, 0);
  small_model::sets({50000, 30000});
  // Each coefficient takes 50000 * 30000 = 1500000000 characters. The second start, 1500000001,
  // still fits in 32 bits and is stored; a third would be 3000000001, so the run stops.
  small_model::coefficients({coeff{'s', {1, 2}}, coeff{'s', {1, 2}}, coeff{'s', {1, 2}}});
  bool didpre = false;
  std::string errmes;
  auto r = kopa_test::expect_captured_stop([&] { mzapr1(true, didpre, errmes); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(errmes, "E-String pool too large");
  EXPECT_EQ(wnmzcom1::tables.cschwkst(2), 1500000001);
}

TEST_F(ModelTotals, MappingValuesBeyondThirtyTwoBitsStop) {
  frame(0, 0);
  // Either domain fits in 32 bits, but together they need 4000000000 values. It is the sum that
  // has to be checked.
  small_model::sets({2000000000, 2000000000});
  small_model::coefficients({});
  mappings({{1, 't', 'n'}, {2, 't', 'n'}});
  bool didpre = false;
  std::string errmes;
  auto r = kopa_test::expect_captured_stop([&] { mzapr1(true, didpre, errmes); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(errmes, "E-Mapping values too large");
}

// A model with equations: coefficient memory, updated coefficients, simulation results,
// and their layouts.
class ModelTotalsWithEquations : public ModelTotals {
 protected:
  void SetUp() override {
    ModelTotals::SetUp();
    small_model::sets({4, 5, 6, 10, 3});
    // Elements number 20, 6, 4, 10 and 3. Coefficients 1 and 5 need updated values. Coefficient 5
    // has 'n' as its last mark and is absent from the ordinary total, and coefficient 4 is
    // post-simulation.
    small_model::coefficients({coeff{'r', {1, 2}, 'n', 'y', 'y'}, coeff{'i', {3}, 'n', 'n', 'y'},
                               coeff{'s', {1}, 'n', 'n', 'y'}, coeff{'r', {4}, 'y', 'n', 'y'},
                               coeff{'r', {5}, 'n', 'y', 'n'}});
    small_model::variables({var{'c', {1}}, var{'b', {2}}, var{'B', {3}}, var{'s', {1}}, var{'o', {2}}});
  }
};

TEST_F(ModelTotalsWithEquations, TotalsAndLayouts) {
  mzdebg::debg[mzdebg::memory_totals] = true;
  // The guard below holds a pointer to dir, so dir must be declared first: locals are destroyed in
  // reverse order, and the deleter still finds it alive.
  const auto dir = kopa_test::make_test_dir("model_tables");
  // The folder goes again also when the test fails.
  const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> remove_dir(
      &dir, [](const std::filesystem::path* d) { kopa_test::remove_test_dir(*d); });
  const auto rpt = dir / "run.rpt";
  std::string iomsg, errmes;
  ASSERT_EQ(unit_io::open(93, rpt.string(), unit_io::open_options{}, iomsg), 0);
  qdsrpt(true, 93, errmes);
  mzapr3_results out;
  auto r = kopa_test::run_captured([&] { mzapr3("mz", true, true, true, false, 7, out, errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  // The unit is closed before the report file is read back below.
  unit_io::close(93, false);
  // Updated coefficients 1 and 5 give 20 + 3 = 23.
  EXPECT_EQ(out.tpucm, 23);
  // Results are kept for types 'c', 'b' and 'B', 4 + 5 + 6 = 15. The count below it leaves out 'B'
  // and gives 4 + 5 = 9.
  EXPECT_EQ(out.xsmres, 15);
  EXPECT_EQ(out.xbncol, 9);
  EXPECT_EQ(out.xmcndr, 12);
  EXPECT_EQ(out.xrcow, 20);
  // TMEM adds the four totals: 20 + 6 + 23 + 15 = 64.
  EXPECT_THAT(r.out, HasSubstr("  DRCMEM=20, DICMEM=6\n  DUCMEMI8=23, XSMRESI8=15\n  TMEM=64")) << r.out;
  EXPECT_EQ(kopa_test::read_file(rpt), "TPRCM = 20\nTPICM = 6\nTPUCM = 23\nXSMRES = 15\nTMEM = 64\n");
  auto& tables = wnmzcom1::tables;
  // Each start is the previous one plus its size: 1, 1 + 4 = 5, 5 + 5 = 10. Substituted and
  // omitted variables have no results and get 0. Entry 6, one past the last variable, holds the
  // end, 10 + 6 = 16.
  const std::vector<int32_t> starts = {1, 5, 10, 0, 0, 16};
  for (int32_t v = 1; v <= 6; ++v) EXPECT_EQ(tables.vcwkst(v), starts[static_cast<size_t>(v - 1)]) << v;
  // 20 values need 2 records, so the second updated coefficient starts at record 3.
  const std::vector<int64_t> positions = {1, 0, 0, 0, 3};
  for (int32_t c = 1; c <= 5; ++c) EXPECT_EQ(tables.dwkpos(c), positions[static_cast<size_t>(c - 1)]) << c;
}

TEST_F(ModelTotalsWithEquations, WithoutEquationsNothingHappens) {
  mzdebg::debg[mzdebg::memory_totals] = true;
  mzapr3_results out;
  // The preset 5 must become 0, although the call prints nothing and leaves the layout alone.
  out.tpucm = 5;
  std::string errmes;
  auto r = kopa_test::run_captured([&] { mzapr3("mz", true, true, false, false, 7, out, errmes); });
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(out.tpucm, 0);
  EXPECT_EQ(wnmzcom1::tables.vcwkst(1), 0);
}

TEST_F(ModelTotalsWithEquations, PreconditionsAndStops) {
  struct row {
    std::string caller;
    bool didpre, runtcs, ucshm;
    char postsim_of_updated;
    std::string errmes;  // empty: returns before the layout
    int exit_code;
  };
  // Caller "mz" may come without the preliminary pass as long as runtcs is false, while "kv" may
  // not. Both rows that return early have runtcs false. The last row marks coefficient 5 as
  // post-simulation, which makes two counts of updated values disagree.
  for (const row& w : {row{"mz", false, false, false, 'n', "", 0}, row{"mz", false, true, false, 'n', "E-Expect DIDPRE to be true here", 4},
                       row{"kv", false, false, false, 'n', "E-Expect DIDPRE to be true here", 4},
                       row{"kv", true, false, false, 'n', "", 0},
                       row{"mz", true, true, true, 'n', "E-Expect UCSHM to be false", 4},
                       row{"mz", true, true, false, 'y', "E-Expect TPUCMI8=XUCMEM", 4}}) {
    wnmzcom1::tables.cspostsim(5) = w.postsim_of_updated;
    // The -5 is a marker: if it is still there afterwards, the call returned before laying out the
    // results vector.
    wnmzcom1::tables.vcwkst(1) = -5;
    mzapr3_results out;
    std::string errmes;
    auto r = kopa_test::run_captured([&] { mzapr3(w.caller, w.didpre, w.runtcs, true, w.ucshm, 0, out, errmes); });
    if (w.errmes.empty()) {
      EXPECT_FALSE(r.stopped);
      EXPECT_EQ(wnmzcom1::tables.vcwkst(1), -5);
      // The total is already filled in when the call returns early; only the layout is skipped.
      EXPECT_EQ(out.tpucm, 23);
    } else {
      EXPECT_TRUE(r.stopped) << w.errmes;
      EXPECT_EQ(errmes, w.errmes);
      EXPECT_EQ(r.exit_code, w.exit_code);
    }
  }
}

TEST_F(ModelTotalsWithEquations, AllocatedCoefficientBytes) {
  auto& tables = wnmzcom1::tables;
  tables.csisallocated(1) = true;    // 20 reals
  tables.csisallocated(2) = true;    // 6 integers
  tables.csisallocated(3) = true;    // strings: not counted here
  tables.csucisallocated(5) = true;  // 3 updated reals
  std::string errmes;
  csucmemalloc(errmes);
  // Reals and integers take 4 bytes an element: 20 * 4 = 80 and 6 * 4 = 24.
  EXPECT_FLOAT_EQ(mzmemwf.coeffmemalloc, 80 + 24);
  EXPECT_FLOAT_EQ(mzmemwf.updatedcoeffmemalloc, 12);
  mzbas1::mzbas1_vars.usedoublec = true;
  csucmemalloc(errmes);
  // Double precision doubles the reals to 160 and leaves the integers at 24. The result replaces
  // the earlier 104, so repeated calls do not add up.
  EXPECT_FLOAT_EQ(mzmemwf.coeffmemalloc, 160 + 24);
  EXPECT_FLOAT_EQ(mzmemwf.updatedcoeffmemalloc, 24);
  tables.cstp(2) = 'q';
  auto r = kopa_test::expect_captured_stop([&] { csucmemalloc(errmes); });
  EXPECT_EQ(errmes, "E-Unexpected CSTP: q");
  EXPECT_EQ(r.exit_code, 4);
}

// The 32-bit starts of the results vector must not wrap.
TEST_F(ModelTotals, ResultsVectorBeyondThirtyTwoBitsStops) {
  // The first variable has 2500000000 components. Its start, 1, is stored, but the second would be
  // 2500000001, which 32 bits cannot hold.
  small_model::sets({50000, 50000});
  small_model::coefficients({});
  small_model::variables({var{'c', {1, 2}}, var{'c', {1}}});
  mzapr3_results out;
  std::string errmes;
  auto r = kopa_test::expect_captured_stop([&] { mzapr3("mz", true, true, true, false, 0, out, errmes); });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(errmes, "E-Too many components of simulation variables");
  EXPECT_EQ(wnmzcom1::tables.vcwkst(1), 1);
}

}  // namespace
