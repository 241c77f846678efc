// Capture of what a call writes on the terminal; our terminal buffer is flushed before
// and after, so the capture holds exactly the call's output.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/unit_io.h"

namespace kopa_test {

// Runs f and returns what it wrote on standard output. An exception ends the capture
// and goes on to the caller.
template <typename F>
std::string stdout_of(F&& f) {
  unit_io::terminal_flush();
  testing::internal::CaptureStdout();
  try {
    std::forward<F>(f)();
  } catch (...) {
    unit_io::terminal_flush();
    testing::internal::GetCapturedStdout();
    throw;
  }
  unit_io::terminal_flush();
  return testing::internal::GetCapturedStdout();
}

// The lines of a text; a last line without its newline counts.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kopa_test
