// Per-action CPU timing on the tables of a small model with three formulas: the time
// texts, the action lines, the report of the longest times, the ten longest submatrices
// and the wall-clock timing of a kind that runs on several threads.
#include <gmock/gmock.h>

#include <regex>
#include <string>
#include <vector>

#include "../support/set_model_fixture.h"
#include "command_file/run_settings.h"
#include "files/dates_times.h"
#include "files/elapsed_time.h"
#include "model_program/action_timing.h"
#include "model_tables/wnmzcom1.h"

using testing::ElementsAre;

namespace {

class ActionTiming : public kopa_test::SetModelTest {
 protected:
  void SetUp() override {
    SetModelTest::SetUp();
    auxwriter::model_builder b;
    b.fixed_set("REG", "Regions", {{"north", ""}});
    for (const char* c : {"X", "Y", "Z"}) b.coefficient(c, "Values", {"REG"});
    b.formula("X", {}, 20);
    b.formula("Y", {}, 25);
    b.formula("Z", {}, 31);
    const auto r = load(b.take());
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    auto& tables = wnmzcom1::tables;
    model_tables::alloc_once("TEST", "", tables.mmnfm, tables.fmcputime);
    for (int32_t g = 1; g <= tables.numig; ++g)
      if (std::string(tables.igtp(g)) == "fm") groups.push_back(g);
    ASSERT_EQ(groups.size(), 3u);
  }

  // Lines printed by f.
  template <typename F>
  std::vector<std::string> printed(F f) {
    const auto r = kopa_test::run_captured(f);
    EXPECT_FALSE(r.stopped) << r.text;
    std::vector<std::string> lines;
    for (const auto& l : r.lines)
      if (!l.empty() && l.find_first_not_of(' ') != std::string::npos) lines.push_back(l);
    return lines;
  }

  std::vector<int32_t> groups;  // statement groups of the formulas for X, Y, Z
};

TEST_F(ActionTiming, TimesAsText) {
  struct time_case {
    float seconds;
    std::string text;
  };
  for (const auto& c : {time_case{0.0f, "zero"}, time_case{0.00004f, "less than 0.0001"},
                        time_case{1.5f, "1.5000"}, time_case{123.45678f, "123.4568"},
                        time_case{0.00006f, "0.0001"}}) {
    SCOPED_TRACE(c.text);
    std::string field(20, ' ');
    action_timing::mzcpu1actcpustring(c.seconds, field, errmes);
    EXPECT_EQ(field, fixed_field::fit(c.text, 20));
    std::string whole;
    action_timing::mzcpu1actcpustring(c.seconds, whole, errmes);
    EXPECT_EQ(whole, c.text);
  }
}

TEST_F(ActionTiming, DescriptionsOfFormulas) {
  auto& tables = wnmzcom1::tables;
  std::string s(256, ' ');
  action_timing::mzcpu1actstring("fm", groups[1], " ", s, errmes);
  EXPECT_EQ(fixed_field::rtrim_copy(s), "Formula for \"Y\" at line number 25");
  tables.fmtp(tables.igtbn(groups[1])) = "e";
  action_timing::mzcpu1actstring("fm", groups[1], " ", s, errmes);
  EXPECT_EQ(fixed_field::rtrim_copy(s), "Formula for \"Y\" (introduced in condensation)");
  // Another formula type, or another kind, leaves the text as it was.
  tables.fmtp(tables.igtbn(groups[1])) = "x";
  std::string kept = "unchanged";
  action_timing::mzcpu1actstring("fm", groups[1], " ", kept, errmes);
  action_timing::mzcpu1actstring("zz", groups[1], " ", kept, errmes);
  EXPECT_EQ(kept, "unchanged");
  action_timing::mzcpu1actstring("ud", 3, " ", s, errmes);
  EXPECT_EQ(fixed_field::rtrim_copy(s), "Update of Coefficient \"Z\"");
}

// An action's line and its stored time, by processor time and, for a kind run on several
// threads, by wall-clock time.
TEST_F(ActionTiming, ActionLinesStoreTheLatestTime) {
  auto& tables = wnmzcom1::tables;
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    mzrun1.numthreadsforfm = threads;
    const auto lines = printed([&] {
      double start = 0.0;
      action_timing::mzicpu1act("fm", start, errmes);
      action_timing::mzcpu1act("fm", start, groups[2], 0, errmes);
    });
    ASSERT_EQ(lines.size(), 1u);
    const std::string kind = threads > 1 ? "Elapsed" : "CPU";
    const std::regex line("  \\[" + kind +
                          " (zero|less than 0\\.0001|\\d+\\.\\d{4}) sec\\. Formula for \"Z\" at line number 31\\.\\]");
    EXPECT_TRUE(std::regex_match(lines[0], line)) << lines[0];
    EXPECT_GE(tables.fmcputime(3), 0.0f);
    EXPECT_LT(tables.fmcputime(3), 5.0f);
  }
  // Statement group 0 checks the kind only; another kind stops the run.
  EXPECT_TRUE(printed([&] { action_timing::mzcpu1act("fm", 0.0, 0, 0, errmes); }).empty());
  const auto r = kopa_test::run_captured([&] { action_timing::mzcpu1act("zz", 0.0, 0, 0, errmes); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(fixed_field::rtrim_copy(r.text), "E-Unexpected ACTTP: zz");
}

TEST_F(ActionTiming, ReportListsTheLongestTimesOnce) {
  auto& tables = wnmzcom1::tables;
  tables.fmcputime(1) = 0.5f;
  tables.fmcputime(2) = 0.5f;
  tables.fmcputime(3) = 0.2f;
  const auto report = [&] { return printed([&] { action_timing::mzcpu1act("fm", 0.0, -1, 0, errmes); }); };
  // Equal times: the later formula first.
  EXPECT_THAT(report(), ElementsAre(" Longest 3 Formula CPU times follow.",
                                    "  [CPU 0.5000 sec. Formula for \"Y\" at line number 25.]",
                                    "  [CPU 0.5000 sec. Formula for \"X\" at line number 20.]",
                                    "  [CPU 0.2000 sec. Formula for \"Z\" at line number 31.]",
                                    " End of report of longest 3 CPU times."));
  // Reported times are negated: a second report finds nothing.
  EXPECT_THAT(tables.fmcputime.data(), ElementsAre(-0.5f, -0.5f, -0.2f));
  EXPECT_TRUE(report().empty());
}

// Twelve submatrix timings of about 1 to 12 seconds, in rising order: the table keeps the
// ten longest.
TEST_F(ActionTiming, TheTenLongestSubmatricesAreKept) {
  auto& tables = wnmzcom1::tables;
  printed([&] {
    for (int k = 1; k <= 12; ++k) {
      double now = 0.0;
      qdcpud(now, errmes);
      action_timing::mzcpu1act("sm", now - k, groups[0], 1, errmes);
    }
  });
  std::vector<int> kept;
  for (const auto& slot : tables.smtopcpuinfo) kept.push_back(static_cast<int>(slot.cputime));
  std::sort(kept.begin(), kept.end());
  EXPECT_THAT(kept, ElementsAre(3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
  EXPECT_EQ(tables.minsmtopcputime, tables.smtopcpuinfo[static_cast<size_t>(tables.minsmtopcpupos - 1)].cputime);
  EXPECT_EQ(static_cast<int>(tables.minsmtopcputime), 3);
}

}  // namespace
