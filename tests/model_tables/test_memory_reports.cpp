// Memory estimates and size reports: the coefficient and simulation part, the model-table
// part, the total with the LU work arrays, and the short size text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "model_tables/kvinc4.h"
#include "model_tables/memory_reports.h"

using namespace model_tables;

namespace {

// Terminal lines carry one leading blank.
class MemoryReports : public kopa_test::run_state {
 protected:
  // Searches the whole captured output, so an expected text may contain line breaks and run over
  // several lines.
  static bool has(const kopa_test::outcome& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
  }
};

// A model like kopa: no equations, no simulation, no shocks.
TEST_F(MemoryReports, ModelWithoutEquationsPrintsOnlyTheTotal) {
  // Each of these counts costs 4 bytes, so (1000000 + 500000) * 4 gives the 6.0e6 bytes expected
  // in coeffmem.
  kvinc4.tprcmdouble = 1.0e6;
  kvinc4.tpicmdouble = 5.0e5;
  mzmem1_counts c1;
  mzmem2_counts c2;
  c2.numcs = 40;
  c2.xnumst = 235;
  c2.xnumfl = 3;
  std::string errmes;
  // mzmem1 and mzmem2 print nothing here but leave their results in the global mzmemwf. mztmem
  // adds those up later, so it has to run after both.
  auto r = kopa_test::run_captured([&] {
    mzmem1("mz", c1, errmes);
    mzmem2("mz", c2, errmes);
  });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.out, "");
  EXPECT_FLOAT_EQ(mzmemwf.coeffmem, 6.0e6f);
  EXPECT_FLOAT_EQ(mzmemwf.unshareablemzmem1, 0.0f);
  EXPECT_FLOAT_EQ(mzmemwf.updatedcoeffmem, 0.0f);
  // Integers 16*40 + 8*235 + 2*3, characters 1231*3 + 96*40 + 104*235.
  EXPECT_FLOAT_EQ(mzmemwf.tmem2, (640 + 1880 + 6) * 4 + (3693 + 3840 + 24440));

  mztmem_counts ct;
  r = kopa_test::run_captured([&] { mztmem(ct, errmes); });
  ASSERT_FALSE(r.stopped);
  ASSERT_EQ(r.lines.size(), 5u) << r.out;
  // tmem2 is 2526 * 4 + 31973 = 42077 bytes, or 0.04 MB, and coeffmem is 5.72 MB, which together
  // make 5.76.
  const float total = bytes_to_mb(mzmemwf.tmem2) + bytes_to_mb(mzmemwf.coeffmem);
  // The figure is formatted by the same routine the report is checked against, so the literal
  // "5.76" at the end is what ties it to a known value.
  std::string figure = report_figure(total, errmes);
  EXPECT_EQ(r.lines[1], "  Total memory currently used for all arrays is approximately " + figure + " megabytes.");
  EXPECT_EQ(r.lines[2], "  [Add about 5-10 megabytes for the memory used by the code.]");
  // The allocated amounts are figures of their own: they show 0.0 although coeffmem adds 5.72 MB
  // to the total.
  EXPECT_EQ(r.lines[3], "  [Total memory currently allocated for Coefficients and Updated");
  EXPECT_EQ(r.lines[4], "   Coefficients is about        0.0 and        0.0 MB respectively.]");
  EXPECT_EQ(figure, "5.76");
}

TEST_F(MemoryReports, ModelTablePartSwitchesFromKilobytesToMegabytes) {
  // The size lines need this switch and doeq. The test above sets neither, and mzmem2 prints
  // nothing there.
  mzdebg::debg[mzdebg::memory_details] = true;
  // The unit changes between 999999 and 1000000 bytes, while the figures themselves divide by
  // powers of 1024. So 142857 * 7 = 999999 bytes shows as 999999 / 1024 = 976.56 KB, and 125000 *
  // 8 = 1000000 bytes shows as 1000000 / 1048576 = 0.95 MB.
  struct row {
    int64_t xnumig, xnumwr;
    float bytes;
    std::string shown;
  };
  // One statement reference costs 7 bytes, one write 8.
  for (const row& t : {row{142857, 0, 999999, "976.56 KB (kilobytes)."},
                       row{0, 125000, 1000000, "0.95 MB (megabytes)."}}) {
    mzmem2_counts c;
    c.xnumig = t.xnumig;
    c.xnumwr = t.xnumwr;
    c.doeq = true;
    std::string errmes;
    auto r = kopa_test::run_captured([&] { mzmem2("mz", c, errmes); });
    EXPECT_FLOAT_EQ(mzmemwf.tmem2, t.bytes);
    EXPECT_TRUE(has(r, "(the MZMEM2 part) in this program will be approximately " + t.shown)) << r.out;
    EXPECT_TRUE(has(r, "  [This does NOT include memory related to MMNZ,MMNZ1.]"));
    EXPECT_TRUE(has(r, "  [Some of the associated arrays may not have been allocated memory at this\n    point.]"));
  }
}

TEST_F(MemoryReports, FiguresHaveTwoDecimalsBelowTenThousand) {
  std::string errmes;
  // 10000 itself already has one decimal; the value just below it still has two.
  EXPECT_EQ(report_figure(10000.0f, errmes), "10000.0");
  EXPECT_EQ(report_figure(9999.99f, errmes), "9999.99");
  EXPECT_EQ(report_figure(0.0f, errmes), "0.00");
}

TEST_F(MemoryReports, ModelTableCountsBeyondThirtyTwoBitsDoNotWrap) {
  mzmem2_counts c;
  c.numcs = 200000000;  // 16 integers and 96 characters each: 8.8e9 bytes
  std::string errmes;
  mzmem2("mz", c, errmes);
  // The integers alone number 16 * 200000000 = 3.2e9, more than a signed 32-bit integer can hold,
  // so the sum has to be formed in a wider type.
  EXPECT_FLOAT_EQ(mzmemwf.tmem2, 200000000.0f * (16 * 4 + 96));
}

TEST_F(MemoryReports, InterpreterCountsItsEvaluationStacks) {
  // The counts are small and different, so a wrong factor or a mixed-up pair would change the sum.
  mzmem2_counts c;
  c.dmmtog = 2;
  c.mxkvrs = 10;
  c.mxkvlg = 3;
  c.mxkvis = 4;
  c.mxkvin = 5;
  c.mxkvic = 6;
  c.mxkvop = 7;
  c.mxkvrc = 1000;  // not used
  std::string errmes;
  mzmem2("kv", c, errmes);
  // Reals 2*10 + 10, integers (3 + 4)*2 + 5 + 6, characters 2*7.
  EXPECT_FLOAT_EQ(mzmemwf.tmem2, 30 * 4 + 25 * 4 + 14);
  // The same counts give 0 for the caller "mz", because the evaluation stacks are counted for "kv"
  // only. It also shows that tmem2 is set afresh by each call and not added to.
  mzmem2("mz", c, errmes);
  EXPECT_FLOAT_EQ(mzmemwf.tmem2, 0.0f);
}

TEST_F(MemoryReports, UnexpectedCallerStops) {
  std::string errmes;
  // Both routines check the caller: mzmem1 gets an unknown name and mzmem2 an empty one. The
  // message is the same, so the routine's name in the output tells the two stops apart.
  for (int which = 0; which < 2; ++which) {
    auto r = kopa_test::expect_captured_stop([&] {
      if (which == 0) mzmem1("xx", mzmem1_counts{}, errmes);
      else mzmem2("", mzmem2_counts{}, errmes);
    });
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_EQ(errmes, "E-Unexpected CALLER");
    EXPECT_TRUE(has(r, which == 0 ? "MZMEM1" : "MZMEM2"));
  }
}

// A simulation by the Gragg method with two subtotal columns keeps B*(2+3) one-step
// solutions; the detail lines show every part.
TEST_F(MemoryReports, SimulationPartsAndDetailLines) {
  kvinc1.pgdsim = true;
  // The method name carries a trailing blank, which makes it six characters long, like "euler "
  // further down.
  kvinc1.method = "gragg ";
  mzdebg::debg[mzdebg::memory_details] = true;
  mzmem1_counts c;
  c.doeq = c.doeqmd = true;
  c.xmncol = 100;
  c.xmnrow = 80;
  c.xmcomp = 30;
  c.xmncoldouble = 100;
  c.xmnrowdouble = 80;
  c.xmcompdouble = 30;
  c.xbncol = 120;
  c.xsmres = 150;
  // At 4 bytes each this gives the 12.0e9 bytes expected in updatedcoeffmem, so neither the count
  // nor the product fits in 32 bits.
  c.tpucm = 3000000000LL;  // beyond 32 bits: counted whole
  c.mmsbt = 2;
  c.nmstsl = 3;
  c.nsint = 2;
  std::string errmes;
  auto r = kopa_test::run_captured([&] { mzmem1("mz", c, errmes); });
  ASSERT_FALSE(r.stopped);
  // 120 columns times 5 one-step solutions times 4 bytes is 2400.
  EXPECT_FLOAT_EQ(mzmemwf.sol1mem, 120.0f * 5 * 4);
  // Three solutions of 120 columns with a further factor of 3, at 4 bytes, give 4320. This amount
  // comes back in two of the sums below.
  EXPECT_FLOAT_EQ(mzmemwf.mstsolmem, 3.0f * 120 * 3 * 4);
  // The grading names (six characters) and the monitor's flags (one) are rows of text
  // columns, each a whole string.
  const auto text6 = static_cast<float>(sizeof(std::string)), text1 = text6;
  EXPECT_FLOAT_EQ(mzmemwf.vnfgamem, text6 * 120);
  EXPECT_FLOAT_EQ(mzmemwf.dimmvmem, 4.0f * 120 * 4 + 120 * 4 + text1 * 120);
  EXPECT_FLOAT_EQ(mzmemwf.updatedcoeffmem, 12.0e9f);
  EXPECT_FLOAT_EQ(mzmemwf.variablesmem, 600.0f);
  EXPECT_FLOAT_EQ(mzmemwf.submatricesmem, 30.0f * 16);
  // With 80 rows this is 1527 * 4 = 6108 for the integers' part, 880 * 4 = 3520 for the second
  // part and the 4320 of mstsolmem, 13948 bytes in all.
  EXPECT_FLOAT_EQ(mzmemwf.lusolvememexcmmnz, (19.0f * 80 + 7) * 4 + 11.0f * 80 * 4 + mzmemwf.mstsolmem);
  // mstsolmem is part of this sum and of the LU figure above, so the two must not simply be added
  // together.
  EXPECT_FLOAT_EQ(mzmemwf.extrapmem, mzmemwf.mstsolmem + mzmemwf.dimmvmem + mzmemwf.vnfgamem);
  // Where a figure depends on the size of a string or on rounding, only the fixed wording and the
  // array sizes are compared.
  EXPECT_TRUE(has(r, "  [It also includes "));
  EXPECT_TRUE(has(r, "\n   [XMNROWMEM="));
  EXPECT_TRUE(has(r, " MB (MMLIST=101).]"));
  EXPECT_TRUE(has(r, " MB (MMCOMP=30).]"));
  EXPECT_TRUE(has(r, " MB (MMSHKUSE=51).]"));
  EXPECT_TRUE(has(r, " MB (DIMMVUSE=120).]"));
  EXPECT_TRUE(has(r, " MB (DLEVRESUSE=120).]"));
  EXPECT_TRUE(has(r, "  [SubmatricesMem is "));
  // Euler keeps two one-step solutions; without subintervals the monitor has one entry.
  kvinc1.method = "euler ";
  // With one subinterval vnfgamem drops from 120 entries to a single one. The other counts stay as
  // they were, so the two changed values are due to the method and nsint.
  c.nsint = 1;
  mzmem1("mz", c, errmes);
  EXPECT_FLOAT_EQ(mzmemwf.sol1mem, 120.0f * 2 * 4);
  EXPECT_FLOAT_EQ(mzmemwf.vnfgamem, text6);
}

TEST_F(MemoryReports, OneStepSolutionsKeepTheirValueWithoutASimulation) {
  // A value from an earlier call is planted to show that mzmem1 leaves sol1mem alone when there is
  // no simulation, while it does set mstsolmem to 0.
  mzmemwf.sol1mem = 123.0f;
  std::string errmes;
  mzmem1("mz", mzmem1_counts{}, errmes);
  EXPECT_FLOAT_EQ(mzmemwf.sol1mem, 123.0f);
  EXPECT_FLOAT_EQ(mzmemwf.mstsolmem, 0.0f);
}

TEST_F(MemoryReports, TotalNamesTheLuCapacitiesOfASimulation) {
  std::string errmes;
  mztmem_counts c;
  c.pgdsim = true;
  // The capacities are still at their defaults, which the report words as arrays that are not
  // allocated.
  auto r = kopa_test::run_captured([&] { mztmem(c, errmes); });
  EXPECT_TRUE(has(r, " [This does NOT include memory related to MMNZ, MMNZ1 and MMNZ2. The\n   associated arrays are not allocated.]"));
  // Once the capacities are given, the line prints them in place of the "not allocated" wording.
  c.mmnz = 1000;
  c.mmnz1 = 2000;
  c.mmnz2 = 3000;
  r = kopa_test::run_captured([&] { mztmem(c, errmes); });
  EXPECT_TRUE(has(r, "MMNZ=1000, MMNZ1=2000 and MMNZ2=3000.]")) << r.out;
  // The report raises the largest sizes to the current ones.
  EXPECT_EQ(std::vector<int32_t>({c.mmnzbig, c.mmnz1big, c.mmnz2big}), std::vector<int32_t>({1000, 2000, 3000}));
  // With the nonzeros shared (their arrays not allocated now) the largest capacities
  // count, and the line says "estimate".
  mzmemwf.nzshm = true;
  // The current capacities are now below the largest ones, so the report must print 7, 8 and 9 and
  // keep them. Taking the current values would print 1 three times.
  c.mmnz = c.mmnz1 = c.mmnz2 = 1;
  c.mmnzbig = 7;
  c.mmnz1big = 8;
  c.mmnz2big = 9;
  r = kopa_test::run_captured([&] { mztmem(c, errmes); });
  EXPECT_TRUE(has(r, " Total memory estimate for all arrays is approximately "));
  EXPECT_TRUE(has(r, "MMNZ=7, MMNZ1=8 and MMNZ2=9.]"));
  EXPECT_EQ(std::vector<int32_t>({c.mmnzbig, c.mmnz1big, c.mmnz2big}), std::vector<int32_t>({7, 8, 9}));
}

// The LU routines' own work arrays and kept pivot sequences count in the total, beside MMNZ
// and the driver's vectors, and so do the steps' own arrays.
TEST_F(MemoryReports, TotalCountsTheLuWorkArraysOutsideTheWorkspace) {
  mzdebg::debg[mzdebg::memory_details] = true;
  // One megabyte exactly, so each amount added below moves the printed total by a whole number.
  mzmemwf.tmem2 = 1048576;
  mztmem_counts c;
  c.pgdsim = true;
  std::string errmes;
  auto r = kopa_test::run_captured([&] { mztmem(c, errmes); });
  EXPECT_TRUE(has(r, " Total memory currently used for all arrays is approximately 1.00 megabytes.")) << r.out;
  // luworkbig is in bytes: 5 MB on top of the 1 MB of tmem2 gives 6.00, and the detail line shows
  // the 5 under the LU solve memory.
  c.luworkbig = 5 * 1048576;
  r = kopa_test::run_captured([&] { mztmem(c, errmes); });
  EXPECT_TRUE(has(r, " Total memory currently used for all arrays is approximately 6.00 megabytes.")) << r.out;
  EXPECT_TRUE(has(r, " LUSolveMemExcMMNZ=5.")) << r.out;
  // The reported maximum follows the total just printed. The small tolerance leaves room for minor
  // amounts and float rounding.
  EXPECT_NEAR(most_memory_reported(), 6.0f, 0.01f);
  // The steps' own arrays count beside them, with or without memory sharing.
  mzmemwf.stepsmembig = 3 * 1048576;
  r = kopa_test::run_captured([&] { mztmem(c, errmes); });
  EXPECT_TRUE(has(r, " Total memory currently used for all arrays is approximately 9.00 megabytes.")) << r.out;
  EXPECT_NEAR(most_memory_reported(), 9.0f, 0.01f);
  // So do the pivot sequences the LU keeps for the next analysis, with the LU's memory.
  m_ma50flo.pivs.resize(3);
  // Two arrays of 131072 entries at 4 bytes make 2 * 524288 = 1048576 bytes, the one megabyte by
  // which both the total and the LU figure rise below.
  m_ma50flo.pivs[1].ipiv.assign(131072, 1);
  m_ma50flo.pivs[1].jpiv.assign(131072, 1);
  r = kopa_test::run_captured([&] { mztmem(c, errmes); });
  EXPECT_TRUE(has(r, " Total memory currently used for all arrays is approximately 10.00 megabytes.")) << r.out;
  EXPECT_TRUE(has(r, " LUSolveMemExcMMNZ=6.")) << r.out;
}

TEST_F(MemoryReports, TotalKeepsAPendingErrorAndShowsTheDetail) {
  // The report may be called with an error already pending. It must neither stop nor overwrite the
  // text, so that the caller still has the first error afterwards.
  std::string errmes = "E-Allocation of MMNZ failed";
  const std::string before = errmes;
  mztmem_counts c;
  c.use48 = true;
  // Set to a recognisable value so that the detail line can be matched exactly.
  c.lhsnzbig = 42;
  auto r = kopa_test::run_captured([&] { mztmem(c, errmes); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(errmes, before);
  EXPECT_TRUE(has(r, " [FormulasMem="));
  EXPECT_TRUE(has(r, " [LHSNZBIG=42.]"));
  EXPECT_TRUE(has(r, " In megabytes, MMNZMemUseIfShare_RMB = "));
  EXPECT_TRUE(has(r, " [Total memory currently allocated for Coefficients and Updated"));
}

TEST_F(MemoryReports, SharingReportsTheTotalWithoutSharingAndTheWorkFiles) {
  mzmemwf.nzshm = mzmemwf.csshm = true;
  mzdebg::debg[mzdebg::memory_details] = true;
  mzmemwf.coeffmem = 2.0f * 1048576;
  mzmemwf.formulasmem = 2.0f * 1048576;
  mzmemwf.tmem2 = 1048576;
  mztmem_counts c;
  c.svef = true;
  // Capacities of 1 make the LU part almost nothing, so the formulas' 2 MB decides the shared
  // total.
  c.mmnzbig = c.mmnz1big = c.mmnz2big = 1;
  std::string errmes;
  auto r = kopa_test::run_captured([&] { mztmem(c, errmes); });
  // Shared: TMEM2 + max(LU, formulas); not shared: TMEM2 + coefficients + LU.
  EXPECT_TRUE(has(r, " Total memory estimate for all arrays is approximately 3.00 megabytes.")) << r.out;
  // Without sharing, the coefficients' 2 MB counts in place of the formulas' 2 MB, so 1 + 2 plus a
  // negligible LU part gives 3.00 again. The two figures agree only because of the amounts chosen
  // here.
  EXPECT_TRUE(has(r, " [If memory sharing was not being used, this would be approx 3.00 megabytes.]"));
  EXPECT_TRUE(has(r, " [Total size of work files used to share memory is about        2.2 MB.]"));
}

TEST_F(MemoryReports, SizeTexts) {
  struct row {
    float value;
    std::string text;
  };
  // Fractions are dropped, not rounded: 9999.9 gives 9999 and 12345 gives 12 thousand. Plain
  // digits are used below 10000 and thousands below 10 million; from there on the unit is million,
  // however large the number.
  for (const row& t : {row{0.0f, "0"}, row{9999.9f, "9999"}, row{10000.0f, "10 thousand"},
                       row{12345.0f, "12 thousand"}, row{9999999.0f, "9999 thousand"},
                       row{25000000.0f, "25 million"}, row{4.0e12f, "4000000 million"}}) {
    std::string out(20, ' ');
    std::string errmes;
    qdrpsize(t.value, out, errmes);
    // The result fills the whole field, so the blanks after the text are compared as well.
    EXPECT_EQ(out, t.text + std::string(20 - t.text.size(), ' ')) << t.value;
  }
}

TEST_F(MemoryReports, SizeTextStops) {
  struct row {
    float value;
    size_t width;
    std::string errmes;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // NaN is refused with the same message as a negative number, while infinity passes as positive
  // and fails on length. A plain number needs a spare column, so the four digits of 1234 do not go
  // into a width of 4; "12 thousand" has 11 characters and does not go into 10.
  for (const row& t : {row{-1.0f, 20, "E-Expect InputReal to be positive"},
                       row{std::nanf(""), 20, "E-Expect InputReal to be positive"},
                       row{1234.0f, 4, "E-OutputString too short"},  // needs room for one more
                       row{12345.0f, 10, "E-OutputString too short"},
                       row{inf, 20, "E-OutputString too short"}}) {
    std::string out(t.width, ' ');
    std::string errmes;
    auto r = kopa_test::expect_captured_stop([&] { qdrpsize(t.value, out, errmes); });
    // All of these are internal stops with exit code 4, so the message is what tells a bad value
    // from a field that is too short.
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_EQ(errmes, t.errmes) << t.value;
  }
  // The other side of the width limit: with exactly 11 columns the text fits, and no spare column
  // is asked for with a unit word.
  std::string out(11, ' '), errmes;
  qdrpsize(12345.0f, out, errmes);
  EXPECT_EQ(out, "12 thousand");
}

}  // namespace
