// Starting a program with an argument vector (no shell) in a folder of its own, its
// standard streams from and into files, and waiting for its exit code: for the end-to-end
// tests and the benchmarks that run the real programs.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// This process's environment with `settings` ("NAME=value") replacing or joining its
// entries.
inline std::vector<std::string> environment_with(const std::vector<std::string>& settings) {
  std::vector<std::string> env_s(settings);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    const auto named = [&](const std::string& s) { return v.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0; };
    if (std::none_of(settings.begin(), settings.end(), named)) env_s.push_back(v);
  }
  return env_s;
}

// Pointers to the strings, ended by a null pointer, as argument and environment vectors
// are given to a new program.
inline std::vector<char*> c_vector(std::vector<std::string>& strings) {
  std::vector<char*> v;
  for (auto& a : strings) v.push_back(a.data());
  v.push_back(nullptr);
  return v;
}

// Starts `program` in dir with standard input from `input` and standard output and error
// into the files given; returns its process id, 0 when it could not start. `settings`
// ("NAME=value") replace or join the entries of this process's environment.
inline pid_t start_program(const std::filesystem::path& program, const std::filesystem::path& dir,
                           const std::vector<std::string>& args, const std::filesystem::path& input,
                           const std::filesystem::path& out_path, const std::filesystem::path& err_path,
                           const std::vector<std::string>& settings = {}) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  std::vector<std::string> argv_s{program.string()};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv = c_vector(argv_s);
  std::vector<std::string> env_s = environment_with(settings);
  std::vector<char*> envp = c_vector(env_s);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The exit code of a started program once it ends (128 + the signal that ended it), and
// with `use` the resources it used.
inline int wait_exit_code(pid_t pid, rusage* use = nullptr) {
  int status = 0;
  wait4(pid, &status, 0, use);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The exit code of a started program that has ended (as wait_exit_code), nothing while it
// runs. A program already waited for counts as ended, with exit code -1.
inline std::optional<int> exit_code_if_ended(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == 0) return std::nullopt;
  if (r != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The exit code of a started program that ends within `limit`; one that does not is
// killed (SIGKILL) and waited for, and gives nothing.
inline std::optional<int> wait_exit_code_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (const auto code = exit_code_if_ended(pid)) return code;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
  }
  return std::nullopt;
}

}  // namespace e2e
