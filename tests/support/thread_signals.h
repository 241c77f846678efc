// The signals a thread of this process blocks, read from /proc by the thread's name.
#pragma once
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace test_support {

// The "SigBlk" mask of the first thread named `name`, or nullopt when there is none.
inline std::optional<unsigned long long> blocked_signals_of(const std::string& name) {
  namespace fs = std::filesystem;
  const auto text = [](const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
    std::string comm = text(task.path() / "comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm != name) continue;
    std::istringstream status(text(task.path() / "status"));
    for (std::string l; std::getline(status, l);)
      if (l.rfind("SigBlk:", 0) == 0) return std::stoull(l.substr(7), nullptr, 16);
  }
  return std::nullopt;
}

// Whether a mask holds the run's signals (SIGINT, SIGTERM, SIGHUP).
inline bool holds_the_runs_signals(unsigned long long mask) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP})
    if ((mask & (1ULL << (sig - 1))) == 0) return false;
  return true;
}

}  // namespace test_support
