// A one-node Slurm cluster on this machine, for tests that run programs through `srun`.
//
// Constructing a `slurm_cluster` writes a munge key, a minimal slurm.conf and the daemons'
// state, spool, pid and log folders into a temporary folder of its own, and starts munged,
// slurmctld and slurmd (one node: this machine's host name, its online CPUs; free ports,
// the current user as SlurmUser and SlurmdUser, so that it runs as root and as any other
// user). It waits, with a bound, until the node is idle. Where the daemons cannot start
// (Slurm not installed, no permission, a daemon that stops at its start, a node that does
// not come up) `ready()` is false and `why_not()` says why; what had started is stopped
// again. The destructor stops exactly the daemons it started (by process id: SIGTERM,
// SIGKILL after a bound) and removes the folder, also when the test fails.
//
// A test:
//     kopa_test::slurm_cluster cluster;
//     if (!cluster.ready()) GTEST_SKIP() << cluster.why_not();
//     std::vector<std::string> settings = cluster.environment();  // SLURM_CONF=...
//     settings.push_back(cluster.launch_setting());   // KOPA_SERVANT_LAUNCH=<srun> --nodes=1 --ntasks=1
//     e2e::start_program(program, dir, args, "/dev/null", out, err, settings);
// `launch_words()` are the words to put before a program's argument vector to run it as
// a one-task job of the cluster (`srun` by its full path). Clusters in several test
// processes, and several in one test, run side by side: each has its own folder and ports.
#pragma once
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../e2e/run_kopa.h"
#include "spawn_program.h"
#include "temp_dir.h"

namespace kopa_test {

// The folder a cluster's folder goes in: the system's temporary folder, or /tmp when that
// name is too long for the addresses of the sockets under it (a socket's path has at most
// 107 characters).
inline std::filesystem::path short_temp_folder() {
  const std::filesystem::path t = std::filesystem::temp_directory_path();
  return t.string().size() <= 40 ? t : std::filesystem::path("/tmp");
}

class slurm_cluster {
 public:
  slurm_cluster() {
    start();
    if (!ready_) stop();
  }
  ~slurm_cluster() {
    stop();
    remove_test_dir(folder_);
  }
  slurm_cluster(const slurm_cluster&) = delete;
  slurm_cluster& operator=(const slurm_cluster&) = delete;

  bool ready() const { return ready_; }
  // Why the cluster is not ready (empty when it is).
  const std::string& why_not() const { return why_not_; }
  // The settings ("NAME=value") a program that calls srun or sinfo needs.
  std::vector<std::string> environment() const { return {"SLURM_CONF=" + conf().string()}; }
  // The words that run a program as a one-task job on the node.
  std::vector<std::string> launch_words() const { return {srun_.string(), "--nodes=1", "--ntasks=1"}; }
  // The launch words joined by blanks, and the setting that has servants launched with them.
  std::string launch_command() const {
    std::string s;
    for (const std::string& w : launch_words()) s += (s.empty() ? "" : " ") + w;
    return s;
  }
  std::string launch_setting() const { return "KOPA_SERVANT_LAUNCH=" + launch_command(); }
  const std::filesystem::path& folder() const { return folder_; }
  // The process ids of the running daemons (munged, slurmctld, slurmd), none once stopped.
  std::vector<pid_t> daemons() const {
    std::vector<pid_t> pids;
    for (const daemon& d : daemons_) pids.push_back(d.pid);
    return pids;
  }

  // Cancels the cluster's jobs that are left (a test that failed half-way), then stops the
  // daemons started here, the last started first; the folder stays until the destructor.
  void stop() {
    if (ready_) cancel_jobs();
    while (!daemons_.empty()) stop_last();
    ready_ = false;
  }

 private:
  struct daemon {
    std::string name;
    pid_t pid;
    std::optional<int> exit_code;  // once it has ended and been waited for
  };

  static constexpr std::chrono::milliseconds start_bound{30000}, stop_bound{10000};
  static constexpr int port_attempts = 3;

  std::filesystem::path folder_, srun_, sinfo_, scancel_, squeue_;
  std::string user_;
  std::vector<daemon> daemons_;
  bool ready_ = false;
  std::string why_not_;

  std::filesystem::path conf() const { return folder_ / "slurm.conf"; }
  std::filesystem::path log_of(const std::string& name) const { return folder_ / "log" / (name + ".log"); }

  // `name` on PATH or in the system folders, where the daemons are; empty when missing.
  static std::filesystem::path find_program(const std::string& name) {
    std::vector<std::string> dirs;
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string d; std::getline(path, d, ':');)
      if (!d.empty()) dirs.push_back(d);
    dirs.insert(dirs.end(), {"/usr/sbin", "/sbin", "/usr/local/sbin", "/usr/bin", "/usr/local/bin"});
    for (const std::string& d : dirs) {
      const std::filesystem::path p = std::filesystem::path(d) / name;
      std::error_code ec;
      if (std::filesystem::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
  }

  // Two TCP ports free on every address now; the sockets are held until both are chosen,
  // so that the two differ.
  static std::optional<std::pair<int, int>> free_ports() {
    int fds[2] = {-1, -1};
    int ports[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      fds[i] = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_ANY);
      socklen_t len = sizeof a;
      if (fds[i] >= 0 && bind(fds[i], reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
          getsockname(fds[i], reinterpret_cast<sockaddr*>(&a), &len) == 0)
        ports[i] = ntohs(a.sin_port);
    }
    for (const int fd : fds)
      if (fd >= 0) close(fd);
    if (ports[0] == 0 || ports[1] == 0) return std::nullopt;
    return std::pair{ports[0], ports[1]};
  }

  // The last line of a daemon's output (standard output, then error) that tells a failure
  // ("fatal", "error", "Error"), else its last line.
  std::string last_failure(const std::string& name) const {
    auto lines = read_lines(log_of(name));
    for (std::string& l : read_lines(log_of(name + "-stderr"))) lines.push_back(std::move(l));
    for (auto l = lines.rbegin(); l != lines.rend(); ++l)
      if (l->find("fatal") != std::string::npos || l->find("rror") != std::string::npos) return *l;
    return lines.empty() ? "(nothing in its log)" : lines.back();
  }

  bool fail(std::string why) {
    why_not_ = "no one-node Slurm cluster here: " + std::move(why);
    return false;
  }

  bool launch(const std::string& name, const std::filesystem::path& program, const std::vector<std::string>& args) {
    const pid_t pid =
        e2e::start_program(program, folder_, args, "/dev/null", log_of(name), log_of(name + "-stderr"), environment());
    if (pid == 0) return fail(program.string() + " could not be started");
    daemons_.push_back({name, pid, std::nullopt});
    return true;
  }

  // The first started daemon that has ended, as a reason; empty while all run.
  std::string ended_daemon() {
    for (daemon& d : daemons_) {
      if (!d.exit_code) d.exit_code = e2e::exit_code_if_ended(d.pid);
      if (d.exit_code)
        return d.name + " ended at its start (exit code " + std::to_string(*d.exit_code) + "): " +
               last_failure(d.name);
    }
    return {};
  }

  // Stops the last started daemon, unless it has ended and been waited for already (its
  // process id may then be another's).
  void stop_last() {
    const daemon& d = daemons_.back();
    if (!d.exit_code) {
      kill(d.pid, SIGTERM);
      e2e::wait_exit_code_within(d.pid, stop_bound);
    }
    daemons_.pop_back();
  }

  // What a client command of the cluster prints, without trailing blanks and newlines;
  // nothing when it fails or takes more than 10 s.
  std::optional<std::string> ask(const std::filesystem::path& client, const std::vector<std::string>& args) const {
    const auto out = folder_ / "log" / "client.out";
    const pid_t pid =
        e2e::start_program(client, folder_, args, "/dev/null", out, folder_ / "log" / "client.err", environment());
    if (pid == 0 || e2e::wait_exit_code_within(pid, std::chrono::seconds(10)) != 0) return std::nullopt;
    std::string s = read_file(out);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  // The node's state as sinfo gives it ("idle" once it takes jobs).
  std::string node_state() const { return ask(sinfo_, {"-h", "-N", "-o", "%t"}).value_or(""); }

  // Cancels every job of the cluster and waits, with a bound, until none is left, so that
  // no job's processes outlive the daemons.
  void cancel_jobs() const {
    if (ask(squeue_, {"-h", "-o", "%i"}).value_or("").empty()) return;
    ask(scancel_, {"--user=" + user_});
    const auto end = std::chrono::steady_clock::now() + stop_bound;
    while (std::chrono::steady_clock::now() < end && !ask(squeue_, {"-h", "-o", "%i"}).value_or("").empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  // Waits until the node is idle, a daemon ends or the bound passes.
  bool wait_until_idle(const std::string& host) {
    const auto end = std::chrono::steady_clock::now() + start_bound;
    std::string state;
    while (std::chrono::steady_clock::now() < end) {
      if (const std::string ended = ended_daemon(); !ended.empty()) return fail(ended);
      state = node_state();
      if (state == "idle") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return fail("node " + host + " not idle within " + std::to_string(start_bound.count() / 1000) +
                " s (sinfo: \"" + state + "\"); slurmd: " + last_failure("slurmd") +
                "; slurmctld: " + last_failure("slurmctld"));
  }

  void write_conf(const std::string& host, int ctld_port, int slurmd_port) const {
    const auto path_of = [&](const char* leaf) { return (folder_ / leaf).string(); };
    std::ofstream(folder_ / "plugstack.conf");
    std::ofstream(conf()) << "ClusterName=kopatest\n"
                          << "SlurmctldHost=" << host << "(127.0.0.1)\n"
                          << "SlurmUser=" << user_ << "\nSlurmdUser=" << user_ << "\n"
                          << "SlurmctldPort=" << ctld_port << "\nSlurmdPort=" << slurmd_port << "\n"
                          << "AuthType=auth/munge\nCredType=cred/munge\n"
                          << "AuthInfo=socket=" << path_of("munge/munge.socket") << "\n"
                          << "StateSaveLocation=" << path_of("state") << "\nSlurmdSpoolDir=" << path_of("spool") << "\n"
                          << "SlurmctldPidFile=" << path_of("run/slurmctld.pid") << "\n"
                          << "SlurmdPidFile=" << path_of("run/slurmd.pid") << "\n"
                          << "PlugStackConfig=" << path_of("plugstack.conf") << "\n"
                          << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
                          << "SwitchType=switch/none\nMpiDefault=none\n"
                          << "SchedulerType=sched/builtin\nSelectType=select/cons_tres\n"
                          << "SelectTypeParameters=CR_CPU\nJobAcctGatherType=jobacct_gather/none\n"
                          << "AccountingStorageType=accounting_storage/none\n"
                          << "ReturnToService=2\nSlurmdParameters=config_overrides\nKillWait=2\n"
                          << "NodeName=" << host << " NodeAddr=127.0.0.1 CPUs=" << sysconf(_SC_NPROCESSORS_ONLN)
                          << " State=UNKNOWN\n"
                          << "PartitionName=kopa Nodes=" << host << " Default=YES MaxTime=INFINITE State=UP\n";
  }

  // A random munge key, readable by its owner only, as munged demands.
  bool write_munge_key() {
    std::string key(1024, '\0');
    std::ifstream random("/dev/urandom", std::ios::binary);
    if (!random.read(key.data(), static_cast<std::streamsize>(key.size()))) return fail("/dev/urandom unreadable");
    const auto path = folder_ / "munge" / "munge.key";
    std::ofstream(path, std::ios::binary) << key;
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ec);
    return ec ? fail("munge key: " + ec.message()) : true;
  }

  bool start_munged(const std::filesystem::path& munged) {
    const auto socket = folder_ / "munge" / "munge.socket";
    if (socket.string().size() >= sizeof(sockaddr_un{}.sun_path))
      return fail("munge socket path too long: " + socket.string());
    if (!launch("munged", munged,
                {"-F", "--socket=" + socket.string(), "--key-file=" + (folder_ / "munge" / "munge.key").string(),
                 "--pid-file=" + (folder_ / "run" / "munged.pid").string(),
                 "--seed-file=" + (folder_ / "munge" / "munged.seed").string()}))
      return false;
    const auto end = std::chrono::steady_clock::now() + start_bound;
    while (std::chrono::steady_clock::now() < end) {
      std::error_code ec;
      if (std::filesystem::is_socket(socket, ec)) return true;
      if (const std::string ended = ended_daemon(); !ended.empty()) return fail(ended);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fail("munged made no socket within " + std::to_string(start_bound.count() / 1000) + " s");
  }

  // slurmctld and slurmd on fresh ports until the node is idle; a port taken between its
  // choice and the daemon's start is chosen again.
  bool start_slurm(const std::string& host, const std::filesystem::path& slurmctld,
                   const std::filesystem::path& slurmd) {
    for (int attempt = 1;; ++attempt) {
      const auto ports = free_ports();
      if (!ports) return fail("no free TCP port");
      write_conf(host, ports->first, ports->second);
      if (!launch("slurmctld", slurmctld, {"-D", "-f", conf().string()}) ||
          !launch("slurmd", slurmd, {"-D", "-f", conf().string(), "-N", host}))
        return false;
      if (wait_until_idle(host)) return true;
      if (attempt == port_attempts || why_not_.find("Address already in use") == std::string::npos) return false;
      // Stop the two Slurm daemons, keep munged.
      stop_last();
      stop_last();
      why_not_.clear();
    }
  }

  void start() {
    const std::filesystem::path munged = find_program("munged"), slurmctld = find_program("slurmctld"),
                                slurmd = find_program("slurmd");
    srun_ = find_program("srun");
    sinfo_ = find_program("sinfo");
    scancel_ = find_program("scancel");
    squeue_ = find_program("squeue");
    for (const auto& [name, p] : {std::pair{"munged", munged}, {"slurmctld", slurmctld}, {"slurmd", slurmd},
                                  {"srun", srun_}, {"sinfo", sinfo_}, {"scancel", scancel_}, {"squeue", squeue_}})
      if (p.empty()) {
        fail(std::string(name) + " not found (scripts/install_deps.sh installs slurm-wlm and munge)");
        return;
      }
    if (srun_.string().find(' ') != std::string::npos) {
      fail("the path of srun has a blank: " + srun_.string());
      return;
    }
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
      fail("no host name");
      return;
    }
    std::string host = name;
    host = host.substr(0, host.find('.'));
    const passwd* pw = getpwuid(geteuid());
    if (pw == nullptr) {
      fail("the current user has no name");
      return;
    }
    user_ = pw->pw_name;

    // A short folder name: the munge socket's path must fit a socket address.
    static int clusters = 0;
    try {
      folder_ = e2e::fresh_dir("slurm" + std::to_string(++clusters), short_temp_folder());
    } catch (const std::filesystem::filesystem_error& e) {
      fail(e.what());
      return;
    }
    // munged refuses folders that others may write into, and a socket folder that others
    // cannot enter, whatever the umask.
    const auto open_folder = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                             std::filesystem::perms::others_exec;
    for (const char* sub : {"", "munge", "state", "spool", "run", "log"}) {
      std::error_code ec;
      std::filesystem::create_directories(folder_ / sub, ec);
      if (!ec) std::filesystem::permissions(folder_ / sub, open_folder, ec);
      if (ec) {
        fail("folder " + (folder_ / sub).string() + ": " + ec.message());
        return;
      }
    }
    ready_ = write_munge_key() && start_munged(munged) && start_slurm(host, slurmctld, slurmd);
  }
};

}  // namespace kopa_test
