// The process's command-line arguments, recorded once by main.
#pragma once
#include <string>
#include <vector>

void set_command_line(int argc, char** argv);
void set_command_line(std::vector<std::string> args);  // for tests
const std::vector<std::string>& command_line_args();   // without the program name
