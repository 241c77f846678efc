// Operating-system services through the standard library and /proc: file and folder tests, the
// program's path, pauses (replaceable by tests), memory, environment and installation folder.
#include "files/system_services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <climits>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "core/unit_io.h"

namespace fs = std::filesystem;

namespace qdjobs {

namespace {

// Trailing blanks are dropped because names may come from blank-padded fields; an all-blank name
// is looked up as a single blank. The error code overload keeps a failed lookup from throwing, and
// links are followed, so a link whose target is gone counts as not existing.
fs::file_status status_of(std::string_view name) {
  std::string_view n = fixed_field::rtrim(name);
  if (n.empty()) n = " ";
  std::error_code ec;
  return fs::status(fs::path(std::string(n)), ec);
}

// A name the system gave, with zero bytes as blanks, into a field.
void put_name(std::string& field, std::string name) {
  for (char& c : name)
    if (c == '\0') c = ' ';
  fixed_field::put_result(field, name);
}

}  // namespace

void qdfileexists(std::string_view thisfile, bool& knowresult, bool& fileexists, std::string&) {
  knowresult = true;
  const auto st = status_of(thisfile);
  // Whatever exists and is no folder counts as a file, devices and pipes included.
  fileexists = fs::exists(st) && !fs::is_directory(st);
}

void qddirexists(std::string_view thisdir, bool& knowresult, bool& direxists, std::string&) {
  knowresult = true;
  direxists = fs::is_directory(status_of(thisdir));
}

void qdgetprogrampathname(std::string& thisprogrampathname, bool& fullnamefoundok, bool& relativenamefoundok) {
  fullnamefoundok = false;
  relativenamefoundok = false;
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  // A failed read of the link gives an empty name, which takes the same path as a name that does
  // not fit.
  const std::string name = ec ? std::string() : p.string();
  const std::size_t room = thisprogrampathname.empty() ? 512 : thisprogrampathname.size();
  // A path is never cut: one of 13 characters for a field of 10 gives blanks and fullnamefoundok
  // false. The limit is 512 even when the field is longer.
  if (!name.empty() && name.size() <= std::min<std::size_t>(room, 512)) {
    put_name(thisprogrampathname, name);
    fullnamefoundok = true;
  } else {
    put_name(thisprogrampathname, "");
  }
}

void qdgetcurrentdirectory(std::string& currentdirectoryname, bool& foundok) {
  std::error_code ec;
  const fs::path p = fs::current_path(ec);
  const std::size_t room = currentdirectoryname.empty() ? 512 : currentdirectoryname.size();
  // Here a fixed field sets the limit alone, so a field of 1000 takes a folder name of 600
  // characters; only an empty string falls back to 512.
  foundok = !ec && !p.empty() && p.string().size() <= room;
  put_name(currentdirectoryname, foundok ? p.string() : std::string());
}

void real_sleep(int32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

sleep_function sleeper = &real_sleep;

namespace {
// The registered action puts real_sleep back, undoing any replacement of the sleeper.
const state_registry::registrar reg{state_registry::rank::files, "sleeper", [] { sleeper = &real_sleep; }};
}  // namespace

void qdsleep(int32_t waitmilliseconds) {
  // 1499 becomes 1 second and 1500 becomes 2; 0 or a negative wait gives 0 or less here and is
  // raised to 1 on the next line. The sleeper therefore receives whole thousands of milliseconds.
  const auto seconds = static_cast<int32_t>(std::lround(static_cast<float>(waitmilliseconds) / 1000.0f));
  (sleeper ? sleeper : &real_sleep)(std::max(1, seconds) * 1000);
}

std::string os_caption_from(const std::string& os_release_file) {
  std::string caption;
  std::ifstream in(os_release_file);
  std::string line;
  while (in && std::getline(in, line)) {
    // With start position 0, rfind matches only at the beginning of the line; 12 below is the
    // length of this key.
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    caption = line.substr(12);
    // The size test keeps a lone quote, which is both first and last character, from being taken
    // for a pair; size - 2 would then wrap around.
    if (caption.size() >= 2 && (caption.front() == '"' || caption.front() == '\'') &&
        caption.back() == caption.front()) {
      caption = caption.substr(1, caption.size() - 2);
    }
    break;
  }
  // A file that cannot be opened, a file without the key and a blank value all end here.
  if (fixed_field::is_blank(caption)) caption = "Unknwon/ Error retrieving info";
  // The cast keeps bytes above 127, as in UTF-8 names, from comparing as negative and being
  // blanked.
  for (char& c : caption)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  caption.resize(128, ' ');
  return caption;
}

std::string qdosversionwmic() { return os_caption_from("/etc/os-release"); }

int32_t getnumlogicalproc() {
  // sysconf gives -1 when it cannot tell; the result is then 1, so callers can divide by it.
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n < 1 ? 1 : static_cast<int32_t>(std::min<long>(n, INT32_MAX));
}

void mem_stat(memory_status& status) {
  // Cleared first, so that facts the system does not give read 0 instead of an earlier call's
  // values.
  status = memory_status{};
  struct sysinfo si {};
  if (::sysinfo(&si) == 0) {
    // sysinfo counts memory in blocks of mem_unit bytes. The counts below are widened to 64 bits
    // before the multiplication, so that large totals do not overflow.
    const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    status.total_physical = static_cast<uint64_t>(si.totalram) * unit;
    // A first estimate, which stands only if /proc/meminfo has no MemAvailable line.
    status.available_physical = static_cast<uint64_t>(si.freeram + si.bufferram) * unit;
    status.total_swap = static_cast<uint64_t>(si.totalswap) * unit;
    status.free_swap = static_cast<uint64_t>(si.freeswap) * unit;
  }
  // MemAvailable counts the page cache the kernel can give back as well.
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kb = 0;
  std::string unit_word;
  while (in >> key >> kb) {
    // Takes the rest of the line, with or without a unit word, so that the next key is read from
    // the start of a line. A value of 2048 kB is stored as 2097152 bytes.
    std::getline(in, unit_word);
    if (key == "MemAvailable:") {
      status.available_physical = kb * 1024;
      break;
    }
  }
}

void qdgetphysicalram(int32_t& physicalramreported) {
  memory_status m;
  mem_stat(m);
  // The minimum is taken in 64 bits before narrowing: 8 GiB is reported as 2147483647, not as a
  // wrapped number.
  physicalramreported = static_cast<int32_t>(std::min<uint64_t>(m.total_physical, INT32_MAX));
}

void qdgetenvwin32(std::string_view envtoget, std::string& envvalue, int32_t& lenenvvalue, bool& foundok) {
  foundok = false;
  // The copy also gives getenv the closing zero byte, which a string_view need not have.
  std::string name(fixed_field::rtrim(envtoget));
  const char* value = std::getenv(name.c_str());
  // Unlike qdgetenv, this keeps the value's trailing blanks and counts them in the length.
  const std::string_view v = value ? std::string_view(value) : std::string_view();
  const std::size_t room = envvalue.empty() ? 512 : envvalue.size();
  if (v.empty()) {
    // An empty result string becomes one blank, so that the length 1 reported below holds for it
    // too.
    envvalue.assign(envvalue.empty() ? 1 : envvalue.size(), ' ');
    lenenvvalue = 1;
    foundok = true;
  } else if (v.size() <= room) {
    fixed_field::put_result(envvalue, v);
    lenenvvalue = static_cast<int32_t>(v.size());
    foundok = true;
  } else {
    // Too long for the field: a lone "?".
    envvalue.assign(envvalue.empty() ? 1 : envvalue.size(), ' ');
    envvalue[0] = '?';
    lenenvvalue = 1;
  }
}

int32_t qdlaunchjob(std::string_view, std::string_view, int32_t, int32_t& threadhandle, int32_t& processhandle) {
  threadhandle = 0;
  processhandle = 0;
  return 0;
}

void qdisjobdone(int32_t, int32_t, int32_t, int32_t& exitcode, std::string&) { exitcode = 0; }

void ic_filename(std::string_view) {}

}  // namespace qdjobs

// qdcpmt reads this word into a field of seven and compares it with "windows", so on this system
// it prints nothing.
void qdwopsys(std::string& opsystem, std::string&) { fixed_field::put_result(opsystem, "unix   "); }

void qdgetenv(std::string_view envtoget, std::string& env, int32_t& lenv, std::string&) {
  std::string name(fixed_field::rtrim(envtoget));
  if (name.empty()) name.assign(1, ' ');
  const char* value = std::getenv(name.c_str());
  // Trimming comes before the test for empty, so a value of blanks alone counts as unset and gives
  // -1.
  const std::string_view v = value ? fixed_field::rtrim(value) : std::string_view();
  if (v.empty()) {
    fixed_field::put_result(env, "");
    lenv = -1;
    return;
  }
  // A fixed field keeps room for the quotes the value was held in: at most size - 2.
  std::string_view kept = v;
  // A field of 512 keeps at most 510 characters. lenv is the length after this cut, so it does not
  // tell the caller that the value was longer.
  if (!env.empty() && env.size() >= 2 && kept.size() > env.size() - 2) kept = kept.substr(0, env.size() - 2);
  fixed_field::put_result(env, kept);
  lenv = static_cast<int32_t>(kept.size());
}

void getqddir(std::string& env, int32_t& lenv, std::string& errmes) {
  qd_callinfo::trace_scope trace("GETQDDIR");
  // A fixed field must hold at least 512 characters; an empty string is accepted and grows as
  // needed.
  if (!env.empty() && env.size() < 512) {
    errmes = "E-ENV too short";
    termination::stop(termination::routine{"GETQDDIR"}, errmes, termination::error_class::program);
  }
  if (qdbas1_variables.envvalueqddirknown) {
    fixed_field::put_result(env, fixed_field::rtrim(qdbas1_variables.envvalueqddirasstring));
    const auto n = static_cast<int32_t>(fixed_field::rtrim(qdbas1_variables.envvalueqddirasstring).size());
    lenv = n < 1 ? 1 : n;
    return;
  }
  // Left empty so that qdgetenv returns the value whole, without the two places it holds back in a
  // fixed field.
  std::string value;
  qdgetenv("QDDIR", value, lenv, errmes);
  // No default installation folder on this system: an unset QDDIR leaves it unknown.
  if (lenv <= 0) value.clear();
  fixed_field::put_result(env, value);
  qdbas1_variables.envvalueqddirasstring = value;
  qdbas1_variables.envvalueqddirasstring.resize(512, ' ');
  // Set for an unset QDDIR as well: the environment is asked once, and later changes to it are not
  // seen.
  qdbas1_variables.envvalueqddirknown = true;
}

void qdpncd(std::string&) {
  qd_callinfo::trace_scope trace("QDPNCD");
  // Both results are reset before either lookup, so that a failed one leaves blanks and a false
  // flag, not the values of an earlier call.
  qdbas1_variables.currentdirectoryknown = false;
  qdbas1_variables.programfullpathnameknown = false;
  qdbas1_variables.currentdirectory.assign(512, ' ');
  qdbas1_variables.programfullpathname.assign(512, ' ');

  std::string dir(512, ' ');
  bool found = false;
  qdjobs::qdgetcurrentdirectory(dir, found);
  if (found) {
    qdbas1_variables.currentdirectoryknown = true;
    qdbas1_variables.currentdirectory = dir;
    qd_output::qd_to_out('t', 0, "\\\\n Current directory is: ", fixed_field::rtrim(dir), "\\\\n");
  } else {
    qd_output::qd_to_out('t', 0, "\\\\n Cannot find current directory.\\\\n");
  }
  std::string exe(512, ' ');
  bool full = false, relative = false;
  qdjobs::qdgetprogrampathname(exe, full, relative);
  if (!full) {
    qd_output::qd_to_out('t', 0, "\\\\n Cannot find full pathname of running EXE.");
    // The current folder stored above stays valid; only the program's path remains unknown.
    return;
  }
  qdbas1_variables.programfullpathnameknown = true;
  qdbas1_variables.programfullpathname = exe;
  qd_output::qd_to_out('t', 0, "\\\\n Full path name of running EXE is: ", fixed_field::rtrim(exe));
}

void qdeopsys(std::string&) {
  // The trimmed view points into a temporary string, which lives until this whole call has ended;
  // keeping the view in a variable would leave it dangling.
  qd_output::qd_to_out('t', 0, " Operating System is ", fixed_field::rtrim(qdjobs::qdosversionwmic()));
}

extern char** environ;

namespace qdjobs {

// pid stays 0 whenever nothing was started, which is how qdsyst tells failure. A started child
// must be reaped later by child_ended, end_child or a waitpid of the caller; until then it keeps
// its process id.
void spawn_child(std::span<const std::string> args, bool search_path, std::string_view output_file, int32_t& pid,
                 std::string& errmes) {
  pid = 0;
  if (args.empty() || args[0].empty()) {
    errmes = "E-No program to run";
    return;
  }
  const std::string& program = args[0];
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // posix_spawn takes pointers to non-const characters but does not change them. They point into
  // the caller's strings, so args must stay unchanged until the spawn returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // What the run has printed comes before what the program prints, and the files the run
  // writes hold what it wrote.
  unit_io::terminal_flush();
  unit_io::settle_writes();
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  const std::string out(output_file);
  // Standard output is opened on the file first and standard error then made a duplicate of it.
  // Both share one file position, so neither overwrites the other.
  if (!out.empty()) {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  pid_t child = 0;
  const int rc = search_path ? ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ)
                             : ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so the message uses rc and not errno.
  if (rc != 0) {
    errmes = "E-Could not start program " + program + ": " + std::strerror(rc);
    return;
  }
  pid = static_cast<int32_t>(child);
}

// Once this has reported the end, the child is reaped and its status is gone: asking again gives
// exitcode -1 and "an unknown status". Callers should stop at the first true.
void child_ended(int32_t pid, bool& ended, int32_t& exitcode, std::string& how) {
  ended = false;
  exitcode = 0;
  int status = 0;
  pid_t done = -1;
  do {
    done = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  } while (done == -1 && errno == EINTR);
  // 0 means that the child still runs; `how` is left as it was.
  if (done == 0) return;
  ended = true;
  if (done == -1) {
    exitcode = -1;
    how = std::string("an unknown status (") + std::strerror(errno) + ")";
  } else if (WIFSIGNALED(status)) {
    // SIGKILL (9) gives 137. A program may also exit with 137 itself, so only `how` tells the two
    // apart.
    exitcode = 128 + WTERMSIG(status);
    how = "signal " + std::to_string(WTERMSIG(status));
  } else {
    exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    how = "exit status " + std::to_string(exitcode);
  }
}

void end_child(int32_t pid, int32_t grace_ms, std::string& how) {
  bool ended = false;
  int32_t exitcode = 0;
  child_ended(pid, ended, exitcode, how);
  // Nothing is signalled once the child is reaped, since its id may then belong to another
  // process. Until it is reaped the id stays taken, so the signals below reach this child.
  if (ended) return;
  ::kill(static_cast<pid_t>(pid), SIGTERM);
  // Short polls of its own: qdsleep pauses whole seconds, which would stretch the grace
  // twentyfold and hold every stop a second a child.
  constexpr int32_t poll_ms = 50;
  // With a grace of 200 the child is checked at 0, 50, 100 and 150 ms, with a pause after each
  // check. A grace of 0 or less sends SIGKILL right after SIGTERM.
  for (int32_t waited = 0; waited < grace_ms; waited += poll_ms) {
    child_ended(pid, ended, exitcode, how);
    if (ended) return;
    // Called directly, not through `sleeper`, so a replaced sleeper does not shorten the grace.
    real_sleep(poll_ms);
  }
  // A killed process ends at once: it is reaped when the kernel has ended it.
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  // No time limit here: the loop goes on until the child is reaped, and `how` then tells its real
  // end, which may still be an exit during the last pause.
  for (child_ended(pid, ended, exitcode, how); !ended; child_ended(pid, ended, exitcode, how)) real_sleep(poll_ms);
}

namespace {

// The state letter and the start of process pid from /proc (its name, in brackets, may
// hold blanks and brackets: the fields after its last ')' are counted); false when it is
// not there.
bool stat_of(int64_t pid, char& state, uint64_t& start) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!in || !std::getline(in, line)) return false;
  // For "42 (a) b) S 1" the last bracket is the one before " S", so the first word read below is
  // the state.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  // Field 3 is the state, field 22 the start.
  for (int32_t n = 3; n <= 22 && fields >> field; ++n) {
    if (n == 3) state = field.empty() ? '?' : field[0];
    if (n == 22) return std::from_chars(field.data(), field.data() + field.size(), start).ec == std::errc{};
  }
  // Reached when the line has fewer than 22 fields; state may have been set by then, so callers
  // must look at the result first.
  return false;
}

std::string host_name() {
  char host[256] = {};
  // One byte less than the array is offered, so the last byte stays zero and the name is
  // terminated even if it was cut.
  if (::gethostname(host, sizeof host - 1) != 0) return "localhost";
  std::string h(host);
  // A colon separates the identity's fields.
  std::replace(h.begin(), h.end(), ':', '_');
  // The cut and the replaced colons do no harm to comparison, because process_identity and
  // state_of_process both take the name from here.
  return h.substr(0, 64);
}

struct identity_fields {
  std::string host;
  int64_t pid = 0;
  uint64_t start = 0;
};
// Splits from the right: "node1:4242:98765" has its last colon at 10 and the one before at 5,
// giving host "node1", pid 4242 and start 98765. An empty host, a pid of 0 or less, or a number
// that does not parse gives no identity.
std::optional<identity_fields> fields_of(std::string_view identity) {
  const size_t b = identity.rfind(':');
  // Testing b for 0 also keeps b - 1 below from wrapping around.
  if (b == std::string_view::npos || b == 0) return std::nullopt;
  const size_t a = identity.rfind(':', b - 1);
  if (a == std::string_view::npos || a == 0) return std::nullopt;
  identity_fields f;
  f.host = std::string(identity.substr(0, a));
  const std::string_view pid = identity.substr(a + 1, b - a - 1), start = identity.substr(b + 1);
  if (std::from_chars(pid.data(), pid.data() + pid.size(), f.pid).ec != std::errc{} || f.pid <= 0 ||
      std::from_chars(start.data(), start.data() + start.size(), f.start).ec != std::errc{})
    return std::nullopt;
  return f;
}

}  // namespace

std::string process_identity() {
  const int64_t pid = ::getpid();
  char state = ' ';
  uint64_t start = 0;
  stat_of(pid, state, start);
  return host_name() + ":" + std::to_string(pid) + ":" + std::to_string(start);
}

process_state state_of_process(std::string_view identity) {
  const std::optional<identity_fields> f = fields_of(identity);
  // /proc shows this host's processes only, so a pid from elsewhere must not be looked up here.
  if (!f || f->host != host_name()) return process_state::unknown;
  char state = ' ';
  uint64_t start = 0;
  // A pid found with another start time belongs to a later process, so the one named has ended. Z
  // is a process ended but not yet reaped, X a dead one.
  if (!stat_of(f->pid, state, start) || start != f->start || state == 'Z' || state == 'X') return process_state::ended;
  return process_state::running;
}

int32_t pid_of_identity(std::string_view identity) {
  const std::optional<identity_fields> f = fields_of(identity);
  // A pid too large for the result gives 0 instead of being narrowed into some other process's id.
  return f && f->pid <= INT32_MAX ? static_cast<int32_t>(f->pid) : 0;
}

}  // namespace qdjobs

void qdsyst(std::span<const std::string> args, std::string& errmes, std::string_view output_file) {
  int32_t pid = 0;
  qdjobs::spawn_child(args, false, output_file, pid, errmes);
  // spawn_child has already set errmes. Past this point args has a first entry, since an empty
  // list leaves pid 0.
  if (pid == 0) return;
  const std::string& program = args[0];
  int status = 0;
  pid_t done = -1;
  do {
    // Without WNOHANG this blocks until the child ends; a signal that interrupts the wait only
    // starts it again.
    done = ::waitpid(static_cast<pid_t>(pid), &status, 0);
  } while (done == -1 && errno == EINTR);
  if (done == -1) {
    errmes = "E-Could not wait for program " + program + ": " + std::strerror(errno);
  } else if (WIFSIGNALED(status)) {
    errmes = "E-Program " + program + " was ended by signal " + std::to_string(WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    // Exit status 0 matches none of these cases and leaves errmes as the caller passed it, so the
    // caller should clear it beforehand.
    errmes = "E-Program " + program + " ended with exit status " + std::to_string(WEXITSTATUS(status));
  }
}
