// The writer of a coefficient's or variable's values to a file (routine MZWCUVV): csvctp
// "cs" current values of a coefficient, "uc" its updated values, "vc" a variable; writeto
// "har" a header `headin` with the long name speclname on the header-array file on wrun
// (with its set-and-element labelling), or "dsp", "han", "ter", "txt"; writereal false
// writes an integer coefficient as integer data.
//
// The coefficient store is not part of this program yet: until it is, the writer stops
// the run (class program) instead of writing values it does not have.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

void mzwcuvv(std::string_view csvctp, int32_t csvcno, std::string_view writeto, int32_t wrun, std::string_view headin,
             std::string_view speclname, bool writetextarrayheading, bool writereal, std::string& errmes);
