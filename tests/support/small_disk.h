// A program run with a small disk of its own: a memory file system of a given size mounted
// at a folder in a mount namespace of the run's own, which no other process sees and which
// goes with the run. It needs a user namespace, which the system may refuse: then nothing
// runs and the exit code is small_disk::refused.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "spawn_program.h"

namespace small_disk {

constexpr int refused = 125;

struct run_result {
  int exit_code = refused;
  std::string out, err;
  std::vector<std::string> left;  // the files left on the disk when the run ended
};

namespace detail {

inline bool put(const char* file, const std::string& text) {
  const int fd = ::open(file, O_WRONLY);
  const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) ::close(fd);
  return ok;
}

// Writes the names on the disk (but "fill") to `listing`, one a line, with system calls
// only: the child of a process with threads may not allocate.
inline void list_disk(const char* disk, const char* listing) {
  const int d = ::open(disk, O_RDONLY | O_DIRECTORY);
  const int out = ::open(listing, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (d < 0 || out < 0) return;
  alignas(8) static char buf[8192];
  for (long n; (n = syscall(SYS_getdents64, d, buf, sizeof buf)) > 0;) {
    for (long at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + at);
      const char* name = e->d_name;
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && std::strcmp(name, "fill") != 0) {
        ::write(out, name, std::strlen(name));
        ::write(out, "\n", 1);
      }
      at += e->d_reclen;
    }
  }
  ::close(d);
  ::close(out);
}

inline std::string slurp(const std::filesystem::path& p) {
  std::string s;
  if (FILE* f = std::fopen(p.c_str(), "rb")) {
    char b[4096];
    for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) s.append(b, n);
    std::fclose(f);
  }
  return s;
}

}  // namespace detail

// Runs `program` with `args` in `dir`, standard output and error into dir/stdout.txt and
// dir/stderr.txt, with a disk of `size` bytes at `disk` (an empty folder) of which `fill`
// bytes are taken first; `settings` ("NAME=value") join the environment.
inline run_result run(const std::filesystem::path& program, const std::filesystem::path& dir,
                      const std::filesystem::path& disk, const std::vector<std::string>& args, size_t size,
                      size_t fill = 0, const std::vector<std::string>& settings = {}) {
  // Everything the child needs is made before it is started.
  const std::string options = "size=" + std::to_string(size);
  const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
  const std::string listing = (dir / "disk-left.txt").string(), filler = (disk / "fill").string();
  const std::string uid_map = std::to_string(getuid()) + " " + std::to_string(getuid()) + " 1";
  const std::string gid_map = std::to_string(getgid()) + " " + std::to_string(getgid()) + " 1";
  std::vector<std::string> argv_s{program.string()};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv = e2e::c_vector(argv_s);
  std::vector<std::string> env_s = e2e::environment_with(settings);
  std::vector<char*> envp = e2e::c_vector(env_s);
  std::filesystem::remove(listing);
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !detail::put("/proc/self/setgroups", "deny") ||
        !detail::put("/proc/self/uid_map", uid_map) || !detail::put("/proc/self/gid_map", gid_map) ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()) != 0)
      _exit(refused);
    if (fill > 0) {
      const int f = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
      static const char zeros[4096] = {};
      for (size_t left = fill; f >= 0 && left > 0;) {
        const ssize_t w = ::write(f, zeros, left < sizeof zeros ? left : sizeof zeros);
        if (w <= 0) break;
        left -= static_cast<size_t>(w);
      }
      if (f >= 0) ::close(f);
    }
    const pid_t run_pid = fork();
    if (run_pid == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (chdir(dir.c_str()) != 0 || in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
        _exit(127);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    int status = 0;
    if (run_pid < 0 || waitpid(run_pid, &status, 0) != run_pid) _exit(126);
    detail::list_disk(disk.c_str(), listing.c_str());
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  run_result r;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = detail::slurp(out);
  r.err = detail::slurp(err);
  const std::string names = detail::slurp(listing);
  for (size_t at = 0, nl; (nl = names.find('\n', at)) != std::string::npos; at = nl + 1)
    r.left.push_back(names.substr(at, nl - at));
  return r;
}

}  // namespace small_disk
