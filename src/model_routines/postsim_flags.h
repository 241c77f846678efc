// Routines of every generated program: the postsim flag of a set, a subset or a coefficient
// by number, as the model-language parser reads them.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

// psimch: 'n' for n <= 0, else the table's flag; a stored flag other than 'y' or 'n' is
// reported and stops the run (class program).
void wnsstp(int32_t n, char& psimch, std::string& errmes);
void wnsssp(int32_t n, char& psimch, std::string& errmes);
void wnscsp(int32_t n, char& psimch, std::string& errmes);
