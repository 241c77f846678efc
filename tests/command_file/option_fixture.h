// Fixture of the option tests: the Command-file fixture with fresh run settings, and
// standard input replaced by a file of the user's answers where a test needs them.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "cmf_fixture.h"
#include "../support/stdin_feed.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "files/terminal_input.h"

class OptionTest : public CmfTest {
 protected:
  int saved_stdin = -1;

  void SetUp() override {
    CmfTest::SetUp();
    saved_stdin = ::dup(0);
    reset_input();
  }
  void TearDown() override {
    ::dup2(saved_stdin, 0);
    ::close(saved_stdin);
    CmfTest::TearDown();
  }
  static void reset_input() {
    std::string e, none;
    int32_t a = 0, b = 0, c = 0;
    qdstil("b", 'n', none, a, b, c, e);
    terminal_input::reset_for_tests();
  }
  // Standard input now reads `text`.
  void feed(const std::string& text) { kopa_test::feed_stdin(path("stdin.txt"), text); }
  // Terminal output without the one leading blank the terminal writes before each line.
  static std::string plain(const std::string& out) {
    std::string r;
    size_t i = 0;
    while (i < out.size()) {
      size_t e = out.find('\n', i);
      if (e == std::string::npos) e = out.size();
      std::string line = out.substr(i, e - i);
      if (!line.empty() && line[0] == ' ') line.erase(0, 1);
      r += line;
      if (e < out.size()) r += '\n';
      i = e + 1;
    }
    return r;
  }
  static size_t count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
  }
};
