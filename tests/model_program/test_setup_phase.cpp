// The main program's set-up after the model tables, on kopa's own auxiliary files (those
// the build writes beside the program) with a Command file read and stored as the main
// program does: the checking run of the extra statements, the fixed set elements loaded,
// the element codes kept, the banner, the run's own files opened, and the stop where the
// model's logical data files would be opened, leaving no work file behind. TEMP points into the test's folder, which is the current folder.
#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/temp_dir.h"
#include "command_file/cmf_params.h"
#include "command_file/cmf_reader.h"
#include "command_file/kvinc1.h"
#include "command_file/qdcm.h"
#include "core/run_signals.h"
#include "files/build_identity.h"
#include "header_array/header_array_hooks.h"
#include "model_routines/postsim_flags.h"
#include "kopa/kopa_hooks.h"
#include "main_program_fixture.h"
#include "model_tables/wnmzcom1.h"
#include "statements/wncnsi.h"
#include "statements/statements_hooks.h"
#include "reads_writes/reads_writes_hooks.h"

using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

class SetupPhase : public MainProgramTest {
 protected:
  void SetUp() override {
    MainProgramTest::SetUp();
    header_array_register_hooks();
    reads_writes_register_hooks();
    statements_register_hooks();
    kopa_register_hooks();
    std::string e;
    qdscmp(e);
    dir = kopa_test::make_test_dir("setup_phase");
    fs::create_directories(dir / "temp");
    old_cwd = fs::current_path();
    fs::current_path(dir);
    if (const char* t = std::getenv("TEMP")) old_temp = t;
    setenv("TEMP", (dir / "temp").c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    if (old_temp) setenv("TEMP", old_temp->c_str(), 1);
    else unsetenv("TEMP");
    MainProgramTest::TearDown();
    kopa_test::remove_test_dir(dir);
  }

  // kopa's tables filled, a Command file of these lines stored, then the set-up (`before`
  // runs right before it).
  kopa_test::outcome run(const std::string& command_file, const std::function<void()>& before = [] {}) {
    kopa_test::write_file(dir / "run.cmf", command_file);
    qdbas1_cmdline.cmdfil = fixed_field::fit("run.cmf", 512);
    main_settings.iscmdf = true;
    return kopa_test::run_captured([&] {
      qdscmf(true, errmes);
      std::string newname(512, ' ');
      mzrwcmf("run.cmf", newname, errmes);
      qdcm::qdalcm('p', 1, 1, errmes);
      mzrcmf(true, errmes);
      qdcm::qdalcm('d', qdcm::state.ncm, qdcm::state.cmst[1], errmes);
      mzrcmf(false, errmes);
      open_and_fill_tables(fs::path(KOPA_BINARY).parent_path() / "kopa");
      before();
      mz_setup_phase(errmes);
    });
  }

  int32_t set_named(const std::string& name) const {
    const auto& tables = wnmzcom1::tables;
    for (int32_t i = 1; i <= tables.numst; ++i)
      if (fixed_field::rtrim_copy(tables.stnam(i)) == name) return i;
    ADD_FAILURE() << "no set " << name;
    return 0;
  }

  std::set<std::string> files_in(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }

  fs::path dir, old_cwd;
  std::optional<std::string> old_temp;
};

TEST_F(SetupPhase, LoadsKopasFixedElementsOpensTheRunFilesAndStopsAtTheUnnamedDataFiles) {
  const auto r = run("log file = run.log ;\nsteps = 1 ;\n");
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-One data file not named");
  const int start = kopa_test::line_index(r, "  [Starting to check \"extra\" statements on the Command file.]");
  const int finish = kopa_test::line_index(r, "  [Finished checking \"extra\" statements on the Command file.]");
  const int banner = kopa_test::line_index(r, "  This run of the MERIX-generated program");
  const int range = kopa_test::line_index(r, " (Range test of initial values will produce warnings.)");
  const int display = kopa_test::line_index(r, " (Display file is");
  const int stop = kopa_test::line_index(r, "  %% No name has been given to data file with logical name 'BASEDATA'.");
  ASSERT_GE(start, 0) << r.out;
  EXPECT_GT(finish, start) << r.out;
  EXPECT_GT(banner, finish) << r.out;
  EXPECT_GT(range, banner) << r.out;
  EXPECT_GT(display, range) << r.out;
  EXPECT_GT(stop, display) << r.out;
  EXPECT_EQ(r.lines.at(static_cast<size_t>(display + 1)), "   '" + (dir / "run.dis").string() + "'.)");

  // The fixed sets' elements, short and long names, at their addresses in STEL.
  const auto& tables = wnmzcom1::tables;
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> fixed = {
      {"SRC", {{"dom", "Domestic"}, {"imp", "Imported"}}},
      {"FAC", {{"Labour", "Labour"}, {"Capital", "Capital"}, {"Land", "Land"}, {"ProdTax", "Production taxes"}}},
  };
  for (const auto& [name, elements] : fixed) {
    SCOPED_TRACE(name);
    const int32_t s = set_named(name);
    ASSERT_GT(s, 0);
    EXPECT_EQ(tables.stelstorig(s), "f");
    EXPECT_EQ(tables.stelst(s), "k");
    ASSERT_GT(tables.stadd(s), 0);
    for (size_t k = 0; k < elements.size(); ++k) {
      const int64_t p = tables.stadd(s) + static_cast<int64_t>(k);
      EXPECT_EQ(fixed_field::rtrim_copy(tables.stel(p)), elements[k].first);
      EXPECT_EQ(fixed_field::rtrim_copy(tables.longstel(p)), elements[k].second);
    }
  }
  EXPECT_EQ(kvinc1.tpstel, 6);
  // A set whose elements are read keeps its code and is now known.
  const int32_t com = set_named("COM");
  EXPECT_EQ(tables.stelstorig(com), "r");
  EXPECT_EQ(tables.stelst(com), "k");

  // The run's action flags for a model without equations.
  EXPECT_FALSE(model_counts.pgdoeq);
  EXPECT_FALSE(kvinc1.pgdsim);
  EXPECT_FALSE(model_run_flags.doud);
  EXPECT_FALSE(model_run_flags.exsuse);

  // The EXS file was open for the passes; the stop took it, the INF and the element
  // work file with it, and kept the Display file.
  EXPECT_TRUE(mz_auxiliary_units.exsop);
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"run.cmf", "run.dis", "temp"}));
  EXPECT_TRUE(fs::is_empty(dir / "temp"));
}

// kopa allows extra statements: the checking run takes them and the run goes on to its
// data files (none named here); the work files of the checking run go with the stop.
TEST_F(SetupPhase, ExtraStatementsInKopaAreCheckedAndLeaveNoWorkFile) {
  const auto r = run("xpostsim (begin) ;\n");
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-One data file not named");
  EXPECT_NE(r.out.find("[Finished checking \"extra\" statements on the Command file.]"), std::string::npos) << r.out;
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"run.cmf", "run.dis", "temp"}));
  EXPECT_TRUE(fs::is_empty(dir / "temp"));
}

// A signal that arrives as the set-up begins: the element work file, whose name is
// reserved in TEMP first, is registered before the signal is acted on, so that the stop
// deletes it. The run ends with the signal's exit code and leaves no work file.
class SetupPhaseSignal : public SetupPhase, public testing::WithParamInterface<int> {};

TEST_P(SetupPhaseSignal, AsTheElementWorkFileIsMadeLeavesNoWorkFile) {
  const int sig = GetParam();
  const auto r = run("log file = run.log ;\nsteps = 1 ;\n", [sig] { run_signals::record(sig); });
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 128 + sig) << r.out;
  EXPECT_NE(r.out.find("(Run stopped by signal " + std::to_string(sig) + ".)"), std::string::npos) << r.out;
  EXPECT_EQ(files_in(dir / "temp"), std::set<std::string>{});
  for (const std::string& f : files_in(dir)) EXPECT_EQ(f.find(".el2"), std::string::npos) << f;
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SetupPhaseSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& i) { return "Signal" + std::to_string(i.param); });

}  // namespace
