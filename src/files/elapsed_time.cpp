// Time stamps kept with their monotonic moments, so that elapsed times of this run ignore clock
// changes; the elapsed-time messages and processor time.
#include "files/elapsed_time.h"

#include <array>
#include <charconv>
#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <tuple>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "files/dates_times.h"

namespace {

using steady = std::chrono::steady_clock;
using stamp = std::tuple<int32_t, int32_t, int32_t>;

// The monotonic moment of the stamps that callers took in this run (the latest moment a
// stamp value was taken: after the local clock is set back, a value can come again).
// The run's start is kept apart and never forgotten; of the others the oldest are
// dropped past the cap.
constexpr std::size_t stamps_kept = 256;
// This map and stamp_order hold the same pairs in opposite directions: one finds the moment of a
// stamp, the other has the oldest moment first. Entries must be added and removed in both
// together.
std::map<stamp, steady::time_point> stamp_moments;
std::map<steady::time_point, stamp> stamp_order;
std::optional<std::pair<stamp, steady::time_point>> run_start;

// A stamp seen before, such as one taken twice within a second, loses its old entry in both maps
// first; otherwise stamp_order would keep a moment that no longer belongs to the stamp.
void remember(const stamp& s, steady::time_point now) {
  if (const auto it = stamp_moments.find(s); it != stamp_moments.end()) {
    stamp_order.erase(it->second);
    stamp_moments.erase(it);
  }
  // At the cap the oldest stamp makes room. Elapsed time since a dropped stamp is still given, but
  // from the two stamps and not from the monotonic clock.
  if (stamp_moments.size() >= stamps_kept && !stamp_order.empty()) {
    stamp_moments.erase(stamp_order.begin()->second);
    stamp_order.erase(stamp_order.begin());
  }
  stamp_moments.emplace(s, now);
  stamp_order.emplace(now, s);
}

// The run's start is looked at first, so a caller's stamp equal to it, taken within the same
// second, is measured from the start.
std::optional<steady::time_point> moment_of(const stamp& s) {
  if (run_start && run_start->first == s) return run_start->second;
  if (const auto it = stamp_moments.find(s); it != stamp_moments.end()) return it->second;
  return std::nullopt;
}

// Takes a stamp; `keep` remembers its monotonic moment (stamps handed to callers).
void take_stamp(int32_t& thisyearno, int32_t& thisdayno, int32_t& thissecondsno, std::string& errmes, bool keep);

bool read_int(std::string_view s, int32_t& v) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

void qdielaps(int32_t& thisyearno, int32_t& thisdayno, int32_t& thissecondsno, std::string& errmes) {
  take_stamp(thisyearno, thisdayno, thissecondsno, errmes, true);
}

namespace {
void take_stamp(int32_t& thisyearno, int32_t& thisdayno, int32_t& thissecondsno, std::string& errmes, bool keep) {
  qd_callinfo::trace_scope trace("QDIELAPS");
  // Stays at -1 on each failure path; the three values are set together only once everything has
  // been read.
  thisyearno = thisdayno = thissecondsno = -1;
  const bool pending = fixed_field::starts_with_e(errmes);
  bool isstop = false;
  qdistp(isstop);
  // Looks at `errmes` at the moment of the call. It is true only for an error raised in here,
  // outside a stop.
  const auto fresh_error = [&]() { return !pending && !isstop && fixed_field::starts_with_e(errmes); };
  const steady::time_point now = steady::now();
  // The fixed lengths of 11 and 8 keep the cut positions below valid whatever the two routines
  // deliver.
  std::string date(11, ' '), time(8, ' ');
  qddate(date, errmes);
  if (fresh_error()) {
    peret("QDIELAPS");
    return;
  }
  qdtime(time, errmes);
  int32_t year = 0, day = 0, h = 0, m = 0, s = 0;
  // Positions within dd-MMM-yyyy and hh:mm:ss: in 05-MAR-2019 the year starts at 7 and the day at
  // 0.
  if (!read_int(std::string_view(date).substr(7, 4), year) || !read_int(std::string_view(date).substr(0, 2), day) ||
      !read_int(std::string_view(time).substr(0, 2), h) || !read_int(std::string_view(time).substr(3, 2), m) ||
      !read_int(std::string_view(time).substr(6, 2), s)) {
    if (!pending && !isstop) {
      errmes = "E-Unreadable date or time: " + date + " " + time;
      peret("QDIELAPS");
    }
    return;
  }
  static constexpr std::array<std::pair<std::string_view, int32_t>, 12> before{{
      {"JAN", 0}, {"FEB", 31}, {"MAR", 59}, {"APR", 90}, {"MAY", 120}, {"JUN", 151},
      {"JUL", 181}, {"AUG", 212}, {"SEP", 243}, {"OCT", 273}, {"NOV", 304}, {"DEC", 334},
  }};
  const std::string_view mon = std::string_view(date).substr(3, 3);
  // -1 marks a month not found, because 0 is the proper value for January.
  int32_t days_before = -1;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].first != mon) continue;
    days_before = before[i].second;
    // Index 2 is March, the first month that follows the leap day.
    if (i >= 2 && year == 4 * (year / 4)) ++days_before;
  }
  if (days_before < 0) {
    if (!pending && !isstop) {
      errmes = "E-Unexpected Month: " + std::string(mon);
      termination::stop(termination::routine{"QDIELAPS"}, errmes, termination::error_class::program);
    }
    return;
  }
  // 5 March 2019 at 01:02:03 gives year 2019, day 59 + 5 = 64 and second 3600 + 120 + 3 = 3723.
  thisyearno = year;
  thisdayno = days_before + day;
  thissecondsno = h * 3600 + m * 60 + s;
  if (keep) remember({thisyearno, thisdayno, thissecondsno}, now);
}
}  // namespace

// Splits the total into days, hours, minutes and seconds and leaves out parts that are zero. 90061
// is 86400 + 3600 + 60 + 1, one of each. Zero and negative totals get the fixed text.
std::string elapsed_message(int64_t total) {
  if (total < 1) return "less than one second.";
  const int64_t days = total / 86400;
  const int64_t rest = total % 86400;
  const int64_t hours = rest / 3600;
  const int64_t minutes = (rest % 3600) / 60;
  const int64_t seconds = rest % 60;
  std::string msg;
  if (days > 0) msg += fixed_field::int_field(days, 4) + " days, ";
  if (hours > 0) msg += fixed_field::int_field(hours, 2) + " hours, ";
  if (minutes > 0) msg += fixed_field::int_field(minutes, 2) + " minutes, ";
  if (seconds > 0) msg += fixed_field::int_field(seconds, 2) + " seconds.";
  return msg;
}

void qdrelaps2(std::string_view line1, std::string_view line2, std::string_view line3, std::string_view line4,
               int startyearno, int startdayno, int startsecondsno, std::string& elapsedmessage,
               int32_t& lenelapsedmessage, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDRELAPS2");
  const bool pending = fixed_field::starts_with_e(errmes);
  bool isstop = false;
  qdistp(isstop);
  // Blanks a fixed field at its own length, so an early return leaves no old message behind.
  if (!elapsedmessage.empty()) elapsedmessage.assign(elapsedmessage.size(), ' ');
  lenelapsedmessage = 1;

  // Taken before the stamp, so that the time spent reading and parsing the date is not counted.
  const steady::time_point now = steady::now();
  int32_t ey = 0, ed = 0, es = 0;
  // Not remembered: this end stamp is not handed to a caller and must not push a caller's stamp
  // out of the table.
  take_stamp(ey, ed, es, errmes, false);
  if (!pending && !isstop && fixed_field::starts_with_e(errmes)) {
    peret("QDRELAPS2");
    return;
  }
  // Since a stamp of this run: the monotonic clock. Otherwise from the two stamps, each
  // year of difference counting 365 days.
  int64_t total = 0;
  if (const auto start = moment_of({startyearno, startdayno, startsecondsno})) {
    // Fractions of a second are cut off: 2.9 seconds count as 2.
    total = std::chrono::duration_cast<std::chrono::seconds>(now - *start).count();
  } else {
    // From day 365 of 2019, second 86390, to day 1 of 2020, second 10: (365 + 1 - 365) * 86400 +
    // 10 - 86390 = 20 seconds.
    total = ((static_cast<int64_t>(ey) - startyearno) * 365 + ed - startdayno) * 86400 + es - startsecondsno;
  }

  // The total goes to the report file only for this exact caption, leading blank included, with
  // the other lines blank. Rewording the caption in a caller would drop that line.
  if (fixed_field::rtrim(line1) == " Total elapsed time is:" && fixed_field::is_blank(line2) &&
      fixed_field::is_blank(line3) && fixed_field::is_blank(line4)) {
    bool isrpt = false;
    int32_t rptun = 0;
    qdrpt(isrpt, rptun, errmes);
    if (isrpt) qd_output::qd_to_out('f', rptun, "TotalElapsedSeconds = ", std::to_string(total));
  }

  const std::string msg = elapsed_message(total);
  fixed_field::put_result(elapsedmessage, msg);
  lenelapsedmessage = static_cast<int32_t>(msg.size());

  std::array<std::string_view, 4> lines{line1, line2, line3, line4};
  // Finds the last line with text, which becomes the caption of the message. Blank lines before it
  // are still printed; if all four are blank, the caption is empty.
  std::size_t last = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!fixed_field::is_blank(lines[i])) last = i;
  for (std::size_t i = 0; i < last; ++i) qd_output::qd_to_out('t', 0, fixed_field::rtrim(lines[i]));
  const std::string_view caption = fixed_field::rtrim(lines[last]);
  const std::size_t l = caption.empty() ? 1 : caption.size();
  // Caption and message share a line up to 78 characters together, not counting the blank between
  // them: 60 + 18 fits, 60 + 19 is split.
  if (l + msg.size() <= 78) {
    qd_output::qd_to_out('t', 0, caption, " ", msg);
  } else {
    qd_output::qd_to_out('t', 0, caption);
    qd_output::qd_to_out('t', 0, "  ", msg);
  }
}

// Same as qdrelaps2 for callers that need only the printed text: the message goes into a local
// field and is dropped.
void qdrelaps(std::string_view line1, std::string_view line2, std::string_view line3, std::string_view line4,
              int startyearno, int startdayno, int startsecondsno, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDRELAPS");
  const bool pending = fixed_field::starts_with_e(errmes);
  bool isstop = false;
  qdistp(isstop);
  std::string msg(80, ' ');
  int32_t len = 0;
  qdrelaps2(line1, line2, line3, line4, startyearno, startdayno, startsecondsno, msg, len, errmes);
  if (!pending && !isstop && fixed_field::starts_with_e(errmes)) peret("QDRELAPS");
}

void record_run_start(std::string& errmes) {
  int32_t y = -1, d = -1, s = -1;
  const steady::time_point now = steady::now();
  // Not remembered in the capped table, since run_start holds this stamp itself. If the stamp
  // cannot be taken, all three values are recorded as -1.
  take_stamp(y, d, s, errmes, false);
  qdbas1_variables.runstartyear = y;
  qdbas1_variables.runstartdayno = d;
  qdbas1_variables.runstartsecondsno = s;
  // Replaces an earlier start if the routine is called again.
  run_start.emplace(stamp{y, d, s}, now);
}

// Processor time of the whole process, all threads included, not wall time. `ts` starts at zero,
// so a failed clock call gives 0. The flag set at the end records that processor times were
// obtained.
void qdcpu(float& x, std::string&) {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  x = static_cast<float>(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9);
  qdbas1_variables.pgknowscputimes = true;
}

float cpu_seconds() {
  float t = 0.0f;
  std::string status;
  qdcpu(t, status);
  return t;
}

void qdcpud(double& x, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDCPUD");
  float single = 0;
  qdcpu(single, errmes);
  // The value has passed through a float, so the double carries single precision only.
  x = single;
}

// Clears both maps together, as they must match, and forgets the run's start. The run start values
// in qdbas1_variables are left as they are.
void elapsed_reset_for_tests() {
  stamp_moments.clear();
  stamp_order.clear();
  run_start.reset();
  qdbas1_variables.pgknowscputimes = false;
}

namespace {
// The registry's reset does the same as the test reset above, so new state in this file belongs in
// that routine.
const state_registry::registrar reg{state_registry::rank::files, "elapsed_time",
                                    [] { elapsed_reset_for_tests(); }};
}  // namespace
