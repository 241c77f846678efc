// The top of a simulation's Solution file on a small model: variables p_x (condensed,
// 6 components), q (backsolved, 1), r (substituted out), s (condensed, 2) and t
// (backsolved, 3), a closure with p_x partly exogenous, shocks, and Command-file lists of
// the cumulatively-retained endogenous and XAC-retained components. The file is read
// back with the list reader and the closure reader; the policy-closure analysis against
// a base Solution file, and base files that do not fit.
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "../support/stdin_feed.h"
#include "../support/stored_command_file.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/model_identity.h"
#include "header_array/seq_binary.h"
#include "simulation/run_files.h"
#include "solution_files/pointer_list_files.h"
#include "solution_files/record_groups.h"
#include "solution_files/solution_closure.h"
#include "solution_files/solution_top.h"
#include "solution_files/variable_headers.h"
#include "../support/solution_tables.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

using kopa_test::trim;

template <class T>
void fill(model_tables::column<T>& c, const std::vector<T>& v, int64_t room = 0) {
  c.release();
  ASSERT_TRUE(c.try_allocate(std::max<int64_t>(room, static_cast<int64_t>(v.size()))));
  std::copy(v.begin(), v.end(), c.data().begin());
}

const std::vector<std::string> kept_names{"p_x", "q", "s", "t"};
const std::vector<int32_t> kept_sizes{6, 1, 2, 3};

class SolutionTop : public kopa_test::SolutionTables {
 protected:
  void SetUp() override {
    SolutionTables::SetUp();
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    fill_tables();
  }
  // A fresh run with the tables filled again.
  void fresh_run() {
    e = std::string(70, ' ');
    unit_io::close_all();
    state_registry::reset_all();
    kopa_test::set_startup_store();
    files_register_hooks();
    header_array_register_hooks();
    qdscmp(e);
    fill_tables();
  }
  void fill_tables() {
    fill_sets();
    fill_variables();
    auto& tables = wnmzcom1::tables;
    tables.vcstat.set(4, "c");  // s
    const std::vector<int32_t> stnp{1, 3, 3, 4, 5};
    for (int32_t v = 1; v <= 5; ++v) {
      tables.vcstnp(v) = stnp[static_cast<size_t>(v - 1)];
      tables.vctp.set(v, v % 2 == 1 ? "p" : "c");
    }
    kvinc1.numcvc = 2;
    kvinc1.numbvc = 4;
    kvinc1.totcol = 8;
    // The closure: p_x 1-3 exogenous, s exogenous; p_x 1 and 3 and s 1 shocked.
    fill(kvinc1.cvcncp, {6, 2});
    fill(kvinc1.excmp, {3, 2});
    fill(kvinc1.endcmp, {3, 0});
    fill(kvinc1.shcomp, {2, 1});
    kvinc1.bvcnam.try_allocate(4);
    kvinc1.bvclvn.try_allocate(4);
    for (int32_t k = 1; k <= 4; ++k) {
      kvinc1.bvcnam.set(k, kept_names[static_cast<size_t>(k - 1)]);
      kvinc1.bvclvn.set(k, kept_names[static_cast<size_t>(k - 1)] + "_l");
    }
    fill(kvinc1.bvcncp, kept_sizes);
    kvinc1.dbvcsn = 4;
    fill(kvinc1.bvcsn, {0, 0, 0, 0});
    kvinc1.model = "small   ";
    kvinc1.vers = 3;
    kvinc1.modid = fixed_field::fit("a small test model", 60);
    kvinc1.method = "euler ";
    kvinc5.mmlist = 20;
    kvinc5.mmshk = 10;
    kvinc5.mmcomp = 6;
    fill(kvinc5.exlst, {1, 2, 3}, 20);
    fill(kvinc5.endlst, {4, 5, 6}, 20);
    fill(kvinc5.shlst, {1, 3, 1}, 20);
    fill(kvinc5.shock, {0.5f, 1.5f, 2.5f}, 10);
    kvinc5.texlst = kvinc5.tndlst = kvinc5.tshlst = kvinc5.tshock = 3;
    kvinc5.nmstsl = 2;
    kvinc5.mstsl = {2, 4};
    cpin1.nmsts0 = 2;  // extrapolation: an XAC-retained list is made
    cpin1.mstsl0 = {2, 4};
    cpch1.meth0 = "euler ";
    mzmemwf.cndwkfil = fixed_field::fit((dir_ / "run.cnd").string(), 512);
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    SolutionTables::TearDown();
  }

  // The Command file run.cmf of these lines, read and stored as the main program does.
  void command_file(const std::string& lines) { kopa_test::store_command_file(dir_, lines); }
  static constexpr const char* lists =
      "verbal description = A test of the top ;\n"
      "cumulatively-retained endogenous p_x 4 6 t ;\n"
      "XAC-retained q s ;\n";

  // Runs mzssim on a new Solution file `file` in form "ha" or "4b".
  kopa_test::outcome run_top(const std::string& file = "top.sl4", bool ha = true, std::string_view action = "all") {
    qdbas1_variables.programslfilewritetype = ha ? "ha" : "4b";
    run_files::record.slnun = create(file, ha);
    auto r = kopa_test::run_captured([&] { solution_top::mzssim(action, false, 'n', 0, false, e); });
    if (unit_io::is_open(run_files::record.slnun)) close(run_files::record.slnun);
    return r;
  }

  struct list_read {
    std::vector<int32_t> numcom, list;
  };
  list_read read_list(int32_t unit, std::string_view header, std::span<const int32_t> sizes, std::string_view type) {
    list_read r;
    r.numcom.assign(sizes.size(), -1);
    r.list.assign(20, -1);
    int32_t tot = -1;
    pointer_list_files::rptrd(unit, header, true, type, static_cast<int32_t>(sizes.size()), sizes, r.numcom, tot, 20,
                              "MMLIST", r.list, e);
    r.list.resize(static_cast<size_t>(tot));
    return r;
  }
  std::vector<int32_t> ints(int32_t unit, std::string_view header, int32_t n) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    std::string lname(70, ' ');
    getimc(unit, header, v, n, 1, n, 1, lname, e);
    return v;
  }
  std::vector<float> reals(int32_t unit, std::string_view header, int32_t n) {
    std::vector<float> v(static_cast<size_t>(n));
    std::string lname(70, ' ');
    getrmc(unit, header, v, n, 1, n, 1, lname, e);
    return v;
  }

  // A base Solution file: kept variables `sizes` with status letters `status` for the five
  // model variables, exogenous and shocked lists and the shock values.
  struct base_file {
    std::vector<int32_t> sizes = kept_sizes;
    std::vector<std::string> status{"c", "b", "s", "c", "b"};
    std::vector<int32_t> excmp{2, 0, 2, 0}, exlst{1, 4};
    std::vector<int32_t> shcomp{2, 0, 1, 0}, shlst{1, 4, 2};
    std::vector<float> shoc{10.0f, 40.0f, 20.0f};
  };
  void write_base(const base_file& b) {
    const int32_t w = create("base.sl4");
    std::vector<std::string> names;
    for (size_t k = 0; k < b.sizes.size(); ++k) names.push_back(fixed_field::fit(k < 4 ? kept_names[k] : "extra", 15));
    variable_headers::wrvars(w, "ha", 'b', names, b.sizes, e);
    const std::vector<std::string> all{"p_x", "q", "r", "s", "t"};
    std::vector<std::string> all15;
    for (const auto& n : all) all15.push_back(fixed_field::fit(n, 15));
    putcv(w, "VCNM", all15, 5, 1, 5, 15, "names", e);
    putcv(w, "VCS0", b.status, 5, 1, 5, 1, "status", e);
    wmodel(w, "ha", "small   ", 3, fixed_field::fit("a small test model", 60), e);
    const auto n = static_cast<int32_t>(b.sizes.size());
    const auto list_of = [](const std::vector<int32_t>& v) { return v.empty() ? std::vector<int32_t>{0} : v; };
    pointer_list_files::wrptr(w, "OREX", "ha", "exogenous", n, n, b.excmp, static_cast<int32_t>(b.exlst.size()), 20,
                              list_of(b.exlst), e);
    pointer_list_files::wrptr(w, "SHCK", "ha", "shocked", n, n, b.shcomp, static_cast<int32_t>(b.shlst.size()), 20,
                              list_of(b.shlst), e);
    const std::vector<float> shoc = b.shoc.empty() ? std::vector<float>{0.0f} : b.shoc;
    putrv(w, "SHOC", shoc, static_cast<int32_t>(shoc.size()), 1, static_cast<int32_t>(b.shoc.size()), 1, "shocks", e);
    close(w);
  }

  std::filesystem::path old_cwd_;
};

// The whole top in the header-array form, read back: the closure, shocks and retained
// lists over the kept variables, the closure again as the closure reader sees it, and the
// CND work file, a header-array file.
TEST_F(SolutionTop, TopReadsBackOverTheKeptVariables) {
  command_file(lists);
  const auto r = run_top();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  expect_har_layout("top.sl4");
  expect_har_layout("run.cnd");

  const int32_t u = open_old("top.sl4");
  auto ex = read_list(u, "OREX", kept_sizes, "ha");
  EXPECT_THAT(ex.numcom, ElementsAre(3, 0, 2, 0));  // backsolved: no exogenous component
  EXPECT_THAT(ex.list, ElementsAre(1, 2, 3));
  auto nd = read_list(u, "ORND", kept_sizes, "ha");
  EXPECT_THAT(nd.numcom, ElementsAre(3, 1, 0, 3));  // backsolved: all endogenous
  EXPECT_THAT(nd.list, ElementsAre(4, 5, 6));
  auto sh = read_list(u, "SHCK", kept_sizes, "ha");
  EXPECT_THAT(sh.numcom, ElementsAre(2, 0, 1, 0));
  EXPECT_THAT(sh.list, ElementsAre(1, 3, 1));
  EXPECT_THAT(ints(u, "PSHK", 4), ElementsAre(1, 0, 3, 0));
  EXPECT_THAT(reals(u, "SHOC", 3), ElementsAre(0.5f, 1.5f, 2.5f));
  auto cnd = read_list(u, "CMND", kept_sizes, "ha");
  EXPECT_THAT(cnd.numcom, ElementsAre(2, 0, 0, 3));
  EXPECT_THAT(cnd.list, ElementsAre(4, 6));
  EXPECT_THAT(ints(u, "PCUM", 4), ElementsAre(1, 0, 0, 3));
  std::vector<std::string> letters(5, " ");
  std::string lname(70, ' ');
  getcvc(u, "VCS0", letters, 5, 1, 5, 1, lname, e);
  EXPECT_THAT(letters, ElementsAre("c", "b", "s", "c", "b"));  // 'B' written as 's'
  std::vector<std::string> cina(2, " ");
  getcvc(u, "CINA", cina, 2, 1, 2, 1, lname, e);
  EXPECT_THAT(cina, ElementsAre("y", "n"));
  for (const char* h : {"VCNM", "VDSC", "MODL", "VARS", "UVAL", "STNM", "SIST", "STIM", "STEL", "SSMP", "VCNA"})
    EXPECT_TRUE(har_files::file_has_header(u, h)) << h;
  EXPECT_FALSE(har_files::file_has_header(u, "CUMS"));
  EXPECT_FALSE(har_files::file_has_header(u, "ANCL"));

  const auto closure = solution_closure::rdensl(u, false, 6, 20, "MMLIST", false, e);
  EXPECT_EQ(closure.numcvcfile, 2);
  EXPECT_EQ(trim(closure.cvcnam[1]), "s");
  EXPECT_THAT(closure.cvcncp, ElementsAre(6, 2));
  EXPECT_THAT(closure.excmp, ElementsAre(3, 2));
  EXPECT_THAT(closure.exlst, ElementsAre(1, 2, 3));
  EXPECT_THAT(closure.endcmp, ElementsAre(3, 0));
  EXPECT_THAT(closure.endlst, ElementsAre(4, 5, 6));
  EXPECT_EQ(trim(closure.model), "small");
  // The older reader: every kept variable with both lists.
  const auto older = solution_closure::rden4(u, 10, "MMNVAR", 20, "MMLIST", false, e);
  EXPECT_EQ(trim(older.model), "small");
  EXPECT_EQ(older.nvar, 4);
  EXPECT_THAT(older.ncomp, ElementsAreArray(kept_sizes));
  EXPECT_EQ(older.maxncomp, *std::max_element(kept_sizes.begin(), kept_sizes.end()));
  EXPECT_THAT(older.excmp, ElementsAre(3, 0, 2, 0));
  EXPECT_THAT(older.exlst, ElementsAre(1, 2, 3));
  EXPECT_EQ(older.texlst, 3);
  EXPECT_THAT(older.endcmp, ElementsAre(3, 1, 0, 3));
  EXPECT_THAT(older.endlst, ElementsAre(4, 5, 6));
  close(u);

  const int32_t c = open_old("run.cnd");
  EXPECT_THAT(read_list(c, "CMND", kept_sizes, "ha").numcom, ElementsAre(2, 0, 0, 3));
  EXPECT_THAT(read_list(c, "SLXR", kept_sizes, "ha").numcom, ElementsAre(0, 1, 2, 0));
  close(c);
  EXPECT_TRUE(mzmemwf.iscndwkfil);
  EXPECT_TRUE(mzmemwf.slxoncndwk);
  EXPECT_EQ(kvinc1.tcndr, 7);
  EXPECT_EQ(kvinc5.tcnlst, 2);
  EXPECT_EQ(kvinc5.tsxlst, 0);
  std::string smnd;
  for (int32_t v = 1; v <= 5; ++v) smnd += wnmzcom1::tables.smnd(v);
  EXPECT_EQ(smnd, "ynnyn");
  EXPECT_TRUE(solution_top::top_written());
}

// Without a Command file the lists are chosen and the description typed at the terminal;
// without svslx the XAC-retained list is the endogenous one, and its total is printed.
TEST_F(SolutionTop, AtTheTerminalTheXacRetainedAreTheEndogenous) {
  const int saved = ::dup(0);
  kopa_test::feed_stdin((dir_ / "answers.txt").string(), "a\nA terminal test\n**end\n");
  const auto r = run_top();
  ::dup2(saved, 0);
  ::close(saved);
  terminal_input::reset_for_tests();
  ASSERT_FALSE(r.stopped) << r.text << r.out;
  EXPECT_THAT(r.out, HasSubstr("chosen to\n    be XAC-retained is 7."));
  const int32_t u = open_old("top.sl4");
  EXPECT_THAT(read_list(u, "CMND", kept_sizes, "ha").numcom, ElementsAre(3, 1, 0, 3));
  close(u);
  const int32_t c = open_old("run.cnd");
  const auto slx = read_list(c, "SLXR", kept_sizes, "ha");
  EXPECT_THAT(slx.numcom, ElementsAre(3, 1, 0, 3));
  EXPECT_THAT(slx.list, ElementsAre(4, 5, 6));
  close(c);
}

// Shock values no longer as read are taken back from the shock work file; without any
// shocked component PSHK holds zeros and SHOC has no rows.
TEST_F(SolutionTop, ShocksFromTheWorkFileAndNoShocksAtAll) {
  struct shock_case {
    const char* name;
    std::vector<int32_t> shcomp, shlst;
    std::vector<float> on_work_file;
    std::vector<int32_t> pshk;
  };
  for (const auto& c : {shock_case{"from the work file", {2, 1}, {1, 3, 1}, {7.0f, 8.0f, 9.0f}, {1, 0, 3, 0}},
                        shock_case{"no shocks", {0, 0}, {}, {}, {0, 0, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    fresh_run();
    command_file(lists);
    fill(kvinc1.shcomp, c.shcomp);
    kvinc5.tshlst = static_cast<int32_t>(c.shlst.size());
    std::copy(c.shlst.begin(), c.shlst.end(), kvinc5.shlst.data().begin());
    kvinc5.tshock = static_cast<int32_t>(c.on_work_file.size());
    // The shock work file: its "SHOC" item among others.
    const int32_t swk = create("run.swk", false);
    record_groups::write_name("TEST", swk, "UVAL", e);
    record_groups::write_name("TEST", swk, "SHOC", e);
    const std::vector<float> values = c.on_work_file.empty() ? std::vector<float>{0.0f} : c.on_work_file;
    wr1r1b(swk, static_cast<int32_t>(values.size()), values, 1, kvinc5.tshock, 8000, "    ", e);
    run_files::record.swkun = swk;
    qdbas1_variables.programslfilewritetype = "ha";
    run_files::record.slnun = create("top.sl4");
    const auto r = kopa_test::run_captured([&] { solution_top::mzssim("all", true, 'n', 0, false, e); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    close(run_files::record.slnun);
    expect_har_layout("top.sl4");
    const int32_t u = open_old("top.sl4");
    EXPECT_THAT(ints(u, "PSHK", 4), ElementsAreArray(c.pshk));
    int32_t n = -1;
    hahmd1(u, "SHOC", n, e);
    EXPECT_EQ(n, kvinc5.tshock);
    if (n > 0) {
      EXPECT_THAT(reals(u, "SHOC", n), ElementsAreArray(c.on_work_file));
    }
    close(u);
  }
}

TEST_F(SolutionTop, SetsBlockAloneAndNothingInTheAccurateComplementarityRun) {
  command_file(lists);
  std::string before(5, ' '), after(5, ' ');
  qdeha(before, e);
  ASSERT_FALSE(run_top("sets.sl4", true, "juststss").stopped);
  qdeha(after, e);
  EXPECT_EQ(after, before);
  expect_har_layout("sets.sl4");
  int32_t u = open_old("sets.sl4");
  EXPECT_TRUE(har_files::file_has_header(u, "STNM"));
  EXPECT_FALSE(har_files::file_has_header(u, "VCNM"));
  close(u);

  cplog1.cpdoac = true;
  ASSERT_FALSE(run_top("none.sl4").stopped);
  u = open_old("none.sl4");
  EXPECT_FALSE(har_files::file_has_header(u, "VCNM"));
  EXPECT_FALSE(har_files::file_has_header(u, "STNM"));
  close(u);
  EXPECT_FALSE(solution_top::top_written());
}

// An analyse-closure run writes the closure with zero results, closes the Solution file and
// ends with a fatal error, before any CND work file.
TEST_F(SolutionTop, AnalyseClosureRunEndsWithZeroResults) {
  command_file(lists);
  mzclospluszeros.solnisclosurepluszeros = true;
  const auto r = run_top();
  ASSERT_TRUE(r.stopped);
  EXPECT_THAT(r.text, HasSubstr("E-Solution contains closure and zero endogenous values"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("Have now completed the \"simulation = analyse-closure ;\" case."));
  expect_har_layout("top.sl4");
  const int32_t u = open_old("top.sl4");
  EXPECT_THAT(reals(u, "CUMS", 5), ElementsAre(0, 0, 0, 0, 0));
  EXPECT_TRUE(har_files::file_has_header(u, "ANCL"));
  close(u);
  EXPECT_FALSE(run_files::record.flags.slnop);
  EXPECT_TRUE(run_files::record.flags.kpsln);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "run.cnd"));
}

// The policy-closure analysis codes the shocks by comparing, component by component, the
// base closure (p_x 1, 4 exogenous and shocked; s exogenous, 2 shocked) with the current
// one (p_x 1-3 exogenous, 1 and 3 shocked; s exogenous, 1 shocked).
TEST_F(SolutionTop, PolicyClosureCodesTheShocksAgainstTheBase) {
  write_base(base_file{});
  command_file(std::string(lists) + "base analyse-closure file = base.sl4 ;\n");
  mzanalpolclosure.analysepolclosure = true;
  const auto r = run_top();
  ASSERT_TRUE(r.stopped);
  EXPECT_THAT(r.text, HasSubstr("E-Solution contains closure and zero endogenous values"));
  EXPECT_THAT(r.out, HasSubstr("\"simulation = policy-closure-analyse ;\""));
  // p_x: 1 (s, s) 333, 2 (n, y) 111, 3 (n, s) 222, 4 (s, n) none; s: 1 (y, s) the current
  // value 2.5, 2 (s, y) the base value 20.
  EXPECT_THAT(std::vector<int32_t>(kvinc1.shcomp.data().begin(), kvinc1.shcomp.data().end()), ElementsAre(3, 2));
  EXPECT_EQ(kvinc5.tshlst, 3);
  EXPECT_THAT(std::vector<int32_t>(kvinc5.shlst.data().begin(), kvinc5.shlst.data().begin() + 3), ElementsAre(1, 2, 3));
  EXPECT_EQ(kvinc5.tshock, 5);
  EXPECT_THAT(std::vector<float>(kvinc5.shock.data().begin(), kvinc5.shock.data().begin() + 5),
              ElementsAre(333.0f, 111.0f, 222.0f, 2.5f, 20.0f));
  const int32_t u = open_old("top.sl4");
  EXPECT_THAT(read_list(u, "SHCK", kept_sizes, "ha").numcom, ElementsAre(3, 0, 2, 0));
  EXPECT_THAT(reals(u, "SHOC", 5), ElementsAre(333.0f, 111.0f, 222.0f, 2.5f, 20.0f));
  close(u);
}

// A base file whose closure does not fit the current variables is the user's error naming
// it, never a read or write beyond the lists.
TEST_F(SolutionTop, BaseFileThatDoesNotFitIsRefused) {
  struct bad_base {
    const char* name;
    base_file base;
    const char* text;
  };
  std::vector<bad_base> cases;
  {
    base_file b;  // one condensed variable fewer: s omitted on the base
    b.sizes = {6, 1, 3};
    b.status = {"c", "b", "s", "o", "b"};
    b.excmp = {2, 0, 0};
    b.shcomp = {2, 0, 0};
    b.shlst = {1, 4};
    b.shoc = {10.0f, 40.0f};
    cases.push_back({"fewer condensed", b, "E-Base closure does not fit"});
  }
  {
    base_file b;  // p_x of another size
    b.sizes = {5, 1, 2, 3};
    cases.push_back({"other size", b, "E-Base closure does not fit"});
  }
  {
    base_file b;  // the backsolved q shocked
    b.shcomp = {2, 1, 1, 0};
    b.shoc = {10.0f, 1.0f, 40.0f, 20.0f};
    cases.push_back({"backsolved shocked", b, "E-Base file shocks a backsolved variable"});
  }
  {
    base_file b;  // fewer shock values than shocked components
    b.shoc = {10.0f, 40.0f};
    cases.push_back({"short SHOC", b, "E-Base SHOC and SHCK disagree"});
  }
  {
    base_file b;  // more shocked components than the room for shocks
    b.excmp = {6, 0, 2, 0};
    b.exlst = {};
    b.shcomp = {6, 0, 2, 0};
    b.shlst = {};
    b.shoc = std::vector<float>(8, 1.0f);
    cases.push_back({"beyond MMSHK", b, "E-Base shocks exceed MMSHK"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string_view(c.name) == "beyond MMSHK") kvinc5.mmshk = 7;
    write_base(c.base);
    command_file(std::string(lists) + "base analyse-closure file = base.sl4 ;\n");
    mzanalpolclosure.analysepolclosure = true;
    const auto r = run_top();
    ASSERT_TRUE(r.stopped);
    EXPECT_THAT(r.text, HasSubstr(c.text));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_THAT(r.out, HasSubstr("base.sl4"));
    fresh_run();
    std::filesystem::remove(dir_ / "top.sl4");
  }
}

TEST_F(SolutionTop, PolicyClosureNeedsTheBaseStatement) {
  command_file(lists);
  mzanalpolclosure.analysepolclosure = true;
  const auto r = run_top();
  EXPECT_THAT(r.text, HasSubstr("E-Base analyse-closure file not specified"));
  EXPECT_THAT(r.out, HasSubstr("Expect statement of the form \"base analyse-closure file = * ;\""));
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
