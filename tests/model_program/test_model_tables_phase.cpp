// The main program's model-table phase: table sizes from the counts and the extra
// statements, and the sizing, checks and filling run against a small table file.
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "../model_tables/small_axt_model.h"
#include "../support/command_file_store.h"
#include "../support/temp_dir.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "command_file/mzbas1.h"
#include "core/mzdebg.h"
#include "core/qdrcon.h"
#include "files/build_identity.h"
#include "header_array/header_array_hooks.h"
#include "main_program_fixture.h"
#include "model_program/model_setup.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/kvcomp.h"
#include "command_file/mzbas1.h"
#include "model_tables/wnmzcom1.h"

using testing::HasSubstr;

namespace {

using kopa_test::axt_test_writer;
using kopa_test::expect_captured_stop;
using kopa_test::run_captured;

model_counts_t zero_counts() { return model_counts_t{}; }

TEST(ModelTableSizes, ReservesExtraStatementsAndDebugOption165) {
  // All counts 0: every table has a row, and the statement, subset and set tables keep
  // their reserves.
  model_table_sizes s = model_sizes(zero_counts(), 0, 0, 0, 0, 0, 0, 0, false);
  EXPECT_EQ(s.allig, 3050);
  EXPECT_EQ(s.allss, 3000);
  EXPECT_EQ(s.allst, 50);
  EXPECT_EQ(s.allrig, 100);
  EXPECT_EQ(s.allfl, 3);
  for (int32_t n : {s.allcmv, s.allfm, s.allin, s.allcs, s.allcss, s.mzalwr, s.alltr, s.mzalrd, s.mzalds, s.allvc,
                    s.allvcs, s.alleq, s.alleqs, s.occ_eq, s.occ_vc, s.allcvc, s.allbvc, s.allcvs, s.allbvs,
                    s.mzalcp})
    EXPECT_EQ(n, 1);

  // Without reserves the statement table of 8 statements has 8 rows.
  model_counts_t c = zero_counts();
  c.numig = 8;
  s = model_sizes(c, 0, 0, 0, 0, 0, 0, 0, true);
  EXPECT_EQ(s.allig, 8);
  EXPECT_EQ(s.allss, 1);

  // One extra DISPLAY: 14 more statement rows, 7 more set and subset rows, 15 more read
  // list entries; the file table has 3 rows more than the files.
  c = zero_counts();
  c.numfl = 2;
  s = model_sizes(c, 0, 0, 0, 0, 1, 1, 0, false);
  EXPECT_EQ(s.allig, 3050 + 14);
  EXPECT_EQ(s.allst, 50 + 7);
  EXPECT_EQ(s.allss, 3000 + 7);
  EXPECT_EQ(s.allrig, 100 + 15);
  EXPECT_EQ(s.mzalds, 1);
  EXPECT_EQ(s.allfl, 2 + 1 + 3);

  // The variable and equation tables are sized only for a model with equations.
  c = zero_counts();
  c.numvc = 5, c.numeq = 4, c.nvcstn = 9;
  EXPECT_EQ(model_sizes(c, 0, 0, 0, 0, 0, 0, 0, false).allvc, 1);
  c.pgdoeq = true;
  s = model_sizes(c, 0, 0, 0, 0, 0, 0, 0, false);
  EXPECT_EQ(s.allvc, 5);
  EXPECT_EQ(s.alleq, 4);
  EXPECT_EQ(s.allvcs, 9);
}

class ModelTablesPhase : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    header_array_register_hooks();
    std::string e;
    qdscmp(e);
    dir = kopa_test::make_test_dir("model_program");
    // The statement file stands first in the list of loop files, as the split leaves it.
    axs_splitting::unit_list = qd_list_int::create_list_int(20, "unit_list");
    qd_list_int::list_int_append(axs_splitting::unit_list, 1);
    model_counts.numig = 4, model_counts.tcsrig = 8, model_counts.numfm = 1, model_counts.numin = 1,
    model_counts.numcs = 2, model_counts.ncsstn = 3, model_counts.numst = 2, model_counts.numss = 1;
    model_counts.numfl = 2, model_counts.numrd = 2, model_counts.numtr = 1, model_counts.numwr = 3,
    model_counts.numds = 1;
    model_counts.datexs = fixed_field::fit("at 01:06:01 on 31-DEC-2019", 40);
  }
  void TearDown() override {
    MainProgramTest::TearDown();
    kopa_test::remove_test_dir(dir);
  }

  // The small model's table file with the headers the main program reads itself.
  static axt_test_writer table_file() {
    auto w = kopa_test::small_model();
    std::vector<int32_t> pgcn(13, 0);
    w.text("90CD", {"y"}, 1)
        .integers("XXPR", {1, release_integer})
        .text("XXCP", {"GF64  "}, 6)
        .integers("COPR", {8})
        .integers("PGCN", pgcn)
        .integers("NOMF", {0})
        .text("CITS", {"y"}, 1)
        .text("SVFM", {"n"}, 1)
        .integers("MXDP", {3});
    return w;
  }

  kopa_test::outcome run(const axt_test_writer& w) {
    mz_auxiliary_units.axtun = w.write_and_open(dir / ("kopa" + std::to_string(++files) + ".axt"));
    return run_captured([&] { mz_size_and_fill_tables(errmes); });
  }

  std::filesystem::path dir;
  int files = 0;
};

TEST_F(ModelTablesPhase, SizesChecksAndFillsTheTables) {
  const auto r = run(table_file());
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(r.out, HasSubstr("[This MZ-program was created by MERIX at 01:06:01 on 31-DEC-2019.]"))
      << r.out;
  EXPECT_THAT(r.out, HasSubstr("When MERIX was run, QDDIR=\"C:\\QD\"")) << r.out;
  const auto& tables = wnmzcom1::tables;
  EXPECT_EQ(tables.mmnig, 4 + 3050);
  EXPECT_EQ(tables.mmnst, 2 + 50);
  EXPECT_EQ(tables.mmnss, 1 + 3000);
  EXPECT_EQ(tables.dcsrig, 8 + 100);
  EXPECT_EQ(tables.mmnfl, 2 + 3);
  EXPECT_EQ(tables.mmnvc, 1);
  // Filled from the table file.
  EXPECT_EQ(tables.rdcsn(2), 2);
  EXPECT_EQ(tables.stpostsim(52), "?");
  EXPECT_EQ(tables.totcvwritetable, 7);
  EXPECT_EQ(tables.nummf, 0);
  EXPECT_EQ(tables.mmnmf, 1);
  EXPECT_EQ(tables.numud, 0);
  EXPECT_EQ(tables.mmnud, 1);
  EXPECT_EQ(model_counts.datext, fixed_field::fit("at 01:06:01 on 31-DEC-2019", 40));
  // Settings of the main program.
  EXPECT_TRUE(mzbas1::mzbas1_vars.usedoublec);
  EXPECT_TRUE(mzbas1::mzbas1_vars.usedoubleu);
  EXPECT_TRUE(wnmzcom1::tables.haveconvertediinstosums);
  EXPECT_EQ(wnmzcom1::tables.maxdimptrtgprog, 3);
  // A model without equations and variables is a data job in low memory.
  EXPECT_TRUE(mzbas1::mzbas1_vars.datamaniplowmem);
  EXPECT_FALSE(mzbas1::mzbas1_vars.datamanipminmem);
}

TEST_F(ModelTablesPhase, SinglePrecisionUpdatesAndMappings) {
  auto w = table_file();
  std::vector<int32_t> pgcn(13, 0);
  pgcn[10] = 2;  // two updates
  w.integers("COPR", {4})
      .integers("PGCN", pgcn)
      .text("UDTP", {"c", "x"}, 1)
      .integers("UDLC", {1, 2})
      .integers("UDNC", {1, 2})
      .integers("UDCP", {1, 2})
      .integers("UDCV", {5, 6, 7})
      // Statement 3 is the mapping's statement, in the post-simulation part.
      .text("IGTP", {"st", "rd", "mf", "rd"}, 2)
      .text("IGPS", {"n", "n", "y", "n"}, 1)
      .integers("NOMF", {1})
      .integers("MFDM", {1})
      .integers("MFCD", {2})
      .text("MFGT", {"t"}, 1);
  const auto r = run(w);
  ASSERT_FALSE(r.stopped) << r.out;
  const auto& tables = wnmzcom1::tables;
  EXPECT_FALSE(mzbas1::mzbas1_vars.usedoublec);
  EXPECT_EQ(tables.numud, 2);
  EXPECT_EQ(tables.udtp(2), "x");
  EXPECT_EQ(tables.udcvi(3), 7);
  EXPECT_EQ(tables.nummf, 1);
  EXPECT_EQ(tables.mfcodomain(1), 2);
  EXPECT_EQ(tables.mfpostsim(1), "y");
}

// A model with complementarities takes their tolerances from the Command file.
TEST_F(ModelTablesPhase, ComplementarityTolerancesComeWithTheTables) {
  model_counts.numcp = 2;
  main_settings.iscmdf = true;
  qdscmf(true, errmes);
  kopa_test::load_command_lines({"complementarity tolerance = 0.001 ;"}, errmes);
  kopa_test::read_command_store(errmes);
  const auto r = run(table_file());
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  for (int32_t k = 1; k <= 2; ++k) {
    EXPECT_EQ(kvcomp_tables.cpeactol(k), 0.001f);
    EXPECT_EQ(kvcomp_tables.cpbactol(k), 0.001f);
  }
}

TEST_F(ModelTablesPhase, FlagAndDebugStops) {
  struct tc {
    std::string name;
    std::function<void()> set;
    std::string status;
    int exit_code;
  };
  const std::vector<tc> cases = {
      {"UCSHM", [] { model_counts.ucshm = true; }, "(E-Expect UCSHM false)", 4},
      {"DEBG(260)", [] { mzdebg::debg[mzdebg::stop_after_tables] = true; }, "(E-Error because DEBG(260) is set)", 1},
      {"LOWMEM", [] { model_counts.lowmem = true; }, "(E-LOWMEM and RUNTSS incompatible)", 1},
      {"LOWMEM without RUNTCS",
       [] {
         model_counts.lowmem = true;
         kvinc1.runtcs = false;
       },
       "(E-Program flag inconsistency)", 4},
      {"equations without PCSHM",
       [] {
         model_counts.pgdoeq = true;
         model_counts.skpsmd = true;
       },
       "(E-Program flag inconsistency)", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.set();
    const auto r = run(table_file());
    ASSERT_TRUE(r.stopped) << r.out;
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_THAT(r.out, HasSubstr(c.status)) << r.out;
  }
}

}  // namespace
