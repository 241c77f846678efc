// The servants' work folders written and their processes started and watched.
#include "servants/launcher.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "command_file/cmf_state.h"
#include "command_file/sim_settings.h"
#include "command_file/verbal_description.h"
#include "core/column_view.h"
#include "core/exchange_files.h"
#include "core/unit_io.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/run_inputs.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "files/closing.h"
#include "files/constants.h"
#include "files/file_open.h"
#include "files/file_names.h"
#include "files/file_ops.h"
#include "files/system_services.h"
#include "files/units.h"
#include "header_array/classic_writes.h"
#include "header_array/creation_info.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "solution_files/record_groups.h"
#include "model_tables/mslave.h"
#include "simulation/opening_headers.h"
#include "simulation/run_files.h"
#include "servants/first_step_values.h"
#include "servants/master_side.h"
#include "servants/newton_start.h"
#include "servants/servant_files.h"
#include "servants/servant_side.h"
#include "simulation/simulation_arrays.h"

servant_processes_t servant_processes;

namespace {

using fixed_field::rtrim;
using stops::error_class;
namespace fs = std::filesystem;

const state_registry::registrar reg{state_registry::rank::servants, "servant_processes",
                                    [] { servant_processes.reset(); }};

constexpr std::string_view rname = "MZLAUNCH";

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }
using model_tables::at;

// Prints why the launcher cannot go on; the caller stops.
void say_why(const std::string& why) { out("\\\\n %% " + why); }

// Opens the new file `name` in a servant's folder (its `what`, of kind "header" or
// "unformatted") on a new unit, or stops with `failure`.
int32_t open_new_in_folder(const std::string& name, std::string_view kind, std::string_view what,
                           std::string_view failure, std::string& errmes) {
  int32_t unit = 0;
  qduni2("new", unit, std::string_view("SLVNEW"), errmes);
  bool openok = false;
  opflpn(unit, name, "new", kind, openok, errmes);
  if (!openok) {
    say_why("Cannot create the servant's " + std::string(what) + " " + name + ".");
    stops::stop(stops::routine{rname}, errmes, failure, error_class::user);
  }
  return unit;
}

// The verbal description, stored as "verbal description =", its text and ";": the words
// alone on the first line and each line of the master's description on one of its own,
// the last one ending the statement, so that the servant's description is the master's.
void add_verbal_description(std::string_view st, std::vector<std::string>& lines, std::string& errmes) {
  constexpr std::string_view start = "verbal description =";
  std::string npch;
  int32_t lnpch = 0;
  qdbnfc("npch", npch, lnpch, errmes);
  const std::vector<std::string> text =
      verbal_text_lines(st.substr(start.size(), st.size() - start.size() - 1), npch.empty() ? '\x01' : npch[0]);
  lines.emplace_back(start);
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    line += text[i];
    // A line that the master's reader cut after a ";" would end the servant's statement:
    // it goes on with the next one after the blank the cut took, and the servant's reader
    // cuts it there again.
    if (i + 1 < text.size() && rtrim(line).ends_with(';')) {
      line += ' ';
      continue;
    }
    lines.emplace_back(rtrim(line));
    line.clear();
  }
  lines.back() += ";";
}

// The master's Command file as the servant reads it: its statements as the master stored
// them (command-line parameters put in), one a line, the verbal description over as many
// lines as the master's.
void write_command_file(int32_t k, std::span<const std::string> statements, std::string& errmes) {
  std::vector<std::string> lines{"! Command file of servant " + std::to_string(k) + ", written by its master."};
  for (const std::string& statement : statements) {
    std::string st(rtrim(statement));
    if (st.starts_with("verbal description =") && st.ends_with(';')) {
      add_verbal_description(st, lines, errmes);
      continue;
    }
    // A statement over several lines: one line here.
    for (char& c : st)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    while (!st.empty() && st.front() == ' ') st.erase(0, 1);
    if (st.empty()) continue;
    if (st.back() != ';') st += " ;";
    lines.push_back(st);
  }
  std::string reason;
  if (!exchange_files::publish_lines(mslave::slavecmffile[at(k)], lines, reason)) {
    say_why("Cannot write the servant's Command file " + mslave::slavecmffile[at(k)] + ": " + reason);
    stops::stop(stops::routine{rname}, errmes, "E-Unable to write servant Command file", error_class::user);
  }
}

// The master's auxiliary statement and table files, copied whole.
void copy_auxiliary_files(int32_t k, std::string& errmes) {
  for (const auto& [role, to, suffix] : {std::tuple{"auxiliary statement file", mslave::slavexsfile[at(k)], ".axs"},
                                         std::tuple{"auxiliary table file", mslave::slavextfile[at(k)], ".axt"}}) {
    const run_inputs::input_file* from = nullptr;
    for (const auto& f : run_inputs::record.files)
      if (f.role == role) from = &f;
    if (!from) {
      say_why(std::string("The ") + role + " of this run is not known.");
      stops::stop(stops::routine{rname}, errmes, "E-Auxiliary file not known", error_class::user);
    }
    std::string e;
    qdcpfl(from->name, to + suffix, e);
    if (!e.empty() && e[0] == 'E') {
      say_why("Cannot copy the " + std::string(role) + " " + from->name + " to " + to + suffix + ".");
      stops::stop(stops::routine{rname}, errmes, "E-Unable to copy file", error_class::user);
    }
  }
}

// The job file's own headers: the post-simulation flag, the master's Command file, the
// subinterval.
void put_job_headers(int32_t unit, const first_step_handover& h, std::string& errmes) {
  const std::vector<int32_t> psp1{0};
  putim(unit, "PSP1", psp1, 1, 1, 1, 1, "Master does post-simulation pass 1", errmes);
  const std::vector<std::string> cmf{fixed_field::fit(rtrim(h.run.command_file), 512)};
  putcv(unit, "MCMF", cmf, 1, 1, 1, 512, "Master's Command file", errmes);
  const std::vector<int32_t> ksnt{h.ksint, h.ksinta};
  putim(unit, "KSNT", ksnt, 2, 1, 2, 1, "Subinterval to do and its counter", errmes);
  const std::vector<double> sidn{h.sidone, h.silen, h.sitot};
  put_doubles(unit, "SIDN", sidn, "Subinterval: done, length, done at its end", errmes);
}

// The first-step solution columns of calculation k, total then each subtotal: TOTROW rows
// of the multi-step solutions, which the first factorisation filled for every calculation.
std::vector<float> first_step_solution(int32_t k, const first_step_handover& h, std::string& errmes) {
  // Parked on their work file under memory sharing: read back, and parked again after.
  if (h.usemstsolwk) {
    int32_t n = h.tbcol;
    kvinc5_memory::mzarmstsol(true, n, h.debg123, errmes);
  }
  std::vector<float> cols;
  // Calculation 1's (a servant's under debug option 145) is the first step's own solution.
  const std::span<const float> cumcol = h.cumcol;
  const auto rows = static_cast<size_t>(std::max(h.totrow, 0)), mmnrow = static_cast<size_t>(h.mmnrow);
  for (int32_t j = 0; j <= std::max(h.nsubto, 0); ++j) {
    if (k == 1 && (rows > mmnrow || static_cast<size_t>(j) * mmnrow + rows > cumcol.size()))
      stops::stop(stops::routine{rname}, errmes, "E-Multi-step solutions too short", error_class::program);
    const std::span<const float> column =
        k == 1 ? cumcol.subspan(static_cast<size_t>(j) * mmnrow, rows)
               : kvinc5_memory::mstsol_rows(k, j, h.totrow, stops::routine{rname}, errmes);
    cols.insert(cols.end(), column.begin(), column.end());
  }
  if (h.usemstsolwk) kvinc5_memory::mzwdmstsol(h.tbcol, false, errmes);
  return cols;
}

// The set file: the sets the master's preliminary pass reached, which the servant takes in
// place of running its own. Element names at this program's widths (short "STEL", long
// "LSTL"); with the size bounds and intertemporal starts the set statements also settle.
// nel is the count of the elements the tables hold.
void write_set_file(int32_t k, int32_t nel, std::string& errmes) {
  using record_groups::put_ints;
  using record_groups::put_strings;
  const auto& tables = wnmzcom1::tables;
  const int32_t ns = tables.numst, nss = tables.numss;
  std::vector<int32_t> ssz, elad, szub, sist, ssio, ssms;
  for (int32_t s = 1; s <= ns; ++s) {
    ssz.push_back(tables.ssz(s));
    elad.push_back(tables.stadd(s));
    szub.push_back(tables.stszub(s));
    sist.push_back(tables.stist(s));
  }
  std::vector<std::string> stel, longstel;
  for (int32_t e = 1; e <= nel; ++e) {
    stel.push_back(tables.stel(e));
    longstel.push_back(tables.longstel(e));
  }
  std::vector<std::string> rdtx;
  for (int32_t r = 1; r <= tables.numrd; ++r) rdtx.push_back(tables.rdtxor(r).substr(0, 1));
  const std::string name = mslave::slavesetinfofile[at(k)];
  int32_t unit = open_new_in_folder(name, "header", "set file", "E-Unable to open Slave Set file", errmes);
  put_ints(unit, "SSZ ", ssz, "Set sizes", errmes);
  put_ints(unit, "ELAD", elad, "Set element addresses", errmes);
  put_ints(unit, "SZUB", szub, "Set size upper bounds", errmes);
  put_ints(unit, "SIST", sist, "Intertemporal set start positions", errmes);
  put_strings(unit, "STEL", stel, 12, "Set element names", errmes);
  put_strings(unit, "LSTL", longstel, 40, "Long set element names", errmes);
  kvinc6::setupssi4(errmes);
  const auto& kvinc6_vars = kvinc6::kvinc6_vars;
  std::vector<int32_t> ssmp(kvinc6_vars.ssmpi4.data().begin(), kvinc6_vars.ssmpi4.data().begin() + kvinc6_vars.nssmpi4);
  for (int32_t s = 1; s <= nss; ++s) ssio.push_back(tables.ssiosi4(s));
  for (int32_t s = 1; s <= nss + 1; ++s) ssms.push_back(tables.ssmpsti4(s));
  kvinc6::deallssi4();
  put_ints(unit, "SSMP", ssmp, "Subset maps", errmes);
  put_ints(unit, "SSIO", ssio, "Subset offsets in their big sets", errmes);
  put_ints(unit, "SSMS", ssms, "Subset map starts", errmes);
  put_strings(unit, "RDTX", rdtx, 1, "Read statements: one character each", errmes);
  clnwhf(unit, "keep", errmes);
  qdunit("end", unit, errmes);
}

// The servant's work files under the names its master gives it: the master's shock work
// file (its closure and shocks) and subtotals work file copied, and empty files for the
// work files the servant writes itself (pivots, end-of-subinterval solutions and, where
// the master has them, the previous subintervals' solutions and the IWK file).
void write_work_files(int32_t k, const run_files::record_t& run_record, std::string& errmes) {
  const auto& run_flags = run_record.flags;
  // What the master wrote to its own work files is on them before they are copied.
  for (const auto& [open, unit] :
       {std::pair{run_flags.swkop, run_record.swkun}, std::pair{run_flags.sbtop, run_record.sbtun}})
    if (open) unit_io::flush(unit);
  unit_io::settle_writes();
  const auto copy = [&](bool open, const std::string& from, const std::string& to, std::string_view what) {
    if (!open) return;
    std::string e;
    qdcpfl(rtrim(from), to, e);
    if (!e.empty() && e[0] == 'E') {
      say_why("Cannot copy the " + std::string(what) + " " + std::string(rtrim(from)) + " to " + to + ".");
      stops::stop(stops::routine{rname}, errmes, "E-Unable to copy file", error_class::user);
    }
  };
  copy(run_flags.swkop, run_record.swkfil, mslave::slaveswkfile[at(k)], "shock work file");
  copy(run_flags.sbtop, run_record.sbtfil, mslave::slavesbtfile[at(k)], "subtotals work file");
  const auto make_empty = [&](bool needed, const std::string& name, std::string_view kind) {
    if (!needed) return;
    int32_t unit = open_new_in_folder(name, kind, "work file", "E-Unable to open servant work file", errmes);
    if (kind == "header") clnwhf(unit, "keep", errmes);
    else clseq(unit, "keep", errmes);
    qdunit("end", unit, errmes);
  };
  make_empty(run_flags.pwkop, mslave::slavepwkfile[at(k)], "unformatted");
  make_empty(run_flags.ensop, mslave::slaveensfile[at(k)], "unformatted");
  make_empty(run_flags.pnsop, mslave::slavepnsfile[at(k)], "unformatted");
  make_empty(run_flags.iwkop, mslave::slaveiwkfile[at(k)], "header");
}

// The SLC file the servant opens as an existing file: a header-array file with the
// opening headers of a Solution Coefficients file, then the coefficient values of the
// master's first step, which the servant's first step takes instead of running its
// statements, and the closure of the accurate complementarity run.
void write_slc_file(int32_t k, std::string_view prognv, const first_step_handover& h, std::string& errmes) {
  const std::string name = mslave::slaveslcinfofile[at(k)];
  int32_t unit = open_new_in_folder(name, "header", "SLC file", "E-Unable to open servant SLC file", errmes);
  wrcref(unit, prognv, "header", errmes);
  opening_headers::mzwhs(unit, "slc", prognv, {}, "", h.run.command_file, errmes);
  put_first_step_values(unit, h.run.usedoublec, errmes);
  if (h.cpdoac) put_run_closure(unit, h.exogenous, h.shocked, errmes);
  clnwhf(unit, "keep", errmes);
  qdunit("end", unit, errmes);
}

// Removes the exchange files an earlier servant left in the folder.
void clear_folder(int32_t k, std::string& errmes) {
  std::string e;
  qddfld(mslave::slaveworkdir[at(k)], e);
  if (!e.empty() && e[0] == 'E') {
    say_why("Cannot empty the servant work folder " + mslave::slaveworkdir[at(k)] + ".");
    stops::stop(stops::routine{rname}, errmes, "E-Unable to delete file", error_class::user);
  }
}

}  // namespace

std::vector<std::string> servant_launch_words() {
  std::vector<std::string> words;
  const char* v = std::getenv("KOPA_SERVANT_LAUNCH");
  std::istringstream in(v ? v : "");
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

namespace {

constexpr const char* wait_variable = "KOPA_SERVANT_WAIT";
constexpr int32_t default_wait = 86400;

// The wait bound KOPA_SERVANT_WAIT gives: nullopt when it is not a positive whole number
// of seconds (digits only) that fits.
std::optional<int32_t> wait_seconds(std::string_view v) {
  int32_t n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || v[0] == '-' || v[0] == '+' || ec != std::errc() || end != v.data() + v.size() || n <= 0)
    return std::nullopt;
  return n;
}

}  // namespace

int32_t servant_wait_limit() {
  const char* v = std::getenv(wait_variable);
  return v ? wait_seconds(v).value_or(default_wait) : default_wait;
}

void check_servant_wait_limit(std::string& errmes) {
  const char* v = std::getenv(wait_variable);
  if (!v || wait_seconds(v)) return;
  say_why("The environment variable " + std::string(wait_variable) + " is \"" + v +
          "\":\\\\n   the longest wait for a servant must be a positive whole number of seconds "
          "(at most 2147483647).");
  stops::stop(stops::routine{rname}, errmes, "E-Bad value of " + std::string(wait_variable), error_class::user);
}

int32_t servant_start_polls() { return servant_launch_words().empty() ? 10 : 300; }

void master_plan_servants(const servant_plan_request& rq, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZMASTERPLAN");
  check_servant_wait_limit(errmes);
  const int32_t nmstsl = rq.nmstsl;
  auto& dokmstslbyslave = mslave::dokmstslbyslave;
  dokmstslbyslave = {};
  mslave::numberslaves = rq.numberslaves;
  if (nmstsl == 2 && mslave::numberslaves == 2) {
    mslave::numberslaves = 1;
    out(" [Will only use one servant since only doing 2 multi-step calculations.]");
  }
  const bool d145 = rq.earlier_calculation;
  if (mslave::numberslaves == 1) {
    if (!d145)
      dokmstslbyslave[at(nmstsl)] = true;
    else if (nmstsl == 2)
      dokmstslbyslave[0] = true;
    else
      dokmstslbyslave[1] = true;
  } else {
    if (d145)
      dokmstslbyslave[0] = dokmstslbyslave[1] = true;
    else
      dokmstslbyslave[1] = dokmstslbyslave[2] = true;
  }
  for (int32_t k = 1; k <= 3; ++k) mslave::slavekmstsl[at(k)] = dokmstslbyslave[at(k)] ? k : 0;
  mslave_methods::masterslavefilenames("mz", rq.solutionfilename, errmes);
  // The token its servants' files carry back: this master takes no other.
  exchange_files::run_token.token = mslave_methods::new_master_token();
  // Every folder checked before any is made.
  for (int32_t k = 1; k <= 3; ++k)
    if (dokmstslbyslave[at(k)]) mslave_methods::check_servant_folder(mslave::slaveworkdir[at(k)], errmes);
  for (int32_t k = 1; k <= 3; ++k) {
    if (!dokmstslbyslave[at(k)]) continue;
    std::string e;
    qdmkdir(mslave::slaveworkdir[at(k)], e);
    if (!e.empty() && e[0] == 'E') {
      say_why("Cannot make the servant work folder " + mslave::slaveworkdir[at(k)] + ".");
      stops::stop(stops::routine{rname}, errmes, "E-Unable to make folder", error_class::user);
    }
  }
}

namespace {

// The servant this master started for the subinterval before is done with its folder
// before the folder is emptied for the next: its Finished file is its last write, and one
// without it (a servant that stopped with a coefficient out of range, which the master
// does not wait for) is waited for until its process has ended, once a second, at most
// the longest wait for a servant.
void end_of_servant_before(int32_t k, std::string& errmes) {
  if (servant_processes.pid[at(k)] == 0) return;
  const bool finished = mslave_methods::servant_file_of_this_run(mslave::slavefinishedfile[at(k)]);
  for (int32_t waited = 0; !finished && !servant_process_ended(k); ++waited) {
    if (waited >= servant_wait_limit()) {
      say_why("The servant that did multi-step calculation " + std::to_string(k) +
              " of the subinterval before has not ended after " + std::to_string(waited) + " seconds.");
      stops::stop(stops::routine{rname}, errmes, "E-Waited too long for a servant", error_class::user);
    }
    qdjobs::qdsleep(1000);
  }
  // Its process reaped when it has ended (one that is ending is not waited for).
  servant_process_ended(k);
}

void write_job_file(int32_t k, const first_step_handover& h, std::string& errmes) {
  // Written whole under a temporary name and moved into place: a reader never meets half
  // a job file.
  const std::string name = mslave::slavejobinfofile[at(k)];
  const std::string part = name + ".part";
  int32_t unit = open_new_in_folder(part, "header", "job file", "E-Unable to open Slave Job file", errmes);
  put_job_headers(unit, h, errmes);
  put_run_token(unit, errmes);
  const auto flag = [](bool b) { return std::vector<int32_t>{b ? 1 : 0}; };
  putim(unit, "CPDA", flag(h.cpdoac), 1, 1, 1, 1, "Master does the accurate complementarity run", errmes);
  putim(unit, "LNZ1", std::vector<int32_t>{h.lhsnz1}, 1, 1, 1, 1, "Left-hand-side entries of the first step",
        errmes);
  putim(unit, "NZBG", std::vector<int32_t>(h.nzbg.begin(), h.nzbg.end()), 3, 1, 3, 1,
        "Master's workspace sizes MMNZ, MMNZ1, MMNZ2", errmes);
  putim(unit, "US48", flag(h.use48), 1, 1, 1, 1, "Master uses the MA48 factorisation", errmes);
  const int32_t rows = std::max(h.totrow, 0), columns = std::max(h.nsubto, 0) + 1;
  putrm(unit, "MSTS", first_step_solution(k, h, errmes), rows, columns, rows, columns,
        "First-step solution of the calculation (total, then each subtotal)", errmes);
  putim(unit, "P2L2", flag(h.piv2lh2valid), 1, 1, 1, 1, "Pivots of a previous left-hand side valid", errmes);
  put_first_step_pivots(unit, h.pivots, errmes);
  if (!h.newton.base.empty()) put_newton_start(unit, h.newton, errmes);
  clnwhf(unit, "keep", errmes);
  qdunit("end", unit, errmes);
  std::string reason;
  if (!exchange_files::publish_file(part, name, reason)) {
    say_why("Cannot move the servant's job file into place: " + reason);
    stops::stop(stops::routine{rname}, errmes, "E-Unable to open Slave Job file", error_class::user);
  }
}

}  // namespace

void launch_servants(std::string_view prognv, const first_step_handover& first_step, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZLAUNCH");
  std::string exe(512, ' ');
  bool full = false, relative = false;
  qdjobs::qdgetprogrampathname(exe, full, relative);
  if (!full) {
    say_why("Cannot find the full name of this program to start its servants.");
    stops::stop(stops::routine{rname}, errmes, "E-Program not found", error_class::user);
  }
  const std::vector<std::string> launch = servant_launch_words();
  for (int32_t k = 1; k <= 3; ++k) {
    if (!mslave::dokmstslbyslave[at(k)]) continue;
    end_of_servant_before(k, errmes);
    clear_folder(k, errmes);
    write_command_file(k, first_step.run.statements, errmes);
    copy_auxiliary_files(k, errmes);
    write_job_file(k, first_step, errmes);
    write_set_file(k, first_step.run.tpstel, errmes);
    write_work_files(k, *first_step.files, errmes);
    write_slc_file(k, prognv, first_step, errmes);
    mslave_methods::write_servant_digests(k, errmes);
    std::vector<std::string> args = launch;
    args.push_back(std::string(rtrim(exe)));
    args.push_back("-servant" + std::to_string(k) + "=" + mslave::slaveworkdir[at(k)]);
    std::string e;
    int32_t pid = 0;
    // The servant's terminal output goes to a file of its folder; its LOG file has it all.
    qdjobs::spawn_child(args, !launch.empty(), mslave::slavestandarderrorfile[at(k)], pid, e);
    if (pid == 0) {
      say_why("Cannot start the servant for multi-step calculation " + std::to_string(k) + ": " +
              std::string(rtrim(e)));
      stops::stop(stops::routine{rname}, errmes, "E-Unable to start servant", error_class::user);
    }
    servant_processes.pid[at(k)] = pid;
    servant_processes.ended[at(k)] = false;
    servant_processes.exitcode[at(k)] = 0;
    servant_processes.how[at(k)].clear();
    mslave::doingkmstslbyslave[at(k)] = true;
    std::string shown;
    for (const auto& a : args) shown += (shown.empty() ? "" : " ") + a;
    out(" [Started servant for multi-step calculation " + std::to_string(k) + ": " + shown + "]");
  }
}

bool servant_process_ended(int32_t k) {
  const size_t i = at(k);
  if (servant_processes.pid[i] == 0) return false;
  if (!servant_processes.ended[i]) {
    bool ended = false;
    qdjobs::child_ended(servant_processes.pid[i], ended, servant_processes.exitcode[i], servant_processes.how[i]);
    servant_processes.ended[i] = ended;
  }
  return servant_processes.ended[i];
}

void end_servants() {
  constexpr int32_t grace_ms = 5000;
  for (int32_t k = 1; k <= 3; ++k) {
    if (servant_processes.pid[at(k)] == 0 || servant_process_ended(k)) continue;
    out(" [Ending the servant for multi-step calculation " + std::to_string(k) + ".]");
    std::string e;
    mzcssf(k, e);
    qdjobs::end_child(servant_processes.pid[at(k)], grace_ms, servant_processes.how[at(k)]);
    servant_processes.ended[at(k)] = true;
  }
}
