// Starting capacities of the LU arrays from the "start with MMNZ..." statements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "command_file/qdcm.h"
#include "command_file/sim_settings.h"
#include "core/qdrcon.h"
#include "model_tables/lu_sizes.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Feeds mzsnz with "start with" statements and checks the three capacities it returns and the
// report it prints. command_file writes the statements straight into the global statement store,
// and run then calls mzsnz with its output and any stop captured. The store must therefore be set
// before run, and it keeps its contents until the next command_file or a reset. A capacity of -1
// means that no value was settled for it.
class LuSizes : public kopa_test::run_state {
 protected:
  // A Command file of these statements drives the run.
  void command_file(const std::vector<std::string>& statements) {
    std::string errmes;
    qdscmf(true, errmes);
    std::string all;
    for (const auto& s : statements) all += s;
    // The store is made with 'p' the first time and re-made with 'd' afterwards, since one test
    // may call this helper several times. Both sizes are at least 1, so an empty statement list
    // still gets a valid store.
    qdcm::qdalcm(qdcm::state.store_allocated ? 'd' : 'p', static_cast<int32_t>(std::max<size_t>(statements.size(), 1)),
                 static_cast<int32_t>(std::max<size_t>(all.size(), 1)), errmes);
    auto& qdcm_state = qdcm::state;
    qdcm_state.cmch = all;
    // The texts lie end to end in cmch, and cmst and cmen hold each one's first and last position,
    // counted from 1 and inclusive. Statements of 25 and 26 characters get 1 to 25 and 26 to 51.
    int32_t p = 1;
    for (size_t i = 0; i < statements.size(); ++i) {
      qdcm_state.cmst[i + 1] = p;
      p += static_cast<int32_t>(statements[i].size());
      qdcm_state.cmen[i + 1] = p - 1;
    }
    qdcm_state.ncm = static_cast<int32_t>(statements.size());
  }
  struct result {
    // The capacities start at 0, so a -1 seen by a test was put there by mzsnz.
    int32_t v = 0, v1 = 0, v2 = 0;
    kopa_test::outcome out;
  };
  result run(bool use48, std::string_view caller = "mz") {
    result r;
    r.out = kopa_test::run_captured([&] {
      std::string errmes;
      mzsnz(caller, use48, r.v, r.v1, r.v2, errmes);
    });
    return r;
  }
};

TEST_F(LuSizes, NothingGivenLeavesMinusOneAndPrintsNothing) {
  std::string errmes;
  // Two situations must give the same answer: no Command file at all, and below, a Command file
  // that holds no "start with" statement.
  qdscmf(false, errmes);
  auto r = run(true);
  EXPECT_EQ((std::vector<int32_t>{r.v, r.v1, r.v2}), (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(r.out.out, "");
  command_file({"verbose = yes ;"});
  r = run(true);
  EXPECT_FALSE(r.out.stopped);
  EXPECT_EQ((std::vector<int32_t>{r.v, r.v1, r.v2}), (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_THAT(r.out.out, Not(HasSubstr("MMNZ")));
}

TEST_F(LuSizes, ValuesAreReconciledForTheRoutinesInUse) {
  // use48 chooses MA48 over MA28 and orig its original routines; v, v1 and v2 are the expected
  // MMNZ, MMNZ1 and MMNZ2.
  struct tc {
    std::vector<std::string> statements;
    bool use48, orig;
    int32_t v, v1, v2;
    bool ignoring;
  };
  const std::string z = "start with mmnz = 50000 ;", z1 = "start with mmnz1 = 20000 ;",
                    z1big = "start with mmnz1 = 80000 ;", z2 = "start with mmnz2 = 90000 ;";
  // A lone MMNZ1 of 80000 also sets MMNZ under MA48 and leaves MMNZ2 at -1, but under MA28 it sets
  // MMNZ2 and leaves MMNZ at -1. When MA28 gets 80000 and 90000, both become the larger, 90000.
  for (const auto& c : std::vector<tc>{
           {{z}, true, false, 50000, 50000, 50000, false},
           {{z1big}, true, false, 80000, 80000, -1, false},
           {{z, z1}, true, false, 50000, 50000, 50000, false},         // MMNZ1 never below MMNZ
           {{z, z2}, true, false, 50000, 50000, 90000, false},
           {{z, z2}, true, true, 50000, 50000, 50000, true},           // original MA48 ignores MMNZ2
           {{z1big, z2}, false, false, -1, 90000, 90000, false},       // MA28 keeps MMNZ1 = MMNZ2
           {{z}, false, false, 50000, 50000, 50000, false},
           {{z1big}, false, true, -1, 80000, 80000, false},
       }) {
    command_file(c.statements);
    // Set for every row, because the value from the row before would otherwise still hold.
    mz48or.use48orig = c.orig;
    auto r = run(c.use48);
    ASSERT_FALSE(r.out.stopped) << r.out.out;
    EXPECT_EQ((std::vector<int32_t>{r.v, r.v1, r.v2}), (std::vector<int32_t>{c.v, c.v1, c.v2})) << c.statements[0];
    const std::string report = "(Starting with MMNZ=" + std::to_string(c.v) + ", MMNZ1=" + std::to_string(c.v1) +
                               ", MMNZ2=" + std::to_string(c.v2) + ".)";
    EXPECT_THAT(r.out.out, HasSubstr(report)) << r.out.out;
    const auto ign = r.out.out.find("(Ignoring \"start with mmnz2\" statement since are using original MA48 routines.)");
    EXPECT_EQ(ign != std::string::npos, c.ignoring);
    // The order is compared only when the notice is expected, as ign is npos otherwise. The notice
    // has to come before the report.
    if (c.ignoring) {
      EXPECT_LT(ign, r.out.out.find(report));
    }
  }
}

TEST_F(LuSizes, ReportWordingForSharedMemoryAndTheLinearProgram) {
  command_file({"start with mmnz = 7 ;"});
  // With shared nonzeros the report says "Will start" in place of "Starting".
  mzmemwf.nzshm = true;
  auto r = run(true);
  EXPECT_THAT(r.out.out, HasSubstr(" (Will start with MMNZ=7, MMNZ1=7, MMNZ2=7.)")) << r.out.out;
  command_file({"start with mmnz = 7 ;"});
  // The caller "yl" gets a report without MMNZ2 and with the "Starting" wording, although nzshm is
  // not cleared here.
  r = run(false, "yl");
  EXPECT_THAT(r.out.out, HasSubstr(" (Starting with MMNZ=7, MMNZ1=7.)")) << r.out.out;
}

TEST_F(LuSizes, OtherStartWithStatementsAndCallersStop) {
  struct tc {
    std::vector<std::string> statements;
    std::string caller;
    std::string expected;
    int exit_code;
  };
  // Bad statements end with exit code 1 and an unknown caller with 4. MMNZ2 is accepted from "mz"
  // in the test above but is an unexpected statement for "yl".
  for (const auto& c : std::vector<tc>{
           {{"start with xyz = 5 ;"}, "mz", "Unexpected statement.", 1},
           {{"start with mmnz2 = 5 ;"}, "yl", "Unexpected statement.", 1},
           {{"start with mmnz = 5 ;", "start with mmnz = 6 ;"}, "mz", "Repeated command not allowed here", 1},
           {{"start with mmnz = abc ;"}, "mz", "Expected integer", 1},
           {{}, "xx", "E-Unexpected CALLER: xx", 4},
       }) {
    command_file(c.statements);
    auto r = run(true, c.caller);
    EXPECT_TRUE(r.out.stopped) << c.expected;
    EXPECT_EQ(r.out.exit_code, c.exit_code) << c.expected;
    EXPECT_THAT(r.out.out, HasSubstr(c.expected)) << r.out.out;
    if (c.expected == "Unexpected statement.") {
      EXPECT_THAT(r.out.out, HasSubstr("Semantic error in Command file statement number 1")) << r.out.out;
    }
    // Each row ends in a stop, so the global state is put back to that of startup before the next
    // row builds its statement store. The reset comes first, since the startup store is set up on
    // top of it.
    state_registry::reset_all();
    kopa_test::set_startup_store();
  }
}

}  // namespace
