// The error stop and normal stop in steps, with the guards against a stop inside a stop, the
// warning counts by category and the list of registered files and contexts.
#include "core/termination.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <stdexcept>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

#include "core/error_handlers.h"
#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/exchange_files.h"
#include "core/m_ieee.h"
#include "core/m_str.h"
#include "core/qd_dict.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/state_registry.h"
#include "core/unit_io.h"

namespace {

// Line break marker of the output routine: two backslashes and n.
constexpr std::string_view nl = "\\\\n";

void out(std::string_view line) { qd_output::qd_to_out_1('t', 0, m_str::str(line)); }
void out_unit(int32_t unit, std::string_view line) {
  qd_output::qd_to_out_1('f', unit, m_str::str(line));
}

using fixed_field::ltrim;
using fixed_field::rtrim;
using fixed_field::starts_with_e;
std::string blank_status() { return std::string(70, ' '); }

// ---------------------------------------------------------------------------------------
// Warning counts by category: the dictionary "WARNINGS", created by the first count;
// letter case of a category is ignored and the key keeps the spelling first given.
namespace warning_counts {
qd_dict_str_int::dict_str_int g_warning_count;

bool exists() { return g_warning_count.created(); }
void create() { g_warning_count = qd_dict_str_int::create_dict(20, "WARNINGS"); }
int32_t get(std::string_view key) {
  return qd_dict_str_int::dict_str_int_get(g_warning_count, m_str::str(key), 0);
}
void set(std::string_view key, int32_t val) {
  qd_dict_str_int::dict_str_int_set(g_warning_count, m_str::str(key), val);
}
// Key and count in the dictionary's item order.
std::vector<std::pair<std::string, int32_t>> items() {
  std::vector<qd_dict_str_int::str_int_key_val> pairs;
  qd_dict_str_int::dict_str_int_items(g_warning_count, pairs);
  std::vector<std::pair<std::string, int32_t>> r;
  for (const auto& p : pairs) r.emplace_back(std::string(p.key.view()), p.val);
  return r;
}
void destroy() {
  if (exists()) qd_dict_str_int::dict_str_int_destroy(g_warning_count);
}
}  // namespace warning_counts

// ---------------------------------------------------------------------------------------
// Registered files and active error-handling contexts.

struct registered_entry {
  termination_types::file_termination ft;
  uint64_t id;  // identity of the entry while the list changes under a walk
};
std::list<registered_entry> g_files;
uint64_t g_next_id = 1;
std::vector<std::string> g_incomplete;  // output files not completed, full names
std::vector<std::string> g_complete;    // output files the run completed, full names

bool g_contexts_created = false;
std::vector<std::string> g_contexts;  // "extra_output", in order of activation

using fixed_field::fit;

bool entry_present(uint64_t id) {
  return std::any_of(g_files.begin(), g_files.end(),
                     [id](const registered_entry& e) { return e.id == id; });
}

// A snapshot of the list: acting on an entry may remove it (or others) from the list.
std::vector<registered_entry> snapshot() { return {g_files.begin(), g_files.end()}; }

// ---------------------------------------------------------------------------------------
// Stop guards.
//
// A stop may start inside another (a class handler, a context action, the servant's
// Finished file, a bad setting met by the normal stop): that inner stop runs its whole
// sequence and ends the run. A stop that starts while an inner stop is already running
// does not run a sequence again: it prints its error-return lines and ends the run at
// once (exit 4 after an internal-error banner, 2 for an "E2" message, else 1).
constexpr int max_stop_depth = 2;
int g_stop_depth = 0;
bool g_contexts_running = false;     // a nested stop skips the context actions
bool g_finished_file_failed = false; // a nested stop does not try the Finished file again

struct depth_scope {
  depth_scope() { ++g_stop_depth; }
  ~depth_scope() { --g_stop_depth; }
  depth_scope(const depth_scope&) = delete;
  depth_scope& operator=(const depth_scope&) = delete;
};

std::string e_message(std::string_view errmes) {
  std::string_view text = ltrim(errmes);
  if (!errmes.empty() && errmes[0] == 'E') return std::string(rtrim(text));
  return "E-" + std::string(rtrim(text));
}

int exit_code_for(std::string_view status) {
  if (qdbas1_variables.qdinternalerroroccurred != 0) return exit_internal;
  if (status.substr(0, std::min<size_t>(2, status.size())) == "E2") return exit_error_e2;
  if (starts_with_e(status)) return exit_error;
  return exit_ok;
}

// Output lost on standard output (a full disk, a closed pipe) is said once on standard
// error, and the run does not end as a success; nor after a write behind the run that failed
// on a file the run keeps, though nobody was stopped by it.
[[noreturn]] void end_run(std::string_view status) {
  unit_io::terminal_flush();
  int code = exit_code_for(status);
  if (const std::string lost = unit_io::terminal_failure(); !lost.empty()) {
    std::fprintf(stderr, " %%%% Error writing %s: the run's output is incomplete.\n", lost.c_str());
    std::fflush(stderr);
    if (code == exit_ok) code = exit_error;
  }
  if (const std::string lost = unit_io::lost_write(); !lost.empty() && code == exit_ok) {
    std::fprintf(stderr, " %%%% Error writing %s: the run's output is incomplete.\n", lost.c_str());
    std::fflush(stderr);
    code = exit_error;
  }
  throw run_stop(code, std::string(rtrim(status)));
}

[[noreturn]] void stop_while_stopping(std::string_view caller, std::string_view errmes) {
  std::string message = e_message(errmes);
  termination::print_original_err_format(caller, message);
  end_run(message);
}

// ---------------------------------------------------------------------------------------
// Error stop steps.

// Returns true when an active context marks the error as ignored. A servant's context
// ("IsSlave") tells its master the message as the stop received it, before a class
// handler may rewrite it.
bool print_extra_error_information(const std::string& message) {
  if (g_contexts.empty() || g_contexts_running) return false;
  struct running_scope {
    running_scope() { g_contexts_running = true; }
    ~running_scope() { g_contexts_running = false; }
  } running;
  bool ignore = false;
  // Copy: an action may activate a context while the list is walked.
  const std::vector<std::string> contexts = g_contexts;
  for (auto it = contexts.rbegin(); it != contexts.rend(); ++it) {
    const std::string name(rtrim(fit(*it, 30)));
    if (name == "IsSlave") {
      if (core_services.mzcmsf) {
        std::string told = message;
        core_services.mzcmsf("fatal", told);
      }
    } else if (name == "wncnmc") {
      const int32_t infun = core_services.infun ? core_services.infun() : 0;
      // The lines need an open Information file; without one they are skipped.
      if (infun != 0 && unit_io::is_open(infun)) {
        for (std::string_view line :
             {" ", "    MERIX exited due to a serious error",
              "    -----------------------------------",
              "The following summaries only indicate the true state",
              "of the condensed system just before the error occurred.",
              "In particular, the last condensation action may not",
              "have been completed successfully.", " "})
          out_unit(infun, line);
      }
      if (core_services.wncnsi) {
        std::string st = blank_status();
        core_services.wncnsi(st);
      }
    } else if (name == "mzkven1clos") {
      qd_output::qd_to_out(
          't', 0, nl, " %% Since you have \"simulation = closure-only ;\" in your Command file,",
          nl, "   will ignore the above errors and continue to write", nl,
          " out SLC and Solution files you can load into Sondrix..");
      ignore = true;
    } else if (name == "mzkveqb1_sing") {
      if (message.find("LHS") != std::string::npos) {
        termination::print_original_err_format("MZSIM", message);
        ignore = true;
      }
    }
  }
  return ignore;
}

// Takes the standard files (Stored-input, files to delete at the end, LOG, run report,
// stored inputs) off the registered list: the normal stop closes them itself.
void unregister_standard_files(const std::string& message) {
  std::string st = message;
  char issti = 'n';
  int32_t stiun = 0;
  qdsti(issti, stiun, st);
  if (issti != 'n') termination_types::delete_file_handle(stiun);
  for (std::string_view action : {"?o", "?e"}) {
    bool dfr = false;
    int32_t dfrun = 0;
    std::string name(512, ' ');
    qddfro(action, dfr, dfrun, name, st);
    if (dfr) termination_types::delete_file_handle(dfrun);
  }
  char logch = 'n';
  int32_t logun = 0;
  qdlog(logch, logun, st);
  if (logch == 'l' || logch == 'b') termination_types::delete_file_handle(logun);
  bool isrpt = false;
  int32_t rptun = 0;
  qdrpt(isrpt, rptun, st);
  if (isrpt) termination_types::delete_file_handle(rptun);
  bool sif = false;
  int32_t sifun = 0;
  qdsif(sif, sifun, st);
  if (sif) termination_types::delete_file_handle(sifun);
}

void close_unit(int32_t unit, std::string_view how, const std::string& status) {
  if (!core_services.clfile) return;
  std::string st = status;
  core_services.clfile(unit, how, st);
}

// Removes the outputs the run has not completed, saying so for each one when `say`.
void remove_incomplete_outputs(bool say) {
  for (const std::string& name : std::exchange(g_incomplete, {})) {
    std::error_code ec;
    if (std::filesystem::remove(name, ec) && !ec && say) out(" (Incomplete file '" + name + "' deleted.)");
  }
}

void perform_abort_file_handling(const std::string& message, std::optional<int32_t> unit_nr) {
  // A master's servants end before its files are settled: none goes on for nothing.
  if (core_services.end_servants) core_services.end_servants();
  // The logical data files first: their own rules close their units.
  if (core_services.settle_data_files) core_services.settle_data_files(message);
  for (const registered_entry& e : snapshot()) {
    if (!entry_present(e.id)) continue;
    const std::string_view action = rtrim(e.ft.faction);
    const int32_t unit = e.ft.unit_nr;
    if (action == "keep") {
      close_unit(unit, "keep", message);
    } else if (action == "delete") {
      close_unit(unit, "delete", message);
    } else if (action == "werr") {
      if (unit_nr && *unit_nr == unit) {
        close_unit(unit, "delete", message);
        qdrpwe(message);
      } else {
        close_unit(unit, "keep", message);
      }
    }
  }
  // Outputs the run has not completed are removed once their units are settled.
  remove_incomplete_outputs(true);
  // The outputs the run completed before it stopped stay: said, so that none is taken
  // for one the stop left half-written.
  for (const std::string& name : g_complete) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(name, ec)) out(" (Complete file '" + name + "' kept.)");
  }
}

// The LOG file lost output (a full disk): said once on standard error, switched off so
// that nothing more goes to it (nor the claim that output was written to it), and closed
// with what it holds.
void lose_log(int32_t logun) {
  const std::string reason = unit_io::last_failure();
  unit_io::terminal_flush();
  std::fprintf(stderr, " %%%% Error writing the LOG file %s: its output is incomplete.\n", reason.c_str());
  std::fflush(stderr);
  std::string st = blank_status();
  qdslog(false, logun, "b", st);
  termination_types::delete_file_handle(logun);
  unit_io::close(logun, false);
}

// ---------------------------------------------------------------------------------------
// Normal stop steps.

void close_seq(int32_t unit, const std::string& status) {
  if (!core_services.clseq) return;
  std::string st = status;
  core_services.clseq(unit, "keep", st);
}

void warning_summary(const std::string& status) {
  if (!warning_counts::exists()) return;
  const std::vector<std::pair<std::string, int32_t>> items = warning_counts::items();
  if (items.empty()) return;
  if (items.size() == 1 && items[0].second == 0) {
    qd_output::qd_to_out('t', 0, " (The program has completed without warnings.)", nl);
    return;
  }
  for (const auto& [key, count] : items) {
    if (count == 0) continue;
    if (count == 1)
      qd_output::qd_to_out('t', 0, " (There was 1 ", key, " warning.)");
    else
      qd_output::qd_to_out('t', 0, " (There were ", std::to_string(count), " ", key,
                           " warnings.)");
  }
  out(" (If you have a LOG file, search for '%%W' to see them.)");
  std::string abbrev(1, ' ');
  qdapn(abbrev);
  if (rtrim(abbrev) == "T") out(" (Alternatively, search the Information file for '%%W'.)");
  if (!status.empty() && status[0] == 'W') {
    out(" (The last was:");
    std::string_view rest = status.size() > 2 ? rtrim(std::string_view(status).substr(2)) : "";
    if (rest.empty()) rest = " ";
    std::string line = "  '" + std::string(rest) + "')";
    if (line.size() > 75) line.resize(75);
    out(line);
  }
}

void write_run_report_closing(int32_t rptun, const std::string& status) {
  if (qdbas1_variables.programfullpathnameknown) {
    out_unit(rptun, "Full path name of EXE known = yes");
    out_unit(rptun, "Full path name of EXE = " + qdbas1_variables.programfullpathname.substr(0, 512));
  } else {
    out_unit(rptun, "Full path name of EXE known = no");
  }
  if (qdbas1_variables.currentdirectoryknown) {
    out_unit(rptun, "Current directory known = yes");
    out_unit(rptun, "CurrentDirectory = " + qdbas1_variables.currentdirectory.substr(0, 512));
  } else {
    out_unit(rptun, "Current directory known = no");
  }
  out_unit(rptun, qdbas1_variables.qdinternalerroroccurred != 0 ? "Internal error = yes" : "Internal error = no");
  if (starts_with_e(status)) {
    out_unit(rptun, "Status = error");
    out_unit(rptun, "Error = " + status);
  } else {
    out_unit(rptun, "Status = ok");
  }
}

// The Finished file, last of all: written whole under a temporary name and renamed, so
// that the master never meets it before the servant's LOG and output files are complete.
void write_slave_finished_file(const std::string& status) {
  if (g_finished_file_failed) return;
  if (!core_services.isslave || !core_services.isslave()) return;
  const std::string fname(rtrim(
      core_services.thisslavefinishedfile ? core_services.thisslavefinishedfile() : std::string()));
  std::string reason;
  if (fname.empty() || !exchange_files::publish_stamped(fname, {"Finished"}, reason)) {
    g_finished_file_failed = true;
    if (!starts_with_e(status))
      termination::error_stop("WriteSlaveFinishFile", "E-Could not open Servant Finished file",
                              termination::error_class::user);
  }
}

[[noreturn]] void normal_stop_sequence(std::string_view errmes) {
  // The working status: a caller's empty status counts as a blank 70-character one, so
  // that the summaries can leave their warning text in it.
  std::string status(errmes);
  if (status.empty()) status = blank_status();

  // 1. Duplicate headers.
  {
    std::string dupfat(1, ' '), dupocc(1, ' ');
    int32_t dupun = 0;
    qddphs("m", dupfat, dupocc, dupun, status);
  }

  // 2. Arithmetic problem still pending in the processor flags.
  {
    bool isprob = false;
    std::string prbdsc(128, ' ');
    std::string st = blank_status();
    qdaprb(true, isprob, prbdsc, st);
    if (isprob) {
      std::string text;
      if (qdbas1_variables.arithmeticproblemfatal) {
        out("%% Have encountered the arithmetic problem:");
        text = "E-Arithmetic problem";
      } else {
        out("%%WARNING. Have encountered the arithmetic problem:");
        text = "W-Arithmetic problem";
      }
      out(prbdsc);
      if (!starts_with_e(status)) status = text;
    }
  }

  // 3. Arithmetic problems reported during the run in warning mode.
  {
    const int32_t n = qdbas1_variables.numberarithmeticproblemsfound;
    if (!qdbas1_variables.arithmeticproblemfatal && n > 0) {
      out(" ");
      qd_output::qd_to_out('t', 0, " %%WARNING. There have been ", std::to_string(n),
                           " arithmetic problems.");
      if (n <= 20) {
        out(" Search for \"arithmetic problem\" in your LOG file to see them.");
      } else {
        out(" Search for \"arithmetic problem\" in your LOG file ");
        qd_output::qd_to_out('t', 0, "  to see the first ", std::to_string(20), " of these.");
      }
      if (!starts_with_e(status)) {
        termination::qdwrn("in", 1);
        status = "W-Have been arithmetic problems";
      }
    }
  }
  // 3b. A LOG file that lost output (a full disk) fails the run. It is said once, on
  // standard error, and the LOG file takes no more output (nor the claim that output was
  // written to it).
  {
    std::string st = blank_status();
    char ch = 'n';
    int32_t un = 0;
    qdlog(ch, un, st);
    if ((ch == 'l' || ch == 'b') && unit_io::flush(un) != unit_io::iostat_ok) {
      lose_log(un);
      if (!starts_with_e(status)) status = "E-Error writing the LOG file";
    }
  }
  const bool err = starts_with_e(status);

  // 4. Stored-input file. After closing, a setting is switched off so that a stop
  // started later in this sequence does not act on the closed unit again.
  {
    std::string st = status;
    char issti = 'n';
    int32_t stiun = 0;
    qdsti(issti, stiun, st);
    if (issti != 'n') {
      close_seq(stiun, status);
      std::string st2 = blank_status();
      qdssti("n", stiun, st2);
    }
  }

  // 5. File of stored inputs.
  {
    std::string st = status;
    bool sif = false;
    int32_t sifun = 0;
    qdsif(sif, sifun, st);
    if (sif) {
      if (core_services.qdiefn) core_services.qdiefn(0, sifun, "Inputs are stored on file", st);
      close_seq(sifun, status);
      std::string st2 = blank_status();
      qdssif(false, sifun, st2);
    }
  }

  // 6, 7. Files to delete at the end of a run without, or with, an error.
  for (const bool after_error : {false, true}) {
    std::string st = status;
    bool dfr = false;
    int32_t dfrun = 0;
    std::string name(512, ' ');
    qddfro(after_error ? "?e" : "?o", dfr, dfrun, name, st);
    if (!dfr) continue;
    if (err == after_error) {
      out(" ");
      out(after_error ? "(Ran with error so deleting specified file)"
                      : "(Ran ok so deleting specified file)");
      out("(Specified file is " + name);
      close_unit(dfrun, "delete", status);
    } else {
      close_unit(dfrun, "keep", status);
    }
    std::string st2 = blank_status();
    std::string none(512, ' ');
    bool off = false;
    qddfro(after_error ? "se" : "so", off, dfrun, none, st2);
  }

  // 8. LOG mode: a LOG-only run that is not silent shows the summaries on the terminal too.
  char logch = 'n';
  int32_t logun = 0;
  bool issil = false;
  {
    std::string st = status;
    qdlog(logch, logun, st);
    qdsil(issil, st);
    if (!issil && logch == 'l') qdslog(true, logun, "b", st);
  }

  // 9. The outcome.
  out(" ");
  out(err ? " (The program terminated with an error.)"
          : " (The program has completed without error.)");

  // 10, 11. Warning summary; the counts are released.
  warning_summary(status);
  warning_counts::destroy();

  // 12. Temporary copies still open are deleted.
  for (int i = 0; i < max_units_tracked; ++i) {
    const int32_t unit = qdbas1_variables.qdunitnumber[i];
    if (qdbas1_variables.istempcopyopen[i] == 'y' && unit != 0 && unit_io::is_open(unit))
      close_unit(unit, "delete", status);
  }

  // 13. Elapsed time (also its run-report line).
  if (core_services.qdrelaps) {
    std::string st = status;
    core_services.qdrelaps(" Total elapsed time is:", "", "", "", qdbas1_variables.runstartyear,
                           qdbas1_variables.runstartdayno, qdbas1_variables.runstartsecondsno, st);
  }

  // 14. LOG file: switched off, its last lines written, closed.
  if (logch == 'l' || logch == 'b') {
    std::string st = status;
    qdslog(false, logun, "b", st);
    if (!issil && core_services.qdiefn)
      core_services.qdiefn(0, logun, "Output has also been written to log file", st);
    std::string tmdate(40, ' ');
    if (core_services.qdtdc) {
      std::string st2 = blank_status();
      core_services.qdtdc(tmdate, st2);
    }
    out_unit(logun, " ");
    std::string line = " This run ended " + tmdate;
    if (line.size() > 75) line.resize(75);
    out_unit(logun, line);
    close_unit(logun, "keep", status);
  }

  // 15. Run-report file: closing lines, then closed.
  {
    std::string st = status;
    bool isrpt = false;
    int32_t rptun = 0;
    qdrpt(isrpt, rptun, st);
    if (isrpt) {
      write_run_report_closing(rptun, status);
      close_unit(rptun, "keep", status);
      std::string st2 = blank_status();
      qdsrpt(false, rptun, st2);
    }
  }

  // 16. Every registered file still open is closed with keep.
  for (const registered_entry& e : snapshot()) {
    if (!entry_present(e.id) || !unit_io::is_open(e.ft.unit_nr)) continue;
    close_unit(e.ft.unit_nr, "keep", blank_status());
  }

  // 17. A servant tells its master that it has finished.
  write_slave_finished_file(status);

  // 18. Exit code.
  end_run(status);
}

}  // namespace

// =======================================================================================

namespace termination_types {

void add_file_handle(int32_t unit_nr, std::string_view description, std::string_view faction,
                     std::string_view fname) {
  g_files.push_back(
      {file_termination{unit_nr, fit(fname, 80), fit(description, 50), fit(faction, 10)},
       g_next_id++});
}

void set_file_handle(int32_t unit_nr, std::string_view description, std::string_view faction) {
  for (registered_entry& e : g_files) {
    if (e.ft.unit_nr == unit_nr) {
      e.ft.file_description = fit(description, 50);
      e.ft.faction = fit(faction, 10);
      return;
    }
  }
  unit_io::terminal_write_line(" Unit Number " + std::to_string(unit_nr) + " with description " +
                               std::string(description) + " not in list");
}

void delete_file_handle(int32_t unit_nr) {
  auto it = std::find_if(g_files.begin(), g_files.end(),
                         [unit_nr](const registered_entry& e) { return e.ft.unit_nr == unit_nr; });
  if (it != g_files.end()) g_files.erase(it);
}

void keep_at_stop(int32_t unit_nr) {
  for (registered_entry& e : g_files) {
    if (e.ft.unit_nr == unit_nr) {
      e.ft.faction = fit("keep", 10);
      return;
    }
  }
}

void print_file_handles() {
  for (const registered_entry& e : g_files)
    unit_io::terminal_write_line(" " + std::to_string(e.ft.unit_nr) + " " + e.ft.file_description + " " +
                                 std::string(fixed_field::rtrim(e.ft.faction)));
}

void destroy_file_termination_type() { g_files.clear(); }

void add_incomplete_output(std::string_view fname) {
  const std::string name(fixed_field::trim(fname));
  if (!name.empty() && std::find(g_incomplete.begin(), g_incomplete.end(), name) == g_incomplete.end())
    g_incomplete.push_back(name);
  std::erase(g_complete, name);
}

void complete_output(std::string_view fname) {
  const std::string name(fixed_field::trim(fname));
  if (std::erase(g_incomplete, name) != 0 && std::find(g_complete.begin(), g_complete.end(), name) == g_complete.end())
    g_complete.push_back(name);
}

std::vector<std::string> incomplete_outputs() { return g_incomplete; }

void discard_unfinished_files() {
  for (const registered_entry& e : snapshot())
    if (entry_present(e.id) && rtrim(e.ft.faction) == "delete") close_unit(e.ft.unit_nr, "delete", blank_status());
  remove_incomplete_outputs(false);
}

std::vector<file_termination> registered_files() {
  std::vector<file_termination> r;
  for (const registered_entry& e : g_files) r.push_back(e.ft);
  return r;
}

void activate_error_handling(std::string_view rname) {
  if (!g_contexts_created) {
    g_contexts_created = true;
    g_contexts.reserve(10);
  }
  g_contexts.emplace_back(rname);
}

void deactivate_error_handling(std::string_view rname) {
  if (!g_contexts_created) return;
  auto it = std::find_if(g_contexts.begin(), g_contexts.end(), [rname](const std::string& c) {
    return m_str::equals_str_char(m_str::str(c), rname);
  });
  if (it != g_contexts.end()) g_contexts.erase(it);
}

}  // namespace termination_types

namespace termination {

void print_original_err_format(std::string_view caller, std::string_view errmes) {
  out(" ");
  qd_output::qd_to_out('t', 0, "(ERROR RETURN FROM ROUTINE:", caller, ")");
  qd_output::qd_to_out('t', 0, "(", rtrim(ltrim(errmes)), ")");
}

void stop(routine r, std::string_view errmes, error_class cls, std::optional<int32_t> iostatus,
          std::optional<int32_t> unit_nr) {
  error_stop(r.name, errmes, cls, iostatus, unit_nr);
  throw std::logic_error("error stop returned where it cannot");
}

void error_stop(std::string_view caller, std::string_view errmes, error_class cls,
                std::optional<int32_t> iostatus, std::optional<int32_t> unit_nr) {
  // 1. A stop is in progress from here on, even when this routine returns.
  qdsstp(true);
  if (g_stop_depth >= max_stop_depth) stop_while_stopping(caller, errmes);
  depth_scope depth;

  // 2. The E- message.
  std::string message = e_message(errmes);

  // 3. Active contexts; an ignored error returns to the caller.
  if (print_extra_error_information(message)) return;

  // 4. Handler of the error class.
  switch (cls) {
    case error_class::program: {
      qdpger(0, message);
      const int32_t infun = core_services.infun ? core_services.infun() : 0;
      if (infun != 0 && unit_io::is_open(infun)) qdpger(infun, message);
      break;
    }
    case error_class::user:
      break;
    case error_class::input: {
      bool isrec = false;
      std::string st = message;
      qdrec(isrec, st);
      if (isrec) return;
      message = "E-Unexpected input in non-recovery mode";
      break;
    }
    case error_class::internal_write:
      qdiwer(iostatus, message);
      break;
    case error_class::end_of_file:
      qdeofe(unit_nr, message);
      break;
    case error_class::write:
      qdwerr(unit_nr, iostatus, message);
      break;
    case error_class::read:
      qdrerr(unit_nr, iostatus, message);
      break;
    case error_class::allocation:
      qdaerr(iostatus, message);
      break;
    case error_class::deallocation:
      qdderr(iostatus, message);
      break;
    default:
      break;
  }
  // 5. The standard files are closed by the normal stop, not here.
  unregister_standard_files(message);
  // 6. Settle the registered files.
  perform_abort_file_handling(message, unit_nr);
  // 7. The routine and the message.
  print_original_err_format(caller, message);
  // 8. The normal stop ends the run.
  normal_stop_sequence(message);
}

void write_failed(routine r, int32_t unit, int iostat) {
  // A refused write names its file with its reason; the unit is the caller's best guess.
  const bool refused = iostat == unit_io::iostat_write_failed && unit_io::last_errno() != 0;
  const std::string name = refused ? unit_io::last_failure_file() : unit_io::name_of(unit);
  const int err = refused ? unit_io::last_errno() : 0;
  std::string st = blank_status();
  char logch = 'n';
  int32_t logun = 0;
  qdlog(logch, logun, st);
  if ((logch == 'l' || logch == 'b') && logun == unit) lose_log(unit);
  bool isrpt = false;
  int32_t rptun = 0;
  qdrpt(isrpt, rptun, st);
  if (isrpt && rptun == unit) qdsrpt(false, rptun, st);
  std::string text = " %% Error writing file \"" + (name.empty() ? "unit " + std::to_string(unit) : name) + "\"";
  text += err != 0 ? ":" + std::string(nl) + "   " + std::strerror(err) + "." : std::string(".");
  out(text);
  stop(r, "E-Error writing file", error_class::write, iostat, unit);
}

bool stop_in_progress() { return g_stop_depth > 0; }

void signal_stop(int sig) {
  qdsstp(true);
  depth_scope depth;
  const std::string message = "E-Run stopped by signal " + std::to_string(sig);
  out(" ");
  out(" (" + message.substr(2) + ".)");
  unregister_standard_files(message);
  perform_abort_file_handling(message, std::nullopt);
  unit_io::terminal_flush();
  unit_io::close_all();
  throw run_stop(128 + sig, message);
}

void qdwrn(std::string_view action, int32_t counter, std::string_view wtype) {
  const std::string_view act = rtrim(action);
  if (act != "in" && act != "st") {
    const std::string text = "Unknown argumnet in QDWRN for action: " + std::string(action);
    out(text);
    // A caller's misuse: halted as an internal error.
    qd_halt(text, exit_internal);
  }
  if (!warning_counts::exists()) warning_counts::create();
  const int32_t now = act == "in" ? warning_counts::get(wtype) + counter : counter;
  warning_counts::set(wtype, now);
}

void qdstop(std::string_view errmes) {
  if (g_stop_depth >= max_stop_depth) stop_while_stopping("QDSTOP", errmes);
  depth_scope depth;
  normal_stop_sequence(errmes);
}

void reset_for_tests() {
  g_files.clear();
  g_incomplete.clear();
  g_complete.clear();
  g_next_id = 1;
  g_contexts.clear();
  g_contexts_created = false;
  g_stop_depth = 0;
  g_contexts_running = false;
  g_finished_file_failed = false;
  warning_counts::destroy();
}

namespace {
const state_registry::registrar reg{state_registry::rank::core, "termination", [] { reset_for_tests(); }};
}  // namespace

}  // namespace termination
