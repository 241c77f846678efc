// The check of an automated homogeneity simulation (routine MZTHSIM): the expected value
// of every endogenous result, the largest errors by kind of variable, the values file of
// the expected results, and the family's three programs run beside this one (FENDRU2B
// writes the Solution file of expected results, KIRVET turns each Solution file into a
// ".sol" file, KELTAV compares the two), whose comparison is copied into the LOG file.
//
// Reads the variable tables, kvinc1 (endogenous counts of the condensed variables),
// kvinc5 (endlst, endsol, prelev), mzbas1's autohomosimtodo and the Solution file's name.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace homogeneity_test {

// The programs' names in the installation folder (no suffix on this system).
inline constexpr const char* fendru2b_program = "fendru2b";
inline constexpr const char* kirvet_program = "kirvet";
inline constexpr const char* keltav_program = "keltav";

// Checks the results of the homogeneity simulation whose Solution file, named slnfil, is
// open on slnun (slnop true). The Solution file is closed while the programs run and is open again,
// positioned at its end, on return (slnop true). errmes receives "W-Some variables have
// Value/Price/Quant type not specified" when a variable's type is unspecified.
void mzthsim(int32_t slnun, bool& slnop, std::string_view slnfil, std::string& errmes);

}  // namespace homogeneity_test
