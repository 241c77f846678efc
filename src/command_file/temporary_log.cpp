// The temporary log.
#include "command_file/temporary_log.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/suffixes.h"
#include "files/temp_names.h"
#include "core/qd_callinfo.h"
#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/closing.h"
#include "files/dates_times.h"
#include "files/file_open.h"
#include "files/unit_names.h"
#include "files/units.h"

using qd_callinfo::trace_scope;
using fixed_field::rtrim;

namespace {

constexpr int32_t max_open_tries = 200;

// The LOG mode the temporary log serves with outside a silent run.
struct temporary_log_t {
  char letter = 'b';
  void reset() { *this = temporary_log_t{}; }
};
temporary_log_t temporary_log;
const state_registry::registrar reg{state_registry::rank::command_file, "temporary_log",
                                    [] { temporary_log.reset(); }};

// The LOG mode must be l in a silent run and the serving letter (b unless a "-lon" LOG
// file waits to take over) otherwise while the temporary log serves.
void check_log_mode(std::string_view caller, int32_t& tun, std::string& errmes) {
  char ch = 'n';
  qdlog(ch, tun, errmes);
  bool sil = false;
  qdsil(sil, errmes);
  if (ch != (sil ? 'l' : temporary_log.letter)) {
    errmes = "E-Unexpected TLOGCH";
    termination::stop(termination::routine{caller}, errmes, termination::error_class::program);
  }
}

}  // namespace

void write_log_banner(int32_t unit, std::string_view prognv, std::string& errmes) {
  std::string tmdate(40, ' ');
  qdtdc(tmdate, errmes);
  std::string release;
  relinf(release, errmes);
  qd_output::qd_to_out('f', unit, "\\\\n This QUORLAN log file was created ", rtrim(tmdate),
                       " by the program\\\\n  ", rtrim(prognv), "\\\\n ",
                       "which accesses some of the routines in the QUORLAN software release\\\\n  ",
                       rtrim(release), "\\\\n");
}

void qdtlog(std::string_view prognv, std::string& errmes) {
  trace_scope trace("QDTLOG");
  int32_t un = 0;
  qduni2("new", un, std::string_view("LOGUN "), errmes);
  std::string suffix(8, ' ');
  int32_t lsuf = 0;
  qdsuf("log", suffix, lsuf, errmes);
  qdsefo(false, errmes);
  // A servant's temporary log is in its folder: the field holds a folder's name too.
  std::string tried(512, ' ');
  bool openok = false;
  std::string why;  // what the system said of the last name tried
  // Another name helps when a name is taken; not when the folder refuses every new file.
  for (int32_t k = 1; k <= max_open_tries && !openok; ++k) {
    std::string name(512, ' ');
    qdtmn2(rtrim(suffix), tried, name, errmes);
    int32_t acrecl = 0;
    opseq(un, rtrim(name), "nwk", "formatted", 0, acrecl, openok, errmes);
    tried = name;
    if (!openok) {
      // The trial write's failure, or the failed open's (a name refused for being in use
      // in this run has no reason from the system).
      why = !oseq.reason.empty() ? oseq.reason : oseq.openiostatset ? unit_io::last_failure() : std::string();
      // The name was reserved for this run as an empty file: it goes with the failure.
      std::error_code ec;
      const std::filesystem::path reserved(rtrim(name));
      if (std::filesystem::is_regular_file(reserved, ec) && std::filesystem::file_size(reserved, ec) == 0 && !ec)
        std::filesystem::remove(reserved, ec);
    }
    if (!openok && oseq.lasting) break;
  }
  if (!openok) {
    if (!why.empty()) qd_output::qd_to_out('t', 0, "\\\\n %% No temporary log file can be created here: ", why);
    errmes = "E-Unable to open temporary log file";
    termination::stop(termination::routine{"QDTLOG"}, errmes, termination::error_class::user);
  }
  qdsefo(true, errmes);
  temporary_log.letter = 'b';
  qdslog(true, un, "b", errmes);
  write_log_banner(un, prognv, errmes);
}

void serve_temporary_log_as(char letter, std::string& errmes) {
  int32_t tun = 0;
  check_log_mode("QDTLOG", tun, errmes);
  temporary_log.letter = letter;
  qdslog(true, tun, std::string(1, letter), errmes);
}

namespace {

// The LOG file cannot take the temporary log's lines (a full disk): the part written goes
// (the run made the file new, so nothing the user had is lost), standard error says why
// and where the output is, and the run stops as a failed write with the temporary log
// still its LOG file (the caller stops).
void drop_new_log(int32_t logun, int32_t tun) {
  const std::string reason = unit_io::last_failure();
  // Its name goes now; the unit stays for the stop's report and is closed by the stop.
  std::error_code ec;
  std::filesystem::remove(unit_io::name_of(logun), ec);
  unit_io::terminal_flush();
  std::fprintf(stderr, " %%%% Error writing the LOG file %s: its output is in %s.\n", reason.c_str(),
               unit_io::name_of(tun).c_str());
  std::fflush(stderr);
}

}  // namespace

void qdplog(int32_t logun, std::string& errmes) {
  trace_scope trace("QDPLOG");
  int32_t tun = 0;
  check_log_mode("QDPLOG", tun, errmes);
  unit_io::write_in_place(logun);  // the LOG file, before it is known as such
  int st = unit_io::write_line(tun, temporary_log_end_marker);
  if (st != unit_io::iostat_ok) {
    errmes = "E--WRITE ERROR";
    termination::stop(termination::routine{"QDPLOG"}, errmes, termination::error_class::write, st, tun);
  }
  qdrew(tun, errmes);
  std::string line;
  for (;;) {
    st = unit_io::read_line(tun, line);
    if (st == unit_io::iostat_end) {
      errmes = "E--END OF FILE DURING READ";
      termination::stop(termination::routine{"QDPLOG"}, errmes, termination::error_class::end_of_file, st,
                        tun);
    }
    if (st != unit_io::iostat_ok) {
      errmes = "E--READ ERROR";
      termination::stop(termination::routine{"QDPLOG"}, errmes, termination::error_class::read, st, tun);
    }
    if (line.size() > 1024) line.resize(1024);
    if (rtrim(line) == temporary_log_end_marker) break;
    const std::string_view out = rtrim(line);
    st = unit_io::write_line(logun, out.empty() ? std::string_view(" ") : out);
    if (st != unit_io::iostat_ok) {
      drop_new_log(logun, tun);
      termination::write_failed(termination::routine{"QDPLOG"}, logun, st);
    }
  }
  clseq(tun, "delete", errmes);
  qdunit("end", tun, errmes);
}

void qdtlg(bool& tlogop, bool kptlog, std::string& errmes) {
  trace_scope trace("QDTLG");
  if (tlogop) {
    int32_t tun = 0;
    check_log_mode("QDTLG", tun, errmes);
    if (!kptlog) {
      clseq(tun, "delete", errmes);
      qdunit("end", tun, errmes);
      qdslog(false, 0, "n", errmes);
    }
    tlogop = false;
  }
  qdlfrp(errmes);
}

void qdlfrp(std::string& errmes) {
  trace_scope trace("QDLFRP");
  const bool pending = !errmes.empty() && errmes[0] == 'E';
  bool isstop = false;
  qdistp(isstop);
  const bool quiet = pending || isstop;
  bool isrpt = false;
  int32_t rptun = 0;
  qdrpt(isrpt, rptun, errmes);
  char ch = 'n';
  int32_t logun = 0;
  qdlog(ch, logun, errmes);
  if (!quiet && !errmes.empty() && errmes[0] == 'E') {
    peret("QDLFRP");
    return;
  }
  if (!isrpt || ch == 'n') return;
  qdfnrp("Log file", logun, errmes);
  if (!quiet && !errmes.empty() && errmes[0] == 'E') peret("QDLFRP");
}
