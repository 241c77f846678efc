#include <cstdlib>
#include <regex>

#include "files/dates_times.h"
#include "files/elapsed_time.h"

#include "files_fixture.h"

namespace {

class Times : public FilesTest {
 protected:
  void TearDown() override {
    dates_times::set_clock_for_tests(nullptr);
    FilesTest::TearDown();
  }
  // Sets the local clock to the given date and time.
  static void clock(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    dates_times::set_clock_for_tests(&t);
  }
};

TEST_F(Times, FixedDateTexts) {
  clock(2019, 3, 5, 14, 7, 9);
  std::string date, time, both(40, ' '), d6(6, ' '), d20(20, ' ');
  qddate(date, errmes);
  qdtime(time, errmes);
  qdtdc(both, errmes);
  qddate(d6, errmes);
  qddate(d20, errmes);
  EXPECT_EQ(date, "05-MAR-2019");
  EXPECT_EQ(time, "14:07:09");
  EXPECT_EQ(both, "at 14:07:09 on 05-MAR-2019" + std::string(14, ' '));
  EXPECT_EQ(d6, "05-MAR");
  EXPECT_EQ(d20, "05-MAR-2019         ");
  int32_t y = 0, d = 0, s = 0;
  qdielaps(y, d, s, errmes);
  EXPECT_EQ(std::make_tuple(y, d, s), std::make_tuple(2019, 64, 14 * 3600 + 7 * 60 + 9));
  EXPECT_EQ(errmes, "");
}

TEST_F(Times, MonthsAndDayNumbers) {
  int32_t month = 99;
  bool ok = false;
  qdcmn("DEC", month, ok, errmes);
  EXPECT_TRUE(ok);
  EXPECT_EQ(month, 12);
  qdcmn("Jan", month, ok, errmes);
  EXPECT_FALSE(ok);
  EXPECT_EQ(month, 12);
  struct Case { int32_t mm, dd, yy, day; };
  for (const Case& c : {Case{3, 1, 2000, 61}, Case{3, 1, 1900, 61}, Case{3, 1, 2001, 60}, Case{2, 29, 2001, 60},
                        Case{12, 31, 2020, 366}, Case{1, 1, 1999, 1}, Case{1, 1, 2024, 1}}) {
    EXPECT_EQ(qddno(c.mm, c.dd, c.yy), c.day) << c.mm << "/" << c.dd << "/" << c.yy;
  }
  expect_stop([] { qddno(13, 1, 2000); });
}

TEST_F(Times, WallClockSeconds) {
  EXPECT_EQ(dates_times::walltime_of(2000, 1, 1, 0, 0, 0, 0), 0.0);
  EXPECT_EQ(dates_times::walltime_of(2001, 1, 1, 0, 0, 0, 0), 31622400.0);
  EXPECT_EQ(dates_times::walltime_of(2004, 3, 1, 0, 0, 0, 0), 131414400.0);
  EXPECT_EQ(dates_times::walltime_of(2101, 1, 1, 0, 0, 0, 0) - dates_times::walltime_of(2100, 3, 1, 0, 0, 0, 0),
            306 * 86400.0);  // 2100 is no leap year
  EXPECT_EQ(dates_times::walltime_of(2000, 1, 1, 1, 2, 3, 500), 3723.5);
  // The reading goes on from the clock on the monotonic clock: a clock set back later
  // does not make it jump.
  clock(2001, 1, 1, 0, 0, 0);
  const double a = qdwalltime();
  clock(2001, 1, 1, 0, 0, 0);
  const double b = qdwalltime();
  EXPECT_GE(a, 31622400.0);
  EXPECT_LT(a, 31622401.0);
  EXPECT_GE(b, 31622400.0);
}

TEST_F(Times, ProcessorTime) {
  EXPECT_FALSE(qdbas1_variables.pgknowscputimes);
  float first = -1;
  qdcpu(first, errmes);
  EXPECT_TRUE(qdbas1_variables.pgknowscputimes);
  volatile double sink = 0;
  for (int i = 0; i < 3000000; ++i) sink = sink + i * 0.5;
  double second = -1;
  qdcpud(second, errmes);
  EXPECT_GE(first, 0.0f);
  EXPECT_GT(second, static_cast<double>(first));
}

// What a run learns (processor times known, TEMP, MA48 choices) is forgotten by the
// fresh state each test run starts from.
TEST_F(Times, RunWideStateStartsAfresh) {
  float x = 0;
  qdcpu(x, errmes);
  std::string name;
  ::setenv("TEMP", dir.string().c_str(), 1);
  qdlahtmn(".tmp", name, errmes);
  ::unsetenv("TEMP");
  qdbas1_variables.compressma48a = "yes";
  qdbas1_variables.increasemmnzratema48 = "slow    ";
  ASSERT_TRUE(qdbas1_variables.pgknowscputimes);
  ASSERT_TRUE(qdbas1_variables.envvaluetempknown);
  state_registry::reset_all();
  EXPECT_FALSE(qdbas1_variables.pgknowscputimes);
  EXPECT_FALSE(qdbas1_variables.envvaluetempknown);
  EXPECT_EQ(qdbas1_variables.envvaluetempasstring, "");
  EXPECT_EQ(qdbas1_variables.compressma48a, "no ");
  EXPECT_EQ(qdbas1_variables.increasemmnzratema48, "veryfast");
}

// Stamps of another run: day arithmetic with 365-day years, as the stamps say.
TEST_F(Times, ElapsedBetweenStampsOfAnotherRun) {
  clock(2020, 1, 1, 0, 1, 0);
  std::string msg(80, ' ');
  int32_t len = 0;
  capture([&] { qdrelaps2("x", "", "", "", 2019, 365, 86340, msg, len, errmes); });
  EXPECT_EQ(msg.substr(0, static_cast<std::size_t>(len)), " 2 minutes, ");
  clock(2021, 1, 1, 0, 1, 0);
  capture([&] { qdrelaps2("x", "", "", "", 2020, 366, 86340, msg, len, errmes); });
  EXPECT_EQ(msg.substr(0, static_cast<std::size_t>(len)), "less than one second.");
}

// Stamps of this run: the monotonic clock, whatever the local clock does.
TEST_F(Times, ElapsedSinceAStampOfThisRunIgnoresClockChanges) {
  clock(2021, 3, 28, 1, 59, 59);
  int32_t y = 0, d = 0, s = 0;
  qdielaps(y, d, s, errmes);
  record_run_start(errmes);
  clock(2021, 3, 28, 3, 0, 0);  // daylight saving time begins
  std::string msg(80, ' ');
  int32_t len = 0;
  capture([&] { qdrelaps2("x", "", "", "", y, d, s, msg, len, errmes); });
  EXPECT_EQ(msg.substr(0, static_cast<std::size_t>(len)), "less than one second.");
  // The run start is never forgotten, however many stamps are taken.
  for (int i = 0; i < 300; ++i) {
    clock(2022, 1, 1, 0, i / 60, i % 60);
    qdielaps(y, d, s, errmes);
  }
  capture([&] {
    qdrelaps2(" Total elapsed time is:", "", "", "", qdbas1_variables.runstartyear, qdbas1_variables.runstartdayno,
              qdbas1_variables.runstartsecondsno, msg, len, errmes);
  });
  EXPECT_EQ(msg.substr(0, static_cast<std::size_t>(len)), "less than one second.");
}

TEST_F(Times, DateAndTimeTexts) {
  std::string tm(40, '?');
  qdtdc(tm, errmes);
  EXPECT_TRUE(std::regex_match(tm, std::regex("at [0-2][0-9]:[0-5][0-9]:[0-6][0-9] on [0-3][0-9]-"
                                               "(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-[0-9]{4} {14}")))
      << tm;
  std::string natural;
  qdtdc(natural, errmes);
  EXPECT_EQ(natural.size(), 26u);
  std::string d6(6, '?'), d20(20, '?');
  qddate(d6, errmes);
  qddate(d20, errmes);
  EXPECT_EQ(d6, d20.substr(0, 6));
  EXPECT_EQ(d20.substr(11), std::string(9, ' '));
  EXPECT_EQ(errmes, "");

  std::string t30(30, ' '), t20(20, ' ');
  expect_stop([&] { qdtdc(t30, errmes); });
  EXPECT_EQ(errmes, "E-LEN(TMDATE) problem");
  errmes.clear();
  expect_stop([&] { qdtdc(t20, errmes); });
  EXPECT_EQ(errmes, "E-TMDATE too short");
}

TEST_F(Times, MonthCodes) {
  std::string mmm(3, ' ');
  qdmnth("03", mmm, errmes);
  EXPECT_EQ(mmm, "MAR");
  qdmnth("12", mmm, errmes);
  EXPECT_EQ(mmm, "DEC");
  errmes.clear();
  expect_stop([&] { qdmnth("13", mmm, errmes); });
  EXPECT_EQ(errmes, "E-Unexpected MM");
  EXPECT_EQ(mmm, "???");
  errmes = "E-earlier";
  EXPECT_NO_THROW(qdmnth("00", mmm, errmes));
  EXPECT_EQ(errmes, "E-earlier");
}

TEST_F(Times, ElapsedMessages) {
  struct Case { int64_t total; std::string text; };
  for (const Case& c : {Case{3723, " 1 hours,  2 minutes,  3 seconds."}, Case{120, " 2 minutes, "},
                        Case{86405, "   1 days,  5 seconds."}, Case{0, "less than one second."},
                        Case{-86340, "less than one second."}, Case{59, "59 seconds."}}) {
    EXPECT_EQ(elapsed_message(c.total), c.text) << c.total;
  }
  EXPECT_EQ(elapsed_message(3723).size(), 33u);
  EXPECT_EQ(elapsed_message(120).size(), 12u);
  EXPECT_EQ(elapsed_message(86405).size(), 22u);
}

TEST_F(Times, RunStartAndTotalElapsedTime) {
  record_run_start(errmes);
  EXPECT_GE(qdbas1_variables.runstartyear, 2000);
  EXPECT_GE(qdbas1_variables.runstartdayno, 1);
  EXPECT_GE(qdbas1_variables.runstartsecondsno, 0);

  bool ok = false;
  const int32_t r = new_unit();
  opflpn(r, path("run.rpt"), "new", "formatted", ok, errmes);
  qdsrpt(true, r, errmes);
  std::string msg(80, '?');
  int32_t len = 0;
  const std::string out = capture([&] {
    qdrelaps2(" Total elapsed time is:", "", "", "", qdbas1_variables.runstartyear, qdbas1_variables.runstartdayno,
              qdbas1_variables.runstartsecondsno, msg, len, errmes);
  });
  EXPECT_EQ(out, "  Total elapsed time is: less than one second.\n");
  EXPECT_EQ(len, 21);
  EXPECT_EQ(msg, "less than one second." + std::string(59, ' '));
  // A second caption line: nothing for the run report.
  capture([&] {
    qdrelaps(" Total elapsed time is:", "x", "", "", qdbas1_variables.runstartyear, qdbas1_variables.runstartdayno,
             qdbas1_variables.runstartsecondsno, errmes);
  });
  clseq(r, "keep", errmes);
  EXPECT_EQ(get(path("run.rpt")), "TotalElapsedSeconds = 0\n");
  EXPECT_EQ(errmes, "");
}

TEST_F(Times, ElapsedSinceAStampOfAnotherRun) {
  int32_t y = 0, d = 0, s = 0;
  qdielaps(y, d, s, errmes);
  elapsed_reset_for_tests();  // the stamp is not one of this run's moments any more
  // A year earlier by the stamps: 365 days.
  const std::string out = capture([&] {
    qdrelaps("Elapsed time for servant to do this", "second caption", "", "", y - 1, d, s, errmes);
  });
  EXPECT_EQ(out.rfind(" Elapsed time for servant to do this\n second caption  365 days,", 0), 0u) << out;

  const std::string caption(70, 'c');
  const std::string two = capture([&] { qdrelaps(caption, "", "", "", y, d - 1, s, errmes); });
  EXPECT_EQ(two.rfind(" " + caption + "\n      1 days,", 0), 0u) << two;
  EXPECT_EQ(errmes, "");
}

}  // namespace
