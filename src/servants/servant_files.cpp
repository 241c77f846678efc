// The servants' work folders and exchange-file names.
#include "servants/servant_files.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <sstream>
#include <thread>
#include <vector>

#include "command_file/mzbas1.h"
#include "core/exchange_files.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qdbas1.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/run_inputs.h"
#include "core/stops.h"
#include "files/dates_times.h"
#include "files/file_names.h"
#include "files/file_ops.h"
#include "files/suffixes.h"
#include "files/system_services.h"
#include "model_tables/mslave.h"

namespace mslave_methods {

namespace {

using fixed_field::rtrim;
using stops::error_class;
namespace fs = std::filesystem;

// Trailing blanks go from both ends: those of a padded folder name would otherwise land in the
// middle of the path.
std::string joined(std::string_view folder, std::string_view shortname, std::string& errmes) {
  std::string full;
  qdflfn(rtrim(folder), shortname, full, errmes);
  return std::string(rtrim(full));
}

// The seven work files: the short name and the master's and the servant's fields of each.
struct work_file_names {
  // Pointers into the mslave globals, owning nothing: callers write through master and servant.
  std::string* shortname;
  std::array<std::string, 3>* master;
  std::string* servant;
};
// The one list that masterslavefilenames, slavefilenames and servant_own_names walk, so a row
// added here reaches all three. Its short name must also be set in slaveshortnames.
std::array<work_file_names, 7> work_files() {
  using namespace mslave;
  return {{{&slaveswkshortname, &slaveswkfile, &thisslaveswkfile},
           {&slavepwkshortname, &slavepwkfile, &thisslavepwkfile},
           {&slavesbtshortname, &slavesbtfile, &thisslavesbtfile},
           {&slavebcvshortname, &slavebcvfile, &thisslavebcvfile},
           {&slaveiwkshortname, &slaveiwkfile, &thisslaveiwkfile},
           {&slaveensshortname, &slaveensfile, &thisslaveensfile},
           {&slavepnsshortname, &slavepnsfile, &thisslavepnsfile}}};
}

}  // namespace

// Fills the short names that work_files() points at. It has to run before a path is built from
// them, so both routines that build paths call it ahead of their work-file loops.
void slaveshortnames(std::string& errmes) {
  const auto suffix = [&](std::string_view code) {
    std::string suf;
    int32_t lsuf = 0;
    qdsuf(code, suf, lsuf, errmes);
    return std::string(mslave::output_short) + std::string(rtrim(suf));
  };
  mslave::slaveswkshortname = suffix("swk");
  mslave::slavepwkshortname = suffix("pwk");
  mslave::slavesbtshortname = suffix("sbt");
  mslave::slavebcvshortname = suffix("bcv");
  mslave::slaveiwkshortname = suffix("iwk");
  mslave::slaveensshortname = std::string(mslave::output_short) + ".en0";
  mslave::slavepnsshortname = std::string(mslave::output_short) + ".pn0";
}

// For "runs/my run.sl4" and k = 2 the steps give "my run.sl4", "my run", "my run-ms2" and at last
// "my@run-ms2".
std::string servant_folder_name(std::string_view solutionfilename, int32_t k) {
  std::string e;
  std::string shortname;
  qdshfn(rtrim(solutionfilename), shortname, e);
  std::string base(rtrim(shortname));
  // The four characters are cut whatever they are. A name of four or fewer leaves an empty base,
  // so servant 1's folder is then "-ms1"; the length test also keeps the unsigned subtraction from
  // wrapping round.
  base = base.size() > 4 ? base.substr(0, base.size() - 4) : std::string();
  std::string name = base + "-ms" + std::to_string(k);
  for (char& c : name)
    if (c == ' ') c = '@';
  return name;
}

// Fills entry k - 1 of each master array for k = 1, 2 and 3, however many servants will run. It
// only builds names and does not look at the folders; slavefilenames copies from these arrays
// later.
void masterslavefilenames(std::string_view, std::string_view solutionfilename, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MASTERSLAVEFILENAMES");
  // On this system the job layer knows nothing of a servant: the files and the launcher do.
  mslave::masterusesqdisjobdone = false;
  slaveshortnames(errmes);
  for (int32_t k = 1; k <= 3; ++k) {
    const auto i = static_cast<size_t>(k - 1);
    const std::string dir = servant_folder_name(solutionfilename, k);
    mslave::slaveworkdir[i] = dir;
    const auto in = [&](const char* s) { return joined(dir, s, errmes); };
    mslave::slavejobinfofile[i] = in(mslave::job_short);
    mslave::slavesetinfofile[i] = in(mslave::set_short);
    mslave::slaveslcinfofile[i] = in(mslave::slc_short);
    mslave::slavetopsolfile[i] = in(mslave::topsol_short);
    mslave::slaveoutputfile[i] = in(mslave::output_short);
    mslave::slavelogfile[i] = in(mslave::log_short);
    mslave::slavecmffile[i] = in(mslave::cmf_short);
    mslave::slavexsfile[i] = in(mslave::xs_short);
    mslave::slavextfile[i] = in(mslave::xt_short);
    mslave::slavestopfile[i] = in(mslave::slavestop_short);
    mslave::masterstopfile[i] = in(mslave::masterstop_short);
    mslave::slavefinishedfile[i] = in(mslave::finished_short);
    mslave::slaverunningfile[i] = in(mslave::running_short);
    mslave::slavestandarderrorfile[i] = in(mslave::stderror_short);
    for (const work_file_names& w : work_files()) (*w.master)[i] = in(w.shortname->c_str());
  }
}

// Copies instead of building, so masterslavefilenames must have run in this process. Unlike
// servant_own_names it leaves the servant's Running, finished, Command and auxiliary file names as
// they were.
void slavefilenames(int32_t thiskmstsl, std::string& errmes) {
  // Tested before the index is formed: 0 less 1 as a size_t would be a huge index.
  if (thiskmstsl < 1 || thiskmstsl > 3)
    stops::stop(stops::routine{"SLAVEFILENAMES"}, errmes, "E-Unexpected KMSTSL", error_class::program);
  const auto i = static_cast<size_t>(thiskmstsl - 1);
  using namespace mslave;
  thisslaveworkdir = slaveworkdir[i];
  thisslavelogfile = slavelogfile[i];
  thisslavesetinfofile = slavesetinfofile[i];
  thisslaveslcinfofile = slaveslcinfofile[i];
  thisslavetopsolfile = slavetopsolfile[i];
  thisslavejobinfofile = slavejobinfofile[i];
  thisslaveoutputfile = slaveoutputfile[i];
  for (const work_file_names& w : work_files()) *w.servant = (*w.master)[i];
  thisslave_masterstopfile = masterstopfile[i];
  thisslave_slavestopfile = slavestopfile[i];
}

// Derives each path from the folder alone, so a servant needs neither the Solution file's name nor
// its own number. check_servant_digests relies on the folder stored here.
void servant_own_names(std::string_view folder, std::string& errmes) {
  const std::string dir(rtrim(folder));
  mslave::thisslaveworkdir = dir;
  const auto in = [&](std::string_view s) { return joined(dir, s, errmes); };
  mslave::thisslaverunningfile = in(mslave::running_short);
  mslave::thisslavesetinfofile = in(mslave::set_short);
  mslave::thisslaveslcinfofile = in(mslave::slc_short);
  mslave::thisslavetopsolfile = in(mslave::topsol_short);
  mslave::thisslaveoutputfile = in(mslave::output_short);
  mslave::thisslavejobinfofile = in(mslave::job_short);
  mslave::thisslavelogfile = in(mslave::log_short);
  mslave::thisslavecmffile = in(mslave::cmf_short);
  mslave::thisslavexsfile = fixed_field::fit(in(mslave::xs_short), 512);
  mslave::thisslavextfile = fixed_field::fit(in(mslave::xt_short), 512);
  qdbas1_variables.mzmnzworkfile = in(mslave::slavemzmnzworkshortname);
  mslave::thisslave_slavestopfile = in(mslave::slavestop_short);
  mslave::thisslave_masterstopfile = in(mslave::masterstop_short);
  mslave::thisslavefinishedfile = in(mslave::finished_short);
  slaveshortnames(errmes);
  for (const work_file_names& w : work_files()) *w.servant = in(*w.shortname);
}

namespace {

// The digest of the digests file's lines (each with its line end): its last line, under
// its own name, so that the servant can tell a whole digests file from a damaged one.
std::string digest_of_lines(std::span<const std::string> lines) {
  // The line end is digested too, so that the place where a line stops counts: "ab", "c" and "a",
  // "bc" would otherwise feed the same bytes. getline drops the line ends on reading, and this
  // puts them back.
  constexpr std::string_view line_end = "\n";
  exchange_files::digest d;
  for (const std::string& l : lines)
    for (const std::string_view piece : {std::string_view(l), line_end}) d.add(std::as_bytes(std::span(piece)));
  return d.text();
}

// Stops the servant at a file of its folder that is not as its master wrote it (`how`).
void stop_for_damaged_file(const std::string& path, std::string_view how, std::string_view code,
                           std::string& errmes) {
  qd_output::qd_to_out_1('t', 0, "\\\\n %% The file " + path + "\\\\n   " + std::string(how));
  stops::stop(stops::routine{"MZSLDG"}, errmes, code, stops::error_class::user);
}

}  // namespace

// Call it when the listed files are complete: a later change to one makes check_servant_digests
// stop the servant. k must be 1 to 3, with the names already set by masterslavefilenames.
void write_servant_digests(int32_t k, std::string& errmes) {
  const auto i = static_cast<size_t>(k - 1);
  const std::filesystem::path dir(rtrim(mslave::slaveworkdir[i]));
  const std::string names[] = {mslave::cmf_short,
                               std::string(mslave::xs_short) + ".axs",
                               std::string(mslave::xt_short) + ".axt",
                               mslave::job_short,
                               mslave::set_short,
                               mslave::slc_short,
                               std::filesystem::path(std::string(rtrim(mslave::slaveswkfile[i]))).filename().string(),
                               std::filesystem::path(std::string(rtrim(mslave::slavesbtfile[i]))).filename().string()};
  std::vector<std::string> lines;
  for (const std::string& n : names) {
    if (n.empty()) continue;
    const std::string digest = exchange_files::file_digest((dir / n).string());
    // A file that yields no digest gets no line, and the servant then does not compare it.
    if (!digest.empty()) lines.push_back(n + " " + digest);
  }
  // The digest is worked out before push_back adds the line, so it covers just the lines above.
  // With two files listed, the third line holds the digest of lines one and two.
  lines.push_back(std::string(mslave::digests_short) + " " + digest_of_lines(lines));
  std::string reason;
  // Failure has to stop the run: the servant would take a missing listing for a start by hand and
  // compare nothing.
  if (!exchange_files::publish_lines((dir / mslave::digests_short).string(), lines, reason)) {
    qd_output::qd_to_out_1('t', 0, " %% Cannot write the servant's digests file: " + reason);
    stops::stop(stops::routine{"MZLAUNCH"}, errmes, "E-Unable to write servant digests file",
                stops::error_class::user);
  }
}

// Needs the folder from servant_own_names, and belongs before the listed files are read. The
// listing is first tested against its own last line; then each file it names is digested anew and
// compared.
void check_servant_digests(std::string& errmes) {
  const std::filesystem::path dir(rtrim(mslave::thisslaveworkdir));
  const std::string listing = (dir / mslave::digests_short).string();
  std::error_code ec;
  if (!std::filesystem::exists(listing, ec)) return;  // a servant started by hand has none
  // Its master wrote it whole: its last line is the digest of the lines before, under its
  // own name. An empty or damaged one would let damaged files through unchecked.
  std::ifstream in(listing, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  constexpr std::string_view damaged = "is not the one the master wrote: it has been damaged since.";
  // A listing that cannot be opened gives no lines and ends here too. The stop must not return,
  // since lines.back() below needs a line.
  if (lines.empty())
    stop_for_damaged_file(listing, "is empty: it does not give the digests of the files the master wrote.",
                          "E-Servant digests file damaged", errmes);
  const std::string own = lines.back();
  lines.pop_back();
  // A listing cut off after a complete line fails as well: its last line then begins with another
  // file's name and not the listing's own.
  if (own != std::string(mslave::digests_short) + " " + digest_of_lines(lines))
    stop_for_damaged_file(listing, damaged, "E-Servant digests file damaged", errmes);
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string name, digest;
    fields >> name >> digest;
    const std::string path = (dir / name).string();
    if (!std::filesystem::exists(path, ec)) continue;  // its reader says that it is missing
    if (exchange_files::file_digest(path) == digest) continue;
    stop_for_damaged_file(path, damaged, "E-Servant work file damaged: " + name, errmes);
  }
}

// With ksint = 4, servant 2 gets the root, "-4-2" and ".uc6". The value 4 is accepted besides the
// servants' 1 to 3 and gives a name without a servant number: the root and "-4.uc8".
void getservantucxfilename(int32_t kmstsl, int32_t ksint, std::string& filename, std::string& errmes) {
  static constexpr const char* suffixes[] = {".uc5", ".uc6", ".uc7"};
  std::string root(mslave::cmf_short);
  root = root.substr(0, root.find('.'));
  std::string name;
  if (kmstsl >= 1 && kmstsl <= 3)
    name = root + "-" + std::to_string(ksint) + "-" + std::to_string(kmstsl) + suffixes[kmstsl - 1];
  else if (kmstsl == 4)
    name = root + "-" + std::to_string(ksint) + ".uc8";
  else
    stops::stop(stops::routine{"GetServantUCXFileName"}, errmes, "E-Unexpected KMSTSL", error_class::program);
  // The clamp turns 4 into 3, so the ".uc8" file goes in servant 3's folder, entry 2 of
  // slaveworkdir. Other values outside 1 to 3 have stopped above.
  qdflpn(rtrim(mslave::slaveworkdir[static_cast<size_t>(std::clamp(kmstsl, 1, 3) - 1)]), name, filename, errmes);
}

// The files go first, then the folder itself. A number outside 1 to 3 makes at() throw before a
// folder is touched.
void masterdeleteslaveworkfiles(int32_t thiskmstsl, std::string& errmes) {
  const std::string dir(rtrim(mslave::slaveworkdir.at(static_cast<size_t>(thiskmstsl - 1))));
  qddfld(dir, errmes);
  if (!errmes.empty() && errmes[0] == 'E') return;
  std::error_code ec;
  // fs::remove takes away a folder only when it is empty, so anything left inside is reported and
  // not deleted. A folder already gone is no error and leaves ec clear.
  fs::remove(dir, ec);
  if (ec) errmes = fixed_field::fit("E-Unable to remove servant folder " + dir, 70);
}

namespace {
// Written by writeslaverunningfile and looked for by running_processes_of: if the two texts
// differed, a running servant would not be found by its own line.
constexpr std::string_view process_line_start = "process ";
}  // namespace

void writeslaverunningfile(std::string& errmes) {
  std::string reason;
  if (!exchange_files::publish_stamped(mslave::thisslaverunningfile,
                                       {"Running", std::string(process_line_start) + qdjobs::process_identity()},
                                       reason)) {
    qd_output::qd_to_out_1('t', 0,
                           " %% Cannot write the Servant Running file " + mslave::thisslaverunningfile + ": " + reason);
    stops::stop(stops::routine{"WriteSlaveRunningFile"}, errmes, "E-Could not open Servant Running file",
                error_class::user);
  }
}

std::string new_master_token() {
  std::random_device device;
  // Each call gives 32 bits. The first is widened before the shift, because shifting a 32-bit
  // value by 32 is undefined.
  const uint64_t bits = (uint64_t{device()} << 32) ^ device();
  return qdjobs::process_identity() + ":" + exchange_files::hex_digits(bits);
}

// Cuts at the last colon, the one new_master_token put before the hexadecimal digits, so an
// identity with colons of its own stays whole: "a:b:0f" gives "a:b". Without a colon the result is
// empty.
std::string master_of_token(std::string_view token) {
  const size_t last = token.rfind(':');
  return std::string(token.substr(0, last == std::string_view::npos ? 0 : last));
}

// A missing file and one stamped by another run both give false, so leftovers in a folder used
// again are not taken for this run's. `lines` is changed only when the answer is true.
bool servant_file_of_this_run(const std::string& name, std::vector<std::string>* lines) {
  std::vector<std::string> read;
  std::string token;
  if (!exchange_files::read_stamped(name, read, token) || !exchange_files::of_this_run(token)) return false;
  if (lines) *lines = std::move(read);
  return true;
}

namespace {

// The processes other than this one that the exchange files of a servant folder name and
// that still run: the servant of its Running file, the master run of each file's token.
std::vector<std::string> running_processes_of(const fs::path& folder) {
  std::vector<std::string> found;
  const std::string self = qdjobs::process_identity();
  for (const char* name : {mslave::running_short, mslave::finished_short, mslave::masterstop_short}) {
    std::vector<std::string> lines;
    std::string token;
    if (!exchange_files::read_stamped((folder / name).string(), lines, token)) continue;
    std::vector<std::string> named;
    if (!token.empty()) named.push_back(master_of_token(token));
    for (const std::string& line : lines)
      if (line.starts_with(process_line_start)) named.push_back(line.substr(process_line_start.size()));
    // This process may itself be the master named in the files, so it is left out. A process that
    // several files name is listed once.
    for (const std::string& p : named)
      if (p != self && qdjobs::state_of_process(p) == qdjobs::process_state::running &&
          std::find(found.begin(), found.end(), p) == found.end())
        found.push_back(p);
  }
  return found;
}

// Stops when another run that is running uses the servant folder, once the processes
// found have had 5 seconds to end. The processes found first are waited for, not the
// folder's files again: a master that still runs may remove its folders meanwhile.
void refuse_folder_in_use(const fs::path& folder, std::string& errmes) {
  std::vector<std::string> running = running_processes_of(folder);
  const auto ended = [](const std::string& p) {
    return qdjobs::state_of_process(p) != qdjobs::process_state::running;
  };
  // At most 50 rounds of 100 ms, and none when nobody is running. The list only shrinks, and the
  // loop ends as soon as it is empty.
  for (int32_t waited_ms = 0; !running.empty() && waited_ms < 5000; waited_ms += 100) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::erase_if(running, ended);
  }
  if (running.empty()) return;
  std::string pids;
  for (const std::string& p : running) pids += (pids.empty() ? "" : ", ") + std::to_string(qdjobs::pid_of_identity(p));
  qd_output::qd_to_out_1('t', 0,
                         "\\\\n %% The servant work folder '" + folder.string() +
                             "' is in use by another run\\\\n   that is still running (process " + pids +
                             ").  [Let that run end first, or give this run another Solution file name.]");
  stops::stop(stops::routine{"MASTERSLAVEFILENAMES"}, errmes, "E-Servant folder in use by another run",
              error_class::user);
}

}  // namespace

// Goes from the name alone to what is on the disk, with the wait for other runs last, so that a
// bad name is refused without delay. Nothing on the disk is changed.
void check_servant_folder(std::string_view folder, std::string& errmes) {
  const fs::path p{std::string(rtrim(folder))};
  bool escapes = p.empty() || p.is_absolute();
  // Each part is tested, so "a/../b" is refused although it would end inside the current folder.
  for (const auto& part : p)
    if (part == ".." || part == ".") escapes = true;
  if (escapes) {
    qd_output::qd_to_out_1('t', 0,
                           "\\\\n %% The servant work folder '" + p.string() +
                               "'\\\\n   must be a folder name inside the current folder.");
    stops::stop(stops::routine{"MASTERSLAVEFILENAMES"}, errmes, "E-Servant folder outside the run's folder",
                error_class::user);
  }
  // Comes before the test for a plain file, so that the message can tell which input of the run
  // the name belongs to.
  if (const run_inputs::input_file* in = run_inputs::read_file_named(p.string())) {
    qd_output::qd_to_out_1(
        't', 0, "\\\\n %% The servant work folder '" + p.string() + "' is the " + in->role + " of this run.");
    stops::stop(stops::routine{"MASTERSLAVEFILENAMES"}, errmes, "E-Servant folder is an input file", error_class::user);
  }
  std::error_code ec;
  if (fs::exists(p, ec) && !fs::is_directory(p, ec)) {
    qd_output::qd_to_out_1('t', 0, "\\\\n %% The servant work folder '" + p.string() + "' is a file.");
    stops::stop(stops::routine{"MASTERSLAVEFILENAMES"}, errmes, "E-Servant folder name is a file", error_class::user);
  }
  // A folder left by an earlier master is used again; any other folder is the user's.
  if (fs::is_directory(p, ec) && !fs::is_empty(p, ec) && !fs::exists(p / mslave::cmf_short, ec)) {
    qd_output::qd_to_out_1('t', 0,
                           "\\\\n %% The folder '" + p.string() +
                               "' exists and is not a servant work folder:\\\\n   its files are not touched.");
    stops::stop(stops::routine{"MASTERSLAVEFILENAMES"}, errmes, "E-Servant folder exists with other files",
                error_class::user);
  }
  // A folder that does not exist yet holds no exchange files to name a process, so only an
  // existing one is looked into.
  if (fs::is_directory(p, ec)) refuse_folder_in_use(p, errmes);
}

}  // namespace mslave_methods
