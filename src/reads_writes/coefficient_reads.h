// Reading coefficient values from a header-array file, a text data file or the terminal
// into a coefficient's current (or updated) storage, with the check-on-read of set and
// element labels.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// readunit: the open file, positioned by the caller (filetype 't' with unit 0: the
// terminal); filetype 'h' header-array, 't' text; header: the header name (not used for
// text); actp "cs" current, "uc" updated values; csno the coefficient. Per argument j:
// rdargeltno(j) not 0 fixes the argument at that element of the coefficient's own argument
// set, else the read ranges over set rdargsetno(j). doingpostsim: the read of a
// post-simulation statement; chstel the check-on-read setting ("nnnn" none); report: echo
// the read. txoo (out): blank for a header-array read, else the order word of the text
// file ("row", "col", "sso"). Every failure stops ("MZRDPCU").
void mzrdpcu(int32_t readunit, char filetype, std::string_view header, std::string_view actp, int32_t csno,
             const std::array<int32_t, 7>& rdargsetno, const std::array<int32_t, 7>& rdargeltno, bool doingpostsim,
             std::string_view chstel, bool report, std::string& txoo, std::string& errmes);
