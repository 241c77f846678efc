// Check-on-read: after a header-array read of a coefficient, the labels stored with the
// header (coefficient name, argument count, set names, element names, single elements)
// are compared with what the model expects of the read.
//
// The setting chstel has one letter per kind of label: position 1 set names (and, in the
// exact form, the argument count), 2 element names and single elements, 3 the coefficient
// name; each 'y' or 'f' a discrepancy is fatal, 'w' it gives a warning, 'n' it is not
// compared. Position 4 'y' is the exact form: every argument is compared in place; any
// other letter compares only the arguments that range over sets of more than one element.
// The first fatal discrepancy is reported in detail and stops the run; otherwise the first
// discrepancy to be warned about gives one warning. Names are compared ignoring case.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "header_array/set_element_info.h"

// csno and rdargsetno / rdargeltno as the read had them; rssz the positions read per
// argument. ok false after a warning (errmes "W-Check-on-read warning"). A fatal
// discrepancy stops (routine "MZCSE", class user). The record's element names are not
// changed.
void mzcse(std::string_view chstel, std::string_view header, int32_t csno, const std::array<int32_t, 7>& rdargsetno,
           const std::array<int32_t, 7>& rdargeltno, const std::array<int64_t, 7>& rssz,
           const qdbas1_procedures::tphasetandeltinfo& readhasetandeltinfo,
           const qdbas1_procedures::tphabasicinfo& thishabasicinfo, bool& ok, std::string& errmes);
