// File operations on whole files and folders: deleting a file robustly, deleting the
// files of a folder, copying a file, making and removing a folder, appending a text file
// to an open unit. They work through the file system directly (no command interpreter)
// and report every failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Deletes a file, up to six tries with pauses of one second; a try alternates between
// removing the name and opening the file to close it with deletion. When the file
// stays: with `fataliffail` the run stops ("E-Unable to delete file"), otherwise the
// status becomes "W-Unable to delete file".
void qdd1fl(std::string_view thisfilename, bool fataliffail, std::string& errmes);
// qdd1fl when the file exists; nothing (and no pause) when it does not.
void qddflifex(std::string_view thisfilename, bool fataliffail, std::string& errmes);
// One deletion attempt by the method "opsys" (remove the name) or "runtime" (open the
// file on a unit and close it with deletion); another method word stops the run.
void qdtd1fl(std::string_view thisfilename, std::string_view methodtouse, std::string& errmes);
// Deletes every file (not the subfolders) of a folder; the folder stays. A blank name or
// the root folder is refused (stop); a file that cannot be deleted gives an E- status.
void qddfld(std::string_view thisdirectory, std::string& errmes);
// Appends the lines of a text file (each cut to 256 characters, trailing blanks removed,
// at least one character) to the file open on `appendtounit`.
void qdaptf(int32_t appendtounit, std::string_view appendfilename, std::string& errmes);
// Copies a file, replacing the target; names may be enclosed in double quotes. A failure
// gives an E- status.
void qdcpfl(std::string_view infile, std::string_view outfile, std::string& errmes);
// Makes a folder (its parent must exist); an existing folder is accepted. A failure gives
// an E- status.
void qdmkdir(std::string_view directoryname, std::string& errmes);
// Removes an empty folder; a missing one is accepted. A failure gives an E- status.
void qdrmdir(std::string_view directoryname, std::string& errmes);
