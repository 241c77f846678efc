// Two-character header type codes: predicates, their words, and the test of an expected
// element type against the one found on a file. Codes compare as texts with trailing
// blanks ignored and letter case significant.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

bool datatpischar(std::string_view dtype);
bool datatpisint(std::string_view dtype);
bool datatpisdouble(std::string_view dtype);
bool datatpisrealsingle(std::string_view dtype);
bool datatpisreal(std::string_view dtype);
bool datatphasseteltinfo(std::string_view dtype);
bool datatpis7dim(std::string_view dtype);
bool datatpis2dim(std::string_view dtype);
bool datatpisv3(std::string_view dtype);

// The words for a code ("real (single)", "real (double)", "integer", "string-valued")
// into descstring (a non-empty field keeps its length) and their length; both are left
// unchanged for any other code.
void descdatatype(std::string_view dtype, std::string& descstring, int32_t& lendescstring);

// Whether the expected element type letter extp ('r', 'i', 'c', 'd') agrees with newtp,
// the one found on file; without needexact 'r' and 'd' agree. A disagreement is explained
// on the terminal and LOG and dtok is false; the caller decides what follows.
void qdcdt2(bool needexact, char extp, char newtp, bool& dtok, std::string& errmes);
// The exact test; extp must be 'r', 'i' or 'c'.
void qdcdt(char extp, char newtp, bool& dtok, std::string& errmes);
