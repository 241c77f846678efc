// The saved copy of the process's command-line arguments, without the program name.
#include "core/command_line.h"

#include <algorithm>
#include <cctype>

namespace {
std::vector<std::string> g_args;
}

void set_command_line(int argc, char** argv) {
  g_args.clear();
  for (int i = 1; i < argc; ++i) g_args.emplace_back(argv[i]);
}

void set_command_line(std::vector<std::string> args) { g_args = std::move(args); }

const std::vector<std::string>& command_line_args() { return g_args; }

std::string servant_folder_of_command_line() {
  if (g_args.size() != 1) return {};
  const std::string& w = g_args[0];
  std::string head = w.substr(0, std::min<size_t>(w.size(), 8));
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  const size_t eq = w.find('=');
  // The test that "=" is at place 9 comes before w[8] is read, so the word has at least 10
  // characters by then. "-servant2=work" gives "work"; "-servant2=" and "-servant4=work" give an
  // empty string. The folder keeps its letter case, since only head is lowered.
  if (head != "-servant" || eq != 9 || w[8] < '1' || w[8] > '3' || w.size() <= eq + 1) return {};
  return w.substr(eq + 1);
}
