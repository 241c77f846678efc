// Temporary file names. Each name returned is reserved: the routine creates it as an
// empty file with exclusive creation (an existing file is never taken over or destroyed,
// and no other process can be given the same name). The caller then opens it as a new
// file, which replaces the empty reservation.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The first of qdxx1, qdxx2 .. qdx99 (followed by `suffix`) in the current folder (a
// servant's: its own folder, servant_folder_of_command_line) that is
// not `nothis` (letter case ignored) and can be created anew. When none can, "qdxxx" with
// the suffix is returned if no such file exists; an existing one stops the run rather
// than being offered for replacement. `fname` is a fixed field when non-empty.
void qdtmn2(std::string_view suffix, std::string_view nothis, std::string& fname, std::string& errmes);
// qdtmn2 without a name to avoid.
void qdtmpn(std::string_view suffix, std::string& fname, std::string& errmes);
// A unique name in the TEMP folder: the folder, "/", "qd", 19 random digits and `suffix`.
// TEMP is read once per run ("." when unset or blank, a servant's own folder) and kept in
// qdbas1_variables.
// A folder that cannot take a new file ends the search at once: three messages and a stop.
void qdlahtmn(std::string_view suffix, std::string& tmpnam, std::string& errmes);
// The TEMP folder of the run, trailing blanks removed ("" when unset or blank): read from
// the environment once per run and kept in qdbas1_variables.
std::string temp_env_folder(std::string& errmes);
// Creates `name` as a new empty file; false when it exists or cannot be made (errno_out).
bool reserve_new_file(const std::string& name, int& errno_out);
