// The command line: joined from the process arguments and parsed for the keys that every
// program of the family understands ("-cmf", "-sti", "-log", "-lon", "-los", "-in=",
// "-out="); every other word is kept for the main program. Results go to qdbas1_cmdline.
// Every routine here stops on failure.
#pragma once
#include <string>
#include <string_view>

// The joined command line: a blank, then each argument after a blank, quoted when it
// holds a blank; arguments that begin "--trace" are left out. An empty cmdlin receives
// the whole line; a line longer than a fixed field stops the run (never cut).
void qdcml(std::string& cmdlin, std::string& errmes);
// Parses the command line for the program kind prname ("MZPROG" here). Every problem
// ends the run (a quote never closed, a word longer than its 512-character field among
// them); sets the silent flag.
void qdpcml(std::string_view prname, std::string& errmes);
