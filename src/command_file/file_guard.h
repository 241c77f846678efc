// Protection of the run's own files against being replaced by a file the run creates:
// a LOG file or a new Command file named, under any spelling, like the Command file, the
// Stored-input file or the LOG file in use (the temporary log while it serves).
// Every routine here stops on failure.
#pragma once
#include <string_view>
#include <string>
#include <vector>

// Whether both names exist and are one file (links and relative spellings included).
bool same_existing_file(std::string_view a, std::string_view b);
// Whether a word of the text file `file` (words end at blanks, ";", "=" and quotes) names
// the same existing file as `name`: a Command file, not read yet, that may bind that file
// to a logical file. False when either file does not exist.
bool file_mentions_file(std::string_view file, std::string_view name);
// Stops the run (class 15500) when newname, about to be created as the `what` ("LOG
// file", "new file"), is the Command file, the Stored-input file, the LOG file in use or
// another file the run reads (core/run_inputs.h).
void refuse_run_file(std::string_view caller, std::string_view what, std::string_view newname,
                     std::string& errmes);

// The logical file name and file of every "file <name> = <file> ;" statement of the
// Command file, in order.
struct logical_file_statement {
  std::string lname, fname;
};
std::vector<logical_file_statement> logical_file_statements();
// The role of the file a Command file's "file" statement binds to logical file lname.
std::string logical_file_role(std::string_view lname);
// Adds the file of every "file" statement of the Command file to the files the run
// reads: until the model's tables say which logical files it writes, any may be read.
void add_logical_file_inputs();
