// The run file set of a data job on kopa's tables: the range-test echo, the CVL file with
// its opening headers and, written by the coefficient-value writer, its sets block and
// coefficient directory (checked by the independent layout checker), the Display, RDT and
// assertion-failure files; names that would destroy another file of the run are refused
// before anything is created.
#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/python_tool.h"
#include "command_file/mzbas1.h"
#include "core/unit_io.h"
#include "run_files_fixture.h"
#include "coefficients/range_checks.h"
#include "logical_files/logical_files.h"
#include "solution_files/coefficient_values_file.h"

using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;
using kopa_test::line_index;

class RunFileSet : public kopa_test::RunFilesTest {};

TEST_F(RunFileSet, DataJobWithACvlFile) {
  load_kopa();
  const auto r = open_run_files("CVL file = yes ;\n");
  ASSERT_FALSE(r.stopped) << r.out;
  // One line of the range-test settings, then the CVL and Display files.
  const int range = line_index(r, " (Range test of initial values will produce warnings.)");
  const int cvl = line_index(r, "  (Will write CVL file)");
  const int display = line_index(r, " (Display file is");
  ASSERT_GE(range, 0) << r.out;
  EXPECT_GT(cvl, range) << r.out;
  EXPECT_GT(display, cvl) << r.out;
  EXPECT_EQ(r.lines.at(static_cast<size_t>(display + 1)), "   '" + (dir / "run.dis").string() + "'.)");
  EXPECT_EQ(kopa_test::count_lines(r, " (Range test of initial values will produce warnings.)"), 1);
  const auto& rec = run_files::record;
  EXPECT_EQ(mzrcw2.inrtst, 'w');
  EXPECT_TRUE(rec.wrcvl && rec.flags.dspop && rec.flags.kpdsp && rec.rdtop && rec.assertfailopen);
  EXPECT_EQ(niouf.nioufl, 1);
  for (const char* f : {"run.cvl", "run.dis", "run.rdt", "run-assert-arith-fail.har"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  EXPECT_EQ(fixed_field::rtrim_copy(mzbas1::mzbas1_vars.assertfailfilename), "run-assert-arith-fail.har");

  // The writer at the end of pass 1, no coefficient computed: description headers only.
  const auto w = kopa_test::run_captured([&] {
    auto& tables = wnmzcom1::tables;
    for (int32_t c = 1; c <= tables.numcs; ++c) tables.cscalc(c) = 'n';
    coefficient_values_file::write_request rq;
    rq.numucs = tables.numcs;
    rq.echo1 = true;
    rq.fstpas = true;
    coefficient_values_file::mzwacv(rq, errmes);
  });
  ASSERT_FALSE(w.stopped) << w.out;
  EXPECT_THAT(w.out, HasSubstr("CVL (Coefficient Values) file [for Sondrix] is")) << w.out;
  EXPECT_THAT(w.out, HasSubstr("(Writing the Coefficient Values (CVL) file.)")) << w.out;

  const std::vector<std::string> creation = {"XXCR", "XXCD", "XXCP"};
  std::vector<std::string> expected = {"XXTD", "XXWT", "XXNB"};
  expected.insert(expected.end(), creation.begin(), creation.end());
  for (const char* h : {"XXHS", "XXTT", "TSFN", "CMDF", "CMFN", "VRNO", "SZUB", "SSZ ", "SIST", "STNM", "STTP", "STIM",
                        "ELST", "STLB", "ELAD", "STEL", "LSTL", "SSMP", "SSIO", "SSMS", "SSLS", "SSBS", "STPS", "SSPS",
                        "RDTX", "RDLN", "LCNH", "CSNM", "CSNI", "CSSN", "CSLB", "CSTP", "CSMD", "CSMC", "CSPS", "IGPS",
                        "CSCL"})
    expected.push_back(h);
  EXPECT_EQ(header_names(dir / "run.cvl"), expected);
  ASSERT_TRUE(fs::exists(kopa_test::har_layout_checker()));
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), (dir / "run.cvl").string()}), 0);
  // The Display file names itself first (read by name while the run holds it open: once
  // its writes are done).
  unit_io::settle_writes();
  std::ifstream dis(dir / "run.dis");
  std::string first;
  std::getline(dis, first);
  EXPECT_THAT(first, HasSubstr("This Display file is run.dis"));
}

// A Display file named like a file of a logical file, the Command file or a file the run
// made before: the run stops before creating it, and the other file is untouched.
TEST_F(RunFileSet, DisplayFileThatWouldDestroyAnotherFileIsRefused) {
  struct clash {
    std::string statement;
    std::string line;  // the first line of the explanation
    std::string text;
  };
  const std::vector<clash> cases = {
      {"display file = base.har ;", "  %% The name of the original file with logical name 'BASEDATA'",
       "E-Display file is same as for another file"},
      {"display file = summary.har ;", "  %% The name of the output file with logical name 'SUMMARY'",
       "E-Display file is same as for another file"},
      {"display file = run.cvl ;\nCVL file = yes ;", "  %% The name of the CVL file",
       "E-Display file is same as for another file"},
      {"display file = run.cmf ;", "", "E-Display file would replace the Command file"},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    if (!first) {  // a fresh run in a fresh folder
      TearDown();
      SetUp();
    }
    first = false;
    load_kopa();
    kopa_test::write_file(dir / "base.har", "input data");
    const auto r = open_run_files("file BASEDATA = base.har ;\nfile SUMMARY = summary.har ;\n" + c.statement + "\n");
    ASSERT_TRUE(r.stopped) << r.out;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.text, c.text);
    if (!c.line.empty()) {
      const int at = line_index(r, c.line);
      ASSERT_GE(at, 0) << r.out;
      EXPECT_EQ(r.lines.at(static_cast<size_t>(at + 2)), "  You must change one of these names and rerun this.");
    }
    EXPECT_EQ(slurp_file(dir / "base.har"), "input data");
    EXPECT_THAT(slurp_file(dir / "run.cmf"), HasSubstr(c.statement.substr(0, 14)));
    EXPECT_FALSE(fs::exists(dir / "summary.har"));
  }
}

// The RDT file is named after the Command file: a Display file of that name is refused
// when the RDT file would replace it.
TEST_F(RunFileSet, RdtFileDoesNotReplaceTheDisplayFile) {
  load_kopa();
  const auto r = open_run_files("display file = run.rdt ;\n");
  ASSERT_TRUE(r.stopped) << r.out;
  EXPECT_EQ(r.text, "E-RDT file would replace the Display file");
}

}  // namespace
