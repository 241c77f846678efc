// The frame of the tools' main programs: the run-control defaults, the work, the terminal
// flushed, and a stop or an exception turned into one line on standard error and an exit
// code.
#pragma once
#include <exception>
#include <functional>
#include <iostream>
#include <map>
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

// A tool's command line: options "--name value" with whole-number values, each handed to
// its entry of `options`, and the other words in `places`. False on an unknown option, an
// option without its value or a value that is not a whole number.
inline bool read_command_line(int argc, char** argv,
                              const std::map<std::string, std::function<void(long long)>>& options,
                              std::vector<std::string>& places) {
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const auto it = options.find(a);
    if (it != options.end() && k + 1 < argc) {
      const std::string value = argv[++k];
      std::size_t used = 0;
      long long v = 0;
      try {
        v = std::stoll(value, &used);
      } catch (const std::exception&) {
        return false;
      }
      if (used != value.size()) return false;
      it->second(v);
    } else if (a.rfind("--", 0) != 0) {
      places.push_back(a);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace auxwriter
