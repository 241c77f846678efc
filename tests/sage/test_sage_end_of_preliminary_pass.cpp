// The end of sage's preliminary pass, with sage's tables loaded and the sets of the example
// data (3 commodities, 2 factors, 2 users): the condensed system laid out (every variable
// condensed, 45 columns, 36 rows), its condensed and kept variables listed, and the work
// arrays of the simulation sized from it.
#include <gmock/gmock.h>

#include <numeric>
#include <string>
#include <vector>

#include "../model_program/main_program_fixture.h"
#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "files/build_identity.h"
#include "model_program/main_program.h"
#include "model_program/run_sequence.h"
#include "model_tables/kvinc6.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "sage/linearised_equations.h"
#include "sage/sage_model.h"
#include "simulation/simulation_arrays.h"

namespace {

// The example's set sizes: COM, FAC, FIN, LAB, SEC.
constexpr int32_t ncom = 3, nfac = 2, nfin = 2;
const std::vector<int32_t> set_sizes{ncom, nfac, nfin, 1, 2};

class SageEndOfPreliminaryPass : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    model_fresh_run(sage_model());
    kopa_test::set_startup_store();
    std::string e;
    qdscmp(e);
    const auto r = kopa_test::run_captured(
        [&] { open_and_fill_tables(std::filesystem::path(SAGE_BINARY).parent_path() / "sage"); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    // What the preliminary pass made before its statements and found in the data.
    kvinc4_pools::allchcsmem("p", 1, errmes);
    psimmod2_pools::allchcsmemps("p", 1, errmes);
    kvinc6::allssm("p", 1, errmes);
    kvinc8::allcow("p", 1, errmes);
    auto& tables = wnmzcom1::tables;
    for (int32_t s = 1; s <= 5; ++s) tables.ssz(s) = set_sizes[static_cast<size_t>(s - 1)];
  }
  template <class C>
  static std::vector<int32_t> first(const C& c, int32_t n) {
    return {c.data().begin(), c.data().begin() + n};
  }
};

TEST_F(SageEndOfPreliminaryPass, LaysOutTheCondensedSystemAndListsItsVariables) {
  const std::vector<std::string> names{"x", "z", "p",      "p_PP", "y", "w",    "d",
                                       "e", "etot", "walras", "a",    "t", "xbar", "cpi"};
  const std::vector<int32_t> components{6, 9, 3, 3, 3, 2, 6, 2, 1, 1, 3, 3, 2, 1};
  const std::vector<int32_t> equation_rows{6, 9, 3, 3, 6, 2, 1, 3, 2, 1};
  const std::string types = "qqppqpqvvnnnqp";  // value, price, quantity or none
  for (const bool pgdsim : {true, false}) {
    SCOPED_TRACE(pgdsim ? "simulating" : "solving equations only");
    if (!pgdsim) SetUp();
    kvinc1.pgdsim = pgdsim;
    const auto r = kopa_test::run_captured([&] { mz_end_of_preliminary_pass(errmes); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_THAT(r.out, testing::HasSubstr("14 variables comprising 45 components"));
    const auto& tables = wnmzcom1::tables;
    EXPECT_EQ(kvinc1.totcol, 45);
    EXPECT_EQ(kvinc1.totrow, 36);
    EXPECT_EQ(first(tables.ncp, 14), components);
    EXPECT_EQ(first(tables.neq, 10), equation_rows);
    // Each variable's first column is the one of sage's linearised equations.
    const sage_linear::equation_data d{ncom, nfac, nfin, {}, {}, {}, {}};
    ASSERT_EQ(sage_linear::column_count(d), kvinc1.totcol);
    ASSERT_EQ(sage_linear::row_count(d), kvinc1.totrow);
    for (int32_t v = 1; v <= 14; ++v) EXPECT_EQ(tables.colbf(v) + 1, sage_linear::first_column(d, v)) << names[v - 1];
    std::vector<int32_t> rowbf(10, 0);
    std::exclusive_scan(equation_rows.begin(), equation_rows.end(), rowbf.begin(), 0);
    EXPECT_EQ(first(tables.rowbf, 10), rowbf);
    // The condensed variables before the first step; the kept ones only when simulating.
    ASSERT_EQ(kvinc1.numcvc, 14);
    ASSERT_EQ(kvinc1.numbvc, 15);  // and the backsolved gdp
    for (int32_t v = 1; v <= 14; ++v) {
      EXPECT_EQ(fixed_field::rtrim_copy(kvinc1.cvcnam(v)), names[v - 1]);
      EXPECT_EQ(kvinc1.cvcncp(v), components[v - 1]);
      EXPECT_EQ(tables.vcvpqtype(v), types.substr(static_cast<size_t>(v - 1), 1)) << names[v - 1];
      EXPECT_EQ(kvinc1.cvcvpqtype(v), types.substr(static_cast<size_t>(v - 1), 1)) << names[v - 1];
      EXPECT_EQ(fixed_field::rtrim_copy(kvinc1.bvcnam(v)), pgdsim ? names[v - 1] : "") << v;
      EXPECT_EQ(kvinc1.bvcncp(v), pgdsim ? components[v - 1] : 0) << v;
    }
    EXPECT_EQ(fixed_field::rtrim_copy(kvinc1.bvcnam(15)), pgdsim ? "gdp" : "");
    EXPECT_EQ(kvinc1.bvcncp(15), pgdsim ? 1 : 0);
  }
}

TEST_F(SageEndOfPreliminaryPass, SizesTheWorkArraysFromTheCondensedSystem) {
  struct row {
    bool pgdsim;
    int32_t mmlist, mmshk, mbncol, fulsol, levres, simrw, rhs, tlval;
  };
  // 37 rows and 46 columns with one spare each; 46 kept values (the 45 columns and the
  // backsolved gdp) with one spare; shocks 45 + 2 x 9 - 36 + 1; the levels of p_PP (3
  // components).
  for (const row w : {row{true, 46, 28, 47, 47, 47, 180, 37, 3}, row{false, 0, 1, 1, 1, 1, 1, 1, 0}}) {
    SCOPED_TRACE(w.pgdsim ? "simulating" : "solving equations only");
    SetUp();
    kvinc1.pgdsim = w.pgdsim;
    const auto r = kopa_test::run_captured([&] { mz_end_of_preliminary_pass(errmes); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    const int32_t subtotals = kvinc5.mmsbt + 1;
    EXPECT_EQ(kvinc5.mmnrow, 37);
    EXPECT_EQ(kvinc5.cumcol.size(), 37 * subtotals);
    EXPECT_EQ(kvinc5.mmncol, 46);
    EXPECT_EQ(kvinc5.colptr.size(), 47);
    EXPECT_EQ(kvinc5.lhsmap.size(), 46);
    EXPECT_EQ(kvinc5.shenv.size(), 46 * subtotals);
    EXPECT_EQ(kvinc5.mmcomp, 9);
    EXPECT_EQ(kvinc5.newterr.size(), 1);
    EXPECT_EQ(kvinc5.mmlist, w.mmlist);
    EXPECT_EQ(kvinc5.exlst.allocated(), w.pgdsim);
    EXPECT_EQ(kvinc5.mmshk, w.mmshk);
    EXPECT_EQ(kvinc5.mbncol, w.mbncol);
    EXPECT_EQ(kvinc5.fulsol.size(), w.fulsol);
    EXPECT_EQ(kvinc5.levres.size(), w.levres);
    EXPECT_EQ(kvinc5.simrw.size(), w.simrw);
    EXPECT_EQ(kvinc5.rhs.size(), w.rhs);
    EXPECT_EQ(kvinc5.ikeep1.size(), 10 * w.rhs + 7);
    EXPECT_EQ(kvinc5.tlval, w.tlval);
    // Neither Gragg's method nor subintervals nor automatic accuracy: one element each.
    EXPECT_EQ(kvinc5.lstsol.size(), subtotals);
    EXPECT_EQ(kvinc5.dvnfga, 1);
    EXPECT_EQ(kvinc5.dimmv, 1);
    EXPECT_EQ(kvinc5.rscal.size(), 1);
  }
}

}  // namespace
