// Fixture of the input-reading tests: standard input of the process is replaced by a
// file (or a pseudo-terminal) holding the user's lines, so the real readers run.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "core/qdrcon.h"
#include "files/terminal_input.h"

#include "files_fixture.h"
#include "../support/stdin_feed.h"

class InputTest : public FilesTest {
 protected:
  int saved_stdin = -1;

  void SetUp() override {
    FilesTest::SetUp();
    saved_stdin = ::dup(0);
    std::string e;
    std::string none;
    int32_t a = 0, b = 0, c = 0;
    qdstil("b", 'n', none, a, b, c, e);
  }
  void TearDown() override {
    ::dup2(saved_stdin, 0);
    ::close(saved_stdin);
    FilesTest::TearDown();
  }
  // Standard input now reads `text`.
  void feed(const std::string& text) { kopa_test::feed_stdin(path("stdin.txt"), text); }
  void recovery(bool on) { qdsrec(on, errmes); }
  // Opens a file for writing on a new unit and stores the answers in it.
  int32_t store_inputs(const std::string& name) {
    bool ok = false;
    const int32_t u = new_unit();
    opflpn(u, path(name), "new", "formatted", ok, errmes);
    EXPECT_TRUE(ok);
    qdssif(true, u, errmes);
    return u;
  }
  // Runs fn, which must stop the run, and returns the exit code.
  static int stop_code(const std::function<void()>& fn, std::string* out = nullptr) {
    int code = -1;
    unit_io::terminal_flush();
    ::testing::internal::CaptureStdout();
    try {
      fn();
    } catch (const run_stop& s) {
      code = s.exit_code;
    }
    qdsstp(false);
    unit_io::terminal_flush();
    const std::string o = ::testing::internal::GetCapturedStdout();
    if (out) *out = o;
    EXPECT_NE(code, -1) << "no stop; output: " << o;
    return code;
  }
};
