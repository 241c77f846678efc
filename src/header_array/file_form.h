// The file-form headers of the family's binary files: XXWT ("ha" header-array form or
// "4b" sequential binary form) and XXNB (blanks before each non-header record), and the
// recognition of a header-array file among existing binary files.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// action "wr": writes XXWT with the value thisfilewritetype on the unit; "rd": returns
// the form of the file in thisfilewritetype (a non-empty field keeps its length) and
// leaves the unit rewound.
void qdflwt(std::string_view action, int32_t thisunit, std::string& thisfilewritetype, std::string& errmes);
// action "wr": writes XXNB; "rd": numberofblanks is XXNB's value, 4 when the file has none.
// Stops on failure.
void qdflnb(std::string_view action, int32_t thisunit, int32_t& numberofblanks, std::string& errmes);
// Marks the unit as a header-array file when its form reads "ha".
void setishaifmaybe(int32_t thisunit, std::string_view thisfilename, std::string& errmes);
