// The saved copy of the process's command-line arguments, without the program name.
#include "core/command_line.h"

namespace {
std::vector<std::string> g_args;
}

void set_command_line(int argc, char** argv) {
  g_args.clear();
  for (int i = 1; i < argc; ++i) g_args.emplace_back(argv[i]);
}

void set_command_line(std::vector<std::string> args) { g_args = std::move(args); }

const std::vector<std::string>& command_line_args() { return g_args; }
