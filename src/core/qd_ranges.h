// Compact printing of increasing integers: runs of consecutive numbers become ranges
// and the items are packed into lines of limited width.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

// One number of a list (isnew true, in increasing order) or the end of the list (isnew
// false). The list's state lives in the caller's variables: start with islast false.
// Items "a-b" are joined by ", "; each full line goes to unit lunit.
void qdlstc(int32_t lunit, int32_t llwid, std::string& line, bool isnew, int32_t newnum,
            bool& islast, int32_t& last, int32_t& rngst, int32_t& curend, std::string& errmes);
// Writes the range rngst..rngend onto the line (printing the line first when full);
// with mustpr the line is printed afterwards.
void qdlspr(int32_t lunit, std::string& line, int32_t actwid, int32_t& curend, int32_t rngst,
            int32_t rngend, bool mustpr, std::string& errmes);

// Append to a line of `width` positions of which chleft are free at its end.
// which = 1: ", " in front when the line is not empty.
void prnumc(int32_t number, int32_t which, int32_t width, int32_t& chleft, std::string& line,
            bool& isroom, std::string& errmes);
// The range "num1 - num2".
void prdshc(int32_t num1, int32_t num2, int32_t width, int32_t& chleft, std::string& line,
            bool& isroom, std::string& errmes);
