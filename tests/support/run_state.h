// Fresh run state for tests: every shared record as a new process has it (the state
// registry resets them all: no open units, no hooks, no registered files or contexts, an
// empty call trace, no warnings), and the run-control store as the start-up sets it.
#pragma once
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "fresh_run.h"

namespace kopa_test {

// Each test starts from a fresh run with the start-up store and leaves no state behind.
// Fixtures that need the services of higher areas register their hooks in their SetUp.
class run_state : public testing::Test {
 protected:
  void SetUp() override { fresh_run(); }
  void TearDown() override { state_registry::reset_all(); }
};

}  // namespace kopa_test
