// The set-and-element labelling record of an array about to be written as a header: its
// name and arguments, per argument the set's name and whether the argument is a whole set
// of known elements ('k'), one element of such a set ('e') or a set whose elements are
// undetermined ('u'), and the element names that label the written block, packed as
// strings of the longest name's length (one per fixed element, the whole set per ranging
// argument, nothing for 'u').
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "header_array/set_element_info.h"

// csvctp "cs" coefficient or "vc" variable csvcno. With usearginfo, argument k uses set
// argsetno(k) and argeltno(k) >= 1 fixes it at that position; without it every argument
// uses its declared set. The record is reset and filled; it owns its element-name list
// afterwards. Failures stop ("MZHASECV").
void mzhasecv(std::string_view csvctp, int32_t csvcno, bool usearginfo, const std::array<int32_t, 15>& argsetno,
              const std::array<int32_t, 15>& argeltno, qdbas1_procedures::tphasetandeltinfo& hasetandeltinfo,
              std::string& errmes);
