// The run sequence after the model tables, on small models made with the auxiliary
// writer: the set-up, the preliminary pass and pass 1 of a data job, the end of the
// preliminary pass, the end of the run and the closing of the run files, to the normal
// stop. The model's statement sequence is a walk of the model's own statement groups (SET
// and SUBSET statements through their executors; the flags of the other groups recorded),
// and the statements area's per-pass services record their calls.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "auxwriter/aux_model.h"
#include "auxwriter/aux_writer.h"
#include "command_file/cmf_params.h"
#include "command_file/cmf_reader.h"
#include "command_file/kvinc1.h"
#include "command_file/qdcm.h"
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "files/build_identity.h"
#include "header_array/header_array_hooks.h"
#include "kopa/formula_routines.h"
#include "model_routines/postsim_flags.h"
#include "kopa/kopa_hooks.h"
#include "main_program_fixture.h"
#include "model_program/run_sequence.h"
#include "model_tables/model_tables_hooks.h"
#include "model_tables/wnmzcom1.h"
#include "sets/set_statements.h"
#include "sparse_lu/mzmnz.h"
#include "sets/subset_statements.h"
#include "statements/wncnsi.h"
#include "statements/statements_hooks.h"
#include "reads_writes/reads_writes_hooks.h"
#include "model_routines/timing_services.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// What one call of the statement sequence saw.
struct pass_record {
  int32_t kstep, kstepa, kmstsl, ksint, npass;
  bool prelim, fstpas, calc1, echo1, udcpas;
  int32_t rdfsno, wrfsno;
  std::string doig;  // the flags of the groups that are not SET or SUBSET, in group order
};

std::vector<std::string> calls;
std::vector<pass_record> passes;

void record_mzoadf(std::string_view, std::string&) { calls.push_back("mzoadf"); }
void record_mzbpre(std::string&) { calls.push_back("mzbpre"); }
void record_mzalanpc(std::string&) { calls.push_back("mzalanpc"); }
void record_mzutcall(std::string&) { calls.push_back("mzutcall"); }
void record_mzcdf(char phase, bool, int32_t ksint, std::string&) {
  calls.push_back("mzcdf " + std::string(1, phase) + " " + std::to_string(ksint));
}
void record_mzcdfe(bool, std::string&) { calls.push_back("mzcdfe"); }

// The model's statements in order: SET and SUBSET statements run; a formula group with
// the flag 'y' stands for a generated formula routine and times itself as one does.
void walk_statements(model_sequence::pass_arguments& a, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  calls.push_back("statements");
  pass_record p{mzrun1.kstep, mzrun1.kstepa, mzrun1.kmstsl, mzrun1.ksint, mzrun1.npass, kvinc1.prelim, mzrun1.fstpas,
                mzrun1.calc1, kvinc1.echo1, mzrun1.udcpas, mzrun1.rdfsno, mzrun1.wrfsno, ""};
  for (int32_t g = 1; g <= tables.numig; ++g) {
    const std::string kind = std::string(tables.igtp(g)).substr(0, 2);
    if (kind == "st") {
      mzst("mz", g, a.sertab, errmes);
    } else if (kind == "ss") {
      mzniss(g, errmes);
    } else if (kind != "cs" && kind != "fl") {
      p.doig += tables.doig(g)[0];
      if (kind == "fm" && tables.doig(g)[0] == 'y' && mzrun1.rcpueachact) {
        double start = 0.0;
        timing_services.mzicpu1act("fm", start);
        timing_services.mzcpu1act("fm", start, g, 0, errmes);
      }
    }
  }
  passes.push_back(p);
}
void no_statements(model_sequence::pass_arguments&, std::string&) {}

// The first line that starts with `prefix`, -1 when none.
int starting_with(const kopa_test::outcome& r, const std::string& prefix, int from = 0) {
  for (int i = from; i < static_cast<int>(r.lines.size()); ++i)
    if (r.lines[static_cast<size_t>(i)].rfind(prefix, 0) == 0) return i;
  return -1;
}

class RunSequence : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    header_array_register_hooks();
    model_tables_register_hooks();
    reads_writes_register_hooks();
    statements_register_hooks();
    kopa_register_hooks();
    std::string e;
    qdscmp(e);
    dir = kopa_test::make_test_dir("run_sequence");
    fs::create_directories(dir / "temp");
    old_cwd = fs::current_path();
    fs::current_path(dir);
    if (const char* t = std::getenv("TEMP")) old_temp = t;
    setenv("TEMP", (dir / "temp").c_str(), 1);
    calls.clear();
    passes.clear();
    run_services.mzoadf = record_mzoadf;
    run_services.mzbpre = record_mzbpre;
    run_services.mzalanpc = record_mzalanpc;
    run_services.mzutcall = record_mzutcall;
    run_services.mzcdf = record_mzcdf;
    run_services.mzcdfe = record_mzcdfe;
    static constexpr std::array<model_sequence::statement_routine, 4> sequence{walk_statements, no_statements,
                                                                               no_statements, no_statements};
    run_services.statements = sequence;
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    if (old_temp) setenv("TEMP", old_temp->c_str(), 1);
    else unsetenv("TEMP");
    MainProgramTest::TearDown();
    kopa_test::remove_test_dir(dir);
  }

  // Sets REG (north, south, west) and NTH (north), NTH a subset of REG; a formula for X
  // over REG displayed, so that the run has something to do, and a formula for Y that
  // nothing needs.
  static auxwriter::model sets_and_display() {
    auxwriter::model_builder b;
    b.fixed_set("REG", "Regions", {{"north", "Northern"}, {"south", ""}, {"west", ""}});
    b.fixed_set("NTH", "North", {{"north", ""}});
    b.subset("NTH", "REG");
    b.coefficient("X", "Values", {"REG"});
    b.coefficient("Y", "Other values", {"REG"});
    b.formula("X", {}, 40);
    b.formula("Y", {});
    b.display("X");
    auto m = b.take();
    m.flags[0] = true;  // the model displays
    return m;
  }

  // The model's tables filled, a Command file of these lines stored, then the run from the
  // set-up after the model tables to its end; `before` runs just before the set-up.
  template <typename F>
  kopa_test::outcome run(auxwriter::model m, const std::string& command_file, F before) {
    auxwriter::write_aux_files(m, dir / "model");
    kopa_test::write_file(dir / "run.cmf", command_file);
    qdbas1_cmdline.cmdfil = fixed_field::fit("run.cmf", 512);
    main_settings.iscmdf = true;
    mzpf1.rcpu = false;
    main_settings.tlogop = false;  // start-up did not run: no temporary log
    return kopa_test::run_captured([&] {
      qdscmf(true, errmes);
      std::string newname(512, ' ');
      mzrwcmf("run.cmf", newname, errmes);
      qdcm::qdalcm('p', 1, 1, errmes);
      mzrcmf(true, errmes);
      qdcm::qdalcm('d', qdcm::state.ncm, qdcm::state.cmst[1], errmes);
      mzrcmf(false, errmes);
      open_and_fill_tables(dir / "model");
      before();
      mz_setup_phase(errmes);
      mz_calculation_loops(errmes);
      mz_end_of_run(errmes);
    });
  }
  kopa_test::outcome run(auxwriter::model m, const std::string& command_file = "log file = run.log ;\n") {
    return run(std::move(m), command_file, [] {});
  }

  std::set<std::string> files_in(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }

  fs::path dir, old_cwd;
  std::optional<std::string> old_temp;
};

TEST_F(RunSequence, ADataJobRunsThePreliminaryPassThenPassOneAndEndsWithoutError) {
  const auto r = run(sets_and_display());
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 0) << r.text << r.out;
  // The services around the passes, in order; in the low-memory data mode no coefficient
  // is allocated after pass 0.
  EXPECT_THAT(calls, ElementsAre("mzoadf", "mzbpre", "statements", "mzcdf c 1", "statements", "mzcdf c 1", "mzcdfe"));
  // Pass 0 then pass 1, each the one calculation of the one subinterval.
  ASSERT_EQ(passes.size(), 2u);
  const auto& p0 = passes[0];
  const auto& p1 = passes[1];
  EXPECT_EQ(std::vector<int32_t>({p0.kstep, p0.kstepa, p0.kmstsl, p0.ksint, p0.npass, p0.rdfsno, p0.wrfsno}),
            std::vector<int32_t>({0, 0, 1, 1, 1, 1, 0}));
  EXPECT_EQ(std::vector<int32_t>({p1.kstep, p1.kstepa, p1.kmstsl, p1.ksint, p1.npass, p1.rdfsno, p1.wrfsno}),
            std::vector<int32_t>({1, 1, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(p0.prelim && p0.echo1);
  EXPECT_FALSE(p0.fstpas || p0.calc1 || p0.udcpas);
  EXPECT_FALSE(p1.prelim);
  EXPECT_TRUE(p1.fstpas && p1.calc1);
  // A data job echoes everything unless the Command file says otherwise.
  EXPECT_TRUE(p1.echo1);

  // Banners, the sets of pass 0, the memory report after it, then pass 1 and the end.
  const int pre = kopa_test::line_index(r, "  --->  Beginning the preliminary pass (aimed at sets and subsets).");
  const int set = kopa_test::line_index(r, " Set 'REG'");
  const int memory = starting_with(r, "  Total memory currently used for all arrays is approximately");
  const int reads = kopa_test::line_index(r, "  --->  Beginning the reads, formulas (etc).");
  const int inputs = kopa_test::line_index(r, "  (Inputs have been taken from the Command file \"run.cmf\")");
  const int done = kopa_test::line_index(r, "  (The program has completed without error.)");
  ASSERT_GE(pre, 0) << r.out;
  EXPECT_GT(set, pre) << r.out;
  EXPECT_GT(memory, set) << r.out;
  EXPECT_GT(reads, memory) << r.out;
  EXPECT_GT(inputs, reads) << r.out;
  EXPECT_GT(done, inputs) << r.out;
  // Without equations there is no subinterval heading and no sparse-matrix advice.
  EXPECT_THAT(r.out, testing::Not(HasSubstr("Beginning subinterval")));
  EXPECT_THAT(r.out, testing::Not(HasSubstr("MMNZ=")));

  // The sets were built on pass 0 and the simulation arrays hold one element each.
  const auto& tables = wnmzcom1::tables;
  EXPECT_EQ(tables.ssz(1), 3);
  EXPECT_EQ(tables.ssz(2), 1);
  EXPECT_TRUE(kvinc1.didpre);
  EXPECT_EQ(kvinc5.shock.size(), 1);
  EXPECT_EQ(kvinc5.lstsol.size(), 1);
  EXPECT_FLOAT_EQ(kvinc5.lstsol(1), -167.123f);
  EXPECT_EQ(kvinc5.ikeep1.size(), 17);
  EXPECT_EQ(kvinc5.iww.size(), 9);
  // The left-hand-side workspace is allocated once, one entry in each array.
  const auto& lhs = mzmnz::mzmnz_vars;
  EXPECT_EQ(std::vector<int64_t>({lhs.eqrow.size(), lhs.eqcoef.size(), lhs.eqcol.size()}),
            std::vector<int64_t>({1, 1, 1}));
  EXPECT_EQ(lhs.minmmnz, 1);
  // The run's work files are gone; the Display file stays.
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"model.axs", "model.axt", "run.cmf", "run.dis", "temp"}));
  EXPECT_TRUE(fs::is_empty(dir / "temp"));
}

// The per-pass statement flags of the formulas for X and Y and of the display of X,
// worked out from the statement-flag rules: pass 0 builds sets only, so none runs there;
// pass 1 runs the display and the formula it needs. Debug option 14 (every READ and
// FORMULA) cannot run on a preliminary pass: the run stops there as an internal error,
// before its statements.
TEST_F(RunSequence, StatementFlagsOfEachPass) {
  const auto r = run(sets_and_display(), "log file = run.log ;\n");
  EXPECT_EQ(r.exit_code, 0) << r.text << r.out;
  ASSERT_EQ(passes.size(), 2u) << r.text << r.out;
  EXPECT_EQ(passes[0].doig, "nnn");
  EXPECT_EQ(passes[1].doig, "yny");

  TearDown();
  SetUp();
  const auto stopped = run(sets_and_display(), "log file = run.log ;\n",
                           [] { mzdebg::debg[mzdebg::do_all_reads_formulas] = 1; });
  ASSERT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.exit_code, 4) << stopped.text << stopped.out;
  EXPECT_THAT(stopped.text, testing::StartsWith("E-PRELIM/DOALLI problem"));
  EXPECT_GE(kopa_test::line_index(stopped, " (ERROR RETURN FROM ROUTINE:MZRFTD)"), 0) << stopped.out;
  EXPECT_TRUE(passes.empty());
}

// The end of the run reports the processor time of the analyses' compressions only above
// 150 seconds, with its advice and the manual's section.
class RunSequenceCompressions : public RunSequence, public testing::WithParamInterface<float> {};

TEST_P(RunSequenceCompressions, ReportedAtTheEndOnlyAbove150Seconds) {
  const float seconds = GetParam();
  const auto r = run(sets_and_display(), "log file = run.log ;\n",
                     [&] { qdbas1_variables.totalcpuforcompressionsma48a = seconds; });
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 0) << r.text << r.out;
  const int line = kopa_test::line_index(r, "  Total CPU time for compressions in MA48A was about       150.01 seconds.");
  if (seconds > 150.0f) {
    ASSERT_GE(line, 0) << r.out;
    EXPECT_EQ(r.lines[static_cast<size_t>(line) + 1], "   You might like to consider not allowing compressions");
    EXPECT_EQ(r.lines[static_cast<size_t>(line) + 2], "    (though larger values of MMNZ may then be needed).");
    EXPECT_THAT(r.out, HasSubstr("[TopicID:qdd5.5.2.1]"));
  } else {
    EXPECT_THAT(r.out, testing::Not(HasSubstr("compressions in MA48A")));
  }
}

INSTANTIATE_TEST_SUITE_P(Seconds, RunSequenceCompressions, testing::Values(150.0f, 150.01f));

// Debug option 161: one extra pass after pass 1, for updated coefficient values. Debug
// option 240 times each pass heading.
TEST_F(RunSequence, DebugOption161AddsOneExtraPass) {
  const auto r = run(sets_and_display(), "log file = run.log ;\n", [] {
    mzdebg::debg[mzdebg::extra_update_pass] = 1;
    mzdebg::debg[mzdebg::pass_start_times] = 1;
  });
  EXPECT_EQ(r.exit_code, 0) << r.text << r.out;
  ASSERT_EQ(passes.size(), 3u);
  // The extra pass is step 2: the updated values become current first.
  EXPECT_THAT(calls, ElementsAre("mzoadf", "mzbpre", "statements", "mzcdf c 1", "statements", "mzcdf c 1", "mzutcall",
                                 "statements", "mzcdf c 1", "mzcdfe"));
  EXPECT_EQ(passes[2].kstep, 2);
  EXPECT_EQ(passes[2].kstepa, 2);
  EXPECT_EQ(passes[2].rdfsno, 3);
  EXPECT_EQ(passes[2].wrfsno, 0);
  EXPECT_TRUE(passes[2].udcpas);
  EXPECT_FALSE(passes[1].udcpas);
  EXPECT_GE(kopa_test::line_index(r, "  [Doing extra pass to get updated coefficient values"), 0) << r.out;
  const std::regex timed(R"( at \d\d:\d\d:\d\d on \d\d-[A-Z]{3}-\d{4} -- starting (PRELIMINARY PASS|READs & FORMULAs) \[mzkvcod3\])");
  std::vector<std::string> kinds;
  for (const auto& l : r.lines) {
    std::smatch m;
    if (std::regex_match(l, m, timed)) kinds.push_back(m[1]);
  }
  EXPECT_THAT(kinds, ElementsAre("PRELIMINARY PASS", "READs & FORMULAs", "READs & FORMULAs")) << r.out;
}

// The CPU reports of the passes and of the run, and per-action timing of a formula.
TEST_F(RunSequence, CpuReportsOfPassesAndOfEachAction) {
  const auto r = run(sets_and_display(), "log file = run.log ;\n", [] {
    mzpf1.rcpu = true;
    mzrun1.rcpueachact = true;
  });
  EXPECT_EQ(r.exit_code, 0) << r.text << r.out;
  const auto count = [&](const std::string& prefix) {
    int n = 0;
    for (const auto& l : r.lines) n += l.rfind(prefix, 0) == 0;
    return n;
  };
  EXPECT_EQ(count(" [CPU for reads, formulas etc is "), 2) << r.out;
  EXPECT_EQ(count(" Elapsed time for reads, formulas etc is:"), 2) << r.out;
  EXPECT_EQ(count("  [Total CPU is "), 1) << r.out;
  // The formula ran on pass 1 only and timed itself.
  const std::regex line(R"(  \[CPU (zero|less than 0\.0001|\d+\.\d{4}) sec\. Formula for "X" at line number 40\.\])");
  int timed = 0;
  for (const auto& l : r.lines) timed += std::regex_match(l, line);
  EXPECT_EQ(timed, 1 + (wnmzcom1::tables.fmcputime(1) < 0.0f)) << r.out;
}

}  // namespace
