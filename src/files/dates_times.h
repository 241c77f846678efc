// Dates and times of the local clock as fixed-width texts.
//
// Text results follow the file layer's rule: a non-empty result string is a fixed field
// (blank-padded or cut to its length); an empty one receives the text at its own length.
#pragma once
#include <string>
#include <string_view>

// Today's date, dd-MMM-yyyy (11 characters), e.g. 05-MAR-2019.
void qddate(std::string& curdat, std::string& errmes);
// The time of day, hh:mm:ss (8 characters).
void qdtime(std::string& curtim, std::string& errmes);
// "at hh:mm:ss on dd-MMM-yyyy" (26 characters). A fixed field must hold at least 40
// characters: "E-TMDATE too short" below 26, "E-LEN(TMDATE) problem" below 40 (both stop).
void qdtdc(std::string& tmdate, std::string& errmes);
// The three-letter month abbreviation (JAN .. DEC) of a two-digit month code "01".."12".
void qdmnth(std::string_view mm, std::string& mmm, std::string& errmes);
