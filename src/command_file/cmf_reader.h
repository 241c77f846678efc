// Command-file statement prototypes and the reader that checks every statement of the
// Command file against them and stores it, normalised, in the qdcm store.
//
// A prototype is the words of a statement separated by single blanks, ending with ";".
// A word is a set of alternatives separated by "|" (the user's word must be a prefix,
// case ignored, of exactly one; the whole alternative is stored), "*" (one free word) or
// "..." (free words up to the ";").
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/qd_list.h"

// Most prototypes the reader accepts.
constexpr int32_t mscmd = 130;

// The prototype list "input_options", in its fixed order (debug option 130 adds the path
// method to the method prototype).
qd_list_str::list_str cmd_prototype_list();
// The same list as texts.
std::vector<std::string> cmd_prototypes();

// Reads the Command file lines of qdcm against the prototypes: count pass (prelim true)
// or store pass. After a store pass with errors it reports them and stops with
// "E-Error in command file input" (class 15500); after a clean store pass it frees the
// lines.
// Returns its status in errmes.
void mzrcmf(bool prelim, std::string& errmes);
// Reads and checks the Command file. unit 0 reads the lines of qdcm (the only source this
// program uses). doneok false when any statement error was found.
void cmrdf(int32_t unit, std::span<const std::string> scmd, bool prelim, bool& doneok,
           std::string& errmes);
// Matches one user word against one prototype word: ismat, the stored text in the field
// match (blank-filled) and its length endm (1 when no match).
void cmmat(std::string_view word, std::string_view target, bool& ismat, std::string& match,
           int32_t& endm, std::string& errmes);
