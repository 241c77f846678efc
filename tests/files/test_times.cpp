#include <regex>

#include "files/dates_times.h"
#include "files/elapsed_time.h"

#include "files_fixture.h"

namespace {

using Times = FilesTest;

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
  const auto& v = qdbas1_variables;
  EXPECT_GE(v.runstartyear, 2000);
  EXPECT_GE(v.runstartdayno, 1);
  EXPECT_GE(v.runstartsecondsno, 0);

  bool ok = false;
  const int32_t r = new_unit();
  opflpn(r, path("run.rpt"), "new", "formatted", ok, errmes);
  qdsrpt(true, r, errmes);
  std::string msg(80, '?');
  int32_t len = 0;
  const std::string out = capture([&] {
    qdrelaps2(" Total elapsed time is:", "", "", "", v.runstartyear, v.runstartdayno, v.runstartsecondsno, msg, len,
              errmes);
  });
  EXPECT_EQ(out, "  Total elapsed time is: less than one second.\n");
  EXPECT_EQ(len, 21);
  EXPECT_EQ(msg, "less than one second." + std::string(59, ' '));
  // A second caption line: nothing for the run report.
  capture([&] {
    qdrelaps(" Total elapsed time is:", "x", "", "", v.runstartyear, v.runstartdayno, v.runstartsecondsno, errmes);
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
