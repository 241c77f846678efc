#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/qd_callinfo.h"
#include "core/run_stop.h"
#include "core/unit_io.h"

namespace ci = qd_callinfo;

namespace {

int32_t fake_now = 0;
int32_t fake_clock() { return fake_now; }

// Routine names as the runtime passes them: one storage per name.
constexpr std::string_view kMain = "MAIN";
constexpr std::string_view kAlpha = "ALPHA";
constexpr std::string_view kBeta = "BETA";
constexpr std::string_view kGamma = "GAMMA";
constexpr std::string_view kLong = "A_ROUTINE_NAME_OF_FORTY_CHARACTERS_LONG_";

class CallTrace : public testing::Test {
 protected:
  void SetUp() override { start({}); }
  void TearDown() override {
    ci::reset_for_tests();
    set_command_line(std::vector<std::string>{});
  }

  // Starts the trace as the main program does, with the given command line.
  void start(std::vector<std::string> args, int32_t mx_dep = 55) {
    ci::reset_for_tests();
    fake_now = 0;
    ci::set_clock_for_tests(fake_clock);
    set_command_line(std::move(args));
    ci::init_callinfo(0.05f, false, mx_dep);
  }

  static std::string stdout_of(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    unit_io::terminal_flush();
    return testing::internal::GetCapturedStdout();
  }

  // Runs body, which must stop the run; returns the stop.
  static run_stop stop_of(const std::function<void()>& body) {
    try {
      body();
    } catch (const run_stop& s) {
      return s;
    }
    ADD_FAILURE() << "the run did not stop";
    return run_stop(-1, "");
  }

  static std::string top_name() {
    const auto& slot = ci::cinfo.stack_name[ci::cinfo.stack_ptr - 1];
    return std::string(slot.data(), slot.size());
  }

  static std::array<int32_t, 4> accum(int32_t callee, int32_t caller) {
    auto it = ci::cinfo.accum_info.find({callee, caller});
    if (it == ci::cinfo.accum_info.end()) {
      ADD_FAILURE() << "no timing entry for (" << callee << "," << caller << ")";
      return {};
    }
    return it->second;
  }
};

TEST_F(CallTrace, PushAndPopPairUpAndNamesStandCutOrPadded) {
  ci::callinfo_push(kMain);
  ci::callinfo_push(kLong);
  EXPECT_EQ(ci::stack_depth(), 2);
  EXPECT_EQ(top_name(), std::string(kLong.substr(0, 32)));
  ci::callinfo_pop(kLong);
  EXPECT_EQ(top_name(), "MAIN" + std::string(28, ' '));
  {
    ci::trace_scope scope(kAlpha, 3);
    EXPECT_EQ(ci::stack_depth(), 2);
  }
  ci::callinfo_pop(kMain);
  EXPECT_EQ(ci::stack_depth(), 0);
  // Untimed calls leave the timing containers empty.
  EXPECT_TRUE(ci::cinfo.routine_id_dict.empty());
  EXPECT_TRUE(ci::cinfo.timestack.empty());
}

TEST_F(CallTrace, MismatchPrintsTheBlockAndTheStackAndStopsWithCode1) {
  const std::string copy(kAlpha);  // same text, other storage
  struct Case {
    const char* what;
    std::vector<std::string_view> pushes;
    std::string_view pop;
    std::string top;
  };
  const Case cases[] = {
      {"copy of the right name", {kMain, kAlpha}, copy, "ALPHA"},
      {"another routine", {kMain, kAlpha}, kMain, "ALPHA"},
      {"empty stack", {}, kAlpha, ""},
      {"name cut to 32", {kMain, kLong}, kAlpha, std::string(kLong.substr(0, 32))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ci::reset_for_tests();
    for (auto n : c.pushes) ci::callinfo_push(n);
    run_stop stop(0, "");
    const std::string out = stdout_of([&] { stop = stop_of([&] { ci::callinfo_pop(c.pop); }); });
    EXPECT_EQ(stop.exit_code, 1);
    EXPECT_EQ(ci::stack_depth(), static_cast<int32_t>(c.pushes.size()));  // nothing popped
    const std::string stars(60, '*');
    const std::string top32 = c.top + std::string(32 - c.top.size(), ' ');
    for (const std::string& expected :
         {stars, std::string("ERROR:Something went wrong with the callinfo counting:"),
          "Last Push From: " + top32, " Pop From : " + std::string(c.pop),
          std::string("ABORT NOW"), std::string("CALLSTACK INFORMATION:"),
          std::string("support")}) {
      EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    }
    for (auto n : c.pushes) EXPECT_NE(out.find("\t" + std::string(n.substr(0, 32))), std::string::npos);
    EXPECT_LT(out.find("ABORT NOW"), out.find("CALLSTACK INFORMATION:"));
  }
}

TEST_F(CallTrace, PrintCallstackListsTheStackAndAnUnpushedCaller) {
  ci::callinfo_push(kMain);
  ci::callinfo_push(kAlpha);
  const std::string pad(27, ' ');
  const std::string without = stdout_of([] { ci::print_callstack(); });
  EXPECT_NE(without.find("CALLSTACK INFORMATION:"), std::string::npos);
  EXPECT_NE(without.find("\tMAIN" + std::string(28, ' ')), std::string::npos);
  EXPECT_NE(without.find("\tALPHA" + pad), std::string::npos);

  const std::string same = stdout_of([] { ci::print_callstack("ALPHA   "); });
  EXPECT_EQ(same, without);
  const std::string other = stdout_of([] { ci::print_callstack("QDCALLER  "); });
  EXPECT_EQ(other.substr(0, without.size()), without);
  EXPECT_NE(other.find("\tQDCALLER\n", without.size()), std::string::npos);
  ci::callinfo_pop(kAlpha);
  ci::callinfo_pop(kMain);
}

TEST_F(CallTrace, TraceOptionOnTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool trace;
    int32_t level;
  };
  const Case cases[] = {
      {{}, false, 0},
      {{"-cmf", "sim.cmf"}, false, 0},
      {{"--trace=2"}, true, 2},
      {{"--trace=1", "-cmf", "x", "--trace=3"}, true, 3},
      {{"--trace=0"}, true, 0},
      {{"--trace="}, true, 0},
      {{"--trace= 1 2"}, true, 12},
      {{"--trace=123456789"}, true, 12345678},
      {{"--trace=-1"}, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    start(c.args);
    EXPECT_EQ(ci::cinfo.trace, c.trace);
    EXPECT_EQ(ci::cinfo.info_limit, c.level);
    EXPECT_EQ(ci::cinfo.tr_mx_depth, 55);
    EXPECT_FLOAT_EQ(ci::cinfo.time_limit, 0.05f);
  }
}

TEST_F(CallTrace, MalformedTraceOptionHalts) {
  struct Case {
    std::string arg;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"--trace", 0, "STOP cmd has to be --trace=info_level\n"},
      {"--tracex=1", 0, "STOP cmd has to be --trace=info_level\n"},
      {"--trace=two", 1, "STOP Bad integer for the trace level in command-line argument '--trace=two'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    testing::internal::CaptureStderr();
    const run_stop stop = stop_of([&] { start({"-cmf", "a.cmf", c.arg}); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(stop.exit_code, c.code);
  }
}

TEST_F(CallTrace, TimedCallsPrintTraceLinesAndAddUpTimes) {
  start({"--trace=1"});
  const std::string out = stdout_of([] {
    ci::callinfo_push(kMain);      // t=0
    fake_now = 10;
    ci::callinfo_push(kAlpha);     // t=10
    fake_now = 15;
    ci::callinfo_push(kBeta);      // t=15
    fake_now = 55;
    ci::callinfo_pop(kBeta);       // 40 ms
    fake_now = 70;
    ci::callinfo_pop(kAlpha);      // 60 ms, 20 of its own
    fake_now = 75;
    ci::callinfo_push(kAlpha);
    fake_now = 80;
    ci::callinfo_pop(kAlpha);      // 5 ms
    fake_now = 100;
    ci::callinfo_pop(kMain);       // 100 ms, 35 of its own
  });
  EXPECT_EQ(out,
            " 1 >>>MAIN\n"
            " 2 >>>>>>ALPHA\n"
            " 3 >>>>>>>>>BETA\n"
            " 3 <<<<<<<<<BETA Time: 0.040/0.040\n"
            " 2 <<<<<<ALPHA Time: 0.060/0.020\n"
            " 2 >>>>>>ALPHA\n"
            " 2 <<<<<<ALPHA Time: 0.005/0.005\n"
            " 1 <<<MAIN Time: 0.100/0.035\n");
  // Ids in the order routines are first timed; the bottom routine is its own caller.
  ASSERT_EQ(ci::cinfo.id_to_name_list, (std::vector<std::string>{"MAIN", "ALPHA", "BETA"}));
  EXPECT_EQ(ci::cinfo.accum_info.size(), 3u);
  EXPECT_EQ(accum(1, 1), (std::array<int32_t, 4>{1, 35, 100, 35}));
  EXPECT_EQ(accum(2, 1), (std::array<int32_t, 4>{2, 25, 65, 20}));
  EXPECT_EQ(accum(3, 2), (std::array<int32_t, 4>{1, 40, 40, 40}));
  EXPECT_TRUE(ci::cinfo.timestack.empty());
  EXPECT_TRUE(ci::cinfo.ex_timestack.empty());
}

TEST_F(CallTrace, OnlyCallsUpToTheLevelAreTimed) {
  start({"--trace=2"});
  const std::string out = stdout_of([] {
    ci::callinfo_push(kMain);          // level 1
    ci::callinfo_push(kAlpha, 3);      // not timed
    ci::callinfo_push(kBeta, 2);       // caller: MAIN, the nearest timed routine
    ci::callinfo_push(kGamma, 4);      // not timed
    fake_now = 7;
    ci::callinfo_pop(kGamma, 4);
    ci::callinfo_pop(kBeta, 2);
    ci::callinfo_pop(kAlpha, 3);
    ci::callinfo_pop(kMain);
  });
  EXPECT_EQ(out,
            " 1 >>>MAIN\n"
            " 3 >>>>>>>>>BETA\n"
            " 3 <<<<<<<<<BETA Time: 0.007/0.007\n"
            " 1 <<<MAIN Time: 0.007/0.000\n");
  EXPECT_EQ(ci::cinfo.id_to_name_list, (std::vector<std::string>{"MAIN", "BETA"}));
  EXPECT_EQ(accum(2, 1), (std::array<int32_t, 4>{1, 7, 7, 7}));

  for (const auto& args : {std::vector<std::string>{"--trace=0"}, std::vector<std::string>{}}) {
    start(args);
    const std::string none = stdout_of([] {
      ci::callinfo_push(kMain);
      ci::callinfo_push(kAlpha, 1);
      ci::callinfo_pop(kAlpha, 1);
      ci::callinfo_pop(kMain);
    });
    EXPECT_EQ(none, "");
    EXPECT_TRUE(ci::cinfo.routine_id_dict.empty());
    EXPECT_TRUE(ci::cinfo.accum_info.empty());
  }
}

TEST_F(CallTrace, DeepCallsAreTimedWithoutLinesAndRecursionIsItsOwnCaller) {
  start({"--trace=1"}, 2);
  const std::string out = stdout_of([] {
    ci::callinfo_push(kMain);
    ci::callinfo_push(kAlpha);
    ci::callinfo_push(kAlpha);  // direct recursion, depth 3: no line
    fake_now = 4;
    ci::callinfo_pop(kAlpha);
    ci::callinfo_pop(kAlpha);
    ci::callinfo_pop(kMain);
  });
  EXPECT_EQ(out.find(" 3 "), std::string::npos) << out;
  EXPECT_NE(out.find(" 2 <<<<<<ALPHA Time: 0.004/0.000"), std::string::npos) << out;
  EXPECT_EQ(accum(2, 2), (std::array<int32_t, 4>{1, 4, 4, 4}));
  EXPECT_EQ(accum(2, 1), (std::array<int32_t, 4>{1, 0, 4, 0}));
}

TEST_F(CallTrace, PushBeyondTheCapacityStopsAsInternalError) {
  std::vector<std::string> names;
  names.reserve(ci::stack_capacity + 1);
  for (int i = 0; i <= ci::stack_capacity; ++i) names.push_back("R" + std::to_string(i + 1));
  for (int i = 0; i < ci::stack_capacity; ++i) ci::callinfo_push(names[i]);
  EXPECT_EQ(ci::stack_depth(), ci::stack_capacity);
  testing::internal::CaptureStderr();
  const run_stop stop = stop_of([&] { ci::callinfo_push(names.back()); });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(stop.exit_code, exit_internal);
  EXPECT_NE(err.find("R1001"), std::string::npos) << err;
  EXPECT_NE(err.find("1001"), std::string::npos) << err;
  EXPECT_EQ(ci::stack_depth(), ci::stack_capacity);
  for (int i = ci::stack_capacity - 1; i >= 0; --i) ci::callinfo_pop(names[i]);
  EXPECT_EQ(ci::stack_depth(), 0);
}

TEST_F(CallTrace, ScopeUnwindsQuietlyWhileAStopIsInFlight) {
  start({"--trace=1"});
  ci::callinfo_push(kMain);
  std::string out = stdout_of([] {
    try {
      ci::trace_scope a(kAlpha);
      ci::trace_scope b(kBeta);
      ci::callinfo_push(kGamma);  // a routine that stops leaves its entry
      throw run_stop(1, "E-stop");
    } catch (const run_stop&) {
    }
  });
  EXPECT_EQ(out.find("<<<"), std::string::npos) << out;  // no exit lines, no mismatch block
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_EQ(ci::stack_depth(), 1);
  EXPECT_EQ(ci::cinfo.timestack.size(), 1u);
  ci::callinfo_pop(kMain);

  // Without an exception in flight a scope's pop is checked.
  run_stop stop(0, "");
  out = stdout_of([&] {
    stop = stop_of([] {
      ci::trace_scope a(kAlpha);
      ci::callinfo_push(kBeta);
    });
  });
  EXPECT_EQ(stop.exit_code, 1);
  EXPECT_NE(out.find(" Pop From : ALPHA"), std::string::npos) << out;
}

}  // namespace
