// Filling the model tables from a small auxiliary table file written in a temporary
// folder: the tables read back, the derived columns, and the files the reader refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "axt_test_writer.h"
#include "small_axt_model.h"
#include "core/mzdebg.h"
#include "core/qdrcon.h"
#include "files/files_hooks.h"
#include "header_array/header_array_hooks.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/kvcomp.h"
#include "model_tables/kvinc1_alloc.h"
#include "command_file/kvinc1.h"
#include "model_tables/kvinc5_alloc.h"
#include "model_tables/set_expression_tables.h"
#include "model_tables/table_file_reader.h"
#include "model_tables/wnmzcom1.h"

using testing::HasSubstr;

namespace {

using kopa_test::axt_test_writer;
using kopa_test::expect_captured_stop;
using kopa_test::run_captured;
using kopa_test::small_model;

// Counts of the small model, as the statement file would give them.
struct counts {
  int32_t numig = 4, tcsrig = 8, numfm = 1, numin = 1, numcs = 2, ncsstn = 3, numst = 2, numss = 1, numfl = 2,
          numrd = 2, numtr = 1, numwr = 3, numds = 1, numvc = 0, nvcstn = 0, numeq = 0, neqstn = 0, numcvc = 0,
          numbvc = 0, tcsmvc = 0, topeq = 0, topvc = 0, numcp = 0;
  int32_t spare = 2;  // rows reserved above the counts of sets, subsets and files
};

class TableFileReader : public kopa_test::run_state {
 protected:
  void SetUp() override {
    kopa_test::run_state::SetUp();
    files_register_hooks();
    header_array_register_hooks();
    dir = kopa_test::make_test_dir("model_tables");
  }
  void TearDown() override {
    kopa_test::run_state::TearDown();
    kopa_test::remove_test_dir(dir);
  }

  // The tables allocated as the main program does, with the counts set.
  void allocate(const counts& c) {
    // The statement file stands first in the list of loop files, as the split leaves it.
    axs_splitting::unit_list = qd_list_int::create_list_int(20, "unit_list");
    qd_list_int::list_int_append(axs_splitting::unit_list, 1);
    std::string e = "E-allocating in a test";
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allig(std::max(1, c.numig), e);
    wnmzcom1::allfm(std::max(1, c.numfm), e);
    kvinc5_alloc::allin(c.numin, e);
    wnmzcom1::allrig(std::max(1, c.tcsrig), e);
    wnmzcom1::allst("p", c.numst + c.spare, e);
    mzbas1::mzantermssetexp(tables.mmnst, e);
    mzbas1::mzanumsetsingleton(tables.mmnst, e);
    wnmzcom1::allss("p", c.numss + c.spare, e);
    wnmzcom1::allcs(std::max(1, c.numcs), e);
    wnmzcom1::allcss(std::max(1, c.ncsstn), e);
    wnmzcom1::mzalwr(std::max(1, c.numwr), e);
    wnmzcom1::alltr(std::max(1, c.numtr), e);
    wnmzcom1::mzalrd(std::max(1, c.numrd), e);
    wnmzcom1::mzalds(std::max(1, c.numds), e);
    wnmzcom1::allfl(c.numfl + 3, e);
    wnmzcom1::allvc(std::max(1, c.numvc), e);
    kvinc1_alloc::allvcs(c.nvcstn, e);
    wnmzcom1::alleq(std::max(1, c.numeq), e);
    wnmzcom1::alleqs(std::max(1, c.neqstn), e);
    kvinc1_alloc::allcmv(c.tcsmvc, e);
    kvinc1_alloc::alloccinfo(c.topeq, c.topvc, e);
    kvinc1_alloc::allcvc(c.numcvc, e);
    kvinc1_alloc::allbvc(c.numbvc, e);
    kvinc1_alloc::alcsvr(1, e);
    kvcomp::mzalcp("p", c.numcp, e);
    tables.numig = c.numig, tables.tcsrig = c.tcsrig, tables.numfm = c.numfm, tables.numcs = c.numcs;
    tables.ncsstn = c.ncsstn, tables.numst = c.numst, tables.numss = c.numss, tables.numfl = c.numfl;
    tables.numrd = c.numrd, tables.numtr = c.numtr, tables.numwr = c.numwr, tables.numds = c.numds;
    tables.numvc = c.numvc, tables.nvcstn = c.nvcstn, tables.numeq = c.numeq, tables.neqstn = c.neqstn;
    tables.tcsmvc = c.tcsmvc, tables.topeqoccinfo = c.topeq, tables.topvcoccinfo = c.topvc;
    kvinc5.numin = c.numin;
    kvinc1.numcvc = c.numcvc;
    kvinc1.numbvc = c.numbvc;
    kvcomp_tables.numcp = c.numcp;
  }

  // Each file gets its own name: an earlier one may still be open.
  int32_t open(const axt_test_writer& w) { return w.write_and_open(dir / ("model" + std::to_string(++files) + ".axt")); }

  // mzrxt1 on the file w with the tables allocated for c.
  kopa_test::outcome read1(const axt_test_writer& w, const counts& c = {}) {
    allocate(c);
    const int32_t unit = open(w);
    return run_captured([&] { mzrxt1(unit, "mz", datext, false, numucs, errmes); });
  }

  std::filesystem::path dir;
  std::string datext = std::string(40, '?');
  std::string errmes = std::string(70, ' ');
  int32_t numucs = -1;
  int files = 0;
};

TEST_F(TableFileReader, FillsTheTablesOfTheSmallModel) {
  std::string e;
  qdseha("on", e);
  const auto r = read1(small_model());
  ASSERT_FALSE(r.stopped) << r.out;
  // The echo was off while the headers were read, and is on again.
  EXPECT_EQ(r.out, "");
  std::string eha(5, ' ');
  qdeha(eha, e);
  EXPECT_EQ(eha, "on   ");

  const auto& tables = wnmzcom1::tables;
  EXPECT_EQ(datext, fixed_field::fit("at 01:06:01 on 31-DEC-2019", 40));
  EXPECT_EQ(tables.igtp(4), "rd");
  EXPECT_EQ(tables.iglno(3), 7);
  EXPECT_EQ(tables.igpostsim(4), "y");
  EXPECT_EQ(tables.csrig(8), 1);
  // The formulas' joined list is sized from their counts.
  EXPECT_EQ(tables.topfmlhsmapinfo, 2);
  EXPECT_EQ(tables.fmlhsmapinfo(2), 32);
  EXPECT_EQ(tables.fmlscn(1), 2);
  EXPECT_EQ(tables.numloopig, 0);
  EXPECT_EQ(kvinc5.innam(1), fixed_field::fit("c", 12));
  // Coefficients: argument-set starts and the ownership letters.
  EXPECT_EQ(tables.csnam(2), fixed_field::fit("SHARE", 12));
  EXPECT_EQ(tables.csstnp(1), 1);
  EXPECT_EQ(tables.csstnp(2), 2);
  EXPECT_EQ(tables.csstn(3), 2);
  EXPECT_TRUE(tables.csow(1));
  EXPECT_FALSE(tables.csow(2));
  EXPECT_EQ(tables.cssmch(2), 'y');
  EXPECT_EQ(tables.csvrp(1), 1);
  EXPECT_EQ(wnmzcom1::tables.tpcsvr, 1);
  EXPECT_EQ(wnmzcom1::tables.csvrst(1), "g");
  EXPECT_EQ(numucs, 0);
  // Sets: rows above the model's sets are marked '?'; no set expressions on this file.
  EXPECT_EQ(tables.stnam(2), fixed_field::fit("REG", 12));
  EXPECT_EQ(tables.stadd(2), 4);
  EXPECT_EQ(tables.stpostsim(2), "y");
  EXPECT_EQ(tables.stpostsim(3), "?");
  EXPECT_EQ(tables.stpostsim(4), "?");
  EXPECT_EQ(mzbas1::mzbas1_vars.ntermssetexp(2), 0);
  EXPECT_EQ(mzbas1::mzbas1_vars.dimsetexparray, 1);
  EXPECT_EQ(mzbas1::mzbas1_vars.dimsetexpeltstack, 20000);
  // Subsets: the reserved rows are marked.
  EXPECT_EQ(tables.ssltsn(1), 2);
  EXPECT_EQ(tables.sspostsim(2), "?");
  EXPECT_EQ(tables.ssenhd(3), "    ");
  EXPECT_EQ(tables.ssenfn(3), 0);
  // Files: FLSM true only for 'y'; FLUS has one entry more than there are files.
  EXPECT_TRUE(tables.flsm(1));
  EXPECT_FALSE(tables.flsm(2));
  EXPECT_EQ(tables.fllnam(2), fixed_field::fit("output", 20));
  EXPECT_EQ(tables.fludst(3), "y");
  // Reads: the coefficient of each READ is the first of its statement group.
  EXPECT_EQ(tables.rdcsn(1), 1);
  EXPECT_EQ(tables.rdcsn(2), 2);
  // (argument, read): the header holds one row per read.
  EXPECT_EQ(tables.rdarg(1, 1), 1);
  EXPECT_EQ(tables.rdarg(1, 2), 1);
  EXPECT_EQ(tables.rdarg(2, 1), 0);
  EXPECT_EQ(tables.rdarg(2, 2), 2);
  EXPECT_EQ(tables.rdhd(2), "SHAR");
  EXPECT_EQ(tables.trhd(1), "XTRA");
  EXPECT_EQ(tables.trfln2(1), 2);
  // Writes: the table entries count only for WRITE (TABLE) statements.
  EXPECT_EQ(tables.totcvwritetable, 7);
  EXPECT_EQ(tables.cvwritetable[6], 2);
  EXPECT_FALSE(tables.wrvar(1));
  EXPECT_TRUE(tables.wrvar(2));
  EXPECT_EQ(tables.wrfln(3), -1);
  EXPECT_EQ(tables.dscsn(1), 2);
  EXPECT_EQ(tables.dsarg(2, 1), 2);
}

TEST_F(TableFileReader, ModelWithoutItemsReadsOnlyTheAlwaysHeaders) {
  axt_test_writer w;
  w.text("DTXT", {"at 01:06:01 on 31-DEC-2019"}, 40);
  for (const char* h : {"IGLN", "IGCN", "NCSR", "CSRI", "IGTN", "FSLM", "FMLM", "FMLC", "LPIG", "LPIN", "LPSN",
                        "LPMI", "LPLV", "SSLS", "SSBS", "SSEF"})
    w.integers(h, std::vector<int32_t>{});
  for (const char* h : {"IGTP", "IGPS", "FMHR", "FMIN", "FMTP", "FMRA", "LPBE", "SSPS", "SSTP"}) w.text(h, {}, 2);
  w.text("IGTP", {}, 2).text("LPNM", {}, 32).text("INNM", {}, 12).text("SSEH", {}, 4);
  w.integers("NMLP", {0}).text("FLUS", {"n"}, 1);
  counts c;
  c.numig = c.tcsrig = c.numfm = c.numin = c.numcs = c.ncsstn = c.numst = c.numss = c.numfl = 0;
  c.numrd = c.numtr = c.numwr = c.numds = 0;
  c.spare = 3;
  const auto r = read1(w, c);
  ASSERT_FALSE(r.stopped) << r.out;
  const auto& tables = wnmzcom1::tables;
  for (int64_t i = 1; i <= tables.mmnst; ++i) EXPECT_EQ(tables.stpostsim(i), "?") << i;
  EXPECT_EQ(tables.fludst(1), "n");
  EXPECT_EQ(tables.topfmlhsmapinfo, 0);
  EXPECT_EQ(tables.dimfmlhsmapinfo, 1);
}

TEST_F(TableFileReader, SetExpressionsAreReadWhenTheFileHasThem) {
  auto w = small_model();
  w.integers("NTSE", {0, 3}).integers("SXPA", {1, -3, -21}).integers("NSSG", {0, 1}).text("SSGA", {"north"}, 12);
  mzdebg::debg[mzdebg::small_stacks] = true;
  const auto r = read1(w);
  ASSERT_FALSE(r.stopped) << r.out;
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  EXPECT_EQ(mzbas1_vars.ntermssetexp(2), 3);
  EXPECT_EQ(mzbas1_vars.setexparray(3), -21);
  EXPECT_EQ(mzbas1_vars.setsingletonarray(1), fixed_field::fit("north", 12));
  // Debug option 211 starts the evaluator's stacks small.
  EXPECT_EQ(mzbas1_vars.dimsetexpeltstack, 2);
}

// Files the reader refuses: each stops with its message and leaves the rows beyond the
// counts alone.
TEST_F(TableFileReader, RefusesInconsistentFiles) {
  struct tc {
    std::string name;
    std::function<void(axt_test_writer&)> change;
    std::string shown;
    int exit_code;
  };
  const std::vector<tc> cases = {
      {"missing IGTP", [](axt_test_writer& w) { w.drop("IGTP"); }, "There is no header 'IGTP' on the file.", 1},
      {"CSOW letter", [](axt_test_writer& w) { w.text("CSOW", {"y", "x"}, 1); }, "(E-Unexpected CSOW)\n", 4},
      {"WRVR letter", [](axt_test_writer& w) { w.text("WRVR", {"n", "q", "y"}, 1); },
       "(E-Unexpected WRTP value: q)", 4},
      {"too many loops", [](axt_test_writer& w) { w.integers("NMLP", {601}); },
       "the number of loop statements (NMLP) is 601, more than the 600 allowed.", 1},
      {"negative loops", [](axt_test_writer& w) { w.integers("NMLP", {-1}); }, "is -1 (negative).", 1},
      {"write tables too long", [](axt_test_writer& w) { w.integers("WRTN", {4, 9000, 1001}); },
       "more than 10000 coefficients", 1},
      {"eight arguments", [](axt_test_writer& w) { w.integers("CNIN", {8, 0}); },
       "coefficient 1 has 8 arguments; between 0 and 7 are allowed.", 1},
      {"arguments beyond NCSSTN", [](axt_test_writer& w) { w.integers("CNIN", {2, 2}); },
       "the coefficient arguments total 4, more than the 3 entries of their list.", 1},
      {"READ without coefficient", [](axt_test_writer& w) { w.integers("NCSR", {2, 0, 3, 2}); },
       "READ statement names no coefficient", 1},
      {"READ groups beyond TCSRIG", [](axt_test_writer& w) { w.integers("NCSR", {2, 1, 3, 3}); },
       "NCSRIG total exceeds TCSRIG", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is a run of its own.
    TearDown();
    SetUp();
    auto w = small_model();
    c.change(w);
    const auto r = read1(w);
    ASSERT_TRUE(r.stopped) << r.out;
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.shown)) << r.out;
    // Nothing was written beyond the tables' rows, and the derived starts of a refused
    // argument list stay unset.
    if (c.name == "eight arguments" || c.name == "arguments beyond NCSSTN") {
      EXPECT_EQ(wnmzcom1::tables.csstnp(2), 0);
    }
    if (c.name == "too many loops") {
      EXPECT_EQ(wnmzcom1::tables.numloopig, 0);
    }
  }
}

// The variable, equation and complementarity tables.
TEST_F(TableFileReader, SecondReaderFillsVariablesEquationsAndComplementarities) {
  counts c;
  c.numvc = 2, c.nvcstn = 1, c.numeq = 2, c.neqstn = 1, c.numcvc = 1, c.numbvc = 1, c.tcsmvc = 1, c.topeq = 2,
  c.topvc = 2, c.numcp = 1;
  auto w = small_model();
  w.text("VCNM", {"x", "p"}, 15)
      .text("VCST", {"c", "o"}, 1)
      .integers("VNIN", {1, 0})
      .integers("VSTN", {1})
      .text("VCPG", {"y", "y"}, 1)
      .text("VCLB", {"", ""}, 80)
      .integers("NCSV", {1, 0})
      .integers("CSMV", {1})
      .integers("VCLV", {0, 0})
      .text("VCLC", {"", ""}, 16)
      .text("VCVT", {"q", "p"}, 1)
      .integers("VCBE", {0, 0})
      .text("VCTP", {"p", "c"}, 1)
      .text("VCHO", {"n", "n"}, 1)
      .text("CVTP", {"p"}, 1)
      .text("BVTP", {"c"}, 1)
      .text("EQNM", {"E_x", "E_p"}, 20)
      .text("EQLB", {"", ""}, 80)
      .text("EQST", {"c", "n"}, 1)
      .integers("ENIN", {1, 0})
      .integers("ESTN", {1})
      .text("EQPG", {"y", "y"}, 1)
      .integers("ENSB", {1, 1})
      .integers("EOIN", {5, 6})
      .integers("VOIN", {7, 8})
      .integers("VOSI", {9, 10})
      .integers("CPIN", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1)
      .text("CPCH", {"comp"}, 63);
  allocate(c);
  const int32_t unit = open(w);
  auto r = run_captured([&] { mzrxt2(unit, "mz", true, true, d1cpin, errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  const auto& tables = wnmzcom1::tables;
  EXPECT_EQ(tables.vcnam(2), fixed_field::fit("p", 15));
  EXPECT_EQ(tables.vcstnp(2), 2);
  EXPECT_EQ(kvinc1.cvcvpqtype(1), "q");
  EXPECT_EQ(kvinc1.bvctp(1), "c");
  EXPECT_EQ(tables.vcoccsinfo(2), 10);
  EXPECT_EQ(tables.eqstnp(2), 2);
  EXPECT_EQ(tables.numceq, 1);
  EXPECT_EQ(tables.ceqnam(1), fixed_field::fit("E_x", 20));
  ASSERT_EQ(tables.ceqrinfo.size(), 1);
  EXPECT_EQ(tables.ceqrinfo(1), -1.0f);
  EXPECT_EQ(kvcomp_tables.cpint(11, 1), 11);
  EXPECT_EQ(kvcomp_tables.cpchar(1), fixed_field::fit("comp", 63));

  // The count of condensed variables must be the statement file's.
  TearDown();
  SetUp();
  c.numcvc = 2;
  allocate(c);
  const int32_t unit2 = open(w);
  r = expect_captured_stop([&] { mzrxt2(unit2, "mz", true, true, d1cpin, errmes); });
  EXPECT_THAT(r.out, HasSubstr("E-KCVC/NUMCVC problem")) << r.out;
}

TEST_F(TableFileReader, WithoutEquationsOnlyComplementaritiesAreRead) {
  axt_test_writer w;
  w.integers("CPIN", std::vector<int32_t>(11, 0), 1).text("CPCH", {""}, 63);
  counts c;
  allocate(c);
  const int32_t unit = open(w);
  const auto r = run_captured([&] { mzrxt2(unit, "mz", false, false, d1cpin, errmes); });
  EXPECT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(wnmzcom1::tables.numceq, 0);
}

}  // namespace
