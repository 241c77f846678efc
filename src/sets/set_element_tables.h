// The fixed set elements at start-up: the element names stored in the auxiliary table
// file go through the EL2 work file into the element tables stel / longstel, and the
// element statuses are reduced to 'k' (elements known) or 'u' (size only).
//
// The main program runs, after the model tables are filled from the table file:
//   mzrfe; (scratch folder and other set-up); mztem; (run options); copy_stelstorig; mzmels.
//
// EL2 work file: direct access, unformatted, fixed 52-byte records, no header; record n
// holds element position n: bytes 1-12 the short name, 13-52 the long name, both ASCII
// and blank-padded. It is made under a unique reserved name in the TEMP folder and
// registered for deletion, so that a stop between mzrfe and mztem removes it and a file
// left by another run is never in the way; mztem deletes it.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

namespace set_elements {

inline constexpr int32_t el2_record_length = 52;

// Writes the elements of the table file (headers "ELAD", "STEL", "LSTL", the sets with
// element status 'f') to a new EL2 file on a new unit `el2un`; sets stadd from "ELAD" and
// kvinc1.tpstel to the number of stored elements.
void mzrfe(int32_t axtun, int32_t& el2un, std::string& errmes);

// Allocates stel / longstel at kvinc1.tpstel positions (at least 1), fills them from the
// EL2 file on `el2un`, then closes and deletes the file and gives the unit back.
// Returns its status in errmes.
void mztem(int32_t el2un, std::string& errmes);

// stelstorig := stelst for sets 1 .. numst: the compiler's element codes, kept for the run.
void copy_stelstorig();

// Every element status of sets 1 .. numst other than 'u' becomes 'k'.
void mzmels(std::string& errmes);

}  // namespace set_elements
