// The servant's job file, output file and stop test.
#include "servants/servant_side.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "command_file/sim_settings.h"
#include "core/exchange_files.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/run_signals.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/file_names.h"
#include "files/file_ops.h"
#include "files/file_open.h"
#include "files/system_services.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/labelled_v3.h"
#include "header_array/putheaders.h"
#include "model_tables/kvinc6.h"
#include "model_tables/mslave.h"
#include "model_tables/wnmzcom1.h"
#include "command_file/kvinc1.h"
#include "solution_files/existing_bcv_file.h"
#include "servants/servant_files.h"
#include "solution_files/record_groups.h"

namespace {

using fixed_field::rtrim;
using stops::error_class;

constexpr int32_t token_length = 128;  // characters of "MTOK"

int32_t read_int(int32_t unit, std::string_view header, std::string& errmes) {
  std::vector<int32_t> v(1, 0);
  std::string lname;
  getimc(unit, header, v, 1, 1, 1, 1, lname, errmes);
  return v[0];
}

// Takes 1 as true and 0 as false; 2 or -1 stops with the caller's text `bad` instead of passing as
// true.
bool read_flag(int32_t unit, std::string_view header, std::string_view bad, std::string& errmes) {
  const int32_t v = read_int(unit, header, errmes);
  if (v != 0 && v != 1) stops::stop(stops::routine{"MZRJSL"}, errmes, bad, error_class::program);
  return v == 1;
}

}  // namespace


// Takes a free unit and returns only with the existing file open on it. The unit is then the
// caller's, to be closed with clnwhf and given up with qdunit("end"), in that order, as the
// readers below do.
int32_t open_old_exchange_file(const std::string& name, std::string_view what, std::string_view rname,
                               std::string& errmes) {
  int32_t unit = 0;
  qduni2("new", unit, std::string_view("SLVJOB"), errmes);
  bool openok = false;
  opflpn(unit, name, "old", "header", openok, errmes);
  if (!openok) stops::stop(stops::routine{rname}, errmes, what, error_class::user);
  return unit;
}

// Both settings are saved before they are switched off, so that the destructor can put back what
// the caller had. The object keeps a reference to errmes, which must outlive it.
quiet_exchange_files::quiet_exchange_files(std::string& errmes) : errmes_(errmes) {
  qdeha(eha_, errmes_);
  qdefo(efo_, errmes_);
  qdseha("off", errmes_);
  qdsefo(false, errmes_);
}

// Runs on early returns too, such as the one in take_master_of_job when the job file does not
// open, so the settings do not stay off.
quiet_exchange_files::~quiet_exchange_files() {
  qdseha(rtrim(eha_), errmes_);
  qdsefo(efo_, errmes_);
}

// Opens the job file anew on each call and reads only the part that the action names. "ksint"
// reads KSNT and SIDN; "rest" reads them again and then the sizes, flags, MSTS values and pivots.
// Fields of `job` outside that part keep their values.
void mzrjsl(std::string_view action, servant_job& job, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZRJSL");
  const quiet_exchange_files quiet(errmes);
  const std::string_view a = rtrim(action);
  // Refused before a unit is taken, so a wrong action leaves nothing open.
  if (a != "cmffile" && a != "ksint" && a != "rest" && a != "psp1")
    stops::stop(stops::routine{"MZRJSL"}, errmes, "E-Unexpected ACTION: " + std::string(a), error_class::program);
  int32_t unit = open_old_exchange_file(mslave::thisslavejobinfofile, "E-Unable to open Slave Job file", "MZRJSL", errmes);
  std::string lname;
  if (a == "psp1")
    job.masterdopostsimpass1 = read_flag(unit, "PSP1", "E-Unexpected integer value for MasterDoPostsimPass1", errmes);
  if (a == "cmffile") {
    std::vector<std::string> name(1, std::string(512, ' '));
    getcvc(unit, "MCMF", name, 1, 1, 1, 512, lname, errmes);
    mslave::mastercmffile = std::string(rtrim(name[0]));
  }
  if (a == "ksint" || a == "rest") {
    std::vector<int32_t> k(2, 0);
    getimc(unit, "KSNT", k, 2, 1, 2, 1, lname, errmes);
    job.ksinttodo = k[0];
    job.ksintatouse = k[1];
    std::vector<double> si(3, 0.0);
    getv3dvc(unit, "SIDN", labelled_v3::dims_of({3}), si, 1, labelled_v3::dims_of({}), labelled_v3::dims_of({3}), false,
             lname, errmes);
    job.sidone = si[0];
    job.silen = si[1];
    job.sitot = si[2];
  }
  if (a == "rest") {
    job.mastercpdoac = read_flag(unit, "CPDA", "E-Unexpected integer value for MasterCPDOAC", errmes);
    job.lhsnz1 = read_int(unit, "LNZ1", errmes);
    std::vector<int32_t> nz(3, 0);
    getimc(unit, "NZBG", nz, 3, 1, 3, 1, lname, errmes);
    job.mmnzmaster = nz[0];
    job.mmnz1master = nz[1];
    job.mmnz2master = nz[2];
    job.use48 = read_flag(unit, "US48", "E-Unexpected value for USE48", errmes);
    // This routine does not set mmnrow, mmsbt, totrow and nsubto: the caller must have done so
    // before asking for "rest". totrow by nsubto + 1 values go into an array laid out as mmnrow by
    // mmsbt + 1.
    getrmc(unit, "MSTS", job.cumcol, job.mmnrow, job.mmsbt + 1, job.totrow, job.nsubto + 1, lname, errmes);
    job.piv2lh2valid = read_flag(unit, "P2L2", "E-Unexpected value for PIV2LH2Valid", errmes);
    job.pivots = get_first_step_pivots(unit, errmes);
  }
  // The file is kept because later calls read it again with other actions, and because
  // take_master_of_job treats its disappearance as the end of the master's hold on the folder.
  clnwhf(unit, "keep", errmes);
  qdunit("end", unit, errmes);
}

bool job_has_first_step(std::string& errmes) { return job_has_header("PIVS", errmes); }

bool job_has_header(std::string_view header, std::string& errmes) {
  const quiet_exchange_files quiet(errmes);
  int32_t unit = open_old_exchange_file(mslave::thisslavejobinfofile, "E-Unable to open Slave Job file", "MZRJSL", errmes);
  // With `mustexist` false a missing header is told by a negative count, so a header with no
  // entries still counts as present.
  const bool has = record_groups::count_of(unit, "ha", header, false, errmes) >= 0;
  clnwhf(unit, "keep", errmes);
  qdunit("end", unit, errmes);
  return has;
}

// The counts numst, numss and numrd must be set already, since the reads go by them. The set
// arrays are read into local copies first, and the tables take them only after set_size_problem
// has found nothing wrong.
void mzrssl(std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZRSSL");
  using record_groups::get_ints;
  constexpr std::string_view rname = "MZRSSL";
  auto& tables = wnmzcom1::tables;
  auto& kvinc6_vars = kvinc6::kvinc6_vars;
  int32_t unit = open_old_exchange_file(mslave::thisslavesetinfofile, "E-Unable to open Slave Set file", rname, errmes);
  const int32_t ns = tables.numst, nss = tables.numss;
  if (ns > tables.mmnst || nss > tables.mmnss || tables.numrd > tables.mmnrd)
    stops::stop(stops::routine{rname}, errmes, "E-Set tables too small", error_class::program);
  const auto ssz = get_ints(unit, "SSZ ", ns, errmes);
  const auto elad = get_ints(unit, "ELAD", ns, errmes);
  const auto szub = get_ints(unit, "SZUB", ns, errmes);
  const auto sist = get_ints(unit, "SIST", ns, errmes);
  // A file damaged since its master wrote it (a servant started by hand has no digests to
  // find that) is refused before its addresses reach the element names.
  std::vector<std::string> elst;
  for (int32_t s = 1; s <= ns; ++s) elst.emplace_back(tables.stelst(s));
  if (const auto p = existing_bcv_file::set_size_problem(unit, "Servant set file", ssz, szub, elst, elad, errmes)) {
    qd_output::qd_to_out_1('t', 0,
                           "\\\\n %% The servant set file \"" + std::string(rtrim(unit_io::name_of(unit))) +
                               "\" cannot be used:");
    qd_output::qd_to_out_1('t', 0, "  " + p->what + ".");
    stops::stop(stops::routine{rname}, errmes, p->text, error_class::user);
  }
  for (int32_t s = 1; s <= ns; ++s) {
    const auto i = static_cast<size_t>(s - 1);
    tables.ssz(s) = ssz[i];
    tables.stadd(s) = elad[i];
    tables.stszub(s) = szub[i];
    tables.stist(s) = sist[i];
  }
  // The element names, short and long, at this program's widths.
  int32_t nel = 0;
  hahmd1(unit, "STEL", nel, errmes);
  // The element tables are enlarged only when they are too small, and before the names are read,
  // because get_strings is held to the limit mmel.
  if (tables.mmel < nel) kvinc3::allel("d", nel, errmes);
  const auto stel = record_groups::get_strings(rname, unit, "STEL", 12, tables.mmel, "MMEL", "E-STEL problem", errmes);
  const auto longstel =
      record_groups::get_strings(rname, unit, "LSTL", 40, tables.mmel, "MMEL", "E-LSTL problem", errmes);
  // The loop below indexes both lists up to nel, so neither may be shorter.
  if (static_cast<int32_t>(stel.size()) != nel || static_cast<int32_t>(longstel.size()) != nel)
    stops::stop(stops::routine{rname}, errmes, "E-Element names do not match", error_class::user);
  kvinc1.tpstel = nel;
  for (int32_t e = 1; e <= nel; ++e) {
    tables.stel.set(e, stel[static_cast<size_t>(e - 1)]);
    tables.longstel.set(e, longstel[static_cast<size_t>(e - 1)]);
  }
  int32_t nssmp = 0;
  hahmd1(unit, "SSMP", nssmp, errmes);
  const auto ssmp = get_ints(unit, "SSMP", nssmp, errmes);
  // Room for one entry is asked for even when the count is 0; nssmp keeps the true count.
  kvinc6::allssm("d", std::max(nssmp, 1), errmes);
  kvinc6_vars.nssmp = nssmp;
  for (int32_t e = 1; e <= nssmp; ++e) kvinc6_vars.ssmp(e) = ssmp[static_cast<size_t>(e - 1)];
  const auto ssio = get_ints(unit, "SSIO", nss, errmes);
  // SSMS has one entry more than there are subsets, SSIO one for each; the two loops below differ
  // in the same way.
  const auto ssms = get_ints(unit, "SSMS", nss + 1, errmes);
  for (int32_t s = 1; s <= nss; ++s) tables.ssios(s) = ssio[static_cast<size_t>(s - 1)];
  for (int32_t s = 1; s <= nss + 1; ++s) tables.ssmpst(s) = ssms[static_cast<size_t>(s - 1)];
  const auto rdtx = record_groups::get_strings(rname, unit, "RDTX", 1, tables.mmnrd, "MMNRD", "E-RDTX problem", errmes);
  if (static_cast<int32_t>(rdtx.size()) != tables.numrd)
    stops::stop(stops::routine{rname}, errmes, "E-Read statements do not match", error_class::user);
  for (int32_t r = 1; r <= tables.numrd; ++r) tables.rdtxor.set(r, rdtx[static_cast<size_t>(r - 1)]);
  clnwhf(unit, "keep", errmes);
  qdunit("end", unit, errmes);
}

// Writes the values, then their digest and the run token, closes the file and only then renames
// it. The close has to come first, or the renamed file could still lack what was not yet written
// out. A stop on the way leaves the output under its ".part" name.
void mzwslo(const calculation_block& block, const std::array<float, 3>& residual_ratios,
            std::span<const double> positions, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZWSLO");
  const int32_t k = mslave::thisslavekmstsl;
  // Written under a temporary name and renamed: the master never meets half a file.
  const std::string name = mslave::thisslaveoutputfile;
  const std::string part = name + ".part";
  int32_t unit = 0;
  qduni2("new", unit, std::string_view("SLVOUT"), errmes);
  bool openok = false;
  opflpn(unit, part, "new", "header", openok, errmes);
  if (!openok) stops::stop(stops::routine{"MZWSLO"}, errmes, "E-Unable to open Slave Output file", error_class::user);
  // Worked out in 64 bits: 50000 columns of 50000 rows make 2500000000, more than an int32_t
  // holds. Negative dimensions count as 0.
  const int64_t size = int64_t{std::max(block.ncolumns, 0)} * std::max(block.dim1, 0);
  // The length test is what makes first(size) below valid, since a span must not be cut longer
  // than it is.
  if (k < 1 || k > 3 || static_cast<int64_t>(block.values.size()) < size)
    stops::stop(stops::routine{"MZWSLO"}, errmes, "E-Multi-step solutions too short", error_class::program);
  putrm(unit, "MSTS", block.values.first(static_cast<size_t>(size)), block.dim1, block.ncolumns, block.tbcol,
        block.nsubto + 1, "MSTSOL results from servant", errmes);
  putrm(unit, "MXRR", residual_ratios, 3, 1, 3, 1, "MaxResidRatxWholeSim results (x=1,2,3) from servant", errmes);
  // MSTD is left out when there is no state to hand over. get_doubles gives an empty vector for a
  // missing header if told that it need not exist.
  if (!positions.empty())
    put_doubles(unit, "MSTD", positions, "Calculation state from servant (total, then each subtotal)", errmes);
  // Taken from the values in memory and not from the file, so that it can also show a value that
  // changed while being written.
  const std::vector<std::string> digest{servant_output_digest(block, residual_ratios, positions)};
  putcv(unit, "DGST", digest, 1, 1, 1, 16, "Digest of the values of MSTS, MXRR and MSTD", errmes);
  put_run_token(unit, errmes);
  clnwhf(unit, "keep", errmes);
  qdunit("end", unit, errmes);
  std::string reason;
  if (!exchange_files::publish_file(part, name, reason)) {
    qd_output::qd_to_out_1('t', 0, " %% Cannot move the servant output file into place: " + reason);
    stops::stop(stops::routine{"MZWSLO"}, errmes, "E-Unable to write Slave Output file", error_class::user);
  }
}

// Only the used rows of each column count, so the same values held with another dim1 give the same
// digest. With dim1 = 10, tbcol = 7 and nsubto = 1, elements 0 to 6 and 10 to 16 are added and 7
// to 9 passed over. Whoever compares digests must add the three groups in this order.
std::string servant_output_digest(const calculation_block& block, std::span<const float> residual_ratios,
                                  std::span<const double> positions) {
  exchange_files::digest d;
  const auto rows = static_cast<size_t>(std::max(block.tbcol, 0)), dim1 = static_cast<size_t>(std::max(block.dim1, 0));
  // Column 0 is the total and is taken even when nsubto is 0 or negative. A column that does not
  // lie wholly inside `values` is passed over, not read beyond the end.
  for (size_t j = 0; j <= static_cast<size_t>(std::max(block.nsubto, 0)); ++j)
    if (j * dim1 + rows <= block.values.size()) d.add(std::as_bytes(block.values.subspan(j * dim1, rows)));
  d.add(std::as_bytes(residual_ratios));
  d.add(std::as_bytes(positions));
  return d.text();
}

void put_doubles(int32_t unit, std::string_view header, std::span<const double> values, std::string_view lname,
                 std::string& errmes) {
  // The exchange files carry their 64-bit reals whatever the run chose for the version 3
  // headers of its own files.
  putheaders::putv3haess_args w;
  w.v3choice = 'a';
  w.unitnr = unit;
  w.header = header;
  w.numdims = 1;
  w.dimarray = putheaders::dims_of({static_cast<int64_t>(values.size())});
  w.hmtowritearray = w.dimarray;
  w.from = values;
  w.lname = lname;
  putheaders::putv3haess(w, errmes);
}

// An empty header, and a missing one that need not exist, both give an empty vector. The max keeps
// a negative count from turning into a huge size.
std::vector<double> get_doubles(int32_t unit, std::string_view header, bool mustexist, std::string& errmes) {
  const int32_t n = record_groups::count_of(unit, "ha", header, mustexist, errmes);
  std::vector<double> values(static_cast<size_t>(std::max(n, 0)), 0.0);
  std::string lname;
  if (n > 0)
    getv3dvc(unit, header, labelled_v3::dims_of({n}), values, 1, labelled_v3::dims_of({}), labelled_v3::dims_of({n}),
             false, lname, errmes);
  return values;
}

// Without a token no MTOK header is written, and run_token_on answers such a file with an empty
// string.
void put_run_token(int32_t unit, std::string& errmes) {
  const std::string& token = exchange_files::run_token.token;
  if (token.empty()) return;
  const std::vector<std::string> v{token};
  record_groups::put_strings(unit, "MTOK", v, token_length, "Token of the master run", errmes);
}

std::string run_token_on(int32_t unit, std::string_view rname, std::string& errmes) {
  if (!har_files::file_has_header(unit, "MTOK")) return {};
  const std::vector<std::string> v =
      record_groups::get_strings(rname, unit, "MTOK", token_length, 1, "MTOK", "E-MTOK problem", errmes);
  return v.empty() ? std::string() : std::string(rtrim(v[0]));
}

namespace {

// The job file as the servant found it: its device and inode (a master writes a new job
// file under a temporary name and renames it, so a replaced one is another inode).
struct file_identity {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const file_identity&) const = default;
};
// No value stands for a file that cannot be looked at. It differs from each real identity, so a
// job file that has been removed shows as changed.
std::optional<file_identity> identity_of(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return std::nullopt;
  return file_identity{st.st_dev, st.st_ino};
}

// Either sign is enough. Only the state `ended` counts, not just any state other than running, so
// a master whose state cannot be told is judged by the job file alone.
bool master_gone(const std::string& master, const std::string& job, const std::optional<file_identity>& was) {
  return qdjobs::state_of_process(master) == qdjobs::process_state::ended || identity_of(job) != was;
}

// Ends the servant at once: nothing more is written (one line on standard error says why).
void end_for_master_gone() {
  constexpr std::string_view why =
      " %% The master run of this servant has ended or given its folder to another run: the servant stops.\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, why.data(), why.size());
  ::kill(::getpid(), SIGKILL);
  // Reached only if the kill has not taken effect; 128 + 9 gives 137, the status a shell shows for
  // a process ended by SIGKILL.
  std::_Exit(128 + SIGKILL);
}

}  // namespace

// Belongs at the servant's start, before it stamps a file: the token found in the job file becomes
// run_token, which put_run_token later writes. The servant's life is then tied to that master, by
// a signal when the master is its parent and by a watching thread in either case.
void take_master_of_job(std::string& errmes) {
  const std::string job = mslave::thisslavejobinfofile;
  bool there = false;
  qdflexst(job, there, errmes);
  if (!there) return;
  {
    const quiet_exchange_files quiet(errmes);
    int32_t unit = 0;
    qduni2("new", unit, std::string_view("SLVJOB"), errmes);
    bool openok = false;
    opflpn(unit, job, "old", "header", openok, errmes);
    if (!openok) return;  // its reader says why
    exchange_files::run_token.token = run_token_on(unit, "MZRJSL", errmes);
    clnwhf(unit, "keep", errmes);
    qdunit("end", unit, errmes);
  }
  if (exchange_files::run_token.token.empty()) return;  // a job file written by hand
  const std::string master = mslave_methods::master_of_token(exchange_files::run_token.token);
  const std::optional<file_identity> was = identity_of(job);
  // Its master's own child dies with it; the check after closes the race with a master that
  // died before the signal was asked for.
  const int32_t pid = qdjobs::pid_of_identity(master);
  // The parent test matters because the signal follows the parent process, whichever it is: under
  // a launch command it would kill the servant when the launcher ended.
  if (qdjobs::state_of_process(master) == qdjobs::process_state::running && ::getppid() == pid) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid) end_for_master_gone();
  }
  // Tested once straight away, so that a servant whose master is already gone does not work on
  // until the thread's first look.
  if (master_gone(master, job, was)) end_for_master_gone();
  // A servant started through a launch command (its parent is not its master), or on
  // another host, looks at its master and its job file twice a second.
  const run_signals::blocked_for_new_threads blocked;
  // The strings and the identity are captured by value, because the detached thread goes on after
  // this routine has returned.
  std::thread([master, job, was] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (master_gone(master, job, was)) end_for_master_gone();
    }
  }).detach();
}

// A request is answered with true once: the stop file is deleted when it is seen, and the next
// call may then find none. The caller must act on the first true.
void mzslst(bool& slavemuststop, std::string& errmes) {
  if (!mslave::isslave)
    stops::stop(stops::routine{"MZSLST"}, errmes, "E-Non-servant should not call this routine", error_class::program);
  slavemuststop = false;
  bool exists = false;
  qdflexst(mslave::thisslave_slavestopfile, exists, errmes);
  if (!exists) return;
  slavemuststop = true;
  // The status of the deletion goes to a local string, so a stop file that cannot be removed does
  // not reach the caller as an error.
  std::string e;
  qdd1fl(mslave::thisslave_slavestopfile, false, e);
  qd_output::qd_to_out_1('t', 0,
                         " [Servant running KMSTSL=" + std::to_string(mslave::thisslavekmstsl) +
                             " has been told to stop by the master program.]");
}
