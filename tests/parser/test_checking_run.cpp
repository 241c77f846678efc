// The checking run of the extra statements through its entry point, with Command files
// read by the real reader: its messages, work files, statement groups, postsim flags and
// stops.
#include <string>
#include <vector>

#include "parser/checking_run.h"
#include "model_tables/set_expression_tables.h"
#include "parser/exs_file.h"
#include "parser_fixture.h"

namespace {

class CheckingRunTest : public ParserTest {
 protected:
  // Model tables of a model with `sets` sets (all non-postsim) and room for 20 extra
  // statement groups.
  void model_tables(int32_t sets = 0) {
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allig(20, errmes);
    wnmzcom1::allst("p", 5, errmes);
    wnmzcom1::allss("p", 5, errmes);
    mzbas1::mzantermnsing(5, errmes);
    wnmzcom1::wnalwr("p", 5, errmes);
    wnmzcom1::wnalds("p", 5, errmes);
    tables.numst = sets;
    for (int32_t i = 1; i <= sets; ++i) {
      tables.stnam.set(i, "SET" + std::to_string(i));
      tables.stpostsim.set(i, "n");
    }
  }
  kopa_test::outcome check(bool allexs = true) {
    return kopa_test::run_captured([&] { mzpeac(exsun, exsop, exsuse, allexs, true, 0, errmes); });
  }
  int32_t exsun = 0;
  bool exsop = false, exsuse = false;
};

const std::string start_line = "  [Starting to check \"extra\" statements on the Command file.]";
const std::string finish_line = "  [Finished checking \"extra\" statements on the Command file.]";

}  // namespace

TEST_F(CheckingRunTest, WithoutExtraStatementsLeavesAnEmptyActionFile) {
  model_tables(2);
  read_command_file("log file = run.log;\n");
  const auto r = check();
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_GE(kopa_test::line_index(r, start_line), 0);
  EXPECT_GT(kopa_test::line_index(r, finish_line), kopa_test::line_index(r, start_line));
  EXPECT_TRUE(exsop);
  EXPECT_FALSE(exsuse);
  EXPECT_EQ(wnunits::infun, 0);
  // The EXS file bears the Command file's name and is empty; the INF file is gone.
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"run.cmf", "run.exs"}));
  EXPECT_EQ(std::filesystem::file_size(dir_ / "run.exs"), 0u);
  exs_file::close_exs(exsun, exsop, errmes);
  EXPECT_FALSE(exsop);
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"run.cmf"}));
}

TEST_F(CheckingRunTest, PostsimStatementsSwitchTheDefaultAndRecordNoAction) {
  model_tables(1);
  read_command_file(
      "xpostsim (begin);\n"
      "xpostsim ( BEGIN ) ;\n"
      "xpostsim (End);\n"
      "xpostsim (end);\n"
      "xpostsim (begin) ;\n"
      "xpostsim (end);\n");
  const auto r = check();
  ASSERT_FALSE(r.stopped) << r.out;
  auto& tables = wnmzcom1::tables;
  ASSERT_EQ(tables.numig, 6);
  std::string flags;
  for (int32_t g = 1; g <= 6; ++g) {
    EXPECT_EQ(tables.igtp(g), "ps");
    EXPECT_EQ(tables.ncsrig(g), 0);
    flags += tables.igpostsim(g);
  }
  // Each group carries the default before its statement.
  EXPECT_EQ(flags, "nyynny");
  EXPECT_EQ(wnsdec::state.dfpostsim, 'n');
  // Only WRITE and DISPLAY statements set the current flag; it stays as the run began.
  EXPECT_EQ(wnsdec::state.currentpostsim, 'n');
  EXPECT_FALSE(exsuse);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "run.exs"), 0u);
  EXPECT_EQ(wnsdec::state.nsyer, 0);
}

TEST_F(CheckingRunTest, EveryErrorIsReportedBeforeTheStop) {
  model_tables();
  read_command_file(
      "xpostsim begin;\n"
      "xpostsim (begin);\n"
      "xpostsim (start);\n");
  const auto r = check();
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-Errors found in \"extra\" statements on Command file");
  const int first = kopa_test::line_index(r, "  %% Syntax error in Command file statement number 1 near");
  const int second = kopa_test::line_index(r, "  %% Syntax error in Command file statement number 3 near");
  ASSERT_GE(first, 0) << r.out;
  ASSERT_GT(second, first) << r.out;
  EXPECT_EQ(r.lines[first + 2], "  Expected '('.");
  EXPECT_EQ(r.lines[second + 2], "  Expected \"BEGIN\" or \"END\".");
  EXPECT_GT(kopa_test::line_index(r, "  %% Stopping because errors have been found in"), second);
  EXPECT_EQ(kopa_test::line_index(r, finish_line), -1);
  // Each statement has its group and kind; only the one without errors has its flag.
  const auto& tables = wnmzcom1::tables;
  ASSERT_EQ(tables.numig, 3);
  for (int32_t g = 1; g <= 3; ++g) EXPECT_EQ(tables.igtp(g), "ps");
  EXPECT_EQ(tables.igpostsim(1), " ");
  EXPECT_EQ(tables.igpostsim(2), "n");
  EXPECT_EQ(tables.igpostsim(3), " ");
  // Neither work file outlives the stop.
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"run.cmf"}));
}

TEST_F(CheckingRunTest, ModelWithoutExtraStatementsRefusesThem) {
  model_tables();
  read_command_file("xpostsim (begin);\n");
  const auto r = check(false);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-Extra statements not allowed");
  const int at = kopa_test::line_index(r, "  Cannot have \"extra\" statements here.");
  ASSERT_GE(at, 0) << r.out;
  EXPECT_EQ(r.lines[at + 1], "  (These can only be allowed if you rerun MERIX");
  EXPECT_EQ(r.lines[at + 2], "   without selecting option NXS at the Code stage.)");
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"run.cmf"}));
}

class FormsOfWrites : public CheckingRunTest, public testing::WithParamInterface<const char*> {};

// Quantifiers, argument lists and WRITE (TABLE) lists are checked like every other form:
// a name the model lacks is reported against its statement, the run stops once all are
// checked, and no work file is left.
TEST_P(FormsOfWrites, AreCheckedAgainstTheirStatement) {
  model_tables(1);
  read_command_file(std::string("xpostsim (begin);\n") + GetParam() + "\n");
  const auto r = check();
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-Errors found in \"extra\" statements on Command file");
  const int at = kopa_test::line_index(r, "  %% Semantic error in Command file statement number 2 near");
  EXPECT_GE(at, 0) << r.out;
  EXPECT_GT(kopa_test::line_index(r, "  Unknown coefficient."), at) << r.out;
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"run.cmf"}));
}

INSTANTIATE_TEST_SUITE_P(ExtraForms, FormsOfWrites,
                         testing::Values("xwrite (all, c, SET1) x to terminal ;",
                                         "xdisplay x(\"a\") ;", "xwrite (table) x to terminal ;"));

TEST_F(CheckingRunTest, WorkFilesNeverReplaceUserFiles) {
  model_tables();
  kopa_test::write_file(dir_ / "run.exs", "user's exs");
  kopa_test::write_file(dir_ / "run.inx", "user's inx");
  read_command_file("xpostsim (begin);\n");
  const auto r = check();
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(kopa_test::read_file(dir_ / "run.exs"), "user's exs");
  EXPECT_EQ(kopa_test::read_file(dir_ / "run.inx"), "user's inx");
  // The EXS file took a temporary name instead.
  const std::string exs = unit_io::name_of(exsun);
  EXPECT_EQ(std::filesystem::path(exs).parent_path(), std::filesystem::canonical(dir_));
  EXPECT_NE(std::filesystem::path(exs).filename(), "run.exs");
  EXPECT_EQ(std::filesystem::path(exs).extension(), ".exs");
  exs_file::close_exs(exsun, exsop, errmes);
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"run.cmf", "run.exs", "run.inx"}));
}

TEST_F(CheckingRunTest, CommandFileWithoutCmfEndingUsesTemporaryNames) {
  model_tables();
  read_command_file("xpostsim (begin);\n", "run.txt");
  const auto r = check();
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_EQ(std::filesystem::path(unit_io::name_of(exsun)).extension(), ".exs");
  exs_file::close_exs(exsun, exsop, errmes);
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"run.txt"}));
}

TEST_F(CheckingRunTest, BadPostsimFlagOfASetStops) {
  model_tables(2);
  wnmzcom1::tables.stpostsim.set(2, "x");
  read_command_file("xpostsim (begin);\n");
  const auto r = check();
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.text, "E-Bad ST/SSPOSTSIM - see earlier messages");
  EXPECT_GE(kopa_test::line_index(r, "  %% STPOSTSIM(2)=\"x\" - bad value - STNAM here is \"SET2\""), 0) << r.out;
}

// A statement whose text ends before its ";" is a user's error like any other: the next
// statement is still checked, and the run stops at the end.
TEST_F(CheckingRunTest, StatementEndingEarlyIsReportedAndTheNextChecked) {
  model_tables();
  wnmzcom1::wnalfl("p", 5, errmes);
  store({"xfile (new", "xset s size 0 ;"});
  const auto r = check();
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.text, "E-Errors found in \"extra\" statements on Command file");
  EXPECT_GE(kopa_test::line_index(r, "  Expected ',' or ')'."), 0) << r.out;
  EXPECT_GE(kopa_test::line_index(r, "  At present, size zero is not allowed."), 0) << r.out;
}
