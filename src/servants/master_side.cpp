// The master's stop test, wait, LOG appending and results of its servants.
#include "servants/master_side.h"

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_file/sim_settings.h"
#include "core/column_view.h"
#include "core/exchange_files.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/run_signals.h"
#include "core/stops.h"
#include "files/closing.h"
#include "files/dates_times.h"
#include "files/elapsed_time.h"
#include "files/file_names.h"
#include "files/file_ops.h"
#include "files/file_open.h"
#include "files/system_services.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/har_files.h"
#include "model_tables/mslave.h"
#include "servants/launcher.h"
#include "servants/servant_files.h"
#include "solution_files/coefficient_work_files.h"

namespace {

using fixed_field::rtrim;
using stops::error_class;

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

std::string now_text(std::string& errmes) {
  std::string tmdate(40, ' ');
  qdtdc(tmdate, errmes);
  return std::string(fixed_field::trim(tmdate));
}

bool exists(const std::string& name, std::string& errmes) {
  bool e = false;
  qdflexst(name, e, errmes);
  return e;
}

using model_tables::at;

// Where the user learns why servant k failed: its LOG file when it made one, else the end
// of its standard-error file (a servant that failed before its LOG file was made).
void say_where_servant_says_why(int32_t k, std::string& errmes) {
  if (exists(mslave::slavelogfile[at(k)], errmes))
    out("   [Its LOG file is " + mslave::slavelogfile[at(k)] + ".]");
  else
    say_servant_left_no_log(k);
}

// A servant process that has ended without its Finished file: the master stops at once.
void stop_for_dead_servant(int32_t k, std::string& errmes) {
  out("\\\\n %% Sorry, it seems that the servant running multi-step calculation " + std::to_string(k) +
      "\\\\n   has terminated abnormally (its process ended with " + servant_processes.how[at(k)] +
      ").\\\\n   [A run-time error in the servant or the servant being killed may be the cause.]");
  say_where_servant_says_why(k, errmes);
  // The other servants are told to stop; this one is done with.
  mslave::doingkmstslbyslave[at(k)] = false;
  for (int32_t k2 = 1; k2 <= 3; ++k2) {
    if (!mslave::doingkmstslbyslave[at(k2)]) continue;
    out("Master telling servant " + std::to_string(k2) + " to stop ASAP");
    mzcssf(k2, errmes);
  }
  stops::stop(stops::routine{"MZMWSF"}, errmes, "E-Servant job has terminated abnormally", error_class::user);
}

}  // namespace

namespace mslave_methods {

void isslavejobrunning(int32_t k, bool& jobisrunning, std::string&) {
  jobisrunning = servant_file_of_this_run(mslave::slaverunningfile[at(k)]);
}

void qdisslavejobfinished(int32_t k, bool process_ends, bool& jobisfinished, std::string&) {
  // Only a servant process this master started finishes: by its Finished file of this run
  // (under debug option 143 by the process's end); a process that has ended is reaped.
  jobisfinished = false;
  if (servant_processes.pid[at(k)] == 0) return;
  const bool ended = servant_process_ended(k);
  jobisfinished = process_ends ? ended : servant_file_of_this_run(mslave::slavefinishedfile[at(k)]);
}

}  // namespace mslave_methods

void mzcssf(int32_t k, std::string&) {
  std::string reason;
  exchange_files::publish_line(mslave::slavestopfile[at(k)], "slave-stop", reason);
}

void say_servant_left_no_log(int32_t k) {
  out(" %% The servant doing multi-step calculation " + std::to_string(k) + " left no LOG file in its folder " +
      mslave::slaveworkdir[at(k)] + ".");
  const std::string& name = mslave::slavestandarderrorfile[at(k)];
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) {
    out("   [It left no standard-error file either.]");
    return;
  }
  // Its last lines: where a run that failed says why.
  const std::vector<std::string> lines = file_ops::last_lines(name, 15);
  if (lines.empty()) {
    out("   [Its standard-error file " + name + " is empty.]");
    return;
  }
  out("   [The end of its standard-error file " + name + " follows.]");
  for (const std::string& line : lines) qd_output::qd_to_out('t', 0, "   | ", line);
}

void mzaslf(int32_t k, bool ismaster, std::string& errmes) {
  if (!ismaster)
    stops::stop(stops::routine{"MZASLF"}, errmes, "E-Non-master should not call this routine", error_class::program);
  char logch = 'n';
  int32_t logun = 0;
  qdlog(logch, logun, errmes);
  if (logch == 'n') return;
  out("Appending servant log from KMSTSL=" + std::to_string(k) + " to master log file");
  out("\\\\n &&& SERVANT LOG && Begin servant log file for multi-step calculation number " + std::to_string(k) +
      ".\\\\n");
  // A servant that failed before its LOG file was made: its standard-error file says why.
  if (!exists(mslave::slavelogfile[at(k)], errmes)) {
    say_servant_left_no_log(k);
  } else {
    qdaptf(logun, mslave::slavelogfile[at(k)], errmes);
  }
  out("\\\\n &&& SERVANT LOG && End of servant log file for multi-step calculation number " + std::to_string(k) +
      ".\\\\n");
}

void mzmsse(const master_wait_settings& w, master_stop_request& rq, std::string& errmes) {
  if (!w.ismaster)
    stops::stop(stops::routine{"MZMSSE"}, errmes, "E-Non-master should not call this routine", error_class::program);
  bool fatal = false;
  for (int32_t k = 1; k <= 3; ++k) {
    // A master-stop file of another run (a servant of a master that has died) is not this
    // run's to take.
    std::vector<std::string> lines;
    if (!mslave::doingkmstslbyslave[at(k)] ||
        !mslave_methods::servant_file_of_this_run(mslave::masterstopfile[at(k)], &lines))
      continue;
    rq.mastermuststop = true;
    if (lines.empty())
      stops::stop(stops::routine{"MZMSSE"}, errmes, "E-End of file reading Master Stop file", error_class::end_of_file);
    const std::string& line = lines.front();
    // The servant's message whole, however long it is.
    const std::string_view word = rtrim(line);
    if (word == "outrange") {
      out("\\\\n %% Servant running KMSTSL=" + std::to_string(k) +
          " has encountered \\\\n     Coefficient out of range, so must stop.");
      if (!fatal) rq.stopreason = "outrange";
    } else if (!word.empty() && word[0] == 'E') {
      out("\\\\n %% Servant running KMSTSL=" + std::to_string(k) + " has had fatal error\\\\n    so must stop.\\\\n");
      out("   [Its message: " + std::string(word) + "]");
      rq.stopreason = "fatal";
      fatal = true;
    } else {
      stops::stop(stops::routine{"MZMSSE"}, errmes, "E-Unexpected word in stop file: " + std::string(word),
                  error_class::program);
    }
    mzaslf(k, w.ismaster, errmes);
    mslave::doingkmstslbyslave[at(k)] = false;
    for (int32_t k2 = 1; k2 <= 3; ++k2) {
      if (!mslave::doingkmstslbyslave[at(k2)]) continue;
      out("Master telling servant " + std::to_string(k2) + " to stop ASAP");
      mzcssf(k2, errmes);
    }
  }
  if (fatal)
    stops::stop(stops::routine{"MZMSSE"}, errmes, "E-Stopping because a servant has stopped with fatal error",
                error_class::user);
  // A servant process that has died without a word: at once, not at the next wait.
  for (int32_t k = 1; k <= 3; ++k) {
    if (!mslave::doingkmstslbyslave[at(k)] || !servant_process_ended(k)) continue;
    // Its Finished file, not the process's end, tells whether it ended as a servant ends.
    if (!mslave_methods::servant_file_of_this_run(mslave::slavefinishedfile[at(k)])) stop_for_dead_servant(k, errmes);
  }
  if (!rq.mastermuststop) return;
  if (rtrim(rq.stopreason) != "outrange")
    stops::stop(stops::routine{"MZMSSE"}, errmes, "E-Unexpected StopReason:" + std::string(rtrim(rq.stopreason)),
                error_class::program);
  if (!w.autac0) stops::stop(stops::routine{"MZMSSE"}, errmes, "E-Expect AUTAC0 true here", error_class::program);
  rq.contsi = rq.rtsiok = false;
  rq.masterjumpsto = "8260";
}

void mzmwsf(const master_wait_settings& w, master_stop_request& rq, std::string& errmes) {
  const int32_t limit = servant_wait_limit();
  const int32_t start_polls = servant_start_polls();
  for (int32_t k = 1; k <= w.nmstsl; ++k) {
    if (!mslave::doingkmstslbyslave[at(k)]) continue;
    int32_t missing_running = 0;
    bool announced = false, finished_at_first = false;
    std::array<int32_t, 3> start{};
    const auto began = std::chrono::steady_clock::now();
    for (int32_t poll = 1;; ++poll) {
      master_stop_request local;
      mzmsse(w, local, errmes);
      if (local.mastermuststop) {
        rq.mastermuststop = true;
        rq.stopreason = local.stopreason;
        rq.masterjumpsto = local.masterjumpsto;
        rq.contsi = local.contsi;
        rq.rtsiok = local.rtsiok;
      }
      bool finished = false;
      mslave_methods::qdisslavejobfinished(k, w.process_ends, finished, errmes);
      if (finished) {
        finished_at_first = poll == 1;
        break;
      }
      if (!mslave::doingkmstslbyslave[at(k)]) break;
      if (!announced) {
        announced = true;
        out(" [Waiting for multi-step calculation " + std::to_string(k) + " to finish.]");
        out(" [Started waiting " + now_text(errmes) + " ]");
        if (w.repmastservelapsed) qdielaps(start[0], start[1], start[2], errmes);
      }
      bool running = false;
      mslave_methods::isslavejobrunning(k, running, errmes);
      if (!running && ++missing_running > start_polls) {
        out("\\\\n %% Sorry, it seems that the servant to run KMSTSL=" + std::to_string(k) +
            " did not\\\\n    actually run.  [Its process may not have started.]");
        say_where_servant_says_why(k, errmes);
        stops::stop(stops::routine{"MZMWSF"}, errmes, "E-Servant job did not actually run", error_class::user);
      }
      const auto waited =
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count();
      if (waited >= limit) {
        out("\\\\n %% The servant doing multi-step calculation " + std::to_string(k) + " has not finished after " +
            std::to_string(limit) +
            " seconds.\\\\n   [The longest wait is set by the environment variable "
            "KOPA_SERVANT_WAIT, in seconds.]");
        stops::stop(stops::routine{"MZMWSF"}, errmes, "E-Waited too long for a servant", error_class::user);
      }
      // One poll a second: the bound on the Running file counts seconds. A signal ends the
      // wait (and the run) at the next poll.
      qdjobs::qdsleep(1000);
      run_signals::act_if_pending();
    }
    if (!mslave::doingkmstslbyslave[at(k)]) continue;
    mslave::doingkmstslbyslave[at(k)] = false;
    // A servant that ends as a servant ends has its LOG file.
    if (!exists(mslave::slavelogfile[at(k)], errmes)) {
      say_servant_left_no_log(k);
      stops::stop(stops::routine{"MZMWSF"}, errmes, "E-Servant job left no LOG file", error_class::user);
    }
    if (finished_at_first) {
      out(" [Servant doing multi-step calculation " + std::to_string(k) + " has already finished.]");
    } else {
      out(" [Waiting finished " + now_text(errmes) + " ]");
      if (w.repmastservelapsed)
        qdrelaps(" Elapsed time for this wait is:", " ", " ", " ", start[0], start[1], start[2], errmes);
    }
    mzaslf(k, w.ismaster, errmes);
  }
}

void say_servant_output_damaged(int32_t k, std::string_view why) {
  out("\\\\n %% The output file of the servant doing multi-step calculation " + std::to_string(k) + ",\\\\n   " +
      mslave::slaveoutputfile[at(k)] + ", is damaged: " + std::string(why) + ".");
}

namespace {

// Why header `header` of the servant's output file on `unit` does not fit (empty when it
// does): it must hold `type` values ('r' for single or double reals) of exactly the sizes
// `dims` (sizes of 1 at the end left out).
std::string header_size_fault(int32_t unit, std::string_view header, char type, std::vector<int32_t> dims,
                              std::string& errmes) {
  if (!har_files::file_has_header(unit, header)) return "it has no header \"" + std::string(header) + "\"";
  char found = ' ';
  int32_t numdim = 0, total = 0;
  std::array<int32_t, 15> size{};
  hahmd7(unit, header, true, true, false, ' ', found, numdim, size, total, errmes);
  while (numdim > 0 && size[static_cast<size_t>(numdim - 1)] == 1) --numdim;
  while (!dims.empty() && dims.back() == 1) dims.pop_back();
  bool fits = found == type && numdim == static_cast<int32_t>(dims.size());
  for (size_t d = 0; fits && d < dims.size(); ++d) fits = size[d] == dims[d];
  return fits ? std::string() : "its header \"" + std::string(header) + "\" is not of the size of this simulation";
}

}  // namespace

std::vector<double> mzrslo(int32_t k, int32_t ksint, const calculation_block& block,
                           std::array<float, 3>& residual_ratios, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZRSLO");
  int32_t unit = 0;
  qduni2("new", unit, std::string_view("SLVOUT"), errmes);
  bool openok = false;
  opflpn(unit, mslave::slaveoutputfile[at(k)], "old", "header", openok, errmes);
  if (!openok) stops::stop(stops::routine{"MZRSLO"}, errmes, "E-Unable to open Slave Output file", error_class::user);
  // Results of another run (a servant of a master that has died) are not this run's.
  if (!exchange_files::of_this_run(run_token_on(unit, "MZRSLO", errmes))) {
    say_servant_output_damaged(k, "it was not written by a servant of this run");
    stops::stop(stops::routine{"MZRSLO"}, errmes, damaged_servant_output, error_class::user);
  }
  using sizes = std::pair<std::string_view, std::vector<int32_t>>;
  for (const auto& [header, dims] : {sizes{"MSTS", {block.tbcol, block.nsubto + 1}}, sizes{"MXRR", {3, 1}}})
    if (const std::string why = header_size_fault(unit, header, 'r', dims, errmes); !why.empty()) {
      say_servant_output_damaged(k, why);
      stops::stop(stops::routine{"MZRSLO"}, errmes, damaged_servant_output, error_class::user);
    }
  const int64_t size = int64_t{std::max(block.ncolumns, 0)} * std::max(block.dim1, 0);
  if (static_cast<int64_t>(block.values.size()) < size)
    stops::stop(stops::routine{"MZRSLO"}, errmes, "E-Multi-step solutions too short", error_class::program);
  std::string lname;
  getrmc(unit, "MSTS", block.values.first(static_cast<size_t>(size)), block.dim1, block.ncolumns, block.tbcol,
         block.nsubto + 1, lname, errmes);
  std::vector<float> rr(3, 0.0f);
  getrmc(unit, "MXRR", rr, 3, 1, 3, 1, lname, errmes);
  const std::vector<double> pos = get_doubles(unit, "MSTD", false, errmes);
  // A residual ratio is a magnitude; the digest of the values tells any value changed since
  // the servant wrote them, which would otherwise become the run's results unnoticed.
  std::string why;
  for (const float r : rr)
    if (why.empty() && !(std::isfinite(r) && r >= 0.0f))
      why = "its header \"MXRR\" holds a residual ratio that is not a finite number of zero or more";
  std::vector<std::string> digest(1, std::string(16, ' '));
  if (why.empty() && !har_files::file_has_header(unit, "DGST")) why = "it has no header \"DGST\"";
  if (why.empty()) getcvc(unit, "DGST", digest, 1, 1, 1, 16, lname, errmes);
  if (why.empty() && digest[0] != servant_output_digest(block, rr, pos))
    why = "its values are not those the servant wrote (their digest, header \"DGST\", differs)";
  if (!why.empty()) {
    say_servant_output_damaged(k, why);
    stops::stop(stops::routine{"MZRSLO"}, errmes, damaged_servant_output, error_class::user);
  }
  for (size_t c = 0; c < residual_ratios.size(); ++c)
    if (rr[c] > residual_ratios[c]) residual_ratios[c] = rr[c];
  clnwhf(unit, "keep", errmes);
  qdunit("end", unit, errmes);
  // The servant's updated-coefficient file, when it wrote one, under the master's name.
  std::string theirs;
  mslave_methods::getservantucxfilename(k, ksint, theirs, errmes);
  if (exists(std::string(rtrim(theirs)), errmes)) {
    const std::string mine = coefficient_work_files::getucxfilename(k, ksint, errmes);
    qdcpfl(rtrim(theirs), rtrim(mine), errmes);
    if (!errmes.empty() && errmes[0] == 'E') {
      out(" %% Cannot copy the servant's file " + std::string(rtrim(theirs)) + " to " + std::string(rtrim(mine)) + ".");
      stops::stop_as_given(stops::routine{"MZRSLO"}, errmes, errmes, error_class::user);
    }
  }
  return pos;
}
