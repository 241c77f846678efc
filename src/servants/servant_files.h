// The servants' work folders and the names of their exchange files (mslave_methods):
// the master's names of every servant's folder and files, built from the Solution file's
// name, the servant's own names in the folder it is given, the servants' updated-coefficient
// file names, the Running file, and the removal of a folder at the end of the master's run.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mslave_methods {

// The folder of servant k (1 .. 3) from the Solution-file name: its name without folder
// part, the last 4 characters dropped, "-ms" and k, blanks inside replaced by "@".
std::string servant_folder_name(std::string_view solutionfilename, int32_t k);
// The short names of a servant's seven work files: "servant-output" and the suffix the
// suffix table gives for "swk", "pwk", "sbt", "bcv" and "iwk", or ".en0" and ".pn0".
void slaveshortnames(std::string& errmes);
// The master's names of the folders and files of servants 1, 2 and 3.
void masterslavefilenames(std::string_view caller, std::string_view solutionfilename, std::string& errmes);
// The servant's own names in its folder `folder` (the servant start).
void servant_own_names(std::string_view folder, std::string& errmes);
// The digests of the files the master wrote for servant k and the servant only reads
// (Command, auxiliary, job, set and SLC files, shock and subtotals work files), one
// "<name> <digest>" a line, in the folder's digests file, written last.
void write_servant_digests(int32_t k, std::string& errmes);
// At the servant's start: each file its digests file names (a servant started by hand has
// none) must be, when it is there, the one its master wrote; a damaged one stops the
// servant naming it.
void check_servant_digests(std::string& errmes);
// Servant thiskmstsl's names as its master gives them, as the servant's own: folder, LOG,
// set, SLC, top-solution, job, output and work files, and the two stop files.
void slavefilenames(int32_t thiskmstsl, std::string& errmes);
// The name of servant kmstsl's updated-coefficient file for subinterval ksint, in its folder.
void getservantucxfilename(int32_t kmstsl, int32_t ksint, std::string& filename, std::string& errmes);
// Removes servant thiskmstsl's folder with its files. Returns its status in errmes.
void masterdeleteslaveworkfiles(int32_t thiskmstsl, std::string& errmes);
// The servant's Running file: the record "Running", the line "process " and the identity
// of this process (so that another run can tell whether it still runs) and the token line.
void writeslaverunningfile(std::string& errmes);
// A new token for this master run: its process identity and 64 random bits, so that no
// other run, earlier or at the same time, has it.
std::string new_master_token();
// The process identity of the master run a token names.
std::string master_of_token(std::string_view token);
// Whether servant exchange file `name` is there and was written for this master run (it
// carries this run's token); `lines` (when given) receives its lines before the token.
bool servant_file_of_this_run(const std::string& name, std::vector<std::string>* lines = nullptr);
// Checks a servant folder name the master is about to use: a relative name that stays
// inside the run's folder tree, is not an input file of the run, is not a folder of other
// files and is not used by another run that is running (a process its exchange files name,
// a servant or its master, waited for up to 5 seconds: the servants of a master that has
// died end within a second). Stops on a bad name.
void check_servant_folder(std::string_view folder, std::string& errmes);

}  // namespace mslave_methods
