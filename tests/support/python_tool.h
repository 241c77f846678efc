// Runs a Python tool of the project (tools/*.py) as the tests' independent judge, and other
// programs the tests start.
#pragma once
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace kopa_test {

// Runs `program args...` (a path, or a name looked up on PATH) without a shell; its exit
// code (-1 when it could not run).
inline int run_program(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs `python3 args...` without a shell; its exit code (-1 when it could not run).
inline int run_python(const std::vector<std::string>& args) { return run_program("python3", args); }

// The independent check of header-array layouts; KOPA_TEST_DATA is <source>/tests/<area>/data.
inline std::string har_layout_checker() {
  return (std::filesystem::path(KOPA_TEST_DATA) / ".." / ".." / ".." / "tools" / "check_har_layout.py")
      .lexically_normal()
      .string();
}

}  // namespace kopa_test
