// The codes of the basic options, their menu with its marks, the help pages of the basic options with their
// pager, and the question for DEBUG options by number.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Whether curopt is one of the 16 codes of the basic options.
void qdbop(std::string_view curopt, bool& isbop, std::string& errmes);
// Prints part "top" (banner and the six options with "-->" marks) or "bot" (the ways to
// answer) of the menu.
// Stops on failure.
void qddbop(std::string_view prname, std::string_view part, bool tbat, bool tbpr, char tsti, bool tsif, bool tlog,
            std::string& errmes);
// Answers a help request: lineop is the text after the "?", lop the code length.
void qdhop(std::string& lineop, int32_t lop, std::string& option, std::string& errmes);
// Takes the code (or "?" for all help) from lineop; asks again while it is blank.
void qdibop(std::string& lineop, int32_t lop, std::string& option, bool& isbop, bool& all, std::string& errmes);
// Prints the help page of one option, or pages through all of them.
void qdbhop(std::string_view option, bool all, std::string& errmes);
// The three heading lines (each lmes characters) of the help page of option.
void qdbhm(std::string_view option, std::string_view messge, int32_t lmes, std::span<std::string> m,
           std::string& errmes);
// The help pager: done when the user asks to stop.
void qdbbm(bool& done, std::string& errmes);
// Asks for DEBUG options and sets the chosen flags; debug has mmdeb + 1 elements
// (element 0 unused).
// Stops on failure.
void qddbsl(int32_t mmdeb, std::span<bool> debug, std::string& errmes);
