// Standard input of the test process replaced by a file, so the real terminal reader
// takes the user's answers from it.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/terminal_input.h"
#include "temp_dir.h"

namespace kopa_test {

// Writes `text` to the file `p` and makes it standard input; the terminal reader starts
// afresh on it. The caller keeps a copy of the original descriptor 0 to put back.
inline void feed_stdin(const std::string& p, const std::string& text) {
  write_file(p, text);
  const int fd = ::open(p.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0) << p;
  ::dup2(fd, 0);
  ::close(fd);
  terminal_input::reset_for_tests();
}

// Keeps the process's standard input for its scope and then puts it back, the terminal
// reader afresh on it.
class saved_stdin {
 public:
  saved_stdin() : fd_(::dup(0)) {}
  ~saved_stdin() {
    ::dup2(fd_, 0);
    ::close(fd_);
    terminal_input::reset_for_tests();
  }
  saved_stdin(const saved_stdin&) = delete;
  saved_stdin& operator=(const saved_stdin&) = delete;

 private:
  int fd_;
};

}  // namespace kopa_test
