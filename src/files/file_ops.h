// File operations of the master and servant runs and the set-up: deleting a file
// robustly, deleting the files of a folder, appending a text file to an open unit,
// copying a file and making a folder. They work through the file system directly; no
// command interpreter is involved. Names may be given between double quotes.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Deletes one file, up to six tries (alternately by the file system and by opening and
// closing it with deletion), a pause of one second after each try and one more before
// the next. A file still there after the sixth try stops the run when fataliffail
// ("E-Unable to delete file"), else it remains without a message.
void qdd1fl(std::string_view thisfilename, bool fataliffail, std::string& errmes);
// qdd1fl when the file exists; nothing (and no pause) otherwise.
void qddflifex(std::string_view thisfilename, bool fataliffail, std::string& errmes);
// One deletion attempt: method "opsys" (the file system) or "runtime" (open and close
// with deletion); any other word stops the run.
void qdtd1fl(std::string_view thisfilename, std::string_view methodtouse, std::string& errmes);
// Deletes the files of a folder (not the folder itself, nor folders in it). A blank
// name, the current folder or a root folder is refused with an "E-" status and nothing
// is deleted; a missing folder has nothing to delete; a file that cannot be deleted
// leaves "E-Unable to delete file".
void qddfld(std::string_view thisdirectory, std::string& errmes);
// Appends the lines of a text file, trailing blanks removed (an empty line as one
// blank), to the file open on appendtounit, which stays open.
void qdaptf(int32_t appendtounit, std::string_view appendfilename, std::string& errmes);
// Copies a file, replacing the target. A failure leaves "E-Unable to copy file".
void qdcpfl(std::string_view infile, std::string_view outfile, std::string& errmes);
// Makes a folder (and the folders above it that are missing); an existing folder is
// success. A failure leaves "E-Unable to make folder".
void qdmkdir(std::string_view directoryname, std::string& errmes);

namespace file_ops {

// The pause between deletion tries (qdjobs::qdsleep); tests replace it.
extern void (*pause)(int32_t waitmilliseconds);

// The last `count` lines of a text file (fewer when it has fewer; none when it cannot be
// read): where the output of a program that failed says why.
std::vector<std::string> last_lines(const std::string& file, size_t count);

}  // namespace file_ops
