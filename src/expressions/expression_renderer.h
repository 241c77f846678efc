// The expression renderer: prints a statement stored as token records back as
// model-language text, in lines of at most 75 columns whose text starts in column 6.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "coefficients/token_records.h"

// Renders the records stpos..endpos (unit 0: the array; else a direct-access unit).
// caller: "merix" (the compiler) or "mzkv" (this runtime). mode: "TER" terminal, "INF" the
// Information file, "BOT" both, "FIL" unit outun (compiler only). A piece of text longer
// than a line is split across lines. A token the renderer does not know is skipped with a
// counted warning and errmes "W-Unexpected token encountered in WNCNDM2".
void wncndm2(std::string_view caller, int32_t unit, std::span<const std::string> array, int32_t stpos,
             int32_t endpos, std::string_view mode, int32_t outun, const token_records::object_tables& names,
             std::string& errmes);

// The lines that wncndm2 in runtime mode ("mzkv") prints on the terminal for all the
// records, returned instead of printed: each from column 1 (five blanks, then the text),
// without trailing blanks and without the terminal's extra leading blank.
std::vector<std::string> rendered_lines(std::span<const std::string> records, const token_records::object_tables& names,
                                        std::string& errmes);
