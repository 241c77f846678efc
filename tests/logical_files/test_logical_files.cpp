// Naming, checking and opening the logical data files at start-up, and settling them after
// a pass and at the end of the run, on small models and real files in a test folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coefficients/range_checks.h"
#include "command_file/cmf_params.h"
#include "command_file/cmf_reader.h"
#include "command_file/kvinc1.h"
#include "command_file/qdcm.h"
#include "command_file/sim_settings.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/har_files.h"
#include "model_tables/model_counts.h"
#include "../support/set_statement_fixture.h"
#include "../support/stdin_feed.h"
#include "logical_files/file_switching.h"
#include "logical_files/logical_files.h"
#include "logical_files/logical_files_hooks.h"

using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class LogicalFiles : public kopa_test::SetStatementTest {
 protected:
  // A model of the given files (logical name, "old" or "new"); its tables filled.
  void model(const std::vector<std::pair<std::string, std::string>>& files) {
    auxwriter::model_builder b;
    for (const auto& [name, type] : files) b.file(name, type);
    b.fixed_set("S", "", {{"s1", ""}});
    const auto r = load(b.take());
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    model_counts.pgdowr = true;
  }
  // The Command file's lines stored as the main program stores them.
  void command_file(const std::string& text) {
    kopa_test::write_file(dir / "run.cmf", text);
    qdbas1_cmdline.cmdfil = fixed_field::fit((dir / "run.cmf").string(), 512);
    main_settings.iscmdf = true;
    const auto r = kopa_test::run_captured([&] {
      qdscmf(true, errmes);
      std::string newname(512, ' ');
      mzrwcmf(qdbas1_cmdline.cmdfil, newname, errmes);
      qdcm::qdalcm('p', 1, 1, errmes);
      mzrcmf(true, errmes);
      qdcm::qdalcm('d', qdcm::state.ncm, qdcm::state.cmst[1], errmes);
      mzrcmf(false, errmes);
    });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  std::string input(const std::string& name) {
    return data_file(name, {{"AAAA", {"x", "y"}}}).string();
  }
  kopa_test::outcome open_files() {
    return kopa_test::run_captured([&] { mzoadf("test program", errmes); });
  }
  static std::string state(int32_t file, int version) { return wnmzcom1::tables.afs(version, file); }
  static std::string name(int32_t file, int version) {
    return fixed_field::rtrim_copy(wnmzcom1::tables.afn(version, file));
  }
  // The updates of a run: file `file` read and updated.
  static void updates_of(int32_t file) {
    model_counts.pgdoud = true;
    model_run_flags.doud = true;
    wnmzcom1::tables.fludst.set(file, "y");
  }
  // A simulation of the given step counts over one subinterval.
  static void simulation(std::vector<int32_t> steps) {
    kvinc1.pgdsim = true;
    kvinc5.nmstsl = static_cast<int32_t>(steps.size());
    kvinc5.mstsl = std::move(steps);
    mzrun1.nsint = 1;
  }
};

TEST_F(LogicalFiles, OriginalAndNewFilesOpenWithTheirEchoAndReportLines) {
  model({{"IN", "old"}, {"OUT", "new"}});
  const std::string in = input("in.har");
  command_file("file IN = " + in + " ;\nfile OUT = <cmf>-out.har ;\n");
  // A run-report file takes the report lines.
  int32_t rptun = 0;
  qdunit("new", rptun, errmes);
  std::string iomsg;
  unit_io::open_options o;
  o.status = "new";
  o.action = "write";
  ASSERT_EQ(unit_io::open(rptun, path("run.rpt"), o, iomsg), unit_io::iostat_ok) << iomsg;
  qdsrpt(true, rptun, errmes);
  const auto r = open_files();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  unit_io::close(rptun, false);

  EXPECT_EQ(state(1, 1), "k");
  EXPECT_EQ(state(2, 1), "d");
  EXPECT_EQ(name(2, 1), path("run-out.har"));
  EXPECT_EQ(mzrun1.lfnord, 0);
  EXPECT_EQ(mzrun1.lfnowr, 0);
  for (int v = 2; v <= 9; ++v) EXPECT_EQ(state(1, v), " ");
  EXPECT_GT(kopa_test::line_index(r, "  (Data file with logical name 'IN')"), -1) << r.out;
  EXPECT_GT(kopa_test::line_index(r, "  (Data file with logical name 'OUT')"), -1) << r.out;
  // The new file holds its identity headers only; a stop does not delete it.
  int32_t un = 0;
  qdunit("new", un, errmes);
  bool ok = false;
  opflpn(un, path("run-out.har"), "old", "header", ok, errmes);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(har_files::file_has_header(un, "XXCR"));
  EXPECT_FALSE(har_files::file_has_header(un, "AAAA"));
  clseq(un, "keep", errmes);
  EXPECT_TRUE(termination_types::incomplete_outputs().empty());

  const std::string report = slurp(dir / "run.rpt");
  // "Lfile" in columns 1 to 5, the count from column 7, the form from 15, the use from 20
  // and the logical name from 28.
  EXPECT_THAT(report, HasSubstr("Lfile 1 =     HA   input   IN\nFile 1 = " + in +
                                "\nLfile 2 =     HA   output  OUT\nFile 2 = " + path("run-out.har") +
                                "\nNumber of IOU files = 2\n"))
      << report;
}

// Every clash among the names is found before a file is created; the inputs stay as they
// were, byte for byte.
TEST_F(LogicalFiles, NameClashesStopBeforeAnyFileIsCreated) {
  const struct {
    std::string what, cmf, text;
    bool updates;
  } cases[] = {
      {"original and new under another spelling", "file IN = {in} ;\nfile OUT = {dir}/./in.har ;\n",
       "E-File name conflict", false},
      {"two new files", "file IN = {in} ;\nfile OUT = {dir}/a.har ;\nfile OUT2 = {dir}/sub/../a.har ;\n",
       "E-File name conflict", false},
      {"updated as an original", "file IN = {in} ;\nfile OUT = {dir}/o.har ;\nfile OUT2 = {dir}/o2.har ;\nupdated file IN = {dir}/x/../in.har ;\n",
       "E-Update file name same as orig file name", true},
      {"updated as a new file", "file IN = {in} ;\nfile OUT = {dir}/o.har ;\nfile OUT2 = {dir}/o2.har ;\nupdated file IN = {dir}/o.har ;\n",
       "E-File name conflict", true},
      {"updated version of a new file",
       "file IN = {in} ;\nfile OUT = {dir}/o.har ;\nfile OUT2 = {dir}/o2.har ;\nupdated file OUT = {dir}/u.har ;\n",
       "E-Do not update NEW file", true},
      {"unknown logical name", "file NOPE = {dir}/a.har ;\n", "E-Unknown logical file name", false},
      {"named twice", "file in = {in} ;\nfile IN = {in} ;\n", "E-Original file name specified twice", false},
      {"original not named", "file OUT = {dir}/o.har ;\n", "E-One data file not named", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    model({{"IN", "old"}, {"OUT", "new"}, {"OUT2", "new"}});
    const std::string in = input("in.har");
    const std::string before = slurp(in);
    if (c.updates) updates_of(1);
    std::string text = c.cmf;
    for (std::string::size_type p; (p = text.find("{in}")) != std::string::npos;) text.replace(p, 4, in);
    for (std::string::size_type p; (p = text.find("{dir}")) != std::string::npos;) text.replace(p, 5, dir.string());
    fs::create_directories(dir / "sub");
    fs::create_directories(dir / "x");
    command_file(text);
    const auto r = open_files();
    ASSERT_TRUE(r.stopped) << r.out;
    EXPECT_EQ(r.text, c.text) << r.out;
    EXPECT_EQ(slurp(in), before);
    EXPECT_TRUE(files_with_suffix(".har").size() == 1) << r.out;
  }
}

// Two logical files updated into one file: the stop names both by their logical names.
TEST_F(LogicalFiles, TwoUpdatedFilesOfOneNameAreNamedByTheirLogicalNames) {
  model({{"IN", "old"}, {"IN2", "old"}});
  updates_of(1);
  updates_of(2);
  command_file("file IN = " + input("in.har") + " ;\nfile IN2 = " + input("in2.har") + " ;\nupdated file IN = " +
               path("u.har") + " ;\nupdated file IN2 = " + path("u.har") + " ;\n");
  const auto r = open_files();
  ASSERT_TRUE(r.stopped) << r.out;
  EXPECT_EQ(r.text, "E-Update file name problem");
  EXPECT_THAT(r.out, HasSubstr("  But you have used the same name '" + path("u.har") +
                               "'\n   for logical files 'IN' and 'IN2'.\n"));
  EXPECT_FALSE(fs::exists(dir / "u.har"));
}

TEST_F(LogicalFiles, AFileOnlyForUpdatedValuesNeedsNoFileStatement) {
  model({{"IN", "old"}});
  wnmzcom1::tables.fltyp.set(1, "wuv");
  command_file("file IN = " + path("in.har") + " ;\n");
  const auto r = open_files();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr("  %% For information only. Logical file 'IN' is only to hold updated\n  values.  "
                               "Thus a statement of the form\n   \"file IN = ... ;\"\n  is not needed in your "
                               "Command file."));
  EXPECT_EQ(name(1, 1), "");
}

// A text file opens with the default record length whatever the model asked, so that the
// shared units can reopen it; its updated version is closed after its test.
TEST_F(LogicalFiles, TextFilesUseTheDefaultRecordLengthAndTheirUpdatedVersionIsClosed) {
  model({{"IN", "old"}});
  auto& tables = wnmzcom1::tables;
  tables.flfm.set(1, "t");
  tables.flrls(1) = 10;
  updates_of(1);
  kopa_test::write_file(dir / "in.txt", "1 real ;\n2.0\n");
  command_file("file IN = " + path("in.txt") + " ;\nupdated file IN = " + path("upd.txt") + " ;\n");
  const auto r = open_files();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_EQ(tables.flrls(1), 0);
  EXPECT_EQ(state(1, 1), "k");
  EXPECT_EQ(state(1, 2), "n");
  EXPECT_TRUE(fs::exists(dir / "upd.txt"));
  EXPECT_FALSE(unit_io::is_open(mzrun1.wrun));
  EXPECT_FALSE(unit_io::is_open(mzrun1.rdun));
}

TEST_F(LogicalFiles, UpdatedAndIntermediateVersionsAreNamedAndTriedWithoutHarm) {
  model({{"IN", "old"}, {"OUT", "new"}});
  const std::string in = input("in.har");
  updates_of(1);
  simulation({2, 4});
  // A file of an intermediate version already on disk is tried but left as it was.
  kopa_test::write_file(dir / "upd.ud6", "kept");
  command_file("file IN = " + in + " ;\nfile OUT = " + path("o.har") + " ;\nupdated file IN = " + path("upd.har") +
               " ;\n");
  const auto r = open_files();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr("  UPDATED VERSION OF DATA FILE WITH LOGICAL NAME 'IN'\n  " + std::string(51, '-') + "\n"));
  EXPECT_EQ(name(1, 2), path("upd.har"));
  EXPECT_EQ(state(1, 2), "n");
  EXPECT_TRUE(fs::exists(dir / "upd.har"));
  EXPECT_EQ(fs::file_size(dir / "upd.har"), 0u);
  for (int v = 3; v <= 9; ++v) EXPECT_EQ(name(1, v), path("upd.ud" + std::to_string(v)));
  // Versions 5 and 6 (two calculations) are tried; 3, 4, 7, 8 and 9 only named.
  EXPECT_EQ(state(1, 5), "n");
  EXPECT_EQ(state(1, 6), "n");
  EXPECT_EQ(state(1, 7), " ");
  EXPECT_FALSE(fs::exists(dir / "upd.ud5"));
  EXPECT_EQ(slurp(dir / "upd.ud6"), "kept");
  EXPECT_TRUE(termination_types::incomplete_outputs().empty());
}

TEST_F(LogicalFiles, IntermediateRootsMustDiffer) {
  model({{"IN", "old"}, {"IN2", "old"}});
  const std::string in = input("in.har");
  const std::string in2 = input("in2.har");
  updates_of(1);
  updates_of(2);
  simulation({2, 4});
  command_file("file IN = " + in + " ;\nfile IN2 = " + in2 + " ;\nupdated file IN = " + path("u1.har") +
               " ;\nupdated file IN2 = " + path("u2.har") + " ;\nintermediate file IN = " + path("r") +
               " ;\nintermediate file IN2 = " + path("r") + " ;\n");
  const auto r = open_files();
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.text, "E-Intermediate file name problem");
  EXPECT_THAT(r.out, HasSubstr("But you have used the same name excluding suffix '" + path("r") + "'"));
  EXPECT_FALSE(fs::exists(dir / "u1.har"));
}

// Names answered at the terminal (no Command file): two old files IN and IN2, both updated,
// in a simulation of two calculations. `answers` are the lines typed, in order.
class TerminalNames : public LogicalFiles {
 protected:
  kopa_test::outcome answer(const std::string& answers, bool recovery) {
    model({{"IN", "old"}, {"IN2", "old"}});
    input("in.har");
    input("in2.har");
    updates_of(1);
    updates_of(2);
    simulation({2, 4});
    std::string e(70, ' ');
    qdscmf(false, e);
    qdsrec(recovery, e);
    kopa_test::feed_stdin(path("answers.txt"), answers);
    return open_files();
  }
  static std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
  }
  kopa_test::saved_stdin keep_stdin;
};

// An updated name typed twice is asked again in recovery mode (the entry from its heading
// on); in batch it stops the run.
TEST_F(TerminalNames, AnUpdatedNameGivenTwiceIsAskedAgainInRecoveryMode) {
  const std::string originals = path("in.har") + "\n" + path("in2.har") + "\n";
  const std::string updated = path("u.har") + "\n" + path("u.har") + "\n";
  {
    const auto r = answer(originals + updated + path("u2.har") + "\n" + path("r1") + "\n" + path("r2") + "\n", true);
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_THAT(r.out, HasSubstr("But you have used the same name '" + path("u.har") + "'"));
    EXPECT_THAT(r.out, HasSubstr("for logical files 'IN' and 'IN2'.\n  Please enter your answer again.\n"));
    EXPECT_EQ(count(r.out, "UPDATED VERSION OF DATA FILE WITH LOGICAL NAME 'IN2'"), 2u);
    EXPECT_EQ(name(2, 2), path("u2.har"));
    EXPECT_TRUE(fs::exists(dir / "u2.har"));
  }
  TearDown();
  SetUp();
  const auto r = answer(originals + updated, false);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.text, "E-Update file name problem");
  EXPECT_THAT(r.out, HasSubstr("Please re-run the program and choose different names for one of these."));
  EXPECT_THAT(r.out, Not(HasSubstr("Please enter your answer again.")));
}

// A root for intermediate versions typed for a second file is asked again in recovery mode;
// in batch it stops the run.
TEST_F(TerminalNames, AnIntermediateRootGivenTwiceIsAskedAgainInRecoveryMode) {
  const std::string before =
      path("in.har") + "\n" + path("in2.har") + "\n" + path("u1.har") + "\n" + path("u2.har") + "\n" + path("r") + "\n";
  {
    const auto r = answer(before + path("r") + "\n" + path("s") + "\n", true);
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_THAT(r.out, HasSubstr("But you have used the same name excluding suffix '" + path("r") + "'"));
    EXPECT_THAT(r.out, HasSubstr("for logical files 'IN' and 'IN2'.\n  Please enter your answer again.\n"));
    EXPECT_EQ(count(r.out, "of data file with logical name 'IN2'."), 2u);
    for (int v = 3; v <= 9; ++v) EXPECT_EQ(name(2, v), path("s.ud" + std::to_string(v)));
    EXPECT_EQ(state(2, 6), "n");
  }
  TearDown();
  SetUp();
  const auto r = answer(before + path("r") + "\n", false);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.text, "E-Intermediate file name problem");
}

// An intermediate version that cannot be created: at the terminal the user may give
// another root (or give up); in batch the question cannot be asked and the run stops.
TEST_F(TerminalNames, AnIntermediateVersionThatDoesNotOpenMayBeNamedAgain) {
  const std::string before =
      path("in.har") + "\n" + path("in2.har") + "\n" + path("u1.har") + "\n" + path("u2.har") + "\n";
  const std::string bad = path("no/such/folder/r") + "\n";
  {
    const auto r = answer(before + bad + "y\n" + path("r") + "\n" + path("s") + "\n", true);
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_THAT(r.out, HasSubstr("Unable to open one of the intermediate update files.\n"));
    EXPECT_THAT(r.out, HasSubstr("Do you wish to enter a different file name?    [Y/n]"));
    EXPECT_EQ(count(r.out, "of data file with logical name 'IN'."), 2u);
    EXPECT_EQ(name(1, 5), path("r.ud5"));
    EXPECT_EQ(state(1, 5), "n");
  }
  TearDown();
  SetUp();
  {
    const auto r = answer(before + bad + "n\n", true);
    ASSERT_TRUE(r.stopped);
    EXPECT_EQ(r.text, "E-File not opened");
    EXPECT_THAT(r.out, HasSubstr("(Not attempting again to open the file.)"));
  }
  TearDown();
  SetUp();
  const auto r = answer(before + bad, false);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.text, "E-Unexpected input in non-recovery mode");
}

// A run that stops after the files are opened keeps its new file, said to be possibly
// incomplete; a stop after the end of the run has settled the files leaves them unsaid.
TEST_F(LogicalFiles, AStopKeepsTheNewFilesAndSaysTheyMayBeIncomplete) {
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "after the end of the run" : "during the run");
    if (settled) {
      TearDown();
      SetUp();
      errmes.assign(70, ' ');
    }
    model({{"IN", "old"}, {"OUT", "new"}});
    logical_files_register_hooks();
    const std::string in = input("in.har");
    command_file("file IN = " + in + " ;\nfile OUT = " + path("o.har") + " ;\n");
    const auto r = kopa_test::run_captured([&] {
      mzoadf("test program", errmes);
      if (settled) {
        std::string status(70, ' ');
        mzcdfe(false, status);
      }
      errmes = "E-Later failure";
      termination::stop(termination::routine{"LATER"}, errmes, termination::error_class::user);
    });
    ASSERT_TRUE(r.stopped);
    EXPECT_TRUE(fs::exists(dir / "o.har"));
    const std::string retained = " (%%Information. Retained (possibly incomplete) file\n   '" + path("o.har") + "'.)\n";
    EXPECT_EQ(r.out.find(retained) != std::string::npos, !settled) << r.out;
    EXPECT_THAT(r.out, HasSubstr("(ERROR RETURN FROM ROUTINE:LATER)"));
    EXPECT_TRUE(fs::exists(in));
  }
}

// The end of a pass closes both units: intermediate versions become disposable, others
// are kept; a fatal end keeps the new file, said to be possibly incomplete, deletes the
// disposable versions and leaves the kept ones untouched.
TEST_F(LogicalFiles, PassEndAndRunEndSettleTheVersions) {
  model({{"IN", "old"}, {"OUT", "new"}});
  const std::string in = input("in.har");
  command_file("file IN = " + in + " ;\nfile OUT = " + path("o.har") + " ;\n");
  ASSERT_FALSE(open_files().stopped);
  auto& tables = wnmzcom1::tables;
  // A pass that read version 5 of IN and wrote version 4 of it.
  const std::string v5 = input("r.ud5");
  tables.afn(5, 1) = fixed_field::fit(v5, 512);
  tables.afn(4, 1) = fixed_field::fit(path("w.ud4"), 512);
  kopa_test::write_file(dir / "w.ud4", "");
  const auto pass = kopa_test::run_captured([&] {
    mzcofl(tables.afn(5, 1), mzrun1.rdun, mzrun1.lfnord, ' ', 'r', 'h', 1, 5, tables.mmnfl, tables.afs, 0, errmes);
    mzcofl(tables.afn(4, 1), mzrun1.wrun, mzrun1.lfnowr, ' ', 'w', 't', 1, 4, tables.mmnfl, tables.afs, 0, errmes);
    mzrun1.lffowr = 't';
    mzrun1.rdfsno = 5;
    mzrun1.wrfsno = 4;
    mzcdf('c', true, 1, errmes);
  });
  ASSERT_FALSE(pass.stopped) << pass.text << pass.out;
  EXPECT_EQ(state(1, 5), "d");
  EXPECT_EQ(state(1, 4), "d");
  EXPECT_EQ(state(1, 1), "k");
  EXPECT_EQ(mzrun1.lfnord, 0);
  EXPECT_EQ(mzrun1.lfnowr, 0);
  EXPECT_EQ(mzrun1.lffowr, ' ');
  EXPECT_TRUE(fs::exists(in));

  // A fatal end: the new file (state 'd') stays, said to be possibly incomplete; the
  // disposable versions go, a version carried to the next subinterval among them; a
  // kept version (the original, one read) is not touched.
  tables.afn(8, 1) = fixed_field::fit(input("r.ud8"), 512);
  tables.afs(8, 1) = "d";
  tables.afn(9, 1) = fixed_field::fit(input("r.ud9"), 512);
  tables.afs(9, 1) = "k";
  std::string status = "E-Something failed";
  const auto fatal = kopa_test::run_captured([&] { mzcdfe(false, status); });
  ASSERT_FALSE(fatal.stopped) << fatal.text << fatal.out;
  EXPECT_EQ(status, "E-Something failed");
  EXPECT_TRUE(fs::exists(dir / "o.har"));
  EXPECT_FALSE(fs::exists(dir / "w.ud4"));
  EXPECT_FALSE(fs::exists(v5));
  EXPECT_FALSE(fs::exists(dir / "r.ud8"));
  EXPECT_TRUE(fs::exists(dir / "r.ud9"));
  EXPECT_TRUE(fs::exists(in));
  EXPECT_EQ(fatal.out, " (%%Information. Retained (possibly incomplete) file\n   '" + path("o.har") + "'.)\n");
}

// The end of the last subinterval under automatic accuracy, when it was not accurate enough,
// cuts the updated file back to what lies before its creation header; in the approximate
// run of a complementarity simulation it changes nothing.
class InaccurateLastSubinterval : public LogicalFiles {
 protected:
  // The updated file's size before and after, and its headers after.
  struct settled {
    uintmax_t before = 0, after = 0;
    bool aaaa = false, xxcr = false, bbbb = false;
  };
  settled settle(bool approximate) {
    model({{"IN", "old"}});
    const std::string in = input("in.har");
    updates_of(1);
    simulation({2, 4});
    command_file("file IN = " + in + " ;\nupdated file IN = " + path("upd.har") + " ;\n");
    settled s;
    if (open_files().stopped) {
      ADD_FAILURE() << "files not opened";
      return s;
    }
    data_file("upd.har", {{"AAAA", {"x"}}, {"XXCR", {"made by"}}, {"BBBB", {"y"}}});
    s.before = fs::file_size(dir / "upd.har");
    mzrcw1.autacc = true;
    mzrun1.nsint = 2;
    cplog1.cpdoap = approximate;
    const auto r = kopa_test::run_captured([&] { mzcdf('e', false, 2, errmes); });
    EXPECT_FALSE(r.stopped) << r.text << r.out;
    s.after = fs::file_size(dir / "upd.har");
    int32_t un = 0;
    qdunit("new", un, errmes);
    bool ok = false;
    opflpn(un, path("upd.har"), "old", "header", ok, errmes);
    EXPECT_TRUE(ok);
    if (!ok) return s;
    s.aaaa = har_files::file_has_header(un, "AAAA");
    s.xxcr = har_files::file_has_header(un, "XXCR");
    s.bbbb = har_files::file_has_header(un, "BBBB");
    clseq(un, "keep", errmes);
    return s;
  }
};

TEST_F(InaccurateLastSubinterval, CutsTheUpdatedFileBackToBeforeItsCreationHeader) {
  const settled s = settle(false);
  EXPECT_LT(s.after, s.before);
  EXPECT_TRUE(s.aaaa);
  EXPECT_FALSE(s.xxcr);
  EXPECT_FALSE(s.bbbb);
}

TEST_F(InaccurateLastSubinterval, LeavesTheFileOfAComplementaritysApproximateRun) {
  const settled s = settle(true);
  EXPECT_EQ(s.after, s.before);
  EXPECT_TRUE(s.aaaa && s.xxcr && s.bbbb);
}

// A normal end with no temporary copies says nothing and leaves every file as it was,
// the versions carried from one subinterval to the next among them.
TEST_F(LogicalFiles, ANormalEndLeavesTheFiles) {
  model({{"IN", "old"}, {"OUT", "new"}});
  command_file("file IN = " + input("in.har") + " ;\nfile OUT = " + path("o.har") + " ;\n");
  ASSERT_FALSE(open_files().stopped);
  auto& tables = wnmzcom1::tables;
  for (const int v : {8, 9}) {
    tables.afn(v, 1) = fixed_field::fit(input("r.ud" + std::to_string(v)), 512);
    tables.afs(v, 1) = "d";
  }
  std::string status(70, ' ');
  const auto r = kopa_test::run_captured([&] { mzcdfe(false, status); });
  ASSERT_FALSE(r.stopped) << r.text;
  EXPECT_EQ(r.out, "");
  for (const char* f : {"o.har", "in.har", "r.ud8", "r.ud9"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
}

}  // namespace
