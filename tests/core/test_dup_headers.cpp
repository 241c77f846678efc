#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/qdrcon.h"
#include "core_fixtures.h"

using testing::HasSubstr;
using testing::Not;

using kopa_test::run_captured;

namespace {

constexpr int32_t unit_a = 81;
constexpr int32_t unit_b = 82;

const char* const block_head = " %%WARNING. There have been duplicate headers on at least one file.\n";
const char* const block_tail = " See the LOG file (if is one) for details.\n \n";

class DupHeadersTest : public core_test::runtime_fixture {
 protected:
  // One call of qddphs; the letters are passed as the callers pass them.
  kopa_test::outcome call(const std::string& action, std::string fat, std::string occ,
                           int32_t unit = 0) {
    return run_captured([&] {
      qddphs(action, fat, occ, unit, status);
      fat_out = fat;
      occ_out = occ;
    });
  }
  std::string status;
  std::string fat_out, occ_out;
};

TEST_F(DupHeadersTest, QueryAfterStartup) {
  const auto r = call("?", " ", " ");
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(fat_out, "d");
  EXPECT_EQ(occ_out, "n");
  std::string fat(3, 'x'), occ;
  int32_t u = 0;
  qddphs("? ", fat, occ, u, status);
  EXPECT_EQ(fat, "d  ");  // blank-padded to the argument
  EXPECT_EQ(occ, "n");
  EXPECT_EQ(status, "");
}

TEST_F(DupHeadersTest, SetChecksTheLetters) {
  EXPECT_FALSE(call("s", "w  ", "").stopped);
  EXPECT_EQ(qdrun.QDRCON[16], 'w');
  EXPECT_EQ(qdrun.QDRCON[18], 'n');  // blank occurrence: unchanged

  struct bad_case { const char* fat; const char* occ; const char* text; char pos16, pos18; };
  // The stop does not return: a bad policy letter leaves the occurrence letter unread.
  for (const bad_case& k : {bad_case{"wx", "n", "E-Unexpected DUPFAT value to set", 'd', 'y'},
                            bad_case{"", "y", "E-Unexpected DUPFAT value to set", 'd', 'y'},
                            bad_case{"k", "q", "E-Unexpected DUPOCC value to set", 'k', 'n'}}) {
    SCOPED_TRACE(k.text);
    SetUp();
    qdrun.QDRCON[16] = 'w';
    qdrun.QDRCON[18] = 'y';
    status.clear();
    const auto r = call("s", k.fat, k.occ);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.out, HasSubstr("ROUTINE:QDDPHS)")) << r.out;
    EXPECT_THAT(r.out, HasSubstr(std::string("(") + k.text + ")")) << r.out;
    EXPECT_EQ(status, "");  // errmes is not written
    EXPECT_EQ(qdrun.QDRCON[16], k.pos16);
    EXPECT_EQ(qdrun.QDRCON[18], k.pos18);
  }

  // While the run is stopping, both bad letters are repaired without a stop.
  SetUp();
  status = "E-earlier";
  const auto r = call("s", "z", "q");
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(qdrun.QDRCON[16], 'd');
  EXPECT_EQ(qdrun.QDRCON[18], 'n');
  EXPECT_EQ(status, "E-earlier");
}

TEST_F(DupHeadersTest, WarnPolicyRecordsTheFirstFileAndReportsAtTheEnd) {
  const auto first = open_unit(unit_a, "first.har");
  open_unit(unit_b, "second.har");
  call("s", "w", "n");
  auto r = call("o", "", "y", unit_a);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(fat_out, "w");
  r = call("o", "", "y", unit_b);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(qdrun.QDRCON[18], 'y');
  EXPECT_EQ(qdrun.dupfil.substr(0, first.string().size()), first.string());
  EXPECT_EQ(qdrun.dupfil.size(), 512u);

  r = call("m", "", "");
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.out, std::string(" \n") + block_head + " First such file is\n " + first.string() + "\n" +
                       block_tail);
  EXPECT_EQ(status, "W-Have been duplicate headers");

  // A status that already holds something keeps it.
  status = "W-other warning";
  r = call("m", "", "");
  EXPECT_THAT(r.out, HasSubstr(block_head));
  EXPECT_EQ(status, "W-other warning");
  // The file is left to its caller under a policy that does not stop.
  EXPECT_TRUE(unit_io::is_open(unit_a));
}

TEST_F(DupHeadersTest, ResettingThePolicyForgetsTheFileButNotTheOccurrence) {
  open_unit(unit_a, "first.har");
  call("s", "w", "n");
  call("o", "", "y", unit_a);
  call("s", "w", " ");
  EXPECT_EQ(qdrun.QDRCON[18], 'y');
  status = "   ";
  const auto r = call("m", "", "");
  EXPECT_EQ(r.out, std::string(" \n") + block_head + block_tail);
  EXPECT_EQ(status, "W-Have been duplicate headers");
}

TEST_F(DupHeadersTest, OccurrenceOnAnUnconnectedUnitLeavesNoFileName) {
  call("s", "w", "n");
  call("o", "", "y", 99);
  EXPECT_EQ(qdrun.dupfil, std::string(512, ' '));
  const auto r = call("m", "", "");
  EXPECT_THAT(r.out, Not(HasSubstr("First such file is")));
  EXPECT_THAT(r.out, HasSubstr(block_head));
}

TEST_F(DupHeadersTest, FatalPolicies) {
  // 'd': the new file is deleted and the run stops. It is registered to be kept, as the
  // file layer registers every file it opens: the stop must not keep it.
  auto path = open_unit(unit_a, "bad.har");
  termination_types::add_file_handle(unit_a, "created", "keep", path.string());
  auto r = call("o", "", "y", unit_a);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, HasSubstr("(E-Duplicate headers)")) << r.out;
  EXPECT_EQ(status, "");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(unit_io::is_open(unit_a));

  // 'k': the run stops and the file stays.
  SetUp();
  path = open_unit(unit_a, "bad.har");
  termination_types::add_file_handle(unit_a, "created", "keep", path.string());
  call("s", "k", "n");
  r = call("o", "", "y", unit_a);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  unit_io::close_all();
  EXPECT_TRUE(std::filesystem::exists(path));

  // 'k' while the run is already stopping: the letter comes back quietly.
  SetUp();
  call("s", "k", "n");
  status = "E-earlier";
  r = call("o", "", "y", unit_a);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(fat_out, "k");
  EXPECT_EQ(qdrun.QDRCON[18], 'y');
  EXPECT_EQ(r.out, "");
}

TEST_F(DupHeadersTest, EndOfRunBlockOnlyWhenDuplicatesWereSeenUnderAWarnPolicy) {
  struct block_case { char policy, occurred; bool printed; };
  for (const block_case& k : {block_case{'w', 'y', true}, block_case{'w', 'n', false},
                              block_case{'d', 'y', false}, block_case{'k', 'y', false},
                              block_case{'i', 'y', false}, block_case{'?', 'y', true}}) {
    SCOPED_TRACE(std::string(1, k.policy) + k.occurred);
    SetUp();
    qdrun.QDRCON[16] = k.policy;
    qdrun.QDRCON[18] = k.occurred;
    status.clear();
    const auto r = call("m", "", "");
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(!r.out.empty(), k.printed) << r.out;
    EXPECT_EQ(status, k.printed ? "W-Have been duplicate headers" : "");
  }
}

TEST_F(DupHeadersTest, QueryRepairsBadLetters) {
  qdrun.QDRCON[16] = 'z';
  auto r = call("?", "", "");
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("(E-Unexpected value in QDRCON(16:16))")) << r.out;
  EXPECT_EQ(fat_out, "");  // the stop did not return; the caller never sees the letter
  EXPECT_EQ(qdrun.QDRCON[16], 'd');

  SetUp();
  qdrun.QDRCON[18] = 'z';
  r = call("?", "", "");
  EXPECT_TRUE(r.stopped);
  EXPECT_THAT(r.out, HasSubstr("(E-Unexpected value in QDRCON(18:18))")) << r.out;
  EXPECT_EQ(qdrun.QDRCON[18], 'n');

  SetUp();
  qdrun.QDRCON[16] = 'z';
  qdrun.QDRCON[18] = 'z';
  status = "E-earlier";
  r = call("?", "", "");
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(fat_out, "z");  // handed out as found, then repaired in the store
  EXPECT_EQ(occ_out, "z");
  EXPECT_EQ(qdrun.QDRCON[16], 'd');
  EXPECT_EQ(qdrun.QDRCON[18], 'n');
}

TEST_F(DupHeadersTest, UnknownAction) {
  auto r = call("x", "", "");
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.out, HasSubstr("(E-Unexpected ACTION=x)")) << r.out;
  SetUp();
  status = "E-earlier";
  r = call("x", "", "");
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.out, "");
}

}  // namespace
