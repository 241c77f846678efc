/*
 * Exercises the call trace of qd_callinfo: a stack of routine names with push and pop, the trace
 * level from the command line, the timing of calls and the closing summary. The tests run on the
 * CallTrace fixture, whose start() clears the global ci::cinfo, installs a clock that moves only
 * when a test assigns fake_now, and sets the command line before init_callinfo looks for the trace
 * option. They then push and pop under captured output and compare the printed lines, the stack
 * depth and the timing dictionaries. TimingSummary adds a change of working folder for the profile
 * file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/run_stop.h"
#include "core/unit_io.h"
#include "core_fixtures.h"

using testing::HasSubstr;
using testing::Not;

namespace ci = qd_callinfo;
using kopa_test::expect_stop;
using kopa_test::split_lines;
using kopa_test::stdout_of;

namespace {

// Time in milliseconds, moved by hand: a step of 40 is printed as 0.040.
int32_t fake_now = 0;
int32_t fake_clock() { return fake_now; }

// Routine names as the runtime passes them: one storage per name.
constexpr std::string_view kMain = "MAIN";
constexpr std::string_view kAlpha = "ALPHA";
constexpr std::string_view kBeta = "BETA";
constexpr std::string_view kGamma = "GAMMA";
constexpr std::string_view kLong = "A_ROUTINE_NAME_OF_FORTY_CHARACTERS_LONG_";

// The trace lives in global state, so SetUp starts it afresh without arguments. Tracing is off
// until a test calls start() again with a --trace option.
class CallTrace : public core_test::runtime_fixture {
 protected:
  void SetUp() override {
    runtime_fixture::SetUp();
    start({});
  }
  void TearDown() override {
    // Some tests end with entries still on the stack, for example after a refused pop, so the
    // state is cleared here and not popped.
    ci::reset_for_tests();
    set_command_line(std::vector<std::string>{});
    runtime_fixture::TearDown();
  }

  // Starts the trace as the main program does, with the given command line.
  void start(std::vector<std::string> args, int32_t mx_dep = 55) {
    // The old state goes first, and the clock and the command line are in place before
    // init_callinfo, which takes the trace level from the arguments. The 0.05 is the share of the
    // time at which the summary table ends, and mx_dep is the greatest depth that still prints
    // lines.
    ci::reset_for_tests();
    fake_now = 0;
    ci::set_clock_for_tests(fake_clock);
    set_command_line(std::move(args));
    ci::init_callinfo(0.05f, false, mx_dep);
  }

  static std::string top_name() {
    // stack_ptr counts the entries, so the top one is at stack_ptr - 1, and there must be at least
    // one. A slot has a fixed width of 32 characters, so the blanks that pad a short name are part
    // of the result.
    const auto& slot = ci::cinfo.stack_name[ci::cinfo.stack_ptr - 1];
    return std::string(slot.data(), slot.size());
  }

  // The key is {callee, caller}, in that order, and the four values are the calls, the self time,
  // the total time and the largest self time of one call. haskey comes first because a get without
  // a default stops the run on a missing key; here a missing pair becomes a test failure and an
  // empty vector.
  static std::vector<int32_t> accum(int32_t callee, int32_t caller) {
    const std::array<int32_t, 2> key{callee, caller};
    if (!qd_dict_ivec_ivec::dict_ivec_ivec_haskey(ci::cinfo.accum_info, key)) {
      ADD_FAILURE() << "no timing entry for (" << callee << "," << caller << ")";
      return {};
    }
    return qd_dict_ivec_ivec::dict_ivec_ivec_get(ci::cinfo.accum_info, key);
  }
  static int32_t accum_size() { return qd_dict_ivec_ivec::dict_ivec_ivec_size(ci::cinfo.accum_info); }
  static int32_t routines() { return qd_dict_str_int::dict_str_int_size(ci::cinfo.routine_id_dict); }
  static int32_t timed_depth() { return qd_list_int::list_int_size(ci::cinfo.timestack); }
  // The routine names by id.
  static std::vector<std::string> names() {
    std::vector<std::string> v;
    // Ids and list positions count from 1, so the name of id n ends up at v[n - 1].
    for (int32_t i = 1; i <= qd_list_str::list_str_size(ci::cinfo.id_to_name_list); ++i)
      v.push_back(m_str::s2c(qd_list_str::list_str_get(ci::cinfo.id_to_name_list, i)));
    return v;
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
    // The scope pushes ALPHA here and pops it at the closing brace, so only MAIN is left for the
    // pop below.
    ci::trace_scope scope(kAlpha, 3);
    EXPECT_EQ(ci::stack_depth(), 2);
  }
  ci::callinfo_pop(kMain);
  EXPECT_EQ(ci::stack_depth(), 0);
  // Untimed calls leave the timing containers empty.
  EXPECT_EQ(routines(), 0);
  EXPECT_EQ(timed_depth(), 0);
}

TEST_F(CallTrace, MismatchPrintsTheBlockAndTheStackAndStopsWithCode1) {
  // A pop goes by the storage of the name and not by its characters, so this copy is refused
  // although both lines of the message show ALPHA.
  const std::string copy(kAlpha);  // same text, other storage
  const std::string stars(60, '*');
  ci::callinfo_push(kMain);
  ci::callinfo_push(kAlpha);
  run_stop stop(0, "");
  std::string out = stdout_of([&] { stop = expect_stop([&] { ci::callinfo_pop(copy); }); });
  EXPECT_EQ(stop.exit_code, 1);
  EXPECT_EQ(ci::stack_depth(), 2);  // nothing popped
  // Every line of the output routine on the terminal begins with a blank.
  const std::vector<std::string> expected = {
      " " + stars,
      " ERROR:Something went wrong with the callinfo counting:",
      " Last Push From: ALPHA" + std::string(27, ' '),
      "  Pop From : ALPHA",
      " ABORT NOW",
      " " + stars,
      "  ",
      " CALLSTACK INFORMATION:",
      "  ",
      " \tMAIN",
      " \tALPHA",
  };
  std::vector<std::string> lines = split_lines(out);
  // One line more than listed: the last one is checked only for a word it must contain.
  ASSERT_EQ(lines.size(), expected.size() + 1) << out;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected);
  EXPECT_THAT(lines.back(), HasSubstr("support")) << lines.back();

  struct Case {
    const char* what;
    std::vector<std::string_view> pushes;
    std::string_view pop;
    std::string last_push_line;
  };
  const Case cases[] = {
      {"another routine", {kMain, kAlpha}, kMain, " Last Push From: ALPHA" + std::string(27, ' ')},
      {"empty stack", {}, kAlpha, " Last Push From: " + std::string(32, ' ')},
      {"name cut to 32", {kMain, kLong}, kAlpha, " Last Push From: " + std::string(kLong.substr(0, 32))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The refused pop leaves its entries in place, so each case has to begin with an empty stack.
    ci::reset_for_tests();
    for (auto n : c.pushes) ci::callinfo_push(n);
    out = stdout_of([&] { stop = expect_stop([&] { ci::callinfo_pop(c.pop); }); });
    EXPECT_EQ(stop.exit_code, 1);
    EXPECT_EQ(ci::stack_depth(), static_cast<int32_t>(c.pushes.size()));
    lines = split_lines(out);
    ASSERT_GE(lines.size(), 9u + c.pushes.size()) << out;
    EXPECT_EQ(lines[2], c.last_push_line);
    EXPECT_EQ(lines[3], "  Pop From : " + std::string(c.pop));
    for (size_t k = 0; k < c.pushes.size(); ++k)
      EXPECT_EQ(lines[9 + k], " \t" + std::string(c.pushes[k].substr(0, 32)));
  }
}

TEST_F(CallTrace, PrintCallstackListsTheStackAndAnUnpushedCaller) {
  ci::callinfo_push(kMain);
  ci::callinfo_push(kAlpha);
  const std::string without = stdout_of([] { ci::print_callstack(); });
  EXPECT_EQ(without, " CALLSTACK INFORMATION:\n  \n \tMAIN\n \tALPHA\n");
  // ALPHA already stands on the stack and trailing blanks do not count, so nothing is added.
  // QDCALLER is not there and is listed last, with its blanks cut off.
  EXPECT_EQ(stdout_of([] { ci::print_callstack("ALPHA   "); }), without);
  EXPECT_EQ(stdout_of([] { ci::print_callstack("QDCALLER  "); }), without + " \tQDCALLER\n");
  ci::callinfo_pop(kAlpha);
  ci::callinfo_pop(kMain);
}

TEST_F(CallTrace, TraceOptionOnTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool trace;
    int32_t level;
  };
  // Tracing is on as soon as the option appears, even with level 0 or with nothing after the
  // equals sign, which counts as 0. Of two options the last one wins, blanks within the number are
  // skipped (1 2 gives 12), and only eight digits are taken, so 123456789 becomes 12345678.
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
  // A wrong form of the option stops with code 0, while the right form with an unreadable number
  // stops with code 1. Both messages go to standard error.
  const Case cases[] = {
      {"--trace", 0, "STOP cmd has to be --trace=info_level\n"},
      {"--tracex=1", 0, "STOP cmd has to be --trace=info_level\n"},
      {"--trace=two", 1, "STOP Bad integer for the trace level in command-line argument '--trace=two'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    testing::internal::CaptureStderr();
    const run_stop stop = expect_stop([&] { start({"-cmf", "a.cmf", c.arg}); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(stop.exit_code, c.code);
  }
}

TEST_F(CallTrace, TimedCallsPrintTraceLinesAndAddUpTimes) {
  start({"--trace=1"});
  // Self time is a call's total less the totals of the timed calls it made. The first ALPHA runs
  // from 10 to 70, and BETA takes 40 of these 60 ms, which leaves 20. MAIN runs for 100 ms and its
  // two ALPHA calls take 60 and 5, which leaves 35.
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
  // Each line starts with the depth and has three arrows per level; an exit line adds the total
  // and the self time in seconds.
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
  ASSERT_EQ(names(), (std::vector<std::string>{"MAIN", "ALPHA", "BETA"}));
  EXPECT_EQ(accum_size(), 3);
  EXPECT_EQ(accum(1, 1), (std::vector<int32_t>{1, 35, 100, 35}));
  // Both ALPHA calls add up in one entry: 2 calls, self time 20 + 5 = 25, total 60 + 5 = 65, and
  // 20 as the largest self time.
  EXPECT_EQ(accum(2, 1), (std::vector<int32_t>{2, 25, 65, 20}));
  EXPECT_EQ(accum(3, 2), (std::vector<int32_t>{1, 40, 40, 40}));
  EXPECT_EQ(timed_depth(), 0);
  EXPECT_EQ(qd_list_int::list_int_size(ci::cinfo.ex_timestack), 0);
}

TEST_F(CallTrace, OnlyCallsUpToTheLevelAreTimed) {
  start({"--trace=2"});
  // The depth counts untimed entries too, so BETA prints 3 with the silent ALPHA between it and
  // MAIN. Its 7 ms are taken off MAIN, whose self time drops to 0.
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
  // ALPHA and GAMMA get no id, which makes BETA number 2.
  EXPECT_EQ(names(), (std::vector<std::string>{"MAIN", "BETA"}));
  EXPECT_EQ(accum(2, 1), (std::vector<int32_t>{1, 7, 7, 7}));

  // With --trace=0 tracing is on, yet the level of these calls, 1, is above the limit of 0, so the
  // outcome is the same as without the option.
  for (const auto& args : {std::vector<std::string>{"--trace=0"}, std::vector<std::string>{}}) {
    start(args);
    const std::string none = stdout_of([] {
      ci::callinfo_push(kMain);
      ci::callinfo_push(kAlpha, 1);
      ci::callinfo_pop(kAlpha, 1);
      ci::callinfo_pop(kMain);
    });
    EXPECT_EQ(none, "");
    EXPECT_EQ(routines(), 0);
    EXPECT_EQ(accum_size(), 0);
  }
}

TEST_F(CallTrace, TimedPopWithAnotherLevelThanItsPushHalts) {
  start({"--trace=2"});
  testing::internal::CaptureStderr();
  const run_stop stop = expect_stop([] {
    stdout_of([] {
      ci::callinfo_push(kMain);
      // Level 3 is above the limit of 2, so ALPHA gets no id at its push. The pop defaults to
      // level 1, counts as timed and looks for that id, and the dictionary stops the run. A push
      // and its pop must therefore be given the same level.
      ci::callinfo_push(kAlpha, 3);
      ci::callinfo_pop(kAlpha);  // level 1: timed, but never registered
    });
  });
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("key not in dict"));
  EXPECT_EQ(stop.exit_code, exit_internal);
}

TEST_F(CallTrace, TraceLinesGoToStandardOutputOnlyNotToTheLog) {
  constexpr int32_t log_unit = 73;
  const auto log_path = open_unit(log_unit, "run.log");
  start({"--trace=1"});
  std::string e;
  const std::string out = stdout_of([&] {
    // Ordinary output reaches the log between the two qdslog calls. The trace lines fall in the
    // same span and must still leave no record there, so the log ends up with a single line.
    qdslog(true, log_unit, "b", e);
    ci::callinfo_push(kMain);
    qd_output::qd_to_out_1('t', 0, m_str::str("message for both"));
    ci::callinfo_pop(kMain);
    qdslog(false, 0, "", e);
  });
  unit_io::close(log_unit, false);
  EXPECT_THAT(out, HasSubstr(" 1 >>>MAIN\n")) << out;
  EXPECT_THAT(out, HasSubstr(" 1 <<<MAIN Time: ")) << out;
  const auto log = kopa_test::read_lines(log_path);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log[0], HasSubstr("message for both"));
}

TEST_F(CallTrace, DeepCallsAreTimedWithoutLinesAndRecursionIsItsOwnCaller) {
  // Lines are printed down to depth 2 only, but the deeper call is still timed. The inner ALPHA,
  // pair (2,2), takes all 4 ms; the outer one, pair (2,1), keeps a total of 4 and a self time of 4
  // - 4 = 0.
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
  EXPECT_THAT(out, Not(HasSubstr(" 3 "))) << out;
  EXPECT_THAT(out, HasSubstr(" 2 <<<<<<ALPHA Time: 0.004/0.000")) << out;
  EXPECT_EQ(accum(2, 2), (std::vector<int32_t>{1, 4, 4, 4}));
  EXPECT_EQ(accum(2, 1), (std::vector<int32_t>{1, 0, 4, 0}));
}

TEST_F(CallTrace, PushBeyondTheCapacityStopsAsInternalError) {
  // Pops match by storage, so the vector is filled completely before the first push. Growing it
  // later could move the short strings and break the pairing.
  std::vector<std::string> names;
  names.reserve(ci::stack_capacity + 1);
  for (int i = 0; i <= ci::stack_capacity; ++i) names.push_back("R" + std::to_string(i + 1));
  for (int i = 0; i < ci::stack_capacity; ++i) ci::callinfo_push(names[i]);
  EXPECT_EQ(ci::stack_depth(), ci::stack_capacity);
  testing::internal::CaptureStderr();
  const run_stop stop = expect_stop([&] { ci::callinfo_push(names.back()); });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(stop.exit_code, exit_internal);
  EXPECT_THAT(err, HasSubstr("R1001")) << err;
  EXPECT_THAT(err, HasSubstr("1001")) << err;
  // The refused push, R1001 on a stack of 1000, changes nothing, so popping in reverse order still
  // pairs up.
  EXPECT_EQ(ci::stack_depth(), ci::stack_capacity);
  for (int i = ci::stack_capacity - 1; i >= 0; --i) ci::callinfo_pop(names[i]);
  EXPECT_EQ(ci::stack_depth(), 0);
}

TEST_F(CallTrace, ScopeUnwindsQuietlyWhileAStopIsInFlight) {
  start({"--trace=1"});
  std::string out = stdout_of([] {
    ci::callinfo_push(kMain);
    try {
      // When the stop is thrown, b is destroyed before a, with GAMMA still above both. A checked
      // pop would find a mismatch and throw again during unwinding, which ends the program. The
      // scopes take the stack back to MAIN without a check or a line, and the timing stack with
      // it.
      ci::trace_scope a(kAlpha);
      ci::trace_scope b(kBeta);
      ci::callinfo_push(kGamma);  // a routine that stops leaves its entry
      throw run_stop(1, "E-stop");
    } catch (const run_stop&) {
    }
  });
  EXPECT_EQ(out, " 1 >>>MAIN\n 2 >>>>>>ALPHA\n 3 >>>>>>>>>BETA\n 4 >>>>>>>>>>>>GAMMA\n");  // no exit lines
  EXPECT_THAT(out, Not(HasSubstr("ERROR"))) << out;
  EXPECT_EQ(ci::stack_depth(), 1);
  EXPECT_EQ(timed_depth(), 1);
  out = stdout_of([] { ci::callinfo_pop(kMain); });
  EXPECT_EQ(out, " 1 <<<MAIN Time: 0.000/0.000\n");

  // Without an exception in flight a scope's pop is checked.
  run_stop stop(0, "");
  out = stdout_of([&] {
    // BETA has no scope, so it is on top when the destructor of a runs at the end of the lambda.
    // The mismatch stop leaves through that destructor, which therefore has to be allowed to
    // throw.
    stop = expect_stop([] {
      ci::trace_scope a(kAlpha);
      ci::callinfo_push(kBeta);
    });
  });
  EXPECT_EQ(stop.exit_code, 1);
  EXPECT_THAT(out, HasSubstr("  Pop From : ALPHA\n")) << out;
}

// Runs the summary in the temporary folder, where it writes its profile file.
class TimingSummary : public CallTrace {
 protected:
  void SetUp() override {
    CallTrace::SetUp();
    // The working folder belongs to the whole process, so the old one is kept and put back in
    // TearDown; otherwise later tests would run in the wrong place.
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    CallTrace::TearDown();
  }
  std::filesystem::path home_;
};

TEST_F(TimingSummary, TableSortedByTotalEndsAtTheTimeLimitAndProfileFileIsWritten) {
  start({"--trace=1"});
  // The self times are 500 for ALPHA, 8900 for BETA, 100 for GAMMA and 10000 - 500 - 9000 = 500
  // for MAIN, 10000 in all, which puts the limit at 0.05 * 10000 = 500. The enter and exit lines
  // captured here are dropped when out is assigned again.
  std::string out = stdout_of([] {
    ci::callinfo_push(kMain);
    ci::callinfo_push(kAlpha);
    fake_now = 500;
    ci::callinfo_pop(kAlpha);   // total 500
    ci::callinfo_push(kBeta);
    fake_now = 600;
    ci::callinfo_push(kGamma);
    fake_now = 700;
    ci::callinfo_pop(kGamma);   // total 100
    fake_now = 9500;
    ci::callinfo_pop(kBeta);    // total 9000, self 8900
    fake_now = 10000;
    ci::callinfo_pop(kMain);    // total 10000, self 500
  });
  out = stdout_of([] { ci::print_time_summary(); });
  const std::vector<std::string> lines = split_lines(out);

  // The item count, then one record of four values per item.
  ASSERT_GE(lines.size(), 5u) << out;
  EXPECT_EQ(lines[0], " " + std::string(19, ' ') + "4");
  std::vector<std::string> records(lines.begin() + 1, lines.begin() + 5);
  // The records come in the bucket order of the dictionary, which depends on the hash, so they are
  // sorted before the comparison. Their columns are calls, self time, total time and largest self
  // time, still in milliseconds.
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records, (std::vector<std::string>{
                         "           1         100         100         100",
                         "           1         500         500         500",
                         "           1         500       10000         500",
                         "           1        8900        9000        8900"}));

  // ALPHA's total is exactly 0.05 of all self time: the table ends before it.
  const std::string eq30(30, '=');
  const std::vector<std::string> table(lines.begin() + 5, lines.end());
  // The table is in seconds, with the largest total first. GAMMA, with a total of 100 ms, falls
  // below the limit as well.
  const std::vector<std::string> expected = {
      " ",
      " ",
      " " + eq30 + "         TIMING INFORMATION         " + eq30,
      " " + std::string(96, '='),
      "  ",
      "         SUBROUTINE NAME        | # of calls | Total Time | Self Time  |  Average   |   Max",
      " " + std::string(96, '-'),
      " MAIN" + std::string(27, ' ') + "|           1|      10.000|       0.500|       0.500|       0.500",
      " BETA" + std::string(27, ' ') + "|           1|       9.000|       8.900|       8.900|       8.900",
      " ",
      " ",
      "  ",
  };
  EXPECT_EQ(table, expected) << out;

  const auto profile = kopa_test::read_lines(dir_ / "test.callgraph");
  ASSERT_GE(profile.size(), 10u);
  // Two header lines come first, then two lines per routine: its id and name, and its self time in
  // milliseconds. The profile has no time limit, so ALPHA and GAMMA are listed here.
  EXPECT_EQ(std::vector<std::string>(profile.begin(), profile.begin() + 10),
            (std::vector<std::string>{"events:Walltime", "summary:10000", "fn=(1) MAIN", "1 500",
                                      "fn=(2) ALPHA", "1 500", "fn=(3) BETA", "1 8900",
                                      "fn=(4) GAMMA", "1 100"}));
  // One block per (routine, caller) pair with another caller, in the order of the items.
  std::vector<std::string> blocks;
  // After the first ten lines each pair takes four: caller, callee, number of calls and total
  // time. MAIN is its own caller and gets no block, which leaves three.
  ASSERT_EQ(profile.size(), 10u + 3 * 4);
  for (size_t k = 10; k < profile.size(); k += 4)
    blocks.push_back(profile[k] + "/" + profile[k + 1] + "/" + profile[k + 2] + "/" + profile[k + 3]);
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(blocks, (std::vector<std::string>{"fn=(1)/cfn=(2)/calls=1 1/1 500",
                                              "fn=(1)/cfn=(3)/calls=1 1/1 9000",
                                              "fn=(3)/cfn=(4)/calls=1 1/1 100"}));
}

TEST_F(TimingSummary, NothingWithoutTimedCalls) {
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--trace=0"}}) {
    start(args);
    const std::string out = stdout_of([] {
      ci::callinfo_push(kMain);
      ci::callinfo_pop(kMain);
      ci::print_time_summary();
    });
    EXPECT_EQ(out, "");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "test.callgraph"));
  }
}

}  // namespace
