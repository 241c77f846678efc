// Creation information of the files the program makes (which program and release made
// them, and when), written on new files in the form that suits their kind and read back
// (and printed on request) when an existing file is opened; the history (XXHS) and
// version (XXPR) headers of header-array files.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// File kinds: "header", "formatted", "unformatted", "print" (any letter case, exact length).
void wrcref(int32_t unit, std::string_view prognv, std::string_view ftype, std::string& errmes);
// Reads the creation information of the existing file on inun ("print" is refused) and,
// with `write`, prints it to outun (0: the terminal). Formatted and unformatted files are
// left after their creation information when it is there, else rewound.
// Returns its status in errmes.
void rcrepw(int32_t inun, std::string_view ftype, bool write, int32_t outun, std::string& errmes);
// XXHS from the first nhist lines of hist (lines of exactly 60 characters).
void wrhist(int32_t unit, int32_t mmhist, std::span<const std::string> hist, int32_t nhist, std::string& errmes);
// XXPR: the program and release version integers.
void qdwpri(int32_t thisunit, std::string& errmes);
