// The UC5/6/7 file names, the BCV file's set information taken over by the model, the
// accuracy summaries, the temporary UDC file and the program headers of a Solution file.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "command_file/cmf_state.h"
#include "core/qdbas1.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "simulation/opening_headers.h"
#include "simulation/run_files.h"
#include "solution_files/accuracy_summaries.h"
#include "solution_files/coefficient_values_file.h"
#include "solution_files/coefficient_work_files.h"
#include "solution_files/existing_bcv_file.h"
#include "../support/har_bytes.h"
#include "../support/solution_tables.h"

using testing::HasSubstr;

namespace {

using kopa_test::trim;

class WorkFiles : public kopa_test::SolutionTables {};

// The root is the Command file's name up to the first "." of its own name; a dot in a
// folder name stays.
TEST_F(WorkFiles, UcFileNames) {
  struct row {
    const char* cmf;
    int32_t kmstsl, ksint;
    const char* expected;
  };
  for (const row& r : {row{"run.a.cmf", 3, 12, "run-12-3.uc7"}, row{"sim.cmf", 1, 2, "sim-2-1.uc5"},
                       row{"sim.cmf", 4, 2, "sim-2.uc8"}, row{"/data/v1.2/sim.cmf", 2, 1, "/data/v1.2/sim-1-2.uc6"},
                       row{"jobs.d/base", 1, 3, "jobs.d/base-3-1.uc5"}}) {
    SCOPED_TRACE(r.cmf);
    qdbas1_cmdline.cmdfil = fixed_field::fit(r.cmf, 512);
    EXPECT_EQ(trim(coefficient_work_files::getucxfilename(r.kmstsl, r.ksint, e)), r.expected);
  }
  const auto s = kopa_test::expect_captured_stop([&] { coefficient_work_files::getucxfilename(5, 1, e); });
  EXPECT_THAT(s.text, HasSubstr("E-Unexpected KMSTSL"));
}

class BcvFile : public kopa_test::SolutionTables {
 protected:
  // An SLC file of the model's sets (VRNO `version`), then the model tables emptied of
  // what the file gives back.
  void write_bcv(int32_t version = 6) {
    fill_sets();
    const int32_t w = create("base.slc");
    const std::vector<int32_t> vrno{version};
    putiv(w, "VRNO", vrno, 1, 1, 1, 1, "SLC version number", e);
    coefficient_values_file::write_sets_block(w, e);
    close(w);
    auto& tables = wnmzcom1::tables;
    for (int32_t s = 1; s <= 3; ++s) {
      tables.ssz(s) = -1;
      tables.stadd(s) = 0;
      tables.stnam.set(s, "");
      tables.stelst.set(s, "u");
    }
    for (int64_t k = 1; k <= tables.stel.size(); ++k) tables.stel.set(k, "");
  }
};

// The file's sets, subsets and elements replace the model's; every bound becomes the size.
TEST_F(BcvFile, SetInformationTakenOver) {
  write_bcv();
  expect_har_layout("base.slc");
  auto& tables = wnmzcom1::tables;
  const int32_t r = open_old("base.slc");
  const auto f = existing_bcv_file::mzntb1(r, 3, 2, e);
  EXPECT_EQ(f.numstf, 3);
  EXPECT_EQ(f.numssf, 2);
  EXPECT_EQ(f.nssmpf, 3);
  std::vector<int32_t> szubf;
  const int32_t neltf = existing_bcv_file::mzrtb1(r, f.numstf, szubf, false, e);
  EXPECT_EQ(neltf, 5);
  EXPECT_EQ(trim(tables.stnam(3)), "IND");
  EXPECT_EQ(tables.ssz(2), 4);
  std::vector<int32_t> ssz{tables.ssz(1), tables.ssz(2), tables.ssz(3)}, szub(3, 0);
  existing_bcv_file::mzszub('e', 3, 3, ssz, szub, szubf, e);
  EXPECT_EQ(szub, ssz);
  tables.mmel = 8;
  existing_bcv_file::mzrtb2(r, false, e);
  EXPECT_EQ(tables.stadd(3), 3);
  EXPECT_EQ(trim(tables.stel(5)), "mill");
  EXPECT_EQ(tables.stelst(1), "k");
  close(r);
}

TEST_F(BcvFile, RefusedFiles) {
  {
    write_bcv(5);
    const int32_t r = open_old("base.slc");
    std::vector<int32_t> szubf;
    const auto s = kopa_test::expect_captured_stop([&] { existing_bcv_file::mzrtb1(r, 3, szubf, false, e); });
    EXPECT_THAT(s.text, HasSubstr("E-Not current BCV file"));
    EXPECT_THAT(s.out, HasSubstr("written by a different release"));
  }
  {
    const int32_t r = open_old("base.slc");
    const auto s = kopa_test::expect_captured_stop([&] { existing_bcv_file::mzntb1(r, 10, 2, e); });
    EXPECT_THAT(s.text, HasSubstr("E-Incompatible BCV file"));
    EXPECT_THAT(s.out, HasSubstr(" The BCV file has 3 sets but the model has 10."));
    EXPECT_THAT(s.out, HasSubstr("base.slc\".)"));
  }
  {
    const std::vector<int32_t> ssz{2, 4, 12}, szubf{3, 5, 10};
    std::vector<int32_t> szub(3, 0);
    const auto s = kopa_test::expect_captured_stop([&] { existing_bcv_file::mzszub('e', 3, 3, ssz, szub, szubf, e); });
    EXPECT_THAT(s.text, HasSubstr("E-SZUBF/SSZ problem"));
    EXPECT_THAT(s.out, HasSubstr("SZUBF(3)=10"));
    EXPECT_THAT(s.out, HasSubstr("SSZ(3)=12"));
  }
}

// A set size of the file (SSZ) so large that the elements of its sets cannot be on it: the
// count that sizes the element tables is refused as damaged, naming the file and the header.
TEST_F(BcvFile, SetSizesBeyondTheFileAreRefused) {
  write_bcv();
  const std::filesystem::path file = dir_ / "base.slc";
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // SSZ's data record: filler, records to come, the two sizes and four bounds, the values.
  ASSERT_TRUE(har_bytes::patch_record(bytes, "SSZ", 2, 32, har_bytes::i32(2147483647)));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  const int32_t r = open_old("base.slc");
  const auto f = existing_bcv_file::mzntb1(r, 3, 2, e);
  std::vector<int32_t> szubf;
  const auto s = kopa_test::expect_captured_stop([&] { existing_bcv_file::mzrtb1(r, f.numstf, szubf, false, e); });
  EXPECT_EQ(s.exit_code, 1) << s.text;
  EXPECT_THAT(s.out, HasSubstr("base.slc\" cannot be used:"));
  EXPECT_THAT(s.out, HasSubstr("its header \"SSZ\" gives set 1 (")) << s.out;
  EXPECT_THAT(s.out, HasSubstr(") 2147483647 elements, more than its upper bound")) << s.out;
}

// Written, the summaries are read back line by line at the longest line's length; with no
// lines nothing is written; "rw" copies what the other file has.
TEST_F(WorkFiles, AccuracySummaries) {
  auto& qdaccsum_vars = qdaccsum::qdaccsum_vars;
  qdaccsum::mzacsall('v', 3, e);
  qdaccsum_vars.varaccsumstrings[0].replace(0, 9, "Accurate.");
  qdaccsum_vars.varaccsumstrings[1].replace(0, 4, "Good");
  qdaccsum_vars.numvarsumstrings = 3;
  qdaccsum_vars.varaccsumtype = 'o';
  qdaccsum::mzacsall('d', 2, e);
  qdaccsum_vars.numdatasumstrings = 2;
  qdaccsum_vars.dataaccsumtype = '1';
  const int32_t w = create("acc.sl4");
  qdwiacs("w", w, 0, e);
  close(w);
  expect_har_layout("acc.sl4");
  int32_t r = open_old("acc.sl4");
  std::vector<std::string> lines(3, std::string(9, ' '));
  int32_t n = 0, chl = 0;
  std::string lname(70, ' ');
  getcvn(r, "ACSV", lines, 3, 1, n, chl, lname, e);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(chl, 9);
  EXPECT_EQ(lines[0], "Accurate.");
  EXPECT_EQ(trim(lname), "Overall Variable Accuracy Summary");
  getcvn(r, "ACSD", lines, 3, 1, n, chl, lname, e);
  EXPECT_EQ(chl, 1);
  const int32_t c = create("copy.sl4");
  qdwiacs("rw", c, r, e);
  close(c);
  close(r);
  r = open_old("copy.sl4");
  EXPECT_TRUE(har_files::file_has_header(r, "ACSV"));
  EXPECT_TRUE(har_files::file_has_header(r, "ACSD"));
  close(r);

  qdwiacs("i", 0, 0, e);
  const int32_t empty = create("empty.sl4");
  qdwiacs("w", empty, 0, e);
  close(empty);
  const int32_t check = open_old("empty.sl4");
  EXPECT_FALSE(har_files::file_has_header(check, "ACSV"));
  EXPECT_FALSE(har_files::file_has_header(check, "ACSD"));
  close(check);
  const auto s = kopa_test::expect_captured_stop([&] { qdwiacs("x", 0, 0, e); });
  EXPECT_THAT(s.text, HasSubstr("E-Unexpected ACTION:x"));
}

// The counts of agreeing figures as summary lines: one per number of figures, their
// percentages and the total, written as "ACSD" alone.
TEST_F(WorkFiles, AccuracySummaryFromCounts) {
  auto& qdaccsum_vars = qdaccsum::qdaccsum_vars;
  const std::vector<int32_t> counts{0, 0, 1, 2, 3, 6, 8};
  qdaccsum::fill_summary('d', 'o', 6, counts, e);
  ASSERT_EQ(qdaccsum_vars.numdatasumstrings, 10);
  EXPECT_EQ(qdaccsum_vars.dataaccsumtype, 'o');
  EXPECT_EQ(trim(qdaccsum_vars.dataaccsumstrings[0]),
            "Overall accuracy of the updated data values: how many agree to how many figures");
  EXPECT_EQ(trim(qdaccsum_vars.dataaccsumstrings[1]), " Figures   Number  Percent");
  EXPECT_EQ(trim(qdaccsum_vars.dataaccsumstrings[2]), "       0        0      0.0");
  EXPECT_EQ(trim(qdaccsum_vars.dataaccsumstrings[5]), "       3        2     10.0");
  EXPECT_EQ(trim(qdaccsum_vars.dataaccsumstrings[9]), "   Total       20    100.0");
  EXPECT_EQ(qdaccsum_vars.numvarsumstrings, 0);  // the other summary is left as it was
  const int32_t w = create("sum.sl4");
  qdwiacs("w", w, 0, e);
  close(w);
  expect_har_layout("sum.sl4");
  const int32_t r = open_old("sum.sl4");
  EXPECT_TRUE(har_files::file_has_header(r, "ACSD"));
  EXPECT_FALSE(har_files::file_has_header(r, "ACSV"));
  close(r);
  // Without values every share is 0.0; a type other than '1' or 'o' is refused.
  qdaccsum::fill_summary('v', '1', 6, std::vector<int32_t>(7, 0), e);
  EXPECT_EQ(trim(qdaccsum_vars.varaccsumstrings[9]), "   Total        0      0.0");
  EXPECT_THAT(kopa_test::expect_captured_stop([&] { qdaccsum::fill_summary('v', 'x', 6, counts, e); }).text,
              HasSubstr("E-Unexpected summary type:x"));
}

// A command line longer than the CMDL header's 10 pieces of 128 characters is cut there
// with a note; the file stays whole and readable.
TEST_F(WorkFiles, LongCommandLineIsCutAtItsField) {
  const std::string line = "kopa -cmf run.cmf " + std::string(1500, 'x');
  const std::string field = fixed_field::fit(line, 2048);
  const int32_t w = create("long.sl4");
  const auto out = kopa_test::run_captured(
      [&] { opening_headers::write_program_headers(w, {.command_line = field}, e); });
  ASSERT_FALSE(out.stopped) << out.text;
  EXPECT_THAT(out.out, HasSubstr("keeps its first 1280"));
  close(w);
  expect_har_layout("long.sl4");
  const int32_t r = open_old("long.sl4");
  std::vector<std::string> pieces(16, std::string(128, ' '));
  int32_t n = 0, chl = 0;
  std::string lname(70, ' ');
  getcvn(r, "CMDL", pieces, 16, 1, n, chl, lname, e);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(pieces[0].substr(0, 18), "kopa -cmf run.cmf ");
  EXPECT_TRUE(har_files::file_has_header(r, "PGNM"));
  close(r);
}

}  // namespace
