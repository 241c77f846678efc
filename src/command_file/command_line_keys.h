// The command line: joined from the process arguments and parsed for the keys that every
// program of the family understands ("-cmf", "-sti", "-log", "-lon", "-los", "-in=",
// "-out="); every other word is kept for the main program. Results go to qdbas1_cmdline.
#pragma once
#include <string>
#include <string_view>

// The joined command line in the field cmdlin (the caller passes 1024 characters): a
// blank, then each argument after a blank, quoted when it holds a blank; arguments that
// begin "--trace" are left out.
void qdcml(std::string& cmdlin, std::string& errmes);
// Parses the command line for the program kind prname ("MZPROG" here). Every problem
// ends the run; sets the silent flag.
void qdpcml(std::string_view prname, std::string& errmes);
