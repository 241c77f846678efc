// Column-order text writes: one coefficient, or the part of it a WRITE statement selects
// through argument subsets and single elements, on an open text data file with one element
// per line:
//
//     (empty line)
//      2  2  real col_order coefficient C1 ;
//     (one blank)
//         1.5000000    !    ("agri","north")
//         ...
//
// The "how much data" line gives the count of each argument ("integer ..." for an integer
// coefficient, "strings length <n> ..." for a string one); reals are written 1PG15.8E2
// (1PG20.11E2 in double precision), integers left-aligned in 10 characters, strings
// between double quotes; the "!" comment labels the element by its names in the
// coefficient's own argument sets. The first argument varies fastest.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>

// csno the coefficient; dimargarrays the length of the argument arrays (at most 15); per
// argument thiswrarg(a) above 0 the set written over (the argument set or a subset of it),
// else minus the position of a single element within set thiswrseteltisin(a); outunit
// the file's unit; numsstouse the SUBSET statements that may relate the sets. Every
// failure stops ("MZWCTXA"); lines already sent stay.
void mzwctxa(int32_t csno, int32_t dimargarrays, std::span<const int32_t> thiswrarg,
             std::span<const int32_t> thiswrseteltisin, int32_t outunit, int32_t numsstouse, std::string& errmes);
