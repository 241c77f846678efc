// Observing stops: every stop ends by throwing run_stop, which these catch.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/run_stop.h"
#include "core/unit_io.h"

namespace kopa_test {

// How a call ended and what it wrote.
struct outcome {
  bool stopped = false;
  int exit_code = -1;              // the stop's exit code
  std::string text;                // the stop's text
  std::string out;                 // standard output
  std::string err;                 // standard error
  std::vector<std::string> lines;  // standard output by line
};

// Runs f with standard output and error captured; records the stop that ends it, if any.
template <typename F>
outcome run_captured(F&& f) {
  outcome r;
  unit_io::terminal_flush();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    std::forward<F>(f)();
  } catch (const run_stop& s) {
    r.stopped = true;
    r.exit_code = s.exit_code;
    r.text = s.text;
  }
  unit_io::terminal_flush();
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  r.lines = split_lines(r.out);
  return r;
}

// As run_captured, for an f that must end the run.
template <typename F>
outcome expect_captured_stop(F&& f) {
  outcome r = run_captured(std::forward<F>(f));
  if (!r.stopped) ADD_FAILURE() << "expected the run to stop; output: " << r.out;
  return r;
}

// Runs f; returns the stop that ended it, or none.
template <typename F>
std::optional<run_stop> stop_of(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const run_stop& s) {
    return s;
  }
  return std::nullopt;
}

// Runs f, which must end the run; returns the stop.
template <typename F>
run_stop expect_stop(F&& f) {
  if (auto s = stop_of(std::forward<F>(f))) return *s;
  ADD_FAILURE() << "expected the run to stop";
  return run_stop(-1, "");
}

// Index of the first output line equal to `line` at or after `from`, or -1.
inline int line_index(const outcome& r, const std::string& line, int from = 0) {
  for (int i = from; i < static_cast<int>(r.lines.size()); ++i)
    if (r.lines[i] == line) return i;
  return -1;
}

// Number of output lines equal to `line`.
inline int count_lines(const outcome& r, const std::string& line) {
  int n = 0;
  for (const auto& l : r.lines) n += l == line;
  return n;
}

}  // namespace kopa_test
