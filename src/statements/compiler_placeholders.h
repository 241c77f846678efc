// Routines of the model compiler that the shared model-language parser calls only in
// the compiler's own mode (reading model text line by line). This program parses only
// the extra statements of the Command file, so each of these reports that it should not
// be called here and returns the status "E-Routine should not be called"; none stops.
#pragma once
#include <cstdint>
#include <string>

// Reads the next line of model text.
void wnsgnl(int32_t& lstlno, bool echo, bool& eof, std::string& line, int32_t& length, std::string& errmes);
// Searches the model text for a character (the end of a "!" comment).
void wnsgsc(char chstr, bool echo, bool mlkahd, bool& eof, bool& chfnd, std::string& errmes);
// Skips an extended comment of the model text.
void wnsesc(bool echo, bool& eof, std::string& errmes);
// Reports a semantic error at a position of the model text.
void wnsme(int32_t selno, int32_t secpos, std::string& errmes);
// Reports a syntax error at a position of the model text.
void wnsse(int32_t selno, int32_t secpos, std::string& errmes);
