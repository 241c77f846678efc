// The process's command-line arguments, recorded once by main.
#pragma once
#include <string>
#include <vector>

void set_command_line(int argc, char** argv);
void set_command_line(std::vector<std::string> args);  // for tests
const std::vector<std::string>& command_line_args();   // without the program name
// The work folder of a servant run, from its command line, the one word
// "-servant<k>=<folder>" (letter case ignored); empty for any other run. Known from the
// start, before the command line is read: a servant writes only in its folder.
std::string servant_folder_of_command_line();
