// The check of an automated homogeneity simulation on a small Solution file made here,
// with the stand-ins of the family's programs run from the build folder, and the
// stand-ins through their binaries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/table_columns.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/file_ops.h"
#include "files/files_hooks.h"
#include "files/system_services.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/header_array_hooks.h"
#include "model_tables/simulation_tables.h"
#include "model_tables/wnmzcom1.h"
#include "simulation/homogeneity_test.h"
#include "simulation/run_files.h"

namespace kopa_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path tools_dir = KOPA_TOOLS_DIR;

// One variable of the test model.
struct var {
  std::string name;
  char status, tp, type;
  int32_t ncp;
  int32_t nend;                   // endogenous components (condensed variables)
  std::vector<int32_t> endlist;   // their numbers when only some are endogenous
  std::vector<float> results;     // endsol, all components (kept variables)
  std::vector<float> levels;      // prelev, all components, when it has levels
};

// pp: %-change price; pq: %-change quantity; cv: change value with levels 100 and 250 and
// only component 2 endogenous; om: omitted; cu: unspecified type; cn: change price
// without levels. The two %-change variables miss by the same 0.25 in the nominal test.
const std::vector<var> model{
    {"pp", 'c', 'p', 'p', 2, 2, {}, {1.0f, 1.25f}, {}},
    {"pq", 'b', 'p', 'q', 1, 1, {}, {0.25f}, {}},
    {"cv", 'c', 'c', 'v', 2, 1, {2}, {0.0f, 2.0f}, {100.0f, 250.0f}},
    {"om", 'o', 'p', 'p', 3, 0, {}, {}, {}},
    {"cu", 'b', 'p', 'u', 1, 1, {}, {7.0f}, {}},
    {"cn", 'b', 'c', 'p', 1, 1, {}, {3.0f}, {}},
};

class Homogeneity : public run_state_in_dir {
 protected:
  Homogeneity() : run_state_in_dir("simulation") {}
  void SetUp() override {
    run_state_in_dir::SetUp();
    restart(model);
  }
  // A fresh run on the model `vars`.
  void restart(const std::vector<var>& vars) {
    fresh_run();
    files_register_hooks();
    header_array_register_hooks();
    file_ops::pause = [](int32_t) {};
    fill_tables(vars);
  }

  void fill_tables(const std::vector<var>& vars) {
    auto& tables = wnmzcom1::tables;
    const auto n = static_cast<int32_t>(vars.size());
    wnmzcom1::allvc(n, e);
    tables.numvc = n;
    std::vector<int32_t> endcmp, endlst;
    std::vector<float> endsol, prelev;
    for (int32_t v = 1; v <= n; ++v) {
      const var& x = vars[static_cast<size_t>(v - 1)];
      tables.vcnam.set(v, x.name);
      tables.vcstat.set(v, std::string(1, x.status));
      tables.vctp.set(v, std::string(1, x.tp));
      tables.vcvpqtype.set(v, std::string(1, x.type));
      tables.ncp(v) = x.ncp;
      tables.vclev(v) = x.levels.empty() ? 0 : 10 + v;
      if (x.status == 'c') {
        endcmp.push_back(x.nend);
        endlst.insert(endlst.end(), x.endlist.begin(), x.endlist.end());
      }
      if (x.status == 'b' || x.status == 'c') {
        endsol.insert(endsol.end(), x.results.begin(), x.results.end());
        prelev.insert(prelev.end(), x.levels.begin(), x.levels.end());
      }
    }
    fill(kvinc1.endcmp, endcmp);
    fill(kvinc5.endlst, endlst);
    fill(kvinc5.endsol, endsol);
    fill(kvinc5.prelev, prelev);
    vars_ = vars;
  }
  template <class T>
  void fill(model_tables::column<T>& c, const std::vector<T>& v) {
    model_tables::alloc_once("TEST", e, std::max<int64_t>(static_cast<int64_t>(v.size()), 1), c);
    for (size_t k = 0; k < v.size(); ++k) c(static_cast<int64_t>(k) + 1) = v[k];
  }

  // The Solution file of the simulation, open on slnun as the run holds it: its kept
  // variables, closure lists and cumulative results.
  void make_solution(const std::string& name = "sim.sl4") {
    sln_ = (dir_ / name).string();
    run_files::record.slnfil = fixed_field::fit(sln_, 512);
    qduni2("new", slnun, std::string_view("SLNUN "), e);
    bool opened = false;
    opflpn(slnun, sln_, "new", "header", opened, e);
    ASSERT_TRUE(opened);
    std::vector<std::string> names;
    std::vector<int32_t> ncp, counts, list;
    std::vector<float> cums;
    for (const var& x : vars_) {
      if (x.status != 'b' && x.status != 'c') continue;
      names.push_back(fixed_field::fit(x.name, 15));
      ncp.push_back(x.ncp);
      counts.push_back(x.status == 'c' ? x.nend : x.ncp);
      list.insert(list.end(), x.endlist.begin(), x.endlist.end());
      for (int32_t i = 0; i < counts.back(); ++i)
        cums.push_back(x.results[static_cast<size_t>(x.endlist.empty() ? i : x.endlist[static_cast<size_t>(i)] - 1)]);
    }
    const auto nb = static_cast<int32_t>(names.size()), nl = static_cast<int32_t>(list.size());
    if (list.empty()) list.push_back(0);
    putcv(slnun, "VARS", names, nb, 1, nb, 15, "Names of the variables (condensed+backsolved)", e);
    putiv(slnun, "VNCP", ncp, nb, 1, nb, 1, "Number of components of variables at header VARS", e);
    for (const char* h : {"ORND", "CMND"}) {
      putiv(slnun, h, counts, nb, 1, nb, 1, "counts", e);
      putiv(slnun, std::string(h).substr(0, 3) + "L", list, std::max(nl, 1), 1, nl, 1, "list", e);
    }
    putrm(slnun, "CUMS", cums, static_cast<int32_t>(cums.size()), 1, static_cast<int32_t>(cums.size()), 1,
          "Cumulative solution", e);
    slnop = true;
  }

  // The installation folder the programs are looked for in.
  void install_from(const fs::path& folder) {
    qdbas1_variables.envvalueqddirknown = true;
    qdbas1_variables.envvalueqddirasstring = fixed_field::fit(folder.string(), 512);
  }
  // A folder holding only the named programs (links to the stand-ins, or to `target`).
  fs::path folder_with(const std::vector<std::string>& programs, const fs::path& target = {}) {
    const fs::path folder = dir_ / "install";
    fs::create_directories(folder);
    for (const auto& p : programs) fs::create_symlink(target.empty() ? tools_dir / p : target, folder / p);
    return folder;
  }

  outcome check(char kind) {
    return run_captured([&] {
      homogeneity_test::mzthsim(kind, {kvinc1.endcmp, kvinc5.endlst, kvinc5.endsol, kvinc5.prelev}, slnun, slnop,
                                run_files::record.slnfil, status);
    });
  }

  std::vector<float> values_file(const std::string& name) {
    int32_t u = open_old(name);
    std::vector<float> v(6);
    std::string lname;
    getrmc(u, "CUMS", v, 6, 1, 6, 1, lname, e);
    clseq(u, "keep", e);
    qdunit("end", u, e);
    return v;
  }
  int32_t open_old(const std::string& name) {
    int32_t u = 0;
    qduni2("new", u, std::string_view("TEST  "), e);
    bool opened = false;
    opflpn(u, (dir_ / name).string(), "old", "header", opened, e);
    EXPECT_TRUE(opened) << name;
    return u;
  }

  std::vector<var> vars_;
  std::string sln_;
  int32_t slnun = 0;
  bool slnop = false;
  std::string e = std::string(70, ' ');
  std::string status = std::string(70, ' ');
};

constexpr float marker = 999999.0f;

// The terminal line `text` (which the output writes after one blank) was written.
bool said(const outcome& r, const std::string& text) { return line_index(r, " " + text) >= 0; }

// The expected values, the summary and the unspecified type, in both tests.
TEST_F(Homogeneity, ExpectedValuesAndSummaryOfBothTests) {
  struct test_case {
    char kind;
    std::string values_file, banner;
    std::vector<float> expected;
    std::string pc_line, ch_line;
  };
  const std::vector<test_case> cases{
      {'n', "sim-nhomo.val", " Automated sim is Nominal Homogeneity test",
       {1.0f, 1.0f, 0.0f, 2.5f, marker, marker},
       "Max error for percent-change variables is 0.2500000 (variable \"pp\").",
       "Max error for change variables is 0.5000000 (variable \"cv\")."},
      {'r', "sim-rhomo.val", " Automated sim is Real Homogeneity test",
       {0.0f, 0.0f, 1.0f, 2.5f, marker, marker},
       "Max error for percent-change variables is 1.250000 (variable \"pp\").",
       "Max error for change variables is 0.5000000 (variable \"cv\")."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    install_from(dir_ / "nothing-installed");
    make_solution();
    const outcome r = check(c.kind);
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    EXPECT_EQ(fixed_field::rtrim(status), "W-Some variables have Value/Price/Quant type not specified");
    EXPECT_TRUE(said(r, c.banner)) << r.out;
    EXPECT_TRUE(said(r, c.pc_line)) << r.out;
    EXPECT_TRUE(said(r, c.ch_line)) << r.out;
    EXPECT_TRUE(said(r, " %%WARNING. VPQType of variable \"cu\" has not been specified.")) << r.out;
    // A change variable of a kind that moves, without levels, cannot be worked out.
    EXPECT_EQ(r.out.find("\"cn\" since its pre-sim levels value is not known.") != std::string::npos, c.kind == 'n');
    EXPECT_EQ(values_file(c.values_file), c.expected);
    EXPECT_TRUE(slnop);
    EXPECT_TRUE(unit_io::is_open(slnun));
    clseq(slnun, "keep", e);
    qdunit("end", slnun, e);
    status.assign(70, ' ');
  }
}

// The whole comparison through the three programs, copied into the LOG file.
TEST_F(Homogeneity, ProgramsCompareTheResultsIntoTheLog) {
  install_from(tools_dir);
  make_solution();
  int32_t logun = 0;
  qduni2("new", logun, std::string_view("LOGUN "), e);
  bool opened = false;
  opflpn(logun, (dir_ / "run.log").string(), "new", "formatted", opened, e);
  qdslog(true, logun, "b", e);
  const outcome r = check('n');
  ASSERT_FALSE(r.stopped) << r.text << r.out << r.err;
  EXPECT_TRUE(said(r, "Solution file containing expected homogeneity results is \"" +
                              (dir_ / "sim-nhomo-expected.sl4").string() + "\"")) << r.out;
  for (const char* f : {"sim-nhomo.val", "sim-nhomo-fendru2.sti", "sim-nhomo-fendru2.log", "sim-nhomo-expected.sl4",
                        "sim.sol", "sim-nhomo-expected.sol", "sim-sl4-sol.ktv"})
    EXPECT_TRUE(fs::exists(dir_ / f)) << f;
  const std::vector<std::string> sti = read_lines(dir_ / "sim-nhomo-fendru2.sti");
  ASSERT_EQ(sti.size(), 14u);
  EXPECT_EQ(sti[7].size(), 512u);
  EXPECT_EQ(sti[8], (dir_ / "sim-nhomo-expected").string());
  const std::string ktv = read_file(dir_ / "sim-sl4-sol.ktv");
  // The results not worked out (cn, cu: the marker) are counted apart, not compared; the
  // largest differences first, the equal ones of pp(2) and pq in file order.
  EXPECT_THAT(ktv, HasSubstr("Results compared: 4"));
  EXPECT_THAT(ktv, HasSubstr("not compared: 2"));
  EXPECT_THAT(ktv, HasSubstr("Largest absolute difference:             0.5 (cv(2))"));
  EXPECT_EQ(ktv.find("   cu "), std::string::npos);
  EXPECT_LT(ktv.find("   pp(2) "), ktv.find("   pq "));
  unit_io::flush(logun);
  const std::string log = read_file(dir_ / "run.log");
  EXPECT_THAT(log, HasSubstr("&&& Begin KELTAV output file."));
  EXPECT_THAT(log, HasSubstr("Results compared: 4"));
  EXPECT_LT(log.find("Results compared: 4"), log.find("&&& End KELTAV output file."));
  EXPECT_TRUE(slnop);
}

// A missing program: nothing is run, the files are written, the Solution file is open again.
TEST_F(Homogeneity, MissingProgramSkipsTheComparison) {
  install_from(folder_with({"fendru2b", "kirvet"}));
  make_solution();
  const outcome r = check('n');
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_TRUE(said(r, " %% Sorry, the following program(s) are not present.")) << r.out;
  EXPECT_TRUE(said(r, "    " + (dir_ / "install" / "keltav").string())) << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "sim-nhomo.val"));
  EXPECT_TRUE(fs::exists(dir_ / "sim-nhomo-fendru2.sti"));
  EXPECT_FALSE(fs::exists(dir_ / "sim-nhomo-expected.sl4"));
  EXPECT_TRUE(slnop);
  EXPECT_TRUE(unit_io::is_open(slnun));
}

// A program that fails is reported and stops the run as the user's error, whatever files
// it left.
TEST_F(Homogeneity, FailingProgramStops) {
  install_from(folder_with({"fendru2b", "kirvet", "keltav"}, "/bin/false"));
  make_solution();
  const outcome r = check('r');
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(fixed_field::rtrim(r.text), "E-Expected Solution file not produced by FENDRU2B");
  EXPECT_THAT(r.out, HasSubstr("fendru2b ended with exit status 1."));
  EXPECT_THAT(r.out, HasSubstr("Sorry, FENDRU2B job has not worked"));
}

// Stops before anything is written: no meaningful variable, a Solution file name too long.
TEST_F(Homogeneity, RefusedBeforeAnythingIsWritten) {
  struct test_case {
    std::string what;
    std::vector<var> vars;
    std::string sln, stop_text;
  };
  const std::vector<test_case> cases{
      {"no meaningful variable", {{"cu", 'b', 'p', 'u', 1, 1, {}, {1.0f}, {}}, {"cn", 'c', 'c', 'p', 1, 1, {}, {1.0f}, {}}},
       "sim.sl4", "E-No meaningful \"expected\" results"},
      {"name too long", model, std::string(480, 'x') + ".sl4", "E-Solution file name too long for homogeneity files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    restart(c.vars);
    run_files::record.slnfil = fixed_field::fit((dir_ / c.sln).string(), 512);
    const outcome r = check('n');
    ASSERT_TRUE(r.stopped);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(fixed_field::rtrim(r.text), c.stop_text);
    EXPECT_TRUE(fs::is_empty(dir_));
  }
}

// The stand-ins refuse what they cannot use, with an exit code and no output.
TEST_F(Homogeneity, StandInsRefuseBadInput) {
  write_file(dir_ / "short.sti", "bat\nlog\nb\n");
  write_file(dir_ / "a.sl4", "not a header-array file");
  struct test_case {
    std::vector<std::string> args;
    std::string expect_status;
  };
  const std::vector<test_case> cases{
      {{"fendru2b"}, "exit status 2"},
      {{"fendru2b", "-sti", (dir_ / "short.sti").string()}, "exit status 1"},
      {{"kirvet", (dir_ / "missing").string(), "-homo"}, "exit status 1"},
      {{"kirvet", (dir_ / "a").string(), "-homo"}, "exit status"},
      {{"keltav", (dir_ / "a.sl4").string(), (dir_ / "b.sl4").string(), "-sol"}, "exit status 1"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    c.args[0] = (tools_dir / c.args[0]).string();
    std::string st;
    run_captured([&] { qdsyst(c.args, st); });
    EXPECT_THAT(st, HasSubstr(c.expect_status));
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing.sol"));
  EXPECT_FALSE(fs::exists(dir_ / "a.sol"));
  EXPECT_FALSE(fs::exists(dir_ / "a-sl4-sol.ktv"));
}

// Starting a program that is not there is reported.
TEST_F(Homogeneity, ProgramThatCannotStart) {
  std::string st;
  const std::vector<std::string> args{(dir_ / "none").string()};
  qdsyst(args, st);
  EXPECT_THAT(st, HasSubstr("E-Could not start program"));
}

}  // namespace
}  // namespace kopa_test
