// Module mzbas1, set-expression routines (the tables are in the record mzbas1_vars,
// command_file/mzbas1.h): the terms of every set's expression and the
// singleton element names, as the auxiliary table file carries them ("NTSE", "SXPA",
// "NSSG", "SSGA"), and the work stacks of the set-expression evaluator: their allocators
// and growers, the reader and writer of the four headers, and the conversions between
// operator codes and characters. The evaluator is statements/set_expressions.h.
//
// Term encoding of an expression (infix order, parentheses included): a term >= 1 is a
// set number; -1 "(", -2 ")", -3 "u" union, -4 "i" intersection, -5 "+" disjoint union,
// -6 "-" complement (the second operand lies in the first), -7 "\" relative complement;
// -8 .. -19 reserved operators (no character); -20 or less the expression's next
// singleton element (the k-th written as -(20 + k)). The expression of set S occupies
// setexparray(P+1 .. P+ntermssetexp(S)), P the terms of sets 1 .. S-1; its singletons
// follow the singletons of sets 1 .. S-1 in setsingletonarray.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

#include "command_file/mzbas1.h"

namespace mzbas1 {
// First allocations of the per-set counts (every entry 0) and of the joined arrays.
void mzantermssetexp(int32_t dimarray, std::string& errmes);
void mzanumsetsingleton(int32_t dimarray, std::string& errmes);
void mzasetexparray(int32_t dimarray, std::string& errmes);
void mzasetsingletonarray(int32_t dimarray, std::string& errmes);
// The evaluator's stacks at their starting capacities (2 each with uselowvalues, else
// 100 sets, 100 operators and 20,000 elements).
void mzasetexpstack(bool uselowvalues, std::string& errmes);
// Reads the expression tables of numst sets from the header-array file on readunit;
// without "NTSE" no set has an expression. The per-set counts must be allocated with at
// least numst entries; the joined arrays are allocated here (at least 1 entry).
void mzrdsetexpinfo(int32_t numst, int32_t readunit, std::string& errmes);
// Writes the four headers of numst sets on the header-array file on outunit.
void mzwrsetexpinfo(int32_t numst, int32_t outunit, std::string& errmes);
// Both per-set counts (mzantermssetexp and mzanumsetsingleton).
void mzantermnsing(int32_t dimarray, std::string& errmes);

// Growers: the table grows to newsize keeping its entries (new per-set counts are 0). A
// table not allocated stops; mzrantermssetexp, mzrasetexparray and the three stack growers
// also stop when newsize does not exceed the capacity.
void mzrantermssetexp(int32_t newsize, std::string& errmes);
void mzranumsetsingleton(int32_t newsize, std::string& errmes);
void mzrantermnsing(int32_t newsize, std::string& errmes);
void mzrasetexparray(int32_t newsize, std::string& errmes);
void mzrasetsingletonarray(int32_t newsize, std::string& errmes);
void mzrasetexpstack(int32_t newsize, std::string& errmes);
void mzrasetexpopstack(int32_t newsize, std::string& errmes);
void mzrasetexpeltstack(int32_t newsize, std::string& errmes);

// Operator code -1 .. -7 as its character; any other value stops ("E-Unexpected ThisOpInt").
char mzsetopaschar(int32_t thisint);
// Operator character as its code (lower-case letters only); any other stops.
int32_t mzsetopasint(char thisop);
// Whether thisint is an operator code (-19 .. -1); intasopchar its character (a reserved
// code stops), else blank.
bool mzintissetop(int32_t thisint, char& intasopchar);
}  // namespace mzbas1
