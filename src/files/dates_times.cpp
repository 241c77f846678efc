#include "files/dates_times.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "core/qd_callinfo.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "files/text_fields.h"

namespace {

constexpr std::array<std::string_view, 12> months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  if (const std::tm* p = std::localtime(&now)) t = *p;
  return t;
}

}  // namespace

void qdmnth(std::string_view mm, std::string& mmm, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDMNTH");
  for (std::size_t i = 0; i < months.size(); ++i) {
    const std::string code = (i < 9 ? "0" : "") + std::to_string(i + 1);
    if (mm == code) {
      files_text::put_field(mmm, months[i]);
      return;
    }
  }
  files_text::put_field(mmm, "???");
  if (files_text::starts_with_e(errmes)) return;
  errmes = "E-Unexpected MM";
  termination::error_stop("QDMNTH", errmes, termination::prog_err_id);
}

void qddate(std::string& curdat, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDDATE");
  const bool pending = files_text::starts_with_e(errmes);
  bool isstop = false;
  qdistp(isstop);
  files_text::put_field(curdat, "?\?-?\?\?-?\?\?\?");
  const std::tm t = local_now();
  char digits[40];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", (t.tm_year + 1900) % 10000, t.tm_mon + 1, t.tm_mday);
  const std::string_view d(digits, 8);
  std::string mmm(3, ' ');
  qdmnth(d.substr(4, 2), mmm, errmes);
  if (!pending && !isstop && files_text::starts_with_e(errmes)) {
    peret("QDDATE");
    return;
  }
  files_text::put_field(curdat, std::string(d.substr(6, 2)) + "-" + mmm + "-" + std::string(d.substr(0, 4)));
}

void qdtime(std::string& curtim, std::string&) {
  qd_callinfo::trace_scope trace("QDTIME");
  files_text::put_field(curtim, "??:??:??");
  const std::tm t = local_now();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  files_text::put_field(curtim, buf);
}

void qdtdc(std::string& tmdate, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTDC");
  const bool pending = files_text::starts_with_e(errmes);
  bool isstop = false;
  qdistp(isstop);
  std::string date(11, ' '), time(8, ' ');
  qddate(date, errmes);
  if (!pending && !isstop && files_text::starts_with_e(errmes)) {
    peret("QDTDC");
    return;
  }
  qdtime(time, errmes);
  if (!tmdate.empty()) {
    if (tmdate.size() < 26 && !isstop) {
      errmes = "E-TMDATE too short";
      termination::error_stop("QDTDC", errmes, termination::prog_err_id);
      return;
    }
    if (tmdate.size() < 40) {
      errmes = "E-LEN(TMDATE) problem";
      termination::error_stop("QDTDC", errmes, termination::prog_err_id);
      return;
    }
  }
  files_text::put_field(tmdate, "at " + time + " on " + date);
}
