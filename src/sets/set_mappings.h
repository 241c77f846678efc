// Reading a set mapping: an integer coefficient of one argument declared as a map from a
// domain set to a codomain set. The file (or the terminal) carries element names of the
// codomain, one per domain element read; each is stored as its 1-based position in the
// codomain. Sources: a character header of a header-array file, a text data file (its
// "how much data" line, then one name per line, the first 12 characters of each), or lines
// typed at the terminal (in the preliminary pass kept on the terminal-data work file at
// header "<READ number as 4 digits>", read back from there in the first pass).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace set_mappings {

// Carries out READ statement igno of a set mapping. actun: the unit of the logical file
// (set to kvinc1 rdtun when terminal data are read back). fullargsetno, argsetno,
// argeltno: per argument (only the first is used) the declared set (the domain), the set
// named in the READ and the element named (0 none). numsstouse, ignorepostsimss go to the
// subset test. dftopt (3 characters): the order word of a text file, else blank.
// The failures it finds stop ("MZRMPE"): data that do not fit (type, count, length, an
// element outside the codomain) as user errors, read errors and early ends of a text file
// with their classes, inconsistent tables as internal errors; a failed rewind of the
// terminal-data unit comes back from qdrew. Returns its status in errmes.
void mzrmpe(int32_t igno, int32_t& actun, std::span<const int32_t> fullargsetno, std::span<const int32_t> argsetno,
            std::span<const int32_t> argeltno, int32_t numsstouse, bool ignorepostsimss, std::string& dftopt,
            std::string& errmes);

}  // namespace set_mappings
