// The one-node Slurm cluster of the tests (tests/support/slurm_cluster.h): it starts, runs
// the sage program as a job through srun (its output files appear, its exit code comes
// back through srun, as does the signal that ends a job), runs beside another cluster,
// stops exactly its daemons, cancels the jobs left and leaves nothing behind; where its
// daemons cannot start it says why.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../e2e/run_kopa.h"
#include "../support/slurm_cluster.h"
#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

bool process_exists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

struct job_result {
  std::optional<int> exit_code;  // nothing when it did not end within its bound
  std::string out, err;
};

// Starts `program args` in dir as a job of the cluster (srun's process id, 0 when it
// could not start), with the cluster's settings and `settings`; srun's output goes to
// job.out and job.err in dir.
pid_t start_job(const kopa_test::slurm_cluster& cluster, const fs::path& dir, const std::string& program,
                const std::vector<std::string>& args, std::vector<std::string> settings = {}) {
  std::vector<std::string> words = cluster.launch_words();
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  for (const std::string& s : cluster.environment()) settings.push_back(s);
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  return e2e::start_program(words.front(), dir, rest, "/dev/null", dir / "job.out", dir / "job.err", settings);
}

// Runs a job (as start_job) to its end.
job_result run_job(const kopa_test::slurm_cluster& cluster, const fs::path& dir, const std::string& program,
                   const std::vector<std::string>& args, std::vector<std::string> settings = {}) {
  const pid_t pid = start_job(cluster, dir, program, args, std::move(settings));
  job_result r;
  if (pid != 0) r.exit_code = e2e::wait_exit_code_within(pid, seconds(60));
  r.out = kopa_test::read_file(dir / "job.out");
  r.err = kopa_test::read_file(dir / "job.err");
  return r;
}

// A sage Command file run through srun in a folder with the example data: the run's exit
// code reaches the caller through srun, and the files of a complete run appear in the
// folder the job ran in. Then the cluster stops its daemons, and its folder goes with it.
TEST(SlurmCluster, RunsSageAsAJobAndStopsItsDaemons) {
  const e2e::scratch_dir scratch("slurm_job");
  const fs::path& dir = scratch.path;
  fs::path cluster_folder;
  std::vector<pid_t> pids;
  {
    kopa_test::slurm_cluster cluster;
    if (!cluster.ready()) GTEST_SKIP() << cluster.why_not();
    cluster_folder = cluster.folder();
    pids = cluster.daemons();
    EXPECT_EQ(pids.size(), 3u);
    EXPECT_EQ(cluster.launch_setting(), "KOPA_SERVANT_LAUNCH=" + cluster.launch_words()[0] + " --nodes=1 --ntasks=1");

    const fs::path sage_models = e2e::source_root() / "models" / "sage";
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "temp");
    fs::copy_file(sage_models / "johansen.cmf", dir / "johansen.cmf");
    fs::copy_file(sage_models / "data" / "basedata.har", dir / "data" / "basedata.har");
    struct job_case {
      const char* command_file;
      int exit_code;
      std::vector<std::string> files;  // what the run leaves in its folder
    };
    for (const job_case& c : {job_case{"johansen.cmf", 0,
                                       {"johansen.sl4", "johansen.upd", "johansen.slc", "johansen_summary.har",
                                        "johansen.log"}},
                              job_case{"missing.cmf", 1, {}}}) {
      SCOPED_TRACE(c.command_file);
      const job_result r =
          run_job(cluster, dir, SAGE_BINARY, {"-cmf", c.command_file}, {"TEMP=" + (dir / "temp").string()});
      ASSERT_TRUE(r.exit_code.has_value()) << "the job did not end within 60 s\n" << r.out << r.err;
      EXPECT_EQ(*r.exit_code, c.exit_code) << r.out << r.err;
      if (c.exit_code == 0) {
        EXPECT_NE(r.out.find(" (The program has completed without error.)"), std::string::npos) << r.out;
      }
      for (const std::string& f : c.files) EXPECT_TRUE(fs::is_regular_file(dir / f)) << f;
    }

    cluster.stop();
    EXPECT_TRUE(cluster.daemons().empty());
    for (const pid_t pid : pids) EXPECT_FALSE(process_exists(pid)) << pid;
  }
  EXPECT_FALSE(fs::exists(cluster_folder)) << cluster_folder;
}

// Two clusters at once each run their own jobs (their folders and ports differ), and one
// that stops leaves the other running.
TEST(SlurmCluster, RunsBesideAnotherCluster) {
  const e2e::scratch_dir scratch("slurm_two");
  const fs::path& dir = scratch.path;
  auto first = std::make_unique<kopa_test::slurm_cluster>();
  kopa_test::slurm_cluster second;
  if (!first->ready() || !second.ready()) GTEST_SKIP() << first->why_not() << second.why_not();
  EXPECT_NE(first->folder(), second.folder());
  EXPECT_NE(kopa_test::read_file(first->folder() / "slurm.conf"), kopa_test::read_file(second.folder() / "slurm.conf"));
  const auto job_id = [&](const kopa_test::slurm_cluster& c) {
    const job_result r = run_job(c, dir, "printenv", {"SLURM_JOB_ID", "SLURM_CONF"});
    EXPECT_EQ(r.exit_code, std::optional<int>(0)) << r.out << r.err;
    return r.out;
  };
  const std::string conf_of_first = (first->folder() / "slurm.conf").string(),
                    conf_of_second = (second.folder() / "slurm.conf").string();
  EXPECT_EQ(job_id(*first), "1\n" + conf_of_first + "\n");
  EXPECT_EQ(job_id(second), "1\n" + conf_of_second + "\n");
  const std::vector<pid_t> pids = first->daemons();
  first.reset();
  for (const pid_t pid : pids) EXPECT_FALSE(process_exists(pid)) << pid;
  EXPECT_EQ(second.daemons().size(), 3u);
  for (const pid_t pid : second.daemons()) EXPECT_TRUE(process_exists(pid)) << pid;
  EXPECT_EQ(job_id(second), "2\n" + conf_of_second + "\n");
}

// The live processes named `name` (as /proc gives it) whose environment holds `setting`.
std::vector<pid_t> processes_of(const std::string& name, const std::string& setting) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string leaf = e.path().filename().string();
    if (leaf.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (name) state ..."
    const std::string stat = kopa_test::read_file(e.path() / "stat");
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size()) continue;
    if (stat.substr(open + 1, close - open - 1) == name && stat[close + 2] != 'Z' &&
        kopa_test::read_file(e.path() / "environ").find(setting + '\0') != std::string::npos)
      pids.push_back(std::stoi(leaf));
  }
  return pids;
}

// The processes of a job's `sleep` task once it runs (bound 30 s).
std::vector<pid_t> running_task(const std::string& setting) {
  const auto end = std::chrono::steady_clock::now() + seconds(30);
  while (processes_of("sleep", setting).empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return processes_of("sleep", setting);
}

// A job whose task a signal ends ends its srun at once with 128 + the signal, as a program
// that died does.
TEST(SlurmCluster, GivesBackTheSignalThatEndedAJob) {
  const e2e::scratch_dir scratch("slurm_signal");
  kopa_test::slurm_cluster cluster;
  if (!cluster.ready()) GTEST_SKIP() << cluster.why_not();
  const pid_t srun = start_job(cluster, scratch.path, "sleep", {"300"});
  ASSERT_NE(srun, 0);
  const std::vector<pid_t> task = running_task(cluster.environment()[0]);
  ASSERT_EQ(task.size(), 1u) << kopa_test::read_file(scratch.path / "job.err");
  kill(task[0], SIGKILL);
  EXPECT_EQ(e2e::wait_exit_code_within(srun, seconds(10)), std::optional<int>(128 + SIGKILL))
      << kopa_test::read_file(scratch.path / "job.err");
}

// A job still running when the cluster stops (a test that failed half-way) is cancelled:
// its srun ends, and none of its processes outlives the cluster.
TEST(SlurmCluster, CancelsLeftJobsWhenItStops) {
  const e2e::scratch_dir scratch("slurm_left");
  pid_t srun = 0;
  std::string setting;
  {
    kopa_test::slurm_cluster cluster;
    if (!cluster.ready()) GTEST_SKIP() << cluster.why_not();
    setting = cluster.environment()[0];
    srun = start_job(cluster, scratch.path, "sleep", {"300"});
    ASSERT_NE(srun, 0);
    ASSERT_EQ(running_task(setting).size(), 1u) << kopa_test::read_file(scratch.path / "job.err");
  }
  EXPECT_TRUE(e2e::wait_exit_code_within(srun, seconds(10)).has_value()) << "srun still waits for its job";
  EXPECT_TRUE(processes_of("sleep", setting).empty());
  EXPECT_TRUE(processes_of("slurmstepd", setting).empty());
}

// munged refuses to work in a folder that others may write into: the cluster is not
// ready, says which daemon stopped and why, and leaves no daemon and no folder behind.
TEST(SlurmCluster, SaysWhyWhenADaemonCannotStart) {
  const e2e::scratch_dir scratch("slurm_unsafe", kopa_test::short_temp_folder());
  const fs::path& unsafe = scratch.path;
  fs::permissions(unsafe, fs::perms::all);
  const char* old = std::getenv("TMPDIR");
  const std::optional<std::string> old_tmpdir = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("TMPDIR", unsafe.c_str(), 1);
  std::string why;
  fs::path folder;
  {
    kopa_test::slurm_cluster cluster;
    if (old_tmpdir) setenv("TMPDIR", old_tmpdir->c_str(), 1);
    else unsetenv("TMPDIR");
    EXPECT_FALSE(cluster.ready());
    EXPECT_TRUE(cluster.daemons().empty());
    why = cluster.why_not();
    folder = cluster.folder();
  }
  RecordProperty("reason", why);
  EXPECT_NE(why.find("no one-node Slurm cluster here: "), std::string::npos) << why;
  if (why.find("not found") == std::string::npos) {  // Slurm installed: munged tells its reason
    EXPECT_NE(why.find("munged ended at its start (exit code "), std::string::npos) << why;
  }
  if (!folder.empty()) {
    EXPECT_FALSE(fs::exists(folder)) << folder;
  }
}

}  // namespace
