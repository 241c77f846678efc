// The divisions by zero of one statement that defaults stood in for: how many of zero by
// zero and of a nonzero number by zero, and the default values used. A formula ("fm")
// gets the formula wording, every other kind a warning wording (not counted as a
// warning); counts of 0 or less print nothing.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

void wnedz(int32_t nzdz, float zdzval, int32_t nndz, float ndzval, std::string_view igtype, std::string& errmes);
