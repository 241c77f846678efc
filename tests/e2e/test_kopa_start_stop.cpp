#include <gtest/gtest.h>

#include "run_kopa.h"

namespace {

TEST(KopaBinary, StartsAndEndsThroughTheNormalStop) {
  const auto dir = e2e::fresh_dir("plain");
  const auto r = e2e::run_kopa(dir, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("\n \n  (The program has completed without error.)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Total elapsed time is:"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  std::filesystem::remove_all(dir);
}

TEST(KopaBinary, TraceOptionPrintsEntryAndExitLinesOnStandardOutput) {
  const auto dir = e2e::fresh_dir("trace");
  const auto r = e2e::run_kopa(dir, {"--trace=1"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find(">>>"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<<<"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(The program has completed without error.)"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(KopaBinary, MalformedTraceOption) {
  struct tc {
    const char* arg;
    int code;
    const char* err;
  };
  const tc cases[] = {
      {"--trace", 0, "STOP cmd has to be --trace=info_level"},  // the user asked for nothing
      {"--tracex=1", 0, "STOP cmd has to be --trace=info_level"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const auto dir = e2e::fresh_dir("badtrace");
    const auto r = e2e::run_kopa(dir, {c.arg});
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("(The program has completed"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
  }
}

TEST(KopaBinary, UnreadableTraceLevelIsAnError) {
  const auto dir = e2e::fresh_dir("tracelevel");
  const auto r = e2e::run_kopa(dir, {"--trace=two"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("STOP"), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

}  // namespace
