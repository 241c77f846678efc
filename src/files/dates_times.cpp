// Dates and times from the local clock (a fixed clock for tests), month names and numbers,
// day numbers, and the wall time measured from one monotonic anchor.
#include "files/dates_times.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <algorithm>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/termination.h"

namespace {

// The index plus one is the month number. qdmnth and qdcmn both read this table, so the two
// directions always agree.
constexpr std::array<std::string_view, 12> months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::optional<std::tm> fixed_clock;  // set by tests only

namespace {
// Hands the registry a reset that drops the fixed clock, so that the system clock is used again.
const state_registry::registrar reg{state_registry::rank::files, "fixed_clock", [] { fixed_clock.reset(); }};
}  // namespace

// The local clock; `millisecond` receives the milliseconds of the second.
std::tm local_now(int* millisecond = nullptr) {
  if (fixed_clock) {
    if (millisecond) *millisecond = 0;
    return *fixed_clock;
  }
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm t{};
  // localtime_r fills the caller's own structure, not the shared static one of localtime.
  localtime_r(&secs, &t);
  if (millisecond) {
    // The remainder takes the sign of the count, so for a clock before 1970 it can be negative:
    // -250 becomes 750.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    *millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  }
  return t;
}

// Days before each month in a year of 365 days; qddno adds the leap day itself.
constexpr std::array<int32_t, 12> days_before_month{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool gregorian_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The monotonic anchor of qdwalltime: its first reading of the local clock.
struct wall_anchor {
  bool set = false;
  double value = 0;
  // The monotonic moment that belongs to `value`; the two must be set together, since qdwalltime
  // adds the time passed since this moment to `value`.
  std::chrono::steady_clock::time_point at;
} anchor;

}  // namespace

// The code must match exactly, with its leading zero: "03" gives MAR, "3" gives no month.
void qdmnth(std::string_view mm, std::string& mmm, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDMNTH");
  for (std::size_t i = 0; i < months.size(); ++i) {
    const std::string code = (i < 9 ? "0" : "") + std::to_string(i + 1);
    if (mm == code) {
      fixed_field::put_result(mmm, months[i]);
      return;
    }
  }
  // The result is filled before the error is dealt with. If `errmes` already holds an error, that
  // one is kept and the run is not stopped here.
  fixed_field::put_result(mmm, "???");
  if (fixed_field::starts_with_e(errmes)) return;
  errmes = "E-Unexpected MM";
  termination::stop(termination::routine{"QDMNTH"}, errmes, termination::error_class::program);
}

void qddate(std::string& curdat, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDDATE");
  // Noted before any call that may set `errmes`, so that below only an error raised in here is
  // reported, not one the caller brought along.
  const bool pending = fixed_field::starts_with_e(errmes);
  bool isstop = false;
  qdistp(isstop);
  fixed_field::put_result(curdat, "?\?-?\?\?-?\?\?\?");
  const std::tm t = local_now();
  char digits[40];
  // Eight digits, yyyymmdd: 5 March 2019 gives 20190305, from which month "03", day "05" and year
  // "2019" are cut. The year is taken modulo 10000 so that these positions hold.
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", (t.tm_year + 1900) % 10000, t.tm_mon + 1, t.tm_mday);
  const std::string_view d(digits, 8);
  std::string mmm(3, ' ');
  qdmnth(d.substr(4, 2), mmm, errmes);
  if (!pending && !isstop && fixed_field::starts_with_e(errmes)) {
    peret("QDDATE");
    return;
  }
  fixed_field::put_result(curdat, std::string(d.substr(6, 2)) + "-" + mmm + "-" + std::string(d.substr(0, 4)));
}

void qdtime(std::string& curtim, std::string&) {
  qd_callinfo::trace_scope trace("QDTIME");
  fixed_field::put_result(curtim, "??:??:??");
  const std::tm t = local_now();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  fixed_field::put_result(curtim, buf);
}

void qdtdc(std::string& tmdate, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTDC");
  const bool pending = fixed_field::starts_with_e(errmes);
  bool isstop = false;
  qdistp(isstop);
  std::string date(11, ' '), time(8, ' ');
  qddate(date, errmes);
  if (!pending && !isstop && fixed_field::starts_with_e(errmes)) {
    peret("QDTDC");
    return;
  }
  qdtime(time, errmes);
  // An empty `tmdate` grows to the text's own length, so the length checks concern fixed fields
  // only.
  if (!tmdate.empty()) {
    if (tmdate.size() < 26 && !isstop) {
      errmes = "E-TMDATE too short";
      termination::stop(termination::routine{"QDTDC"}, errmes, termination::error_class::program);
    }
    if (tmdate.size() < 40) {
      errmes = "E-LEN(TMDATE) problem";
      termination::stop(termination::routine{"QDTDC"}, errmes, termination::error_class::program);
    }
  }
  fixed_field::put_result(tmdate, "at " + time + " on " + date);
}

void qdcmn(std::string_view mmm, int32_t& month, bool& isok, std::string&) {
  qd_callinfo::trace_scope trace("QDCMN");
  isok = true;
  for (std::size_t i = 0; i < months.size(); ++i) {
    if (mmm == months[i]) {
      month = static_cast<int32_t>(i) + 1;
      return;
    }
  }
  isok = false;
}

int32_t qddno(int32_t mm, int32_t dd, int32_t yy) {
  // Must come before the table is read: `mm - 1` is used as an unchecked index.
  if (mm < 1 || mm > 12) {
    std::string errmes = "E-Unexpected month " + std::to_string(mm);
    termination::stop(termination::routine{"QDDNO"}, errmes, termination::error_class::program);
  }
  // 1 March 2020 gives 1 + 59 = 60, and the leap day makes it 61.
  int32_t n = dd + days_before_month[static_cast<std::size_t>(mm - 1)];
  if (yy == 4 * (yy / 4) && mm > 2) ++n;
  return n;
}

// Adds up whole years, whole months, days and the time of day. 2 January 2001, 00:00:01 gives 366
// * 86400 + 86400 + 1 = 31708801.
double dates_times::walltime_of(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  static constexpr std::array<int, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  double t = 0;
  for (int y = 2000; y < year; ++y) t += (gregorian_leap(y) ? 366.0 : 365.0) * 86400.0;
  // The bound of 12 keeps the index inside month_days even for a larger month.
  for (int m = 1; m < month && m <= 12; ++m) {
    const int days = month_days[static_cast<std::size_t>(m - 1)] + (m == 2 && gregorian_leap(year) ? 1 : 0);
    t += days * 86400.0;
  }
  t += (day - 1) * 86400.0;
  t += hour * 60.0 * 60.0;
  t += minute * 60.0;
  t += second;
  t += millisecond / 1000.0;
  return t;
}

double qdwalltime() {
  // Read before the anchor is set, so the first call returns exactly the anchor's value: the time
  // passed since it is zero.
  const auto now = std::chrono::steady_clock::now();
  if (!anchor.set) {
    int ms = 0;
    const std::tm t = local_now(&ms);
    // tm_sec can be 60 in a leap second; it is cut to 59 here.
    anchor.value = dates_times::walltime_of(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                                            std::min(t.tm_sec, 59), ms);
    anchor.at = now;
    anchor.set = true;
  }
  return anchor.value + std::chrono::duration<double>(now - anchor.at).count();
}

void dates_times::set_clock_for_tests(const std::tm* fixed) {
  // The time is copied, so the caller's structure need not outlive the call.
  if (fixed) fixed_clock = *fixed;
  else fixed_clock.reset();
  // Without this, qdwalltime would go on counting from the clock that has just been replaced.
  anchor = wall_anchor{};
}
