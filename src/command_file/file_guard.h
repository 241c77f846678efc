// Protection of the run's own files against being replaced by a file the run creates:
// a LOG file or a new Command file named, under any spelling, like the Command file, the
// Stored-input file or the LOG file in use (the temporary log while it serves).
#pragma once
#include <string_view>
#include <string>

// Whether both names exist and are one file (links and relative spellings included).
bool same_existing_file(std::string_view a, std::string_view b);
// Stops the run (class 15500) when newname, about to be created as the `what` ("LOG
// file", "new file"), is the Command file, the Stored-input file or the LOG file in use.
void refuse_run_file(std::string_view caller, std::string_view what, std::string_view newname,
                     std::string& errmes);
