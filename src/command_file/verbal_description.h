// Verbal description of a simulation: the user's text (from the Command file or the
// terminal) followed by standard lines that record how the simulation was solved. The
// lines go to module verbal_description (sim_settings.h); the Solution-file writer
// writes them as its header "VDSC".
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Takes the text from the statement "verbal description = ... ;" of the Command-file
// store, appends the standard lines and prints the description.
void ylvdcf(std::string_view method, int32_t nmstsl, std::span<const int32_t> mstsl,
            int32_t nsint, bool autacc, std::string& errmes);

// The description's lines in the text of a stored "verbal description" statement (what
// follows its "=", up to the final ";"): a new line at each new-paragraph character sep,
// the characters of a line beyond the 79th dropped.
std::vector<std::string> verbal_text_lines(std::string_view text, char sep);

// Asks for the text at the terminal (or reads it from the Stored-input file) until a
// line "**end", then appends the standard lines.
// Returns its status in errmes.
void vbdsc(std::string_view method, int32_t nmstsl, std::span<const int32_t> mstsl,
           int32_t nsint, bool autacc, std::string& errmes);

// Appends the standard lines to desc after line ndesc (1-based count) within mmdesc
// lines and raises ndesc: the solution-method line, the homogeneity-simulation line and
// the Command-file lines, each only when it fits. Lines keep their length (the width).
void vbdsce(int32_t mmdesc, int32_t& ndesc, std::vector<std::string>& desc,
            std::string_view method, int32_t nmstsl, std::span<const int32_t> mstsl,
            int32_t nsint, bool autacc, std::string& errmes);
