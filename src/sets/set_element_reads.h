// Element names of a set read from a character header of a logical data file (READ
// ELEMENTS FROM FILE, element code 'r'), in two steps of the SET statement: the header's
// name count at the size step, the names themselves at the element step. Each string is
// split into a short (12) and a long (40) name; the short names are tested: none blank,
// none equal to another ignoring case, and in the strict style (unless the Command file
// asks for "set elements read style = flexible ;") a letter first, then only letters,
// digits, "_" and "@".
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

namespace set_element_reads {

// Makes the set's file (stelfn) the file open on the read unit and returns the number of
// names at its header stelhd. When the size comes from the elements (stszst 'e') it
// becomes the set's size (more names than the bound stop unless sizes may pass it).
int32_t header_size(int32_t setno, std::string& errmes);

// Reads the nread names of the header into the set's block from stadd on and checks
// them; sertab selects the strict style. The counts are checked before a name is
// stored, so no name lands outside the set's block.
void read_names(int32_t setno, int32_t nread, bool sertab, std::string& errmes);

// The count names of stel from position first: the first that repeats an earlier one
// ignoring case is reported with both element numbers and stops ("E-Duplicate names").
void refuse_duplicate_names(int64_t first, int32_t count, std::string& errmes);

}  // namespace set_element_reads
