// The run file set of a simulation (on kopa's tables, the run asked to simulate and to do
// the model's equations): the new Equations, Solution and SLC files with their opening
// headers (checked by the independent layout checker once closed), the work files each
// setting opens, the empty AAL file of automatic accuracy and the memory-sharing choice.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../support/python_tool.h"
#include "coefficients/range_checks.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/mzdebg.h"
#include "core/termination.h"
#include "files/closing.h"
#include "model_program/run_sequence.h"
#include "simulation/simulation_work_files.h"
#include "run_files_fixture.h"

using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

class SimulationFiles : public kopa_test::RunFilesTest {
 protected:
  // The run file set of a simulation with the Command file's lines; `before` changes the
  // settings the option phase would have made.
  kopa_test::outcome open_simulation_files(
      const std::string& command_file, const std::function<void()>& before = [] {}) {
    return kopa_test::run_captured([&] {
      store_command_file(command_file);
      before();
      run_file_set::request rq;
      rq.pgdsim = rq.pgdoeq = rq.pgdms = true;
      rq.prognv = "sim test";
      rq.prname = "simtst";
      rq.axtun = mz_auxiliary_units.axtun;
      rq.run = run_file_set::settings_of_run();
      run_file_set::mzondf(rq, res, errmes);
    });
  }

  // The files of the test folder but the Command file and the model's own.
  std::set<std::string> made() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string f = e.path().filename().string();
      if (f != "run.cmf" && !f.starts_with("kopa")) names.insert(f);
    }
    return names;
  }

  run_file_set::response res;
};

TEST_F(SimulationFiles, OpeningHeadersOfTheEquationsSolutionAndSlcFiles) {
  load_kopa();
  const auto r = open_simulation_files(
      "equations file = eqs ;\nsolution file = sim.sl4 ;\nmethod = gragg ;\nsteps = 2 4 6 ;\nmodel = kopa ;\n"
      "version = 3 ;\nidentifier = a test model ;\n");
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(r.out, HasSubstr(" (Model is 'kopa'.   Version number is 3.)"));
  EXPECT_THAT(r.out, HasSubstr(" (Model identifier is ' a test model'.)"));
  EXPECT_THAT(r.out, HasSubstr("New Equations file is"));
  EXPECT_TRUE(res.extrap && res.pgdoeq);
  EXPECT_TRUE(main_settings.svef);
  const auto& rec = run_files::record;
  EXPECT_EQ(fixed_field::rtrim_copy(rec.ewkfil), "sim.ewk");  // from the Solution file's root
  // The Gragg method's DWK file with the shock and pivot work files; one subinterval, no
  // automatic accuracy: no IWK file.
  EXPECT_EQ(made(), (std::set<std::string>{"eqs.eq4", "sim.sl4", "sim.slc", "sim.swk", "sim.pwk", "sim.dwk", "sim.rdt",
                                           "sim-assert-arith-fail.har"}));
  std::string e(70, ' ');
  clnwhf(rec.eqsun, "keep", e);
  clnwhf(rec.slnun, "keep", e);
  clnwhf(rec.slcun, "keep", e);

  const std::vector<std::string> creation = {"XXCR", "XXCD", "XXCP", "XXHS"};
  const auto with_creation = [&](std::vector<std::string> rest) {
    rest.insert(rest.begin(), creation.begin(), creation.end());
    return rest;
  };
  EXPECT_EQ(header_names(dir / "eqs.eq4"), with_creation({"XXWT", "XXNB", "XXPG", "XXPR", "XXVN"}));
  EXPECT_EQ(header_names(dir / "sim.sl4"), with_creation({"XXTD", "XXWT", "XXNB", "XXPG", "XXPR", "XXVN", "PGNM",
                                                          "WDIR", "CMDL", "XXTT", "TSFN", "CMDF", "CMFN"}));
  EXPECT_EQ(header_names(dir / "sim.slc"), with_creation({"XXTD", "XXWT", "XXNB", "XXTT", "TSFN", "CMFN"}));
  for (const char* f : {"eqs.eq4", "sim.sl4", "sim.slc"})
    EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), (dir / f).string()}), 0) << f;
  // The history names the simulation and the writer.
  const std::string sl4 = slurp_file(dir / "sim.sl4");
  EXPECT_THAT(sl4, HasSubstr("This Solution file was created"));
  EXPECT_THAT(sl4, HasSubstr("  2,4,6-step simulation using Gragg's method."));
  EXPECT_THAT(sl4, HasSubstr("simtst"));
  EXPECT_THAT(slurp_file(dir / "eqs.eq4"), HasSubstr("This Equations file was created"));
}

// Which work files each setting opens (the Command file's root, run, names the Solution file).
struct work_files_case {
  const char* name;
  const char* statements;
  std::set<std::string> extra;  // files besides the Solution, SLC, SWK, PWK, RDT and assertion files
  int32_t nsubto = 0;           // subtotals the Command file asks for
};

std::ostream& operator<<(std::ostream& os, const work_files_case& c) { return os << c.name; }

class SimulationWorkFiles : public SimulationFiles, public testing::WithParamInterface<work_files_case> {};

TEST_P(SimulationWorkFiles, OpenedAsTheSettingsAsk) {
  load_kopa();
  const auto r = open_simulation_files(GetParam().statements, [] { kvinc5.nsubto = GetParam().nsubto; });
  ASSERT_FALSE(r.stopped) << r.out;
  std::set<std::string> expected{"run.sl4", "run.slc", "run.swk", "run.pwk", "run.rdt", "run-assert-arith-fail.har"};
  expected.insert(GetParam().extra.begin(), GetParam().extra.end());
  EXPECT_EQ(made(), expected) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SimulationWorkFiles,
    testing::Values(work_files_case{"Euler", "method = euler ;\nsteps = 2 4 6 ;\n", {}},
                    work_files_case{"Midpoint", "method = midpoint ;\nsteps = 2 4 ;\n", {"run.dwk"}},
                    work_files_case{
                        "Subintervals", "method = euler ;\nsteps = 2 4 ;\nsubintervals = 2 ;\n", {"run.iwk"}},
                    work_files_case{"ExtrapolationAccuracyFile",
                                    "method = euler ;\nsteps = 2 4 ;\nextrapolation accuracy file = yes ;\n",
                                    {"run.xac"}},
                    work_files_case{"AutomaticAccuracy",
                                    "method = euler ;\nsteps = 2 4 6 ;\nautomatic accuracy = yes ;\n",
                                    {"run.iwk", "run.ewk", "run.aal"}},
                    work_files_case{"Subtotals", "method = euler ;\nsteps = 2 4 ;\n", {"run.en0", "run.sbt"}, 1},
                    work_files_case{"SubtotalsOverSubintervals",
                                    "method = euler ;\nsteps = 2 4 ;\nsubintervals = 2 ;\n",
                                    {"run.en0", "run.pn0", "run.sbt", "run.iwk"},
                                    1}),
    [](const testing::TestParamInfo<work_files_case>& i) { return std::string(i.param.name); });

TEST_F(SimulationFiles, ExtrapolationAccuracyFileSaysWhatItShows) {
  load_kopa();
  const auto r = open_simulation_files("method = euler ;\nsteps = 2 4 6 ;\nextrapolation accuracy file = yes ;\n");
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_THAT(r.out, HasSubstr("Extrapolation Accuracy file is"));
  std::string e(70, ' ');
  clseq(run_files::record.slxun, "keep", e);
  const std::string xac = slurp_file(dir / "run.xac");
  EXPECT_THAT(xac, HasSubstr("2-step, 4-step, 6-step  and extrapolated results."));
  EXPECT_THAT(xac, HasSubstr("This Extrapolation Accuracy file is run.xac"));
}

TEST_F(SimulationFiles, AutomaticAccuracyLeavesAnEmptyAalFileThatAStopDeletes) {
  load_kopa();
  const auto r = open_simulation_files("method = gragg ;\nsteps = 2 4 6 ;\nautomatic accuracy = yes ;\n");
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(mzrun1.nsint, 2);
  EXPECT_TRUE(run_files::record.doaal);
  ASSERT_TRUE(fs::exists(dir / "run.aal"));
  EXPECT_EQ(fs::file_size(dir / "run.aal"), 0u);
  // Closed: not on the list of open files, but on the list of outputs a stop deletes.
  const auto incomplete = termination_types::incomplete_outputs();
  EXPECT_NE(std::find(incomplete.begin(), incomplete.end(), fs::absolute(dir / "run.aal").string()), incomplete.end());
}

TEST_F(SimulationFiles, MemorySharingChoosesTheWorkFiles) {
  load_kopa();
  // Sharing coefficients' memory alone turns no work file on.
  auto r = open_simulation_files("method = euler ;\nsteps = 2 4 ;\n", [] { mzmemwf.csshm = true; });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_FALSE(mzmemwf.usefgawk || mzmemwf.usemvwk || mzmemwf.usesol1wk || mzmemwf.usemstsolwk || mzmemwf.usesimwk ||
               mzmemwf.vcshm || mzmemwf.udcshm);
  EXPECT_EQ(made().count("run.s1k"), 0u);
}

TEST_F(SimulationFiles, SharingTheNonzerosOpensItsWorkFiles) {
  load_kopa();
  const auto r =
      open_simulation_files("method = euler ;\nsteps = 2 4 ;\nsubintervals = 2 ;\n", [] { mzmemwf.nzshm = true; });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_TRUE(mzmemwf.usefgawk && mzmemwf.usemvwk && mzmemwf.usesol1wk && mzmemwf.usemstsolwk && mzmemwf.usesimwk &&
              mzmemwf.vcshm && mzmemwf.udcshm);
  for (const char* f : {"run.fak", "run.mvk", "run.s1k", "run.msk", "run.smk"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  EXPECT_EQ(fixed_field::rtrim_copy(mzmemwf.cndwkfil), "run.cdk");
  EXPECT_FALSE(fs::exists(dir / "run.cdk"));
}

// At the normal end of the run the work files go; the AAL file stays, complete.
TEST_F(SimulationFiles, EndOfRunDeletesTheWorkFilesAndKeepsTheAalFile) {
  load_kopa();
  auto r = open_simulation_files("method = euler ;\nsteps = 2 4 6 ;\nautomatic accuracy = yes ;\n",
                                 [] { mzmemwf.nzshm = true; });
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(made(), (std::set<std::string>{"run.sl4", "run.slc", "run.swk", "run.pwk", "run.iwk", "run.ewk", "run.rdt",
                                           "run-assert-arith-fail.har", "run.aal", "run.fak", "run.mvk", "run.s1k",
                                           "run.msk", "run.smk"}));
  r = kopa_test::run_captured([&] { mzcmf(errmes); });
  ASSERT_FALSE(r.stopped) << r.out;
  // The Solution file is settled by the end of the simulation, not here.
  EXPECT_EQ(made(), (std::set<std::string>{"run.sl4", "run.aal"}));
  EXPECT_TRUE(termination_types::incomplete_outputs().empty());
}

// Settings that cannot go together stop the run as the user's error.
TEST_F(SimulationFiles, SharingMemoryAndSavingAnEquationsFileAreRefused) {
  load_kopa();
  const auto r =
      open_simulation_files("equations file = eqs ;\nmethod = euler ;\nsteps = 2 4 ;\n", [] { mzmemwf.nzshm = true; });
  ASSERT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("When sharing memory, cannot save an Equations file"));
  EXPECT_THAT(r.out, HasSubstr("E-Sharing memory. Do sim or save Eq file (not both)"));
}

// The checks after the work files, on the settings as the run file set leaves them.
struct after_files_case {
  const char* name;
  bool pgdsim;
  std::function<void(simulation_work_files::context&)> settings;
  const char* says;   // a line the run prints
  const char* stop;   // the stop, or nullptr when the run goes on
};

std::ostream& operator<<(std::ostream& os, const after_files_case& c) { return os << c.name; }

class AfterWorkFiles : public SimulationFiles, public testing::WithParamInterface<after_files_case> {};

TEST_P(AfterWorkFiles, SettingsThatCannotGoTogetherAreRefused) {
  const after_files_case& c = GetParam();
  simulation_work_files::context cx;
  cx.pgdsim = c.pgdsim;
  cx.root = (dir / "run").string();
  cx.method = "euler ";
  const std::vector<int32_t> steps{2, 4};
  cx.mstsl = std::span(steps).first(1);
  cx.debg = mzdebg::debg;
  mzrun1.nsint = 1;
  c.settings(cx);
  const auto r = kopa_test::run_captured([&] { simulation_work_files::after_work_files(cx, errmes); });
  EXPECT_EQ(r.stopped, c.stop != nullptr) << r.out;
  if (c.says) {
    EXPECT_THAT(r.out, HasSubstr(c.says));
  }
  if (c.stop) {
    EXPECT_THAT(r.out + r.text, HasSubstr(c.stop));
  }
  // A run without a simulation shares nothing.
  if (!c.pgdsim) {
    EXPECT_FALSE(mzmemwf.nzshm || mzmemwf.csshm || mzmemwf.usesol1wk);
  }
  // Nothing is left open or made by a refusal, nor by these settings when accepted.
  EXPECT_EQ(made(), (std::set<std::string>{}));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AfterWorkFiles,
    testing::Values(
        after_files_case{"DataJobDropsMemorySharing", false, [](auto&) { mzmemwf.nzshm = mzmemwf.csshm = true; },
                         "[Memory sharing not relevant since not doing simulation or saving Equations file.]",
                         nullptr},
        after_files_case{"SkippedAccurateRunWithOneEulerCalculation", true, [](auto& cx) { cx.cpskac = true; }, nullptr,
                         nullptr},
        after_files_case{"SkippedAccurateRunWhileExtrapolating", true,
                         [](auto& cx) {
                           cx.cpskac = true;
                           cx.mstsl = std::span(cx.mstsl.data(), 2);
                         },
                         "\"complementarity do_acc_run = no ;\" is only allowed",
                         "E-Problem setting up not to do accurate run"},
        after_files_case{"SkippedAccurateRunWithGragg", true,
                         [](auto& cx) {
                           cx.cpskac = true;
                           cx.method = "gragg ";
                         },
                         nullptr, "E-Problem setting up not to do accurate run"},
        after_files_case{"SviFileFromExistingFiles", true,
                         [](auto&) { mzrun1.usoebc = mzrun1.wrsvi = true; },
                         "Writing SVI file is not allowed when using existing Equations/BCV files.",
                         "E-WRSVI,USOEBC incompatible"},
        after_files_case{"SharingWithExistingFiles", true,
                         [](auto&) {
                           mzrun1.usoebc = true;
                           mzmemwf.csshm = true;
                         },
                         "Cannot share memory when use existing Eq and BCV files.",
                         "E-Sharing memory not compatible with old EQ,BCV files"}),
    [](const testing::TestParamInfo<after_files_case>& i) { return std::string(i.param.name); });

// An Equations file of an earlier run that is not there stops the run before any file is made.
TEST_F(SimulationFiles, AnExistingEquationsFileThatIsNotThereStopsTheRun) {
  load_kopa();
  const auto r = open_simulation_files("use equations file old ;\nmethod = euler ;\nsteps = 2 4 ;\n");
  ASSERT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("%% UNABLE TO OPEN FILE 'old.eq4'."));
  EXPECT_EQ(made(), (std::set<std::string>{}));
}

}  // namespace
