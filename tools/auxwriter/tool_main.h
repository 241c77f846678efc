// The frame of the tools' main programs: the run-control defaults, the work, the terminal
// flushed, and a stop or an exception turned into one line on standard error and an exit
// code.
#pragma once
#include <exception>
#include <functional>
#include <iostream>
#include <string>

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

}  // namespace auxwriter
