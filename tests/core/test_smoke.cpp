/*
 * Checks that run_stop carries its exit code and message.
 */
#include <gtest/gtest.h>

#include "core/run_stop.h"

TEST(RunStop, CarriesExitCode) {
  run_stop s(2, "E2-x");
  EXPECT_EQ(s.exit_code, 2);
  EXPECT_STREQ(s.what(), "E2-x");
}
