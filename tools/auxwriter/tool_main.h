// The frame of the tools' main programs: the run-control defaults, the work, the terminal
// flushed, and a stop or an exception turned into one line on standard error and an exit
// code.
#pragma once
#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/qdrcon.h"
#include "core/run_stop.h"
#include "core/unit_io.h"

namespace auxwriter {

// Runs `work` for the tool `tool`, which writes `writes` (for the stop message); an
// exception's message follows `subject` (the input named, or empty). Returns the exit code.
inline int run_tool(const std::string& tool, const std::string& writes, const std::string& subject,
                    const std::function<void()>& work) {
  try {
    qdrcon_startup_defaults(0);
    work();
    unit_io::terminal_flush();
  } catch (const run_stop& s) {
    unit_io::terminal_flush();
    std::cerr << tool << ": stopped writing " << writes << " (exit code " << s.exit_code << ")\n";
    return s.exit_code == 0 ? 1 : s.exit_code;
  } catch (const std::exception& e) {
    unit_io::terminal_flush();
    std::cerr << tool << ": " << (subject.empty() ? "" : subject + ": ") << e.what() << "\n";
    return 1;
  }
  return 0;
}

// A whole-number option of a tool's command line: "--name value", the value from `least`
// to `most` in steps of `step` from `least`; `take` receives it.
struct number_option {
  long long least = 0, most = 0, step = 1;
  std::function<void(long long)> take;
  bool required = false;
};

// Reads a tool's command line: its options (each with its value) and, in `places`, from
// `fewest` to `most_places` other words. "-h" or "--help" prints `usage` on standard output
// and gives exit code 0; an unknown option (any other word that starts with '-'), an option
// without its value or with a bad one, a required option missing and a wrong number of other
// words print the reason, naming the option, and `usage` on standard error and give exit
// code 2. Returns no code when the command line is sound.
inline std::optional<int> read_command_line(int argc, char** argv, const std::string& tool, const std::string& usage,
                                            const std::map<std::string, number_option>& options, std::size_t fewest,
                                            std::size_t most_places, std::vector<std::string>& places) {
  const auto refuse = [&](const std::string& why) {
    std::cerr << tool << ": " << why << "\n" << usage << "\n";
    return std::optional<int>(2);
  };
  std::set<std::string> given;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "-h" || a == "--help") {
      std::cout << usage << "\n";
      return 0;
    }
    if (a.empty() || a[0] != '-') {
      places.push_back(a);
      continue;
    }
    const auto it = options.find(a);
    if (it == options.end()) return refuse("unknown option " + a);
    if (k + 1 >= argc) return refuse(a + " needs a value");
    const std::string value = argv[++k];
    const number_option& o = it->second;
    std::size_t used = 0;
    long long v = 0;
    try {
      v = std::stoll(value, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != value.size() || v < o.least || v > o.most || (v - o.least) % o.step != 0)
      return refuse(a + " " + value + ": the value must be a whole number from " + std::to_string(o.least) + " to " +
                    std::to_string(o.most) + (o.step > 1 ? " in steps of " + std::to_string(o.step) : ""));
    o.take(v);
    given.insert(a);
  }
  for (const auto& [name, o] : options)
    if (o.required && !given.contains(name)) return refuse(name + " is missing");
  if (places.size() < fewest || places.size() > most_places)
    return refuse("wrong number of file names (" + std::to_string(places.size()) + ")");
  return std::nullopt;
}

}  // namespace auxwriter
